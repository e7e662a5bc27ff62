#include "game/uidata/tWeeklyWarService.hpp"

#include "game/uidata/tLevelProgress.hpp"
#include "tLevelFixtures_test.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "engine/ui/tFuiFuncParams.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::tStringPtr;
using Testing::fLevelKey;

// WarA starts 2030-01-01 with weeks of 10080 minutes; WarB and WarC both start 2030-02-01.
constexpr Ekr::s64 cServiceWarAStart = 1893456000;
constexpr Ekr::s64 cServiceWarCStart = 1896134400;

// A tracker whose answers per mission are set by the test.
class tFakeWarTracker : public tLevelProgress
{
public:
    struct tMission
    {
        Ekr::f32 mSecondsLocked = -1.0f;
        bool mComplete = false;
        const char* mReward = "";
    };
    std::map<std::string, tMission> mMissions;

    const tMission& fMission(const tStringPtr& level)
    {
        return mMissions[std::string(level.fView())];
    }
    tStringPtr fRewardOfferKey(const tStringPtr&, const tStringPtr& level) override
    {
        return tStringPtr(fMission(level).mReward);
    }
    bool fIsDecorationComplete(const tStringPtr&, const tStringPtr&, Ekr::s32) override { return false; }
    bool fIsLoaded() override { return true; }
    bool fIsLocked(Ekr::u32, const tStringPtr&, const tStringPtr& level) override
    {
        return fMission(level).mSecondsLocked > 0.0f;
    }
    bool fIsComplete(Ekr::u32, const tStringPtr&, const tStringPtr& level) override
    {
        return fMission(level).mComplete;
    }
    Ekr::s32 fLevelIndex(const tStringPtr&, const tStringPtr&) override { return -1; }
    tLevelRowRef fLevelRow(const tStringPtr&, const tStringPtr&) override { return {}; }
    Ekr::f32 fSecondsLockedRemaining(const tStringPtr&, const tStringPtr& level) override
    {
        return fMission(level).mSecondsLocked;
    }
    bool fReload() override { return true; }
    bool fHasTable(const tStringPtr&) override { return true; }
    bool fHasLevel(const tStringPtr&, const tStringPtr&) override { return true; }
};

class tFakeWarHost : public tWeeklyWarHost
{
public:
    tLevelProgress* fWarTracker(const tStringPtr&) override { return mTracker.fGetRawPtr(); }
    tStoreOfferPtr fFindStoreOffer(const tStringPtr& key) override
    {
        mLookups.push_back(std::string(key.fView()));
        return tStoreOfferPtr(new tStoreOffer(key, Ekr::tFilePathPtr("gui/reward.png")));
    }
    tLevelTablePtr fWarLevels() override { return mLevels; }
    void fCallMovieFunction(const std::string& name) override { mCalls.push_back(name); }
    bool fIsOnlineCoopLobby() override { return mCoop; }
    bool fIsInLobby() override { return mLobby; }
    void fPublishLobbyLevel(const tLevelRowRef& level, Ekr::u32 bits, const tStringPtr& war,
                            const tStringPtr& week) override
    {
        mCalls.push_back("publish " + std::to_string(level.mRow) + " " + std::to_string(bits) + " " +
                         std::string(war.fView()) + " " + std::string(week.fView()));
    }
    void fStartCoopMatch() override { mCalls.push_back("start co-op"); }
    void fLoadMission(const tLevelRowRef& level, const tStringPtr& war, const tStringPtr& week,
                      const tStringPtr& mission) override
    {
        mCalls.push_back("load " + std::to_string(level.mRow) + " " + std::string(war.fView()) + " " +
                         std::string(week.fView()) + " " + std::string(mission.fView()));
    }

    tLevelTablePtr mLevels;
    Ekr::tRefCounterPtr<tFakeWarTracker> mTracker{new tFakeWarTracker};
    std::vector<std::string> mCalls;
    std::vector<std::string> mLookups;
    bool mCoop = false;
    bool mLobby = false;
};

class WeeklyWarService : public Testing::tLevelFixtures
{
protected:
    void SetUp() override
    {
        Testing::tLevelFixtures::SetUp();
        mHost.mLevels = tLevelTable::fFindOrCreate(mLevels, fLevelKey("WAR"));
        mService.fSetHost(&mHost);
        mService.fSetClock([this] { return Ekr::Time::tDateTime::fFromSeconds(mNow, true); });
        mService.fLoadTable(fLoaded("DataTables/WeeklyWar.tab"));
        ASSERT_TRUE(mService.fWarTable());
    }

    Ekr::s64 mNow = cServiceWarAStart + 60;
    tFakeWarHost mHost;
    tWeeklyWarService mService;
};

// The latest started war is current, with all in the future the earliest; an unknown forced war
// falls back to the dates. The menu is rebuilt (and the callbacks called) only on a change.
TEST_F(WeeklyWarService, CurrentWarWeekAndRebuilds)
{
    mService.fAddRefreshCallback("onWar");
    mNow = cServiceWarAStart - 60;
    mService.fUpdate();
    EXPECT_EQ(mService.fCurrentWar().fView(), "WarA") << "all in the future";
    EXPECT_EQ(mService.fCurrentWeek().fView(), "WeekA1");
    ASSERT_NE(mService.fMenuData(), nullptr);
    EXPECT_EQ(mService.fMenuData()->fMissionCount(), 3);
    EXPECT_EQ(mService.fMenuData()->fThemeImagePath().fView(), "gui\\war\\a1.png");
    EXPECT_EQ(mHost.mCalls, (std::vector<std::string>{"onWar"}));
    const tWeeklyWarMenuData* const first = mService.fMenuData();
    mService.fUpdate();
    EXPECT_EQ(mService.fMenuData(), first) << "nothing changed";
    EXPECT_EQ(mHost.mCalls.size(), 1u);

    {
        const Ekr::tScopedDevVar forced("WeeklyWar_ForceActive_Config", "Nowhere");
        mNow = cServiceWarCStart + 60;
        mService.fUpdate();
        EXPECT_EQ(mService.fCurrentWar().fView(), "WarC") << "both started, the later row";
        EXPECT_EQ(mService.fCurrentWeek().fView(), "WeekC1");
    }
    EXPECT_EQ(mHost.mCalls.size(), 2u);
    // One minute into the war, its week ends 1439 minutes later.
    EXPECT_FLOAT_EQ(mService.fMenuData()->fTimeRemainingInSeconds(), 1439.0f * 60.0f);
}

// The unlocked missions: the last whose time has passed, walking back; 0 when only the first
// has unlocked or even it is still timed.
TEST_F(WeeklyWarService, UnlockedMissions)
{
    struct tCase
    {
        Ekr::f32 mLocked[3];
        Ekr::s32 mUnlocked;
    };
    const tCase cases[] = {{{60.0f, 120.0f, 180.0f}, 0}, {{-1.0f, 120.0f, 180.0f}, 0},
                           {{-5.0f, 0.0f, 180.0f}, 1}, {{-5.0f, -2.0f, -1.0f}, 2}};
    for (const tCase& test : cases)
    {
        const char* names[] = {"War_M1", "War_M2", "War_M3"};
        for (int i = 0; i < 3; ++i)
        {
            mHost.mTracker->mMissions[names[i]].mSecondsLocked = test.mLocked[i];
        }
        mService.fUpdate();
        EXPECT_EQ(mService.fUnlockedMissions(), test.mUnlocked) << test.mLocked[0] << " " << test.mLocked[1];
    }
    mService.fSetHost(nullptr);
    mService.fUpdate();
    EXPECT_EQ(mService.fUnlockedMissions(), 0) << "no tracker";
}

// On the current time the answers are kept within a second of the clock, but not past a change
// of what they read: another tracker, or no table, is answered at once.
TEST_F(WeeklyWarService, OnTheCurrentTimeAChangedTrackerOrTableIsAnsweredAtOnce)
{
    mService.fSetClock({});
    const char* names[] = {"War_M1", "War_M2", "War_M3"};
    for (const char* name : names)
    {
        mHost.mTracker->mMissions[name].mSecondsLocked = -1.0f;
    }
    mService.fUpdate();
    EXPECT_EQ(mService.fCurrentWar().fView(), "WarA") << "every war in the future: the earliest";
    EXPECT_EQ(mService.fUnlockedMissions(), 2);

    mHost.mTracker = Ekr::tRefCounterPtr<tFakeWarTracker>(new tFakeWarTracker);
    mHost.mTracker->mMissions["War_M1"].mSecondsLocked = -1.0f;
    mHost.mTracker->mMissions["War_M2"].mSecondsLocked = 60.0f;
    mHost.mTracker->mMissions["War_M3"].mSecondsLocked = 120.0f;
    mService.fUpdate();
    EXPECT_EQ(mService.fUnlockedMissions(), 0) << "the new tracker's answers";

    mService.fLoadTable(Ekr::tResourcePtr());
    mService.fUpdate();
    EXPECT_TRUE(mService.fCurrentWar().fEmpty()) << "no table, no war";
}

// Loading a mission: past the count nothing happens and the callbacks stay; a mission is
// loaded with its keys and the callbacks cleared; a lobby is told the chosen mission; an online
// co-op lobby starts its match.
TEST_F(WeeklyWarService, LoadingMissions)
{
    mService.fLoadToMission(0);
    EXPECT_TRUE(mHost.mCalls.empty()) << "no menu data yet";
    mService.fUpdate();
    mService.fAddRefreshCallback("a");
    mService.fLoadToMission(3);
    mService.fLoadToMission(-1);
    EXPECT_EQ(mService.fRefreshCallbacks().size(), 1u);
    mService.fLoadToMission(1);
    EXPECT_EQ(mHost.mCalls, (std::vector<std::string>{"load 1 WarA WeekA1 War_M2"}));
    EXPECT_TRUE(mService.fRefreshCallbacks().empty());

    // Choosing in the lobby publishes the row with a bit per decoration the level names (War_M1
    // two, War_M3 one), set when the mission is complete; outside the lobby nothing.
    mHost.mCalls.clear();
    mService.fSelectMission(0);
    mHost.mLobby = true;
    mHost.mTracker->mMissions["War_M1"].mComplete = true;
    mService.fSelectMission(0);
    mService.fSelectMission(2);
    mService.fSelectMission(3);
    EXPECT_EQ(mHost.mCalls, (std::vector<std::string>{"publish 0 3 WarA WeekA1", "publish 2 0 WarA WeekA1"}));

    mService.fAddRefreshCallback("a");
    mHost.mCoop = true;
    mService.fLoadToMission(7);
    EXPECT_EQ(mHost.mCalls.back(), "start co-op");
    EXPECT_TRUE(mService.fRefreshCallbacks().empty());
}

// Which mission's reward the menu shows: the last one, or with "NextReward" the last mission
// with a reward up to the first incomplete one.
TEST_F(WeeklyWarService, RewardSelection)
{
    // WeekA1 lists War_M1, War_M2, War_M3: [reward, none (complete), reward (incomplete)].
    mHost.mTracker->mMissions["War_M1"] = {-1.0f, true, "OfferOne"};
    mHost.mTracker->mMissions["War_M2"] = {-1.0f, true, ""};
    mHost.mTracker->mMissions["War_M3"] = {-1.0f, false, "OfferThree"};
    mService.fUpdate();
    const tWeeklyWarMenuData& menu = *mService.fMenuData();
    EXPECT_EQ(menu.fSelectedRewardMission(), menu.fMission(2)) << "the last mission";
    {
        const Ekr::tScopedDevVar next("WeeklyWarMenuData_RewardSelection", "1");
        EXPECT_EQ(menu.fSelectedRewardMission(), menu.fMission(2));
        mHost.mTracker->mMissions["War_M2"].mComplete = false;
        EXPECT_EQ(menu.fSelectedRewardMission(), menu.fMission(0)) << "stops at the incomplete second";
        mHost.mTracker->mMissions["War_M1"].mComplete = false;
        EXPECT_EQ(menu.fSelectedRewardMission(), menu.fMission(0));
        EXPECT_EQ(menu.fRewardImagePath().fView(), "gui\\reward.png");
    }
    // Each found offer is looked up once.
    EXPECT_EQ(mHost.mLookups, (std::vector<std::string>{"OfferOne", "OfferThree"}));
    EXPECT_EQ(menu.fMission(3), nullptr);
}
// The movie's view: the menu through the service, a mission by index (null at the count), the
// mission's tracker answers; loading at the count through the UI keeps the callbacks.
TEST_F(WeeklyWarService, TheMoviesView)
{
    mService.fExportFuiInterface();
    Ekr::tFuiDataStore& store = Ekr::tFuiDataStore::fInstance();
    const Ekr::tDataStoreObject service = store.fObject(&mService, tWeeklyWarService::cDataStoreName);
    Ekr::tDataStoreResult result;
    ASSERT_TRUE(store.fRequest(service, "fWeeklyWarMenuData", Ekr::tDataStoreResult::cObject, {}, result));
    EXPECT_EQ(result.mObject.mInstance, nullptr) << "before the first update";

    mHost.mTracker->mMissions["War_M2"] = {30.0f, true, ""};
    mService.fUpdate();
    ASSERT_TRUE(store.fRequest(service, "fWeeklyWarMenuData", Ekr::tDataStoreResult::cObject, {}, result));
    const Ekr::tDataStoreObject menu = result.mObject;
    EXPECT_EQ(menu.mInstance, mService.fMenuData());
    ASSERT_TRUE(store.fRequest(menu, "fMissionCount", Ekr::tDataStoreResult::cInt, {}, result));
    EXPECT_EQ(result.mInt, 3);
    ASSERT_TRUE(store.fRequest(menu, "fMissionAtIndex", Ekr::tDataStoreResult::cObject, {3}, result));
    EXPECT_EQ(result.mObject.mInstance, nullptr);
    ASSERT_TRUE(store.fRequest(menu, "fMissionAtIndex", Ekr::tDataStoreResult::cObject, {1}, result));
    const Ekr::tDataStoreObject second = result.mObject;
    ASSERT_NE(second.mInstance, nullptr);
    ASSERT_TRUE(store.fRequest(second, "fIsComplete", Ekr::tDataStoreResult::cInt, {}, result));
    EXPECT_EQ(result.mInt, 1);
    ASSERT_TRUE(store.fRequest(second, "fIsAvailable", Ekr::tDataStoreResult::cInt, {}, result));
    EXPECT_EQ(result.mInt, 0) << "still timed";
    ASSERT_TRUE(store.fRequest(second, "fTimeRemainingInSeconds", Ekr::tDataStoreResult::cFloat, {}, result));
    EXPECT_EQ(result.mFloat, 30.0f);

    mService.fAddRefreshCallback("a");
    EXPECT_TRUE(store.fExecute(service, "fLoadToMission", {3}, result));
    EXPECT_EQ(mService.fRefreshCallbacks(), (std::vector<std::string>{"a"}));
    EXPECT_TRUE(mHost.mCalls.empty());
    store.fUnregisterInstance(tWeeklyWarService::cInstanceName);
}
} // namespace
} // namespace Gav
