/*
 * Defines the character tuning values as global objects, each pairing a lookup name with its
 * default. Users read the value through mValue, and when they read it decides when a change shows:
 * tCharacterLogic copies the one-shot pair in its constructor, but reads the idle range at each
 * draw and the context switch in each think step. Min and Max entries are separate objects, and
 * nothing here ties one to the other.
 */
#include "game/character/CharacterDevVars.hpp"

namespace Gav::CharacterDevVars
{
Ekr::tDevVarFloat gOneShotTestFrequency("Gameplay_Character_Run_OneShotTestFrequency", 1.567f);
// The two extra numbers bound the value: a probability stays within 0 to 1.
Ekr::tDevVarFloat gOneShotTestProbability("Gameplay_Character_Run_OneShotTestProbability", 0.017f, 0.0f,
                                          1.0f);
Ekr::tDevVarFloat gRandomAnimMin("Gameplay_Character_RandomAnimMin", 5.0f);
Ekr::tDevVarFloat gRandomAnimMax("Gameplay_Character_RandomAnimMax", 10.0f);
Ekr::tDevVarFloat gContextRadius("Perf_CharacterContextRadius", 5.0f);
// In the soldier's think step this gates the celebration zone scan alone; fUpdateContextAnim runs
// there whatever it says.
Ekr::tDevVarBool gDoContext("Perf_DoCharacterContext", true);
Ekr::tDevVarFloat gContextInflate("Gameplay_Character_ContextAnims_InflateAmount", 0.2f);
Ekr::tDevVarBool gRenderSkeleton("Debug_Character_RenderSkeleton", false);
Ekr::tDevVarBool gRenderTarget("Gameplay_Character_Debug_RenderTarget", false);

Ekr::tDevVarBool gInheritVelocity("Gameplay_Character_InheritVelocity", true);
Ekr::tDevVarBool gAllowPlayerControlledFalling("Gameplay_Character_AllowPlayerControlledFalling", false);
Ekr::tDevVarFloat gParachuteFallSpeed("Gameplay_Character_Parachute_FallSpeed", 6.0f);
Ekr::tDevVarFloat gParachuteDecelerateLerp("Gameplay_Character_Parachute_DecelerateLerp", 0.1f);
Ekr::tDevVarFloat gParachuteFallSpread("Gameplay_Character_Parachute_FallSpread", 1.0f);
Ekr::tDevVarFloat gParachuteInitialSpread("Gameplay_Character_Parachute_InitialSpread", 3.0f);
Ekr::tDevVarFloat gExplosionProbability("Gameplay_Character_Explosion_Probability", 0.25f);
Ekr::tDevVarFloat gExplosionHorzVelMin("Gameplay_Character_Explosion_HorzVelMin", 12.0f);
Ekr::tDevVarFloat gExplosionHorzVelMax("Gameplay_Character_Explosion_HorzVelMax", 14.0f);
Ekr::tDevVarFloat gExplosionVertVelMin("Gameplay_Character_Explosion_VertVelMin", 20.0f);
Ekr::tDevVarFloat gExplosionVertVelMax("Gameplay_Character_Explosion_VertVelMax", 35.0f);
Ekr::tDevVarFloat gExplosionGravity("Gameplay_Character_Explosion_Gravity", 10.0f);
Ekr::tDevVarFloat gGroundNormalLerpRate("Gameplay_Character_GroundNormalLerpRate", 9.0f);

Ekr::tDevVarFloat gPathThrottleMax("Gameplay_Character_Path_ThrottleMax", 4.0f);
Ekr::tDevVarFloat gOrientationThrottleZeroEpsilon("Gameplay_Character_OrientationThrottleZeroEpsilon", 0.01f);
Ekr::tDevVarFloat gTurnLerpFactor("Character_TurnLerpFactor", 0.05f);
Ekr::tDevVarFloat gNetworkSpeedFastDistance("Network_SpeedFastDistance", 16.0f);
Ekr::tDevVarFloat gNetworkSpeedFast("Network_SpeedFast", 1.8f);
Ekr::tDevVarFloat gNetworkSpeedNormal("Network_SpeedNormal", 1.0f);
Ekr::tDevVarBool gFootsteps("Debug_Audio_Enable_Footsteps", false);

// Default 120, bounded to 0 through 180.
Ekr::tDevVarFloat gMeleeTargetAngle("Character_Melee_TargetAngle", 120.0f, 0.0f, 180.0f);
Ekr::tDevVarFloat gMeleeCharRadius("Character_Melee_CharRadius", 1.0f, 0.1f, 100.0f);
} // namespace Gav::CharacterDevVars
