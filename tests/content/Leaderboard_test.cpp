/*
 * Checks leaderboard reads and the climbing display against Steam's test controls, from the range
 * a read asks for to the cells that scripts and the UI layer get back. The base fixture sets up
 * the services and a table of three boards; a read started on a reader needs the services to be
 * ticked before its result can be taken. The climbing tests add a local user and a clock set by
 * hand, raise statistic changes, settle the requests and examine the placed rows. Board table,
 * clock and value function are shared by all tests, so the fixtures' destructors clear them.
 */
#include "ContentDepot.hpp"

#include "engine/app/steam/tClimbingDisplayUi.hpp"
#include "engine/app/steam/tLeaderboard.hpp"
#include "engine/app/steam/tPlayerClimbingDisplay.hpp"
#include "engine/app/steam/tSteamServices.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/script/tScriptFunction.hpp"
#include "engine/script/tScriptVm.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "engine/user/tUser.hpp"
#include "platform/steam/SteamClient.hpp"
#include "support/TestTime.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

namespace Ekr::Testing
{
namespace
{
namespace Steam = Platform::Steam;

// Waves is ranked by a statistic of another name, WavesWon, which the climbing tests raise. Kills
// differs in layout and aggregation, and no column holds a Steam leaderboard id, which the column
// title test relies on.
constexpr const char* cBoardTable =
    "[table Boards]\n"
    "row | Layout:s | LeaderboardLocId:s | ColumnGamerLocId:s | ColumnRankLocId:s | "
    "ColumnValueLocId:s | RankingStatId:s | RankingStatAggregation:s\n"
    "Waves | SimpleGlobal | Lb_Waves | Col_Gamer | Col_Rank | Col_Value | WavesWon | Max\n"
    "Kills | Grid | Lb_Kills | Col_Gamer | Col_Rank | Col_Value | Kills | Sum\n"
    "Gold | SimpleGlobal | Lb_Gold | Col_Gamer | Col_Rank | Col_Value | Gold | Max\n";

// Reads a cell as s32. A wrong type is recorded as a failure but does not stop the test, and a
// null payload gives 0, so an expected 0 is told from an empty cell only by the type check.
s32 fBoardCellInt(const tDataValue& value)
{
    EXPECT_EQ(value.fType(), tDataValue::cInt32);
    s32 result = 0;
    if (value.fPayload() != nullptr)
    {
        std::memcpy(&result, value.fPayload(), sizeof(result));
    }
    return result;
}

std::u16string fBoardCellWide(const tDataValue& value)
{
    EXPECT_EQ(value.fType(), tDataValue::cWideString);
    const std::u16string_view text = value.fToWideText().fView();
    return std::u16string(text.substr(0, text.find(u'\0')));
}

class Leaderboards : public tContentDepot
{
protected:
    // Clears the environment variable and the Steam test state before fInit, so that nothing set
    // by an earlier test reaches the services. EXPECT is used because gtest's ASSERT macros return
    // from the function and cannot be used in a constructor.
    Leaderboards()
    {
        ::unsetenv(Steam::cUnavailableVariable);
        Steam::Test::fReset();
        EXPECT_TRUE(mServices.fInit());
        fWriteTable("tables/boards.tabb", cBoardTable);
        const tResourcePtr file = fQuery("tables\\boards.tabb");
        EXPECT_TRUE(fLoad(file));
        tLeaderboard::fSetBoardTable(new tLeaderboardBoardTable(file, tStringPtr("Boards")));
    }
    ~Leaderboards() override { tLeaderboard::fSetBoardTable(nullptr); }

    // Frames until the reader takes its completed read: true in the frame it does, false when the
    // read never completes. The reader is asked first each frame: the request thread may file the
    // read between any check of ours and the reader's.
    bool fPumpRead(tLeaderboard& reader)
    {
        const auto giveUp = TestSupport::fTestDeadline();
        while (TestSupport::tTestClock::now() < giveUp)
        {
            if (reader.fAdvanceRead())
            {
                return true;
            }
            mServices.fTick();
            std::this_thread::yield();
        }
        return false;
    }
    // Runs the services until nothing is queued or in flight; both are checked because a request
    // taken from the queue may still be running. Unlike fPumpRead it takes nothing from a reader,
    // so a completed read is left waiting for fAdvanceRead.
    void fPumpUntilIdle()
    {
        while (mServices.fQueuedCount() != 0 || mServices.fIsRequestInFlight())
        {
            mServices.fTick();
            std::this_thread::yield();
        }
    }

    // Declared in the base fixture, so it outlives the readers of the test bodies and the derived
    // fixture's display, which are given it.
    tSteamServices mServices;
};

TEST_F(Leaderboards, ReadsAskSteamForTheirRanges)
{
    struct tCase
    {
        const char* mRead;
        s32 mArgument;
        bool mStarts;
        Steam::Test::tDownloadCall mCall;
    };
    // Ranks are 1-based; around the user half the rows (truncated) lie above the user.
    const tCase cases[] = {
        {"rank 0..100", 100, true, {Steam::cRequestGlobal, 1, 100}},
        {"rank 0..101", 101, false, {}},
        {"rank -1 rows", -1, false, {}},
        {"around 10", 10, true, {Steam::cRequestAroundUser, -4, 5}},
        {"around 11", 11, true, {Steam::cRequestAroundUser, -4, 6}},
        {"friends from 3", 3, true, {Steam::cRequestFriends, 4, 103}},
    };
    for (const tCase& c : cases)
    {
        const tLeaderboardPtr reader(new tLeaderboard(mServices));
        reader->fSelectBoard(tStringPtr("Waves"));
        const std::size_t callsBefore = Steam::Test::fDownloadCalls().size();
        const std::string read = c.mRead;
        if (read.rfind("rank", 0) == 0)
        {
            // The start 0 becomes rank 1, so 100 asks for ranks 1 to 100, while 101 and -1 start
            // nothing.
            reader->fReadByRank(nullptr, 0, c.mArgument);
        }
        else if (read.rfind("around", 0) == 0)
        {
            // Offsets are relative to the user at 0: 10 rows run from -4 to 5, and the odd one of
            // 11 goes below, giving -4 to 6.
            reader->fReadByRankAround(nullptr, c.mArgument);
        }
        else
        {
            // A start of 3 is 0-based and becomes 4; with 100 rows the range ends at 103.
            reader->fReadByFriends(nullptr, c.mArgument);
        }
        EXPECT_EQ(reader->fIsReading(), c.mStarts) << c.mRead;
        // Pumped for refused reads too, so that a request sent by mistake would show in the call
        // count.
        fPumpUntilIdle();
        const std::vector<Steam::Test::tDownloadCall> calls = Steam::Test::fDownloadCalls();
        if (!c.mStarts)
        {
            EXPECT_EQ(calls.size(), callsBefore) << c.mRead;
            continue;
        }
        ASSERT_EQ(calls.size(), callsBefore + 1) << c.mRead;
        EXPECT_EQ(calls.back().mRequest, c.mCall.mRequest) << c.mRead;
        EXPECT_EQ(calls.back().mRangeStart, c.mCall.mRangeStart) << c.mRead;
        EXPECT_EQ(calls.back().mRangeEnd, c.mCall.mRangeEnd) << c.mRead;
    }
}

TEST_F(Leaderboards, ACompletedReadIsTakenOnceAndKeptAsTypedCells)
{
    Steam::Test::fSetPersonaName(501, "Ada");
    // The name goes in as UTF-8; the cell gives it as UTF-16 and fRowGamerName gives the same
    // UTF-8 bytes back.
    Steam::Test::fSetPersonaName(502, "Bo\xc3\xab");
    Steam::Test::fAddScore("Waves", 501, 900, {7, 8});
    Steam::Test::fAddScore("Waves", 502, 400, {});
    const tLeaderboardPtr reader(new tLeaderboard(mServices));
    reader->fReadByRank(nullptr, 0, 10);
    EXPECT_FALSE(reader->fIsReading()) << "no board selected";
    reader->fSelectBoard(tStringPtr("Waves"));
    reader->fReadByRank(nullptr, 0, 10);
    const s32 request = reader->fRequestId();
    reader->fReadByRank(nullptr, 0, 5);
    EXPECT_EQ(reader->fRequestId(), request) << "a second read while one runs is ignored";
    EXPECT_EQ(reader->fRowsAvailable(), 0);

    EXPECT_TRUE(fPumpRead(*reader));
    EXPECT_FALSE(reader->fAdvanceRead()) << "true once per read";
    ASSERT_EQ(reader->fRowsAvailable(), 2);
    EXPECT_EQ(reader->fRowsTotal(), 2);
    EXPECT_EQ(reader->fResultBoardName(), tStringPtr("Waves"));
    // fData takes the column before the row: 0 is the rank, 1 the name, 2 the score and 3 the
    // first detail.
    EXPECT_EQ(fBoardCellInt(reader->fData(0, 0)), 1);
    EXPECT_EQ(fBoardCellWide(reader->fData(1, 0)), u"Ada");
    EXPECT_EQ(fBoardCellWide(reader->fData(1, 1)), u"Bo\u00eb");
    EXPECT_EQ(fBoardCellInt(reader->fData(2, 1)), 400);
    EXPECT_EQ(fBoardCellInt(reader->fData(3, 0)), 7) << "the first detail value";
    EXPECT_FALSE(reader->fData(3, 1).fIsSet()) << "no details";
    EXPECT_FALSE(reader->fData(0, 2).fIsSet());
    EXPECT_FALSE(reader->fData(-1, 0).fIsSet());
    EXPECT_FALSE(reader->fDataById(0, 0).fIsSet());
    EXPECT_EQ(reader->fRowIndexOfPlayer(502), 1);
    EXPECT_EQ(reader->fRowIndexOfPlayer(503), -1);
    EXPECT_EQ(reader->fRowPlayerId(1), 502u);
    EXPECT_EQ(reader->fRowPlayerId(2), 0u);
    EXPECT_EQ(reader->fRowGamerName(1), "Bo\xc3\xab");
    EXPECT_EQ(reader->fRowGamerName(5), "???");

    // A new read hides the old rows until it completes.
    reader->fReadByRank(nullptr, 0, 1);
    EXPECT_TRUE(reader->fIsReading());
    EXPECT_EQ(reader->fRowsAvailable(), 0);
    EXPECT_TRUE(fPumpRead(*reader));
    EXPECT_EQ(reader->fRowsAvailable(), 1);
}

TEST_F(Leaderboards, SelectionKeepsOrHidesTheRows)
{
    Steam::Test::fAddScore("Waves", 501, 900, {});
    const tLeaderboardPtr reader(new tLeaderboard(mServices));
    reader->fSelectBoard(tStringPtr("Waves"));
    reader->fReadByRank(nullptr, 0, 10);
    ASSERT_TRUE(fPumpRead(*reader));

    reader->fSelectBoard(tStringPtr("Waves"));
    EXPECT_EQ(reader->fRowsAvailable(), 1) << "the board already selected keeps its rows";
    reader->fSelectBoard(tStringPtr("Nowhere"));
    EXPECT_EQ(reader->fSelectedBoard(), tStringPtr("Waves")) << "not a row of the table";
    EXPECT_EQ(reader->fRowsAvailable(), 1);
    reader->fSelectBoard(tStringPtr("Kills"));
    EXPECT_EQ(reader->fState(), tLeaderboard::cStateNoRows);
    EXPECT_EQ(reader->fRowsAvailable(), 0) << "another board hides them";
    EXPECT_EQ(reader->fRowIndexOfPlayer(501), -1);

    // Selection looks the name up in the table, so without one the previous board, Kills, stays
    // selected.
    tLeaderboard::fSetBoardTable(nullptr);
    reader->fSelectBoard(tStringPtr("Waves"));
    EXPECT_EQ(reader->fSelectedBoard(), tStringPtr("Kills")) << "no table, no selection";
}

// The layout decides the titles: SimpleGlobal names rank, gamer and value, with column 5 still
// titled as a value, while Grid gives empty titles although its row fills the same title cells.
TEST_F(Leaderboards, ColumnTitlesFollowTheLayout)
{
    tLeaderboardBoardTable& table = *tLeaderboard::fBoardTable();
    const tStringPtr waves("Waves");
    EXPECT_EQ(table.fColumnTitleLocId(waves, 0), tStringPtr("Col_Rank"));
    EXPECT_EQ(table.fColumnTitleLocId(waves, 1), tStringPtr("Col_Gamer"));
    EXPECT_EQ(table.fColumnTitleLocId(waves, 5), tStringPtr("Col_Value"));
    for (s32 column = 0; column < 3; ++column)
    {
        EXPECT_EQ(table.fColumnTitleLocId(tStringPtr("Kills"), column), tStringPtr("")) << column;
    }
    EXPECT_EQ(table.fRankingStatId(tStringPtr("Kills")), tStringPtr("Kills"));
    EXPECT_EQ(table.fCell(waves, tLeaderboardBoardTable::cSteamLeaderboardId), tStringPtr(""))
        << "no such column";
}

// Runs script text with the root table as "this".
bool fRunBoardScript(const std::string& source)
{
    tScriptVm& vm = tScriptVm::fInstance();
    HSQUIRRELVM sq = vm.fVm();
    // On success Squirrel leaves the compiled closure on the stack; on failure nothing is pushed,
    // so there is nothing to pop.
    if (SQ_FAILED(
            sq_compilebuffer(sq, source.c_str(), static_cast<SQInteger>(source.size()), "board.nut", SQTrue)))
    {
        return false;
    }
    // The closure must be picked up from the stack top before it is popped.
    tScriptObject main(sq, -1);
    sq_pop(sq, 1);
    return tScriptFunction(sq, vm.fRootTable().fGetObject(), main.fGetObject()).fCall();
}

// Wraps the expression in a global function, replaced on each call, because fRunBoardScript
// reports only success. If evaluation fails, the result stays at -999, which no caller expects;
// conditions are written to give 1 or 0.
s32 fEvalBoardScript(const std::string& expression)
{
    s32 result = -999;
    EXPECT_TRUE(fRunBoardScript("function __Eval() { return (" + expression + "); }")) << expression;
    tScriptFunction function(tScriptVm::fInstance().fRootTable(), "__Eval");
    EXPECT_TRUE(function.fEvaluate(result)) << expression;
    return result;
}

TEST_F(Leaderboards, ScriptsReadThroughTheLeaderboardClass)
{
    Steam::Test::fAddScore("Waves", 501, 900, {});
    tScriptVm& vm = tScriptVm::fInstance();
    vm.fReset();
    tUser::fExportScriptInterface(vm);
    tLeaderboard::fExportScriptInterface(vm);
    const tLeaderboardPtr reader(new tLeaderboard(mServices));
    const tRefCounterPtr<tUser> user(new tUser(tUserInfo{}));
    vm.fRootTable().fSetInstance("board", reader.fGetRawPtr());
    vm.fRootTable().fSetInstance("user", user.fGetRawPtr());
    ASSERT_TRUE(fRunBoardScript("board.SelectBoard(\"Waves\"); board.ReadByRank(user, 0, 10);"));
    EXPECT_EQ(fEvalBoardScript("board.AdvanceRead()"), 0);
    fPumpUntilIdle();
    // fPumpUntilIdle completed the read without taking it, so this call answers 1 and the next one
    // 0.
    EXPECT_EQ(fEvalBoardScript("board.AdvanceRead()"), 1);
    EXPECT_EQ(fEvalBoardScript("board.AdvanceRead()"), 0);
    EXPECT_EQ(fEvalBoardScript("board.RowsAvailable() * 10 + board.RowsTotal()"), 11);
    EXPECT_EQ(fEvalBoardScript("board.Data(2, 0).ToString() == \"900\" ? 1 : 0"), 1);
    EXPECT_EQ(fEvalBoardScript("board.Data(LEADER_BOARD_COLUMN_GAMER_NAME, 5).IsSet()"), 0);
    EXPECT_EQ(fEvalBoardScript("board.DataById(0, 0).IsSet()"), 0);
    // The root table was given raw pointers to the reader and the user, so it is reset before they
    // are destroyed.
    vm.fReset();
}

// Climbing ------------------------------------------------------------------------------------------

s64 gClimbNow = 1'000'000;
// A plain function, so that its address can be handed to fSetClock; it counts in seconds and moves
// on only when a test adds to gClimbNow.
s64 fClimbTestClock()
{
    return gClimbNow;
}

// Supplies the user the display asks for; releasing mUser leaves a session without a local user.
class tClimbStats : public tSessionStats
{
public:
    tUser* fUser() const override { return mUser.fGetRawPtr(); }
    tRefCounterPtr<tUser> mUser;
};

class ClimbingDisplay : public Leaderboards
{
protected:
    // The start time and clock are set before the display is built. The user gets Steam's current
    // user id, so a score under that id counts as the local player's own row.
    ClimbingDisplay()
    {
        gClimbNow = 1'000'000;
        tPlayerClimbingDisplay::fSetClock(&fClimbTestClock);
        tUserInfo info;
        info.mIsLocal = 1;
        info.mUserId = Steam::fCurrentUser();
        const std::u16string name = u"Me";
        info.mName.fSet(name.c_str(), static_cast<s32>(name.size()));
        mStats.mUser = new tUser(info);
        mDisplay = new tPlayerClimbingDisplay(&mStats, &mServices);
    }
    ~ClimbingDisplay() override
    {
        tPlayerClimbingDisplay::fSetClock(nullptr);
        fSetClimbingValueFunction(nullptr, 0);
    }

    void fRaise(const char* stat, f32 from, f32 to)
    {
        tStatChange change;
        change.mStatId = tStringPtr(stat);
        change.mOldValue = from;
        change.mNewValue = to;
        mDisplay->fOnStatChanged(change);
    }
    // Frames until every board's read has completed and been placed.
    void fSettle()
    {
        // The requests have to finish first: fUpdate is what takes the results and places the
        // rows.
        fPumpUntilIdle();
        mDisplay->fUpdate();
    }

    tClimbStats mStats;
    // Declared after mStats, so it is destroyed first; it was given a pointer to mStats.
    tPlayerClimbingDisplayPtr mDisplay;
};

TEST_F(ClimbingDisplay, ANewBoardRefreshesOnlyAfterItsInitialDelay)
{
    mDisplay->fSetBoards({tStringPtr("Waves")});
    tSingleBoardClimbingInfo& board = *mDisplay->fBoards()[0];
    gClimbNow += 89;
    fRaise("WavesWon", 1, 2);
    EXPECT_EQ(board.fReader(), nullptr) << "not within 90 s";
    // Now 89 + 92 = 181 s have passed since the board was set, just beyond the upper limit of 180
    // s.
    gClimbNow += 92;
    fRaise("WavesWon", 2, 1);
    EXPECT_EQ(board.fReader(), nullptr) << "a lower value starts no read";
    // The drop is still stored as the local value, though it starts no read.
    EXPECT_EQ(fBoardCellInt(board.fLocalValue()), 1);
    fRaise("Kills", 2, 3);
    EXPECT_EQ(board.fReader(), nullptr) << "another statistic";
    fRaise("WavesWon", 1, 3);
    ASSERT_NE(board.fReader(), nullptr) << "always after 180 s";
    EXPECT_TRUE(board.fReader()->fIsReading());
    EXPECT_EQ(fBoardCellInt(board.fLocalValue()), 3);
    // The reader is already reading, but its request reaches Steam only once the services are
    // ticked.
    EXPECT_EQ(Steam::Test::fDownloadCalls().size(), 0u);
    fSettle();
    const std::vector<Steam::Test::tDownloadCall> calls = Steam::Test::fDownloadCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].mRequest, Steam::cRequestAroundUser);
    EXPECT_EQ(calls[0].mRangeStart, -49) << "100 rows around the player";
    EXPECT_EQ(calls[0].mRangeEnd, 50);
}

TEST_F(ClimbingDisplay, TheLocalRowIsInsertedBelowHigherScores)
{
    // The player has no score on the board: the friends' rows hold only the others.
    Steam::Test::fAddScore("Waves", 601, 500, {});
    Steam::Test::fAddScore("Waves", 602, 400, {});
    Steam::Test::fAddScore("Waves", 603, 300, {});
    Steam::Test::fSetFriends({601, 602, 603});
    tScopedDevVar friends("Gameplay_Stats_Leaderboards_Climbing_FriendsOnly", "true");
    mDisplay->fSetBoards({tStringPtr("Waves")});
    tSingleBoardClimbingInfo& board = *mDisplay->fBoards()[0];
    gClimbNow += 200;
    fRaise("WavesWon", 0, 400);
    EXPECT_EQ(board.fRowsCount(), 0) << "still reading";
    fSettle();
    ASSERT_EQ(board.fReader()->fRowsAvailable(), 3);
    EXPECT_FALSE(board.fMasked());
    // The player's 400 goes above the friend's equal 400: the display rows are 500, player, 400,
    // 300, one more than the reader holds. Display rows after index 1 therefore map to the
    // reader's row minus one.
    EXPECT_EQ(board.fLocalPlayerRowIndex(), 1) << "below 500; an equal score stays below the player";
    EXPECT_EQ(board.fRowsCount(), 4);
    EXPECT_EQ(fBoardCellInt(board.fCell(2, 0)), 500);
    EXPECT_EQ(fBoardCellInt(board.fCell(2, 2)), 400) << "display row 2 shows reader row 1";
    EXPECT_EQ(fBoardCellInt(board.fCell(2, 3)), 300);
    EXPECT_EQ(fBoardCellInt(board.fCell(0, 1)), 0) << "the player's rank cell";
    EXPECT_EQ(fBoardCellWide(board.fCell(1, 1)), u"Me");
    EXPECT_EQ(fBoardCellInt(board.fCell(2, 1)), 400) << "without a value function, the player's value";
    EXPECT_TRUE(board.fIsReady());

    board.fInvalidate();
    EXPECT_FALSE(board.fIsReady());
    EXPECT_EQ(board.fRowsCount(), 0);
    // The clock has not moved, so the invalidation alone lets this rise start a read.
    fRaise("WavesWon", 400, 401);
    ASSERT_NE(board.fReader(), nullptr) << "the next rise reads again";
    EXPECT_TRUE(board.fReader()->fIsReading());
    fSettle();
}

TEST_F(ClimbingDisplay, AFoundPlayerIsShownInPlaceWithTheValueFunction)
{
    for (u32 i = 0; i < 10; ++i)
    {
        // Scores run from 1000 down to 910 in steps of 10, and the player's 925 falls between 930
        // and 920.
        Steam::Test::fAddScore("Waves", 700 + i, 1000 - static_cast<s32>(i) * 10, {});
    }
    Steam::Test::fAddScore("Waves", Steam::fCurrentUser(), 925, {});
    static tDataValue sBoardSeen;
    fSetClimbingValueFunction(
        [](uintptr_t context, const tStringPtr& aggregation, const tDataValue& boardValue,
           const tDataValue& local)
        {
            EXPECT_EQ(context, 42u);
            EXPECT_EQ(aggregation, tStringPtr("Max"));
            sBoardSeen = boardValue;
            tDataValue result;
            result.fSetS32(fBoardCellInt(local) + 1);
            return result;
        },
        42);
    mDisplay->fSetBoards({tStringPtr("Waves")});
    tSingleBoardClimbingInfo& board = *mDisplay->fBoards()[0];
    gClimbNow += 200;
    fRaise("WavesWon", 0, 930);
    fSettle();
    ASSERT_TRUE(board.fIsReady());
    EXPECT_TRUE(board.fMasked());
    // 1000 .. 930 are ranks 1 to 8, the player's 925 is rank 9 (row 8).
    EXPECT_EQ(board.fLocalPlayerRowIndex(), 8);
    // The player's row comes from the reader, so no row is inserted and the counts agree, although
    // the local value 930 is above the board's 925. The value function turns that 930 into 931.
    EXPECT_EQ(board.fRowsCount(), board.fReader()->fRowsAvailable());
    EXPECT_EQ(fBoardCellInt(board.fCell(2, 8)), 931);
    EXPECT_EQ(fBoardCellInt(sBoardSeen), 925) << "the player's own score as the board value";
    EXPECT_EQ(fBoardCellInt(board.fCell(2, 9)), 920) << "rows below are not shifted";
}

TEST_F(ClimbingDisplay, AdvancingVisitsTheOtherReadyBoardsInOrder)
{
    Steam::Test::fAddScore("Waves", 601, 5, {});
    Steam::Test::fAddScore("Gold", 601, 5, {});
    tScopedDevVar friends("Gameplay_Stats_Leaderboards_Climbing_FriendsOnly", "true");
    Steam::Test::fSetFriends({601});
    mDisplay->fSetBoards({tStringPtr("Waves"), tStringPtr("Kills"), tStringPtr("Gold")});
    EXPECT_FALSE(mDisplay->fAdvanceNextBoard()) << "nothing ready";
    EXPECT_FALSE(mDisplay->fCurrentBoardReady());
    EXPECT_EQ(mDisplay->fCurrentBoardId(), tStringPtr(""));

    gClimbNow += 200;
    fRaise("WavesWon", 0, 1);
    fRaise("Gold", 0, 1);
    fSettle();
    // This call is needed for the next line: with no current board it selects the first ready one,
    // Waves, before it answers false.
    EXPECT_FALSE(mDisplay->fCurrentBoardReady()) << "no current board: it advances and answers false";
    EXPECT_EQ(mDisplay->fCurrentBoardId(), tStringPtr("Waves"));
    EXPECT_TRUE(mDisplay->fCurrentBoardReady());
    EXPECT_TRUE(mDisplay->fAdvanceNextBoard());
    EXPECT_EQ(mDisplay->fCurrentBoardId(), tStringPtr("Gold")) << "Kills has no rows";
    EXPECT_TRUE(mDisplay->fAdvanceNextBoard());
    EXPECT_EQ(mDisplay->fCurrentBoardId(), tStringPtr("Waves")) << "wrapping";
    mDisplay->fAddRecentBoard(tStringPtr("Gold"));
    EXPECT_FALSE(mDisplay->fAdvanceNextBoard()) << "the only other ready board was shown recently";
    EXPECT_EQ(mDisplay->fCurrentBoardId(), tStringPtr("Waves"));
    EXPECT_EQ(mDisplay->fForLocalPlayerBoard(tStringPtr("Kills")), mDisplay->fBoards()[1].fGetRawPtr());
    EXPECT_EQ(mDisplay->fForLocalPlayerBoard(tStringPtr("None")), nullptr);

    gClimbNow += 601;
    EXPECT_FALSE(mDisplay->fCurrentBoardReady()) << "stale after the refresh rate";

    // With the user gone, fUser returns null, and advancing also clears the current board.
    mStats.mUser.fRelease();
    EXPECT_FALSE(mDisplay->fAdvanceNextBoard()) << "no local user";
    EXPECT_EQ(mDisplay->fCurrentBoardId(), tStringPtr(""));
}

TEST_F(ClimbingDisplay, TheUiLayerReachesTheBoardsThroughTheDataStore)
{
    Steam::Test::fAddScore("Waves", 601, 5, {});
    Steam::Test::fSetFriends({601});
    tScopedDevVar friends("Gameplay_Stats_Leaderboards_Climbing_FriendsOnly", "true");
    mDisplay->fSetBoards({tStringPtr("Waves")});
    tFuiDataStore& store = tFuiDataStore::fInstance();
    const tClimbingDisplayUi ui(store);
    ASSERT_NE(fClimbingValueFunction(), nullptr) << "the default is installed";
    gClimbNow += 200;
    fRaise("WavesWon", 0, 3);
    fSettle();

    ASSERT_TRUE(
        store.fRegisterInstance("climb", tClimbingDisplayUi::cDisplayClassName, mDisplay.fGetRawPtr()));
    tDataStoreResult result;
    ASSERT_TRUE(store.fExecute("climb", "AdvanceNextBoard", {}, result));
    EXPECT_EQ(result.mInt, 1);
    ASSERT_TRUE(store.fExecute("climb", "ForLocalPlayerBoard", {"Waves"}, result));
    ASSERT_EQ(result.mObject.mInstance, mDisplay->fBoards()[0].fGetRawPtr());
    // Copied because result is reused by the calls below.
    const tDataStoreObject board = result.mObject;
    ASSERT_TRUE(tFuiDataStore::fExecute(board, "RowsCount", {}, result));
    EXPECT_EQ(result.mInt, 2);
    // Column 2 of row 1 is the player's value, 3, below the friend's 5; the UI gets it as text.
    ASSERT_TRUE(tFuiDataStore::fExecute(board, "CellValue", {2, 1}, result));
    EXPECT_EQ(std::u16string(result.mText.fView()), u"3") << "the default shows the better value";
    ASSERT_TRUE(tFuiDataStore::fExecute(board, "CellValue", {2, 0}, result));
    EXPECT_EQ(std::u16string(result.mText.fView()), u"5");
    // The store was given a raw pointer to a display that ends with the fixture.
    store.fUnregisterInstance("climb");
}
} // namespace
} // namespace Ekr::Testing
