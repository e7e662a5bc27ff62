/*
 * Registers the dev variables behind the film grain and the post-effect switches, and answers
 * every query for their values. A parameter block copies the live values when it is built; after
 * that its getters test one switch on each call and return either that copy or the live values.
 * The static getters skip the switch, and the constructor relies on this to fill the copy. The
 * variables and the two colour arrays are global to the process, so an edit shows in all blocks at
 * once while the switch is on and leaves their copies untouched.
 */
#include "engine/gfx/posteffects/tPostEffectParams.hpp"

#include "engine/base/devvars/tDevVar.hpp"

namespace Ekr::Gfx
{
namespace
{
const f32 cZero4[4] = {0.0f, 0.0f, 0.0f, 0.0f};
const f32 cExposureMax[4] = {10.0f, 10.0f, 10.0f, 10.0f};
const f32 cSaturationMax[4] = {3.0f, 3.0f, 3.0f, 3.0f};
const f32 cSpeedMin[2] = {-100.0f, -100.0f};
const f32 cSpeedMax[2] = {100.0f, 100.0f};

// Colours of the film grain; their fourth component is kept but not edited.
f32 gExposureColour[4] = {1.7f, 1.5f, 1.35f, 0.0f};
// Both colour arrays have constant initialisers, so they hold their values before the constructors
// of the variables that refer to them run.
f32 gSaturationColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
tDevVarColorRef gExposureVar("Renderer_PostEffects_FilmGrain_Exposure", gExposureColour, 4, cZero4,
                             cExposureMax, false);
tDevVarColorRef gSaturationVar("Renderer_PostEffects_FilmGrain_Saturation", gSaturationColour, 4, cZero4,
                               cSaturationMax, false);

Math::tVec3f fExposureColour() noexcept
{
    // Reads the array that was handed to gExposureVar, not the variable, and drops the fourth
    // component.
    return {gExposureColour[0], gExposureColour[1], gExposureColour[2]};
}

Math::tVec3f fSaturationColour() noexcept
{
    return {gSaturationColour[0], gSaturationColour[1], gSaturationColour[2]};
}

// The member order is part of the contract: gLayers fills this by position, as frequency, scale,
// then speed.
struct tLayerVars
{
    tDevVarFloat mFreq;
    tDevVarFloat mScale;
    tDevVarVec2 mSpeed;
};

const f32 cGrainSpeed[2] = {3.8f, 8.0f};
const f32 cHairsSpeed[2] = {-5.0f, 16.0f};
const f32 cLinesSpeed[2] = {-10.0f, -25.0f};
const f32 cSmudgesSpeed[2] = {4.0f, 23.0f};

// In the order of the layer indices: grain, hairs, lines, smudges.
tLayerVars gLayers[tPostEffectParams::cLayerCount] = {
    {{"Renderer_PostEffects_FilmGrain_Grain_FlickerFreq", 0.14f, 0.0f, 100.0f, 2},
     {"Renderer_PostEffects_FilmGrain_Grain_FlickerScale", 0.9f, -100.0f, 100.0f, 2},
     {"Renderer_PostEffects_FilmGrain_Grain_Speed", cGrainSpeed, cSpeedMin, cSpeedMax, 2}},
    {{"Renderer_PostEffects_FilmGrain_Hairs_FlickerFreq", 0.07f, 0.0f, 100.0f, 2},
     {"Renderer_PostEffects_FilmGrain_Hairs_FlickerScale", 0.7f, -100.0f, 100.0f, 2},
     {"Renderer_PostEffects_FilmGrain_Hairs_Speed", cHairsSpeed, cSpeedMin, cSpeedMax, 2}},
    {{"Renderer_PostEffects_FilmGrain_Lines_FlickerFreq", 0.45f, 0.0f, 100.0f, 2},
     {"Renderer_PostEffects_FilmGrain_Lines_FlickerScale", -0.3f, -100.0f, 100.0f, 2},
     {"Renderer_PostEffects_FilmGrain_Lines_Speed", cLinesSpeed, cSpeedMin, cSpeedMax, 2}},
    {{"Renderer_PostEffects_FilmGrain_Smudges_FlickerFreq", 0.9f, 0.0f, 100.0f, 2},
     {"Renderer_PostEffects_FilmGrain_Smudges_FlickerScale", 0.3f, -100.0f, 100.0f, 2},
     {"Renderer_PostEffects_FilmGrain_Smudges_Speed", cSmudgesSpeed, cSpeedMin, cSpeedMax, 2}},
};

tDevVarBool gUseDevVarValues("Renderer_PostEffects_FilmGrain_UseDevVarValues", false);
tDevVarBool gAllowAo("Renderer_PostEffects_Allow_AO", true);
tDevVarBool gAllowDof("Renderer_PostEffects_Allow_DOF", true);
tDevVarBool gAllowFxaa("Renderer_PostEffects_Allow_FXAA", true);
tDevVarBool gAllowFog("Renderer_PostEffects_Allow_Fog", true);
tDevVarBool gAllowHdr("Renderer_PostEffects_Allow_HDR", true);
// The default equals the upper bound, so the variable can only lower the number of levels.
tDevVarU32 gBloomLevels("Renderer_PostEffects_BloomLevels", 4, 0, 4);
} // namespace

tPostEffectParams::tPostEffectParams() : mExposure(fExposureColour()), mSaturation(fSaturationColour())
{
    for (u32 i = 0; i < cLayerCount; ++i)
    {
        // Takes the live layer explicitly, because fLayer would hand back this block's own still
        // zeroed entry while the switch is off.
        mLayers[i] = fLiveLayer(i);
    }
}

Math::tVec3f tPostEffectParams::fExposure() const noexcept
{
    // Tested on each call, so flipping the switch takes effect at the next read and flipping it
    // back brings the block's own values back.
    return fUsesDevVarValues() ? fExposureColour() : mExposure;
}

Math::tVec3f tPostEffectParams::fSaturation() const noexcept
{
    return fUsesDevVarValues() ? fSaturationColour() : mSaturation;
}

tFilmGrainLayer tPostEffectParams::fLayer(u32 layer) const noexcept
{
    // Checked before either array is indexed. The index is unsigned, so one comparison is enough:
    // 4 or more gives a layer of zeros.
    if (layer >= cLayerCount)
    {
        return {};
    }
    return fUsesDevVarValues() ? fLiveLayer(layer) : mLayers[layer];
}

Math::tVec3f tPostEffectParams::fLiveExposure() noexcept
{
    return fExposureColour();
}

Math::tVec3f tPostEffectParams::fLiveSaturation() noexcept
{
    return fSaturationColour();
}

tFilmGrainLayer tPostEffectParams::fLiveLayer(u32 layer) noexcept
{
    if (layer >= cLayerCount)
    {
        return {};
    }
    const tLayerVars& vars = gLayers[layer];
    // Filled by position, and the first two are both floats, so swapping them would still compile.
    // With the defaults, layer 1 gives 0.07, 0.7 and (-5, 16).
    return {vars.mFreq.fValue(), vars.mScale.fValue(),
            Math::tVec2f(vars.mSpeed.mValue[0], vars.mSpeed.mValue[1])};
}

bool tPostEffectParams::fUsesDevVarValues() noexcept
{
    return gUseDevVarValues;
}

bool tPostEffectSwitches::fAllowAmbientOcclusion() noexcept
{
    return gAllowAo;
}

bool tPostEffectSwitches::fAllowDepthOfField() noexcept
{
    return gAllowDof;
}

bool tPostEffectSwitches::fAllowFxaa() noexcept
{
    return gAllowFxaa;
}

bool tPostEffectSwitches::fAllowFog() noexcept
{
    return gAllowFog;
}

bool tPostEffectSwitches::fAllowHdr() noexcept
{
    return gAllowHdr;
}

u32 tPostEffectSwitches::fBloomLevels() noexcept
{
    return gBloomLevels.mValue;
}
} // namespace Ekr::Gfx
