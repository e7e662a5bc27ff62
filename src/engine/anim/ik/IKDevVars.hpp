#pragma once

// The tunables of inverse kinematics, registered at start-up and read at each use.

#include "engine/base/devvars/tDevVar.hpp"

namespace Ekr::IK::DevVars
{
// The iterative solver: iterations over the chain, iterations that still turn the end towards
// the target's orientation, which steps run, the distance at which it stops, and the share of
// each correction turned per joint.
extern tDevVarU32 gTotalSteps;
extern tDevVarU32 gRotationSteps;
extern tDevVarBool gTryOrientation;
extern tDevVarBool gTryPosition;
extern tDevVarFloat gErrorTolerance;
extern tDevVarFloat gBlendOrientation;
extern tDevVarFloat gBlendPosition;
// Hinges turn about their one axis; off, they are clamped per Euler angle like the rest.
extern tDevVarBool gDoHinge;
// Draws chains, targets and foot rays.
extern tDevVarBool gRender;
// Tweaks added to every leg-target object's ray length, extra ray and foot height.
extern tDevVarFloat gRayLengthTweak;
extern tDevVarFloat gExtraRayTweak;
extern tDevVarFloat gFootHeightTweak;
// A foot that loses its lock becomes free instead of detecting.
extern tDevVarBool gFreeAfterLostContact;
// The IK tracks write the animated pose unchanged.
extern tDevVarBool gOverride;
} // namespace Ekr::IK::DevVars

namespace Ekr::IK
{
// Whether the IK tracks are overridden (`Debug_IK_Override`): they then use IK weight 0.
inline bool fDebugOverride() noexcept
{
    return DevVars::gOverride;
}
} // namespace Ekr::IK
