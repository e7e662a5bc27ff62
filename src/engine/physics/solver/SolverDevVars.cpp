#include "engine/physics/solver/SolverDevVars.hpp"

namespace Ekr::SolverDevVars
{
// Registered in this order.
tDevVarU32 gIterations("Physics_Sequential_Iterations", 8, 0, 0xFFFFFFFFu, 0);
tDevVarBool gDoMT("Physics_Sequential_DoMT", false);
tDevVarBool gSpeculate("Physics_Sequential_Speculate", true);
} // namespace Ekr::SolverDevVars
