/*
 * Turns Steam leaderboard downloads into rows of typed cells that native code and scripts can
 * query. A board has to be selected before a read can start, and selecting needs a table set
 * through fSetBoardTable. A read queues a request with the Steam services, fAdvanceRead is polled
 * until it returns true, and then the row getters answer. mState governs this: rows are visible
 * only while it is cStateRowsReady.
 */
#include "engine/app/steam/tLeaderboard.hpp"

#include "engine/app/steam/tSteamServices.hpp"
#include "engine/base/text/StringUtil.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"
#include "platform/steam/SteamClient.hpp"

#include <algorithm>

namespace Ekr
{
namespace
{
// One table serves all leaderboards. The static is created on first use, and its counted pointer
// keeps the table alive while it is set.
tRefCounterPtr<tLeaderboardBoardTable>& fLeaderboardCurrentTable() noexcept
{
    static tRefCounterPtr<tLeaderboardBoardTable> table;
    return table;
}

tLeaderboardCell fBoardIntCell(u32 columnId, s32 value)
{
    tLeaderboardCell cell;
    cell.mColumnId = columnId;
    cell.mValue.fSetS32(value);
    return cell;
}

// Script side: the reads take the asking user first, which Steam does not need.
void fBoardScriptReadByRank(tLeaderboard& board, tUser* user, s32 first, s32 count)
{
    board.fReadByRank(user, first, count);
}
void fBoardScriptReadByRankAround(tLeaderboard& board, tUser* user, s32 count)
{
    board.fReadByRankAround(user, count);
}
void fBoardScriptReadByFriends(tLeaderboard& board, tUser* user, s32 first)
{
    board.fReadByFriends(user, first);
}
s32 fBoardScriptAdvanceRead(tLeaderboard& board)
{
    return board.fAdvanceRead() ? 1 : 0;
}
void fBoardScriptCancelRead(tLeaderboard& board)
{
    board.fCancelRead();
}
void fBoardScriptSelectBoard(tLeaderboard& board, const std::string& id)
{
    board.fSelectBoard(tStringPtr(id));
}
tDataValue fBoardScriptData(tLeaderboard& board, s32 column, s32 row)
{
    return board.fData(column, row);
}
tDataValue fBoardScriptDataById(tLeaderboard& board, s32 a, s32 b)
{
    return board.fDataById(a, b);
}
s32 fBoardScriptRowsAvailable(tLeaderboard& board)
{
    return board.fRowsAvailable();
}
s32 fBoardScriptRowsTotal(tLeaderboard& board)
{
    return board.fRowsTotal();
}
} // namespace

tLeaderboard::tLeaderboard() : mServices(&tSteamServices::fInstance()) {}

void tLeaderboard::fSetBoardTable(tLeaderboardBoardTable* table)
{
    tRefCounterPtr<tLeaderboardBoardTable>& current = fLeaderboardCurrentTable();
    if (current.fGetRawPtr() != table)
    {
        current = table;
    }
}

tLeaderboardBoardTable* tLeaderboard::fBoardTable() noexcept
{
    return fLeaderboardCurrentTable().fGetRawPtr();
}

// Callers cast their signed count to u32, so a negative one turns huge (-1 becomes 4294967295) and
// fails the row limit. A refused read leaves state and rows as they are.
bool tLeaderboard::fCanStartRead(u32 rowCount) const noexcept
{
    return !fIsReading() && !mSelectedBoard.fEmpty() && rowCount <= cMaxReadRows;
}

// Rows of the previous read stay in mRows but are hidden from here on, since the getters want
// cStateRowsReady.
void tLeaderboard::fStartRead(s32 requestId)
{
    mRequestId = requestId;
    mState = cStateReading;
}

void tLeaderboard::fReadByRank(tUser*, s32 first, s32 count)
{
    if (fCanStartRead(static_cast<u32>(count)))
    {
        fStartRead(
            mServices->fQueueDownloadEntries(mSelectedBoard, count, first, Platform::Steam::cRequestGlobal));
    }
}

void tLeaderboard::fReadByRankAround(tUser*, s32 count)
{
    // The offset is relative to the user: a count of 10 starts at -5 and covers -5 to 4, a count
    // of 5 starts at -2 and covers -2 to 2.
    if (fCanStartRead(static_cast<u32>(count)))
    {
        // Half the rows above the user, the rest (the user's own row among them) from there.
        fStartRead(mServices->fQueueDownloadEntries(mSelectedBoard, count, -(count / 2),
                                                    Platform::Steam::cRequestAroundUser));
    }
}

void tLeaderboard::fReadByFriends(tUser*, s32 first)
{
    // Asks for the limit itself, so only a running read or a missing selection can refuse this
    // one.
    if (fCanStartRead(cMaxReadRows))
    {
        fStartRead(mServices->fQueueDownloadEntries(mSelectedBoard, static_cast<s32>(cMaxReadRows), first,
                                                    Platform::Steam::cRequestFriends));
    }
}

void tLeaderboard::fReadByUsers(tUser*, const u64* ids, u32 count)
{
    if (fCanStartRead(count))
    {
        fStartRead(
            mServices->fQueueDownloadEntriesForUsers(mSelectedBoard, ids, std::min(count, cMaxReadRows)));
    }
}

// Returns true once per read, on the call that fetches the rows; before and after that it returns
// false.
bool tLeaderboard::fAdvanceRead()
{
    if (mState != cStateReading || !mServices->fIsRequestComplete(mRequestId))
    {
        return false;
    }
    std::unique_ptr<tSteamRequest> request = mServices->fTakeCompletedRequest(mRequestId);
    if (!request)
    {
        return false;
    }
    mState = cStateRowsReady;

    std::vector<tLeaderboardRow> rows;
    s32 total = 0;
    // A finished request of another kind leaves the board ready with no rows and a total of 0.
    if (const auto* download = dynamic_cast<const tSteamDownloadEntriesRequest*>(request.get()))
    {
        const std::vector<tSteamLeaderboardEntry> entries = download->fEntries();
        total = download->fTotalEntries();
        rows.reserve(entries.size());
        for (const tSteamLeaderboardEntry& entry : entries)
        {
            tLeaderboardRow row;
            row.mPlayerId = entry.mUserId;
            row.mCells.reserve(3 + entry.mDetails.size());
            // The order of the cells matters: fData finds a cell by position, and fRowGamerName
            // uses cColumnGamerName as an index. Rank comes first, then name, score and the
            // details, so column 3 is the first detail.
            row.mCells.push_back(fBoardIntCell(cColumnRank, entry.mGlobalRank));
            tLeaderboardCell name;
            name.mColumnId = cColumnGamerName;
            // The name's terminating zero is part of the value.
            name.mValue.fSetWideString(entry.mDisplayName.c_str(),
                                       static_cast<u32>(entry.mDisplayName.size() + 1));
            row.mCells.push_back(std::move(name));
            row.mCells.push_back(fBoardIntCell(cColumnScore, entry.mScore));
            for (const s32 detail : entry.mDetails)
            {
                row.mCells.push_back(fBoardIntCell(0, detail));
            }
            rows.push_back(std::move(row));
        }
    }
    mResultBoardName = request->fBoardName();
    mRowsTotal = total;
    mRows = std::move(rows);
    return true;
}

void tLeaderboard::fSelectBoard(const tStringPtr& boardId)
{
    tLeaderboardBoardTable* const table = fBoardTable();
    // Choosing the selected board again keeps its rows; an unknown id, or no board table, leaves
    // the old selection in place.
    if (table == nullptr || boardId == mSelectedBoard || !table->fHasBoard(boardId))
    {
        return;
    }
    mSelectedBoard = boardId;
    mState = cStateNoRows;
}

// An index of -1 asks whether there is a result at all, even one without rows. With three rows, -1
// to 2 pass and 3 fails.
bool tLeaderboard::fHasRows(s32 index) const noexcept
{
    if (mState != cStateRowsReady || mSelectedBoard.fEmpty())
    {
        return false;
    }
    return index == -1 || (index >= 0 && static_cast<std::size_t>(index) < mRows.size());
}

tDataValue tLeaderboard::fData(s32 column, s32 row) const
{
    // fHasRows accepts -1, so the row needs its own test before it is cast to an unsigned index.
    if (!fHasRows(row) || row < 0 || column < 0)
    {
        return {};
    }
    const std::vector<tLeaderboardCell>& cells = mRows[static_cast<std::size_t>(row)].mCells;
    if (static_cast<std::size_t>(column) >= cells.size())
    {
        return {};
    }
    return cells[static_cast<std::size_t>(column)].mValue;
}

s32 tLeaderboard::fRowsAvailable() const noexcept
{
    return fHasRows(-1) ? static_cast<s32>(mRows.size()) : 0;
}

s32 tLeaderboard::fRowsTotal() const noexcept
{
    return fHasRows(-1) ? mRowsTotal : 0;
}

u64 tLeaderboard::fRowPlayerId(s32 row) const noexcept
{
    return fHasRows(row) && row >= 0 ? mRows[static_cast<std::size_t>(row)].mPlayerId : 0;
}

std::string tLeaderboard::fRowGamerName(s32 row) const
{
    if (!fHasRows(row) || row < 0)
    {
        return "???";
    }
    const std::vector<tLeaderboardCell>& cells = mRows[static_cast<std::size_t>(row)].mCells;
    if (cells.size() <= static_cast<std::size_t>(cColumnGamerName))
    {
        return "???";
    }
    const tLocalizedString name = cells[cColumnGamerName].mValue.fToWideText();
    // The view points into name, which therefore has to live until the conversion is done.
    std::u16string_view text = name.fView();
    // Cuts at the terminating zero that fAdvanceRead stored: "Bob" is held as four units and comes
    // back as three. Without a zero, find gives npos and the whole text stays.
    text = text.substr(0, text.find(u'\0'));
    return StringUtil::fWideToUtf8(text);
}

// Gives the position of the first match within mRows, not the global rank. -1 means not found;
// passed on as a row, it yields an empty value from fData and 0 from fRowPlayerId.
s32 tLeaderboard::fRowIndexOfPlayer(u64 playerId) const noexcept
{
    if (!fHasRows(-1))
    {
        return -1;
    }
    for (std::size_t row = 0; row < mRows.size(); ++row)
    {
        if (mRows[row].mPlayerId == playerId)
        {
            return static_cast<s32>(row);
        }
    }
    return -1;
}

void tLeaderboard::fExportScriptInterface(tScriptVm& vm)
{
    // Without a script constructor, scripts can only use boards that native code gives them.
    tScriptClass<tLeaderboard, tScriptNoConstructor<tLeaderboard>> boards(vm.fVm());
    boards.fFunc("ReadByRank", &fBoardScriptReadByRank)
        .fFunc("ReadByRankAround", &fBoardScriptReadByRankAround)
        .fFunc("ReadByFriends", &fBoardScriptReadByFriends)
        .fFunc("AdvanceRead", &fBoardScriptAdvanceRead)
        .fFunc("CancelRead", &fBoardScriptCancelRead)
        .fFunc("SelectBoard", &fBoardScriptSelectBoard)
        .fFunc("Data", &fBoardScriptData)
        .fFunc("DataById", &fBoardScriptDataById)
        .fFunc("RowsAvailable", &fBoardScriptRowsAvailable)
        .fFunc("RowsTotal", &fBoardScriptRowsTotal);
    vm.fRootTable().fBind("Leaderboard", boards);
    vm.fConstTable().fSetInt("LEADER_BOARD_COLUMN_GAMER_NAME", cColumnGamerName);
}
} // namespace Ekr
