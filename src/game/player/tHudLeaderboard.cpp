/*
 * Backs the leaderboard screen: it keeps the chosen group, board, filter and page, starts the
 * reads and answers titles and cells as text. fSetTables must come first, since the boards of the
 * current group are listed from those tables and mBoardIndex points into that list. A read puts a
 * new tLeaderboard in place and raises mReading; fUpdate then has to be called until the rows are
 * ready or the read has failed, and either outcome sets mDataReady. fExportFuiInterface offers all
 * this to the user interface by function name, on the single shared instance.
 */
#include "game/player/tHudLeaderboard.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/ui/FuiServices.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "engine/user/tUser.hpp"

#include <algorithm>
#include <cstring>

namespace Gav
{
using namespace Ekr;

namespace
{
// Read once, when the shared instance is built; a later change of the variable does not reach
// mRowsPerRead.
tDevVarS32 gMaxMaxRows("Gameplay_Stats_Leaderboards_MaxMaxRows", 100);

tLocalizedString fLoc(const tStringPtr& id)
{
    // An empty id is answered here and never reaches the localisation lookup.
    return id.fEmpty() ? tLocalizedString::fEmptyString() : tLocMgr::fInstance().fLocString(id);
}
} // namespace

// The setting is raised to at least 0 before it becomes unsigned, because -1 would otherwise turn
// into 4294967295 and end up as the largest page. The upper limit is cMostRowsPerRead.
tHudLeaderboard::tHudLeaderboard()
    : mRowsPerRead(std::min<u32>(static_cast<u32>(std::max(gMaxMaxRows.mValue, 0)), cMostRowsPerRead))
{
}

tHudLeaderboard& tHudLeaderboard::fInstance()
{
    // Built on the first call and never deleted, so the address registered with the data store
    // stays valid until the process ends.
    static tHudLeaderboard* const instance = new tHudLeaderboard();
    return *instance;
}

// Keeps the two pointers without copying the tables, so they must stay alive until others are set.
// The list of boards is rebuilt at once because its names come from them. The group and board
// indices stay as they were, which is why the readers test mBoardIndex against the list.
void tHudLeaderboard::fSetTables(const lip::tDataTable* boards, const lip::tDataTable* groups)
{
    mBoardTable = boards;
    mGroupTable = groups;
    fRebuildBoards();
}

tStringPtr tHudLeaderboard::fBoardCell(const tStringPtr& board, const char* column) const
{
    // A missing table and an unknown board both end as row -1 and give an empty string, which
    // callers take as "no value".
    const s32 row = mBoardTable != nullptr ? mBoardTable->fRowIndex(board) : -1;
    return row >= 0 ? mBoardTable->fReadString(row, mBoardTable->fColIndex(tStringPtr(column))) : tStringPtr();
}

tStringPtr tHudLeaderboard::fGroupName(s32 group) const
{
    // The sign is tested before the cast, so a negative group cannot pass as a large row number.
    // An empty name tells the callers that there is no such group.
    return mGroupTable != nullptr && group >= 0 && static_cast<u32>(group) < mGroupTable->fRowCount()
               ? mGroupTable->fRowName(static_cast<u32>(group))
               : tStringPtr();
}

tStringPtr tHudLeaderboard::fBoard() const
{
    // The index can lie past the end after the list was rebuilt for a group with fewer boards; the
    // answer is then empty.
    return mBoardIndex < mBoards.size() ? mBoards[mBoardIndex] : tStringPtr();
}

void tHudLeaderboard::fRebuildBoards()
{
    // Cleared before the checks, so without a table or a group the list is empty and the read
    // calls, which test the index against it, start nothing.
    mBoards.clear();
    const tStringPtr group = fGroupName(static_cast<s32>(mGroupIndex));
    if (mBoardTable == nullptr || group.fEmpty())
    {
        return;
    }
    const s32 column = mBoardTable->fColIndex(tStringPtr("Group"));
    for (u32 row = 0; row < mBoardTable->fRowCount() && column >= 0; ++row)
    {
        // Boards are added in table order. fBoardTitle counts the matching rows in that same
        // order, so position n means the same board in both.
        if (mBoardTable->fReadString(static_cast<s32>(row), column) == group)
        {
            mBoards.push_back(mBoardTable->fRowName(row));
        }
    }
}

// Starts reading the page at mFirstRow. The callers have already made sure of a user and a valid
// board and have moved mFirstRow. The page is read by rank whatever the filter is. Returns 1, the
// sign that a read was started.
s32 tHudLeaderboard::fReadPage(tUser* user)
{
    // Each page gets a new leaderboard object, from mMaker when one is set, so no state of the
    // previous read carries over.
    mLeaderboard = mMaker ? mMaker() : tLeaderboardPtr(new tLeaderboard());
    mLeaderboard->fSelectBoard(fBoard());
    mLeaderboard->fReadByRank(user, static_cast<s32>(mFirstRow), static_cast<s32>(mRowsPerRead));
    // The two flags change together: the old data no longer counts as ready, and fUpdate starts to
    // advance the new read.
    mDataReady = false;
    mReading = true;
    return 1;
}

// Turns decimal text with an optional leading plus into an id. Empty text, a lone plus, any other
// character and a number beyond 64 bits all give 0.
u64 tHudLeaderboard::fParseUserId(std::string_view text) noexcept
{
    if (!text.empty() && text.front() == '+')
    {
        text.remove_prefix(1);
    }
    if (text.empty())
    {
        return 0;
    }
    u64 value = 0;
    for (const char c : text)
    {
        if (c < '0' || c > '9')
        {
            return 0;
        }
        const u64 digit = static_cast<u64>(c - '0');
        // Tests before multiplying, because the product itself could wrap. The largest value is
        // 18446744073709551615: after 1844674407370955161 a last digit of 5 still fits, while for
        // 6 the limit drops to 1844674407370955160 and the text is refused.
        if (value > (~0ull - digit) / 10)
        {
            return 0;
        }
        value = value * 10 + digit;
    }
    return value;
}

// Builds the id list for a clan read, at most cMostRowsPerRead long and in the order of the
// members.
std::vector<u64> tHudLeaderboard::fClanUserIds(const std::vector<std::string>& members, u64 own)
{
    std::vector<u64> ids;
    for (const std::string& member : members)
    {
        if (ids.size() == cMostRowsPerRead)
        {
            break;
        }
        ids.push_back(fParseUserId(member));
    }
    // Adds the user's own id when the members do not include it and there is room, so the user
    // appears beside the clan. An empty member list thus becomes a list of just the user.
    if (ids.size() < cMostRowsPerRead && std::find(ids.begin(), ids.end(), own) == ids.end())
    {
        ids.push_back(own);
    }
    return ids;
}

// Starts a read from the beginning with the current filter. The result is 1 for the overall view
// alone; the friends, around-user and clan reads also start but return 0, so a caller must not
// take 0 as a failure.
s32 tHudLeaderboard::fRead()
{
    tUser* const user = mUserSource ? mUserSource() : nullptr;
    // Without a user or a board nothing changes, and the rows already shown stay.
    if (user == nullptr || mBoardIndex >= mBoards.size())
    {
        return 0;
    }
    mLeaderboard = mMaker ? mMaker() : tLeaderboardPtr(new tLeaderboard());
    mLeaderboard->fSelectBoard(fBoard());
    switch (mFilter)
    {
        case cFilterFriends:
            mLeaderboard->fReadByFriends(user, 0);
            break;
        case cFilterAroundUser:
            mLeaderboard->fReadByRankAround(user, static_cast<s32>(mRowsPerRead));
            break;
        case cFilterOverall:
            mLeaderboard->fReadByRank(user, 0, static_cast<s32>(mRowsPerRead));
            break;
        case cFilterClan:
        {
            // Without a clan source the member list is empty, and the read covers the user alone.
            const std::vector<u64> ids =
                fClanUserIds(mClanSource ? mClanSource() : std::vector<std::string>(), user->fInfo().mUserId);
            mLeaderboard->fReadByUsers(user, ids.data(), static_cast<u32>(ids.size()));
            break;
        }
        default:
            return 0;
    }
    // Paging starts over from the first row, because the offset belonged to the rows read before.
    mFirstRow = 0;
    mDataReady = false;
    mReading = true;
    return mFilter == cFilterOverall ? 1 : 0;
}

s32 tHudLeaderboard::fReadUp()
{
    tUser* const user = mUserSource ? mUserSource() : nullptr;
    if (user == nullptr || mBoardIndex >= mBoards.size() || mFirstRow == 0)
    {
        return 0;
    }
    // Goes back one page and stops at row 0, since the unsigned subtraction would wrap. With 100
    // rows a page, 250 becomes 150 and 50 becomes 0.
    mFirstRow = mRowsPerRead >= mFirstRow ? 0 : mFirstRow - mRowsPerRead;
    return fReadPage(user);
}

// Moves one page forward if rows are left there. With 250 rows in all and 100 a page, the first
// row goes from 0 to 100 to 200, and the next call returns 0. While no total is known it counts as
// 0, so there is no next page.
s32 tHudLeaderboard::fReadDown()
{
    tUser* const user = mUserSource ? mUserSource() : nullptr;
    // The sum is formed in 64 bits so that a large offset plus a page cannot wrap and look small.
    if (user == nullptr || mBoardIndex >= mBoards.size() ||
        static_cast<u64>(mFirstRow) + mRowsPerRead >= static_cast<u64>(static_cast<u32>(fRowsTotal())))
    {
        return 0;
    }
    mFirstRow += mRowsPerRead;
    return fReadPage(user);
}

s32 tHudLeaderboard::fReadTop()
{
    tUser* const user = mUserSource ? mUserSource() : nullptr;
    // Already being at the top returns 0 without reading the same page again.
    if (user == nullptr || mBoardIndex >= mBoards.size() || mFirstRow == 0)
    {
        return 0;
    }
    mFirstRow = 0;
    return fReadPage(user);
}

s32 tHudLeaderboard::fReadBottom()
{
    tUser* const user = mUserSource ? mUserSource() : nullptr;
    if (user == nullptr || mBoardIndex >= mBoards.size())
    {
        return 0;
    }
    const u32 total = static_cast<u32>(fRowsTotal());
    // The last full page, not a multiple of the page size: 250 rows with 100 a page give 150.
    // Taking the smaller of the two keeps the subtraction from going below 0, so 40 rows give 0.
    const u32 target = total - std::min(total, mRowsPerRead);
    // Paging down can stop beyond this point, at 200 in the same example; that already shows the
    // end, so nothing is read.
    if (mFirstRow >= target)
    {
        return 0;
    }
    mFirstRow = target;
    return fReadPage(user);
}

// Advances a running read by one step per call and does nothing when none is running.
void tHudLeaderboard::fUpdate()
{
    if (!mLeaderboard || !mReading)
    {
        return;
    }
    // Tested before the read is advanced, so rows that become ready during this call's step are
    // announced by the next call.
    if (mLeaderboard->fState() == tLeaderboard::cStateRowsReady)
    {
        mDataReady = true;
        mReading = false;
        return;
    }
    mLeaderboard->fAdvanceRead();
    if (mLeaderboard->fState() == cStateFailed)
    {
        // A failed read also counts as ready, which ends the wait; the screen has to ask "Failed"
        // to tell the two outcomes apart.
        mDataReady = true;
        mReading = false;
    }
}

void tHudLeaderboard::fChangeLeaderboardLeft() noexcept
{
    if (mBoards.empty())
    {
        return;
    }
    // Wraps from the first board to the last and also brings an index past the end back to the
    // last. With four boards, 0 and 9 both become 3, and 2 becomes 1.
    mBoardIndex = mBoardIndex == 0 || mBoardIndex > mBoards.size() ? static_cast<u32>(mBoards.size() - 1) : mBoardIndex - 1;
    // The remembered total belongs to the board being left. Only the selection changes here; new
    // rows need a new read.
    mTotalRows = 0;
}

void tHudLeaderboard::fChangeLeaderboardRight() noexcept
{
    if (mBoards.empty())
    {
        return;
    }
    // The last board and any index past the end both go on to 0.
    mBoardIndex = mBoardIndex + 1 >= mBoards.size() ? 0 : mBoardIndex + 1;
    mTotalRows = 0;
}

// Selects a board of the current group together with its filter and page size, without reading. An
// index outside the list, or a board the table does not have, leaves everything as it was.
void tHudLeaderboard::fSetBoard(u32 index, s32 filter, u32 rows)
{
    if (index >= mBoards.size() || mBoardTable == nullptr || mBoardTable->fRowIndex(mBoards[index]) < 0)
    {
        return;
    }
    mTotalRows = 0;
    mBoardIndex = index;
    // A filter outside 0 to 3 falls back to the overall view, so the switch in fRead finds a case
    // for it.
    mFilter = filter >= 0 && filter < 4 ? filter : cFilterOverall;
    mRowsPerRead = std::min(rows, cMostRowsPerRead);
}

void tHudLeaderboard::fSetGroup(u32 index)
{
    if (index >= static_cast<u32>(fGroupCount()))
    {
        return;
    }
    // The board index is not touched, although it now points into another list; a caller that
    // wants a certain board selects it afterwards, as fChangeBoardByName does.
    mGroupIndex = index;
    fRebuildBoards();
}

void tHudLeaderboard::fChangeBoardByName(const tStringPtr& board)
{
    static tDevVarEnum unknownBoard(cUnknownBoardReport, cFuiErrorWarning, fFuiErrorLevels());
    static tDevVarEnum unknownGroup(cUnknownGroupReport, cFuiErrorWarning, fFuiErrorLevels());
    static_cast<void>(unknownBoard);
    static_cast<void>(unknownGroup);
    const tStringPtr group = fBoardCell(board, "Group");
    const s32 groupRow = mGroupTable != nullptr && !group.fEmpty() ? mGroupTable->fRowIndex(group) : -1;
    // Everything is checked before anything changes, so an unknown board, or one whose group has
    // no row, keeps the current selection.
    if (mBoardTable == nullptr || mBoardTable->fRowIndex(board) < 0 || groupRow < 0)
    {
        return;
    }
    // The group has to come first: it rebuilds mBoards, and the search below looks for the board
    // in that new list.
    fSetGroup(static_cast<u32>(groupRow));
    const auto at = std::find(mBoards.begin(), mBoards.end(), board);
    if (at != mBoards.end())
    {
        fSetBoard(static_cast<u32>(at - mBoards.begin()), mFilter, mRowsPerRead);
    }
}

s32 tHudLeaderboard::fGroupCount() const noexcept
{
    return mGroupTable != nullptr ? static_cast<s32>(mGroupTable->fRowCount()) : 0;
}

tLocalizedString tHudLeaderboard::fGroupTitle(s32 group) const
{
    const tStringPtr name = fGroupName(group);
    if (name.fEmpty())
    {
        return tLocalizedString::fEmptyString();
    }
    return fLoc(mGroupTable->fReadString(group, mGroupTable->fColIndex(tStringPtr("GroupTitleLocId"))));
}

// Counts in the table itself rather than in mBoards, so it answers for groups that are not
// selected.
s32 tHudLeaderboard::fBoardCount(s32 group) const
{
    const tStringPtr name = fGroupName(group);
    if (name.fEmpty() || mBoardTable == nullptr)
    {
        return 0;
    }
    const s32 column = mBoardTable->fColIndex(tStringPtr("Group"));
    s32 count = 0;
    for (u32 row = 0; row < mBoardTable->fRowCount() && column >= 0; ++row)
    {
        count += mBoardTable->fReadString(static_cast<s32>(row), column) == name ? 1 : 0;
    }
    return count;
}

tLocalizedString tHudLeaderboard::fBoardTitle(s32 group, s32 board) const
{
    const tStringPtr name = fGroupName(group);
    const s32 column = mBoardTable != nullptr ? mBoardTable->fColIndex(tStringPtr("Group")) : -1;
    s32 seen = 0;
    for (u32 row = 0; !name.fEmpty() && column >= 0 && row < mBoardTable->fRowCount(); ++row)
    {
        // The counter moves on only for rows of this group, because the right side of the && is
        // not evaluated for the others. For rows of groups A, B, A and board 1 of A, the first row
        // makes it 1, the second is passed over and the third matches. A position that is negative
        // or too large finds nothing and gives an empty text.
        if (mBoardTable->fReadString(static_cast<s32>(row), column) == name && seen++ == board)
        {
            return fLoc(fBoardCell(mBoardTable->fRowName(row), "LeaderboardLocId"));
        }
    }
    return tLocalizedString::fEmptyString();
}

tLocalizedString tHudLeaderboard::fFilterName() const
{
    static const char* const cNames[] = {"Leaderboard_Friends_View", "Leaderboard_MyScore_View",
                                         "Leaderboard_Overall_View"};
    // The three names are in the order of the filter values 0 to 2; any other value takes the clan
    // name.
    return tLocMgr::fInstance().fLocString(
        tStringPtr(mFilter >= 0 && mFilter < 3 ? cNames[mFilter] : "Leaderboard_Clan_View"));
}

s32 tHudLeaderboard::fNumColumns() const noexcept
{
    // Rank, gamer and value: the columns exist once the current leaderboard has a board selected,
    // even while its rows are still being read.
    return mLeaderboard && !mLeaderboard->fSelectedBoard().fEmpty() ? 3 : 0;
}

tLocalizedString tHudLeaderboard::fGetColumnName(s32 column) const
{
    const tStringPtr board = fBoard();
    // Only boards with this layout have column headings. A column other than 0 and 1 gets the
    // heading of the value column.
    if (board.fEmpty() || fBoardCell(board, "Layout").fView() != "SimpleGlobal")
    {
        return tLocalizedString::fEmptyString();
    }
    return fLoc(fBoardCell(board, column == 0   ? "ColumnRankLocId"
                                  : column == 1 ? "ColumnGamerLocId"
                                                : "ColumnValueLocId"));
}

s32 tHudLeaderboard::fRowsAvailable() const noexcept
{
    // Answers 0 until the rows are ready, so the screen draws no rows of a read still under way.
    return mLeaderboard && mLeaderboard->fState() == tLeaderboard::cStateRowsReady ? mLeaderboard->fRowsAvailable() : 0;
}

// Refreshes the remembered total when rows are ready and otherwise answers the last one, so the
// total does not drop to 0 while another page is loading. A negative total counts as 0.
s32 tHudLeaderboard::fRowsTotal() noexcept
{
    if (!mLeaderboard)
    {
        return 0;
    }
    if (mLeaderboard->fState() == tLeaderboard::cStateRowsReady)
    {
        mTotalRows = static_cast<u32>(std::max(mLeaderboard->fRowsTotal(), 0));
    }
    return static_cast<s32>(mTotalRows);
}

tLocalizedString tHudLeaderboard::fDurationText(s64 seconds)
{
    return tLocalizedString::fConstructTimeString(seconds < 0 ? 0 : seconds);
}

tLocalizedString tHudLeaderboard::fGetRowCol(s32 row, s32 column) const
{
    if (!mLeaderboard)
    {
        return tLocalizedString::fEmptyString();
    }
    const tDataValue value = mLeaderboard->fData(column, row);
    const tStringPtr board = fBoard();
    // On a total time board the value column holds seconds and is shown as a duration; other cells
    // keep the text form of their value.
    if (column == 2 && !board.fEmpty() && fBoardCell(board, "RankingStatId").fView() == "SESSION_STATS_TOTAL_TIME")
    {
        s32 seconds = 0;
        // A value of another type, or one without data, leaves the seconds at 0 and shows a zero
        // duration.
        if (value.fType() == tDataValue::cInt32 && value.fPayload() != nullptr)
        {
            // The payload is plain bytes, so it is copied rather than read through a cast pointer.
            std::memcpy(&seconds, value.fPayload(), sizeof(seconds));
        }
        return fDurationText(seconds);
    }
    return value.fToWideText();
}

s32 tHudLeaderboard::fPlayerIndex() const
{
    tUser* const user = mUserSource ? mUserSource() : nullptr;
    // -1 means no row, used here when there is no leaderboard or no user.
    return mLeaderboard && user != nullptr ? mLeaderboard->fRowIndexOfPlayer(user->fInfo().mUserId) : -1;
}

s32 tHudLeaderboard::fHeroLevelBoardCount(s32 hero, s32 level) const
{
    return mHeroLevelBoards ? static_cast<s32>(mHeroLevelBoards(hero, level).size()) : 0;
}

// Finds the first board of the hero and level whose id contains both one of three fixed words and
// the given name. An id "Coop_Hill" matches the name "Hill", while "Daily_Hill" does not because
// it has none of the words. An empty name is contained in every id, so the first board of a
// fitting kind is returned.
std::string tHudLeaderboard::fHeroLevelBoardName(s32 hero, s32 level, std::string_view name) const
{
    if (!mHeroLevelBoards)
    {
        return {};
    }
    for (const tStringPtr& board : mHeroLevelBoards(hero, level))
    {
        const std::string_view id = board.fView();
        const bool kind = id.find("Campaign") != std::string_view::npos ||
                          id.find("Coop") != std::string_view::npos ||
                          id.find("Side_Mission_Survival") != std::string_view::npos;
        if (kind && id.find(name) != std::string_view::npos)
        {
            return std::string(id);
        }
    }
    return {};
}

void tHudLeaderboard::fShowGamerCard(s32 row) const
{
    tUser* const user = mUserSource ? mUserSource() : nullptr;
    const u64 shown = mLeaderboard && user != nullptr ? mLeaderboard->fRowPlayerId(row) : 0;
    // An id of 0 stands for no player, and then no profile is opened.
    if (shown != 0)
    {
        user->fShowPlayerProfile(nullptr, shown);
    }
}

void tHudLeaderboard::fExportFuiInterface()
{
    using tInt = tDataStoreFunction::tIntFunction;
    using tText = tDataStoreFunction::tTextFunction;
    using tString = tDataStoreFunction::tStringFunction;
    using tVoid = tDataStoreFunction::tVoidFunction;
    // The data store hands the instance back as an untyped pointer, so only tHudLeaderboard
    // objects may be registered under this class name.
    const auto self = [](void* instance) -> tHudLeaderboard& { return *static_cast<tHudLeaderboard*>(instance); };
    tFuiDataStore& store = tFuiDataStore::fInstance();
    store.fRegisterClass(cDataStoreName)
        .fAddFunction({"Update", tVoid([self](void* i, tFuiFunctionArgs&) { self(i).fUpdate(); })})
        .fAddFunction({"Read", tInt([self](void* i, tFuiFunctionArgs&) { return self(i).fRead(); })})
        .fAddFunction({"ReadUp", tInt([self](void* i, tFuiFunctionArgs&) { return self(i).fReadUp(); })})
        .fAddFunction({"ReadDown", tInt([self](void* i, tFuiFunctionArgs&) { return self(i).fReadDown(); })})
        .fAddFunction({"ReadTop", tInt([self](void* i, tFuiFunctionArgs&) { return self(i).fReadTop(); })})
        .fAddFunction({"ReadBottom", tInt([self](void* i, tFuiFunctionArgs&) { return self(i).fReadBottom(); })})
        .fAddFunction({"ChangeFilter", tInt([self](void* i, tFuiFunctionArgs&) { self(i).fChangeFilter(); return 0; })})
        .fAddFunction({"ChangeFilterByFlag", tInt([self](void* i, tFuiFunctionArgs& a)
                                                  { self(i).fChangeFilterByFlag(a.fNextInt()); return 0; })})
        .fAddFunction({"ChangeLeaderboardLeft",
                       tInt([self](void* i, tFuiFunctionArgs&) { self(i).fChangeLeaderboardLeft(); return 0; })})
        .fAddFunction({"ChangeLeaderboardRight",
                       tInt([self](void* i, tFuiFunctionArgs&) { self(i).fChangeLeaderboardRight(); return 0; })})
        .fAddFunction({"ChangeBoardIndex", tInt([self](void* i, tFuiFunctionArgs& a)
                                                {
                                                    tHudLeaderboard& board = self(i);
                                                    // Changes the board alone, by passing the current
                                                    // filter and page size back in. A negative number
                                                    // from the caller becomes a very large index and is
                                                    // turned away by the range check.
                                                    board.fSetBoard(static_cast<u32>(a.fNextInt()), board.mFilter,
                                                                    board.mRowsPerRead);
                                                    return 0;
                                                })})
        .fAddFunction({"ChangeGroupIndex", tInt([self](void* i, tFuiFunctionArgs& a)
                                                { self(i).fSetGroup(static_cast<u32>(a.fNextInt())); return 0; })})
        .fAddFunction({"ChangeBoardByName", tInt([self](void* i, tFuiFunctionArgs& a)
                                                 { self(i).fChangeBoardByName(tStringPtr(a.fNextString())); return 0; })})
        .fAddFunction({"DataReady", tInt([self](void* i, tFuiFunctionArgs&) { return self(i).mDataReady ? 1 : 0; })})
        .fAddFunction({"Failed", tInt([self](void* i, tFuiFunctionArgs&) { return self(i).fFailed() ? 1 : 0; })})
        .fAddFunction({"OnPlayerQuit", tInt([self](void* i, tFuiFunctionArgs&) { self(i).mFilter = 0; return 0; })})
        .fAddFunction({"GroupCount", tInt([self](void* i, tFuiFunctionArgs&) { return self(i).fGroupCount(); })})
        .fAddFunction({"GroupTitle", tText([self](void* i, tFuiFunctionArgs& a) { return self(i).fGroupTitle(a.fNextInt()); })})
        .fAddFunction({"BoardCount", tInt([self](void* i, tFuiFunctionArgs& a) { return self(i).fBoardCount(a.fNextInt()); })})
        .fAddFunction({"BoardTitle", tText([self](void* i, tFuiFunctionArgs& a)
                                           {
                                               // Each call of fNextInt takes the next argument, and
                                               // C++ does not fix the order in which the arguments
                                               // of a call are evaluated. Reading the group first
                                               // in its own statement keeps group and board from
                                               // being swapped.
                                               const s32 group = a.fNextInt();
                                               return self(i).fBoardTitle(group, a.fNextInt());
                                           })})
        .fAddFunction({"FilterName", tText([self](void* i, tFuiFunctionArgs&) { return self(i).fFilterName(); })})
        .fAddFunction({"NumColumns", tInt([self](void* i, tFuiFunctionArgs&) { return self(i).fNumColumns(); })})
        .fAddFunction({"GetColumnName", tText([self](void* i, tFuiFunctionArgs& a)
                                              { return self(i).fGetColumnName(a.fNextInt()); })})
        .fAddFunction(
            {"RowsAvailable", tInt([self](void* i, tFuiFunctionArgs&) { return self(i).fRowsAvailable(); })})
        .fAddFunction(
            {"RowsTotal", tInt([self](void* i, tFuiFunctionArgs&) { return self(i).fRowsTotal(); })})
        .fAddFunction({"GetRowCol", tText(
                                        [self](void* i, tFuiFunctionArgs& a)
                                        {
                                            // The row comes first in the argument list, so it is
                                            // taken before the column.
                                            const s32 row = a.fNextInt();
                                            return self(i).fGetRowCol(row, a.fNextInt());
                                        })})
        .fAddFunction(
            {"PlayerIndex", tInt([self](void* i, tFuiFunctionArgs&) { return self(i).fPlayerIndex(); })})
        .fAddFunction({"ShowGamerCardUI", tInt(
                                              [self](void* i, tFuiFunctionArgs& a)
                                              {
                                                  self(i).fShowGamerCard(a.fNextInt());
                                                  return 0;
                                              })})
        .fAddFunction({"HeroLevelBoardCount", tInt(
                                                  [self](void* i, tFuiFunctionArgs& a)
                                                  {
                                                      const s32 hero = a.fNextInt();
                                                      return self(i).fHeroLevelBoardCount(hero, a.fNextInt());
                                                  })})
        .fAddFunction({"HeroLevelBoardName", tString(
                                                 [self](void* i, tFuiFunctionArgs& a)
                                                 {
                                                     const s32 hero = a.fNextInt();
                                                     // Hero and level are taken in two statements of
                                                     // their own, which leaves the name as the one
                                                     // argument still to be read in the call.
                                                     const s32 level = a.fNextInt();
                                                     return self(i).fHeroLevelBoardName(hero, level,
                                                                                        a.fNextString());
                                                 })});
    // Ties the single instance to the class registered above. The store receives its address,
    // which stays valid because the instance is never deleted.
    store.fRegisterInstance(cInstanceName, cDataStoreName, &fInstance());
}
} // namespace Gav
