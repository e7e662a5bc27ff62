/*
 * Defines the tunables of contacts, rigid bodies and sleeping, each with its name and default, and
 * the numeric ones with a lowest and highest value. Variables in one source file are constructed
 * in the order they are defined, so moving a line also moves its registration. Across source files
 * that order is not fixed, so static initialisers elsewhere cannot count on these.
 */
#include "engine/physics/bodies/BodyDevVars.hpp"

#include <limits>

namespace Ekr::BodyDevVars
{
namespace
{
// Stands for no practical upper limit; the lower limit of 0 still applies.
constexpr f32 cBodyVarMax = std::numeric_limits<f32>::max();
} // namespace

// Registered in this order: the contact unit, the rigid-body unit, then sleeping.
tDevVarBool gDrawMovingStaticShapes("Physics_Debug_DrawMovingStaticShapes", false);
tDevVarFloat gKeepHorizSep("Physics_RigidBody_Contact_KeepHorizSep", 0.1f, 0.f, cBodyVarMax, 3);
tDevVarFloat gKeepNormalSep("Physics_RigidBody_Contact_KeepNormalSep", 0.1f, 0.f, cBodyVarMax, 3);
tDevVarU32 gStaticLife("Physics_RigidBody_Contact_StaticLife", 3, 0, 0xFFFFFFFFu, 0);
tDevVarBool gSpeculate("Physics_RigidBody_Contact_Speculate", true);
tDevVarFloat gBaumgarteK("Physics_RigidBody_Contact_BaumgarteK", 0.4f, 0.f, cBodyVarMax, 3);
tDevVarFloat gBaumgarteS("Physics_RigidBody_Contact_BaumgarteS", 0.02f, 0.f, cBodyVarMax, 3);
tDevVarBool gRenderContacts("Physics_Debug_RenderContacts", false);
tDevVarBool gRenderNewContacts("Physics_Debug_RenderNewContacts", false);

tDevVarFloat gPenetrationLerp("Physics_RigidBody_PenetrationLerp", 1.f, 0.f, 1.f, 2);
// Off by default, so bodies keep their own damping, friction and restitution; switched on, the
// next four values replace them at every pre-step.
tDevVarBool gOverride("Physics_RigidBody_Override", false);
tDevVarFloat gAngDamp("Physics_RigidBody_AngDamp", 0.99f, 0.f, 1.f, 2);
tDevVarFloat gLinDamp("Physics_RigidBody_LinDamp", 0.99f, 0.f, 1.f, 2);
tDevVarFloat gFriction("Physics_RigidBody_Friction", 0.5f, 0.f, 1.f, 2);
tDevVarFloat gRestitution("Physics_RigidBody_Restitution", 0.f, 0.f, 1.f, 2);
// Plays the same part for the three sleep thresholds that follow.
tDevVarBool gSleepingOverride("Physics_RigidBody_Sleeping_Override", false);
tDevVarFloat gSleepingVThresh("Physics_RigidBody_Sleeping_VThresh", 0.6f, 0.f, cBodyVarMax, 3);
tDevVarFloat gSleepingWThresh("Physics_RigidBody_Sleeping_WThresh", 0.75f, 0.f, cBodyVarMax, 3);
tDevVarFloat gSleepingTimeThresh("Physics_RigidBody_Sleeping_TimeThresh", 1.f, 0.f, cBodyVarMax, 3);
tDevVarBool gApplyFriction("Physics_RigidBody_ApplyFriction", true);
tDevVarBool gStepBodies("Physics_StepBodies", true);
tDevVarBool gTranslate("Physics_Translate", false);
tDevVarFloat gTranslateM("Physics_TranslateM", 0.f, 0.f, cBodyVarMax, 3);
tDevVarFloat gTranslateA("Physics_TranslateA", 0.4f, 0.f, cBodyVarMax, 3);

tDevVarBool gSleepingEnable("Physics_RigidBody_Sleeping_Enable", true);
} // namespace Ekr::BodyDevVars
