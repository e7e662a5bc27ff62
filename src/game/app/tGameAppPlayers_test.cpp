#include "game/app/tGameApp.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace Gav
{
namespace
{
Ekr::tRefCounterPtr<Ekr::tUser> fLocalUser()
{
    return Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false));
}

Ekr::tRefCounterPtr<Ekr::tUser> fRemoteUser()
{
    return Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(Ekr::tUserInfo()));
}

TEST(tGameAppPlayers, LookUpsSecondaryPlayerAndTheControlIndex)
{
    tGameApp app;
    app.fJoinLocalPlayer(fLocalUser());
    EXPECT_EQ(app.fSecondaryPlayer(), nullptr) << "one player";
    // A remote player second: still no secondary player.
    app.fAddPlayer(tPlayerPtr(new tPlayer(fRemoteUser())));
    EXPECT_EQ(app.fSecondaryPlayer(), nullptr);
    const Ekr::tRefCounterPtr<Ekr::tUser> second = fLocalUser();
    app.fJoinLocalPlayer(second);
    EXPECT_EQ(app.fSecondaryPlayer(), app.fPlayer(2));
    EXPECT_EQ(app.fWhichPlayer(second.fGetRawPtr()), 2);
    EXPECT_EQ(app.fWhichPlayer(nullptr), -1);
    EXPECT_EQ(app.fPlayerIndex(app.fPlayer(1)), 1);
    EXPECT_EQ(app.fPlayerIndex(nullptr), -1);

    app.fSetSingleScreenControlIndex(5);
    EXPECT_EQ(app.fSingleScreenControlIndex(), 2) << "three players";
    app.fSetSingleScreenControlIndex(-3);
    EXPECT_EQ(app.fSingleScreenControlIndex(), 2) << "compared unsigned";
    app.fSetSingleScreenControlIndex(1);
    app.fSetSingleScreenCoop(true);
    EXPECT_EQ(app.fSingleScreenControlIndex(), 0) << "a switch resets the index";

    app.fKeepOnlyLocalPlayers();
    ASSERT_EQ(app.fPlayers().fCount(), 2u);
    EXPECT_EQ(app.fPlayer(1)->fUserPtr(), second.fGetRawPtr()) << "order kept";
    app.fSetSingleScreenControlIndex(5);
    EXPECT_EQ(app.fSingleScreenControlIndex(), 1);
}

// Player 1 leaves at once; player 0 waits for the save queue and then resets every player.
TEST(tGameAppPlayers, ForcedLeavesOnePerFramePlayerZeroAfterSaving)
{
    tGameApp app;
    app.fJoinLocalPlayer(fLocalUser());
    app.fJoinLocalPlayer(fLocalUser());
    tPlayer* const first = app.fPlayer(0);
    app.fForcePlayerLeave(32);
    EXPECT_EQ(app.fForceLeaveMask(), 0u);

    app.fQueueSaveTask(new Ekr::tSaveTask);
    app.fForcePlayerLeave(0);
    app.fForcePlayerLeave(1);
    app.fLeaveStep();
    EXPECT_EQ(app.fLocalPlayerCount(), 1u);
    ASSERT_EQ(app.fPlayers().fCount(), 1u);
    EXPECT_EQ(app.fPlayer(0), first);
    EXPECT_EQ(app.fForceLeaveMask(), 1u);
    app.fLeaveStep();
    EXPECT_EQ(app.fPlayer(0), first) << "waits while saving";
    for (int frame = 0; frame < 100 && app.fSessionData().mSaveUI; ++frame)
    {
        app.fTickSaveUI(0.5f);
    }
    app.fLeaveStep();
    EXPECT_EQ(app.fLocalPlayerCount(), 0u);
    EXPECT_EQ(app.fForceLeaveMask(), 0u);
    EXPECT_NE(app.fFrontEndPlayer(), first);
}

TEST(tGameAppPlayers, TwoViewportsHalveTheScreen)
{
    Ekr::Math::tRect full;
    full.mTop = 0.0f;
    full.mLeft = 0.1f;
    full.mBottom = 0.9f;
    full.mRight = 1.0f;
    const tGameApp::tViewportSplit vertical = tGameApp::fSplitViewports(full, false);
    EXPECT_EQ(vertical.mFirst.mTop, 0.0f);
    EXPECT_EQ(vertical.mFirst.mLeft, 0.1f);
    EXPECT_EQ(vertical.mFirst.mBottom, 0.9f);
    EXPECT_EQ(vertical.mFirst.mRight, 0.5f);
    EXPECT_EQ(vertical.mSecond.mTop, 0.0f);
    EXPECT_EQ(vertical.mSecond.mLeft, 0.5f);
    EXPECT_EQ(vertical.mSecond.mBottom, 0.9f);
    EXPECT_EQ(vertical.mSecond.mRight, 1.0f);
    const tGameApp::tViewportSplit horizontal = tGameApp::fSplitViewports(full, true);
    EXPECT_EQ(horizontal.mFirst.mBottom, 0.5f);
    EXPECT_EQ(horizontal.mFirst.mRight, 1.0f);
    EXPECT_EQ(horizontal.mSecond.mTop, 0.5f);
    EXPECT_EQ(horizontal.mSecond.mLeft, 0.1f);
    EXPECT_FALSE(tGameApp::fSplitHorizontal());
}

TEST(tGameAppPlayers, TheDebugOverlayListsEachPlayer)
{
    tGameApp app;
    app.fJoinLocalPlayer(fLocalUser());
    app.fAddPlayer(tPlayerPtr(new tPlayer()));
    app.fPlayer(1)->fSetCountry(Ekr::tStringPtr("USA"));
    std::ostringstream text;
    app.fDebugOverlayText(text);
    const std::string overlay = text.str();
    EXPECT_EQ(overlay.rfind("GameApp Debug\nPlayer(0) ", 0), 0u) << overlay;
    EXPECT_NE(overlay.find(" User: "), std::string::npos);
    EXPECT_NE(overlay.find("Player(1) "), std::string::npos);
    // A player without a team is on team 2, none.
    EXPECT_NE(overlay.find(" Team: 2 Country: USA\n"), std::string::npos) << overlay;
}
} // namespace
} // namespace Gav
