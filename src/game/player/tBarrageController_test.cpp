#include "game/player/tBarrageController.hpp"

#include "game/player/tPlayer.hpp"

#include "engine/user/tUser.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav
{
namespace
{
std::string fJoined(const std::vector<std::string>& calls)
{
    std::string text;
    for (const std::string& call : calls)
    {
        text += (text.empty() ? "" : " ") + call;
    }
    return text;
}

// An empty list gives nothing; a given barrage rolls for one second of frame time, then waits,
// available, and no second one is given meanwhile. The local player's HUD hears of both steps,
// a remote player's controller runs silently.
TEST(BarrageController, AGivenBarrageRollsForASecondThenWaitsAvailable)
{
    const tPlayerPtr local(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))));
    ASSERT_TRUE(local->fIsLocalUser());
    tBarrageController& barrages = *local->fBarrageControllerPtr();
    local->fGiveBarrage(false);
    EXPECT_EQ(barrages.fState(), tBarrageController::cIdle) << "no barrage listed";
    EXPECT_EQ(barrages.fIndex(), -1);

    barrages.fAddBarrage(Ekr::tScriptObject());
    barrages.fAddBarrage(Ekr::tScriptObject());
    local->fGiveBarrage(true);
    EXPECT_EQ(barrages.fState(), tBarrageController::cRolling);
    EXPECT_EQ(barrages.fIndex(), 0);
    EXPECT_TRUE(barrages.fGranted());
    barrages.fUpdate(0.5f);
    barrages.fUpdate(0.25f);
    EXPECT_EQ(barrages.fState(), tBarrageController::cRolling);
    barrages.fUpdate(0.25f);
    EXPECT_EQ(barrages.fState(), tBarrageController::cAvailable);
    barrages.fGiveBarrage(1, false);
    EXPECT_EQ(barrages.fState(), tBarrageController::cAvailable) << "only an idle controller gives";
    EXPECT_EQ(fJoined(barrages.fHudCalls()), "StartSpinning(1,0) SetAvailable()");

    const tPlayerPtr remote(new tPlayer());
    tBarrageController& silent = *remote->fBarrageControllerPtr();
    silent.fAddBarrage(Ekr::tScriptObject());
    silent.fGiveBarrage(1, false);
    silent.fUpdate(1.0f);
    EXPECT_EQ(silent.fState(), tBarrageController::cAvailable);
    EXPECT_TRUE(silent.fHudCalls().empty());
}

// A rewind restores an index the list holds, whatever the state; others change nothing.
TEST(BarrageController, ARestoredIndexMustBeInTheList)
{
    const tPlayerPtr player(new tPlayer());
    tBarrageController& barrages = *player->fBarrageControllerPtr();
    barrages.fAddBarrage(Ekr::tScriptObject());
    barrages.fAddBarrage(Ekr::tScriptObject());
    for (const Ekr::s32 index : {-1, 2, 1000000})
    {
        barrages.fRestoreIndex(index);
        EXPECT_EQ(barrages.fIndex(), -1) << index;
        EXPECT_EQ(barrages.fState(), tBarrageController::cIdle) << index;
    }
    barrages.fRestoreIndex(1);
    EXPECT_EQ(barrages.fIndex(), 1);
    EXPECT_EQ(barrages.fState(), tBarrageController::cAvailable);
}
} // namespace
} // namespace Gav
