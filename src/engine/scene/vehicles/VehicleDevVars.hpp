#pragma once

// The tunables of the flight model, the vehicle body and the colliding rigid body, registered at
// start-up in this order and read at each use.

#include "engine/base/devvars/tDevVar.hpp"

namespace Ekr::VehicleDevVars
{
// Flight: debug rays of the probes; the path-following pitch spring and damper.
extern tDevVarBool gAirborneDrawDebug;
extern tDevVarFloat gAirborneElevSpring;
extern tDevVarFloat gAirborneElevDamp;

extern tDevVarBool gDrawDebug;
// The grip force of the kinematic step.
extern tDevVarBool gApplyDynamics;
extern tDevVarFloat gCollisionStop;
// Keeps the chassis from tipping over.
extern tDevVarBool gDoAngleLock;
// Corner probes that lift a chassis sunk into the ground.
extern tDevVarBool gDoHeightLock;
// A stricter ground test of the kinematic step.
extern tDevVarBool gFullDynamics;
extern tDevVarBool gReverseReverseSteering;
// Ground probes walk the cached query's objects instead of the spatial sets.
extern tDevVarBool gUseCachedQuery;
// Blend of the ground normal toward up.
extern tDevVarFloat gNormalBlend;
extern tDevVarBool gPerfGroundCheck;
extern tDevVarFloat gHeightLockMix;
extern tDevVarFloat gTerrainSlowDown;
// Allows the full-dynamics step.
extern tDevVarBool g3DEnable;
// Cap of a wheel's load in units of gravity.
extern tDevVarFloat g3DMaxSuspensionAcc;
extern tDevVarFloat g3DSlipScale;
extern tDevVarFloat g3DTorqueMult;
extern tDevVarFloat g3DFrictionStaticScale;
extern tDevVarFloat g3DFrictionKineticScale;
extern tDevVarFloat g3DFrictionFrontScale;
extern tDevVarFloat g3DFrictionRearScale;
extern tDevVarFloat g3DAccRollDamping;
extern tDevVarFloat g3DAccYawDamping;
// Full-dynamics steering: rates toward centre at rest and at top speed, and toward a held input.
extern tDevVarFloat g3DSteerRate;
extern tDevVarFloat g3DSteerRateFast;
extern tDevVarFloat g3DSteerReturnRate;
extern tDevVarBool g3DAWD;
extern tDevVarFloat g3DAWDFrontTorque;
extern tDevVarFloat g3DBrakeBiasFront;
extern tDevVarFloat g3DFrictionTempDecay;
extern tDevVarFloat g3DFrictionTempRise;
extern tDevVarFloat g3DCollisionRestitution;
extern tDevVarFloat gExtraGravity;
// Replaces five suspension values of every description with the four below and the extension
// damping.
extern tDevVarBool gForceUseDevValues;
extern tDevVarFloat gForceMaxCompress;
extern tDevVarFloat gForceMinCompress;
extern tDevVarFloat gDampingMaxCompress;
extern tDevVarFloat gDampingMinCompress;
extern tDevVarFloat gDampingExtend;
extern tDevVarBool gRollInfluenceEnable;
extern tDevVarFloat gRollInfluenceValue;
extern tDevVarFloat gHandBrakeKick;
// Tilts, as fractions of pi, at which the angle lock starts and acts fully.
extern tDevVarFloat gAngleLockStart;
extern tDevVarFloat gAngleLockEnd;

// Share of a contact's depth that the colliding body corrects per resolution.
extern tDevVarFloat gPenetrationLerp;
} // namespace Ekr::VehicleDevVars
