/*
 * Keeps the spawned contents of a scene in step with its resource and copies the scene's stored
 * environment into the lighting. A finished load arrives through the observer, clears the children
 * and, if asked for, spawns them anew. The apply functions are a separate path: a load does not
 * call them, so the owner has to once the scene file is there. They write partly to the target
 * they are given and partly to the shared tSceneLightingSettings, where the values applied last
 * stay in force.
 */
#include "engine/gfxscene/tEnvironmentSceneEntity.hpp"

#include "engine/gfxscene/tLightEntity.hpp"
#include "engine/scene/files/tSceneGraphFile.hpp"
#include "engine/scene/render/tSceneLightingSettings.hpp"
#include "engine/scene/world/tSpawnContext.hpp"

namespace Ekr::Gfx
{
const tLogicClassToken tEnvironmentSceneEntity::cClassToken{"tEnvironmentSceneEntity"};

tEnvironmentSceneEntity::tEnvironmentSceneEntity(const tResourcePtr& sceneResource, bool spawnOnLoad)
    : tSceneRefEntity(sceneResource), mSpawnOnLoad(spawnOnLoad)
{
    if (tResource* resource = sceneResource.fGetRawPtr())
    {
        // The resource may be shared, so a load is requested only when none is done or under way.
        // The observer is registered in either case; with a null resource there is neither, and
        // fOnSceneLoaded is not called from here.
        if (!resource->fIsLoaded() && !resource->fIsLoading())
        {
            resource->fLoadDefault(this);
        }
        resource->fCallWhenLoaded(mLoaded);
    }
}

tEnvironmentSceneEntity::~tEnvironmentSceneEntity()
{
    // Detached first so that a load finishing now cannot call into an entity being destroyed. The
    // children are cleared here and not left to the base destructor, because by then this class's
    // fOnEmptyNest and its flag would no longer apply.
    mLoaded.fDetachAll();
    mClearingChildren = 1;
    fClearChildren();
    mClearingChildren = 0;
}

tLogic* tEnvironmentSceneEntity::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tSceneRefEntity::fQueryDerived(token);
}

void tEnvironmentSceneEntity::fOnEmptyNest()
{
    // Outside a deliberate clear, losing the last child gets the base class's usual treatment.
    if (mClearingChildren == 0)
    {
        tSceneRefEntity::fOnEmptyNest();
    }
}

// The observer passes back the pointer it was built with, which mLoaded sets to this entity, so
// the cast is exact.
void tEnvironmentSceneEntity::fLoaded(void* object, tResource&, u32 success)
{
    static_cast<tEnvironmentSceneEntity*>(object)->fOnSceneLoaded(success != 0);
}

void tEnvironmentSceneEntity::fOnSceneLoaded(bool success)
{
    // Runs for a failed load too: the old children go and nothing takes their place. The flag must
    // be set around the clear, since emptying the nest would otherwise count as the entity having
    // run out of contents.
    mClearingChildren = 1;
    fClearChildren();
    mClearingChildren = 0;
    if (success && mSpawnOnLoad && fSceneGraph() != nullptr && fSceneFile() != nullptr)
    {
        fSpawnContents(tSpawnContext(), nullptr);
        fMakeDefaultLight(*this);
    }
}

void tEnvironmentSceneEntity::fMakeDefaultLight(tEntity& parent)
{
    const lip::tSceneGraphFile* scene = fSceneFile();
    if (scene == nullptr)
    {
        return;
    }
    if (tRefCounterPtr<tLightEntity> light = tLightEntity::fCreateDefaultLight(*scene))
    {
        light->fAttachAndSpawn(&parent);
    }
}

void tEnvironmentSceneEntity::fApplyGlobalSettings() const
{
    const lip::tSceneGraphFile* scene = fSceneFile();
    // A missing scene or block leaves the previous wind in force; nothing is reset to a default.
    if (const lip::tSceneGraphDefaultWind* block = scene != nullptr ? scene->mDefaultWind.get() : nullptr)
    {
        fApplyGlobalBlock(*block);
    }
}

void tEnvironmentSceneEntity::fApplyGlobalBlock(const lip::tSceneGraphDefaultWind& block)
{
    tSceneLightingSettings::tWind& wind = tSceneLightingSettings::fInstance().mWind;
    wind.mDirection = block.mWindDirection;
    wind.mStrength = block.mWindStrength;
    wind.mCounterWave = block.mCounterWave;
    wind.mWavePeriods = block.mWavePeriods;
    wind.mTurbulenceStrength = block.mTurbulenceStrength;
    wind.mTurbulencePeriod = block.mTurbulencePeriod;
}

void tEnvironmentSceneEntity::fApplyEnvironment(tSceneLightingTarget& target) const
{
    fApplySceneEnvironment(fSceneFile(), target, false);
}

void tEnvironmentSceneEntity::fApplyEnvironmentAlt(tSceneLightingTarget& target) const
{
    fApplySceneEnvironment(fSceneFile(), target, true);
}

void tEnvironmentSceneEntity::fApplySceneEnvironment(const lip::tSceneGraphFile* scene,
                                                     tSceneLightingTarget& target, bool alt)
{
    // Without an atmosphere the target is neither changed nor committed, so the lighting applied
    // before stays.
    if (const lip::tSceneGraphDefaultAtmosphere* atmosphere =
            scene != nullptr ? scene->mDefaultAtmosphere.get() : nullptr)
    {
        fApplyAtmosphere(*atmosphere, target, alt);
    }
}

// Hands each group of settings to the target and commits at the end. The colours for animated
// lights, particles and trails bypass the target: they go straight into the shared settings,
// whichever way alt is set, so a spawned scene's environment replaces them as well.
void tEnvironmentSceneEntity::fApplyAtmosphere(const lip::tSceneGraphDefaultAtmosphere& atmosphere,
                                               tSceneLightingTarget& target, bool alt)
{
    const auto& ao = atmosphere.AO;
    // Both blur values pass through s32, so the target receives whole numbers held in floats.
    target.fSetAmbientOcclusion(Math::tVec4f(ao.AngleBias, ao.RadiusScale, ao.Strength, 0.0f),
                                static_cast<f32>(static_cast<s32>(ao.BlurRadius)),
                                static_cast<f32>(static_cast<s32>(ao.BlurSharpness)));
    // The two fogs are read as four vectors of their stored floats.
    const auto fogVector = [](const lip::tSceneGraphDefaultAtmosphere::tFog& fog, u32 half)
    {
        return half == 0 ? Math::tVec4f(fog.Color.x, fog.Color.y, fog.Color.z, fog.Intensity)
                         : Math::tVec4f(fog.Start, fog.Range, fog.Min, fog.Max);
    };
    // The order is fixed: each fog gives colour with intensity first, then start, range, minimum
    // and maximum, with Fog at 0 and 1 and VertFog at 2 and 3.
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
    // Intensity scales the colour but not the fourth component: (0.5, 0.25, 0, 0.8) at intensity 2
    // becomes (1, 0.5, 0, 0.8). The trail tint below follows the same rule with an intensity of
    // its own.
    settings.mParticleColor = Math::tVec4f(fx.ParticleColor.x * particle, fx.ParticleColor.y * particle,
                                           fx.ParticleColor.z * particle, fx.ParticleColor.w);
    const f32 trail = fx.TracerTrailIntensity;
    settings.mTrailTint = Math::tVec4f(fx.TracerTrailColor.x * trail, fx.TracerTrailColor.y * trail,
                                       fx.TracerTrailColor.z * trail, fx.TracerTrailColor.w);
    // The commit comes after all the set calls so that it covers the complete environment; alt
    // only selects which of the two commits is made.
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
