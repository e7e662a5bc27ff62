#pragma once

// The screen's 2-D side: the canvas layer (tScreenCanvasLayer.hpp) with the root frame every
// layer hangs under (drawn onto the screen once per frame) and the world-space canvases of the
// next world pass, and the screen-space list of draw items with the layer drawn from it (or by
// the Flash UI) at the 16:9 safe area after the world. Canvases are added from the main thread.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/gfx/drawing/tCanvasDrawTarget.hpp"
#include "engine/scene/render/tRenderableLists.hpp"

#include <memory>

namespace Ekr
{
namespace Gui
{
class tCanvasFrame;
} // namespace Gui

namespace Gfx
{
class tScreen;
class tScreenCanvasLayer;
class tViewport;

class tScreenCanvases final : public tCanvasDrawTarget
{
public:
    explicit tScreenCanvases(tScreen& screen);
    ~tScreenCanvases();
    tScreenCanvases(const tScreenCanvases&) = delete;
    tScreenCanvases& operator=(const tScreenCanvases&) = delete;

    // Replaces the canvas layer (null: none); the screen owns it from then on.
    void fSetLayer(std::unique_ptr<tScreenCanvasLayer> layer) noexcept;
    tScreenCanvasLayer* fLayer() const noexcept { return mLayer.get(); }
    // The layer's root frame: only with a layer.
    Gui::tCanvasFrame& fRoot() noexcept;
    // The root frame draws itself onto the screen-space list unless it is invisible.
    void fDrawRoot();

    // World-space canvases for the next world pass: opaque ones are drawn with the world's
    // opaque instances, translucent ones after the alpha passes over a cleared depth, both
    // ordered by their distance from the near plane of each viewport's camera. Both lists are
    // emptied after every world pass. None without a layer.
    u32 fWorldCanvasCount(bool translucent) const noexcept;
    // Files the world canvases of one kind for a viewport into lists.
    void fFileWorldCanvases(bool translucent, const tViewport& viewport, tRenderableLists& lists) const;
    void fClearWorldCanvases();

    // Screen-space items: an item without a render batch is dropped.
    void fAddScreenSpaceItem(const tRenderRecord& item) override;
    const tRenderList& fScreenSpaceList() const noexcept { return mScreenSpace; }
    // The draw counts of the last frame's screen-space layer.
    const tRenderStats& fScreenSpaceStats() const noexcept { return mScreenSpaceStats; }
    // The scene target set at the 16:9 safe pixel rectangle, the device's bindings forgotten.
    void fBeginSafeAreaDrawing();
    // The screen-space layer: depth cleared, the list sorted by sort value and drawn with the
    // screen camera (or, while the Flash UI draws its movies as a group, the UI draws instead),
    // then emptied; the UI's frame begins before and ends after it (tScreenUiHooks.hpp).
    void fRenderScreenSpace();
    // Empties the list of a frame without the layer; the UI's frame begins and ends all the same.
    void fDropScreenSpace();
    // Sorts the filed items as the layer draws them and asks the UI whether they would draw
    // what they drew when this was last asked (false without the UI's answer).
    bool fRepeatsLastFrame();

    // Lets go of the root's children and the screen-space items.
    void fClear();

private:
    tScreen& mScreen;
    std::unique_ptr<tScreenCanvasLayer> mLayer;
    tRenderList mScreenSpace;
    tRenderStats mScreenSpaceStats;
};
} // namespace Gfx
} // namespace Ekr
