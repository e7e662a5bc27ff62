/*
 * Declares the shared character dev vars, so that every includer reads the same objects, whose
 * names and defaults stand in the matching source file. They are constructed at program start-up,
 * so another file's static initialiser must not count on their being ready.
 */
#pragma once

// The dev variables that tune soldiers: their run cycle's one-shots, idle animations, falls,
// parachutes, explosion launches and the infantry goals' steering.

#include "engine/base/devvars/tDevVar.hpp"

namespace Gav::CharacterDevVars
{
// This and the probability below are copied into each tCharacterLogic as it is constructed; a
// later change reaches new soldiers, not living ones.
extern Ekr::tDevVarFloat gOneShotTestFrequency;
extern Ekr::tDevVarFloat gOneShotTestProbability;
// Read afresh at each idle draw, so a change takes effect from a soldier's next interval on.
extern Ekr::tDevVarFloat gRandomAnimMin;
extern Ekr::tDevVarFloat gRandomAnimMax;
extern Ekr::tDevVarFloat gContextRadius;
extern Ekr::tDevVarBool gDoContext;
extern Ekr::tDevVarFloat gContextInflate;
extern Ekr::tDevVarBool gRenderSkeleton;
extern Ekr::tDevVarBool gRenderTarget;

extern Ekr::tDevVarBool gInheritVelocity;
extern Ekr::tDevVarBool gAllowPlayerControlledFalling;
extern Ekr::tDevVarFloat gParachuteFallSpeed;
extern Ekr::tDevVarFloat gParachuteDecelerateLerp;
extern Ekr::tDevVarFloat gParachuteFallSpread;
extern Ekr::tDevVarFloat gParachuteInitialSpread;
extern Ekr::tDevVarFloat gExplosionProbability;
extern Ekr::tDevVarFloat gExplosionHorzVelMin;
extern Ekr::tDevVarFloat gExplosionHorzVelMax;
extern Ekr::tDevVarFloat gExplosionVertVelMin;
extern Ekr::tDevVarFloat gExplosionVertVelMax;
extern Ekr::tDevVarFloat gExplosionGravity;
extern Ekr::tDevVarFloat gGroundNormalLerpRate;

extern Ekr::tDevVarFloat gPathThrottleMax;
extern Ekr::tDevVarFloat gOrientationThrottleZeroEpsilon;
extern Ekr::tDevVarFloat gTurnLerpFactor;
extern Ekr::tDevVarFloat gNetworkSpeedFastDistance;
extern Ekr::tDevVarFloat gNetworkSpeedFast;
extern Ekr::tDevVarFloat gNetworkSpeedNormal;
extern Ekr::tDevVarBool gFootsteps;

extern Ekr::tDevVarFloat gMeleeTargetAngle;
extern Ekr::tDevVarFloat gMeleeCharRadius;
} // namespace Gav::CharacterDevVars
