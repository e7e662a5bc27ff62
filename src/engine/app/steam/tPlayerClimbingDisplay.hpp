#pragma once

// The climbing display: for each leaderboard the player is climbing, the rows around the player
// (or the player's friends) with the player's own row, carrying their current value, merged in,
// so the UI can show them passing others. A board's rows are refreshed when the statistic the
// board ranks goes up and the rows are stale; the UI cycles through the boards whose rows are
// fresh and asks each board for its titles, rows and cells.
//
// Reads are started and polled on the main thread (the owner calls `fUpdate` once a frame);
// a board's rows and the player's place among them are also guarded by the board's lock, since
// the UI's canvas tick may read them from its own thread.

#include "engine/app/steam/tLeaderboard.hpp"
#include "engine/app/steam/tSessionStatsListener.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/localisation/tDateTime.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"
#include "engine/user/tDataValue.hpp"

#include <cstdint>
#include <mutex>
#include <vector>

namespace Ekr
{
class tPlayerClimbingDisplay;
class tFuiDataStore;

// The value shown in the player's own row: (context word, the board's RankingStatAggregation,
// the board's value for the player, the player's current value).
using tClimbingValueFunction = tDataValue (*)(uintptr_t context, const tStringPtr& aggregation,
                                              const tDataValue& boardValue, const tDataValue& localValue);
void fSetClimbingValueFunction(tClimbingValueFunction function, uintptr_t context) noexcept;
tClimbingValueFunction fClimbingValueFunction() noexcept;
uintptr_t fClimbingValueContext() noexcept;

// UTC seconds since 1970; tests replace it.
using tClimbingClock = s64 (*)();

class tSingleBoardClimbingInfo : public tThreadSafeRefCounter
{
public:
    // The data-store class name of the board.
    static constexpr const char* cDataStoreClassName = "class Ekr::tSingleBoardClimbingInfo";

    tSingleBoardClimbingInfo(tPlayerClimbingDisplay& owner, const tStringPtr& boardId);

    const tStringPtr& fBoardId() const noexcept { return mBoardId; }
    // Before the first refresh falls due, or once the rows are older than the refresh rate.
    bool fIsStale() const;
    // Fresh rows of a completed read.
    bool fIsReady() const;
    void fOnStatChanged(const tStatChange& change);
    // Starts a read of the rows when they are stale.
    void fRefresh();
    // Polls the read and places the player among its rows.
    void fUpdate();
    // Drops the reader and makes the board stale until its next refresh.
    void fInvalidate();

    // The displayed cell: the player's own row at the local row index, the reader's rows around
    // it (shifted down by one below an inserted row).
    tDataValue fCell(s32 column, s32 row) const;
    s32 fRowsCount() const;
    s32 fLocalPlayerRowIndex() const;
    tLocalizedString fCellValue(s32 column, s32 row) const;
    tLocalizedString fBoardDisplayName() const;
    tLocalizedString fColDisplayName(s32 column) const;

    bool fMasked() const;
    const Time::tDateTime& fRefreshTime() const noexcept { return mRefreshTime; }
    const tLeaderboard* fReader() const noexcept { return mReader.fGetRawPtr(); }
    const tDataValue& fLocalValue() const noexcept { return mLocalValue; }

    static void fExportDataStoreClass(tFuiDataStore& store);

private:
    tDataValue fCellLocked(s32 column, s32 row) const;

    tPlayerClimbingDisplay& mOwner;
    tStringPtr mBoardId;
    mutable std::mutex mLock;
    tLeaderboardPtr mReader;
    Time::tDateTime mRefreshTime;
    s32 mLocalRowIndex = -1;
    bool mMasked = false;
    tDataValue mLocalValue;
    u64 mLocalPlayerId = 0;
};
using tSingleBoardClimbingInfoPtr = tRefCounterPtr<tSingleBoardClimbingInfo>;

class tPlayerClimbingDisplay : public tSessionStatsListener
{
public:
    // Reads through the given services (the game's own when null).
    explicit tPlayerClimbingDisplay(tSessionStats* owner, tSteamServices* services = nullptr);
    ~tPlayerClimbingDisplay() override;

    void fSetBoards(const std::vector<tStringPtr>& boardIds);
    void fOnStatChanged(const tStatChange& change) override;
    // Once a frame on the main thread.
    void fUpdate();
    bool fAdvanceNextBoard();
    bool fCurrentBoardReady();
    tStringPtr fCurrentBoardId() const;
    tSingleBoardClimbingInfo* fForLocalPlayerBoard(const tStringPtr& boardId) const;

    // The player's user when it is a local user, else null.
    tUser* fLocalUser() const;
    tUser* fOwnerUser() const;
    tSteamServices* fServices() const noexcept { return mServices; }
    const std::vector<tSingleBoardClimbingInfoPtr>& fBoards() const noexcept { return mBoards; }
    s32 fCurrentBoardIndex() const noexcept { return mCurrentBoard; }
    // Marks a board as recently shown; `fAdvanceNextBoard` passes over recent boards.
    void fAddRecentBoard(const tStringPtr& boardId);

    static void fSetClock(tClimbingClock clock) noexcept;
    // The clock's time as a UTC calendar record.
    static Time::tDateTime fNow();

private:
    bool fIsRecent(const tStringPtr& boardId) const;

    tSteamServices* mServices;
    std::vector<tSingleBoardClimbingInfoPtr> mBoards;
    s32 mCurrentBoard = -1;
    std::vector<tStringPtr> mRecent;
    u32 mRecentCapacity;
    u32 mRecentWrite = 0;
    u32 mRecentCount = 0;
};
using tPlayerClimbingDisplayPtr = tRefCounterPtr<tPlayerClimbingDisplay>;
} // namespace Ekr
