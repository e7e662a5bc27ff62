#pragma once

// Where canvases draw to: the screen's screen-space list, into which each visible canvas adds
// its draw items once a frame (the screen asks its canvas layer to draw the root frame while it
// records the world), or a world canvas's filing into a viewport's lists.

#include "engine/scene/render/tRenderInstance.hpp"

namespace Ekr::Gfx
{
class tCanvasDrawTarget
{
public:
    // An item without a render batch is dropped.
    virtual void fAddScreenSpaceItem(const tRenderRecord& item) = 0;

protected:
    ~tCanvasDrawTarget() = default;
};
} // namespace Ekr::Gfx
