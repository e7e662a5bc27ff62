// The sync recorder's switch for events logged from threads it does not know; nothing reads it
// yet. It is in the debug menu and takes option-file values like any other.

#include "engine/base/devvars/tDevVar.hpp"

namespace Ekr::SyncDevVars
{
namespace
{
tDevVarBool gSyncSkipThreadAssert("Debug_SyncSkipThreadAssert", true);
} // namespace
} // namespace Ekr::SyncDevVars
