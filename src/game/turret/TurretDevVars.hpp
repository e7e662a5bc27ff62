#pragma once

// The dev variables that tune turrets.

#include "engine/base/devvars/tDevVar.hpp"

namespace Gav::TurretDevVars
{
// Seconds between random crew animations, drawn between the two.
extern Ekr::tDevVarFloat gRandomAnimMin;
extern Ekr::tDevVarFloat gRandomAnimMax;
// The flip's rate at its start and after its ramp time.
extern Ekr::tDevVarFloat gUpgradeFlipLerpBegin;
extern Ekr::tDevVarFloat gUpgradeFlipLerpEnd;
extern Ekr::tDevVarFloat gUpgradeFlipTime;
// Spin acceleration and deceleration (rad/s^2) and the speed cap (rad/s); a forced spin for
// testing, at the test speed when UseSpinTest is on.
extern Ekr::tDevVarFloat gSpinAcceleration;
extern Ekr::tDevVarFloat gSpinDeceleration;
extern Ekr::tDevVarFloat gSpinMaxVelocity;
extern Ekr::tDevVarS32 gSpinning;
extern Ekr::tDevVarS32 gUseSpinTest;
extern Ekr::tDevVarFloat gSpinTest;
// A mounted turret keeps its mount's orientation rather than its team's.
extern Ekr::tDevVarBool gIgnoreTeamOrientationForOnVehicle;
extern Ekr::tDevVarFloat gRepairTime;
extern Ekr::tDevVarFloat gRescuePercent;
extern Ekr::tDevVarBool gUpgradesUnlockedInMP;
extern Ekr::tDevVarFloat gPowerUpSpeedUp;
// The rate per second at which a turret's aim blend returns from 0 to 1 after a facing-step turn.
extern Ekr::tDevVarFloat gQuadrantLerpSpeed;
} // namespace Gav::TurretDevVars
