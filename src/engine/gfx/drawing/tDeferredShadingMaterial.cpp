/*
 * Renders the deferred light passes and the shadow-map copy as one-record lists drawn with this
 * material. fDrawLights turns the lights into a plan, then sets mRenderState and mCurrent for each
 * planned pass and hands a pass context and a placed volume to fRenderList. fApplyForBatch reads
 * mCurrent and mAmbientOcclusion to bind shaders and G-buffer, so both must be set before a list
 * is rendered. The render state is changed in place and put back at the end, so one material
 * serves one draw call at a time.
 */
#include "engine/gfx/drawing/tDeferredShadingMaterial.hpp"

#include "engine/gfx/constants/tMaterialConstantBlock.hpp"
#include "engine/gfx/drawing/RenderListDrawing.hpp"
#include "engine/gfx/formats/VertexFormats.hpp"
#include "engine/gfx/materials/ShaderGlobals.hpp"
#include "engine/scene/render/tPassContext.hpp"
#include "engine/scene/render/tRenderInstance.hpp"

namespace Ekr::Gfx
{
namespace
{
// The object a light pass draws: identity for the quad, the sphere placed on a point light.
class tLightVolume final : public tRenderInstance
{
public:
    // The instance refers to its world matrix by pointer, so the draw functions point mWorldMatrix
    // here before rendering.
    Math::tMat3f mMatrix = Math::tMat3f::cIdentity;
};
} // namespace

tDeferredShadingMaterial::tDeferredShadingMaterial()
{
    // Blending and depth bits start clear and fDrawLights adds them pass by pass. With culling
    // off, the winding of the quad and the sphere does not matter.
    mRenderState = tRenderState{tRenderState::cColorWrites | tRenderState::cNoCulling, 0, 0x10, 0, 0};
    mInstancing = false;
}

const tVertexFormat* tDeferredShadingMaterial::fVertexFormat() const noexcept
{
    return &VertexFormats::fPosition();
}

void tDeferredShadingMaterial::fApplyForBatch(tDevice& device, const tPassContext& pass,
                                              const tRenderBatch& batch)
{
    // Without a material file, a vertex format or the wanted shader pair nothing is bound, and the
    // constant block dereferenced below could be null.
    if (!fApplyShaders(mCurrent.mVertexList, mCurrent.mVertexShader, mCurrent.mPixelList,
                       mCurrent.mPixelShader, device, pass, batch))
    {
        return;
    }
    tMaterialConstantBlock& block = *fConstantsForThread();
    static const tShaderConstant& depth = fShaderGlobalConstant(*fFindShaderGlobal("gDepthBuffer"));
    static const tShaderConstant& diffuse = fShaderGlobalConstant(*fFindShaderGlobal("gGBufferDiffuse"));
    static const tShaderConstant& normal = fShaderGlobalConstant(*fFindShaderGlobal("gGBufferNormal"));
    static const tShaderConstant& occlusion =
        fShaderGlobalConstant(*fFindShaderGlobal("gGBufferAmbientOcclusion"));
    block.fSetSamplerState(depth, mDepthBuffer);
    block.fSetSamplerState(diffuse, mGBufferDiffuse);
    block.fSetSamplerState(normal, mGBufferNormal);
    if (mAmbientOcclusion)
    {
        block.fSetSamplerState(occlusion, mGBufferAmbientOcclusion);
    }
}

bool tDeferredShadingMaterial::fEyeInsideLight(const tSceneLightInfo& light,
                                               const Math::tVec3f& point) noexcept
{
    // Comparing squares spares the square root. A reach of 2 gives a radius of 3, so a point 3
    // units away compares 9 <= 9 and counts as inside.
    const f32 reach = light.mReach + 1.0f;
    return (point - light.mPosition).fLengthSquared() <= reach * reach;
}

void tDeferredShadingMaterial::fDrawShadowCopy(tDevice& device, const tPassContext& pass, tRenderBatch& quad)
{
    const tRenderState before = mRenderState;
    // The copy replaces what the target holds, so neither blending nor a depth comparison may take
    // part.
    mRenderState.mFlags &= ~(tRenderState::cBlend | tRenderState::cDepthTest | tRenderState::cDepthWrites);
    mCurrent = {2, 0, 2, 1};
    tLightVolume volume;
    volume.mWorldMatrix = &volume.mMatrix;
    tRenderRecord record;
    record.mInstance = &volume;
    record.mBatch = tRefCounterPtr<tRenderBatch>(&quad);
    tRenderList list;
    list.mRecords.fPushBack(record);
    fRenderList(list, device, pass);
    mRenderState = before;
}

void tDeferredShadingMaterial::fDrawLights(tDevice& device, const tPassContext& view,
                                           const tLightInput* lights, u32 count, bool ambientOcclusion,
                                           tRenderBatch* quad, tRenderBatch* sphere,
                                           tShadowMapRenderer* shadows)
{
    tGrowableArray<tDeferredLightInput> inputs;
    for (u32 i = 0; i < count; ++i)
    {
        const u32 kind = lights[i].mLight->fSceneInfo().mKind;
        // Even a point light that cannot be drawn gets an input, so that the plan's indices still
        // match the lights array.
        inputs.fPushBack(
            {kind == tSceneLightInfo::cPoint && sphere == nullptr ? tSceneLightInfo::cOther : kind,
             lights[i].mShadowed});
    }
    mAmbientOcclusion = ambientOcclusion;
    fPlanDeferredLightPasses(inputs.fBegin(), count, ambientOcclusion, mPlan);
    const tRenderState first = mRenderState;
    for (const tDeferredLightPass& planned : mPlan.mPasses)
    {
        // Starting from the saved state keeps the blend and depth bits of one pass from leaking
        // into the next.
        mRenderState = first;
        mRenderState.mFlags &=
            ~(tRenderState::cBlend | tRenderState::cDepthTest | tRenderState::cDepthWrites);
        if (planned.mAdditive)
        {
            // One plus one: later lights add to the earlier ones.
            mRenderState.mFlags |= tRenderState::cBlend;
            mRenderState.mSrcDstBlend = 0x00;
        }
        if (planned.mGeometry != tDeferredLightPass::cSphere)
        {
            // The quad lies on the far plane: against the scene's (read-only) depth it passes
            // only where geometry was drawn, so the sky's pixels are not shaded. They would
            // come out black (an empty G-buffer texel), which the target holds already.
            mRenderState.mFlags |= tRenderState::cDepthTest | tRenderState::cDepthGreater;
        }
        mCurrent = {static_cast<u8>(planned.mVertexList), static_cast<u8>(planned.mVertexIndex),
                    static_cast<u8>(planned.mPixelList), static_cast<u8>(planned.mPixelIndex)};
        const tSceneLight* group[cMaxLightsPerDeferredPass];
        for (u32 i = 0; i < planned.mCount; ++i)
        {
            // mOrder holds light indices and a pass owns a run of them: mFirst 6 with mCount 2
            // takes mOrder[6] and mOrder[7].
            group[i] = lights[mPlan.mOrder[planned.mFirst + i]].mLight;
        }
        // Each pass sets its own lights and shadow constants on a copy, because the view is shared
        // by all passes.
        tPassContext pass = view;
        pass.fSetLights(group, planned.mCount, false, true);
        if (planned.mShadowed && shadows != nullptr)
        {
            group[0]->fFillShadowConstants(pass, *shadows);
        }
        tLightVolume volume;
        tRenderRecord record;
        record.mInstance = &volume;
        record.mBatch = tRefCounterPtr<tRenderBatch>(quad);
        if (planned.mGeometry == tDeferredLightPass::cSphere)
        {
            const tSceneLightInfo info = group[0]->fSceneInfo();
            const f32 r = info.mReach;
            // Scale first, then translation: with reach 8 at (1, 2, 3), the unit sphere's point
            // (1, 0, 0) lands on (9, 2, 3).
            volume.mMatrix = Math::tMat3f(Math::tVec3f(r, r, r));
            volume.mMatrix.fSetTranslation(info.mPosition);
            record.mBatch = tRefCounterPtr<tRenderBatch>(sphere);
        }
        volume.mWorldMatrix = &volume.mMatrix;
        tRenderList list;
        list.mRecords.fPushBack(record);
        fRenderList(list, device, pass);
    }
    mRenderState = first;
}
} // namespace Ekr::Gfx
