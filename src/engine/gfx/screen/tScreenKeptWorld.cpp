/*
 * Decides per frame whether the world is drawn again, and copies the finished picture between the
 * back buffer and a texture of the same size. fVerdict compares the viewports and the scene's
 * change count with those recorded at the last cDraw, and the back buffer's size with the
 * picture's. A drawn world has to be followed by fKeep, because fVerdict has by then already
 * recorded the new state as the one the picture shows. When fKeep cannot copy, mKept ends up false
 * and the next verdict is cDraw.
 */
#include "engine/gfx/screen/tScreenKeptWorld.hpp"

#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/screen/tScreen.hpp"
#include "engine/gfx/screen/tScreenOutput.hpp"
#include "engine/gfx/screen/tScreenViewports.hpp"
#include "engine/gfx/targets/tRenderTarget.hpp"
#include "engine/scene/render/tRenderScene.hpp"
#include "engine/scene/render/tViewport.hpp"

#include <cstring>

namespace Ekr::Gfx
{
namespace
{
Platform::D3d11::tResource* fResourceOf(const tRenderTarget* target) noexcept
{
    return target != nullptr && target->fPlatformHandle() != nullptr ? target->fPlatformHandle()->fResource()
                                                                     : nullptr;
}

// Compares bytes, not values: 0.0 and -0.0 count as different, which costs no more than an extra
// drawing.
bool fSame(const Math::tMat4f& a, const Math::tMat4f& b) noexcept
{
    return std::memcmp(&a, &b, sizeof(Math::tMat4f)) == 0;
}
} // namespace

std::vector<tScreenKeptWorld::tView> tScreenKeptWorld::fViews(tScreen& screen)
{
    std::vector<tView> views;
    tScreenViewports& viewports = screen.fViewports();
    for (u32 i = 0; i < viewports.fCount(); ++i)
    {
        const tViewport& viewport = *viewports.fViewport(i);
        views.push_back(
            {viewport.fRenderCamera().fWorldToProjection(), viewport.fRect(), viewport.fIsHidden()});
    }
    return views;
}

tScreenKeptWorld::tVerdict tScreenKeptWorld::fVerdict(tScreen& screen, u32 interval)
{
    if (interval <= 1)
    {
        // Leaves nothing over, so a later call with a larger interval starts with cDraw and not
        // with an outdated picture.
        fForget();
        return tVerdict::cDraw;
    }
    const tRenderTarget* const back = screen.fOutput().fBackBufferTarget();
    const std::vector<tView> views = fViews(screen);
    const tRenderScene* const scene = screen.fScene();
    const u32 sceneChanges = scene != nullptr ? scene->fChangeCount() : 0;
    // Equal view counts are part of this test because the loop below uses one index for both
    // lists.
    bool same = mKept && mPicture && back != nullptr && mPicture->fWidth() == back->fWidth() &&
                mPicture->fHeight() == back->fHeight() && views.size() == mViews.size() &&
                sceneChanges == mSceneChanges;
    for (std::size_t i = 0; same && i < views.size(); ++i)
    {
        same = fSame(views[i].mWorldToProjection, mViews[i].mWorldToProjection) &&
               views[i].mRect.mTop == mViews[i].mRect.mTop && views[i].mRect.mLeft == mViews[i].mRect.mLeft &&
               views[i].mRect.mBottom == mViews[i].mRect.mBottom &&
               views[i].mRect.mRight == mViews[i].mRect.mRight && views[i].mHidden == mViews[i].mHidden;
    }
    if (same)
    {
        // With an interval of 3, the unchanged frames after a drawing count 1 and 2 (cKeep), then
        // 3 (cAsk). fShowsStill sets the count back to 0; without that call every further
        // unchanged frame would ask again.
        return ++mSinceDrawn < interval ? tVerdict::cKeep : tVerdict::cAsk;
    }
    mViews = views;
    mSceneChanges = sceneChanges;
    mSinceDrawn = 0;
    return tVerdict::cDraw;
}

bool tScreenKeptWorld::fShowsStill(const std::vector<u8>& description)
{
    mSinceDrawn = 0;
    return mKept && description == mDescription;
}

void tScreenKeptWorld::fKeep(tScreen& screen, const std::vector<u8>& description)
{
    mDescription = description;
    tDevice* const device = screen.fDevice();
    const tRenderTarget* const back = screen.fOutput().fBackBufferTarget();
    Platform::D3d11::tDeviceContext* const context =
        device != nullptr ? device->fContextForThread() : nullptr;
    if (context == nullptr || back == nullptr)
    {
        fForget();
        return;
    }
    // CopyResource needs equal dimensions on both sides, so a new size needs a new texture;
    // otherwise the existing one is overwritten.
    if (!mPicture || mPicture->fWidth() != back->fWidth() || mPicture->fHeight() != back->fHeight())
    {
        mPicture = tRenderToTexture::fCreateSingleColor(*device, back->fWidth(), back->fHeight(),
                                                        back->fFormat(), nullptr, 0, 0, false);
    }
    Platform::D3d11::tResource* const from = fResourceOf(back);
    Platform::D3d11::tResource* const to = mPicture ? fResourceOf(mPicture->fColorTarget(0)) : nullptr;
    mKept = from != nullptr && to != nullptr;
    if (mKept)
    {
        context->CopyResource(to, from);
    }
}

void tScreenKeptWorld::fRestore(tScreen& screen)
{
    tDevice* const device = screen.fDevice();
    Platform::D3d11::tDeviceContext* const context =
        device != nullptr ? device->fContextForThread() : nullptr;
    Platform::D3d11::tResource* const to = fResourceOf(screen.fOutput().fBackBufferTarget());
    Platform::D3d11::tResource* const from = mPicture ? fResourceOf(mPicture->fColorTarget(0)) : nullptr;
    if (context != nullptr && to != nullptr && from != nullptr)
    {
        context->CopyResource(to, from);
    }
}

void tScreenKeptWorld::fForget() noexcept
{
    // The texture in mPicture stays allocated for the next fKeep; mKept alone tells fVerdict and
    // fShowsStill not to rely on it.
    mKept = false;
    mSinceDrawn = 0;
    mViews.clear();
    mDescription.clear();
}
} // namespace Ekr::Gfx
