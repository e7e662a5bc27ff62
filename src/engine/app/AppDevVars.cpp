// Application dev variables that nothing reads yet: the script run at the end of start-up and
// the log of raw statistics updates. They are in the debug menu and take option-file values
// like any other.

#include "engine/base/devvars/tDevVar.hpp"

namespace Ekr::AppDevVars
{
namespace
{
tDevVarFilePath gTestLoadScript("Debug_TestLoadScript", tFilePathPtr());
tDevVarBool gStatsLogRawUpdates("Gameplay_Stats_LogRawUpdates", false);
} // namespace
} // namespace Ekr::AppDevVars
