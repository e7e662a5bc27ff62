#pragma once

// The tunables of the contact solver, read at each use.

#include "engine/base/devvars/tDevVar.hpp"

namespace Ekr::SolverDevVars
{
// Substeps of the contact solver, each a warm start, a pass and a relax pass over the contacts:
// eight, as fewer let a ten-box column or a 20-row pyramid sway and creep when they do not
// sleep.
extern tDevVarU32 gIterations;
// Units of islands are solved on the run-list workers.
extern tDevVarBool gDoMT;
// Separated points take the impulse that would close their gap within the substep.
extern tDevVarBool gSpeculate;
} // namespace Ekr::SolverDevVars
