#pragma once

// The tunables of the walking characters, registered at start-up in this order and read at each
// use, and the other start-up values of the character unit.

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/text/tStringPtr.hpp"

namespace Ekr::CharacterDevVars
{
// Ground queries run against each character's query cache instead of the spatial sets.
extern tDevVarBool gUseCachedQuery;
// Draw the shapes a character's collision steps overlapped, and the contact lines.
extern tDevVarBool gRenderCollision;
// Draw the ground probe.
extern tDevVarBool gRenderRay;
extern tDevVarFloat gCacheBuffer;
// Depth of the query cache's box ahead of the unit.
extern tDevVarFloat gCacheRadius;
// Grounded updates between two probes.
extern tDevVarU32 gSkipFrames;
// Half the length of the step-sweep ray.
extern tDevVarFloat gCriticalRayLen;
// The highest step climbed while grounded, and the highest ledge caught while falling.
extern tDevVarFloat gCriticalStepHeight;
extern tDevVarFloat gCriticalStepHeightFalling;
// The probe's reach below the feet, as a fraction of the height.
extern tDevVarFloat gExtrRayPercentage;
// Magnitude of a new character's downward gravity.
extern tDevVarFloat gOldCharacterGravity;
// Least number of collision steps.
extern tDevVarU32 gCollisionSteps;
// The character proxy body's projection and clamping (registered; read by the proxy body).
extern tDevVarBool gProjectAndClampResolve;
extern tDevVarU32 gProjectAndClampProjectPasses;
extern tDevVarU32 gProjectAndClampClampPasses;
extern tDevVarBool gProjectAndClampSpam;
extern tDevVarFloat gProjectAndClampClampPushValue;
extern tDevVarFloat gProjectAndClampProjectPushValue;
extern tDevVarFloat gProjectAndClampTooDeepThreshold;
extern tDevVarBool gProjectAndClampRenderHitPlanes;
extern tDevVarFloat gProjectAndClampRenderHitPlanesProjectDist;
extern tDevVarFloat gProjectAndClampRenderHitPlanesClampDist;
// The look-ahead looks two frames ahead.
extern tDevVarBool gTwoTimesAhead;
extern tDevVarBool gDrawProjectedAnim;
extern tDevVarFloat gFallingSlidingFriction;
extern tDevVarFloat gMinFallingSlide;

// The name of every character's query cache.
const tStringPtr& fQueryCacheName() noexcept;
// The cosine of 45 degrees in single precision, the steepest slope a character counts as floor.
f32 fSlopeCosine() noexcept;
} // namespace Ekr::CharacterDevVars
