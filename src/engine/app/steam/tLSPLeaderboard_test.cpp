/*
 * Drives a board from script through selecting, reading, polling and cancelling, and expects zero
 * or empty results throughout. The board lives in the VM's root table, so the later expressions
 * work on the one made by the first script.
 */
#include "engine/app/steam/tLSPLeaderboard.hpp"

#include "engine/input/tGamepad.hpp"
#include "engine/input/tMouse.hpp"
#include "engine/script/MathScriptApi.hpp"
#include "engine/script/tScriptTestVm_test.hpp"
#include "engine/user/tUser.hpp"

namespace Ekr
{
namespace
{
class tLSPLeaderboardTest : public tScriptTestVm
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the exports below need its VM.
        tScriptTestVm::SetUp();
        Math::fExportScriptInterface(fVm());
        tGamepad::fExportScriptInterface(fVm());
        tMouse::fExportScriptInterface(fVm());
        tUser::fExportScriptInterface(fVm());
        tLSPLeaderboard::fExportScriptInterface(fVm());
    }
};

TEST_F(tLSPLeaderboardTest, EveryReadFinishesAtOnceOnAnEmptyBoard)
{
    ASSERT_TRUE(
        fRun("board <- LSPLeaderboard(); board.SelectBoard(3); board.AddBoardToRead(1);"
             "board.ReadByRank(1, 10); board.ReadByRankAround(null, 5); board.ReadByFriends(null, 1);"));
    // ToInt() alone cannot tell a stored 0 from no value; the IsSet() case can.
    const struct
    {
        const char* mExpression;
        s32 mValue;
    } cases[] = {
        {"board.AdvanceRead()", 0},
        {"board.RowsAvailable", 0},
        {"board.RowsTotal", 0},
        {"board.ColumnCount", 0},
        {"board.ColumnWidth(2) + board.ColumnAlignment(2) + board.ColumnUserData(2)", 0},
        {"board.RowRank(0) + board.RowUserId(0)", 0},
        {"board.RowGamertag(4).len()", 0},
        {"board.Data(1, 2).ToInt()", 0},
        {"board.Data(0, 0).IsSet() ? 1 : 0", 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(fEval<s32>(c.mExpression), c.mValue) << c.mExpression;
    }
    EXPECT_EQ(fEval<std::string>("board.RowGamertag(0)"), "");
    // BoardName and ColumnName are only checked to run; their texts are not compared.
    EXPECT_TRUE(fRun("board.CancelRead(); local n = board.BoardName; local c = board.ColumnName(1);"));
}
} // namespace
} // namespace Ekr
