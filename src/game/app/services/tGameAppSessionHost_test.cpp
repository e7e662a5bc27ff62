#include "game/app/tGameApp.hpp"
#include "game/app/tGameAppSessionData.hpp"
#include "game/app/tGameFuiDataStore.hpp"

#include "engine/user/tUser.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
// The application serves its session: the primary player's sign-out in a level leaves a dialog
// in the UI's system menu, and closing it makes every player leave and asks for the front end.
TEST(GameAppSessionHost, ThePrimaryPlayersSignOutReturnsToTheFrontEnd)
{
    tGameApp app;
    tGameAppSession& session = app.fSessionData().mSession;
    ASSERT_NE(session.fHost(), nullptr);
    app.fJoinLocalPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false)));
    tLevelLoadInfo level;
    level.mMapType = 3;
    app.fSetCurrentLevelLoadInfo(level);
    const Ekr::s32 primary = app.fPlayerIndex(app.fFrontEndPlayer());
    ASSERT_GE(primary, 0);

    // The system menu comes with the first level.
    tGameMode frontEnd;
    frontEnd.mState = tGameMode::cStateFrontEnd;
    tGameFuiDataStore::fInstance().fCreateInGameMenus(frontEnd);
    ASSERT_NE(tGameFuiDataStore::fInstance().fSystemMenu(), nullptr);
    tSystemMenu& menu = *tGameFuiDataStore::fInstance().fSystemMenu();
    const std::size_t before = menu.fDialogs().size();
    session.fPostAppEvent(tGameAppSession::cOnPlayerSignOut, static_cast<Ekr::u32>(primary));
    ASSERT_EQ(menu.fDialogs().size(), before + 1);
    EXPECT_EQ(std::string(menu.fDialogs().back()->mKeys.back().fView()), "Returned_Titlescreen");
    const Ekr::u32 requests = app.fFrontEndRequests();
    while (menu.fCloseDialog())
    {
    }
    EXPECT_EQ(app.fForceLeaveMask(), 0xFFFFFFFFu);
    EXPECT_EQ(app.fFrontEndRequests(), requests + 1);
}

// A player losing its input opens the level's pause screen; the front end has none to open.
TEST(GameAppSessionHost, LostInputOpensThePauseScreen)
{
    tGameApp app;
    tGameAppSession& session = app.fSessionData().mSession;
    tGameFuiDataStore& store = tGameFuiDataStore::fInstance();
    session.fPostAppEvent(tGameAppSession::cOnPlayerLoseInput, 0);
    EXPECT_EQ(store.fPauseMenu(), nullptr);

    tGameMode level;
    level.mState = tGameMode::cStateNormal;
    store.fCreateInGameMenus(level);
    ASSERT_NE(store.fPauseMenu(), nullptr);
    EXPECT_FALSE(store.fPauseMenu()->fShown());
    session.fPostAppEvent(tGameAppSession::cOnPlayerLoseInput, 0);
    EXPECT_TRUE(store.fPauseMenu()->fShown());
    store.fReleaseInGameMenus();
}
} // namespace
} // namespace Gav
