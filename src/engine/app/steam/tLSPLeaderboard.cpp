/*
 * Fills a script class with stubs that ignore their arguments and return zero or empty values.
 * Script members with the same signature and answer share one stub, so a script can go through all
 * the steps of a read and simply finds no rows.
 */
#include "engine/app/steam/tLSPLeaderboard.hpp"

#include "engine/base/localisation/tLocalizedString.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"
#include "engine/user/tDataValue.hpp"
#include "engine/user/tUser.hpp"

#include <string>

namespace Ekr
{
namespace
{
using tBoard = tLSPLeaderboard;

void fNoBoardIndex(tBoard&, s32) {}
void fNoUserRead(tBoard&, tUser*, s32) {}
void fNoRankRead(tBoard&, s32, s32) {}
void fNoRead(tBoard&) {}
// No read is ever pending, so polling finishes at once.
s32 fNothingPending(tBoard&)
{
    return 0;
}
s32 fNoCount(tBoard&)
{
    return 0;
}
// Gives 0 for column and row numbers of any size or sign, as there is no range to check against.
s32 fNoColumnOrRowValue(tBoard&, s32)
{
    return 0;
}
tLocalizedString fNoBoardName(tBoard&)
{
    return {};
}
tLocalizedString fNoColumnName(tBoard&, s32)
{
    return {};
}
std::string fNoGamertag(tBoard&, s32)
{
    return {};
}
// A value of no kind (-1) and no payload.
tDataValue fNoData(tBoard&, s32, s32)
{
    return {};
}
} // namespace

void tLSPLeaderboard::fExportScriptInterface(tScriptVm& vm)
{
    // Keeps the default constructor, so scripts make boards themselves with LSPLeaderboard().
    tScriptClass<tLSPLeaderboard> boards(vm.fVm());
    // Members bound with fFunc are called, those bound with fProp are read like variables:
    // AdvanceRead() but RowsTotal.
    boards.fFunc("AddBoardToRead", &fNoBoardIndex)
        .fFunc("ReadByFriends", &fNoUserRead)
        .fFunc("ReadByRank", &fNoRankRead)
        .fFunc("ReadByRankAround", &fNoUserRead)
        .fFunc("AdvanceRead", &fNothingPending)
        .fFunc("CancelRead", &fNoRead)
        .fFunc("SelectBoard", &fNoBoardIndex)
        .fProp("BoardName", &fNoBoardName)
        .fFunc("ColumnWidth", &fNoColumnOrRowValue)
        .fFunc("ColumnAlignment", &fNoColumnOrRowValue)
        .fFunc("ColumnName", &fNoColumnName)
        .fFunc("ColumnUserData", &fNoColumnOrRowValue)
        .fFunc("RowRank", &fNoColumnOrRowValue)
        .fFunc("RowUserId", &fNoColumnOrRowValue)
        .fFunc("RowGamertag", &fNoGamertag)
        .fProp("ColumnCount", &fNoCount)
        .fProp("RowsAvailable", &fNoCount)
        .fProp("RowsTotal", &fNoCount)
        .fFunc("Data", &fNoData);
    vm.fRootTable().fBind("LSPLeaderboard", boards);
}
} // namespace Ekr
