/*
 * Drives tGameSessionStats through updates, aggregates, listeners, gameplay events and the awards
 * that reach Steam, and checks the values it then holds. Most tests build their own store without
 * a user, but the statistics table and the weapon usage tables are set through static calls and
 * shared by every store. Tests that set them therefore clear them again before their local tables
 * go out of scope. Where awards matter, the table is set before the store is built, so its
 * achievement listener works from those rows.
 */
#include "game/player/tGameSessionStats.hpp"

#include "LoadedTable.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/player/stats/SessionStatIds.hpp"
#include "game/player/tAchievementListener.hpp"

#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tDevVarBase.hpp"
#include "platform/steam/SteamClient.hpp"
#include "platform/steam/SteamUserStats.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::tStringPtr;

// Keeps a copy of each reported change, so a test can check how many there were and the old and
// new value of each.
class tRecordingListener : public Ekr::tSessionStatsListener
{
public:
    using tSessionStatsListener::tSessionStatsListener;
    void fOnStatChanged(const Ekr::tStatChange& change) override { mChanges.push_back(change); }
    std::vector<Ekr::tStatChange> mChanges;
};

// Long-term values: every hero's sum and the current hero's own.
class tFixedLongTerm : public tLongTermStats
{
public:
    Ekr::f32 fSum(const tStringPtr& id) const override { return fFind(mSums, id); }
    Ekr::f32 fHeroValue(const tStringPtr& id) const override { return fFind(mHero, id); }
    // Answers whether the hero has an entry at all, so a stored 0 still counts as present,
    // although fHeroValue reads 0 in both cases.
    bool fHeroHas(const tStringPtr& id) const override { return mHero.count(id.fId()) != 0; }
    // Both maps are keyed by the number fId() gives for the statistic's name, so a test must fill
    // them through fId() too.
    std::map<Ekr::u32, Ekr::f32> mSums;
    std::map<Ekr::u32, Ekr::f32> mHero;

private:
    static Ekr::f32 fFind(const std::map<Ekr::u32, Ekr::f32>& values, const tStringPtr& id)
    {
        // An id without an entry reads 0 and is not added to the map.
        const auto found = values.find(id.fId());
        return found != values.end() ? found->second : 0.0f;
    }
};

TEST(GameSessionStats, UpdateKindsSetKeepTheMaximumOrAdd)
{
    tGameSessionStats stats(nullptr);
    EXPECT_EQ(stats.fUser(), nullptr);
    // The counted pointer holds the listener for the whole test, so its changes can still be read
    // after it has been removed from the store.
    const Ekr::tRefCounterPtr<tRecordingListener> listener(new tRecordingListener(&stats));
    stats.fAddListener(listener.fGetRawPtr());
    const tStringPtr id("SESSION_STATS_KILLS");
    EXPECT_EQ(stats.fStat(id), 0.0f) << "never updated";
    // The value goes 5, then the larger of 5 and 3, then 5 + 2 = 7, then the smaller of 7 and 1.
    stats.fSetStat(id, 5.0f);
    stats.fMaxStat(id, 3.0f);
    EXPECT_EQ(stats.fStat(id), 5.0f);
    stats.fIncStat(id, 2.0f);
    EXPECT_EQ(stats.fStat(id), 7.0f);
    // Kind 2 keeps the smaller value.
    stats.fUpdate(id, Ekr::tStatTable::cUpdateMin, 1.0f);
    EXPECT_EQ(stats.fStat(id), 1.0f);
    // Four updates give four reports: the maximum update that left the value at 5 is reported as
    // well. Index 2 is the increment from 5 to 7.
    ASSERT_EQ(listener->mChanges.size(), 4u);
    EXPECT_EQ(listener->mChanges[2].mOldValue, 5.0f);
    EXPECT_EQ(listener->mChanges[2].mNewValue, 7.0f);

    stats.fRemoveListener(listener.fGetRawPtr());
    // The removed listener must not see this update, so its count stays at four.
    stats.fSetStat(id, 1.0f);
    EXPECT_EQ(listener->mChanges.size(), 4u);
}

TEST(GameSessionStats, AggregatesCombineTheLevelWithTheLongTermValues)
{
    tGameSessionStats stats(nullptr);
    tFixedLongTerm longTerm;
    const tStringPtr id("SESSION_STATS_TURRETS_BUILT");
    longTerm.mSums[id.fId()] = 10.0f;
    longTerm.mHero[id.fId()] = 4.0f;
    stats.fSetLongTermStats(&longTerm);
    stats.fSetStat(id, 3.0f);
    // The level holds 3, all heroes together 10 and the current hero 4. "Max" reads the level's
    // own value, and "Session+Max" adds the level to it once more, 3 + 3 = 6. A name that is not
    // known, or an empty one, gives 0.
    const struct
    {
        const char* mAggregate;
        Ekr::f32 mValue;
    } cases[] = {
        {"Sum", 10.0f},
        {"HeroSum", 4.0f},
        {"Max", 3.0f},
        {"Session+Sum", 13.0f},
        {"Session+HeroSum", 7.0f},
        {"Session+Max", 6.0f},
        {"Average", 0.0f},
        {"", 0.0f},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(stats.fAggStat(id, c.mAggregate), c.mValue) << c.mAggregate;
    }

    // Frozen: updates are dropped, and the session part reads nothing.
    stats.fSetFrozen(true);
    stats.fIncStat(id, 100.0f);
    EXPECT_EQ(stats.fStat(id), 3.0f);
    // Both sides read 10: the 3 still stored for the level is left out while the store is frozen.
    EXPECT_EQ(stats.fAggStat(id, "Session+Sum"), stats.fAggStat(id, "Sum"));
}

TEST(GameSessionStats, ResettingTheListenersInvalidatesTheClimbingBoards)
{
    tGameSessionStats stats(nullptr);
    stats.fClimbingDisplay().fSetBoards({tStringPtr("Waves")});
    stats.fResetListeners();
    // A refresh time back at the epoch is what the reset leaves behind, and the board then reports
    // itself stale.
    EXPECT_EQ(stats.fClimbingDisplay().fBoards()[0]->fRefreshTime(), Ekr::Time::fEpoch());
    EXPECT_TRUE(stats.fClimbingDisplay().fBoards()[0]->fIsStale());
}

// A threshold reached under the row's aggregate unlocks the row's achievement; every change of
// a listed statistic stores the platform's statistics.
TEST(GameSessionStats, AChangeReachingTheThresholdUnlocksTheAchievement)
{
    const Ekr::Testing::tLoadedTable table(R"(
[table SessionStat]
row                          | AwardAggregation:s | AwardThreshold:n | SteamAchievementID:s
SESSION_STATS_TURRETS_BUILT  | Session+Max        | 5                | ACH_BUILDER
SESSION_STATS_KILLS          | Max                | 1                |
)");
    ASSERT_TRUE(table.fOk()) << table.fError();
    // The store below is built after this call and lives in an inner block, so it is gone before
    // the table is cleared at the end.
    tGameSessionStats::fSetSessionStatsTable({}, table.fFile().fFindTable(tStringPtr("SessionStat")));
    {
        tGameSessionStats stats(nullptr);
        tAchievementListener* const sink = stats.fAchievements();
        ASSERT_NE(sink, nullptr);
        const tStringPtr built("SESSION_STATS_TURRETS_BUILT");
        // "Session+Max" reads twice the raw value: 2 x 2 stays below 5, 2 x 3 reaches it.
        stats.fSetStat(built, 2.0f);
        EXPECT_TRUE(sink->fUnlocked().empty());
        // 2 + 0.5 = 2.5, which the aggregate doubles to exactly 5. Reaching the threshold is
        // enough; it need not be passed.
        stats.fIncStat(built, 0.5f);
        ASSERT_EQ(sink->fUnlocked().size(), 1u) << "5 is not above 2 x 2.5";
        EXPECT_EQ(sink->fUnlocked()[0], tStringPtr("ACH_BUILDER"));
        // Two changes, two stores: the first one stored although it unlocked nothing.
        EXPECT_EQ(sink->fStoreCount(), 2u);

        // 9 is well past this row's threshold of 1, so only the empty achievement id keeps the
        // unlock list as it was.
        stats.fSetStat(tStringPtr("SESSION_STATS_KILLS"), 9.0f);
        EXPECT_EQ(sink->fUnlocked().size(), 1u) << "an empty id unlocks nothing";
        EXPECT_EQ(sink->fStoreCount(), 3u) << "but stores";
        stats.fSetStat(tStringPtr("SESSION_STATS_SCORE"), 9.0f);
        EXPECT_EQ(sink->fStoreCount(), 3u) << "a statistic without a row does nothing";
    }
    tGameSessionStats::fSetSessionStatsTable({}, nullptr);
}

TEST(GameSessionStats, AwardsReachSteamWhileItRuns)
{
    namespace Steam = Platform::Steam;
    const Ekr::Testing::tLoadedTable table(R"(
[table SessionStat]
row                  | AwardAggregation:s | AwardThreshold:n | SteamAchievementID:s
SESSION_STATS_KILLS  | Max                | 3                | ACH_KILLS
SESSION_STATS_SCORE  | Max                | 1                |
)");
    ASSERT_TRUE(table.fOk()) << table.fError();
    ::unsetenv(Steam::cUnavailableVariable);
    // The recorded unlocks and store counts outlive a single test, so they are cleared before
    // Steam is started and again at the end.
    Steam::Test::fReset();
    Steam::Test::fResetUserStats();
    ASSERT_TRUE(Steam::fInit());
    tGameSessionStats::fSetSessionStatsTable({}, table.fFile().fFindTable(tStringPtr("SessionStat")));
    {
        tGameSessionStats stats(nullptr);
        // 2 is below the threshold of 3: nothing unlocks, but the statistics are stored once.
        stats.fSetStat(tStringPtr("SESSION_STATS_KILLS"), 2.0f);
        EXPECT_TRUE(Steam::Test::fUnlockedAchievements().empty());
        EXPECT_EQ(Steam::Test::fStatsStoreCount(), 1u);
        // The value now equals the threshold, and the unlock goes through under the id from the
        // table.
        stats.fSetStat(tStringPtr("SESSION_STATS_KILLS"), 3.0f);
        EXPECT_EQ(Steam::Test::fUnlockedAchievements(), std::vector<std::string>{"ACH_KILLS"});
        stats.fSetStat(tStringPtr("SESSION_STATS_SCORE"), 5.0f);
        EXPECT_EQ(Steam::Test::fStatsStoreCount(), 3u) << "an empty id stores";
        EXPECT_EQ(Steam::Test::fUnlockedAchievements().size(), 1u);
    }
    tGameSessionStats::fSetSessionStatsTable({}, nullptr);
    Steam::Test::fResetUserStats();
    Steam::Test::fReset();
}

TEST(GameSessionStats, SettingTheTableAgainRebuildsTheListenersOnce)
{
    tGameSessionStats stats(nullptr);
    // A new store is already up to date with whatever table is set, so there is nothing to reload.
    EXPECT_FALSE(stats.fReloadIfChanged());
    // Setting a table counts as a change even when it is no table at all. The first reload takes
    // the change up, and the second finds nothing new.
    tGameSessionStats::fSetSessionStatsTable({}, nullptr);
    EXPECT_TRUE(stats.fReloadIfChanged());
    EXPECT_NE(stats.fAchievements(), nullptr);
    EXPECT_FALSE(stats.fReloadIfChanged());
}

TEST(GameSessionStats, GameplayEventsBumpTheirStatistics)
{
    tGameSessionStats stats(nullptr);
    stats.fOnBlindBoxPurchased();
    stats.fOnTurretBuilt();
    // Both upgrades count as used, but just one of the two calls also counts a fully upgraded
    // turret.
    stats.fOnTurretUpgraded(2);
    stats.fOnTurretUpgraded(3);
    stats.fOnHitTaken();
    stats.fOnHeroChosen();
    // The flag picks the statistic: true adds to the purchased tokens, false to the earned ones.
    stats.fOnTokens(5.0f, true);
    stats.fOnTokens(2.0f, false);
    // The crushed infantry must not add to the turret count, which is expected to end at 1 after
    // both calls.
    stats.fOnUnitCrushed(UNIT_TYPE_INFANTRY);
    stats.fOnUnitCrushed(UNIT_TYPE_TURRET);
    const struct
    {
        const char* mId;
        Ekr::f32 mValue;
    } expected[] = {
        {"SESSION_STATS_BLIND_BOXES_PURCHASED", 1.0f},
        {"SESSION_STATS_TURRETS_BUILT", 1.0f},
        {"SESSION_STATS_TURRET_UPGRADES_USED", 2.0f},
        {"SESSION_STATS_TURRET_FULLY_UPGRADED", 1.0f},
        {"SESSION_STATS_HITS_TAKEN", 1.0f},
        {"SESSION_STATS_HEROS_CHOSEN", 1.0f},
        {"SESSION_STATS_TOKENS_PURCHASED", 5.0f},
        {"SESSION_STATS_TOKENS_EARNED", 2.0f},
        {"SESSION_STATS_TURRETS_CRUSHED_WITH_HERO_VEHICLE", 1.0f},
    };
    for (const auto& e : expected)
    {
        EXPECT_EQ(stats.fStat(tStringPtr(e.mId)), e.mValue) << e.mId;
    }
}

TEST(GameSessionStats, EverythingCalledInVersusIsTheLeastOfTheThreeKinds)
{
    tGameSessionStats stats(nullptr);
    const tStringPtr bosses("SESSION_STATS_VERSUS_BOSSES_CALLED");
    const tStringPtr barrages("SESSION_STATS_BARRAGES_PURCHASED_IN_VERSUS");
    const tStringPtr vehicles("SESSION_STATS_VERSUS_VEHICLES_CALLED");
    const tStringPtr everything("SESSION_STATS_VERSUS_EVERYTHING_CALLED");
    // With the flag false the statistic is not even created, which fHasStat shows where a plain
    // read of 0 would not.
    stats.fOnVersusCall(bosses, false);
    EXPECT_FALSE(stats.fHasStat(bosses)) << "outside versus play nothing counts";
    stats.fOnVersusCall(bosses, true);
    stats.fOnVersusCall(bosses, true);
    stats.fOnVersusCall(barrages, true);
    // Bosses stand at 2 and barrages at 1, but vehicles are still at 0, so the least of the three
    // is 0.
    EXPECT_EQ(stats.fStat(everything), 0.0f);
    stats.fOnVersusCall(vehicles, true);
    EXPECT_EQ(stats.fStat(everything), 1.0f);
    stats.fOnVersusCall(vehicles, true);
    // Now it is 2 bosses, 1 barrage and 2 vehicles: barrages hold the result at 1 until the second
    // one below raises it to 2.
    EXPECT_EQ(stats.fStat(everything), 1.0f);
    stats.fOnVersusCall(barrages, true);
    EXPECT_EQ(stats.fStat(everything), 2.0f);
}
// A unit table file of seven sheets; `rows` holds for each sheet its rows as (name, column 6,
// usage id); column 6 is left out of a sheet when its rows give no value for it.
std::string fUnitTableSource(const std::vector<std::vector<std::vector<std::string>>>& sheets)
{
    std::string text;
    // Seven sheets are always written, because the check finds its rows by sheet position. Sheets
    // the caller leaves out get a header and no rows.
    for (std::size_t index = 0; index < 7; ++index)
    {
        text += "[table Sheet" + std::to_string(index) + "]\nrow";
        for (int column = 0; column < 17; ++column)
        {
            text += " | C" + std::to_string(column) + (column == 6 ? ":n" : ":s");
        }
        text += "\n";
        const std::vector<std::vector<std::string>> rows =
            index < sheets.size() ? sheets[index] : std::vector<std::vector<std::string>>();
        // Each row must bring three strings, since they are read by index without a test of the
        // size.
        for (const std::vector<std::string>& row : rows)
        {
            text += row[0];
            for (int column = 0; column < 17; ++column)
            {
                // The usage id goes to column 16 on sheet 6 and to column 14 on the others. A
                // sheet 3 row of "Mortar", "0" and an id thus has 0 in column 6 and the id in
                // column 14.
                const std::string cell = column == 6                  ? row[1]
                                         : column == 16 && index == 6 ? row[2]
                                         : column == 14 && index != 6 ? row[2]
                                                                      : std::string();
                text += " | " + cell;
            }
            text += "\n";
        }
    }
    return text;
}

// Weapon fire counts its statistics and, on the first use of a usage statistic, checks whether
// every weapon (sheet 6) and every turret, vehicle and hero (sheets 3 to 5, rows with column 6
// at least 0) has been used; the tables of heroes that are not core do not count.
TEST(GameSessionStats, WeaponFireChecksThatEveryWeaponAndTurretWasUsed)
{
    const tStringPtr rifle("SESSION_STATS_USED_RIFLE");
    const tStringPtr mortar("SESSION_STATS_USED_MORTAR");
    const tStringPtr own("SESSION_STATS_RIFLE_SHOTS");
    const tStringPtr& everything = SessionStatIds::fUsedEveryTurretAndWeapon();
    // Mortar counts because its column 6 is 0, Hidden does not because of its -1, and Plain has no
    // usage id to check. Rifle is on sheet 6, where an empty column 6 does not matter.
    const Ekr::Testing::tLoadedTable core(fUnitTableSource(
        {{},
         {},
         {},
         {{"Mortar", "0", "SESSION_STATS_USED_MORTAR"}, {"Hidden", "-1", "SESSION_STATS_USED_HIDDEN"}},
         {{"Plain", "2", ""}},
         {},
         {{"Rifle", "", "SESSION_STATS_USED_RIFLE"}}}));
    ASSERT_TRUE(core.fOk()) << core.fError();
    // Nothing ever fires the laser, so the check could not succeed if this table were counted.
    const Ekr::Testing::tLoadedTable extra(
        fUnitTableSource({{}, {}, {}, {}, {}, {}, {{"Laser", "", "SESSION_STATS_USED_LASER"}}}));
    ASSERT_TRUE(extra.fOk()) << extra.fError();

    tGameSessionStats stats(nullptr);
    stats.fOnWeaponFired(own, &rifle, 1);
    EXPECT_EQ(stats.fStat(SessionStatIds::fAmmoExpended()), 1.0f);
    EXPECT_EQ(stats.fStat(own), 1.0f);
    EXPECT_EQ(stats.fStat(rifle), 1.0f);
    EXPECT_EQ(stats.fStat(everything), 0.0f) << "no tables, no check";

    // The files are passed by address, so the list is emptied at the end of the test while core
    // and extra still exist. The true flag marks the table to skip.
    tGameSessionStats::fSetWeaponUsageTables({{&core.fFile(), false}, {&extra.fFile(), true}});
    // The mortar goes from 0 to 1, which starts the check. The rifle was used before the tables
    // were set, and its stored value counts now.
    stats.fOnWeaponFired(tStringPtr(), &mortar, 1);
    EXPECT_EQ(stats.fStat(SessionStatIds::fAmmoExpended()), 2.0f);
    EXPECT_EQ(stats.fStat(own), 1.0f) << "a weapon without a statistic of its own";
    EXPECT_EQ(stats.fStat(everything), 1.0f) << "the hidden row and the skipped table do not count";

    // A usage statistic already non-zero does not check again, unless every shot checks.
    stats.fSetStat(everything, 0.0f);
    stats.fOnWeaponFired(own, &rifle, 1);
    EXPECT_EQ(stats.fStat(everything), 0.0f);
    Ekr::tDevVarBase* const everyTime =
        Ekr::tDevMenu::fInstance().fFindVariable("Gameplay_Stats_CheckEveryWeaponEveryTime");
    ASSERT_NE(everyTime, nullptr);
    everyTime->fSetItemFromText(0, "true");
    stats.fOnWeaponFired(own, &rifle, 1);
    // The variable is shared by the whole process, so it is switched back right after the one shot
    // that needs it.
    everyTime->fSetItemFromText(0, "false");
    EXPECT_EQ(stats.fStat(everything), 1.0f);

    // An unused row ends the check.
    tGameSessionStats fresh(nullptr);
    // The new store has its own values: this is the rifle's first shot here, so the check runs and
    // stops at the mortar's 0.
    fresh.fOnWeaponFired(own, &rifle, 1);
    EXPECT_FALSE(fresh.fCheckUsedEverything()) << "the mortar was never used";
    EXPECT_EQ(fresh.fStat(everything), 0.0f);
    tGameSessionStats::fSetWeaponUsageTables({});
}

TEST(GameSessionStats, ToySetCountsBecomeStatistics)
{
    tGameSessionStats stats(nullptr);
    tToySetCounts counts;
    // The five counts all differ, so a count stored under another one's statistic would be
    // noticed.
    counts.mFull = 3;
    counts.mCoreFull = 2;
    counts.mPartial = 4;
    counts.mCorePartial = 1;
    counts.mItems = 17;
    // The totals are 3 sets and 2 core sets, equal to the full counts, so both "all" statistics
    // become 1.
    stats.fRecountToySets(counts, 3, 2);
    EXPECT_EQ(stats.fStat(SessionStatIds::fToySetsFullyUnlocked()), 3.0f);
    EXPECT_EQ(stats.fStat(SessionStatIds::fCoreToySetsFullyUnlocked()), 2.0f);
    EXPECT_EQ(stats.fStat(SessionStatIds::fToySetsPartiallyUnlocked()), 4.0f);
    EXPECT_EQ(stats.fStat(SessionStatIds::fCoreToySetsPartiallyUnlocked()), 1.0f);
    EXPECT_EQ(stats.fStat(SessionStatIds::fToysUnlocked()), 17.0f);
    EXPECT_EQ(stats.fStat(SessionStatIds::fAllToySetsFullyUnlocked()), 1.0f);
    EXPECT_EQ(stats.fStat(SessionStatIds::fAllCoreToySetsFullyUnlocked()), 1.0f);
    // The same counts against larger totals, 3 of 4 and 2 of 3, take both back to 0: they are set
    // anew on each recount, not kept at their highest.
    stats.fRecountToySets(counts, 4, 3);
    EXPECT_EQ(stats.fStat(SessionStatIds::fAllToySetsFullyUnlocked()), 0.0f);
    EXPECT_EQ(stats.fStat(SessionStatIds::fAllCoreToySetsFullyUnlocked()), 0.0f);
}
} // namespace
} // namespace Gav
