/*
 * Builds the post-effect record that scripts and the camera code share, and registers it with the
 * script machine. A record starts without film grain; the first fFilmGrainOverride call makes that
 * part, and later calls hand back the same object. The templates below turn the grain layers'
 * fields into flat script properties, and tSharedFilmGrain with its tScriptStack specialisation
 * carries a counted reference to the grain record into script.
 */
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
    // Creation waits for the first call because fFilmGrain reports null until then, and that null
    // is how a look without film grain is told apart.
    if (!mFilmGrain)
    {
        mFilmGrain = Ekr::Gfx::tPostEffectParamsPtr(new Ekr::Gfx::tPostEffectParams());
    }
    return *mFilmGrain;
}
namespace
{
using Ekr::Gfx::tPostEffectParams;

// A film-grain layer's values as script members.
template <Ekr::u32 cLayer, typename tValue, tValue Ekr::Gfx::tFilmGrainLayer::*cField>
tValue fLayerValue(tPostEffectParams& p)
{
    // The layer and the member pointer are template arguments, so each instantiation is a plain
    // function whose address fProp can take without any captured state.
    return p.mLayers[cLayer].*cField;
}
template <Ekr::u32 cLayer, typename tValue, tValue Ekr::Gfx::tFilmGrainLayer::*cField>
void fSetLayerValue(tPostEffectParams& p, tValue value)
{
    p.mLayers[cLayer].*cField = value;
}

template <Ekr::u32 cLayer>
void fBindLayer(Ekr::tScriptClass<tPostEffectParams>& record, const std::string& name)
{
    using Ekr::f32;
    using Ekr::Gfx::tFilmGrainLayer;
    using Ekr::Math::tVec2f;
    // Each joined name is a temporary string that lives until the end of this whole chained
    // statement, so its c_str pointer stays valid during the fProp calls.
    record
        .fProp((name + "Freq").c_str(), &fLayerValue<cLayer, f32, &tFilmGrainLayer::mFlickerFreq>,
               &fSetLayerValue<cLayer, f32, &tFilmGrainLayer::mFlickerFreq>)
        .fProp((name + "Scale").c_str(), &fLayerValue<cLayer, f32, &tFilmGrainLayer::mFlickerScale>,
               &fSetLayerValue<cLayer, f32, &tFilmGrainLayer::mFlickerScale>)
        .fProp((name + "Speed").c_str(), &fLayerValue<cLayer, tVec2f, &tFilmGrainLayer::mSpeed>,
               &fSetLayerValue<cLayer, tVec2f, &tFilmGrainLayer::mSpeed>);
}

// A look's own film-grain record as script sees it: the record itself, which the script value
// holds a count on, so that it outlives the look if script keeps it longer.
struct tSharedFilmGrain
{
    tPostEffectParams* mRecord;
};

tSharedFilmGrain fFilmGrainOverrideOf(tGamePostEffectsData& look)
{
    // Reading the property from script is enough to create the record, after which fFilmGrain no
    // longer returns null for this look.
    return {&look.fFilmGrainOverride()};
}
} // namespace
} // namespace Gav

namespace Ekr
{
template <>
struct tScriptStack<Gav::tSharedFilmGrain>
{
    using tHolder = Gav::tSharedFilmGrain;
    // Reading back from the script stack always fails: the wrapper travels from C++ to script and
    // not the other way.
    static bool fRead(HSQUIRRELVM, SQInteger, tHolder&) noexcept { return false; }
    static const Gav::tSharedFilmGrain& fGet(tHolder& holder) noexcept { return holder; }
    static void fPush(HSQUIRRELVM vm, const Gav::tSharedFilmGrain& value) noexcept
    {
        // Pushes the grain record itself, not the wrapper, so script edits reach the look's own
        // object.
        fPushCountedScriptInstance(vm, value.mRecord);
    }
};
} // namespace Ekr

namespace Gav
{

void tGamePostEffectsData::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    // The grain class is bound before the look class, whose FilmGrainOverride property hands out
    // instances of it.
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
