/*
 * Works out where the local player stands on a set of leaderboards while their stats change. The
 * display passes stat changes and updates on to its boards. A rise in a board's ranking stat
 * starts a read if the board's data is stale; updates then poll that read and place the player
 * once, either on the row the board already has or on an extra row inserted by score. Cell and row
 * queries merge that row with the reader's rows under the board's lock. The display also chooses
 * the current board among those that are ready and not recently shown.
 */
#include "engine/app/steam/tPlayerClimbingDisplay.hpp"

#include "engine/app/steam/tSteamServices.hpp"
#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "engine/user/tUser.hpp"

#include <cmath>
#include <cstring>
#include <ctime>

namespace Ekr
{
namespace
{
tDevVarBool gClimbFriendsOnly("Gameplay_Stats_Leaderboards_Climbing_FriendsOnly", false);
tDevVarU32 gClimbFreshnessMin("Gameplay_Stats_Leaderboards_Climbing_InitialFreshnessMinS", 90);
tDevVarU32 gClimbFreshnessMax("Gameplay_Stats_Leaderboards_Climbing_InitialFreshnessMaxS", 180);
tDevVarU32 gClimbRefreshRate("Gameplay_Stats_Leaderboards_Climbing_LeaderboardRefreshRateS", 600);
tDevVarBool gClimbMaskExisting("Gameplay_Stats_Leaderboards_Climbing_MaskExistingEntries", true);
tDevVarBool gClimbMultithreaded("Gameplay_Stats_Leaderboards_Climbing_Multithreaded", true);
tDevVarU32 gClimbRecentHistory("Gameplay_Stats_Leaderboards_Climbing_RecentHistory", 5);

tClimbingValueFunction gClimbValueFunction = nullptr;
uintptr_t gClimbValueContext = 0;

s64 fClimbSystemClock()
{
    return static_cast<s64>(std::time(nullptr));
}
tClimbingClock gClimbClock = &fClimbSystemClock;

// The 32-bit integer of a cell; 0 for any other kind.
s32 fClimbCellInt(const tDataValue& value)
{
    s32 result = 0;
    if (value.fType() == tDataValue::cInt32 && value.fPayload() != nullptr)
    {
        std::memcpy(&result, value.fPayload(), sizeof(result));
    }
    return result;
}

tDataValue fClimbIntValue(s32 value)
{
    tDataValue result;
    result.fSetS32(value);
    return result;
}
} // namespace

void fSetClimbingValueFunction(tClimbingValueFunction function, uintptr_t context) noexcept
{
    gClimbValueFunction = function;
    gClimbValueContext = context;
}

tClimbingValueFunction fClimbingValueFunction() noexcept
{
    return gClimbValueFunction;
}

uintptr_t fClimbingValueContext() noexcept
{
    return gClimbValueContext;
}

// Board --------------------------------------------------------------------------------------------

tSingleBoardClimbingInfo::tSingleBoardClimbingInfo(tPlayerClimbingDisplay& owner, const tStringPtr& boardId)
    : mOwner(owner), mBoardId(boardId)
{
    // The first refresh falls due a whole, random number of seconds between the bounds from now.
    const f32 low = static_cast<f32>(gClimbFreshnessMin.mValue) - 0.49f;
    const f32 high = static_cast<f32>(gClimbFreshnessMax.mValue) + 0.49f;
    const f32 draw = tRandom::fSubjectiveRand().fFloatZeroToOne();
    // Widening the bounds by 0.49 before rounding gives the end values nearly the same chance as
    // the others. With bounds 90 and 180, a draw of 0 gives floor(90.01) = 90 and a draw near 1
    // gives floor(180.99) = 180.
    const s64 delay = static_cast<s64>(std::floor(draw * (high - low) + low + 0.5f));
    mRefreshTime = tPlayerClimbingDisplay::fNow();
    // The time is set back so that the usual expiry test gives the random delay. With a rate of
    // 600 and a delay of 120 it lies 480 seconds in the past, and the board turns stale 120
    // seconds from now; until then a stat rise starts no read.
    mRefreshTime.fAddSeconds(delay - gClimbRefreshRate.mValue);
}

bool tSingleBoardClimbingInfo::fIsStale() const
{
    const Time::tDateTime now = tPlayerClimbingDisplay::fNow();
    Time::tDateTime expiry = mRefreshTime;
    expiry.fAddSeconds(gClimbRefreshRate.mValue);
    // A refresh time in the future, as after the clock was set back, also counts as stale;
    // otherwise the board could stay fresh for far longer than the rate. The expiry second itself
    // is still fresh: refreshed at 1000 with a rate of 600, the board is stale from 1601.
    return now < mRefreshTime || expiry < now;
}

bool tSingleBoardClimbingInfo::fIsReady() const
{
    // Rows that have outlived the refresh rate make the board not ready, even though the reader
    // still holds them.
    if (fIsStale())
    {
        return false;
    }
    std::lock_guard lock(mLock);
    return mReader && mReader->fState() == tLeaderboard::cStateRowsReady && mReader->fRowsAvailable() > 0;
}

bool tSingleBoardClimbingInfo::fMasked() const
{
    std::lock_guard lock(mLock);
    return mMasked;
}

void tSingleBoardClimbingInfo::fOnStatChanged(const tStatChange& change)
{
    tLeaderboardBoardTable* const table = tLeaderboard::fBoardTable();
    if (table == nullptr || !(table->fRankingStatId(mBoardId) == change.mStatId))
    {
        return;
    }
    // Only a rise can start a read; a fall just updates the value below. The player's row is not
    // moved here, because placement happens once per read, in fUpdate.
    if (change.mNewValue > change.mOldValue)
    {
        fRefresh();
    }
    // Kept as a 32-bit integer because fClimbCellInt, which compares scores, reads any other type
    // as 0.
    mLocalValue.fSetS32(fTruncateSaturated<s32>(change.mNewValue));
}

void tSingleBoardClimbingInfo::fRefresh()
{
    if (!fIsStale())
    {
        return;
    }
    tUser* const user = mOwner.fOwnerUser();
    // Leaving before the refresh time is stamped keeps the board stale, so the next rise tries
    // again.
    if (user == nullptr)
    {
        return;
    }
    // Stamped when the read starts, not when it ends, so further rises within the refresh rate
    // start no second read, even if this one brings no rows.
    mRefreshTime = tPlayerClimbingDisplay::fNow();
    std::lock_guard lock(mLock);
    if (!mReader)
    {
        mReader = mOwner.fServices() != nullptr ? new tLeaderboard(*mOwner.fServices()) : new tLeaderboard;
        mReader->fSelectBoard(mBoardId);
    }
    if (gClimbFriendsOnly)
    {
        mReader->fReadByFriends(user, 0);
    }
    else
    {
        mReader->fReadByRankAround(user, static_cast<s32>(tLeaderboard::cMaxReadRows));
    }
    // -1 marks the player as not yet placed, which makes fUpdate search again once the new rows
    // are in.
    mLocalRowIndex = -1;
}

void tSingleBoardClimbingInfo::fUpdate()
{
    std::lock_guard lock(mLock);
    if (!mReader)
    {
        return;
    }
    mReader->fAdvanceRead();
    tUser* const user = mOwner.fOwnerUser();
    // Placement needs rows and an index still at -1, so it runs once per read; later updates stop
    // here and the row keeps its position until the next refresh.
    if (!mReader->fHasRows(-1) || mLocalRowIndex != -1 || user == nullptr)
    {
        return;
    }
    mLocalPlayerId = user->fSteamId();
    mLocalRowIndex = mReader->fRowIndexOfPlayer(mLocalPlayerId);
    // Masked means the player's own board row is reused for the live value. With the variable off,
    // a player already on the board gets an inserted row as well, and the board's row stays
    // visible.
    mMasked = mLocalRowIndex != -1 && gClimbMaskExisting;
    if (mMasked)
    {
        return;
    }
    // The inserted row goes below every row with a higher score; rows run highest first.
    const s32 local = fClimbCellInt(mLocalValue);
    const s32 rows = mReader->fRowsAvailable();
    s32 index = 0;
    // Equal scores end the walk, so the player goes above them: with scores 50, 40, 40, 30 and a
    // local 40 the index is 1. If every row is higher, the index equals the row count and the
    // player comes last. A local value not set yet compares as 0.
    while (index < rows && fClimbCellInt(mReader->fData(tLeaderboard::cColumnScore, index)) > local)
    {
        ++index;
    }
    mLocalRowIndex = index;
}

void tSingleBoardClimbingInfo::fInvalidate()
{
    std::lock_guard lock(mLock);
    // Without a reader the queries give empty results and fUpdate does nothing, so the old row
    // index is not used. The epoch time makes the board stale, and the next rise creates a new
    // reader and reads.
    mReader.fRelease();
    mRefreshTime = Time::fEpoch();
}

tDataValue tSingleBoardClimbingInfo::fCell(s32 column, s32 row) const
{
    std::lock_guard lock(mLock);
    return fCellLocked(column, row);
}

// The caller must hold mLock. Rows other than the player's come from the reader; the player's row
// is put together here from the live user and value.
tDataValue tSingleBoardClimbingInfo::fCellLocked(s32 column, s32 row) const
{
    tUser* const user = mOwner.fOwnerUser();
    if (!mReader || mReader->fIsReading() || user == nullptr)
    {
        return {};
    }
    if (row != mLocalRowIndex)
    {
        s32 readerRow = row;
        // An inserted row pushes the reader's rows below it down by one: with the player at 3,
        // rows 0 to 2 map straight across and row 4 reads reader row 3. The unsigned comparison
        // turns an index of -1 into the largest value, so nothing is shifted before the player is
        // placed.
        if (!mMasked && static_cast<u32>(row) > static_cast<u32>(mLocalRowIndex))
        {
            readerRow = row - 1;
        }
        return mReader->fData(column, readerRow);
    }
    // The player's rank cell is 0 whether the row is masked or inserted; the reader's old rank is
    // not shown.
    if (column == 0)
    {
        return fClimbIntValue(0);
    }
    if (column == 1)
    {
        const tLocalizedString& tag = user->fGamerTag();
        tDataValue name;
        name.fSetWideString(tag.fCStr(), tag.fLength() + 1);
        return name;
    }
    // An inserted row has no score on the board, so 0 stands in for it. The value function
    // combines this with the live value according to the board's aggregation; with no function
    // set, the live value is shown alone.
    const tDataValue boardValue =
        mMasked ? mReader->fData(tLeaderboard::cColumnScore, row) : fClimbIntValue(0);
    const tClimbingValueFunction function = fClimbingValueFunction();
    if (function == nullptr)
    {
        return mLocalValue;
    }
    tLeaderboardBoardTable* const table = tLeaderboard::fBoardTable();
    const tStringPtr aggregation =
        table != nullptr ? table->fRankingStatAggregation(mBoardId) : tStringPtr("");
    return function(fClimbingValueContext(), aggregation, boardValue, mLocalValue);
}

s32 tSingleBoardClimbingInfo::fRowsCount() const
{
    std::lock_guard lock(mLock);
    if (!mReader || mReader->fIsReading())
    {
        return 0;
    }
    // An inserted row adds one to the count: 100 rows read give 101 when unmasked and 100 when
    // masked.
    return mReader->fRowsAvailable() + (mMasked ? 0 : 1);
}

s32 tSingleBoardClimbingInfo::fLocalPlayerRowIndex() const
{
    std::lock_guard lock(mLock);
    if (!mReader || mReader->fIsReading())
    {
        // This 0 is also the index of a player in the top row; fRowsCount, which is 0 in this
        // state, tells the two apart.
        return 0;
    }
    return mLocalRowIndex;
}

tLocalizedString tSingleBoardClimbingInfo::fCellValue(s32 column, s32 row) const
{
    return fCell(column, row).fToWideText();
}

tLocalizedString tSingleBoardClimbingInfo::fBoardDisplayName() const
{
    tLeaderboardBoardTable* const table = tLeaderboard::fBoardTable();
    if (table == nullptr)
    {
        return {};
    }
    return tLocMgr::fInstance().fLocString(table->fBoardLocId(mBoardId));
}

tLocalizedString tSingleBoardClimbingInfo::fColDisplayName(s32 column) const
{
    tLeaderboardBoardTable* const table = tLeaderboard::fBoardTable();
    if (table == nullptr)
    {
        return {};
    }
    return tLocMgr::fInstance().fLocString(table->fColumnTitleLocId(mBoardId, column));
}

void tSingleBoardClimbingInfo::fExportDataStoreClass(tFuiDataStore& store)
{
    using tTextFunction = tDataStoreFunction::tTextFunction;
    using tIntFunction = tDataStoreFunction::tIntFunction;
    // The store passes the instance as an untyped pointer, so whatever is bound under this class
    // name must point to a tSingleBoardClimbingInfo itself.
    const auto board = [](void* instance) -> tSingleBoardClimbingInfo&
    { return *static_cast<tSingleBoardClimbingInfo*>(instance); };
    store.fRegisterClass(cDataStoreClassName)
        .fAddFunction({"BoardDisplayName", tTextFunction([board](void* i, tFuiFunctionArgs&)
                                                         { return board(i).fBoardDisplayName(); })})
        .fAddFunction(
            {"ColDisplayName", tTextFunction([board](void* i, tFuiFunctionArgs& args)
                                             { return board(i).fColDisplayName(args.fNextInt()); })})
        .fAddFunction({"CellValue", tTextFunction(
                                        [board](void* i, tFuiFunctionArgs& args)
                                        {
                                            // The column is taken in a statement of its own
                                            // because C++ does not fix the order in which function
                                            // arguments are evaluated; two fNextInt calls in one
                                            // argument list could swap column and row.
                                            const s32 column = args.fNextInt();
                                            return board(i).fCellValue(column, args.fNextInt());
                                        })})
        .fAddFunction({"RowsCount",
                       tIntFunction([board](void* i, tFuiFunctionArgs&) { return board(i).fRowsCount(); })})
        .fAddFunction({"LocalPlayerRowIndex", tIntFunction([board](void* i, tFuiFunctionArgs&)
                                                           { return board(i).fLocalPlayerRowIndex(); })});
}

// Display ---------------------------------------------------------------------------------------

tPlayerClimbingDisplay::tPlayerClimbingDisplay(tSessionStats* owner, tSteamServices* services)
    : tSessionStatsListener(owner), mServices(services),
      mRecentCapacity(static_cast<u32>(gClimbRecentHistory.mValue))
{
    // The size is fixed at construction; changing the history variable later affects only displays
    // created afterwards.
    mRecent.resize(mRecentCapacity);
}

tPlayerClimbingDisplay::~tPlayerClimbingDisplay() = default;

void tPlayerClimbingDisplay::fSetClock(tClimbingClock clock) noexcept
{
    gClimbClock = clock != nullptr ? clock : &fClimbSystemClock;
}

Time::tDateTime tPlayerClimbingDisplay::fNow()
{
    return Time::tDateTime::fFromUtcClock(gClimbClock());
}

tUser* tPlayerClimbingDisplay::fOwnerUser() const
{
    return mOwner != nullptr ? mOwner->fUser() : nullptr;
}

tUser* tPlayerClimbingDisplay::fLocalUser() const
{
    tUser* const user = fOwnerUser();
    // A remote owner counts as no user, which turns off updates, stat changes and board selection
    // for that display.
    return user != nullptr && user->fIsLocal() ? user : nullptr;
}

void tPlayerClimbingDisplay::fSetBoards(const std::vector<tStringPtr>& boardIds)
{
    // The new boards start over with their own random first delay. mCurrentBoard is not reset, so
    // the methods that use it check it against the present size first.
    mBoards.clear();
    for (const tStringPtr& id : boardIds)
    {
        mBoards.emplace_back(new tSingleBoardClimbingInfo(*this, id));
    }
}

void tPlayerClimbingDisplay::fOnStatChanged(const tStatChange& change)
{
    if (fLocalUser() == nullptr)
    {
        return;
    }
    for (const tSingleBoardClimbingInfoPtr& board : mBoards)
    {
        board->fOnStatChanged(change);
    }
}

void tPlayerClimbingDisplay::fUpdate()
{
    if (fLocalUser() == nullptr)
    {
        return;
    }
    for (const tSingleBoardClimbingInfoPtr& board : mBoards)
    {
        board->fUpdate();
    }
}

bool tPlayerClimbingDisplay::fIsRecent(const tStringPtr& boardId) const
{
    // Slots fill from 0 upwards, so the first mRecentCount entries are the used ones, also after
    // the ring has wrapped.
    for (u32 i = 0; i < mRecentCount; ++i)
    {
        if (mRecent[i] == boardId)
        {
            return true;
        }
    }
    return false;
}

void tPlayerClimbingDisplay::fAddRecentBoard(const tStringPtr& boardId)
{
    // A capacity of 0 turns the history off; without this exit the modulo below would divide by
    // zero.
    if (mRecentCapacity == 0)
    {
        return;
    }
    mRecent[mRecentWrite] = boardId;
    // The oldest entry is overwritten once the ring is full: with a capacity of 3, adding A, B, C
    // and D leaves D, B, C. A board added twice takes two slots.
    mRecentWrite = (mRecentWrite + 1) % mRecentCapacity;
    if (mRecentCount < mRecentCapacity)
    {
        ++mRecentCount;
    }
}

bool tPlayerClimbingDisplay::fAdvanceNextBoard()
{
    if (fLocalUser() == nullptr || mBoards.empty())
    {
        return false;
    }
    const s32 count = static_cast<s32>(mBoards.size());
    const bool hasCurrent = mCurrentBoard >= 0 && mCurrentBoard < count;
    const s32 first = hasCurrent ? (mCurrentBoard + 1) % count : 0;
    // The current board is left out of the round: with 4 boards and current 2, the visits go to 3,
    // 0 and 1. A single board that is already current gives no visits and the result false.
    const s32 visits = hasCurrent ? count - 1 : count;
    for (s32 visit = 0; visit < visits; ++visit)
    {
        const s32 index = (first + visit) % count;
        const tSingleBoardClimbingInfo& board = *mBoards[static_cast<std::size_t>(index)];
        if (board.fIsReady() && !fIsRecent(board.fBoardId()))
        {
            // Choosing a board does not make it recent; that takes a separate call to
            // fAddRecentBoard. When no board qualifies, the current one stays as it is.
            mCurrentBoard = index;
            return true;
        }
    }
    return false;
}

bool tPlayerClimbingDisplay::fCurrentBoardReady()
{
    if (fLocalUser() == nullptr || mBoards.empty())
    {
        return false;
    }
    if (mCurrentBoard >= 0 && static_cast<std::size_t>(mCurrentBoard) < mBoards.size())
    {
        return mBoards[static_cast<std::size_t>(mCurrentBoard)]->fIsReady();
    }
    // With no valid current board this call only picks one and still answers false; the next call
    // reports whether the picked board is ready.
    fAdvanceNextBoard();
    return false;
}

tStringPtr tPlayerClimbingDisplay::fCurrentBoardId() const
{
    if (fLocalUser() == nullptr || mCurrentBoard < 0 ||
        static_cast<std::size_t>(mCurrentBoard) >= mBoards.size())
    {
        return tStringPtr("");
    }
    return mBoards[static_cast<std::size_t>(mCurrentBoard)]->fBoardId();
}

tSingleBoardClimbingInfo* tPlayerClimbingDisplay::fForLocalPlayerBoard(const tStringPtr& boardId) const
{
    // Unlike the selection methods, this search does not ask for a local user. The first match
    // wins, and the pointer carries no reference of its own, so it should not be kept across
    // fSetBoards.
    for (const tSingleBoardClimbingInfoPtr& board : mBoards)
    {
        if (board->fBoardId() == boardId)
        {
            return board.fGetRawPtr();
        }
    }
    return nullptr;
}
} // namespace Ekr
