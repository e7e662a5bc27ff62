#pragma once

// The tunables of contacts, rigid bodies and sleeping, read at each use.

#include "engine/base/devvars/tDevVar.hpp"

namespace Ekr::BodyDevVars
{
// Contacts.
extern tDevVarBool gDrawMovingStaticShapes;
// Largest drift across the normal (and point distance when matching) before a point is stale.
extern tDevVarFloat gKeepHorizSep;
// Largest separation along the normal before a point is stale.
extern tDevVarFloat gKeepNormalSep;
// Stale updates a point against static geometry survives.
extern tDevVarU32 gStaticLife;
// Keep contacts of negative depth (shapes still apart).
extern tDevVarBool gSpeculate;
extern tDevVarFloat gBaumgarteK;
extern tDevVarFloat gBaumgarteS;
extern tDevVarBool gRenderContacts;
extern tDevVarBool gRenderNewContacts;

// Rigid bodies.
extern tDevVarFloat gPenetrationLerp;
// Every pre-step copies the four values below into the body.
extern tDevVarBool gOverride;
extern tDevVarFloat gAngDamp;
extern tDevVarFloat gLinDamp;
extern tDevVarFloat gFriction;
extern tDevVarFloat gRestitution;
// Refresh the sleep thresholds of every body before each slowness test.
extern tDevVarBool gSleepingOverride;
extern tDevVarFloat gSleepingVThresh;
extern tDevVarFloat gSleepingWThresh;
extern tDevVarFloat gSleepingTimeThresh;
extern tDevVarBool gApplyFriction;
// Integration moves and turns bodies.
extern tDevVarBool gStepBodies;
extern tDevVarBool gTranslate;
extern tDevVarFloat gTranslateM;
extern tDevVarFloat gTranslateA;

// Islands may fall asleep.
extern tDevVarBool gSleepingEnable;
} // namespace Ekr::BodyDevVars
