/*
 * Runs both kinds of progress tracker against table files loaded through the depot, so that load
 * callbacks, row lookups and pruning work together as they do in use. The level file is loaded
 * before a tracker is created over it, so the store is already filled when fCreate returns. The
 * decorations table is process-wide state that is set before and cleared after each test. Weekly
 * war tests replace the clock and move it by hand, and the last test passes a store through the
 * archive from one tracker to another.
 */
#include "game/uidata/tLevelProgress.hpp"

#include "tLevelFixtures_test.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Gav
{
namespace
{
using Ekr::s32;
using Ekr::u32;
using Testing::fLevelKey;

constexpr u32 cNormal = 1;
constexpr u32 cHard = 2;
// Here a kind of progress, given as the second argument of fRaiseMedalProgress, and not a
// difficulty. Raising it above zero makes a record complete on the difficulty named with it.
constexpr u32 cOverall = 3;

class LevelProgress : public Testing::tLevelFixtures
{
protected:
    void SetUp() override
    {
        // The base writes the fixture files, so it has to run before the decorations table can be
        // loaded.
        Testing::tLevelFixtures::SetUp();
        tLevelProgress::fSetDecorationTable(tDecorationTable::fCreate(fLoaded("DataTables/Decorations.tab")));
    }
    void TearDown() override
    {
        // The slot outlives the fixture object; without this the next test would start with this
        // test's table.
        tLevelProgress::fSetDecorationTable(tDecorationTablePtr());
        Testing::tLevelFixtures::TearDown();
    }
};

// The campaign's lock rules: Campaign01 needs nothing, Campaign02 needs Campaign01, Campaign03
// also needs Campaign99, which the table lacks.
TEST_F(LevelProgress, CampaignLevelsUnlockWhenTheirRequirementsAreComplete)
{
    const tLevelProgressPtr campaign = tCampaignProgress::fCreate(mLevels);
    ASSERT_TRUE(campaign && campaign->fIsLoaded());
    const Ekr::tStringPtr usa = fLevelKey("UsaCampaign");
    ASSERT_NE(campaign->fFindTable(usa), nullptr) << "the store is filled from the loaded file";
    // The four rows are Campaign01, Campaign02, Campaign03 and Bonus.
    EXPECT_EQ(campaign->fFindTable(usa)->size(), 4u);

    EXPECT_FALSE(campaign->fIsLocked(cNormal, usa, fLevelKey("Campaign01")));
    EXPECT_TRUE(campaign->fIsLocked(cNormal, usa, fLevelKey("Campaign02")));
    campaign->fScores(usa, fLevelKey("Campaign01"))->fRaiseMedalProgress(cNormal, cOverall, 1);
    EXPECT_FALSE(campaign->fIsLocked(cNormal, usa, fLevelKey("Campaign02")));
    EXPECT_TRUE(campaign->fIsLocked(cHard, usa, fLevelKey("Campaign02"))) << "complete on NORMAL only";
    // Campaign01 is complete by now, so Campaign99 alone keeps this locked: it has no record, and
    // a missing record counts as not complete.
    EXPECT_TRUE(campaign->fIsLocked(cNormal, usa, fLevelKey("Campaign03")));
    // A level the table lacks has no requirements to fail, so it is reported as unlocked.
    EXPECT_FALSE(campaign->fIsLocked(cNormal, usa, fLevelKey("Nowhere")));
    EXPECT_EQ(campaign->fSecondsLockedRemaining(usa, fLevelKey("Campaign02")), -1.0f);
    {
        // The block limits the switch to one check. Campaign03 on HARD meets neither of its
        // requirements, so only the switch can open it.
        const Ekr::tScopedDevVar all("Gameplay_Profile_UnlockAllLevels", "true");
        EXPECT_FALSE(campaign->fIsLocked(cHard, usa, fLevelKey("Campaign03")));
    }

    // A difficulty past GENERAL counts as complete for every recorded level.
    EXPECT_TRUE(campaign->fIsComplete(5, usa, fLevelKey("Bonus")));
    EXPECT_FALSE(campaign->fIsComplete(5, usa, fLevelKey("Nowhere")));
    // Only Campaign01 has been completed, and one incomplete level is enough to fail the whole
    // list.
    EXPECT_FALSE(campaign->fIsTableComplete(cNormal, usa));
    EXPECT_TRUE(campaign->fIsTableComplete(5, usa));
    EXPECT_FALSE(campaign->fIsTableComplete(cNormal, fLevelKey("Nowhere")));
    // The entry exists but holds no levels, and a test over an empty range is true; the list in
    // the check before has no entry at all and gives false.
    campaign->fFindOrAddTable(fLevelKey("Empty"));
    EXPECT_TRUE(campaign->fIsTableComplete(cNormal, fLevelKey("Empty")));
    EXPECT_EQ(campaign->fLevelIndex(usa, fLevelKey("Campaign03")), 2);
    EXPECT_EQ(campaign->fLevelIndex(usa, fLevelKey("Nowhere")), -1);
}

// Campaign01 has the decorations KillFifty and NoLeaks (rows 0 and 1), Campaign02 only
// KillFifty; the level's keys come from its row.
TEST_F(LevelProgress, DecorationsAndKeysComeFromTheLevelRow)
{
    const tLevelProgressPtr campaign = tCampaignProgress::fCreate(mLevels);
    const Ekr::tStringPtr usa = fLevelKey("UsaCampaign");
    const Ekr::tStringPtr first = fLevelKey("Campaign01");
    // The expected numbers are rows of the decorations table, not positions in the level's list;
    // for this level the two happen to agree.
    EXPECT_EQ(campaign->fDecoration(usa, first, 0).mRow, 0);
    EXPECT_EQ(campaign->fDecoration(usa, first, 1).mRow, 1);
    const tDecorationRowRef third = campaign->fDecoration(usa, first, 2);
    EXPECT_FALSE(third.mTable);
    EXPECT_EQ(third.mRow, -1);
    EXPECT_FALSE(campaign->fDecoration(usa, fLevelKey("Campaign02"), 1).fIsValid());
    EXPECT_FALSE(campaign->fDecoration(usa, fLevelKey("Nowhere"), 0).fIsValid());

    EXPECT_FALSE(campaign->fIsDecorationComplete(usa, first, 1));
    // Sets the second goal bit only, so the checks that follow also show that position 0 is
    // unaffected.
    campaign->fScores(usa, first)->fSetGoalComplete(1, true);
    EXPECT_TRUE(campaign->fIsDecorationComplete(usa, first, 1));
    EXPECT_FALSE(campaign->fIsDecorationComplete(usa, first, 0));

    EXPECT_EQ(campaign->fRewardOfferKey(usa, first).fView(), "C01Crate");
    EXPECT_EQ(campaign->fSessionStatKey(usa, first).fView(), "C01Beaten");
    EXPECT_EQ(campaign->fOrviaAction(usa, first).fView(), "orvia_c01");
    // Bonus is a row of the table, so the empty text comes from its cell and not from the fallback
    // for unknown levels.
    EXPECT_TRUE(campaign->fRewardOfferKey(usa, fLevelKey("Bonus")).fEmpty());
}

// 300 stale levels of one table go in passes of 128, 128 and 44; two stale tables in one pass.
// Each of the other seven tables takes one pass.
TEST_F(LevelProgress, PruningErasesStaleEntriesInBatches)
{
    const tLevelProgressPtr campaign = tCampaignProgress::fCreate(mLevels);
    const Ekr::tStringPtr usa = fLevelKey("UsaCampaign");
    tLevelProgress::tTableEntry& levels = campaign->fFindOrAddTable(usa);
    for (int i = 0; i < 300; ++i)
    {
        tLevelProgress::fFindOrAddScores(levels, fLevelKey(("Stale" + std::to_string(i)).c_str()));
    }
    campaign->fFindOrAddTable(fLevelKey("OldTable"));
    campaign->fFindOrAddTable(fLevelKey("OlderTable"));
    // Marks a record that must survive, which shows that pruning keeps the entry itself and does
    // not replace it with a new zero one.
    campaign->fScores(usa, fLevelKey("Campaign01"))->fSetHighScore(cNormal, 50);

    // One pass over the lists, seven for the other tables and three for UsaCampaign, 11 in all.
    // The lists need one pass because two stale names do not fill a batch.
    EXPECT_EQ(campaign->fPrune(), 1u + 7u + 3u);
    EXPECT_EQ(campaign->fTables().size(), 8u);
    EXPECT_EQ(campaign->fFindTable(usa)->size(), 4u);
    EXPECT_EQ(campaign->fScores(usa, fLevelKey("Campaign01"))->fGetHighScore(cNormal), 50) << "kept";
}

// WarA starts at 2030-01-01; its first week lists War_M1 (two decorations), War_M2 (none) and
// War_M3, unlocking a day (1440 minutes) apart.
class WeeklyWarProgress : public LevelProgress
{
protected:
    // 2030-01-01 00:00:00 UTC in seconds since 1970.
    static constexpr Ekr::s64 cStart = 1893456000;

    void SetUp() override
    {
        LevelProgress::SetUp();
        mWars = tWeeklyWarTable::fCreate(fLoaded("DataTables/WeeklyWar.tab"));
        // Two files work together here: the weekly-war file gives the weeks and their missions,
        // and the WAR table of the level file gives each mission's row.
        mTracker = tWeeklyWarProgress::fCreate(fLevelKey("WarA"), mWars,
                                               tLevelTable::fFindOrCreate(mLevels, fLevelKey("WAR")));
        ASSERT_TRUE(mTracker);
        // One day and one minute after the start: War_M2 has been open for 60 seconds by time, and
        // War_M3 is still 86340 seconds away.
        fSetNow(cStart + 86400 + 60);
    }
    void fSetNow(Ekr::s64 seconds)
    {
        // The cast holds because SetUp creates mTracker through tWeeklyWarProgress::fCreate. The
        // seconds are captured by value, as the clock is called after this method has returned.
        static_cast<tWeeklyWarProgress&>(*mTracker).fSetClock(
            [seconds] { return Ekr::Time::tDateTime::fFromSeconds(seconds, true); });
    }

    tWeeklyWarTablePtr mWars;
    tLevelProgressPtr mTracker;
    const Ekr::tStringPtr mWeek = fLevelKey("WeekA1");
};

TEST_F(WeeklyWarProgress, MissionsUnlockByTimeAndByThePreviousMission)
{
    ASSERT_TRUE(mTracker->fIsLoaded());
    ASSERT_NE(mTracker->fFindTable(mWeek), nullptr);
    EXPECT_EQ(mTracker->fFindTable(mWeek)->size(), 3u);
    const Ekr::tStringPtr m1 = fLevelKey("War_M1");
    const Ekr::tStringPtr m2 = fLevelKey("War_M2");
    const Ekr::tStringPtr m3 = fLevelKey("War_M3");

    // The first mission by time only.
    EXPECT_FALSE(mTracker->fIsLocked(cNormal, mWeek, m1));
    fSetNow(cStart - 10);
    EXPECT_TRUE(mTracker->fIsLocked(cNormal, mWeek, m1));
    EXPECT_FLOAT_EQ(mTracker->fSecondsLockedRemaining(mWeek, m1), 10.0f);
    fSetNow(cStart + 86400 + 60);

    // The second until the first is complete with both its decorations.
    EXPECT_TRUE(mTracker->fIsLocked(cNormal, mWeek, m2));
    // This refers to the record in the store, so the changes below are seen by the tracker at
    // once.
    tLevelScores& first = *mTracker->fScores(mWeek, m1);
    first.fRaiseMedalProgress(cNormal, cOverall, 2);
    EXPECT_FALSE(mTracker->fIsComplete(cNormal, mWeek, m1)) << "its goal bits are clear";
    EXPECT_TRUE(mTracker->fIsDecorationComplete(mWeek, m1, 0)) << "complete on NORMAL is enough";
    // Position 7 does not exist for this mission; a weekly war ignores the position.
    EXPECT_TRUE(mTracker->fIsDecorationComplete(mWeek, m1, 7));
    EXPECT_TRUE(mTracker->fIsLocked(cNormal, mWeek, m2));
    first.fSetGoalComplete(0, true);
    first.fSetGoalComplete(1, true);
    EXPECT_TRUE(mTracker->fIsComplete(cNormal, mWeek, m1));
    EXPECT_FALSE(mTracker->fIsLocked(cNormal, mWeek, m2));
    // Both goal bits are set, but War_M1 has no progress on HARD, so its successor stays locked
    // there.
    EXPECT_TRUE(mTracker->fIsLocked(cHard, mWeek, m2));

    // The third waits for its time, a day after the second.
    mTracker->fScores(mWeek, m2)->fRaiseMedalProgress(cNormal, cOverall, 1);
    // War_M2 has no decorations and is now complete, so time is the only thing left that can hold
    // War_M3.
    EXPECT_TRUE(mTracker->fIsLocked(cNormal, mWeek, m3));
    // The mission opens at cStart + 172800 and the clock stands at cStart + 86460.
    EXPECT_FLOAT_EQ(mTracker->fSecondsLockedRemaining(mWeek, m3), static_cast<Ekr::f32>(86400 - 60));
    EXPECT_EQ(mTracker->fLevelIndex(mWeek, m3), 2);
    EXPECT_EQ(mTracker->fLevelRow(mWeek, m3).mRow, 2);
    {
        const Ekr::tScopedDevVar all("Gameplay_Profile_UnlockAllLevels", "true");
        EXPECT_FALSE(mTracker->fIsLocked(cNormal, mWeek, m3));
    }

    // A mission the week does not list.
    EXPECT_FALSE(mTracker->fIsLocked(cNormal, mWeek, fLevelKey("Nowhere")));
    EXPECT_EQ(mTracker->fSecondsLockedRemaining(mWeek, fLevelKey("Nowhere")), -1.0f);
    EXPECT_FALSE(mTracker->fLevelRow(mWeek, fLevelKey("Nowhere")).fIsValid());
    EXPECT_EQ(mTracker->fRewardOfferKey(mWeek, m1).fView(), "WarCrate");
}

// A war without a table of its own is not loaded, answers false and has no entries.
TEST_F(WeeklyWarProgress, AWarWithoutItsTableIsNotLoaded)
{
    const tLevelProgressPtr none = tWeeklyWarProgress::fCreate(
        fLevelKey("WarZ"), mWars, tLevelTable::fFindOrCreate(mLevels, fLevelKey("WAR")));
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->fIsLoaded());
    EXPECT_TRUE(none->fTables().empty());
    // Without data fHasLevel answers true, so this result comes from the test for a missing
    // mission table.
    EXPECT_FALSE(none->fIsLocked(cNormal, mWeek, fLevelKey("War_M2")));
    EXPECT_FALSE(none->fIsComplete(cNormal, mWeek, fLevelKey("War_M2")));
    EXPECT_FALSE(none->fLevelRow(mWeek, fLevelKey("War_M2")).fIsValid());
    EXPECT_FALSE(tWeeklyWarProgress::fCreate(fLevelKey(""), mWars, tLevelTablePtr()));
    EXPECT_FALSE(tCampaignProgress::fCreate(Ekr::tResourcePtr()));
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
// A tracker without its data writes and reads every entry; read into a campaign tracker over the
// loaded file, the lists and levels the file lacks are gone and the others keep their values.
TEST_F(LevelProgress, ReadingIntoALoadedTrackerDropsWhatTheFileLacks)
{
    const tLevelProgressPtr unbound = tCampaignProgress::fCreateDetached();
    const Ekr::tStringPtr usa = fLevelKey("UsaCampaign");
    unbound->fFindOrAddScores(unbound->fFindOrAddTable(usa), fLevelKey("Campaign02")).fSetHighScore(2, 70);
    unbound->fFindOrAddScores(unbound->fFindOrAddTable(usa), fLevelKey("Gone"));
    unbound->fFindOrAddScores(unbound->fFindOrAddTable(fLevelKey("Vanished")), fLevelKey("Campaign01"));

    Ekr::tBinaryStream out;
    // Writer and reader streams are given the same version, so the record is read in the form in
    // which it was written.
    out.mVersion = 24;
    tArchiveWriter writer(out);
    // fArchive ends with a prune when writing too, which is why the number of lists is checked
    // afterwards.
    unbound->fArchive(writer);
    ASSERT_FALSE(out.fFailed());
    EXPECT_EQ(unbound->fTables().size(), 2u) << "nothing is pruned without the data";

    const tLevelProgressPtr campaign = tCampaignProgress::fCreate(mLevels);
    Ekr::tBinaryStream in(out.fBuffer().fBegin(), out.fBuffer().fCount());
    in.mVersion = 24;
    tArchiveReader reader(in);
    // The stored entries join those filled in from the file, and the prune at the end of fArchive
    // then removes Vanished and Gone.
    campaign->fArchive(reader);
    ASSERT_FALSE(in.fFailed());
    EXPECT_EQ(campaign->fFindTable(fLevelKey("Vanished")), nullptr);
    EXPECT_EQ(campaign->fScores(usa, fLevelKey("Gone")), nullptr);
    ASSERT_NE(campaign->fScores(usa, fLevelKey("Campaign02")), nullptr);
    EXPECT_EQ(campaign->fScores(usa, fLevelKey("Campaign02"))->fGetHighScore(2), 70);
    // The archive held only Campaign02 of these four; the other three are the records added when
    // the tracker was created.
    EXPECT_EQ(campaign->fFindTable(usa)->size(), 4u);
}
} // namespace
} // namespace Gav
