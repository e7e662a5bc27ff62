#include "game/camera/tGamePostEffectsData.hpp"

#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <string>

namespace Gav
{
tGamePostEffectsData::tGamePostEffectsData(const Ekr::Math::tVec4f& dof, const Ekr::Math::tVec3f& saturation,
                                           const Ekr::Math::tVec3f& contrast,
                                           const Ekr::Math::tVec3f& exposure,
                                           const Ekr::Math::tVec4f& unitTint,
                                           const Ekr::Math::tVec3f& bloom) noexcept
    : mDof(dof), mSaturation(saturation), mContrast(contrast), mExposure(exposure), mUnitTint(unitTint),
      mBloom(bloom)
{
}

Ekr::Gfx::tPostEffectParams& tGamePostEffectsData::fFilmGrainOverride()
{
    if (!mFilmGrain)
    {
        mFilmGrain = Ekr::Gfx::tPostEffectParamsPtr(new Ekr::Gfx::tPostEffectParams());
    }
    return *mFilmGrain;
}
namespace
{
using Ekr::Gfx::tPostEffectParams;

// A film-grain layer's three values as script members.
template <Ekr::u32 cLayer>
Ekr::f32 fFreq(tPostEffectParams& p)
{
    return p.mLayers[cLayer].mFlickerFreq;
}
template <Ekr::u32 cLayer>
void fSetFreq(tPostEffectParams& p, Ekr::f32 value)
{
    p.mLayers[cLayer].mFlickerFreq = value;
}
template <Ekr::u32 cLayer>
Ekr::f32 fScale(tPostEffectParams& p)
{
    return p.mLayers[cLayer].mFlickerScale;
}
template <Ekr::u32 cLayer>
void fSetScale(tPostEffectParams& p, Ekr::f32 value)
{
    p.mLayers[cLayer].mFlickerScale = value;
}
template <Ekr::u32 cLayer>
Ekr::Math::tVec2f fSpeed(tPostEffectParams& p)
{
    return p.mLayers[cLayer].mSpeed;
}
template <Ekr::u32 cLayer>
void fSetSpeed(tPostEffectParams& p, const Ekr::Math::tVec2f& value)
{
    p.mLayers[cLayer].mSpeed = value;
}

template <Ekr::u32 cLayer>
void fBindLayer(Ekr::tScriptClass<tPostEffectParams>& record, const std::string& name)
{
    record.fProp((name + "Freq").c_str(), &fFreq<cLayer>, &fSetFreq<cLayer>)
        .fProp((name + "Scale").c_str(), &fScale<cLayer>, &fSetScale<cLayer>)
        .fProp((name + "Speed").c_str(), &fSpeed<cLayer>, &fSetSpeed<cLayer>);
}

tPostEffectParams* fFilmGrainOverrideOf(tGamePostEffectsData& look)
{
    return &look.fFilmGrainOverride();
}
} // namespace

void tGamePostEffectsData::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    Ekr::tScriptClass<tPostEffectParams> grain(vm.fVm());
    grain.fVar("TextureKey", &tPostEffectParams::mName)
        .fVar("Exposure", &tPostEffectParams::mExposure)
        .fVar("Saturation", &tPostEffectParams::mSaturation);
    fBindLayer<tPostEffectParams::cGrain>(grain, "Grain");
    fBindLayer<tPostEffectParams::cHairs>(grain, "Hairs");
    fBindLayer<tPostEffectParams::cLines>(grain, "Lines");
    fBindLayer<tPostEffectParams::cSmudges>(grain, "Smudge");
    vm.fRootTable().fBind("GamePostEffectsDataFilmGrain", grain);

    Ekr::tScriptClass<tGamePostEffectsData> look(vm.fVm());
    look.fVar("Dof", &tGamePostEffectsData::mDof)
        .fVar("Saturation", &tGamePostEffectsData::mSaturation)
        .fVar("Contrast", &tGamePostEffectsData::mContrast)
        .fVar("Exposure", &tGamePostEffectsData::mExposure)
        .fVar("UnitTint", &tGamePostEffectsData::mUnitTint)
        .fVar("Bloom", &tGamePostEffectsData::mBloom)
        .fProp("FilmGrainOverride", &fFilmGrainOverrideOf);
    vm.fRootTable().fBind("GamePostEffectsData", look);
}
} // namespace Gav
