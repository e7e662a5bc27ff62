#pragma once

// Where canvases draw to: the screen's screen-space list, into which each visible canvas adds
// its draw items once a frame (the screen asks its root frame while it records the world).

#include "engine/scene/render/tRenderInstance.hpp"

namespace Ekr::Gui
{
class tCanvasDrawTarget
{
public:
    // An item without a render batch is dropped.
    virtual void fAddScreenSpaceItem(const Gfx::tRenderRecord& item) = 0;

protected:
    ~tCanvasDrawTarget() = default;
};
} // namespace Ekr::Gui
