/*
 * Turns a light's cameras and settings into the shadow fields of a pass, places a fitted cascade
 * inside its layer and picks the batch a caster is filed with. Point and directional lights share
 * the resolution, biases and per-layer matrices; after that the same parameter, split and epsilon
 * fields carry different meanings for each kind. The tunable values are read at every fill, so a
 * change takes effect with the next one.
 */
#include "engine/gfx/lights/ShadowPasses.hpp"

#include "engine/base/devvars/tDevVar.hpp"

#include <algorithm>
#include <iterator>

namespace Ekr::Gfx
{
namespace
{
f32 gShadowAmountValue = 1.0f;
tDevVarFloatRef gShadowAmount("Renderer_Shadows_Amount", &gShadowAmountValue, 0.0f, 1.0f, 3);
tDevVarFloat gPointNearPlane("Renderer_Shadows_DPNearPlane", 0.85f);
tDevVarFloat gPointFarPlane("Renderer_Shadows_DPFarPlane", 1000.0f);
tDevVarBool gPointUsesGlobalAmount("Renderer_Shadows_DPUseGlobalAmount", false);
tDevVarFloat gPointDepthEpsilon("Renderer_Shadows_DeferredDepthEpsDP", 0.0001f, -1.0f, 1.0f, 4);

// Past the last cascade nothing is split.
constexpr f32 cNoSplit = 1000000.0f;
} // namespace

void fFillShadowConstants(tPassContext& pass, const tShadowConstantInput& input)
{
    pass.mShadowMapResolution = input.mResolution;
    pass.mShadowTexelCount = input.mResolution;
    // The pass's own layer limit is part of the minimum, which keeps the loop below inside the
    // per-layer arrays.
    const u32 layers = std::min({input.mCameraCount, input.mScreenMaxLayers, tPassContext::cShadowLayers});
    pass.mCascadeCount = layers;
    // Copied ahead of the early return: a light without layers still passes on its biases, while
    // matrices, parameters, splits and epsilon keep what the pass held before.
    std::copy(std::begin(input.mDepthBiases), std::end(input.mDepthBiases), std::begin(pass.mDepthBiases));
    if (layers == 0)
    {
        return;
    }
    for (u32 i = 0; i < layers; ++i)
    {
        const tCamera& camera = input.mCameras[i];
        pass.mWorldToLight[i] = camera.fWorldToProjection();
        pass.mLightProjection[i] = camera.fProjection();
        pass.mCascades[i].mNear = camera.fLens().mNear;
        pass.mCascades[i].mFar = camera.fLens().mFar;
    }
    if (input.mPoint)
    {
        pass.mShadowParams.x = gPointUsesGlobalAmount ? gShadowAmount.fValue() : input.mOwnAmount;
        pass.mShadowParams.y = gPointNearPlane.fValue();
        pass.mShadowParams.z = gPointFarPlane.fValue();
        // The lookup maps distances between the two planes to depth and compares with one
        // small epsilon.
        pass.mShadowSplits[0] = pass.mShadowParams.y;
        pass.mShadowSplits[1] = pass.mShadowParams.z;
        pass.mShadowSplits[2] = 0.0f;
        const f32 epsilon = gPointDepthEpsilon.fValue();
        pass.mShadowEpsilon = Math::tVec4f(epsilon, epsilon, epsilon, epsilon);
        return;
    }
    f32 ends[3] = {cNoSplit, cNoSplit, cNoSplit};
    f32 end = 0.0f;
    // Only a boundary between two rendered cascades becomes a split. Depths 50, 150, 200, 450 give
    // 50, 200, 400 with four layers, but 50, 1000000, 1000000 with two.
    for (u32 k = 0; k + 1 < layers && k < 3; ++k)
    {
        end += input.mViewPlaneSizes[k];
        ends[k] = end;
    }
    pass.mShadowParams = Math::tVec4f(gShadowAmount.fValue(), ends[0], ends[1], ends[2]);
    std::copy(std::begin(ends), std::end(ends), std::begin(pass.mShadowSplits));
    // Each cascade's comparison allows its depth bias (in world units along the light).
    pass.mShadowEpsilon = Math::tVec4f(input.mDepthBiases[0], input.mDepthBiases[1], input.mDepthBiases[2],
                                       input.mDepthBiases[3]);
}

Math::tRect fCascadeViewport(const Math::tVec2f& extents, f32 size) noexcept
{
    // Extents (50, 25) in a size of 100 leave margins of 0.25 and 0.375 on either side. The size
    // must not be zero.
    const f32 left = (1.0f - extents.x / size) * 0.5f;
    const f32 top = (1.0f - extents.y / size) * 0.5f;
    Math::tRect rect;
    rect.mLeft = left;
    rect.mTop = top;
    rect.mRight = 1.0f - left;
    rect.mBottom = 1.0f - top;
    return rect;
}

void fAddShadowCaster(tRenderableLists& lists, const tRenderRecord& record)
{
    tRenderRecord caster = record;
    caster.mSortDistance = 0.0f;
    caster.mScale = 1.0f;
    const f32 opacity = caster.fTint().w;
    const tRenderState* state = record.mBatch ? record.mBatch->fState() : nullptr;
    // An opacity of 254/255 or more counts as solid. Batches flagged for an own list or as
    // transparent keep their batch, and an already blending one is swapped only when its
    // destination factor is 1.
    if (state != nullptr && opacity < 254.0f / 255.0f &&
        (state->mFlags &
         (tRenderState::cBlendOwnList | tRenderState::cOwnList | tRenderState::cTransparent)) == 0 &&
        ((state->mFlags & tRenderState::cBlend) == 0 || state->fDstFactor() == 1))
    {
        // Without a variant the caster stays with its original batch and is still filed.
        if (tRenderBatch* blended = record.mBatch->fMakeBlendedVariant())
        {
            caster.mBatch = tRefCounterPtr<tRenderBatch>(blended);
        }
    }
    lists.fAddInstance(caster);
}
} // namespace Ekr::Gfx
