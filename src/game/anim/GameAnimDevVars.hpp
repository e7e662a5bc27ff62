#pragma once

// The tunables of the game's animation tracks, read at each step.

#include "engine/base/devvars/tDevVar.hpp"

namespace Gav::GameAnimDevVars
{
// The rate of the airborne track's roll spring.
extern Ekr::tDevVarFloat gAirborneRollBlend;
} // namespace Gav::GameAnimDevVars
