/*
 * Buffers the scene-lighting values a level sets, hands them to the post-effect manager on commit,
 * and runs the manager's sequences viewport by viewport for one stage at a time. Setters write to
 * a pending copy; fCommitLighting publishes it and has the sequences built again, while
 * fCommitLightingAlt publishes it to a separate copy. fRunStage first finds the range of viewports
 * that take part, then renders them in index order. The target choosers fall back to the screen's
 * scene set when the manager is missing, the effects are off or the viewport names no sequence of
 * the manager.
 */
#include "engine/gfx/screen/tScreenPostEffects.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/text/tEnumNames.hpp"
#include "engine/gfx/screen/tPostEffectManager.hpp"
#include "engine/gfx/screen/tScreen.hpp"
#include "engine/gfx/screen/tScreenDrawing.hpp"
#include "engine/gfx/screen/tScreenOutput.hpp"
#include "engine/gfx/screen/tScreenShadows.hpp"
#include "engine/gfx/screen/tScreenViewports.hpp"
#include "engine/scene/render/tViewport.hpp"

#include <algorithm>
#include <string>

namespace Ekr::Gfx
{
namespace
{
tDevVarBool gRenderPostEffects("Renderer_Settings_RenderPostEffects", true);
// Main thread only, as the screen is.
bool gPostEffectsAllowed = true;
// The position of a name is the value of the debug variable, so the order matters, and the count
// given to cDebugViews must stay equal to the number of entries.
const char* const cDebugViewNames[] = {"None",
                                       "Buffer 0 (Diffuse RGB)",
                                       "Buffer 1 (Normal XYZ)",
                                       "SpecPower (Buffer0.A)",
                                       "SpecValue (Buffer1.A)",
                                       "ShadowMap 0 Layer 0 (R)",
                                       "ShadowMap 0 Layer 1 (R)",
                                       "ShadowMap 0 Layer 2 (R)",
                                       "ShadowMap 0 Layer 3 (R)",
                                       "ShadowMap 1 Layer 0 (R)",
                                       "ShadowMap 1 Layer 1 (R)",
                                       "Depth (R)",
                                       "Light (RGB)",
                                       "Ambient Occlusion (RG16)"};
const tEnumNames cDebugViews("", cDebugViewNames, 14);
tDevVarEnum gDebugView("Renderer_Debug_GBufferDebugDisplay", 0, cDebugViews);
} // namespace

tScreenPostEffects::tScreenPostEffects(tScreen& screen) noexcept : mScreen(screen) {}

tScreenPostEffects::~tScreenPostEffects() = default;

void tScreenPostEffects::fSetManager(tPostEffectManager* manager)
{
    // The manager's targets are made here only when a back buffer already exists.
    mManager = manager;
    if (mManager && mScreen.fOutput().fBackBufferTarget() != nullptr)
    {
        mManager->fCreateTargets(mScreen);
    }
    // The shadow filters come from the manager, so they are made again on each change. With a null
    // manager the list ends up empty, and finished cascades are copied rather than blurred.
    mScreen.fShadows().fRebuildFilters();
}

void tScreenPostEffects::fDropManager() noexcept
{
    mManager.fRelease();
}

bool tScreenPostEffects::fEnabled() noexcept
{
    return gRenderPostEffects && gPostEffectsAllowed;
}

void tScreenPostEffects::fSetAllowed(bool allowed) noexcept
{
    gPostEffectsAllowed = allowed;
}

void tScreenPostEffects::fApplyDebugView()
{
    // A null name means that no debug view is chosen, and the viewports then keep the names they
    // have.
    const char* const name = tPostEffectManager::fDebugViewName(gDebugView);
    if (name == nullptr)
    {
        return;
    }
    const tStringPtr sequence(name);
    tScreenViewports& viewports = mScreen.fViewports();
    for (u32 i = 0; i < viewports.fCount(); ++i)
    {
        // The name selects the sequence that the manager looks up for the viewport, so this has to
        // run before the passes of a stage are looked for.
        viewports.fViewport(i)->fSetName(sequence);
    }
}

// Viewports between first and last may have no passes themselves. With four viewports of which 1
// and 3 qualify, first is 1 and last is 3; with only viewport 2, both are 2.
void tScreenPostEffects::fFindStageRange(u32 stage, s32& first, s32& last) const
{
    first = -1;
    last = -1;
    const tScreenViewports& viewports = mScreen.fViewports();
    for (u32 i = 0; i < viewports.fCount(); ++i)
    {
        const tViewport& viewport = *viewports.fViewport(i);
        if (mManager && tScreenViewports::fIsDrawn(viewport) && mManager->fHasPasses(viewport.fName(), stage))
        {
            first = first < 0 ? static_cast<s32>(i) : first;
            last = static_cast<s32>(i);
        }
    }
}

void tScreenPostEffects::fRunStage(u32 stage)
{
    fApplyDebugView();
    if (!mManager)
    {
        return;
    }
    const tScreenViewports& viewports = mScreen.fViewports();
    s32 first = -1;
    s32 last = -1;
    fFindStageRange(stage, first, last);
    // Leaving here keeps the bound targets as they are when no viewport has passes in the stage.
    if (first < 0)
    {
        return;
    }
    // The sequences bind their own targets.
    tDevice* const device = mScreen.fDevice();
    if (Platform::D3d11::tDeviceContext* context = device != nullptr ? device->fContextForThread() : nullptr)
    {
        context->OMSetRenderTargets(0, nullptr, nullptr);
    }
    // The screen's record of the current set is cleared along with the context, so that it does
    // not name a set that is no longer bound.
    mScreen.fSetCurrentRenderTargetSet(nullptr);
    for (u32 i = 0; i < viewports.fCount(); ++i)
    {
        const tViewport& viewport = *viewports.fViewport(i);
        // This is the same test as in fFindStageRange, so the first and last flags below each fall
        // on a viewport that is really rendered. Changing one test means changing the other.
        if (tScreenViewports::fIsDrawn(viewport) && mManager->fHasPasses(viewport.fName(), stage))
        {
            const std::string marker =
                std::string("Stage ") + tPostEffectManager::fStageName(stage) + " " + std::to_string(i);
            mScreen.fDrawing().fMarker(marker.c_str());
            mManager->fRenderViewportStage(mScreen, viewport, stage, static_cast<s32>(i) == first,
                                           static_cast<s32>(i) == last);
        }
    }
}

tRenderToTexture* tScreenPostEffects::fStageTarget(const tViewport& viewport) const
{
    if (mManager && fEnabled())
    {
        if (tRenderToTexture* target = mManager->fSequenceTarget(viewport.fName()))
        {
            return target;
        }
    }
    return mScreen.fOutput().fSceneTargets();
}

// Both the manager's scene target and a sequence for the viewport are needed. Without the sequence
// nothing would carry the lit scene on from the manager's target, so the light is written to the
// scene set.
tRenderToTexture* tScreenPostEffects::fLightingTarget(const tViewport& viewport) const
{
    if (mManager && fEnabled() && mManager->fSceneTarget() != nullptr &&
        mManager->fSequenceTarget(viewport.fName()) != nullptr)
    {
        return mManager->fSceneTarget();
    }
    return mScreen.fOutput().fSceneTargets();
}

// Like the other setters, this changes only the pending values; the manager sees nothing until
// fCommitLighting.
void tScreenPostEffects::fSetAmbientOcclusion(const Math::tVec4f& parameters, f32 blurRadius,
                                              f32 blurSharpness)
{
    mPendingLighting.mAmbientOcclusion = parameters;
    mPendingLighting.mBlurRadius = blurRadius;
    mPendingLighting.mBlurSharpness = blurSharpness;
}

void tScreenPostEffects::fSetFog(const Math::tVec4f (&fog)[4])
{
    std::copy(std::begin(fog), std::end(fog), std::begin(mPendingLighting.mFog));
}

void tScreenPostEffects::fSetDepthOfField(const Math::tVec4f& focus)
{
    mPendingLighting.mDepthOfField = focus;
}

void tScreenPostEffects::fSetToneMapping(const Math::tVec4f& toneMap, const Math::tVec3f& exposure)
{
    mPendingLighting.mToneMapping = toneMap;
    mPendingLighting.mExposure = exposure;
}

void tScreenPostEffects::fCommitLighting()
{
    // The copy is made before the manager is checked, so fSceneLighting gives the committed values
    // even when there is no manager.
    mSceneLighting = mPendingLighting;
    if (!mManager)
    {
        return;
    }
    // The level's values handed down to the post effects, which build their sequences again.
    const tSceneLighting& l = mSceneLighting;
    mManager->fSetAmbientOcclusionParams(l.mAmbientOcclusion,
                                         Math::tVec4f(l.mBlurRadius, l.mBlurSharpness, 0.0f, 0.0f));
    mManager->fSetFogParams(l.mFog[0], l.mFog[1], l.mFog[2], l.mFog[3]);
    mManager->fSetDofParams(l.mDepthOfField);
    // Tone mapping: (bloom cut-off, least and most average luminance, burn-out) with (exposure,
    // bloom factor): the high pass's threshold and the bloom's scale, then the key, the two
    // luminance limits and the white.
    mManager->fSetHdrParams(
        Math::tVec4f(l.mToneMapping.x, l.mExposure.y, 0.0f, 0.0f),
        Math::tVec4f(l.mExposure.x, l.mToneMapping.y, l.mToneMapping.z, l.mToneMapping.w));
    // This comes last so that the sequences are built from the parameters set above. As an example
    // of the tone mapping, (0.8, 0.5, 2, 4) with exposure (0.2, 1.5, 0) is handed down as (0.8,
    // 1.5, 0, 0) and (0.2, 0.5, 2, 4).
    mManager->fRebuildSequences(mScreen);
}

// Keeps the pending values apart from the committed ones; the manager is not told and no sequence
// is rebuilt.
void tScreenPostEffects::fCommitLightingAlt()
{
    mSpawnedSceneLighting = mPendingLighting;
}
} // namespace Ekr::Gfx
