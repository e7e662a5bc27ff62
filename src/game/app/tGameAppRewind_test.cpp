#include "game/app/tGameApp.hpp"
#include "game/app/tGameAppLevelLoad_test.hpp"
#include "game/profile/tUserProfile.hpp"
#include "engine/user/tUser.hpp"
#include "game/player/tPlayer.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/app/tGameAppSessionData.hpp"
#include "game/app/session/tRewindSave.hpp"
#include "game/app/tGameLevelLoadState.hpp"

#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/resource/save/SaveFolder.hpp"
#include "game/level/tWaveList.hpp"
#include "game/level/tWaveManager.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <thread>

namespace Gav
{
namespace
{
TEST(tGameAppRewind, SaveNamesCarryTheWaveAndMarkSharedLevels)
{
    struct tCase
    {
        Ekr::s32 mWave;
        Ekr::u8 mFlags;
        const char* mName;
    };
    const tCase cases[] = {
        {3, 0, "temp_save__3.bin"},
        {12, tGameMode::cCoOp, "temp_save_mp__12.bin"},
        {0, tGameMode::cVersus, "temp_save_mp__0.bin"},
        {7, tGameMode::cNetworked | tGameMode::cSurvival, "temp_save_mp__7.bin"},
        {7, tGameMode::cSurvival, "temp_save__7.bin"},
    };
    for (const tCase& c : cases)
    {
        tGameMode mode;
        mode.mFlags = c.mFlags;
        EXPECT_EQ(tGameApp::fRewindSaveName(c.mWave, mode), c.mName);
    }
}

class tGameAppRewindStorage : public ::testing::Test, public Ekr::tTempFolder
{
protected:
    tGameAppRewindStorage()
    {
        Platform::fSetDriveFolder(Platform::cRoamingAppDataDrive, mFolder + "/roaming");
        mApp.fJoinLocalPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false)));
        tLevelLoadInfo campaign;
        campaign.mMapType = tLevelLoadInfo::cFirstCampaignMapType;
        campaign.mLevelIndex = 2;
        campaign.mGameMode.mState = tGameMode::cStateNormal;
        campaign.mMapPath = Ekr::tFilePathPtr("levels/dev/dev.ekrb");
        mApp.fSetCurrentLevelLoadInfo(campaign);
    }
    ~tGameAppRewindStorage() override
    {
        Ekr::fSetSaveTitle(Ekr::tFilePathPtr());
        Platform::fSetDriveFolder(Platform::cRoamingAppDataDrive, "");
    }

    void fRunSaves()
    {
        for (int frame = 0; frame < 2000 && mApp.fSessionData().mSaveUI; ++frame)
        {
            mApp.fTickSaveIndicator(0.5f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(mApp.fSessionData().mSaveUI);
    }

    Ekr::tByteArray fReadSave(const char* name)
    {
        Ekr::tSaveGameReadRequest request;
        EXPECT_TRUE(request.fStart(Ekr::tSaveUserPtr(), {0, Ekr::tStringPtr(name), u"QuickieSave"}));
        for (int i = 0; i < 5000 && !request.fIsFinished(); ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        Ekr::tByteArray bytes;
        request.fTakeData(bytes);
        return bytes;
    }

    tGameApp mApp;
};

// A point asked for outright is written and previewed; an automatic one for an earlier wave is
// not; the written save reads back as the next level, at its wave with the briefing skipped,
// and the level's spawn releases it.
TEST_F(tGameAppRewindStorage, APointIsWrittenOnceAndRestoresThroughTheStorage)
{
    mApp.fPlayer(0)->fSetMoney(750);
    mApp.fPlayer(0)->fSubtractTickets(2);
    mApp.fSaveRewindPoint(3, false);
    EXPECT_EQ(mApp.fCurrentLevelLoadInfo().mHighestRewindableWaveIndex, 3);
    ASSERT_TRUE(mApp.fSessionData().mSaveUI);
    ASSERT_EQ(mApp.fRewindPreviewCount(), 4u);
    EXPECT_EQ(mApp.fRewindPreview(2), nullptr);
    ASSERT_NE(mApp.fRewindPreview(3), nullptr);
    EXPECT_EQ(mApp.fRewindPreview(4), nullptr) << "the index equal to the count";
    EXPECT_EQ(mApp.fRewindPreview(3)->mMoneyPlayer2, -1) << "one player";
    EXPECT_EQ(mApp.fRewindPreview(3)->mMoney, 750);
    EXPECT_EQ(mApp.fRewindPreview(3)->mTickets, -2) << "no tickets given, two lost";
    fRunSaves();

    mApp.fSaveRewindPoint(1, true);
    EXPECT_FALSE(mApp.fSessionData().mSaveUI) << "nothing written";
    EXPECT_EQ(mApp.fCurrentLevelLoadInfo().mHighestRewindableWaveIndex, 3);
    EXPECT_EQ(mApp.fRewindPreviewCount(), 4u);

    Ekr::tByteArray bytes = fReadSave("temp_save__3.bin");
    ASSERT_GT(bytes.fCount(), 2u);
    EXPECT_EQ(bytes[0], 9);

    // Another version reads as a corrupt save: refused, and the front end is asked for once.
    Ekr::tByteArray older = bytes;
    older[2] = 4;
    tLevelLoadInfo out;
    Ekr::tBinaryStream oldReader(older.fBegin(), older.fCount());
    const Ekr::u32 frontEndRequests = mApp.fFrontEndRequests();
    EXPECT_FALSE(mApp.fRestoreFromSave(out, oldReader));
    EXPECT_EQ(mApp.fFrontEndRequests(), frontEndRequests + 1);
    EXPECT_NE(mApp.fNextLevelLoadInfo().mMapType, tLevelLoadInfo::cFirstCampaignMapType);
    EXPECT_FALSE(mApp.fSaveGameBeingLoaded());

    Ekr::tBinaryStream reader(bytes.fBegin(), bytes.fCount());
    ASSERT_TRUE(mApp.fRestoreFromSave(out, reader));
    EXPECT_EQ(out.mMapType, tLevelLoadInfo::cFirstCampaignMapType);
    EXPECT_EQ(out.mLevelIndex, 2);
    EXPECT_EQ(out.mHighestRewindableWaveIndex, 3);
    EXPECT_EQ(out.mSkipBriefing, 1u);
    EXPECT_EQ(std::string(out.mMapPath.fView()),
              std::string(Ekr::tFilePathPtr("levels/dev/dev.ekrb").fView()));
    EXPECT_EQ(std::string(out.mLoadScript.fView()),
              std::string(Ekr::tFilePathPtr("gui/scripts/loadscreens/default_level_load.nut").fView()));
    EXPECT_EQ(mApp.fNextLevelLoadInfo().mHighestRewindableWaveIndex, 3);
    ASSERT_TRUE(mApp.fSaveGameBeingLoaded());
    EXPECT_EQ(mApp.fSaveGameBeingLoaded()->mData.mWaveIndex, 3);
    ASSERT_EQ(mApp.fSaveGameBeingLoaded()->mData.mPlayers.fCount(), 1u);
    EXPECT_EQ(mApp.fSaveGameBeingLoaded()->mData.mPlayers[0].mTickets, 0xFFFFFFFEu);
    // Saved objects are restored unless their flag byte is set.
    struct tCountingObject : tRewindObject
    {
        Ekr::Rtti::tClassId fClassId() const noexcept override { return 0x0C0FFEE0; }
        void fSerialize(Ekr::tBinaryStream&) override {}
        void fApply() override { ++mApplied; }
        Ekr::u32 mApplied = 0;
    };
    const Ekr::tRefCounterPtr<tCountingObject> kept(new tCountingObject());
    const Ekr::tRefCounterPtr<tCountingObject> flagged(new tCountingObject());
    flagged->mFlag = 1;
    mApp.fSaveGameBeingLoaded()->mData.mLevel.mObjectsB.fPushBack(
        Ekr::tRefCounterPtr<tRewindObject>(kept.fGetRawPtr()));
    mApp.fSaveGameBeingLoaded()->mData.mLevel.mObjectsB.fPushBack(
        Ekr::tRefCounterPtr<tRewindObject>(flagged.fGetRawPtr()));
    mApp.fPlayer(0)->fSetMoney(10);
    mApp.fEndLevelSpawn();
    EXPECT_FALSE(mApp.fSaveGameBeingLoaded());
    EXPECT_EQ(mApp.fPlayer(0)->fMoney(), 750) << "the saved money is back";
    EXPECT_EQ(kept->mApplied, 1u);
    EXPECT_EQ(flagged->mApplied, 0u);
}

// A rewind point keeps each player's time saved and statistics and the level's saved value and
// wave lists. The level started from it plays on from the wave after the saved one (its saved
// value), its list stands at the saved wave again, the saved time adds to the player's, the
// statistics and the three per-level lists are the saved ones.
TEST_F(tGameAppRewindStorage, ALevelStartedFromAPointGetsItsListsTimeAndStatisticsBack)
{
    const tLevelLogicPtr level(new tLevelLogic);
    level->mWaveManager = new tWaveManager;
    const tWaveListPtr list(new tWaveList);
    list->fSetName(Ekr::tStringPtr("Enemy"));
    list->fSetTeam(1);
    for (int wave = 0; wave < 4; ++wave)
    {
        list->fAddWave(tWaveDesc(list.fGetRawPtr(), 1, 5.0f, 5.0f));
    }
    level->mWaveManager->fAddList(list);
    list->fSetTotalWaveIndex(2);
    list->fSetActive(true);
    mApp.fSetCurrentLevel(level);
    tPlayer& player = *mApp.fPlayer(0);
    player.fAddTimeSaved(5.0f);
    const Ekr::tStringPtr skipped("SESSION_STATS_SECONDS_SKIPPED");
    const Ekr::tStringPtr other("SESSION_STATS_KILLS");
    player.fStats().fSetStat(skipped, 12.0f);
    tPlayer::tRewindLists lists;
    lists.mWaveBonuses.fPushBack(tPlayer::tWaveBonus{2.5f, 3});
    lists.mSpeedBonuses.fPushBack(tPlayer::tSpeedBonus{40, 5});
    lists.mSpeedBonuses.fPushBack(tPlayer::tSpeedBonus{25, 1});
    lists.mBombingRuns.fPushBack(4);
    player.fSetRewindLists(lists);
    mApp.fSaveRewindPoint(2, false);
    fRunSaves();
    Ekr::tByteArray bytes = fReadSave("temp_save__2.bin");

    // The level starts again, fresh, and has moved on a little.
    list->fReset();
    list->fSetActive(false);
    player.fAddTimeSaved(1.5f);
    player.fStats().fSetStat(skipped, 99.0f);
    player.fStats().fSetStat(other, 3.0f);
    player.fSetRewindLists(tPlayer::tRewindLists());
    tLevelLoadInfo out;
    Ekr::tBinaryStream reader(bytes.fBegin(), bytes.fCount());
    ASSERT_TRUE(mApp.fRestoreFromSave(out, reader));
    ASSERT_EQ(mApp.fSaveGameBeingLoaded()->mData.mWaveListsA.fCount(), 1u);
    mApp.fEndLevelSpawn();
    EXPECT_EQ(level->fSavedValue(), 3);
    EXPECT_EQ(list->fTotalWaveIndex(), 2u);
    EXPECT_EQ(list->fCurrentIndex(), 2u);
    EXPECT_TRUE(list->fActive());
    EXPECT_FLOAT_EQ(player.fTimeSaved(), 11.5f) << "6.5 now and 5 saved";
    const auto& stats = player.fStats().fStatValues();
    ASSERT_EQ(stats.count(skipped), 1u);
    EXPECT_EQ(stats.at(skipped), 12.0f);
    EXPECT_EQ(stats.count(other), 0u);
    // The level's three lists are back: the wave bonus's value and chain, each speed bonus's
    // kill value and multiplier in order, the bombing run's kills.
    const tPlayer::tRewindLists back = player.fRewindLists();
    ASSERT_EQ(back.mWaveBonuses.fCount(), 1u);
    EXPECT_FLOAT_EQ(back.mWaveBonuses[0].mValue, 2.5f);
    EXPECT_EQ(back.mWaveBonuses[0].mChain, 3u);
    ASSERT_EQ(back.mSpeedBonuses.fCount(), 2u);
    EXPECT_EQ(back.mSpeedBonuses[0].mValue, 40);
    EXPECT_EQ(back.mSpeedBonuses[0].mBonus, 5);
    EXPECT_EQ(back.mSpeedBonuses[1].mValue, 25);
    EXPECT_EQ(back.mSpeedBonuses[1].mBonus, 1);
    ASSERT_EQ(back.mBombingRuns.fCount(), 1u);
    EXPECT_EQ(back.mBombingRuns[0], 4);
    mApp.fSetCurrentLevel(tLevelLogicPtr());
}

// A save is outside bytes: the last wave index does not wrap into the next one, and a saved
// time that is no number adds nothing.
TEST_F(tGameAppRewindStorage, ASavesExtremeValuesRestoreWithoutWrapping)
{
    const tLevelLogicPtr level(new tLevelLogic);
    mApp.fSetCurrentLevel(level);
    tPlayer& player = *mApp.fPlayer(0);
    mApp.fSaveRewindPoint(1, false);
    fRunSaves();
    Ekr::tByteArray bytes = fReadSave("temp_save__1.bin");
    tLevelLoadInfo out;
    Ekr::tBinaryStream reader(bytes.fBegin(), bytes.fCount());
    ASSERT_TRUE(mApp.fRestoreFromSave(out, reader));
    tRewindSaveData& data = mApp.fSaveGameBeingLoaded()->mData;
    data.mWaveIndex = INT32_MAX;
    ASSERT_EQ(data.mPlayers.fCount(), 1u);
    data.mPlayers[0].mTimeSaved = std::numeric_limits<Ekr::f32>::quiet_NaN();
    player.fAddTimeSaved(2.0f);
    mApp.fEndLevelSpawn();
    EXPECT_EQ(level->fSavedValue(), INT32_MAX);
    EXPECT_EQ(player.fTimeSaved(), 2.0f);
    mApp.fSetCurrentLevel(tLevelLogicPtr());
}

// The lists of a save (outside bytes) come back in range: a count past the player's signed
// numbers is held at the largest, a multiplier that is no number reads 0.
TEST_F(tGameAppRewindStorage, ASavesListsOutOfRangeComeBackHeld)
{
    const tLevelLogicPtr level(new tLevelLogic);
    mApp.fSetCurrentLevel(level);
    mApp.fSaveRewindPoint(1, false);
    fRunSaves();
    Ekr::tByteArray bytes = fReadSave("temp_save__1.bin");
    tLevelLoadInfo out;
    Ekr::tBinaryStream reader(bytes.fBegin(), bytes.fCount());
    ASSERT_TRUE(mApp.fRestoreFromSave(out, reader));
    tRewindPlayerState& saved = mApp.fSaveGameBeingLoaded()->mData.mPlayers[0];
    saved.mCountFloatPairs.fPushBack(
        tRewindCountFloat{0xFFFFFFFFu, std::numeric_limits<Ekr::f32>::quiet_NaN()});
    saved.mCountFloatPairs.fPushBack(tRewindCountFloat{7, -3.0e9f});
    saved.mCounts.fPushBack(0x80000000u);
    mApp.fEndLevelSpawn();
    const tPlayer::tRewindLists lists = mApp.fPlayer(0)->fRewindLists();
    ASSERT_EQ(lists.mSpeedBonuses.fCount(), 2u);
    EXPECT_EQ(lists.mSpeedBonuses[0].mValue, INT32_MAX);
    EXPECT_EQ(lists.mSpeedBonuses[0].mBonus, 0);
    EXPECT_EQ(lists.mSpeedBonuses[1].mValue, 7);
    EXPECT_EQ(lists.mSpeedBonuses[1].mBonus, INT32_MIN);
    ASSERT_EQ(lists.mBombingRuns.fCount(), 1u);
    EXPECT_EQ(lists.mBombingRuns[0], INT32_MAX);
    mApp.fSetCurrentLevel(tLevelLogicPtr());
}

// The wave lists ask for a point only when the level has none: such a point is written when one
// of the level's save flags allows it ("TutSaveFirstWave", or the level's word that it has a point
// already), and only previewed otherwise. A level whose match has ended, or that locks rewinding
// ("TutDisableRewind"), keeps no point at all.
TEST_F(tGameAppRewindStorage, AnAutomaticPointIsWrittenWhenTheLevelsSaveFlagsAllowIt)
{
    const tLevelLogicPtr level(new tLevelLogic);
    mApp.fSetCurrentLevel(level);
    mApp.fSaveRewindPoint(1, true);
    EXPECT_FALSE(mApp.fSessionData().mSaveUI) << "previewed only";
    EXPECT_NE(mApp.fRewindPreview(1), nullptr);
    EXPECT_EQ(mApp.fCurrentLevelLoadInfo().mHighestRewindableWaveIndex, -1);

    level->mTutDisableRewind = 1;
    level->mTutSaveFirstWave = 1;
    mApp.fSaveRewindPoint(2, true);
    EXPECT_FALSE(mApp.fSessionData().mSaveUI);
    EXPECT_EQ(mApp.fRewindPreview(2), nullptr) << "rewinding is locked";
    level->mTutDisableRewind = 0;
    level->mMatchEnded = 1;
    mApp.fSaveRewindPoint(2, false);
    EXPECT_EQ(mApp.fRewindPreview(2), nullptr) << "the match has ended";
    level->mMatchEnded = 0;

    mApp.fSaveRewindPoint(2, true);
    ASSERT_TRUE(mApp.fSessionData().mSaveUI) << "the level's script asks for its first point";
    fRunSaves();
    EXPECT_EQ(mApp.fCurrentLevelLoadInfo().mHighestRewindableWaveIndex, 2);
    EXPECT_GT(fReadSave("temp_save__2.bin").fCount(), 2u);
    EXPECT_TRUE(level->fSaveFlagsAllowRewindPoint());

    // The level heard of its point: a level started again whose record lost it (a reload) writes
    // its next automatic point without the script's flag.
    level->mTutSaveFirstWave = 0;
    tLevelLoadInfo again = mApp.fCurrentLevelLoadInfo();
    again.mHighestRewindableWaveIndex = -1;
    mApp.fSetCurrentLevelLoadInfo(again);
    mApp.fSaveRewindPoint(3, true);
    EXPECT_TRUE(mApp.fSessionData().mSaveUI);
    fRunSaves();
    mApp.fSetCurrentLevel(tLevelLogicPtr());
}

// A rewind point keeps the index of the barrage a player had earned; a level started from it
// gives that barrage back as available. A saved -1, or an index the player's list does not
// hold (the save is outside bytes), leaves the barrage alone.
TEST_F(tGameAppRewindStorage, AnEarnedBarrageComesBackByItsIndex)
{
    const tLevelLogicPtr level(new tLevelLogic);
    mApp.fSetCurrentLevel(level);
    tPlayer& player = *mApp.fPlayer(0);
    tBarrageController& barrages = *player.fBarrageControllerPtr();
    for (int i = 0; i < 3; ++i)
    {
        barrages.fAddBarrage(Ekr::tScriptObject());
    }
    player.fGiveBarrage(false);
    ASSERT_EQ(barrages.fIndex(), 0);
    mApp.fSaveRewindPoint(1, false);
    fRunSaves();
    const Ekr::tByteArray bytes = fReadSave("temp_save__1.bin");
    const auto fRestore = [&](Ekr::s32 index)
    {
        tLevelLoadInfo out;
        Ekr::tBinaryStream reader(bytes.fBegin(), bytes.fCount());
        ASSERT_TRUE(mApp.fRestoreFromSave(out, reader));
        tRewindSaveData& data = mApp.fSaveGameBeingLoaded()->mData;
        ASSERT_EQ(data.mPlayers.fCount(), 1u);
        EXPECT_EQ(data.mPlayers[0].mBarrageValue, 0) << "the index given";
        data.mPlayers[0].mBarrageValue = index;
        mApp.fEndLevelSpawn();
    };
    fRestore(2);
    EXPECT_EQ(barrages.fIndex(), 2);
    EXPECT_EQ(barrages.fState(), tBarrageController::cAvailable);
    fRestore(-1);
    EXPECT_EQ(barrages.fIndex(), 2);
    fRestore(3);
    EXPECT_EQ(barrages.fIndex(), 2);
    mApp.fSetCurrentLevel(tLevelLogicPtr());
}

TEST_F(tGameAppRewindStorage, AWaveBeyondTheLastPointReloadsTheLevel)
{
    mApp.fSaveRewindPoint(2, false);
    fRunSaves();
    EXPECT_FALSE(mApp.fLevelSwitchPending());
    mApp.fRewind(nullptr, 4);
    EXPECT_TRUE(mApp.fLevelSwitchPending());
    EXPECT_EQ(mApp.fNextLevelLoadInfo().mMapType, tLevelLoadInfo::cFirstCampaignMapType);
    EXPECT_EQ(mApp.fNextLevelLoadInfo().mHighestRewindableWaveIndex, -1);
    EXPECT_EQ(mApp.fNextLevelLoadInfo().mSkipBriefing, 1u);
}

// A point written for a player alone becomes its profile's last played point: a rewind to that
// wave loads its save even when the level has no point of its own yet (a level started again),
// while another wave past the level's last point starts the level again. Shared play leaves the
// profile alone.
TEST_F(tGameAppRewindStorage, APointPlayedAloneIsTheProfilesLastAndRewindsFromItsSave)
{
    mApp.fSaveRewindPoint(3, false);
    fRunSaves();
    const tUserProfile& profile = *mApp.fFrontEndPlayer()->fGetUserProfile();
    EXPECT_EQ(profile.mLastPlayedRewindLevel, 2);
    EXPECT_EQ(profile.mLastPlayedRewindWave, 3);

    tLevelLoadInfo again = mApp.fCurrentLevelLoadInfo();
    again.mHighestRewindableWaveIndex = -1;
    mApp.fSetCurrentLevelLoadInfo(again);
    Ekr::tUser* const user = mApp.fFrontEndPlayer()->fUserPtr();
    mApp.fRewind(user, 3);
    EXPECT_FALSE(mApp.fLevelSwitchPending());
    ASSERT_TRUE(mApp.fLevelLoadState());
    EXPECT_TRUE(mApp.fLevelLoadState()->fLoadsFromSave());
    mApp.fCancelLevelLoadState();
    mApp.fRewind(user, 4);
    EXPECT_TRUE(mApp.fLevelSwitchPending());

    tLevelLoadInfo coOp = mApp.fCurrentLevelLoadInfo();
    coOp.mGameMode.fAdd(tGameMode::cCoOp);
    mApp.fSetCurrentLevelLoadInfo(coOp);
    mApp.fSaveRewindPoint(5, false);
    fRunSaves();
    EXPECT_EQ(profile.mLastPlayedRewindWave, 3) << "co-op writes its save only";
}

// Rewinding to the first wave while the level is still at it starts the level again instead of
// loading the save.
TEST_F(tGameAppRewindStorage, TheFirstWaveWhileTheLevelIsAtItReloads)
{
    mApp.fSaveRewindPoint(0, false);
    fRunSaves();
    const tLevelLogicPtr level(new tLevelLogic);
    level->mWaveManager = new tWaveManager;
    level->mWaveManager->fAddList(tWaveListPtr(new tWaveList));
    mApp.fSetCurrentLevel(level);
    Ekr::tUser* const user = mApp.fFrontEndPlayer()->fUserPtr();
    mApp.fRewind(user, 0);
    EXPECT_TRUE(mApp.fLevelSwitchPending());
    EXPECT_FALSE(mApp.fLevelLoadState());
    mApp.fSetCurrentLevel(tLevelLogicPtr());
}

// In a networked level the session hears of the rewind; this machine (the host while no session
// runs) loads no save of its own.
TEST_F(tGameAppRewindStorage, ANetworkedRewindGoesToTheSession)
{
    tLevelLoadInfo level = mApp.fCurrentLevelLoadInfo();
    level.mGameMode.fAdd(tGameMode::cNetworked);
    level.mHighestRewindableWaveIndex = 3;
    mApp.fSetCurrentLevelLoadInfo(level);
    mApp.fRewind(mApp.fFrontEndPlayer()->fUserPtr(), 2);
    EXPECT_EQ(mApp.fSessionData().mSession.mRewindRequests, 1u);
    EXPECT_EQ(mApp.fSessionData().mSession.mLastRewindRequest, 2);
    EXPECT_FALSE(mApp.fLevelLoadState());
    EXPECT_FALSE(mApp.fLevelSwitchPending());
}

// A rewind is dated at the level clock it was asked at: a script clock's tick runs in the
// frame's callbacks at the frame's end, and the match the point's level plays goes on from the
// tick's second, not the frame's end. The level's clock stands at 12.0625 s at the end of a
// frame of 0.125 s (begun at 11.9375 s); times exact in single precision, worked by hand. An ask
// outside the frame is taken at its nearer end; none, or no number, at the frame's end. Every
// tick the frame brings sees the point the frame made, at 12.0 s say: a tick before it is dated
// there. The load from the point's save hands the date on as the seconds the level's match
// played before (which its recording keeps).
TEST_F(tGameAppRewindStorage, ARewindIsDatedAtTheClockItWasAskedAt)
{
    mApp.fSaveRewindPoint(3, false);
    fRunSaves();
    const tLevelLogicPtr level(new tLevelLogic);
    mApp.fSetCurrentLevel(level);
    ASSERT_TRUE(mApp.fPreTick(0.125f));
    // The frame's act step takes the clock from 11.9375 to 12.0625 s.
    level->fSetLevelTime(11.9375f);
    level->fActST(0.125f);
    Ekr::tUser* const user = mApp.fFrontEndPlayer()->fUserPtr();
    struct tCase
    {
        const char* mWhat;
        Ekr::f32 mBefore;
        std::optional<Ekr::f32> mAskedAt;
        Ekr::f32 mDate;
        // When the level's last point was made.
        Ekr::f32 mPointAt = 0.0f;
    };
    const tCase cases[] = {
        {"a tick inside the frame", 0.0f, 12.0f, 12.0f},
        {"the frame's start", 0.0f, 11.9375f, 11.9375f},
        {"no time given", 0.0f, std::nullopt, 12.0625f},
        {"before the frame", 0.0f, 11.0f, 11.9375f},
        {"after the frame", 0.0f, 13.0f, 12.0625f},
        {"no number", 0.0f, std::numeric_limits<Ekr::f32>::quiet_NaN(), 12.0625f},
        {"after an earlier rewind", 5.5f, 12.0f, 17.5f},
        {"a tick before the point its frame made", 0.0f, 11.96875f, 12.0f, 12.0f},
        {"a tick after it", 0.0f, 12.03125f, 12.03125f, 12.0f},
        {"a point of an earlier frame", 0.0f, 11.96875f, 11.96875f, 11.5f},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        level->fSetMatchTimeBefore(c.mBefore);
        level->fOnRewindPointSaved(c.mPointAt);
        mApp.fRewind(user, 3, c.mAskedAt);
        ASSERT_TRUE(mApp.fLevelLoadState());
        ASSERT_TRUE(mApp.fLevelLoadState()->fLoadsFromSave());
        EXPECT_EQ(mApp.fMatchTimeAtRewind(), c.mDate);
        mApp.fCancelLevelLoadState();
    }

    level->fSetMatchTimeBefore(5.5f);
    level->fOnRewindPointSaved(0.0f);
    mApp.fRewind(user, 3, 12.0f);
    for (int frame = 0; frame < 5000 && mApp.fLevelLoadState() && mApp.fLevelStartSave().empty(); ++frame)
    {
        Testing::fFinishLevelLoad(mApp, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(mApp.fLevelStartSave().empty()) << "the save was read";
    EXPECT_EQ(mApp.fLevelStartMatchTime(), 17.5f);
    mApp.fCancelLevelLoadState();
    // A level that made no point of its own (one loaded from a point) dates a rewind asked in its
    // first frame, from 0 to 0.125 s, at the tick.
    const tLevelLogicPtr reloaded(new tLevelLogic);
    mApp.fSetCurrentLevel(reloaded);
    reloaded->fActST(0.125f);
    mApp.fRewind(user, 3, 0.0625f);
    ASSERT_TRUE(mApp.fLevelLoadState());
    EXPECT_EQ(mApp.fMatchTimeAtRewind(), 0.0625f);
    mApp.fCancelLevelLoadState();
    // With no level under way there is no match to go on from.
    mApp.fSetCurrentLevel(tLevelLogicPtr());
    mApp.fRewind(user, 3, 12.0f);
    ASSERT_TRUE(mApp.fLevelLoadState());
    EXPECT_EQ(mApp.fMatchTimeAtRewind(), 0.0f);
    mApp.fCancelLevelLoadState();
    Testing::fRunLevelLoad(mApp);
}

// Rewinding to a point loads the level from its save, read through the storage over the ticks
// it takes; a wave whose save is missing shows the missing-save error and returns to the front
// end.
// A rewind asked for while its point is still being written (its save queued, not yet done)
// reads the save once the write has finished, not a file that is not there yet.
TEST_F(tGameAppRewindStorage, ARewindAskedForAsItsPointIsWrittenWaitsForTheWrite)
{
    mApp.fSaveRewindPoint(3, false);
    ASSERT_TRUE(mApp.fSavesPending());
    mApp.fRewind(mApp.fFrontEndPlayer()->fUserPtr(), 3);
    ASSERT_TRUE(mApp.fLevelLoadState());
    // The save queue stands still for a while: the load waits for it.
    for (int frame = 0; frame < 50; ++frame)
    {
        Testing::fFinishLevelLoad(mApp, 1);
        ASSERT_TRUE(mApp.fLevelLoadState()) << frame;
    }
    EXPECT_EQ(mApp.fSessionData().mSession.mSaveGameLoads, 0u);
    for (int frame = 0; frame < 5000 && mApp.fLevelLoadState(); ++frame)
    {
        Testing::fFinishLevelLoad(mApp, 1);
        mApp.fTickSaveIndicator(0.5f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(mApp.fLevelLoadState());
    EXPECT_EQ(mApp.fSessionData().mSession.mSaveGameLoads, 1u) << "loaded from the save";
    EXPECT_EQ(mApp.fCurrentLevelLoadInfo().mHighestRewindableWaveIndex, 3);
    Testing::fRunLevelLoad(mApp);
}

TEST_F(tGameAppRewindStorage, ARewindLoadsTheLevelFromItsSave)
{
    mApp.fSaveRewindPoint(3, false);
    fRunSaves();
    Ekr::tUser* const user = mApp.fFrontEndPlayer()->fUserPtr();
    mApp.fRewind(user, 3);
    ASSERT_TRUE(mApp.fLevelLoadState());
    EXPECT_TRUE(mApp.fLevelLoadState()->fLoadsFromSave());
    for (int frame = 0; frame < 5000 && mApp.fLevelLoadState(); ++frame)
    {
        Testing::fFinishLevelLoad(mApp, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(mApp.fLevelLoadState());
    EXPECT_EQ(mApp.fSessionData().mSession.mSaveGameLoads, 1u);
    // The save's level was switched to, at its wave with the briefing skipped; the test tree has
    // no map, so the load then returned to the front end.
    const Ekr::tGrowableArray<const char*>& phases = mApp.fLevelPhases();
    ASSERT_GT(phases.fCount(), 0u);
    EXPECT_STREQ(phases[0], "BeginLevelSwitch");
    EXPECT_EQ(mApp.fCurrentLevelLoadInfo().mLevelIndex, 2);
    EXPECT_EQ(mApp.fCurrentLevelLoadInfo().mHighestRewindableWaveIndex, 3);
    EXPECT_EQ(mApp.fCurrentLevelLoadInfo().mSkipBriefing, 1u);

    // Wave 1 has no save.
    tLevelLoadInfo campaign = mApp.fCurrentLevelLoadInfo();
    mApp.fSetCurrentLevelLoadInfo(campaign);
    const Ekr::u32 frontEndRequests = mApp.fFrontEndRequests();
    mApp.fRewind(user, 1);
    for (int frame = 0; frame < 5000 && mApp.fLevelLoadState(); ++frame)
    {
        Testing::fFinishLevelLoad(mApp, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(mApp.fFrontEndRequests(), frontEndRequests + 1);
    Testing::fRunLevelLoad(mApp);
}
} // namespace
} // namespace Gav
