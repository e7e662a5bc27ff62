#pragma once

// The tunables of the contact solver, read at each use.

#include "engine/base/devvars/tDevVar.hpp"

namespace Ekr::SolverDevVars
{
// Passes over the contacts of an island after the warm start (and as many push passes): ten, as
// fewer leave a 20-row pyramid of boxes to fold up under its own weight.
extern tDevVarU32 gIterations;
// Islands are solved on the run-list workers.
extern tDevVarBool gDoMT;
// Separated points take the impulse that would close their gap within the step.
extern tDevVarBool gSpeculate;
} // namespace Ekr::SolverDevVars
