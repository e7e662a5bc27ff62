#include "game/anim/GameAnimDevVars.hpp"

namespace Gav::GameAnimDevVars
{
Ekr::tDevVarFloat gAirborneRollBlend("Gameplay_Vehicle_Airborne_Anim_RollBlend", 0.2f);
} // namespace Gav::GameAnimDevVars
