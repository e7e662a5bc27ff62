/*
 * Defines the tunables, each with its registered name, its default and, for numbers, a range from
 * 0 up to cMax. Objects in one source file are constructed from top to bottom, so moving a line
 * changes the registration order. The order between source files is not fixed, so static
 * initialisers elsewhere must not read these values.
 */
#include "engine/scene/vehicles/VehicleDevVars.hpp"

#include <limits>

namespace Ekr::VehicleDevVars
{
namespace
{
// Leaves the numbers practically without an upper limit, so even one used as a share can be set
// above 1. Being constexpr, it is ready before the first tunable is constructed.
constexpr f32 cMax = std::numeric_limits<f32>::max();
} // namespace

tDevVarBool gAirborneDrawDebug("Debug_Airborne_DrawDebug", false);
// Multiplies the height part of a unit direction in fSteerTowards: at 15 the pitch input is
// already at its limit of 1 for a height part of 1/15, about 4 degrees.
tDevVarFloat gAirborneElevSpring("Gameplay_Airborne_Pathing_ElevSpring", 15.f, 0.f, cMax, 3);
// Multiplies the vertical speed against the spring: climbing at 2 adds 0.6 to the pitch input,
// which pushes the nose down.
tDevVarFloat gAirborneElevDamp("Gameplay_Airborne_Pathing_ElevDamp", 0.3f, 0.f, cMax, 3);
tDevVarBool gDrawDebug("Physics_Vehicle__DrawDebug", false);
tDevVarBool gApplyDynamics("Physics_Vehicle_Enables_ApplyDynamics", true);
tDevVarFloat gCollisionStop("Physics_Vehicle_CollisionStop", 8.f, 0.f, cMax, 3);
tDevVarBool gDoAngleLock("Physics_Vehicle_Enables_DoAngleLock", true);
tDevVarBool gDoHeightLock("Physics_Vehicle_Enables_DoHeightLock", false);
// Belongs to the kinematic step despite its name; the full-dynamics step is switched by g3DEnable.
tDevVarBool gFullDynamics("Physics_Vehicle_Enables_FullDynamics", false);
tDevVarBool gReverseReverseSteering("Physics_Vehicle_Enables_ReverseReverseSteering", true);
tDevVarBool gUseCachedQuery("Physics_Vehicle_Enables_UseCachedQuery", false);
tDevVarFloat gNormalBlend("Physics_Vehicle_NormalBlend", 0.f, 0.f, cMax, 3);
tDevVarBool gPerfGroundCheck("Perf_VehicleGroundCheck", true);
tDevVarFloat gHeightLockMix("Physics_Vehicle_HeightLockMix", 0.125f, 0.f, cMax, 3);
tDevVarFloat gTerrainSlowDown("Physics_Vehicle_TerrainSlowDown", 0.75f, 0.f, cMax, 3);
tDevVarBool g3DEnable("Physics_Vehicle_3D_Enable", true);
tDevVarFloat g3DMaxSuspensionAcc("Physics_Vehicle_3D_MaxSuspensionAcc", 0.318f, 0.f, cMax, 3);
tDevVarFloat g3DSlipScale("Physics_Vehicle_3D_SlipScale", 0.636f, 0.f, cMax, 3);
tDevVarFloat g3DTorqueMult("Physics_Vehicle_3D_TorqueMult", 1.f, 0.f, cMax, 3);
tDevVarFloat g3DFrictionStaticScale("Physics_Vehicle_3D_Friction_StaticScale", 2.f, 0.f, cMax, 3);
// The default stays below the static scale, at 1.9 / 2 = 0.95 of it.
tDevVarFloat g3DFrictionKineticScale("Physics_Vehicle_3D_Friction_KineticScale", 1.9f, 0.f, cMax, 3);
tDevVarFloat g3DFrictionFrontScale("Physics_Vehicle_3D_Friction_FrontScale", 1.f, 0.f, cMax, 3);
tDevVarFloat g3DFrictionRearScale("Physics_Vehicle_3D_Friction_RearScale", 1.155f, 0.f, cMax, 3);
tDevVarFloat g3DAccRollDamping("Physics_Vehicle_3D_AccRollDamping", 0.1f, 0.f, cMax, 3);
tDevVarFloat g3DAccYawDamping("Physics_Vehicle_3D_AccYawDamping", 0.005f, 0.f, cMax, 3);
tDevVarFloat g3DSteerRate("Physics_Vehicle_3D_SteerRate", 1.3f, 0.f, cMax, 3);
tDevVarFloat g3DSteerRateFast("Physics_Vehicle_3D_SteerRateFast", 0.8f, 0.f, cMax, 3);
tDevVarFloat g3DSteerReturnRate("Physics_Vehicle_3D_SteerReturnRate", 1.f, 0.f, cMax, 3);
tDevVarBool g3DAWD("Physics_Vehicle_3D_AWD", true);
tDevVarFloat g3DAWDFrontTorque("Physics_Vehicle_3D_AWDFrontTorque", 1.3f, 0.f, cMax, 3);
tDevVarFloat g3DBrakeBiasFront("Physics_Vehicle_3D_BrakeBiasFront", 0.75f, 0.f, cMax, 3);
tDevVarFloat g3DFrictionTempDecay("Physics_Vehicle_3D_Friction_TempDecay", 1.f, 0.f, cMax, 3);
tDevVarFloat g3DFrictionTempRise("Physics_Vehicle_3D_Friction_TempRise", 3.f, 0.f, cMax, 3);
tDevVarFloat g3DCollisionRestitution("Physics_Vehicle_3D_Collision_Restitution", 0.01f, 0.f, cMax, 3);
tDevVarFloat gExtraGravity("Physics_Vehicle_ExtraGravity", 0.f, 0.f, cMax, 3);
// Off by default, so descriptions keep their own suspension values and changing the five numbers
// below has no effect on them until this is set.
tDevVarBool gForceUseDevValues("Physics_Vehicle_ForceUseDevValues", false);
tDevVarFloat gForceMaxCompress("Physics_Vehicle_ForceMaxCompress", 1.68f, 0.f, cMax, 3);
tDevVarFloat gForceMinCompress("Physics_Vehicle_ForceMinCompress", 0.275f, 0.f, cMax, 3);
tDevVarFloat gDampingMaxCompress("Physics_Vehicle_DampingMaxCompress", 0.4f, 0.f, cMax, 3);
tDevVarFloat gDampingMinCompress("Physics_Vehicle_DampingMinCompress", 0.15f, 0.f, cMax, 3);
tDevVarFloat gDampingExtend("Physics_Vehicle_DampingExtend", 0.03f, 0.f, cMax, 3);
tDevVarBool gRollInfluenceEnable("Physics_Vehicle_RollInfluence_Enable", false);
tDevVarFloat gRollInfluenceValue("Physics_Vehicle_RollInfluence_Value", 0.f, 0.f, cMax, 3);
tDevVarFloat gHandBrakeKick("Physics_Vehicle_HandBrakeKick", 0.38f, 0.f, cMax, 3);
// With the defaults the lock starts at 0.2 x 180 = 36 degrees of tilt and acts fully at 0.4 x 180
// = 72 degrees. The start has to stay below the end for a ramp to lie between them.
tDevVarFloat gAngleLockStart("Physics_Vehicle_AngleLockStart", 0.2f, 0.f, cMax, 3);
tDevVarFloat gAngleLockEnd("Physics_Vehicle_AngleLockEnd", 0.4f, 0.f, cMax, 3);
// At 0.2 a contact keeps 0.8 of its depth after one resolution and 0.8^3 = 0.512 after three, if
// nothing else moves the body.
tDevVarFloat gPenetrationLerp("Physics_CollidingRigidBody_PenetrationLerp", 0.2f, 0.f, cMax, 3);
} // namespace Ekr::VehicleDevVars
