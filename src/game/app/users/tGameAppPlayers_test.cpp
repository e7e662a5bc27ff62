#include "game/app/users/tGameAppPlayers.hpp"

#include "engine/user/tUser.hpp"
#include "game/player/tPlayer.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
tPlayerPtr fLocalPlayer()
{
    return tPlayerPtr(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))));
}

// The roster stands without an application: the first local player is the front-end player, and
// the leave step tells its owner who went (the highest asked first, one a step; player 0 not
// while its profile is saved, and then every request goes with it).
TEST(tGameAppPlayerRoster, JoinsAndLeavesOnItsOwn)
{
    tGameAppPlayers roster;
    const tPlayerPtr first = fLocalPlayer();
    EXPECT_TRUE(roster.fJoinLocal(first));
    EXPECT_FALSE(roster.fJoinLocal(fLocalPlayer()));
    EXPECT_FALSE(roster.fJoinLocal(fLocalPlayer()));
    EXPECT_EQ(roster.fFrontEndPlayer(), first.fGetRawPtr());
    EXPECT_EQ(roster.fLocalPlayerCount(), 3u);
    EXPECT_EQ(roster.fLeaveStep(false), -1) << "nobody asked";

    roster.fForcePlayerLeave(0);
    roster.fForcePlayerLeave(2);
    roster.fForcePlayerLeave(1);
    struct tStep
    {
        bool mSaving;
        Ekr::s32 mLeft;
        Ekr::u32 mMaskAfter;
        Ekr::u32 mCountAfter;
    };
    const tStep steps[] = {
        {true, 2, 0b011u, 2}, // player 0 waits, the others do not
        {false, 1, 0b001u, 1},
        {true, -1, 0b001u, 1},
        {false, 0, 0u, 1}, // the owner starts the players over
        {false, -1, 0u, 1},
    };
    for (const tStep& step : steps)
    {
        EXPECT_EQ(roster.fLeaveStep(step.mSaving), step.mLeft);
        EXPECT_EQ(roster.fForceLeaveMask(), step.mMaskAfter) << "after " << step.mLeft;
        EXPECT_EQ(roster.fLocalPlayerCount(), step.mCountAfter) << "after " << step.mLeft;
    }
    EXPECT_EQ(roster.fPlayers().fCount(), 1u);
    EXPECT_EQ(roster.fPlayer(0), first.fGetRawPtr());
}
} // namespace
} // namespace Gav
