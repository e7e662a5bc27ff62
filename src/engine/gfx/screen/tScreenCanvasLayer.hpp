#pragma once

// The canvases' part in the screen, implemented by the canvas layer above the renderer and
// handed to the screen by whoever makes it: the root frame every layer hangs under (drawn onto
// the screen-space target once a frame), and the world-space canvases of the next world pass,
// filed into a viewport's lists and let go of after every world pass. Without a layer the
// screen draws no canvases. Main thread only.

#include "engine/base/core/Types.hpp"

namespace Ekr
{
namespace Gui
{
class tCanvasFrame;
}

namespace Gfx
{
class tCanvasDrawTarget;
class tRenderableLists;
class tViewport;

class tScreenCanvasLayer
{
public:
    virtual ~tScreenCanvasLayer() = default;

    virtual Gui::tCanvasFrame& fRoot() noexcept = 0;
    // The root frame adds its draw items to the target unless it is invisible.
    virtual void fDrawRoot(tCanvasDrawTarget& target) = 0;

    // The world canvases of one kind (opaque, translucent) for the next world pass.
    virtual u32 fWorldCanvasCount(bool translucent) const noexcept = 0;
    // Files the visible ones of the kind for the viewport into the lists, each at its distance
    // from the near plane of the viewport's camera.
    virtual void fFileWorldCanvases(bool translucent, const tViewport& viewport,
                                    tRenderableLists& lists) const = 0;
    // Lets go of the world canvases of both kinds.
    virtual void fClearWorldCanvases() = 0;

    // Lets go of the root's children.
    virtual void fClear() = 0;
};
} // namespace Gfx
} // namespace Ekr
