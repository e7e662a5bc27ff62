#include "game/camera/tGamePostEffectManager.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/gfx/screen/tScreen.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav
{
namespace
{
Ekr::tDevVarBool gUseDevMenuValues("Renderer_PostEffects_GameCam_UseDevMenuValues", false);
Ekr::tDevVarFloat gDofFocalDist("Renderer_PostEffects_GameCam_DOFFocalDist", 30.0f);
Ekr::tDevVarFloat gDofFocalWidth("Renderer_PostEffects_GameCam_DOFFocalWidth", 0.0f);
Ekr::tDevVarFloat gDofBlurNear("Renderer_PostEffects_GameCam_DOFBlurLengthNear", 20.0f);
Ekr::tDevVarFloat gDofBlurFar("Renderer_PostEffects_GameCam_DOFBlurLengthFar", 100.0f);
// Split screen draws two sequences: these keep the costly passes out of it.
Ekr::tDevVarBool gCoopDisableAo("Renderer_CoopPerfHacks_DisableAO", true);
Ekr::tDevVarBool gCoopDisableFxaa("Renderer_CoopPerfHacks_DisableFXAA", true);
} // namespace

void tGamePostEffectManager::fCreateTargets(Ekr::Gfx::tScreen& screen)
{
    tPostEffectManager::fCreateTargets(screen);
    fRebuildSequences(screen);
}

void tGamePostEffectManager::fRebuildSequences(Ekr::Gfx::tScreen& screen)
{
    fClearSequences();
    const bool oneRow = mRows.size() == 1;
    for (Ekr::u32 i = 0; i < mRows.size(); ++i)
    {
        tViewportPostEffects& row = mRows[i];
        for (Ekr::tGrowableArray<Ekr::Gfx::tPostEffectMaterialPtr>& passes : row.mGameCam)
        {
            passes.fSetCount(0);
        }
        Ekr::Gfx::tPostEffectSettings settings;
        settings.mAmbientOcclusion = mAllowAO != 0 && (oneRow || !gCoopDisableAo) ? 1 : 0;
        settings.mFog = (mValuesGiven & cFogGiven) != 0 ? 1 : 0;
        settings.mDepthOfField = (mValuesGiven & cDofGiven) != 0 ? 1 : 0;
        settings.mHdr = (mValuesGiven & cHdrGiven) != 0 ? 1 : 0;
        settings.mFxaa = mAllowFXAA != 0 && (oneRow || !gCoopDisableFxaa) ? 1 : 0;
        fGetParams(settings);
        settings.mDofParams = fCurrentDepthOfField(i);
        const Ekr::Gfx::tPostEffectPassList none;
        fCreateSequence(settings, &row.mGameCam, screen, fGameCamSequenceName(i), &none);
    }
    fAddDebugViews(screen);
    fTick(0.01f, false);
}

void tGamePostEffectManager::fGetParams(Ekr::Gfx::tPostEffectSettings& settings) const
{
    Ekr::Math::tVec4f* const into[9] = {
        &settings.mAoParams,  &settings.mAoBlurParams,     &settings.mFogColor,
        &settings.mFogParams, &settings.mVerticalFogColor, &settings.mVerticalFogParams,
        &settings.mDofParams, &settings.mHdrParams,        &settings.mToneMapParams};
    for (Ekr::u32 i = 0; i < 9; ++i)
    {
        *into[i] = mStoredSettings[i];
    }
}

void tGamePostEffectManager::fSetAmbientOcclusionParams(const Ekr::Math::tVec4f& params,
                                                        const Ekr::Math::tVec4f& blurParams)
{
    mStoredSettings[0] = params;
    mStoredSettings[1] = blurParams;
}

void tGamePostEffectManager::fSetFogParams(const Ekr::Math::tVec4f& colour, const Ekr::Math::tVec4f& params,
                                           const Ekr::Math::tVec4f& verticalColour,
                                           const Ekr::Math::tVec4f& verticalParams)
{
    mStoredSettings[2] = colour;
    mStoredSettings[3] = params;
    mStoredSettings[4] = verticalColour;
    mStoredSettings[5] = verticalParams;
    mValuesGiven |= cFogGiven;
}

void tGamePostEffectManager::fSetDofParams(const Ekr::Math::tVec4f& params)
{
    mStoredSettings[6] = params;
    mValuesGiven |= cDofGiven;
}

void tGamePostEffectManager::fSetHdrParams(const Ekr::Math::tVec4f& hdrParams,
                                           const Ekr::Math::tVec4f& toneMapParams)
{
    mStoredSettings[7] = hdrParams;
    mStoredSettings[8] = toneMapParams;
    mValuesGiven |= cHdrGiven;
}

void tGamePostEffectManager::fCreateViewportRows(Ekr::Gfx::tScreen& screen, Ekr::u32 count)
{
    mRows.clear();
    mRows.resize(count);
    fRebuildSequences(screen);
}

void tGamePostEffectManager::fResetViewportRows() noexcept
{
    for (tViewportPostEffects& row : mRows)
    {
        row.mCurrent = row.mBase;
    }
}

void tGamePostEffectManager::fTick(Ekr::f32 dt, bool paused)
{
    (void)dt;
    (void)paused;
    for (Ekr::u32 i = 0; i < mRows.size(); ++i)
    {
        for (const Ekr::Gfx::tPostEffectMaterialPtr& dof : mRows[i].mGameCam[1])
        {
            dof->mDofParams = fCurrentDepthOfField(i);
        }
    }
}

Ekr::Math::tVec4f tGamePostEffectManager::fCurrentDepthOfField(Ekr::u32 index) const noexcept
{
    if (gUseDevMenuValues)
    {
        return Ekr::Math::tVec4f(gDofFocalDist.mValue, gDofFocalWidth.mValue, gDofBlurNear.mValue,
                                 gDofBlurFar.mValue);
    }
    return index < mRows.size() ? mRows[index].mCurrent.mDof : Ekr::Math::tVec4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void tGamePostEffectManager::fSetDepthOfField(Ekr::u32 index, const Ekr::Math::tVec4f& dof) noexcept
{
    if (index < mRows.size())
    {
        mRows[index].mCurrent.mDof = dof;
    }
}

Ekr::Math::tVec3f tGamePostEffectManager::fCurrent(Ekr::u32 index, Ekr::Math::tVec3f tLook::*value) const noexcept
{
    return index < mRows.size() ? mRows[index].mCurrent.*value : Ekr::Math::tVec3f(1.0f, 1.0f, 1.0f);
}

Ekr::Math::tVec3f tGamePostEffectManager::fCurrentSaturation(Ekr::u32 index) const noexcept
{
    return fCurrent(index, &tLook::mSaturation);
}

Ekr::Math::tVec3f tGamePostEffectManager::fCurrentContrast(Ekr::u32 index) const noexcept
{
    return fCurrent(index, &tLook::mContrast);
}

Ekr::Math::tVec3f tGamePostEffectManager::fCurrentExposure(Ekr::u32 index) const noexcept
{
    return fCurrent(index, &tLook::mExposure);
}

Ekr::Math::tVec3f tGamePostEffectManager::fCurrentBloom(Ekr::u32 index) const noexcept
{
    return fCurrent(index, &tLook::mBloom);
}

namespace
{
const tGamePostEffectManagerPtr* gScriptManager = nullptr;
} // namespace

template <typename tValue>
void tGamePostEffectManager::fSetEveryRow(tValue tLook::*field, const tValue& value, bool base)
{
    if (gScriptManager == nullptr || !*gScriptManager)
    {
        return;
    }
    for (auto& row : (*gScriptManager)->mRows)
    {
        row.mCurrent.*field = value;
        if (base)
        {
            row.mBase.*field = value;
        }
    }
}

void tGamePostEffectManager::fExportScriptInterface(Ekr::tScriptVm& vm, const tGamePostEffectManagerPtr* manager)
{
    gScriptManager = manager;
    Ekr::tScriptClass<tGamePostEffectManager, Ekr::tScriptNoConstructor<tGamePostEffectManager>> effects(vm.fVm());
    effects.fStaticFunc("SetSaturation", +[](const Ekr::Math::tVec3f& v) { fSetEveryRow(&tLook::mSaturation, v, false); });
    effects.fStaticFunc("SetContrast", +[](const Ekr::Math::tVec3f& v) { fSetEveryRow(&tLook::mContrast, v, false); });
    effects.fStaticFunc("SetExposure", +[](const Ekr::Math::tVec3f& v) { fSetEveryRow(&tLook::mExposure, v, false); });
    effects.fStaticFunc("SetDepthOfField", +[](const Ekr::Math::tVec4f& v) { fSetEveryRow(&tLook::mDof, v, true); });
    effects.fStaticFunc("SetBloom", +[](const Ekr::Math::tVec3f& v) { fSetEveryRow(&tLook::mBloom, v, true); });
    vm.fRootTable().fBind("PostEffects", effects);
}

Ekr::tStringPtr tGamePostEffectManager::fGameCamSequenceName(Ekr::u32 index)
{
    static const Ekr::tStringPtr names[2] = {Ekr::tStringPtr("postEffectGameCam0"),
                                             Ekr::tStringPtr("postEffectGameCam1")};
    return index < 2 ? names[index] : Ekr::tStringPtr("");
}
} // namespace Gav
