/*
 * Holds the root frame and two lists of world canvases, opaque at index 0 and translucent at 1,
 * and turns the visible ones into draw items. Canvases are queued with fAddWorldCanvas, filed for
 * a viewport, then dropped with fClearWorldCanvases; filing leaves the lists as they are, so
 * without the clearing the same canvases would be filed again.
 */
#include "engine/ui/tCanvasLayer.hpp"

#include "engine/scene/render/tRenderableLists.hpp"
#include "engine/scene/render/tViewport.hpp"

namespace Ekr::Gui
{
namespace
{
// Files a world canvas's draw items at the canvas's distance from the near plane.
class tWorldCanvasTarget final : public Gfx::tCanvasDrawTarget
{
public:
    tWorldCanvasTarget(Gfx::tRenderableLists& lists, f32 sortValue) : mLists(lists), mSortValue(sortValue) {}
    void fAddScreenSpaceItem(const Gfx::tRenderRecord& item) override
    {
        if (item.mBatch)
        {
            Gfx::tRenderRecord filed = item;
            // Every item of one canvas gets the same distance, so the canvas sorts as a whole
            // against the others.
            filed.mSortDistance = mSortValue;
            mLists.fAddInstance(filed);
        }
    }

private:
    Gfx::tRenderableLists& mLists;
    f32 mSortValue;
};
} // namespace

tCanvasLayer::tCanvasLayer() : mRoot(new tCanvasFrame)
{
    // The root holds a second frame of its own from the start.
    mRoot->fAddChild(new tCanvasFrame);
}

tCanvasLayer::~tCanvasLayer() = default;

void tCanvasLayer::fDrawRoot(Gfx::tCanvasDrawTarget& target)
{
    if (!mRoot->fInvisible())
    {
        mRoot->fAddToRenderList(target);
    }
}

void tCanvasLayer::fAddWorldCanvas(tCanvas* canvas, bool translucent)
{
    // Keeping null out here lets fFileWorldCanvases use each entry without a check.
    if (canvas != nullptr)
    {
        mWorldCanvases[translucent ? 1 : 0].push_back(tCanvasPtr(canvas));
    }
}

void tCanvasLayer::fFileWorldCanvases(bool translucent, const Gfx::tViewport& viewport,
                                      Gfx::tRenderableLists& lists) const
{
    const Math::tFrustum<f32>& frustum = viewport.fRenderCamera().fFrustum();
    for (const tCanvasPtr& canvas : mWorldCanvases[translucent ? 1 : 0])
    {
        if (!canvas->fInvisible())
        {
            tWorldCanvasTarget target(lists, -frustum.mPlanes[4].fSignedDistance(canvas->fPosition()));
            canvas->fAddToRenderList(target);
        }
    }
}

void tCanvasLayer::fClearWorldCanvases()
{
    for (std::vector<tCanvasPtr>& canvases : mWorldCanvases)
    {
        canvases.clear();
    }
}

void tCanvasLayer::fClear()
{
    // Only the root is touched; queued world canvases stay until fClearWorldCanvases.
    mRoot->fClearChildren();
}
} // namespace Ekr::Gui
