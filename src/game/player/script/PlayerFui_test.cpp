#include "game/player/script/PlayerFui.hpp"

#include "LoadedTable.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/player/tPlayerStore.hpp"
#include "game/uidata/tHeroTable.hpp"
#include "game/uidata/tLevelProgress.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/ui/tFuiDataStore.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
constexpr const char* cClass = "class Gav::tPlayer of PlayerFui_test";

class PlayerFuiMembers : public ::testing::Test
{
protected:
    PlayerFuiMembers()
    {
        PlayerFui::fAddMembers(Ekr::tFuiDataStore::fInstance().fRegisterClass(cClass));
        mObject.mInstance = mPlayer.fGetRawPtr();
        mObject.mClass = Ekr::tFuiDataStore::fInstance().fFindClass(cClass);
    }

    Ekr::tDataStoreResult fAsk(const char* name, Ekr::tDataStoreResult::eKind kind,
                               Ekr::tFuiFunctionArgs args = {})
    {
        Ekr::tDataStoreResult result;
        EXPECT_TRUE(Ekr::tFuiDataStore::fRequest(mObject, name, kind, std::move(args), result)) << name;
        return result;
    }

    tPlayerPtr mPlayer{new tPlayer};
    Ekr::tDataStoreObject mObject;
};

// The level's scores read the session statistics raw; money saved is what was earned less what
// was spent, never below 0 nor above what was earned.
TEST_F(PlayerFuiMembers, ScoresAndMoneyComeFromTheSessionStatistics)
{
    mPlayer->fSetTeam(1);
    mPlayer->fSetPlayerId(3);
    EXPECT_EQ(fAsk("team", Ekr::tDataStoreResult::cInt).mInt, 1);
    EXPECT_EQ(fAsk("playerId", Ekr::tDataStoreResult::cInt).mInt, 3);
    EXPECT_EQ(fAsk("readyForMatch", Ekr::tDataStoreResult::cInt).mInt, 1);
    EXPECT_EQ(fAsk("isLocalUser", Ekr::tDataStoreResult::cInt).mInt, 0) << "no user";
    EXPECT_EQ(fAsk("user", Ekr::tDataStoreResult::cObject).mObject.mInstance, nullptr);
    EXPECT_EQ(fAsk("userProfile", Ekr::tDataStoreResult::cObject).mObject.mInstance,
              mPlayer->fGetUserProfile());

    tGameSessionStats& stats = mPlayer->fStats();
    stats.fSetStat(Ekr::tStringPtr("SESSION_STATS_SCORE"), 1234.0f);
    stats.fSetStat(Ekr::tStringPtr("SESSION_STATS_TURRETS_BUILT"), 6.0f);
    EXPECT_FLOAT_EQ(fAsk("levelScore", Ekr::tDataStoreResult::cFloat).mFloat, 1234.0f);
    EXPECT_FLOAT_EQ(fAsk("turretsBuilt", Ekr::tDataStoreResult::cFloat).mFloat, 6.0f);
    // The statistics themselves, through their own class.
    tGameSessionStats::fExportFuiInterface();
    const Ekr::tDataStoreObject object = fAsk("stats", Ekr::tDataStoreResult::cObject).mObject;
    Ekr::tDataStoreResult stat;
    ASSERT_TRUE(Ekr::tFuiDataStore::fRequest(object, "stat", Ekr::tDataStoreResult::cFloat,
                                             {"SESSION_STATS_SCORE"}, stat));
    EXPECT_FLOAT_EQ(stat.mFloat, 1234.0f);

    struct tCase
    {
        Ekr::f32 mEarned;
        Ekr::f32 mSpent;
        Ekr::f32 mSaved;
    };
    const tCase cases[] = {{500.0f, 200.0f, 300.0f}, {100.0f, 250.0f, 0.0f}, {100.0f, -50.0f, 100.0f}};
    for (const tCase& c : cases)
    {
        stats.fSetStat(Ekr::tStringPtr("SESSION_STATS_MONEY_EARNED"), c.mEarned);
        stats.fSetStat(Ekr::tStringPtr("SESSION_STATS_MONEY_SPENT"), c.mSpent);
        EXPECT_FLOAT_EQ(fAsk("moneySaved", Ekr::tDataStoreResult::cFloat).mFloat, c.mSaved) << c.mSpent;
    }
    mPlayer->fAddTimeSaved(2.5f);
    EXPECT_FLOAT_EQ(fAsk("timeSaved", Ekr::tDataStoreResult::cFloat).mFloat, 2.5f);
    EXPECT_EQ(fAsk("activeOffensiveWaveMax", Ekr::tDataStoreResult::cInt).mInt, 10);
}

// Game variables read their default until they are set; setting one stores it in the profile.
TEST_F(PlayerFuiMembers, GameVariablesGoThroughTheProfile)
{
    EXPECT_EQ(
        fAsk("GetGameVar", Ekr::tDataStoreResult::cInt, {Ekr::tFuiArgument{"Seen"}, Ekr::tFuiArgument{7}})
            .mInt,
        7);
    fAsk("SetGameVar", Ekr::tDataStoreResult::cNone, {Ekr::tFuiArgument{"Seen"}, Ekr::tFuiArgument{2}});
    EXPECT_EQ(
        fAsk("GetGameVar", Ekr::tDataStoreResult::cInt, {Ekr::tFuiArgument{"Seen"}, Ekr::tFuiArgument{7}})
            .mInt,
        2);
    EXPECT_EQ(mPlayer->fGetUserProfile()->fGameVar(Ekr::tStringPtr("Seen")), 2);
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
// The hero-reward list as the movies read it: a reward replaces the list, an index at the count
// reads null, "HeroIndex" given a text changes that entry only, and the list can be emptied. A
// granted hero joins the list only when the hero table knows it (no table here: none does).
TEST_F(PlayerFuiMembers, TheHeroRewardListHoldsOneRewardedHero)
{
    tHeroRewardUI::fExportFuiInterface();
    using Ekr::tDataStoreResult;
    EXPECT_EQ(fAsk("heroRewardCount", tDataStoreResult::cInt).mInt, 0);
    EXPECT_EQ(fAsk("heroReward", tDataStoreResult::cObject, {0}).mObject.mInstance, nullptr);

    fAsk("rewardUIHero", tDataStoreResult::cNone, {"usa"});
    fAsk("rewardUIHero", tDataStoreResult::cNone, {"german"});
    ASSERT_EQ(fAsk("heroRewardCount", tDataStoreResult::cInt).mInt, 1) << "replaced, not extended";
    EXPECT_EQ(fAsk("heroReward", tDataStoreResult::cObject, {1}).mObject.mInstance, nullptr);
    EXPECT_EQ(fAsk("heroReward", tDataStoreResult::cObject, {-1}).mObject.mInstance, nullptr);
    const Ekr::tDataStoreObject reward = fAsk("heroReward", tDataStoreResult::cObject, {0}).mObject;
    ASSERT_EQ(reward.mInstance, mPlayer->fHeroReward(0));
    ASSERT_EQ(reward.mClass, Ekr::tFuiDataStore::fInstance().fFindClass(tHeroRewardUI::cDataStoreName));

    tDataStoreResult key;
    ASSERT_TRUE(Ekr::tFuiDataStore::fRequest(reward, "HeroIndex", tDataStoreResult::cText, {}, key));
    EXPECT_EQ(key.mText.fToCString(), "german");
    ASSERT_TRUE(Ekr::tFuiDataStore::fRequest(reward, "HeroIndex", tDataStoreResult::cText, {"japan"}, key));
    EXPECT_EQ(mPlayer->fHeroReward(0)->mHeroKey.fView(), "japan");
    tDataStoreResult refused;
    EXPECT_FALSE(Ekr::tFuiDataStore::fRequest(reward, "HeroIndex", tDataStoreResult::cInt, {}, refused))
        << "a text member answers no other kind";

    mPlayer->fRewardHero(Ekr::tStringPtr("usa"));
    EXPECT_EQ(mPlayer->fHeroReward(0)->mHeroKey.fView(), "japan") << "no hero table knows usa";

    fAsk("clearHeroRewardCount", tDataStoreResult::cNone);
    EXPECT_EQ(fAsk("heroRewardCount", tDataStoreResult::cInt).mInt, 0);
}
} // namespace
// The four medals are those the current hero keeps for the current level in slot 1; 0 before
// the level has a result, and for a level other than the one stored.
TEST_F(PlayerFuiMembers, TheMedalsAreTheHerosStoredOnesForTheCurrentLevel)
{
    class tLevelHost final : public tPlayerHost
    {
    public:
        tLevelHost() = default;
        // Answers while it lives.
        tScoped mInstalled{*this};
        tLevelHost(const tLevelHost&) = delete;
        tLevelHost& operator=(const tLevelHost&) = delete;
        bool fCurrentLevelKeys(Ekr::tStringPtr& table, Ekr::tStringPtr& row) const override
        {
            table = Ekr::tStringPtr("Campaign1");
            row = mRow;
            return true;
        }
        Ekr::tStringPtr mRow{"level_a"};
    } host;
    const Ekr::Testing::tLoadedTable file("[table Heros]\nrow | UnitID:s\nusa | GI\n");
    ASSERT_TRUE(file.fOk()) << file.fError();
    tHeroTable::fInstance().fSetTable(file.fFile().fFindTable(Ekr::tStringPtr("Heros")));
    mPlayer->fResetProfile();
    const char* const names[] = {"defenseMedal", "aggressionMedal", "profitMedal", "levelMedal"};
    for (const char* name : names)
    {
        EXPECT_EQ(fAsk(name, Ekr::tDataStoreResult::cInt).mInt, 0) << name;
    }
    tLevelScores* const stored = mPlayer->fStoredLevelScores(true);
    ASSERT_NE(stored, nullptr);
    const Ekr::u32 medals[] = {4, 1, 2, 3};
    for (Ekr::u32 category = 0; category < 4; ++category)
    {
        stored->fRaiseMedalProgress(tPlayer::cScoreSlot, category, medals[category]);
        stored->fRaiseMedalProgress(0, category, 1);
    }
    for (Ekr::u32 category = 0; category < 4; ++category)
    {
        EXPECT_EQ(fAsk(names[category], Ekr::tDataStoreResult::cInt).mInt,
                  static_cast<Ekr::s32>(medals[category]));
    }
    host.mRow = Ekr::tStringPtr("level_b");
    EXPECT_EQ(fAsk("levelMedal", Ekr::tDataStoreResult::cInt).mInt, 0);
    tHeroTable::fInstance().fSetTable(nullptr);
}
// The end screen lists the bonus scores of the last scoring by index (past the list: an empty
// id and 0) and reads the last score figures through the score table's own UI classes.
TEST_F(PlayerFuiMembers, TheEndScreenReadsTheBonusListAndTheLastScores)
{
    const Ekr::tRefCounterPtr<Ekr::tEntity> unit(new Ekr::tEntity());
    mPlayer->fOnWaveBonus(*unit, 40.0f);
    mPlayer->fOnWaveBonus(*unit, 40.0f);
    Ekr::f32 score = 0.0f;
    mPlayer->fCollectBonusScores(score);
    // Waves 80; the chain of 2 adds 40 for the second.
    EXPECT_EQ(fAsk("bonusScoreListCount", Ekr::tDataStoreResult::cInt).mInt, 2);
    EXPECT_FLOAT_EQ(fAsk("bonusScoreValue", Ekr::tDataStoreResult::cFloat, {1}).mFloat, 40.0f);
    EXPECT_FLOAT_EQ(fAsk("bonusScoreValue", Ekr::tDataStoreResult::cFloat, {2}).mFloat, 0.0f);
    EXPECT_FLOAT_EQ(fAsk("bonusScoreValue", Ekr::tDataStoreResult::cFloat, {-1}).mFloat, 0.0f);
    EXPECT_EQ(fAsk("bonusScoreLocID", Ekr::tDataStoreResult::cText, {0}).mText.fToCString(),
              "SESSION_STATS_WAVE_BONUS");
    EXPECT_EQ(fAsk("bonusScoreLocID", Ekr::tDataStoreResult::cText, {2}).mText.fToCString(), "");

    tScoreTable::fExportFuiInterface();
    const Ekr::tDataStoreObject output = fAsk("lastScoreOutput", Ekr::tDataStoreResult::cObject).mObject;
    ASSERT_EQ(output.mInstance, &mPlayer->fLastScoreOutput());
    Ekr::tDataStoreResult medal;
    ASSERT_TRUE(Ekr::tFuiDataStore::fRequest(output, "getMedal", Ekr::tDataStoreResult::cInt, {3}, medal));
    EXPECT_EQ(medal.mInt, 5) << "no scoring yet";
    EXPECT_EQ(fAsk("lastScoreInput", Ekr::tDataStoreResult::cObject).mObject.mInstance,
              &mPlayer->fLastScoreInput());
}
// The blind-box rewards and the station's weapons are read by index: past the end, and before
// it, null; the weapon in use is the first one marked so, 0 when none is.
TEST_F(PlayerFuiMembers, ListsReadNullPastTheirEnd)
{
    using Ekr::tDataStoreResult;
    EXPECT_EQ(fAsk("blindBoxRewardCount", tDataStoreResult::cInt).mInt, 0);
    EXPECT_EQ(fAsk("blindBoxReward", tDataStoreResult::cObject, {0}).mObject.mInstance, nullptr);
    tStoreReward granted;
    granted.mTableIndex = 2;
    granted.mRow = Ekr::tStringPtr("usa_GI_Helmet");
    mPlayer->fStoreCustomer().fAddBlindBoxReward(granted);
    ASSERT_EQ(fAsk("blindBoxRewardCount", tDataStoreResult::cInt).mInt, 1);
    const Ekr::tDataStoreObject reward = fAsk("blindBoxReward", tDataStoreResult::cObject, {0}).mObject;
    EXPECT_EQ(reward.mInstance, mPlayer->fStoreCustomer().fBlindBoxReward(0));
    tDataStoreResult key;
    ASSERT_TRUE(Ekr::tFuiDataStore::fRequest(reward, "key", tDataStoreResult::cString, {}, key));
    EXPECT_EQ(key.mString, "usa_GI_Helmet");
    EXPECT_EQ(fAsk("blindBoxReward", tDataStoreResult::cObject, {1}).mObject.mInstance, nullptr);
    EXPECT_EQ(fAsk("blindBoxReward", tDataStoreResult::cObject, {-1}).mObject.mInstance, nullptr);
    fAsk("clearBlindBoxRewards", tDataStoreResult::cNone);
    EXPECT_EQ(fAsk("blindBoxRewardCount", tDataStoreResult::cInt).mInt, 0);

    // Stand-ins for two weapons: only their addresses are handed on.
    int weapons[2] = {};
    tWeapon* const first = reinterpret_cast<tWeapon*>(&weapons[0]);
    tWeapon* const second = reinterpret_cast<tWeapon*>(&weapons[1]);
    EXPECT_EQ(fAsk("currentWeapon", tDataStoreResult::cObject, {0}).mObject.mInstance, nullptr);
    EXPECT_EQ(fAsk("currentWeaponInUse", tDataStoreResult::cInt).mInt, 0);
    mPlayer->mCurrentWeapons = {{first, false}, {second, true}};
    EXPECT_EQ(fAsk("currentWeapon", tDataStoreResult::cObject, {1}).mObject.mInstance, second);
    // No weapon class is registered here: the weapon goes as the generic "Instance".
    const Ekr::tDataStoreObject held = fAsk("currentWeapon", tDataStoreResult::cObject, {0}).mObject;
    ASSERT_NE(held.mClass, nullptr);
    EXPECT_EQ(held.mClass->fTypeName(), "Instance");
    EXPECT_EQ(fAsk("currentWeapon", tDataStoreResult::cObject, {2}).mObject.mInstance, nullptr);
    EXPECT_EQ(fAsk("currentWeaponInUse", tDataStoreResult::cInt).mInt, 1);
    mPlayer->mCurrentWeapons[1].mInUse = false;
    EXPECT_EQ(fAsk("currentWeaponInUse", tDataStoreResult::cInt).mInt, 0);
}

// Without a job the update is idle, reads -1 percent and a size of "0", and confirming does
// nothing.
TEST_F(PlayerFuiMembers, TheContentUpdateWithoutAJob)
{
    using Ekr::tDataStoreResult;
    EXPECT_EQ(fAsk("contentUpdatePercentComplete", tDataStoreResult::cInt).mInt, -1);
    EXPECT_EQ(fAsk("contentUpdateTotalSize", tDataStoreResult::cString).mString, "0");
    fAsk("confirmUpdateContent", tDataStoreResult::cNone, {Ekr::tFuiArgument::fBool(true)});
    EXPECT_EQ(fAsk("contentUpdateState", tDataStoreResult::cInt).mInt, 0);
}

// A player handed to the UI goes with the player: its global instance is withdrawn.
TEST(PlayerFui, AGonePlayersInstanceIsWithdrawn)
{
    Ekr::tFuiDataStore& store = Ekr::tFuiDataStore::fInstance();
    store.fRegisterClass(cClass);
    {
        const tPlayerPtr player(new tPlayer);
        ASSERT_TRUE(store.fAddInstance("PlayerFui_test.player", cClass, player.fGetRawPtr()));
        EXPECT_EQ(store.fFindInstance("PlayerFui_test.player").mInstance, player.fGetRawPtr());
    }
    EXPECT_EQ(store.fFindInstance("PlayerFui_test.player").mInstance, nullptr);
}

// Arguments of another kind, or too few, never reach the operation: the refusal names the
// function and the answer is the kind's neutral value.
TEST_F(PlayerFuiMembers, ArgumentsOfTheWrongKindAreRefused)
{
    using Ekr::tDataStoreResult;
    Ekr::tLogCapture log;
    fAsk("SetGameVar", tDataStoreResult::cNone, {Ekr::tFuiArgument{7}, Ekr::tFuiArgument{2}});
    fAsk("SetGameVar", tDataStoreResult::cNone, {Ekr::tFuiArgument{"Seen"}, Ekr::tFuiArgument{"two"}});
    fAsk("SetGameVar", tDataStoreResult::cNone, {Ekr::tFuiArgument{"Seen"}});
    EXPECT_EQ(mPlayer->fGetUserProfile()->fGameVar(Ekr::tStringPtr("Seen"), -1), -1) << "nothing stored";
    EXPECT_EQ(fAsk("GetGameVar", tDataStoreResult::cInt, {"Seen", "x"}).mInt, 0);
    EXPECT_EQ(fAsk("heroReward", tDataStoreResult::cObject, {"first"}).mObject.mInstance, nullptr);
    EXPECT_EQ(fAsk("bonusScoreValue", tDataStoreResult::cFloat, {"first"}).mFloat, 0.0f);
    const std::string text = log.fText();
    for (const char* name : {"SetGameVar: ", "GetGameVar: ", "heroReward: ", "bonusScoreValue: "})
    {
        EXPECT_NE(text.find(name), std::string::npos) << name << text;
    }
    log.fClear();
    EXPECT_EQ(fAsk("GetGameVar", tDataStoreResult::cInt, {"Seen", 4}).mInt, 4);
    EXPECT_EQ(log.fText(), "") << "a call of the right kinds reports nothing";
}
} // namespace Gav
