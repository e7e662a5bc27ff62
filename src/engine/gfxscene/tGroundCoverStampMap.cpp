/*
 * Queues textured quads for a ground-cover area and draws them into a map texture at the start of
 * a frame. fAddStamp turns a position, direction and size into map coordinates at once, using the
 * area last given to fSetArea; fRender later clears the map if it is new, draws the queue and
 * empties it. Maps enter a shared registry when made and leave it when destroyed, and fRenderAll
 * walks that registry. Without a device there is no target, yet queueing, clear counting and
 * emptying still run.
 */
#include "engine/gfxscene/tGroundCoverStampMap.hpp"

#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/drawing/RenderListDrawing.hpp"
#include "engine/gfx/materials/ShaderGlobals.hpp"
#include "engine/gfx/screen/tPostEffectManager.hpp"
#include "engine/gfx/screen/tScreen.hpp"
#include "engine/gfx/screen/tScreenDrawing.hpp"
#include "engine/gfx/screen/tScreenFrameHooks.hpp"
#include "engine/gfx/screen/tScreenPostEffects.hpp"
#include "engine/scene/render/tPassContext.hpp"

#include <cmath>

namespace Ekr::Gfx
{
namespace
{
tGrowableArray<tGroundCoverStampMap*>& fMaps() noexcept
{
    // Process lifetime: never destroyed, so that late maps can still leave it.
    static auto* maps = new tGrowableArray<tGroundCoverStampMap*>();
    return *maps;
}

// The unit square as seen by an orthographic view. fDrawStamps does not read this camera: it
// builds its matrices from mProjection.
tCamera fStampCamera() noexcept
{
    tLens lens;
    lens.mKind = tLens::cScreenOrthographic;
    lens.mNear = 0.f;
    lens.mFar = 1.f;
    lens.mLeft = 0.f;
    lens.mRight = 1.f;
    lens.mBottom = 1.f;
    lens.mTop = 0.f;
    return tCamera(lens, tTripod());
}
} // namespace

// A quad point (p, q) lands at translation + p * first axis + q * second axis, with its z
// unchanged.
Math::tMat3f tGroundCoverStamp::fTransform() const noexcept
{
    Math::tMat3f m;
    m.mRow0 = Math::tVec4f(mFirstAxis.x, mSecondAxis.x, 0.f, mTranslation.x);
    m.mRow1 = Math::tVec4f(mFirstAxis.y, mSecondAxis.y, 0.f, mTranslation.y);
    m.mRow2 = Math::tVec4f(0.f, 0.f, 1.f, 0.f);
    return m;
}

const tGrowableArray<tGroundCoverStampMap*>& tGroundCoverStampMap::fRegistry() noexcept
{
    return fMaps();
}

void tGroundCoverStampMap::fRenderAll(tScreen* screen)
{
    const tGrowableArray<tGroundCoverStampMap*>& maps = fMaps();
    for (u32 i = 0; i < maps.fCount(); ++i)
    {
        maps[i]->fRender(screen);
    }
}

tGroundCoverStampMap::tGroundCoverStampMap(tDevice* device)
    : mStampMaterial(new tPostEffectMaterial()), mCamera(fStampCamera())
{
    // Every screen draws the maps at the start of its frames.
    tScreenFrameHooks::fAddFrameStartRenderer([](tScreen& screen) { fRenderAll(&screen); });
    mStampMaterial->mVertexShader = cStampVertexShader;
    mStampMaterial->mKind = cStampKind;
    if (device != nullptr)
    {
        mTarget = tRenderToTexture::fCreateSingleColor(*device, cSize, cSize, cFormat, nullptr, 0, 1, false);
    }
    fMaps().fPushBack(this);
    // Map coordinates 0..1 to clip space.
    mProjection.mRow0 = Math::tVec4f(2.f, 0.f, 0.f, -1.f);
    mProjection.mRow1 = Math::tVec4f(0.f, 2.f, 0.f, -1.f);
    mProjection.mRow2 = Math::tVec4f(0.f, 0.f, 1.f, 0.f);
    mProjection.mRow3 = Math::tVec4f(0.f, 0.f, 0.f, 1.f);
}

// The last entry fills the gap, which changes the order unless the last map goes: taking A out of
// A, B, C leaves C, B.
tGroundCoverStampMap::~tGroundCoverStampMap()
{
    tGrowableArray<tGroundCoverStampMap*>& maps = fMaps();
    for (u32 i = 0; i < maps.fCount(); ++i)
    {
        if (maps[i] == this)
        {
            maps[i] = maps[maps.fCount() - 1];
            maps.fSetCount(maps.fCount() - 1);
            break;
        }
    }
}

void tGroundCoverStampMap::fSetArea(const Math::tMat3f& areaTransform, f32 invWidth, f32 invDepth) noexcept
{
    mAreaTransform = areaTransform;
    mInvWidth = invWidth;
    mInvDepth = invDepth;
}

// The position is only scaled, so it has to be in the area's space already, while the direction is
// turned by the area transform here. A later fSetArea does not move stamps already queued.
void tGroundCoverStampMap::fAddStamp(const tTextureReference& texture, const Math::tVec3f& position,
                                     const Math::tVec3f& direction, f32 across, f32 along)
{
    f32 a = mAreaTransform.mRow0.x * direction.x + mAreaTransform.mRow0.y * direction.y +
            mAreaTransform.mRow0.z * direction.z;
    f32 b = mAreaTransform.mRow2.x * direction.x + mAreaTransform.mRow2.y * direction.y +
            mAreaTransform.mRow2.z * direction.z;
    const f32 length = std::sqrt(a * a + b * b);
    // A direction with no part in the area's plane, such as straight up under the identity, leaves
    // a and b at 0. That avoids a division by zero, and the stamp gets two zero axes and so covers
    // nothing.
    if (length > 0.f)
    {
        a /= length;
        b /= length;
    }
    tGroundCoverStamp stamp;
    stamp.mTexture = texture;
    stamp.mTranslation = Math::tVec2f(position.x * mInvWidth, position.z * mInvDepth);
    // (b, -a) is (a, b) turned by a quarter, so the quad's sides are at right angles in the area
    // before the width and depth scale them.
    stamp.mFirstAxis = Math::tVec2f(mInvWidth * across * b, mInvDepth * (-across * a));
    stamp.mSecondAxis = Math::tVec2f(mInvWidth * along * a, mInvDepth * along * b);
    mStamps.fPushBack(stamp);
}

void tGroundCoverStampMap::fRender(tScreen* screen)
{
    if (mNeedsClear != 0)
    {
        if (screen != nullptr && mTarget)
        {
            mTarget->fApply(*screen, 0, false);
            mTarget->fSetViewport(*screen, 0.f, 0.f, 1.f, 1.f);
            screen->fDrawing().fClear(true, false, Math::tVec4f(0.f, 0.f, 0.f, 0.f), 0);
        }
        // Counted and marked done even when there was no screen or target to clear.
        ++mClearCount;
        mNeedsClear = 0;
    }
    if (mStamps.fCount() == 0)
    {
        return;
    }
    if (screen != nullptr && mTarget)
    {
        fDrawStamps(*screen);
    }
    // Emptied whether or not anything was drawn, so the queue cannot grow from frame to frame
    // without a device.
    mStamps.fSetCount(0);
}

// Needs mTarget to be set, which fRender checks before the call.
void tGroundCoverStampMap::fDrawStamps(tScreen& screen)
{
    tDevice* const device = screen.fDevice();
    if (device == nullptr)
    {
        return;
    }
    // Tried at each draw until a file is there, since the screen may not have a post-effect
    // manager yet. It comes before the batch is made from the material.
    if (mStampMaterial->fMaterialFile() == nullptr && screen.fPostEffects().fManager() != nullptr)
    {
        mStampMaterial->fSetMaterialFileResource(screen.fPostEffects().fManager()->fMaterialFile());
    }
    if (!mStampBatch)
    {
        mStampBatch = mStampMaterial->fMakeBatch(&mStampRenderState, *device);
    }
    mTarget->fApply(screen, 0, false);
    mTarget->fSetViewport(screen, 0.f, 0.f, 1.f, 1.f);
    // Looked up once and kept for all maps; the result is dereferenced directly, so gSource0 has
    // to be a known shader global.
    static const tShaderConstant& source = fShaderGlobalConstant(*fFindShaderGlobal("gSource0"));
    for (u32 i = 0; i < mStamps.fCount(); ++i)
    {
        const tGroundCoverStamp& stamp = mStamps[i];
        mStampMaterial->fClearInputs();
        mStampMaterial->fSetInputTexture(source, stamp.mTexture, 1, 1);
        // The quad goes through the stamp's transform, then the map's projection.
        tCameraMatrices matrices;
        matrices.mWorldToProjection = mProjection * Math::tMat4f(stamp.fTransform());
        tPassContext pass;
        pass.mCamera = &matrices;
        pass.mRenderTargetDims = mRenderTargetDims;
        fRenderOnce(mStampBatch, *device, pass);
    }
    // Takes the last stamp's texture off the material, which outlives the queue.
    mStampMaterial->fClearInputs();
    mTarget->fResolveTo(screen, nullptr, 0);
}
} // namespace Ekr::Gfx
