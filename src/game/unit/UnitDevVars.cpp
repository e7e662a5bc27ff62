/*
 * Defines the unit dev variables once, each with its name string and default; other code reads
 * them through the header's extern declarations. Static initialisers in other source files must
 * not rely on them, as C++ leaves the order between files open.
 */
#include "game/unit/UnitDevVars.hpp"

namespace Gav::UnitDevVars
{
// A factor: 1 leaves damage unchanged, 2 turns a hit of 50 into 100.
Ekr::tDevVarFloat gDamageTimes("AAACheats_DamageTimes", 1.0f);
Ekr::tDevVarBool gInvincibleHero("AAACheats_InvincibleHero", false);
Ekr::tDevVarBool gAlwaysAcquireTarget("Gameplay_Character_AlwaysAcquireTarget", false);
Ekr::tDevVarFloat gCharacterEmitterHeight("Gameplay_Character_Audio_EmitterHeight", 1.0f);
Ekr::tDevVarFloat gImmuneFontSize("Gameplay_Immune_FontSize", 0.4f);
Ekr::tDevVarFloat gRegenFontSize("Gameplay_Regen_FontSize", 0.35f);
Ekr::tDevVarFloat gNoSpamInterval("Gameplay_Immune_NoSpamInterval", 4.0f);
Ekr::tDevVarS32 gHitConfirmWaitMs("Gameplay_Audio_HitConfirmTimeMSWait", 500);
Ekr::tDevVarS32 gHitConfirmJogMs("Gameplay_Audio_HitConfirmTimeMSJog", 100);
Ekr::tDevVarFloat gReachedGoalFadeTime("Gameplay_Units_ReachedGoalBoxFadeTimeS", 0.5f);
Ekr::tDevVarS32 gInnerParts("Gameplay_Character_NumInnerParts", 6);
Ekr::tDevVarBool gDisableDamagedAudio("Perf_Audio_DisableDamaged", false);
// The chance of a unit's roll for a random pickup; below 0 (as by default) none is given.
Ekr::tDevVarFloat gRandomPickupFreq("Gameplay_RandomPickupFreq", -1.0f);
} // namespace Gav::UnitDevVars
