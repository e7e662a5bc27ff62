#pragma once

// The canvas tree's side of the screen: the root frame every layer hangs under (holding a
// second frame of its own from the start) and the world-space canvases of the next world pass.
// The application makes one for the screen it makes and hands it over (tAppScreen).

#include "engine/base/core/tRefCounter.hpp"
#include "engine/ui/canvas/tCanvas.hpp"
#include "engine/gfx/screen/tScreenCanvasLayer.hpp"

#include <vector>

namespace Ekr::Gui
{
class tCanvasLayer final : public Gfx::tScreenCanvasLayer
{
public:
    tCanvasLayer();
    ~tCanvasLayer() override;
    tCanvasLayer(const tCanvasLayer&) = delete;
    tCanvasLayer& operator=(const tCanvasLayer&) = delete;

    tCanvasFrame& fRoot() noexcept override { return *mRoot; }
    void fDrawRoot(Gfx::tCanvasDrawTarget& target) override;

    // Opaque world canvases are drawn with the world's opaque instances, translucent ones after
    // the alpha passes over a cleared depth; a null canvas is ignored.
    void fAddWorldCanvas(tCanvas* canvas, bool translucent);
    u32 fWorldCanvasCount(bool translucent) const noexcept override
    {
        return static_cast<u32>(mWorldCanvases[translucent ? 1 : 0].size());
    }
    void fFileWorldCanvases(bool translucent, const Gfx::tViewport& viewport,
                            Gfx::tRenderableLists& lists) const override;
    void fClearWorldCanvases() override;

    void fClear() override;

private:
    tRefCounterPtr<tCanvasFrame> mRoot;
    std::vector<tCanvasPtr> mWorldCanvases[2];
};
} // namespace Ekr::Gui
