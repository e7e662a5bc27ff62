/*
 * Collects the frame's 2-D draw items and draws them over the world's picture, and passes canvas
 * requests on to the layer object it owns. Items arrive through fAddScreenSpaceItem, which the
 * layer can reach because fDrawRoot hands it this object as its draw target. The frame then
 * finishes with either fRenderScreenSpace, which sorts and draws the list, or fDropScreenSpace,
 * which discards it; both leave it empty and run the UI's begin and end hooks as a pair.
 * fRepeatsLastFrame has to be asked before either, while the items are still filed.
 */
#include "engine/gfx/screen/tScreenCanvases.hpp"

#include "engine/base/debug/FatalError.hpp"
#include "engine/gfx/drawing/RenderListDrawing.hpp"
#include "engine/gfx/screen/tScreen.hpp"
#include "engine/gfx/screen/tScreenCanvasLayer.hpp"
#include "engine/gfx/screen/tScreenDrawing.hpp"
#include "engine/gfx/screen/tScreenOutput.hpp"
#include "engine/gfx/screen/tScreenUiHooks.hpp"
#include "engine/gfx/screen/tScreenViewports.hpp"
#include "engine/gfx/targets/tRenderToTexture.hpp"
#include "engine/scene/render/tPassContext.hpp"
#include "engine/scene/render/tViewport.hpp"

#include <algorithm>
#include <cstdlib>

namespace Ekr::Gfx
{
tScreenCanvases::tScreenCanvases(tScreen& screen) : mScreen(screen)
{
    mScreenSpace.mRecords.fReserve(128);
}

// Defined here because the header only forward-declares tScreenCanvasLayer, and unique_ptr needs
// the complete type to delete it.
tScreenCanvases::~tScreenCanvases() = default;

// The move destroys the layer held before, so a root reference taken from that one must be fetched
// again.
void tScreenCanvases::fSetLayer(std::unique_ptr<tScreenCanvasLayer> layer) noexcept
{
    mLayer = std::move(layer);
}

Gui::tCanvasFrame& tScreenCanvases::fRoot() noexcept
{
    // A reference cannot stand for "no layer", so this is fatal here, while the other calls treat
    // a missing layer as an empty one. The abort keeps control from reaching the null pointer
    // below.
    if (!mLayer)
    {
        fFatalError("the screen has no canvas layer");
        std::abort();
    }
    return mLayer->fRoot();
}

void tScreenCanvases::fDrawRoot()
{
    if (mLayer)
    {
        mLayer->fDrawRoot(*this);
    }
}

u32 tScreenCanvases::fWorldCanvasCount(bool translucent) const noexcept
{
    return mLayer ? mLayer->fWorldCanvasCount(translucent) : 0;
}

void tScreenCanvases::fFileWorldCanvases(bool translucent, const tViewport& viewport,
                                         tRenderableLists& lists) const
{
    if (mLayer)
    {
        mLayer->fFileWorldCanvases(translucent, viewport, lists);
    }
}

void tScreenCanvases::fClearWorldCanvases()
{
    if (mLayer)
    {
        mLayer->fClearWorldCanvases();
    }
}

void tScreenCanvases::fAddScreenSpaceItem(const tRenderRecord& item)
{
    // Filtering on entry means the sort, the UI hook and the drawing see only items that have a
    // batch.
    if (item.mBatch)
    {
        mScreenSpace.mRecords.fPushBack(item);
    }
}

void tScreenCanvases::fBeginSafeAreaDrawing()
{
    tRenderToTexture* const scene = mScreen.fOutput().fSceneTargets();
    if (scene == nullptr)
    {
        return;
    }
    scene->fApply(mScreen, 0, false);
    const Math::tRect safe = mScreen.fViewports().fComputeSafePixelRect();
    // The rectangle holds edges but the viewport takes a corner and a size: edges left 0, top 60,
    // right 1920, bottom 1140 become 0, 60, 1920, 1080.
    mScreen.tRenderTargetScreen::fSetViewport(safe.mLeft, safe.mTop, safe.mRight - safe.mLeft,
                                              safe.mBottom - safe.mTop);
    if (tDevice* const device = mScreen.fDevice())
    {
        device->fSetStateInvalid(1);
        device->fSetBoundPass(nullptr);
    }
}

namespace
{
// Back to front by sort value, ties in filing order.
void fSortScreenSpace(tRenderList& list)
{
    // Values 5, 2, 5 come out as first 5, second 5, 2. The comparison must stay strict, as
    // std::stable_sort requires. Sorting a sorted list changes nothing, so fRepeatsLastFrame and
    // fRenderScreenSpace may both sort in one frame.
    std::stable_sort(list.mRecords.fBegin(), list.mRecords.fEnd(),
                     [](const tRenderRecord& a, const tRenderRecord& b)
                     { return a.mSortDistance > b.mSortDistance; });
}
} // namespace

bool tScreenCanvases::fRepeatsLastFrame()
{
    const tScreenUiHooks& ui = fScreenUiHooks();
    if (ui.mRepeatsLastFrame == nullptr)
    {
        return false;
    }
    // The hook gets the items in the order they would be drawn. They stay in the list, so the
    // caller still has to render or drop them.
    fSortScreenSpace(mScreenSpace);
    return ui.mRepeatsLastFrame(ui.mUser, mScreenSpace.mRecords.fBegin(), mScreenSpace.mRecords.fCount());
}

void tScreenCanvases::fRenderScreenSpace()
{
    tRenderToTexture* const scene = mScreen.fOutput().fSceneTargets();
    tDevice* const device = mScreen.fDevice();
    const tScreenUiHooks& ui = fScreenUiHooks();
    if (ui.mBeginFrame != nullptr)
    {
        ui.mBeginFrame(ui.mUser);
    }
    if (scene == nullptr || device == nullptr)
    {
        mScreenSpace.mRecords.fSetCount(0);
        // The frame still ends for the UI: what it let go of this frame goes now.
        if (ui.mEndFrame != nullptr)
        {
            ui.mEndFrame(ui.mUser, mScreen);
        }
        return;
    }
    tScreenDrawing& drawing = mScreen.fDrawing();
    drawing.fMarker("ScreenSpace");
    fBeginSafeAreaDrawing();
    // Only depth and stencil are cleared; clearing colour would wipe the world the layer is drawn
    // over.
    drawing.fClearBound(false, true);
    fSortScreenSpace(mScreenSpace);
    tPassContext pass;
    tCameraMatrices matrices;
    const Math::tRect safe = mScreen.fViewports().fComputeSafePixelRect();
    // At least 1, so the divisions below are defined for a target of zero size.
    const f32 width = static_cast<f32>(std::max<u32>(scene->fWidth(), 1));
    const f32 height = static_cast<f32>(std::max<u32>(scene->fHeight(), 1));
    Math::tRect rect;
    // Pixel edges become fractions of the target: on a height of 1200, top 60 gives 0.05 and
    // bottom 1140 gives 0.95.
    rect.mTop = safe.mTop / height;
    rect.mLeft = safe.mLeft / width;
    rect.mBottom = safe.mBottom / height;
    rect.mRight = safe.mRight / width;
    drawing.fFillPass(pass, matrices, mScreen.fViewports().fScreenCamera(), tScreenDrawing::cPassWorld, scene,
                      rect);
    mScreenSpace.mStats = tRenderStats();
    // Drawn as a group, the movies take the place of the list that holds their canvases' items.
    if (ui.mGroupRendering != nullptr && ui.mGroupRendering(ui.mUser) && ui.mDraw != nullptr)
    {
        ui.mDraw(ui.mUser, mScreen);
    }
    else
    {
        // Also reached when group rendering is on but no draw hook is set, so the filed items are
        // still drawn.
        fRenderList(mScreenSpace, *device, pass);
    }
    if (ui.mEndFrame != nullptr)
    {
        ui.mEndFrame(ui.mUser, mScreen);
    }
    mScreenSpaceStats = mScreenSpace.mStats;
    mScreenSpace.mRecords.fSetCount(0);
}

void tScreenCanvases::fDropScreenSpace()
{
    mScreenSpace.mRecords.fSetCount(0);
    // Nothing is drawn, but the UI's frame still begins and ends.
    const tScreenUiHooks& ui = fScreenUiHooks();
    if (ui.mBeginFrame != nullptr)
    {
        ui.mBeginFrame(ui.mUser);
    }
    if (ui.mEndFrame != nullptr)
    {
        ui.mEndFrame(ui.mUser, mScreen);
    }
}

void tScreenCanvases::fClear()
{
    // Items go before the layer's children; the layer itself stays and can be filled again.
    mScreenSpace.mRecords.fSetCount(0);
    if (mLayer)
    {
        mLayer->fClear();
    }
}
} // namespace Ekr::Gfx
