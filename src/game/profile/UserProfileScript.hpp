#pragma once

// The script class "UserProfile" and the global constants that name its settings bits and the
// control profiles. Scripts get a profile from its player; they never make one.

#include "engine/base/core/Types.hpp"


namespace Ekr
{
class tScriptVm;
}

namespace Gav::UserProfileScript
{
void fExportScriptInterface(Ekr::tScriptVm& vm);

// Whether the row is the first of the table that carries the DLC number; false when no row
// carries it (the tables are the game's level tables, through tProfileServices).
bool fIsFirstLevelInDlc(Ekr::s32 table, Ekr::s32 row, Ekr::s32 dlc);
} // namespace Gav::UserProfileScript
