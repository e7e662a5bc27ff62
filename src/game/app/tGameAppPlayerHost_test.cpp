/*
 * Checks what players read from the application through tPlayerHost: with co-op in the level's
 * mode, tickets taken from one local player are taken from the other local one as well, while a
 * remote player keeps its own count.
 */
#include "game/app/tGameAppPlayerHost.hpp"

#include "game/app/tGameApp.hpp"
#include "game/player/tPlayerHost.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
TEST(tGameAppPlayerHost, CoOpTicketsReachTheOtherLocalPlayerOfTheApplication)
{
    tGameApp app;
    EXPECT_NE(tPlayerHost::fGet(), nullptr);
    const tPlayerPtr remote(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(Ekr::tUserInfo()))));
    const tPlayerPtr first(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))));
    const tPlayerPtr second(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))));
    app.fAddPlayer(first);
    // The remote player sits between the two local ones, so sharing tickets cannot rely on
    // neighbouring places in the list.
    app.fAddPlayer(remote);
    app.fAddPlayer(second);
    tLevelLoadInfo level;
    level.mGameMode.mState = tGameMode::cStateNormal;
    level.mGameMode.fAdd(tGameMode::cCoOp);
    app.fSetCurrentLevelLoadInfo(level);

    first->fSubtractTickets(3);
    EXPECT_EQ(second->fTickets(), first->fTickets());
    EXPECT_EQ(first->fTickets(), -3);
    EXPECT_EQ(remote->fTickets(), 0) << "a remote player is no local player";
    EXPECT_EQ(fPlayerHost().fPrimaryPlayer(), first.fGetRawPtr());
    EXPECT_TRUE(fPlayerHost().fIsLocalSplitScreen());
    {
        tGameApp later;
        EXPECT_EQ(fPlayerHost().fPrimaryPlayer(), nullptr) << "the newest application answers";
    }
    // The first application is still alive here, but the host is not handed back to it.
    EXPECT_EQ(tPlayerHost::fGet(), nullptr) << "no host once the answering application goes";
}
} // namespace
} // namespace Gav
