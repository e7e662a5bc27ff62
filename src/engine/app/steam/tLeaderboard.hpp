#pragma once

// The reader of one leaderboard: a board is selected by its id (a row key of the current board
// table and the name of the Steam board), rows are read by rank, around the signed-in user, by
// friends or by player ids through the Steam services, and the rows of the last completed read
// are kept as typed cells. At most one read runs at a time; its owner polls it once a frame
// with `fAdvanceRead`. Main thread only; the count is thread-safe.

#include "engine/app/steam/tLeaderboardBoardTable.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/user/tDataValue.hpp"

#include <string>
#include <vector>

namespace Ekr
{
class tScriptVm;
class tSteamServices;
class tUser;

struct tLeaderboardCell
{
    u32 mColumnId = 0;
    tDataValue mValue;
};

struct tLeaderboardRow
{
    std::vector<tLeaderboardCell> mCells;
    u64 mPlayerId = 0;
};

class tLeaderboard : public tThreadSafeRefCounter
{
public:
    enum eState : s32
    {
        cStateNoRows = 0,
        cStateReading = 3,
        cStateRowsReady = 5,
    };
    // The most rows one read asks for.
    static constexpr u32 cMaxReadRows = 100;
    // The position of the gamer-name cell of a row.
    static constexpr s32 cColumnGamerName = 1;
    static constexpr s32 cColumnRank = 0;
    static constexpr s32 cColumnScore = 2;

    // Reads through the given services (the game's own by default).
    tLeaderboard();
    explicit tLeaderboard(tSteamServices& services) noexcept : mServices(&services) {}

    // The process-wide board table that selections are checked against. A new table replaces
    // the old one; null clears it.
    static void fSetBoardTable(tLeaderboardBoardTable* table);
    static tLeaderboardBoardTable* fBoardTable() noexcept;

    // The reads take the user who asks; Steam reads around the signed-in user whoever it is.
    void fReadByRank(tUser* user, s32 first, s32 count);
    void fReadByRankAround(tUser* user, s32 count);
    void fReadByFriends(tUser* user, s32 first);
    void fReadByUsers(tUser* user, const u64* ids, u32 count);
    // True exactly once per read: when the read completed in this call.
    bool fAdvanceRead();
    // Reads run to their end; there is nothing to cancel.
    void fCancelRead() noexcept {}
    // Selects a board of the current table; the rows of the previous board are hidden and a
    // running read is abandoned. The board already selected keeps its rows.
    void fSelectBoard(const tStringPtr& boardId);

    // The cell's value, or the unset value for a row or column out of range.
    tDataValue fData(s32 column, s32 row) const;
    tDataValue fDataById(s32, s32) const { return {}; }
    s32 fRowsAvailable() const noexcept;
    s32 fRowsTotal() const noexcept;

    bool fIsReading() const noexcept { return mState == cStateReading; }
    bool fCanStartRead(u32 rowCount) const noexcept;
    // Rows are held for the selected board, and `index` names one of them (-1: any).
    bool fHasRows(s32 index) const noexcept;
    u64 fRowPlayerId(s32 row) const noexcept;
    // The row's gamer name as UTF-8, "???" for a missing row.
    std::string fRowGamerName(s32 row) const;
    // The first row of the player, -1 when there is none.
    s32 fRowIndexOfPlayer(u64 playerId) const noexcept;

    s32 fState() const noexcept { return mState; }
    const tStringPtr& fSelectedBoard() const noexcept { return mSelectedBoard; }
    const tStringPtr& fResultBoardName() const noexcept { return mResultBoardName; }
    s32 fRequestId() const noexcept { return mRequestId; }

    // The script class "Leaderboard" and the constant LEADER_BOARD_COLUMN_GAMER_NAME.
    static void fExportScriptInterface(tScriptVm& vm);

private:
    void fStartRead(s32 requestId);

    tSteamServices* mServices;
    tStringPtr mResultBoardName;
    s32 mRowsTotal = 0;
    std::vector<tLeaderboardRow> mRows;
    tStringPtr mSelectedBoard;
    s32 mRequestId = -1;
    s32 mState = cStateNoRows;
};

using tLeaderboardPtr = tRefCounterPtr<tLeaderboard>;
} // namespace Ekr
