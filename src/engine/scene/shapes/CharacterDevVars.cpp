/*
 * Defines the characters' tunables and two start-up values, the query cache's name and the floor
 * slope's cosine. Objects in one source file are initialised from top to bottom, so the order of
 * the definitions is the order of registration, and moving one changes it. The name is made on
 * first request, while the cosine is computed once during start-up.
 */
#include "engine/scene/shapes/CharacterDevVars.hpp"

#include "engine/base/core/tNeverDestroyed.hpp"

#include <cmath>
#include <limits>

namespace Ekr::CharacterDevVars
{
namespace
{
// Used as the upper bound where a tunable has no practical limit of its own.
constexpr f32 cMax = std::numeric_limits<f32>::max();
constexpr u32 cMaxU32 = 0xFFFFFFFFu;
} // namespace

tDevVarBool gUseCachedQuery("Physics_Character_UseCachedQuery", true);
tDevVarBool gRenderCollision("Physics_Character_RenderCollision", false);
tDevVarBool gRenderRay("Physics_Character_RenderRay", false);
tDevVarFloat gCacheBuffer("Physics_Character_CacheBuffer", 0.25f, 0.f, cMax, 3);
tDevVarFloat gCacheRadius("Physics_Character_CacheRadius", 10.f, 0.f, cMax, 3);
tDevVarU32 gSkipFrames("Physics_Character_SkipFrames", 0, 0, cMaxU32, 0);
tDevVarFloat gCriticalRayLen("Physics_Character_CriticalRayLen", 40.f, 0.f, cMax, 3);
tDevVarFloat gCriticalStepHeight("Physics_Character_CriticalStepHeight", 0.5f, 0.f, cMax, 3);
tDevVarFloat gCriticalStepHeightFalling("Physics_Character_CriticalStepHeightFalling", 1.75f, 0.f, cMax, 3);
tDevVarFloat gExtrRayPercentage("Physics_Character_ExtrRayPercentage", 0.25f, 0.f, cMax, 3);
tDevVarFloat gOldCharacterGravity("Physics__Old_Character_Gravity", 10.5f, 0.f, cMax, 3);
tDevVarU32 gCollisionSteps("Physics_Character_CollisionSteps", 1, 0, cMaxU32, 0);
tDevVarBool gProjectAndClampResolve("Physics_Character_ProjectAndClamp_Resolve", true);
tDevVarU32 gProjectAndClampProjectPasses("Physics_Character_ProjectAndClamp_ProjectPasses", 3, 0, cMaxU32, 0);
tDevVarU32 gProjectAndClampClampPasses("Physics_Character_ProjectAndClamp_ClampPasses", 1, 0, cMaxU32, 0);
tDevVarBool gProjectAndClampSpam("Physics_Character_ProjectAndClamp_Spam", false);
// Unlike the lengths above, the push values and the too-deep threshold accept negative numbers;
// this one's default, -0.01, lies just below zero in a range of -1 to 1.
tDevVarFloat gProjectAndClampClampPushValue("Physics_Character_ProjectAndClamp_ClampPushValue", -0.01f, -1.f,
                                            1.f, 2);
tDevVarFloat gProjectAndClampProjectPushValue("Physics_Character_ProjectAndClamp_ProjectPushValue", 0.f, -1.f,
                                              1.f, 2);
tDevVarFloat gProjectAndClampTooDeepThreshold("Physics_Character_ProjectAndClamp_TooDeepThreshold", -5.f,
                                              -100.f, 100.f, 1);
tDevVarBool gProjectAndClampRenderHitPlanes("Physics_Character_ProjectAndClamp_RenderHitPlanes", false);
tDevVarFloat
    gProjectAndClampRenderHitPlanesProjectDist("Physics_Character_ProjectAndClamp_RenderHitPlanesProjectDist",
                                               10.f, 0.f, 100.f, 1);
tDevVarFloat
    gProjectAndClampRenderHitPlanesClampDist("Physics_Character_ProjectAndClamp_RenderHitPlanesClampDist",
                                             9.f, 0.f, 100.f, 1);
tDevVarBool gTwoTimesAhead("Perf_Character_TwoTimesAhead", false);
tDevVarBool gDrawProjectedAnim("Physics_Debug_Character_DrawProjectedAnim", false);
tDevVarFloat gFallingSlidingFriction("Physics_Character_FallingSlidingFriction", 0.25f, 0.f, 1.f, 2);
tDevVarFloat gMinFallingSlide("Physics_Character_MinFallingSlide", 1.f, 0.f, 10.f, 1);

namespace
{
// The local static is built on the first call, so code that runs earlier during start-up still
// gets a finished name. It is never destroyed, so references to it stay good during shutdown.
const tStringPtr& fMakeQueryCacheName() noexcept
{
    static tNeverDestroyed<tStringPtr> name("CharacterPhysics");
    return name.fGet();
}
// Both made at start-up, with the variables above.
[[maybe_unused]] const tStringPtr& gQueryCacheName = fMakeQueryCacheName();
// The angle, a quarter of pi, is rounded to single precision before the cosine is taken, which
// gives about 0.7071. A smaller cosine would mean a steeper slope.
const f32 gSlopeCosine = std::cos(static_cast<f32>(3.14159265358979323846 / 4.0));
} // namespace

const tStringPtr& fQueryCacheName() noexcept
{
    return fMakeQueryCacheName();
}

// Call this only after this file's start-up initialisation: until then the constant may still read
// as zero, whereas the cache name is made on demand.
f32 fSlopeCosine() noexcept
{
    return gSlopeCosine;
}
} // namespace Ekr::CharacterDevVars
