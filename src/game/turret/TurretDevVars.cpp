/*
 * Defines the turret tuning variables declared in the header, each built from its name string and
 * a starting value.
 */
#include "game/turret/TurretDevVars.hpp"

namespace Gav::TurretDevVars
{
Ekr::tDevVarFloat gRandomAnimMin("Gameplay_Turrets_RandomAnimMin", 5.0f);
Ekr::tDevVarFloat gRandomAnimMax("Gameplay_Turrets_RandomAnimMax", 10.0f);
Ekr::tDevVarFloat gUpgradeFlipLerpBegin("Gameplay_Turrets_UpgradeFlipLerpBegin", 0.12f);
Ekr::tDevVarFloat gUpgradeFlipLerpEnd("Gameplay_Turrets_UpgradeFlipLerpEnd", 0.23f);
Ekr::tDevVarFloat gUpgradeFlipTime("Gameplay_Turrets_UpgradeFlipTime", 0.1f);
// With these values a turret starting from rest reaches the 10 rad/s cap after about 1.4 s (10 /
// 7) and comes to a stop from it in about 1.1 s (10 / 9).
Ekr::tDevVarFloat gSpinAcceleration("Gameplay_Turrets_SpinAccelleration", 7.0f);
Ekr::tDevVarFloat gSpinDeceleration("Gameplay_Turrets_SpinDecelleration", 9.0f);
Ekr::tDevVarFloat gSpinMaxVelocity("Gameplay_Turrets_SpinMaxVelocity", 10.0f);
Ekr::tDevVarS32 gSpinning("Gameplay_Turrets_Spinning", 0);
Ekr::tDevVarS32 gUseSpinTest("Gameplay_Turrets_UseSpinTest", 1);
Ekr::tDevVarFloat gSpinTest("Gameplay_Turrets_SpinTest", 0.0f);
Ekr::tDevVarBool gIgnoreTeamOrientationForOnVehicle("Gameplay_Turrets_IgnoreTeamOrientationForOnVehicle",
                                                    true);
Ekr::tDevVarFloat gRepairTime("Gameplay_Turrets_RepairTime", 5.0f);
// At 2 per second the blend takes half a second to get from 0 back to 1.
Ekr::tDevVarFloat gQuadrantLerpSpeed("Gameplay_Weapon_Turret_QuadrantLerpSpeed", 2.0f);
Ekr::tDevVarFloat gRescuePercent("Gameplay_Turrets_RescuePercent", 0.1f);
Ekr::tDevVarBool gUpgradesUnlockedInMP("Gameplay_Turrets_UpgradesUnlockedInMP", true);
Ekr::tDevVarFloat gPowerUpSpeedUp("Gameplay_Weapon_Turret_PowerUpSpeedUp", 1.0f);
} // namespace Gav::TurretDevVars
