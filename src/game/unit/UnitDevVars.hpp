#pragma once

// The dev variables that tune units.

#include "engine/base/devvars/tDevVar.hpp"

namespace Gav::UnitDevVars
{
// Every hit's damage is multiplied by this; heroes of the main player's team take none.
extern Ekr::tDevVarFloat gDamageTimes;
extern Ekr::tDevVarBool gInvincibleHero;
// Random AI targeting always enables targeting.
extern Ekr::tDevVarBool gAlwaysAcquireTarget;
// How high above a character its voice sounds.
extern Ekr::tDevVarFloat gCharacterEmitterHeight;
extern Ekr::tDevVarFloat gImmuneFontSize;
extern Ekr::tDevVarFloat gRegenFontSize;
// The same floating text does not show again within this time.
extern Ekr::tDevVarFloat gNoSpamInterval;
extern Ekr::tDevVarS32 gHitConfirmWaitMs;
extern Ekr::tDevVarS32 gHitConfirmJogMs;
extern Ekr::tDevVarFloat gReachedGoalFadeTime;
extern Ekr::tDevVarS32 gInnerParts;
// No damaged sound on state changes.
extern Ekr::tDevVarBool gDisableDamagedAudio;
extern Ekr::tDevVarFloat gRandomPickupFreq;
} // namespace Gav::UnitDevVars
