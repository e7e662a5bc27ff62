// The cap on live breakable debris; the debris pieces do not count themselves yet. It is in the
// debug menu and takes option-file values like any other.

#include "engine/base/devvars/tDevVar.hpp"

namespace Ekr::BreakableDevVars
{
namespace
{
tDevVarU32 gDebrisMaxDebrisUber("Perf_Debris_MaxDebrisUber", 250, 0, 4294967295u, 0);
} // namespace
} // namespace Ekr::BreakableDevVars
