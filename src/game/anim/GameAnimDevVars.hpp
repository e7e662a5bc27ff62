#pragma once

// The tunables of the game's animation tracks, read at each step.

#include "engine/base/devvars/tDevVar.hpp"

namespace Gav::GameAnimDevVars
{
// The rate of the airborne track's roll spring.
extern Ekr::tDevVarFloat gAirborneRollBlend;
// A unit path track's turn below which it reports the unit aligned (radians).
extern Ekr::tDevVarFloat gOrientationAlignedThreshold;
// The path interpolation: the distance tolerance it sets on the unit path, the share of the
// start offset removed per evaluation, and its debug lines.
extern Ekr::tDevVarFloat gContextDistTolerance;
extern Ekr::tDevVarFloat gContextFinalLerp;
extern Ekr::tDevVarBool gRenderInterpPaths;
// The rates of the first-person move track's move and sprint springs.
extern Ekr::tDevVarFloat gFPSIdleBlendSpring;
extern Ekr::tDevVarFloat gFPSSprintBlendSpring;
// The passenger track's lean: under the override the two values (-1..1) stand for the spring.
extern Ekr::tDevVarBool gCharacterLeanOverride;
extern Ekr::tDevVarFloat gCharacterLeftRight;
extern Ekr::tDevVarFloat gCharacterFrontBack;
} // namespace Gav::GameAnimDevVars
