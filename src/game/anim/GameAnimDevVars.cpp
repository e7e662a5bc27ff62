/*
 * Defines the one instance of each animation tunable that the including code shares, giving it a
 * name string, a starting value and, for some, bounds.
 */
#include "game/anim/GameAnimDevVars.hpp"

namespace Gav::GameAnimDevVars
{
Ekr::tDevVarFloat gAirborneRollBlend("Gameplay_Vehicle_Airborne_Anim_RollBlend", 0.2f);
// In radians: 0.02 is about 1.1 degrees, and the upper bound of 0.5 about 29.
Ekr::tDevVarFloat gOrientationAlignedThreshold("Anim_OrientationAlignedThreshold", 0.02f, 0.0f, 0.5f, 2);
Ekr::tDevVarFloat gContextDistTolerance("Debug_ContextAnims_DistTolerance", 0.05f);
Ekr::tDevVarFloat gContextFinalLerp("Debug_ContextAnims_FinalLerpVal", 0.25f);
Ekr::tDevVarBool gRenderInterpPaths("Debug_ContextAnims_RenderInterpPaths", false);
Ekr::tDevVarFloat gFPSIdleBlendSpring("Gameplay_Character_UserControlFPS_IdleBlendSpring", 0.2f);
Ekr::tDevVarFloat gFPSSprintBlendSpring("Gameplay_Character_UserControlFPS_SprintBlendSpring", 0.8f);
// While this is false the spring drives the lean and the two values below go unused.
Ekr::tDevVarBool gCharacterLeanOverride("Gameplay_Vehicle_CharacterLeanOverride", false);
Ekr::tDevVarFloat gCharacterLeftRight("Gameplay_Vehicle_CharacterLeftRight", 0.0f, -1.0f, 1.0f, 2);
Ekr::tDevVarFloat gCharacterFrontBack("Gameplay_Vehicle_CharacterFrontBack", 0.0f, -1.0f, 1.0f, 2);
} // namespace Gav::GameAnimDevVars
