/*
 * Defines the tunables that pins, rag dolls and bone joints share, each with its registered name,
 * its default and, for the numeric ones, a range. Solvers read the values while they run, so a
 * change acts from the next read without rebuilding a joint.
 */
#include "engine/physics/joints/JointDevVars.hpp"

#include <limits>

namespace Ekr::JointDevVars
{
namespace
{
// The range's upper end is the largest finite float, which leaves these values unbounded in
// practice while infinity stays outside.
constexpr f32 cMax = std::numeric_limits<f32>::max();
} // namespace

// Registered in this order: the pin unit, the rag doll unit, then the joint unit.
tDevVarBool gPinRotateAlso("Physics_PinConstraint_RotateAlso", false);
tDevVarFloat gPinPositionMix("Physics_PinConstraint_PositionMix", 0.929f, 0.f, cMax, 3);
tDevVarFloat gPinPositionDMix("Physics_PinConstraint_PositionDMix", 1.f, 0.f, cMax, 3);
// At 0 a pin's integral gains nothing per solve, so the drive is purely proportional and damping.
tDevVarFloat gPinPositionIMix("Physics_PinConstraint_PositionIMix", 0.f, 0.f, cMax, 3);
tDevVarFloat gPinPositionPMix("Physics_PinConstraint_PositionPMix", 8.5f, 0.f, cMax, 3);

// The range admits 0, at which the rag doll still runs its rest check but solves no pins or
// joints.
tDevVarU32 gRagdollSteps("Physics_Ragdoll_Steps", 4, 0, 0xFFFFFFFFu, 0);
tDevVarBool gRagdollLogLimits("Physics_Ragdoll_LogLimits", false);
tDevVarFloat gRagdollAnimVelTime("Physics_Ragdoll_AnimVelTime", 0.12f, 0.f, cMax, 3);

tDevVarBool gRagdollEnable("Physics_Ragdoll_Enable", true);
tDevVarFloat gRagdollChildInfluence("Physics_Ragdoll_ChildInfluence", 0.25f, 0.f, cMax, 3);
tDevVarFloat gRagdollAnim("Physics_Ragdoll_Anim", 2.f, 0.f, cMax, 3);
tDevVarFloat gRagdollAnimDamp("Physics_Ragdoll_AnimDamp", 0.075f, 0.f, cMax, 3);
tDevVarBool gRagdollAnimDo("Physics_Ragdoll_AnimDo", true);
tDevVarBool gRagdollRelaxDo("Physics_Ragdoll_RelaxDo", false);
tDevVarFloat gRagdollRelaxAngle("Physics_Ragdoll_RelaxAngle", 1.f, 0.f, cMax, 3);
tDevVarFloat gRagdollRelaxW("Physics_Ragdoll_RelaxW", 0.1f, 0.f, cMax, 3);
tDevVarFloat gRagdollTorque("Physics_Ragdoll_Torque", 12.f, 0.f, cMax, 3);
tDevVarFloat gRagdollTorqueDamp("Physics_Ragdoll_TorqueDamp", 0.075f, 0.f, cMax, 3);
tDevVarBool gRagdollTorqueDo("Physics_Ragdoll_TorqueDo", true);
tDevVarFloat gRagdollTestAngle("Physics_Ragdoll_TestAngle", 0.f, 0.f, cMax, 3);
tDevVarBool gRagdollTestAngleEnable("Physics_Ragdoll_TestAngleEnable", false);
} // namespace Ekr::JointDevVars
