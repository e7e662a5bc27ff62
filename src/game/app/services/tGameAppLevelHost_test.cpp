#include "game/app/tGameApp.hpp"
#include "engine/user/tUser.hpp"
#include "game/player/tPlayer.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/app/tGameAppServices.hpp"
#include "game/app/tGameAppSessionData.hpp"
#include "game/app/tGameFuiDataStore.hpp"
#include "game/player/tInGameMenu.hpp"
#include "game/uidata/tScopedMessageTable_test.hpp"
#include "game/player/tPlayerHost.hpp"

#include "engine/app/steam/tLeaderboard.hpp"
#include "engine/app/steam/tLeaderboardBoardTable.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/rtti/FixedClassIds.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "game/app/tGameAppOnRoot_test.hpp"
#include "game/camera/tFlyToCamera.hpp"
#include "game/camera/tRTSCamera.hpp"
#include "game/camera/tUseUnitCamera.hpp"
#include "game/player/tGameSessionStats.hpp"
#include "game/player/stats/tPlayerKill.hpp"
#include "game/profile/tUserProfile.hpp"
#include "game/uidata/tHeroRecord.hpp"
#include "game/level/services/tLevelServices.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/world/breakable/tGoalBoxLogic.hpp"
#include "game/hud/world/tWorldSpaceFloatingText.hpp"
#include "game/unit/tUnitServices.hpp"

#include "engine/input/tGamepad.hpp"
#include "engine/scene/render/tViewport.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/base/workers/tLogicThreadPool.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav
{
namespace
{
Ekr::tRefCounterPtr<Ekr::tUser> fLocalUser(Ekr::s32 signInState)
{
    Ekr::tUserInfo info;
    info.mIsLocal = 1;
    info.mSignInState = signInState;
    return Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(info));
}

// Two local players: a signed-in one and a guest.
class tGameAppLevelHost : public ::testing::Test
{
protected:
    tGameAppLevelHost()
    {
        mApp.fJoinLocalPlayer(fLocalUser(Ekr::SIGN_IN_OFFLINE));
        mApp.fJoinLocalPlayer(fLocalUser(Ekr::SIGN_IN_GUEST_OFFLINE));
        tLevelLoadInfo campaign;
        campaign.mMapType = tLevelLoadInfo::cFirstCampaignMapType;
        campaign.mLevelIndex = 2;
        campaign.mGameMode.mState = tGameMode::cStateNormal;
        mApp.fSetCurrentLevelLoadInfo(campaign);
    }

    tGameApp mApp;
    tLevelServices& mHost = tLevelServices::fGet();
};

TEST_F(tGameAppLevelHost, TheHudPlayerTheLevelPlayersAndTheCinematicFlag)
{
    mHost.fSetHudPlayer(1);
    EXPECT_EQ(mApp.fHudPlayerIndex(), 1);
    mHost.fSetHudPlayer(5);
    EXPECT_EQ(mApp.fHudPlayerIndex(), 1) << "at most the last player";
    mHost.fSetHudPlayer(0);
    EXPECT_EQ(mApp.fHudPlayerIndex(), 0);

    mHost.fRefillLevelPlayers(true);
    ASSERT_EQ(mApp.fLevelPlayers().fCount(), 2u);
    EXPECT_EQ(mApp.fLevelPlayers()[0].fGetRawPtr(), mApp.fPlayer(0));
    EXPECT_EQ(mApp.fLevelPlayers()[1].fGetRawPtr(), mApp.fPlayer(1));
    mHost.fRefillLevelPlayers(true);
    EXPECT_EQ(mApp.fLevelPlayers().fCount(), 2u) << "emptied before it is filled";
    mHost.fRefillLevelPlayers(false);
    EXPECT_EQ(mApp.fLevelPlayers().fCount(), 0u) << "the front end has none";

    EXPECT_FALSE(mApp.fCinematic());
    mHost.fSetCinematic(true);
    EXPECT_TRUE(mApp.fCinematic());
    mHost.fSetCinematic(false);
    EXPECT_FALSE(mApp.fCinematic());

    EXPECT_TRUE(mHost.fIsSessionHost()) << "outside a session the game is its own host";

    Ekr::s32 number = -5;
    Ekr::s32 sub = -5;
    mHost.fLevelIdentity(number, sub);
    EXPECT_EQ(number, 2);
    EXPECT_EQ(sub, -1) << "no rewind point yet";
}

// Versus purchases find the players and users in the list and pay with their money; the
// reward screens reach the end-game menu of a match only.
TEST_F(tGameAppLevelHost, PurchasesFindThePlayersAndTheRewardScreensTheEndGameMenu)
{
    tPlayer* const second = mApp.fPlayer(1);
    EXPECT_EQ(mHost.fPlayerIndexOf(*second), 1);
    EXPECT_EQ(mHost.fPlayerIndexOfUser(*second->fUserPtr()), 1);
    const Ekr::tRefCounterPtr<Ekr::tUser> stranger = fLocalUser(Ekr::SIGN_IN_OFFLINE);
    EXPECT_EQ(mHost.fPlayerIndexOfUser(*stranger), -1);
    second->fAddInGameMoney(500);
    const Ekr::s32 money = second->fMoney();
    EXPECT_TRUE(mHost.fAttemptPurchase(1, 300));
    EXPECT_EQ(second->fMoney(), money - 300);
    EXPECT_EQ(mHost.fAttemptPurchase(1, money - 299), false) << "one more than is left";
    EXPECT_EQ(second->fMoney(), money - 300);
    Ekr::f32 increments[3] = {};
    EXPECT_FALSE(mHost.fOffensiveWaveEntry(1, nullptr, increments));
    EXPECT_EQ(mHost.fPlayerSelectedUnit(1), nullptr);

    tGameFuiDataStore& store = tGameFuiDataStore::fInstance();
    tGameMode level;
    level.mState = tGameMode::cStateNormal;
    store.fCreateInGameMenus(level);
    ASSERT_NE(store.fEndGameMenu(), nullptr);
    mHost.fRewardsScreen("tEndGameRoot.fShowHeroRewards", false);
    EXPECT_TRUE(store.fEndGameMenu()->fMovieCalls().empty()) << "the front end's own movie";
    mHost.fRewardsScreen("tEndGameRoot.fShowHeroRewards", true);
    EXPECT_EQ(store.fEndGameMenu()->fMovieCalls(), std::vector<std::string>{"tEndGameRoot.fShowHeroRewards"});
    store.fReleaseInGameMenus();
    mHost.fRewardsScreen("tEndGameRoot.fShowHeroRewards", true);
}

// A hero that records who uses it.
class tUsedHero final : public tUnitLogic
{
public:
    bool fTryToUse(Ekr::s32 player) override
    {
        mUsers.push_back(player);
        return true;
    }
    std::vector<Ekr::s32> mUsers;
};

// An attacker takes its hero at the level's next think step, not at once; a player without a
// hero takes nothing.
TEST_F(tGameAppLevelHost, AnAttackerTakesItsHeroAfterTheUpdate)
{
    const tLevelLogicPtr level(new tLevelLogic());
    const Ekr::tRefCounterPtr<Ekr::tEntity> hero(new Ekr::tEntity());
    auto* logic = new tUsedHero();
    hero->fAcquireLogic(logic);
    mApp.fPlayer(1)->fSetHeroUnit(hero.fGetRawPtr());
    mHost.fTakeHeroAfterUpdate(0);
    mHost.fTakeHeroAfterUpdate(1);
    EXPECT_TRUE(logic->mUsers.empty());
    level->fThinkST(1.0f / 30.0f);
    EXPECT_EQ(logic->mUsers, std::vector<Ekr::s32>{1});
    level->fThinkST(1.0f / 30.0f);
    EXPECT_EQ(logic->mUsers.size(), 1u) << "once";
    mApp.fPlayer(1)->fSetHeroUnit(nullptr);
}

// At a turn's end the player's view cuts to its team's overview camera; without one it stays.
TEST_F(tGameAppLevelHost, AtTheTurnsEndTheViewCutsToTheOverviewCamera)
{
    const Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> viewport(new Ekr::Gfx::tViewport(0, nullptr));
    tPlayer& player = *mApp.fPlayer(0);
    player.fUser()->fSetViewport(nullptr, viewport.fGetRawPtr());
    mHost.fEndTurnView(0, nullptr);
    Ekr::tCameraController* before = player.fTopCameraSlot();
    EXPECT_TRUE(before == nullptr || before->fCast<tFlyToCamera>() == nullptr);
    const Ekr::tRefCounterPtr<Ekr::tEntity> overview(new Ekr::tEntity);
    overview->fMoveTo(Ekr::Math::tVec3f(4.0f, 30.0f, -8.0f));
    mHost.fEndTurnView(0, overview.fGetRawPtr());
    Ekr::tCameraController* top = player.fTopCameraSlot();
    ASSERT_NE(top, nullptr);
    EXPECT_NE(top->fCast<tFlyToCamera>(), nullptr);
}

// A defender leaves the selection view once its controller shows input: the fly-to camera of
// the turn's end leaves its stack, the camera below stays; an attacker's wave menu opens and
// closes with its purchasing. A player that is not there does nothing.
TEST_F(tGameAppLevelHost, ADefenderWithInputLeavesTheSelectionView)
{
    const Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> viewport(new Ekr::Gfx::tViewport(0, nullptr));
    tPlayer& player = *mApp.fPlayer(0);
    Ekr::tUser& user = *player.fUserPtr();
    user.fSetViewport(nullptr, viewport.fGetRawPtr());
    const Ekr::tRefCounterPtr<Ekr::tGamepad> pad(new Ekr::tGamepad(&user, 2));
    ASSERT_TRUE(user.fBindGamepad(pad.fGetRawPtr()));
    player.fGameController().fSetMode(tGameController::cModeGamepad);
    EXPECT_FALSE(mHost.fHasActiveInput(0)) << "no input yet";
    Ekr::tGamepadState pressed;
    pressed.mButtons = 1;
    pad->fPushState(pressed);
    EXPECT_TRUE(mHost.fHasActiveInput(0));
    EXPECT_FALSE(mHost.fHasActiveInput(1)) << "the other player's controller";
    EXPECT_FALSE(mHost.fHasActiveInput(7));

    player.fPushRTSCamera(nullptr);
    const Ekr::tRefCounterPtr<Ekr::tEntity> overview(new Ekr::tEntity);
    mHost.fEndTurnView(0, overview.fGetRawPtr());
    ASSERT_EQ(player.fCameraStack().fCount(), 2u);
    mHost.fLeaveSelectionView(0);
    ASSERT_EQ(player.fCameraStack().fCount(), 1u);
    EXPECT_NE(player.fTopCameraSlot()->fCast<tRTSCamera>(), nullptr);
    mHost.fLeaveSelectionView(0);
    EXPECT_EQ(player.fCameraStack().fCount(), 1u);
    mHost.fLeaveSelectionView(7);

    mHost.fSetUpWavePurchases(0, 3);
    EXPECT_NE(player.fWaveRadialMenu(), nullptr);
    mHost.fEndWavePurchases(0);
    EXPECT_EQ(player.fWaveRadialMenu(), nullptr);
    mHost.fSetUpWavePurchases(7, 3);
    mHost.fEndWavePurchases(7);

    user.fBindGamepad(nullptr);
    player.fClearCameraStack();
    user.fSetViewport(nullptr, nullptr);
}

// "PushStandardCameras": each player's stack then holds only a top-down camera, player i's view
// starting at camera point min(i, count - 1).
// The level's tilt-shift switch pushes a camera onto every local player's stack and pops it.
TEST_F(tGameAppLevelHost, TheTiltShiftCameraGoesOnAndOffForEveryLocalPlayer)
{
    const Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> views[2] = {
        Ekr::tRefCounterPtr<Ekr::Gfx::tViewport>(new Ekr::Gfx::tViewport(0, nullptr)),
        Ekr::tRefCounterPtr<Ekr::Gfx::tViewport>(new Ekr::Gfx::tViewport(1, nullptr))};
    for (Ekr::u32 i = 0; i < 2; ++i)
    {
        mApp.fPlayer(i)->fUserPtr()->fSetViewport(nullptr, views[i].fGetRawPtr());
    }
    ASSERT_TRUE(tLevelServices::fIsInstalled());
    mHost.fTiltShiftCameras(true);
    EXPECT_EQ(mApp.fPlayer(0)->fCameraStack().fCount(), 1u);
    EXPECT_EQ(mApp.fPlayer(1)->fCameraStack().fCount(), 1u);
    mHost.fTiltShiftCameras(false);
    EXPECT_TRUE(mApp.fPlayer(0)->fCameraStack().fEmpty());
    EXPECT_TRUE(mApp.fPlayer(1)->fCameraStack().fEmpty());
}

TEST_F(tGameAppLevelHost, StandardCamerasStartAtTheLevelsCameraPoints)
{
    const Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> views[2] = {
        Ekr::tRefCounterPtr<Ekr::Gfx::tViewport>(new Ekr::Gfx::tViewport(0, nullptr)),
        Ekr::tRefCounterPtr<Ekr::Gfx::tViewport>(new Ekr::Gfx::tViewport(1, nullptr))};
    for (Ekr::u32 i = 0; i < 2; ++i)
    {
        mApp.fPlayer(i)->fUserPtr()->fSetViewport(nullptr, views[i].fGetRawPtr());
        mApp.fPlayer(i)->fPushRTSCamera(nullptr);
    }
    const Ekr::tRefCounterPtr<Ekr::tEntity> first(new Ekr::tEntity());
    const Ekr::tRefCounterPtr<Ekr::tEntity> second(new Ekr::tEntity());
    first->fMoveTo(Ekr::Math::tVec3f(5.0f, 8.0f, -8.0f));
    second->fMoveTo(Ekr::Math::tVec3f(1.0f, 2.0f, 3.0f));
    struct tCase
    {
        std::vector<Ekr::tEntity*> mPoints;
        Ekr::Math::tVec3f mEyes[2];
    };
    const tCase cases[] = {
        {{first.fGetRawPtr()}, {Ekr::Math::tVec3f(5.0f, 8.0f, -8.0f), Ekr::Math::tVec3f(5.0f, 8.0f, -8.0f)}},
        {{first.fGetRawPtr(), second.fGetRawPtr()},
         {Ekr::Math::tVec3f(5.0f, 8.0f, -8.0f), Ekr::Math::tVec3f(1.0f, 2.0f, 3.0f)}},
    };
    for (const tCase& c : cases)
    {
        mHost.fPushStandardCameras(c.mPoints);
        for (Ekr::u32 i = 0; i < 2; ++i)
        {
            SCOPED_TRACE(i);
            tPlayer& player = *mApp.fPlayer(i);
            EXPECT_EQ(player.fCameraStack().fCount(), 1u);
            ASSERT_NE(player.fTopCameraSlot(), nullptr);
            EXPECT_NE(player.fTopCameraSlot()->fCast<tRTSCamera>(), nullptr);
            const Ekr::Math::tVec3f eye = views[i]->fCamera().fEye();
            EXPECT_NEAR(eye.x, c.mEyes[i].x, 1e-4f);
            EXPECT_NEAR(eye.y, c.mEyes[i].y, 1e-4f);
            EXPECT_NEAR(eye.z, c.mEyes[i].z, 1e-4f);
        }
    }
    for (Ekr::u32 i = 0; i < 2; ++i)
    {
        mApp.fPlayer(i)->fClearCameraStack();
        mApp.fPlayer(i)->fUserPtr()->fSetViewport(nullptr, nullptr);
    }
}

TEST(tGameAppLevelHostEmpty, WithoutPlayersTheHudHasNone)
{
    tGameApp app;
    tLevelServices::fGet().fSetHudPlayer(0);
    EXPECT_EQ(app.fHudPlayerIndex(), -1);
    EXPECT_EQ(tLevelServices::fGet().fSpawnPlayerText(0, tLevelText()), nullptr);
    EXPECT_FALSE(tLevelServices::fGet().fMaySaveStats(0));
    EXPECT_EQ(tLevelServices::fGet().fLevelScores(0), nullptr);
}

// Statistics are saved for a signed-in player until it is kept from saving them, never for a
// guest; each player has its own scores; the profiles are saved for every player that may save.
TEST_F(tGameAppLevelHost, StatisticsScoresTextsAndProfileSaves)
{
    EXPECT_TRUE(mHost.fMaySaveStats(0));
    EXPECT_FALSE(mHost.fMaySaveStats(1)) << "a guest";
    EXPECT_FALSE(mHost.fMaySaveStats(2)) << "no such player";
    mApp.fPlayer(0)->fSetNotAllowedToSaveStats();
    mApp.fPlayer(0)->fSetMoney(40);
    EXPECT_FALSE(mHost.fMaySaveStats(0));
    const tGameSessionStats* const oldStats = &mApp.fPlayer(0)->fStats();
    mHost.fResetPlayerForLevel(0);
    EXPECT_TRUE(mHost.fMaySaveStats(0)) << "a new level allows it again";
    EXPECT_EQ(mApp.fPlayer(0)->fMoney(), 0);
    EXPECT_NE(&mApp.fPlayer(0)->fStats(), oldStats) << "new statistics for the level";
    mHost.fResetPlayerForLevel(2);

    tLevelGoalScores* const scores = mHost.fLevelScores(1);
    ASSERT_EQ(scores, &mApp.fPlayer(1)->fLevelScores());
    scores->fSetGoalComplete(1);
    EXPECT_FALSE(mHost.fLevelScores(0)->fGoalComplete(1));
    EXPECT_EQ(mHost.fLevelScores(2), nullptr);
    mApp.fPlayer(1)->fResetForLevel();
    EXPECT_FALSE(scores->fGoalComplete(1)) << "cleared for the next level";

    // The level's progress: the first player's hero's campaign tracker; a weekly-war level's is
    // the profile's of its war, which this profile does not follow.
    tUserProfile& profile = *mApp.fPlayer(0)->fGetUserProfile();
    tHeroRecord& hero = profile.fAddHeroRecord(Ekr::tStringPtr("HERO_A"));
    profile.fSetSelectedHeroKey(Ekr::tStringPtr("HERO_A"));
    tLevelLoadInfo campaign;
    EXPECT_EQ(mHost.fLevelProgress(campaign).fGetRawPtr(), &hero.fLevelProgress());
    tLevelLoadInfo war;
    war.mMissionId = Ekr::tStringPtr("WarA");
    EXPECT_FALSE(mHost.fLevelProgress(war));

    tLevelText text;
    text.mText = "+50";
    EXPECT_EQ(mHost.fSpawnPlayerText(1, text), nullptr) << "no text entities";
    EXPECT_EQ(mApp.fPlayer(1)->mTextsSpawned, 1u);
    EXPECT_EQ(mApp.fPlayer(0)->mTextsSpawned, 0u);
    EXPECT_EQ(mHost.fSpawnPlayerText(7, text), nullptr);

    const Ekr::u32 before[2] = {mApp.fPlayer(0)->mProfileSaves, mApp.fPlayer(1)->mProfileSaves};
    mHost.fSaveProfiles();
    EXPECT_EQ(mApp.fPlayer(0)->mProfileSaves, before[0] + 1);
    EXPECT_EQ(mApp.fPlayer(1)->mProfileSaves, before[1] + 1);
}

// The level's record of a campaign level is the primary player's last played rewind point; the
// byte fields keep what fits.
TEST_F(tGameAppLevelHost, TheProfileOutletStoresTheRewindPointOfThePrimaryPlayer)
{
    struct tCase
    {
        Ekr::s32 mLevel;
        Ekr::s32 mWave;
        Ekr::u8 mStoredLevel;
        Ekr::u8 mStoredWave;
    };
    const tCase cases[] = {{3, 0, 3, 0}, {2, 7, 2, 7}, {300, -1, 255, 0}};
    for (const tCase& c : cases)
    {
        tLevelLogic::fProfile().fRecordLevel(c.mLevel, c.mWave);
        const tUserProfile& profile = *mApp.fPlayer(0)->fGetUserProfile();
        EXPECT_EQ(profile.mLastPlayedRewindLevel, c.mStoredLevel) << c.mLevel;
        EXPECT_EQ(profile.mLastPlayedRewindWave, c.mStoredWave) << c.mLevel;
        EXPECT_EQ(mApp.fPlayer(1)->fGetUserProfile()->mLastPlayedRewindWave, 0) << "only the primary player";
    }
    const std::vector<tLevelProfile::tLevelRecord> recorded = tLevelLogic::fProfile().mLevels;
    ASSERT_GE(recorded.size(), 3u);
    EXPECT_EQ(recorded.back(), (tLevelProfile::tLevelRecord{300, -1}));
}

// The level's HUD calls reach the in-game HUDs: a player's own (the call names the player) or
// every local player's (-1), as the HUD operation of the call's path with the call's argument:
// the goal box's refreshes with its team, the timer (shown, then set to its seconds), on-screen
// messages by their ON_SCREEN_MESSAGE value string, the banners of rounds, waves and turns. An
// argument that is not of the operation's kind, or a path the HUD has no operation for, reaches
// none. Each call is still recorded.
TEST_F(tGameAppLevelHost, TheLevelsHudCallsReachThePlayersInGameHuds)
{
    const Testing::tScopedMessageTable messages;
    ASSERT_TRUE(messages.fOk()) << messages.fError();
    mApp.fSetCurrentLevel(tLevelLogicPtr(new tLevelLogic));
    for (Ekr::u32 i = 0; i < 2; ++i)
    {
        mApp.fPlayer(i)->fOnLevelReady();
        ASSERT_NE(mApp.fPlayer(i)->fInGameMenu(), nullptr) << i;
    }
    using tMenuCalls = std::vector<tInGameMenu::tCall>;
    const std::string own = "tInGameRoot.fRefreshToyBoxHealthUI";
    const std::string enemy = "tInGameRoot.fRefreshEnemyToyBoxHealthUI";
    const std::string show = "tInGameRoot.fTimer_Show";
    const std::string set = "tInGameRoot.fTimer_Set";
    const std::string message = "tInGameRoot.fShowOnScreenMessage";
    struct tCase
    {
        Ekr::s32 mPlayer;
        std::string mPath;
        std::string mArgument;
        tMenuCalls mFirst, mSecond;
    };
    const tCase cases[] = {
        {0, own, "1", {{own, "1"}}, {}},
        {1, enemy, "0", {}, {{enemy, "0"}}},
        {-1, own, "2", {{own, "2"}}, {{own, "2"}}},
        {0, own, "", {}, {}},
        {0, own, "1x", {}, {}},
        {0, own, "-1", {}, {}},
        {5, own, "0", {}, {}},
        {0, show, "90", {{show, ""}, {set, "90"}}, {}},
        {1, show, "0", {}, {{show, ""}, {set, "0"}}},
        {0, show, "-3", {}, {}},
        {0, show, "ninety", {}, {}},
        {0, set, "12", {{set, "12"}}, {}},
        {-1, "tInGameRoot.fTimer_Hide", "", {{"tInGameRoot.fTimer_Hide", ""}}, {{"tInGameRoot.fTimer_Hide", ""}}},
        // MATCH_BEGINS is ON_SCREEN_MESSAGE 1; its row shows as the message.
        {0, message, "MATCH_BEGINS", {{"tInGameRoot.fShowMessage", "MATCH_BEGINS"}}, {}},
        {-1,
         message,
         "HERO_RESPAWN",
         {{"tInGameRoot.fShowMessage", "HERO_RESPAWN"}},
         {{"tInGameRoot.fShowMessage", "HERO_RESPAWN"}}},
        {0, message, "Wave_Incoming", {}, {}},
        {0, message, "", {}, {}},
        {1, "tInGameRoot.fWaveClearIn", "", {}, {{"tInGameRoot.fWaveClearIn", ""}}},
        {1, "tInGameRoot.fWaveClearOut", "", {}, {{"tInGameRoot.fWaveClearOut", ""}}},
        {-1,
         "tInGameRoot.fAttackRoundIn",
         "",
         {{"tInGameRoot.fAttackRoundIn", ""}},
         {{"tInGameRoot.fAttackRoundIn", ""}}},
        {0, "tInGameRoot.fDefendRoundOut", "", {{"tInGameRoot.fDefendRoundOut", ""}}, {}},
        {0, "tInGameRoot.fPrepareDefensesIn", "", {{"tInGameRoot.fPrepareDefensesIn", ""}}, {}},
        {0, "tInGameRoot.fTurnCountdownStarted", "", {{"tInGameRoot.fTurnCountdownStarted", ""}}, {}},
        {0, "tInGameRoot.fWaveSelectionIn", "3", {{"tInGameRoot.fWaveSelectionIn", "3"}}, {}},
        {0,
         "tInGameRoot.fWaveSelectionAddUnit",
         "gui/icons/tank.png",
         {{"tInGameRoot.fWaveSelectionAddUnit", "gui/icons/tank.png"}},
         {}},
        {0, "tInGameRoot.fSetIsVisibleLeaderboard", "false", {{"tInGameRoot.fSetIsVisibleLeaderboard", "false"}}, {}},
        {0, "tInGameRoot.fSetIsVisibleLeaderboard", "0", {}, {}},
        {1, "tInGameRoot.fChargeUpdate", "0.500000", {}, {{"tInGameRoot.fChargeUpdate", "0.5"}}},
        {1, "tInGameRoot.fChargeUpdate", "nan", {}, {}},
        {0, "tInGameRoot.fNoSuchCall", "1", {}, {}},
    };
    for (const tCase& c : cases)
    {
        for (Ekr::u32 i = 0; i < 2; ++i)
        {
            mApp.fPlayer(i)->fInGameMenu()->fClearCalls();
        }
        tLevelLogic::fHud().mCalls.clear();
        tLevelLogic::fHud().fCall(c.mPlayer, c.mPath.c_str(), c.mArgument);
        EXPECT_EQ(mApp.fPlayer(0)->fInGameMenu()->fCalls(), c.mFirst) << c.mPlayer << " " << c.mPath << " " << c.mArgument;
        EXPECT_EQ(mApp.fPlayer(1)->fInGameMenu()->fCalls(), c.mSecond) << c.mPlayer << " " << c.mPath << " " << c.mArgument;
        EXPECT_EQ(tLevelLogic::fHud().mCalls, (std::vector<tLevelHud::tCall>{{c.mPlayer, c.mPath, c.mArgument}}));
    }
    mApp.fSetCurrentLevel(tLevelLogicPtr());
}

// What units ask for their boss bar reaches every local player's HUD through the level's bars:
// a boss joining shows the bar with its stage count, its stage fraction updates it, and a stage
// it enters is marked with the movie's stage number (the index + 1) and the value; the colour
// goes with its four parts. A unit's floating text shows at the unit, raised 2 as every world
// text, at its font size for a second, once for each local player.
TEST_F(tGameAppLevelHost, UnitsBossBarAndFloatingTextsReachEveryLocalPlayer)
{
    mApp.fSceneGraphRef() = new Ekr::tSceneGraph(new Ekr::tLogicThreadPool(0));
    mApp.fSetCurrentLevel(tLevelLogicPtr(new tLevelLogic));
    for (Ekr::u32 i = 0; i < 2; ++i)
    {
        mApp.fPlayer(i)->fOnLevelReady();
        ASSERT_NE(mApp.fPlayer(i)->fInGameMenu(), nullptr) << i;
        mApp.fPlayer(i)->fInGameMenu()->fClearCalls();
    }
    const Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
    entity->fMoveTo(Ekr::Math::tVec3f(1.0f, 2.0f, 3.0f));
    tUnitLogic* const boss = new tUnitLogic();
    boss->fSetUnitID(Ekr::tStringPtr("TANK"));
    entity->fAcquireLogic(boss);
    boss->fSetStageCount(3);

    tUnitServices& host = tUnitServices::fGet();
    tBossHealthBars* const bars = mApp.fCurrentLevel()->fBossHealthBars();
    ASSERT_NE(bars, nullptr) << "the level makes its boss bars";
    bars->fAddBoss(*boss);
    host.fBossBarHealth(*boss, 0.5f);
    host.fBossBarStage(*boss, 1, 1.0f);
    host.fBossHealthColour(Ekr::Math::tVec4f(1.0f, 0.0f, 0.0f, 1.0f));
    for (Ekr::u32 i = 0; i < 2; ++i)
    {
        const std::vector<tInGameMenu::tCall>& calls = mApp.fPlayer(i)->fInGameMenu()->fCalls();
        ASSERT_EQ(calls.size(), 4u) << i;
        EXPECT_EQ(calls[0].mPath, "tInGameRoot.fShowBossHealthBar");
        EXPECT_TRUE(calls[0].mArguments.ends_with(",3")) << calls[0].mArguments;
        EXPECT_EQ(calls[1], (tInGameMenu::tCall{"tInGameRoot.fUpdateBossHealth", "0.5"}));
        EXPECT_EQ(calls[2], (tInGameMenu::tCall{"tInGameRoot.fUpdateBossStage", "2,1"}));
        EXPECT_EQ(calls[3], (tInGameMenu::tCall{"tInGameRoot.fUpdateBossHealthColor", "1,0,0,1"}));
    }

    host.fFloatingText(*boss, Ekr::tStringPtr("+25"), false, Ekr::Math::tVec4f(0.0f, 1.0f, 0.0f, 1.0f), 0.3f);
    mApp.fSceneGraph()->fTick(0.0f);
    std::vector<const tWorldSpaceFloatingText*> texts;
    const Ekr::tEntity& root = mApp.fSceneGraph()->fRootEntity();
    for (Ekr::u32 i = 0; i < root.fChildCount(); ++i)
    {
        if (const auto* text = dynamic_cast<const tWorldSpaceFloatingText*>(root.fChild(i)))
        {
            texts.push_back(text);
        }
    }
    ASSERT_EQ(texts.size(), 2u) << "one for each local player";
    for (const tWorldSpaceFloatingText* text : texts)
    {
        EXPECT_EQ(text->fGetPosition(), Ekr::Math::tVec3f(1.0f, 4.0f, 3.0f));
        EXPECT_FLOAT_EQ(text->mScale, 0.3f);
        EXPECT_FLOAT_EQ(text->mLifetime, 1.0f);
    }
    mApp.fSceneGraph()->fClearLevel();
    mApp.fSetCurrentLevel(tLevelLogicPtr());
}

// After the switch to a single-player level, the local players defend team 0: a goal box of
// that team refreshes each one's own bar (the HUD then reads the box's health), a goal box of
// the other team each one's enemy bar. Before the set-up the players had no team, and every
// goal box was an enemy's.
TEST_F(tGameAppLevelHost, AfterTheLevelSwitchTheLocalPlayersOwnGoalBoxRefreshesTheirOwnBar)
{
    mApp.fSetNextLevelLoadInfo(mApp.fCurrentLevelLoadInfo());
    mApp.fBeginLevelSwitch();
    mApp.fSetCurrentLevel(tLevelLogicPtr(new tLevelLogic));
    for (Ekr::u32 i = 0; i < 2; ++i)
    {
        mApp.fPlayer(i)->fOnLevelReady();
        ASSERT_NE(mApp.fPlayer(i)->fInGameMenu(), nullptr) << i;
    }
    const std::string own = "tInGameRoot.fRefreshToyBoxHealthUI";
    const std::string enemy = "tInGameRoot.fRefreshEnemyToyBoxHealthUI";
    const struct
    {
        Ekr::s32 mTeam;
        std::string mPath;
        std::string mArgument;
    } cases[] = {{0, own, "0"}, {1, enemy, "1"}};
    for (const auto& c : cases)
    {
        for (Ekr::u32 i = 0; i < 2; ++i)
        {
            mApp.fPlayer(i)->fInGameMenu()->fClearCalls();
        }
        tLevelLogic::fHud().mCalls.clear();
        tGoalBoxLogic box;
        box.fSetTeam(c.mTeam);
        box.fRefreshHealthUI();
        EXPECT_EQ(tLevelLogic::fHud().mCalls,
                  (std::vector<tLevelHud::tCall>{{0, c.mPath, c.mArgument}, {1, c.mPath, c.mArgument}}))
            << c.mTeam;
        for (Ekr::u32 i = 0; i < 2; ++i)
        {
            EXPECT_EQ(mApp.fPlayer(i)->fInGameMenu()->fCalls(),
                      (std::vector<tInGameMenu::tCall>{{c.mPath, c.mArgument}}))
                << c.mTeam << ", player " << i;
        }
    }
    mApp.fSetCurrentLevel(tLevelLogicPtr());
}

// The end of a match reaches the application: the game session counts it, every local player
// saves its profile and its statistics are frozen (a quit scores 0); a goal's statistic and
// hero experience reach the player while the match runs.
TEST_F(tGameAppLevelHost, AMatchEndSavesTheProfilesAndTellsTheSession)
{
    tLevelMatchOutlets& outlets = tLevelLogic::fMatchOutlets();
    outlets.fCountStat(1, "SESSION_STATS_GOALS", 2.0f);
    outlets.fCountStat(1, "SESSION_STATS_GOALS", 1.5f);
    EXPECT_FLOAT_EQ(mApp.fPlayer(1)->fStats().fStat(Ekr::tStringPtr("SESSION_STATS_GOALS")), 3.5f);
    outlets.fCountStat(4, "SESSION_STATS_GOALS", 1.0f);
    outlets.fAddHeroXP(9, 10);

    const tLevelLogicPtr level(new tLevelLogic);
    const Ekr::u32 before[2] = {mApp.fPlayer(0)->mProfileSaves, mApp.fPlayer(1)->mProfileSaves};
    mApp.fPlayer(0)->fStats().fSetStat(Ekr::tStringPtr("SESSION_STATS_SCORE"), 9.0f);
    EXPECT_FALSE(mApp.fPlayer(0)->fIsDone());
    // The level's launch-point drawing reads the primary player's open radial menu.
    Ekr::Math::tVec3f at(0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(tLevelServices::fGet().fRadialMenuPosition(at));
    mApp.fPlayer(0)->fOpenRadialMenu(new Gui::tRadialMenu({}, nullptr, nullptr), {4.0f, 1.0f, -2.0f});
    ASSERT_TRUE(tLevelServices::fGet().fRadialMenuPosition(at));
    EXPECT_EQ(at, Ekr::Math::tVec3f(4.0f, 1.0f, -2.0f));
    tLevelLogic::fHud().mCalls.clear();
    // The level's in-game HUD is active from its start until the match ends.
    tGameFuiDataStore& store = tGameFuiDataStore::fInstance();
    store.fCreateInGameMenus(mApp.fCurrentLevelLoadInfo().mGameMode);
    EXPECT_TRUE(store.fInGameHudActive());
    level->fEndMatch(true, 2);
    EXPECT_FALSE(store.fInGameHudActive());
    store.fReleaseInGameMenus();
    // Quitting is every local player's match-left: the timer hidden on its HUD, the player done
    // until the next level starts.
    const std::vector<tLevelHud::tCall> hudCalls = tLevelLogic::fHud().mCalls;
    for (const Ekr::s32 player : {0, 1})
    {
        EXPECT_TRUE(mApp.fPlayer(static_cast<Ekr::u32>(player))->fIsDone()) << player;
        EXPECT_EQ(mApp.fPlayer(static_cast<Ekr::u32>(player))->fRadialMenu(), nullptr) << player;
        EXPECT_NE(std::find_if(hudCalls.begin(), hudCalls.end(),
                               [player](const tLevelHud::tCall& call)
                               { return call.mPlayer == player && call.mPath == "tInGameRoot.fTimer_Hide"; }),
                  hudCalls.end())
            << player;
    }
    EXPECT_FLOAT_EQ(mApp.fPlayer(0)->fStats().fStat(Ekr::tStringPtr("SESSION_STATS_SCORE")), 0.0f);
    EXPECT_TRUE(mApp.fPlayer(0)->fStats().fIsFrozen());
    EXPECT_TRUE(mApp.fPlayer(1)->fStats().fIsFrozen());
    EXPECT_EQ(mApp.fSessionData().mSession.mMatchesEnded, 1u);
    EXPECT_EQ(mApp.fSessionData().mSession.mMatchesQuit, 1u);
    EXPECT_EQ(mApp.fMatchEndRecord().mCount, 1u);
    EXPECT_EQ(mApp.fMatchEndRecord().mReason, 1) << "a quit";
    EXPECT_EQ(mApp.fMatchEndRecord().mOutcome, 2);
    EXPECT_EQ(mApp.fPlayer(0)->mProfileSaves, before[0] + 1);
    EXPECT_EQ(mApp.fPlayer(1)->mProfileSaves, before[1] + 1);
    const std::vector<std::string>& calls = tLevelLogic::fMatchOutlets().mCalls;
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SessionMatchEnded quit"), calls.end())
        << "still recorded";
}

// Earned items reach the player's list once each (the same kind and value again adds nothing),
// and the next level starts with none.
TEST_F(tGameAppLevelHost, EarnedItemsReachThePlayerOnceEach)
{
    tLevelMatchOutlets& outlets = tLevelLogic::fMatchOutlets();
    outlets.fAddEarnedItem(1, 0, 1);
    outlets.fAddEarnedItem(1, 1, 7);
    outlets.fAddEarnedItem(1, 0, 1);
    outlets.fAddEarnedItem(5, 0, 0);
    using tItem = tPlayer::tEarnedItem;
    EXPECT_EQ(mApp.fPlayer(1)->fEarnedItems(), (std::vector<tItem>{{0, 1, 0}, {1, 7, 0}}));
    EXPECT_TRUE(mApp.fPlayer(0)->fEarnedItems().empty());
    mApp.fPlayer(1)->fResetForLevel();
    EXPECT_TRUE(mApp.fPlayer(1)->fEarnedItems().empty());
}
// The end-game camera move flies the camera of a player with a viewport to the target's pose
// (a player without one is only recorded).
TEST_F(tGameAppLevelHost, TheEndGameCameraMoveFliesAPlayersCameraToTheTarget)
{
    const Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> viewport(new Ekr::Gfx::tViewport(0, nullptr));
    mApp.fPlayer(0)->fUser()->fSetViewport(nullptr, viewport.fGetRawPtr());
    const Ekr::tRefCounterPtr<Ekr::tEntity> target(new Ekr::tEntity);
    target->fMoveTo(Ekr::Math::tVec3f(0.0f, 5.0f, -10.0f));
    tLevelMatchOutlets& outlets = tLevelLogic::fMatchOutlets();
    outlets.fMoveCamera(0, *target, 1.5f);
    outlets.fMoveCamera(1, *target, 1.5f);
    Ekr::tCameraController* top = mApp.fPlayer(0)->fTopCameraSlot();
    ASSERT_NE(top, nullptr);
    EXPECT_NE(top->fCast<tFlyToCamera>(), nullptr);
    Ekr::tCameraController* other = mApp.fPlayer(1)->fTopCameraSlot();
    EXPECT_TRUE(other == nullptr || other->fCast<tFlyToCamera>() == nullptr);
    const std::vector<std::string>& calls = outlets.mCalls;
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& call) { return call.rfind("MoveCamera ", 0) == 0; }),
              2);
}

// Controllable units join the action node of the player in their slot (by index offline, by
// network slot online), once each; generators join the node of the player their PLAYER_ID names,
// else the primary player's while this machine hosts; a level's end lets go of both. Players
// without a node keep nothing.
TEST_F(tGameAppLevelHost, ActionNodesKeepTheLevelsUnitsAndGenerators)
{
    mApp.fPlayer(1)->fSetActionNode(tPlayerActionNodePtr(new tPlayerActionNode(1, true)));
    tPlayerActionNode& node = *mApp.fPlayer(1)->fActionNode();
    const Ekr::tRefCounterPtr<Ekr::tEntity> turret(new Ekr::tEntity);
    const Ekr::tRefCounterPtr<Ekr::tEntity> tank(new Ekr::tEntity);
    mHost.fTrackControllableUnit(1, *turret, true);
    mHost.fTrackControllableUnit(1, *turret, false);
    mHost.fTrackControllableUnit(1, *tank, false);
    mHost.fTrackControllableUnit(0, *tank, false);
    mHost.fTrackControllableUnit(6, *tank, false);
    EXPECT_EQ(node.fTrackedUnitCount(), 2u);
    EXPECT_EQ(node.fTrackedAsTurret(*turret), 1) << "the first registration stands";
    EXPECT_EQ(node.fTrackedAsTurret(*tank), 0);

    const Ekr::tRefCounterPtr<Ekr::tEntity> gate(new Ekr::tEntity);
    const Ekr::tRefCounterPtr<Ekr::tEntity> owned(new Ekr::tEntity);
    owned->fSetEnumValue(tLevelLogic::cEnumPlayerId, 1);
    mHost.fOnlineGenerator(*gate, true);
    mHost.fOnlineGenerator(*owned, true);
    mHost.fOnlineGenerator(*owned, true);
    EXPECT_EQ(node.fGeneratorCount(), 1u) << "the unowned gate goes to player 0, who has no node";
    mApp.fPlayer(0)->fSetActionNode(tPlayerActionNodePtr(new tPlayerActionNode(0, true)));
    mHost.fOnlineGenerator(*gate, true);
    EXPECT_TRUE(mApp.fPlayer(0)->fActionNode()->fHasGenerator(*gate));
    mHost.fOnlineGenerator(*gate, false);
    EXPECT_EQ(mApp.fPlayer(0)->fActionNode()->fGeneratorCount(), 0u);

    // Online the slot is the network slot.
    tLevelLoadInfo online = mApp.fCurrentLevelLoadInfo();
    online.mGameMode.fAdd(tGameMode::cNetworked);
    mApp.fSetCurrentLevelLoadInfo(online);
    mApp.fPlayer(1)->mNetSlotIndex = 5;
    EXPECT_EQ(mApp.fPlayerBySlot(5), mApp.fPlayer(1));
    EXPECT_EQ(mApp.fPlayerBySlot(1), nullptr);
    const Ekr::tRefCounterPtr<Ekr::tEntity> jeep(new Ekr::tEntity);
    mHost.fTrackControllableUnit(5, *jeep, false);
    EXPECT_TRUE(node.fTracksUnit(*jeep));

    // Breakable units go to the session host's node: none outside a session; a node keeps
    // each once.
    const Ekr::tRefCounterPtr<Ekr::tEntity> wall(new Ekr::tEntity);
    ASSERT_TRUE(tLevelServices::fIsInstalled());
    mHost.fSyncBreakableUnit(*wall);
    EXPECT_EQ(mApp.fSessionHostActionNode(), nullptr);
    EXPECT_EQ(node.fDamageTreeCount(), 0u);
    node.fAddDamageTree(*wall);
    node.fAddDamageTree(*wall);
    EXPECT_EQ(node.fDamageTreeCount(), 1u);
    EXPECT_TRUE(node.fSyncsDamageOf(*wall));

    mApp.fPlayer(1)->fOnLevelEnd();
    EXPECT_EQ(node.fTrackedUnitCount(), 0u);
    EXPECT_EQ(node.fGeneratorCount(), 0u);
    EXPECT_EQ(node.fDamageTreeCount(), 0u);
}

// At a level load and at the end of gameplay every player with a user hands its ranking
// records to the writer; a player without one hands nothing.
class tGameAppRankings : public tGameAppOnRoot
{
};

TEST_F(tGameAppRankings, LevelLoadsAndTheEndOfGameplaySubmitThePlayersRecords)
{
    const Ekr::tResourcePtr table = fTable("datatables/ranking.tab", R"(
[table Ranking]
row      | Filters:s[]  | RankingStatId:s     | RankingStatAggregation:s
Kills    |              | SESSION_STATS_KILLS | Max
Complete | CompleteOnly | SESSION_STATS_KILLS | Max
)");
    ASSERT_TRUE(table && table->fIsLoaded());
    const Ekr::lip::tDataTableFile* file =
        table->fFileAs<Ekr::lip::tDataTableFile>(Ekr::Rtti::FixedId::tDataTableFile);
    ASSERT_NE(file, nullptr);
    mApp.fRankingInputs().mRankingTable = file->fTable(0);
    mApp.fRankingInputs().mLevelRows = {Ekr::tStringPtr("Kills"), Ekr::tStringPtr("Complete")};
    mApp.fJoinLocalPlayer(fLocalUser(Ekr::SIGN_IN_OFFLINE));
    mApp.fAddPlayer(tPlayerPtr(new tPlayer));
    mApp.fPlayer(0)->fStats().fSetStat(Ekr::tStringPtr("SESSION_STATS_KILLS"), 7.0f);
    mApp.fPlayer(1)->fStats().fSetStat(Ekr::tStringPtr("SESSION_STATS_KILLS"), 9.0f);

    const tRankingWriter& writer = mApp.fSessionData().mRankingWriter;
    EXPECT_EQ(writer.fPendingUsers(), 0u);
    tLevelLoadInfo level;
    level.mMapType = 5;
    level.mGameMode.mState = tGameMode::cStateNormal;
    mApp.fRequestLevelLoad(level);
    EXPECT_EQ(writer.fPendingUsers(), 1u) << "the player without a user hands nothing";
    mApp.fUnloadLevel();
    EXPECT_EQ(writer.fPendingUsers(), 2u);

    // Without a ranking table there is nothing to write, unless the leaderboard services have
    // a board table.
    mApp.fRankingInputs().mRankingTable = nullptr;
    mApp.fUnloadLevel();
    EXPECT_EQ(writer.fPendingUsers(), 2u);
    Ekr::tLeaderboard::fSetBoardTable(new Ekr::tLeaderboardBoardTable(table, Ekr::tStringPtr("Ranking")));
    mApp.fUnloadLevel();
    Ekr::tLeaderboard::fSetBoardTable(nullptr);
    EXPECT_EQ(writer.fPendingUsers(), 3u);
}

// A beaten challenge counts under the "ChallengesBeatStat" of the player's current hero; a player
// without a hero, or a hero without the column's value, counts nothing.
using GameAppChallengeStats = tGameAppOnRoot;

TEST_F(GameAppChallengeStats, ABeatenChallengeCountsUnderTheHerosStatistic)
{
    mApp.fSetKeptTable(tGameApp::cHerosTable, fTable("datatables/heros.tab", "[table Heros]\n"
                                                                             "row | ChallengesBeatStat:s\n"
                                                                             "usa | SESSION_STATS_USA_BEAT\n"
                                                                             "plain | \n"));
    mApp.fSharePlayerTables();
    const tPlayerPtr player(new tPlayer);
    mApp.fAddPlayer(player);
    tLevelMatchOutlets& outlets = tLevelLogic::fMatchOutlets();
    const Ekr::tStringPtr stat("SESSION_STATS_USA_BEAT");
    outlets.fCountChallengeStat(0, 1.0f);
    EXPECT_EQ(player->fStats().fStat(stat), 0.0f) << "no hero";
    tUserProfile& profile = *player->fGetUserProfile();
    tHeroRecord& usa = profile.fAddHeroRecord(Ekr::tStringPtr("usa"));
    usa.fConfig().fSetRow(0, Ekr::tStringPtr("usa"));
    profile.fSetSelectedHeroKey(Ekr::tStringPtr("usa"));
    outlets.fCountChallengeStat(0, 1.0f);
    outlets.fCountChallengeStat(0, 2.0f);
    EXPECT_EQ(player->fStats().fStat(stat), 3.0f);
    tHeroRecord& plain = profile.fAddHeroRecord(Ekr::tStringPtr("plain"));
    plain.fConfig().fSetRow(1, Ekr::tStringPtr("plain"));
    profile.fSetSelectedHeroKey(Ekr::tStringPtr("plain"));
    outlets.fCountChallengeStat(0, 1.0f);
    EXPECT_EQ(player->fStats().fStat(stat), 3.0f);
    mApp.fSetKeptTable(tGameApp::cHerosTable, {});
    mApp.fSharePlayerTables();
}

// The UI's toy-box icon of a team is the goal-box icon of the hero of the team's
// theme-controlling player; none for a team without players or a player without a hero.
TEST_F(GameAppChallengeStats, TheToyBoxIconOfATeamIsItsThemePlayersHeros)
{
    mApp.fSetKeptTable(tGameApp::cHerosTable,
                       fTable("datatables/heros.tab", "[table Heros]\n"
                                                      "row | GoalBoxIcon:f\n"
                                                      "usa | gui/icons/usa_box.png\n"));
    mApp.fSharePlayerTables();
    const tPlayerPtr player(new tPlayer);
    player->mTeam = 1;
    mApp.fAddPlayer(player);
    tLevelServices& host = tLevelServices::fGet();
    ASSERT_TRUE(tLevelServices::fIsInstalled());
    EXPECT_TRUE(host.fToyBoxIconForTeam(1).fEmpty()) << "no hero";
    tUserProfile& profile = *player->fGetUserProfile();
    profile.fAddHeroRecord(Ekr::tStringPtr("usa")).fConfig().fSetRow(0, Ekr::tStringPtr("usa"));
    profile.fSetSelectedHeroKey(Ekr::tStringPtr("usa"));
    EXPECT_EQ(host.fToyBoxIconForTeam(1), Ekr::tFilePathPtr("gui/icons/usa_box.png"));
    EXPECT_TRUE(host.fToyBoxIconForTeam(0).fEmpty()) << "nobody on team 0";
    EXPECT_TRUE(host.fToyBoxIconForTeam(7).fEmpty());
    mApp.fSetKeptTable(tGameApp::cHerosTable, {});
    mApp.fSharePlayerTables();
}

// Every player's level scores take the goals the current level's row names in "Decorations",
// each described by its row of the decorations table; a place the list leaves out, or a name
// the table lacks, describes nothing.
using GameAppLevelGoals = tGameAppOnRoot;

TEST_F(GameAppLevelGoals, ThePlayersScoresTakeTheGoalsTheLevelRowNames)
{
    mApp.fSetDataTable(tGameApp::cLevelResourcesTable,
                       fTable("datatables/levelresources.tab", "[table Campaign]\n"
                                                               "row | Decorations:s[]\n"
                                                               "level_a | kill_ten, missing\n"
                                                               "level_b | \n"));
    mApp.fSetKeptTable(
        tGameApp::cDecorationsTable,
        fTable("datatables/decorations.tab",
               "[table Other]\n"
               "row | x:n\n"
               "[table Decorations]\n"
               "row | Name:s | ProgressDescription:s | CompleteIconPath:f | IncompleteIconPath:f | "
               "ScriptPath:f | FunctionName:s | AwardCount:n | Args1:s[] | Args2:s[]\n"
               "kill_ten | Goal_Kill | Goal_Kill_Progress | gui/done.png | gui/todo.png | "
               "levels/goals/kill.nut | KillGoal | 10 | SOLDIER, TANK | north\n"));
    const tPlayerPtr players[2] = {tPlayerPtr(new tPlayer), tPlayerPtr(new tPlayer)};
    for (const tPlayerPtr& player : players)
    {
        mApp.fAddPlayer(player);
    }
    tLevelLoadInfo level;
    level.mMapType = 0;
    level.mLevelIndex = 0;
    mApp.fSetCurrentLevelLoadInfo(level);
    mApp.fFillLevelGoals();
    for (const tPlayerPtr& player : players)
    {
        const tLevelGoalDesc& goal = player->fLevelScores().mGoals[0];
        EXPECT_EQ(goal.mSetupScript, Ekr::tFilePathPtr("levels/goals/kill.nut"));
        EXPECT_EQ(goal.mSetupFunction, Ekr::tStringPtr("KillGoal"));
        EXPECT_EQ(goal.mAwardCount, 10);
        EXPECT_EQ(goal.mArgs[0], (std::vector<std::string>{"SOLDIER", "TANK"}));
        EXPECT_EQ(goal.mArgs[1], (std::vector<std::string>{"north"}));
        EXPECT_EQ(goal.mNameLocId, Ekr::tStringPtr("Goal_Kill"));
        EXPECT_EQ(goal.mProgressLocId, Ekr::tStringPtr("Goal_Kill_Progress"));
        EXPECT_EQ(goal.mCompleteIconPath, Ekr::tFilePathPtr("gui/done.png"));
        EXPECT_EQ(goal.mIncompleteIconPath, Ekr::tFilePathPtr("gui/todo.png"));
        EXPECT_TRUE(player->fLevelScores().mGoals[1].mSetupScript.fEmpty()) << "no such decoration";
    }
    level.mLevelIndex = 1;
    mApp.fSetCurrentLevelLoadInfo(level);
    mApp.fFillLevelGoals();
    EXPECT_TRUE(players[0]->fLevelScores().mGoals[0].mSetupFunction.fEmpty()) << "the row names none";
    EXPECT_EQ(players[0]->fLevelScores().mGoals[0].mAwardCount, 0);
}

// The players' host names the current level by its table and row, and, in a campaign (map type 7
// on), the campaign's rows in order with their tags; outside a campaign none.
TEST_F(GameAppLevelGoals, ThePlayersSeeTheCurrentLevelsKeysAndItsCampaign)
{
    std::string source;
    for (const char* name : {"FrontEnd", "HeadToHead", "Offense", "Survival", "MiniGame", "Dev", "War"})
    {
        source += std::string("[table ") + name + "]\nrow | Tags:s[]\nonly |\n";
    }
    source +=
        "[table Campaign]\nrow | Tags:s[]\na | ShowInLevelTab\nside | ShowInLevelTab, SideMission\nb |\n";
    mApp.fSetDataTable(tGameApp::cLevelResourcesTable, fTable("datatables/levelresources.tab", source));
    tLevelLoadInfo level;
    mApp.fGetLevelLoadInfo(level, 7, 1);
    mApp.fSetCurrentLevelLoadInfo(level);
    Ekr::tStringPtr table;
    Ekr::tStringPtr row;
    ASSERT_TRUE(fPlayerHost().fCurrentLevelKeys(table, row));
    EXPECT_EQ(table.fView(), "Campaign");
    EXPECT_EQ(row.fView(), "side");
    const std::vector<tPlayerHost::tCampaignLevel> levels = fPlayerHost().fCampaignLevels();
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[0].mRow.fView(), "a");
    EXPECT_EQ(levels[1].mTags, (std::vector<Ekr::tStringPtr>{Ekr::tStringPtr("ShowInLevelTab"),
                                                             Ekr::tStringPtr("SideMission")}));
    EXPECT_TRUE(levels[2].mTags.empty());
    EXPECT_EQ(levels[2].mTable.fView(), "Campaign");

    mApp.fGetLevelLoadInfo(level, 5, 0);
    mApp.fSetCurrentLevelLoadInfo(level);
    EXPECT_TRUE(fPlayerHost().fCampaignLevels().empty()) << "the dev table is no campaign";
    ASSERT_TRUE(fPlayerHost().fCurrentLevelKeys(table, row));
    EXPECT_EQ(table.fView(), "Dev");
    mApp.fSetCurrentLevelLoadInfo(tLevelLoadInfo());
    EXPECT_FALSE(fPlayerHost().fCurrentLevelKeys(table, row));
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
// A spawned level has its victory fireworks; the level UI's "SetVictoryParticlesVisible"
// switches them (the application's UI script table has no fireworks script here: the switch is
// kept, and reaches no canvas).
TEST(tGameAppFireworks, TheLevelsVictoryParticlesSwitchItsFireworks)
{
    tGameApp app;
    auto& host = dynamic_cast<tGameLevelServices&>(tLevelServices::fGet());
    EXPECT_EQ(host.fFireworks(), nullptr);
    const tLevelLogicPtr level(new tLevelLogic);
    host.fLevelSpawned(*level);
    ASSERT_NE(host.fFireworks(), nullptr);
    EXPECT_EQ(host.fFireworks()->fActive(), 0u);

    tLevelLogic::fExportFlashInterface();
    Ekr::tFuiDataStore& store = Ekr::tFuiDataStore::fInstance();
    const Ekr::tDataStoreObject object{level.fGetRawPtr(), store.fFindClass(tLevelLogic::cDataStoreName)};
    Ekr::tDataStoreResult result;
    ASSERT_TRUE(Ekr::tFuiDataStore::fExecute(object, "SetVictoryParticlesVisible", {5}, result));
    EXPECT_EQ(host.fFireworks()->fActive(), 1u);
    ASSERT_TRUE(Ekr::tFuiDataStore::fExecute(object, "SetVictoryParticlesVisible", {0}, result));
    EXPECT_EQ(host.fFireworks()->fActive(), 0u);
    app.fSetCurrentLevel(tLevelLogicPtr());
}
} // namespace
} // namespace Gav
