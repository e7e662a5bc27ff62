#pragma once

// The script class "UserProfile" and the global constants that name its settings bits and the
// control profiles. Scripts get a profile from its player; they never make one.

#include "engine/base/core/Types.hpp"

#include <functional>

namespace Ekr
{
class tScriptVm;
}

namespace Gav::UserProfileScript
{
void fExportScriptInterface(Ekr::tScriptVm& vm);

// What "IsFirstLevelInDlc" reads of the game's level tables (the application gives it): the
// row count of a table and a row's DLC number.
struct tLevelDlcSource
{
    std::function<Ekr::u32(Ekr::s32 table)> mRowCount;
    std::function<Ekr::s32(Ekr::s32 table, Ekr::s32 row)> mDlcNumber;
};
void fSetLevelDlcSource(tLevelDlcSource source);
// Whether the row is the first of the table that carries the DLC number; false when no row
// carries it or no source is given.
bool fIsFirstLevelInDlc(Ekr::s32 table, Ekr::s32 row, Ekr::s32 dlc);
} // namespace Gav::UserProfileScript
