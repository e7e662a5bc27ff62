/*
 * Defines the broad phase's tunables and their defaults.
 */
#include "engine/physics/broadphase/SweepDevVars.hpp"

#include <limits>

namespace Ekr::SweepDevVars
{
// Registered in this order.
tDevVarBool gTestAll("Physics_Sweep_TestAll", false);
tDevVarBool gDebug("Physics_Sweep_Debug", false);
// At 1000 the sweep spaces its inner bucket bounds 200 apart.
tDevVarFloat gWorldExtents("Physics_Sweep_WorldExtents", 1000.f, 0.f, std::numeric_limits<f32>::max(), 3);
} // namespace Ekr::SweepDevVars
