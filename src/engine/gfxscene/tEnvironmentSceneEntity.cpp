#include "engine/gfxscene/tEnvironmentSceneEntity.hpp"

#include "engine/scene/files/tSceneGraphFile.hpp"
#include "engine/scene/render/tSceneLightingSettings.hpp"

namespace Ekr::Gfx
{
const tLogicClassToken tEnvironmentSceneEntity::cClassToken{"tEnvironmentSceneEntity"};

tLogic* tEnvironmentSceneEntity::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tSceneRefEntity::fQueryDerived(token);
}

void tEnvironmentSceneEntity::fApplyEnvironment(tSceneLightingTarget& target) const
{
    const lip::tSceneGraphFile* scene = fSceneFile();
    if (const lip::tSceneGraphDefaultAtmosphere* atmosphere =
            scene != nullptr ? scene->mDefaultAtmosphere.get() : nullptr)
    {
        fApplyAtmosphere(*atmosphere, target, false);
    }
}

void tEnvironmentSceneEntity::fApplyEnvironmentAlt(tSceneLightingTarget& target) const
{
    const lip::tSceneGraphFile* scene = fSceneFile();
    if (const lip::tSceneGraphDefaultAtmosphere* atmosphere =
            scene != nullptr ? scene->mDefaultAtmosphere.get() : nullptr)
    {
        fApplyAtmosphere(*atmosphere, target, true);
    }
}

void tEnvironmentSceneEntity::fApplyAtmosphere(const lip::tSceneGraphDefaultAtmosphere& atmosphere,
                                               tSceneLightingTarget& target, bool alt)
{
    const auto& ao = atmosphere.AO;
    target.fSetAmbientOcclusion(Math::tVec4f(ao.AngleBias, ao.RadiusScale, ao.Strength, 0.0f),
                                static_cast<f32>(static_cast<s32>(ao.BlurRadius)),
                                static_cast<f32>(static_cast<s32>(ao.BlurSharpness)));
    // The two fogs are read as four vectors of their stored floats.
    const auto fogVector = [](const lip::tSceneGraphDefaultAtmosphere::tFog& fog, u32 half)
    {
        return half == 0 ? Math::tVec4f(fog.Color.x, fog.Color.y, fog.Color.z, fog.Intensity)
                         : Math::tVec4f(fog.Start, fog.Range, fog.Min, fog.Max);
    };
    const Math::tVec4f fog[4] = {fogVector(atmosphere.Fog, 0), fogVector(atmosphere.Fog, 1),
                                 fogVector(atmosphere.VertFog, 0), fogVector(atmosphere.VertFog, 1)};
    target.fSetFog(fog);
    const auto& dof = atmosphere.DoF;
    target.fSetDepthOfField(Math::tVec4f(dof.FocalDist, dof.FocalWidth, dof.NearDist, dof.FarDist));
    const auto& hdr = atmosphere.HDR;
    target.fSetToneMapping(
        Math::tVec4f(hdr.BloomCutoff, hdr.MinAverageLuminance, hdr.MaxAverageLuminance, hdr.BurnOutLuminance),
        Math::tVec3f(hdr.Exposure, hdr.BloomFactor, 0.0f));

    // The animated-light and particle colours share the particle intensity as their scale.
    const auto& fx = atmosphere.Fx;
    tSceneLightingSettings& settings = tSceneLightingSettings::fInstance();
    settings.mAnimatedLightColor = fx.AnimatedLightColor * fx.ParticleIntensity;
    const f32 particle = fx.ParticleIntensity;
    settings.mParticleColor = Math::tVec4f(fx.ParticleColor.x * particle, fx.ParticleColor.y * particle,
                                           fx.ParticleColor.z * particle, fx.ParticleColor.w);
    const f32 trail = fx.TracerTrailIntensity;
    settings.mTrailTint = Math::tVec4f(fx.TracerTrailColor.x * trail, fx.TracerTrailColor.y * trail,
                                       fx.TracerTrailColor.z * trail, fx.TracerTrailColor.w);
    if (alt)
    {
        target.fCommitLightingAlt();
    }
    else
    {
        target.fCommitLighting();
    }
}
} // namespace Ekr::Gfx
