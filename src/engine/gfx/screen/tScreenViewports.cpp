/*
 * Keeps the viewports and their render-list records in step by index, and works out the cameras
 * and rectangles that depend on the screen's size. After fSetCount both containers hold the same
 * count, so index i names a viewport and its record alike. The pixel rectangles are computed from
 * the screen's output on each call and are not stored here.
 */
#include "engine/gfx/screen/tScreenViewports.hpp"

#include "engine/gfx/drawing/tViewportRenderLists.hpp"
#include "engine/gfx/screen/tScreen.hpp"
#include "engine/gfx/screen/tScreenOutput.hpp"
#include "engine/gfx/targets/tRenderToTexture.hpp"
#include "engine/scene/render/tRenderScene.hpp"
#include "engine/scene/render/tViewport.hpp"

namespace Ekr::Gfx
{
tScreenViewports::tScreenViewports(tScreen& screen) : mScreen(screen)
{
    // The 2-D layer's fixed 1280 x 720 space.
    tLens lens;
    lens.mNear = 0.0f;
    lens.mFar = 1.0f;
    lens.mLeft = 0.0f;
    lens.mRight = tViewport::cVirtualWidth;
    // Bottom is the larger value, so y grows downward: (0, 0) is the top left corner and (1280,
    // 720) the bottom right.
    lens.mBottom = tViewport::cVirtualHeight;
    lens.mTop = 0.0f;
    lens.mKind = tLens::cScreenOrthographic;
    mScreenCamera.fSet(lens, tTripod());
}

tScreenViewports::~tScreenViewports() = default;

void tScreenViewports::fSetCount(u32 count)
{
    if (mViewports.fCount() > count)
    {
        mViewports.fSetCount(count);
    }
    // Viewports already held keep their object and index; with one held and a count of 3, the loop
    // makes indices 1 and 2.
    while (mViewports.fCount() < count)
    {
        mViewports.fPushBack(
            tRefCounterPtr<tViewport>(new tViewport(static_cast<s32>(mViewports.fCount()), &mScreen)));
    }
    // Fresh records on every call, also for an unchanged count.
    mLists.clear();
    for (u32 i = 0; i < count; ++i)
    {
        mLists.push_back(std::make_unique<tViewportRenderLists>());
    }
}

void tScreenViewports::fClear()
{
    mViewports.fSetCount(0);
    mLists.clear();
}

bool tScreenViewports::fIsDrawn(const tViewport& viewport) noexcept
{
    const Math::tRect& rect = viewport.fRect();
    return !viewport.fIsHidden() && rect.mBottom - rect.mTop > 0.0f && rect.mRight - rect.mLeft > 0.0f;
}

void tScreenViewports::fUpdateSceneCamera()
{
    for (tRefCounterPtr<tViewport>& viewport : mViewports)
    {
        viewport->fFitCamerasToScreen();
    }
    // Comes after the fitting, so that the eye is read from a camera already fitted. Without
    // viewports or a scene there is nothing to update.
    if (mViewports.fCount() != 0 && mScreen.fScene() != nullptr)
    {
        mScreen.fScene()->fUpdateEyeGroups(mViewports[0]->fRenderCamera().fEye());
    }
}

Math::tRect tScreenViewports::fComputeUnsafeRect() const noexcept
{
    Math::tRect rect;
    rect.mBottom = static_cast<f32>(mScreen.fOutput().fHeight());
    rect.mRight = static_cast<f32>(mScreen.fOutput().fWidth());
    return rect;
}

Math::tRect tAppScreen::fComputeSafeRect() noexcept
{
    Math::tRect rect;
    rect.mTop = tViewport::cSafeMarginY;
    rect.mLeft = tViewport::cSafeMarginX;
    rect.mBottom = tViewport::cVirtualHeight - tViewport::cSafeMarginY;
    rect.mRight = tViewport::cVirtualWidth - tViewport::cSafeMarginX;
    return rect;
}

Math::tRect tScreenViewports::fComputeSafePixelRect() const noexcept
{
    const tScreenOutput& output = mScreen.fOutput();
    const tRenderToTexture* const scene = output.fSceneTargets();
    const f32 width =
        scene != nullptr ? static_cast<f32>(scene->fWidth()) : static_cast<f32>(output.fWidth());
    const f32 height =
        scene != nullptr ? static_cast<f32>(scene->fHeight()) : static_cast<f32>(output.fHeight());
    Math::tRect rect = tViewport::fSafeAreaForAspect(width, height);
    // The safe area comes as fractions of the size, so each edge is scaled by its own axis: a top
    // of 0.05 on a 720 pixel high target becomes 36.
    rect.mTop *= height;
    rect.mBottom *= height;
    rect.mLeft *= width;
    rect.mRight *= width;
    return rect;
}
} // namespace Ekr::Gfx
