/*
 * Tests level entries mainly as a movie sees them, by requesting named functions through the UI
 * data store. The fixture registers the UI classes, installs a decoration table and creates a
 * tracker; each test then builds entries from these and checks their answers. Other tests cover
 * the decoration table's description cache across a reload and the bit and medal rules of a score
 * record.
 */
#include "game/uidata/tLevelUIData.hpp"

#include "tLevelFixtures_test.hpp"

#include "engine/ui/tFuiDataStore.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Gav
{
namespace
{
using Ekr::s32;
using Ekr::tDataStoreResult;
using Testing::fLevelKey;

class LevelUIData : public Testing::tLevelFixtures
{
protected:
    // The order matters: the base prepares the files used here, the classes must be registered
    // before fAsk requests objects, and the decoration table must be set before an entry asks the
    // tracker for decorations. This runs before each test, so the classes are registered
    // repeatedly.
    void SetUp() override
    {
        Testing::tLevelFixtures::SetUp();
        tDecorationUIData::fExportFuiInterface();
        tLevelUIData::fExportFuiInterface();
        mDecorations = tDecorationTable::fCreate(fLoaded("DataTables/Decorations.tab"));
        tLevelProgress::fSetDecorationTable(mDecorations);
        mTracker = tCampaignProgress::fCreate(mLevels);
    }
    void TearDown() override
    {
        // The decoration table is set through a static function and would outlast the test, so it
        // is cleared before the base cleans up.
        tLevelProgress::fSetDecorationTable(tDecorationTablePtr());
        Testing::tLevelFixtures::TearDown();
    }
    tLevelUIData fLevel(const char* key)
    {
        tLevelUIData level;
        level.fInit(fLevelKey("UsaCampaign"), fLevelKey(key), mTracker);
        return level;
    }
    // The kind must match the one the function was registered with. A failed request is reported
    // with the function's name, and the caller then gets a default result. The object refers to
    // the entry passed in, so that must outlive the use of any returned object.
    static tDataStoreResult fAsk(tLevelUIData& level, const char* name, tDataStoreResult::eKind kind,
                                 Ekr::tFuiFunctionArgs args = {})
    {
        tDataStoreResult result;
        const Ekr::tDataStoreObject object =
            Ekr::tFuiDataStore::fInstance().fObject(&level, tLevelUIData::cDataStoreName);
        EXPECT_TRUE(Ekr::tFuiDataStore::fRequest(object, name, kind, args, result)) << name;
        return result;
    }
    static s32 fInt(tLevelUIData& level, const char* name, Ekr::tFuiFunctionArgs args = {})
    {
        return fAsk(level, name, tDataStoreResult::cInt, args).mInt;
    }

    tDecorationTablePtr mDecorations;
    tLevelProgressPtr mTracker;
};

// Campaign01: tags ShowInLevelTab, modes VERSUS and OFFENSE, two decorations, no requirements;
// Campaign02: SideMission, SURVIVAL and CLASSIC, one decoration, needs Campaign01 (row 0).
TEST_F(LevelUIData, AnEntryAnswersFromItsRowAndTracker)
{
    tLevelUIData first = fLevel("Campaign01");
    EXPECT_EQ(first.mRow, 0);
    EXPECT_EQ(first.mTableIndex, 7);
    EXPECT_EQ(first.mDecorationCount, 2u);
    // The row has modes 1 and 4; 4 is tried first and wins.
    EXPECT_EQ(fInt(first, "gamePlayMode"), 4);
    EXPECT_EQ(fInt(first, "showInLevelTab"), 1);
    EXPECT_EQ(fInt(first, "hasTag", {"SideMission"}), 0);
    EXPECT_EQ(fInt(first, "unlockRequirementCount"), 0);
    EXPECT_EQ(fInt(first, "unlockRequirement", {0}), -1);
    EXPECT_EQ(fAsk(first, "previewImage", tDataStoreResult::cString).mString, "gui\\c01_preview.png");
    EXPECT_FLOAT_EQ(fAsk(first, "mapCoordinateY", tDataStoreResult::cFloat).mFloat, 0.75f);
    EXPECT_EQ(fAsk(first, "rewardOfferKey", tDataStoreResult::cString).mString, "C01Crate");
    EXPECT_NE(fAsk(first, "decorationAt", tDataStoreResult::cObject, {1}).mObject.mInstance, nullptr);
    // Index 2 equals the count of filled slots, so the object is empty.
    EXPECT_EQ(fAsk(first, "decorationAt", tDataStoreResult::cObject, {2}).mObject.mInstance, nullptr);

    tLevelUIData second = fLevel("Campaign02");
    EXPECT_EQ(fInt(second, "gamePlayMode"), 3);
    EXPECT_EQ(fInt(second, "isSideMission"), 1);
    EXPECT_EQ(fInt(second, "unlockRequirementCount"), 1);
    // The 0 is Campaign01's row, not a "no"; none would be -1.
    EXPECT_EQ(fInt(second, "unlockRequirement", {0}), 0);
    EXPECT_EQ(fInt(second, "unlockRequirement", {1}), -1) << "the index equal to the list's length";
    EXPECT_EQ(fInt(second, "isLocked", {1}), 1);
    EXPECT_EQ(second.mDecorationCount, 1u);
    tLevelUIData bonus = fLevel("Bonus");
    EXPECT_EQ(fInt(bonus, "gamePlayMode"), -1);
}

// A record without a result answers the record's -1; no record at all answers 0.
TEST_F(LevelUIData, MedalAndHighScoreAreZeroWithoutAScoreRecord)
{
    tLevelUIData first = fLevel("Campaign01");
    // Sets progress 2 on difficulty 1 for medal kind 3, the kind that "medal" reads.
    mTracker->fScores(fLevelKey("UsaCampaign"), fLevelKey("Campaign01"))->fRaiseMedalProgress(1, 3, 2);
    EXPECT_EQ(fInt(first, "medal", {1}), 2);
    EXPECT_EQ(fInt(first, "highScore", {1}), -1);
    // The entry is not rebuilt: it looks up its record on each request, so the removal shows at
    // once and the high score turns from -1 to 0.
    tLevelProgress::fRemoveScores(*mTracker->fFindTable(fLevelKey("UsaCampaign")), fLevelKey("Campaign01"));
    EXPECT_EQ(fInt(first, "medal", {1}), 0);
    EXPECT_EQ(fInt(first, "highScore", {1}), 0);

    tLevelUIData untracked;
    // Without a tracker fInit stores only the keys, so these answers are the neutral defaults.
    untracked.fInit(fLevelKey("UsaCampaign"), fLevelKey("Campaign01"), tLevelProgressPtr());
    EXPECT_EQ(fInt(untracked, "medal", {1}), 0);
    EXPECT_EQ(fInt(untracked, "isLocked", {1}), 0);
    EXPECT_EQ(untracked.fSortKey(), -1);
    EXPECT_EQ(untracked.fSecondsLockedRemaining(), -1.0f);
}

// The decoration entries keep the completion of the time they were built; one row shows its
// two icons by that; the description is built once.
TEST_F(LevelUIData, DecorationsShowTheirIconByCompletion)
{
    // The goal must be set before the entry is built, because fInit copies the completion. Goal 0
    // belongs to decoration place 0.
    mTracker->fScores(fLevelKey("UsaCampaign"), fLevelKey("Campaign01"))->fSetGoalComplete(0, true);
    tLevelUIData first = fLevel("Campaign01");
    EXPECT_EQ(first.mDecorations[0].mIsComplete, 1u);
    EXPECT_EQ(first.mDecorations[1].mIsComplete, 0u);
    // The copy differs only in its flag, so a different icon path can come only from that.
    tDecorationUIData open = first.mDecorations[0];
    open.mIsComplete = 0;
    EXPECT_EQ(first.mDecorations[0].fIconPath().fView(), "gui\\deco\\kill_done.png");
    EXPECT_EQ(open.fIconPath().fView(), "gui\\deco\\kill_open.png");

    EXPECT_EQ(mDecorations->fAwardCount(0), 50u);
    EXPECT_EQ(mDecorations->fArgs(0, 0).size(), 2u);
    const Ekr::u32 built = mDecorations->fDescriptionsBuilt();
    const Ekr::tLocalizedString& text = mDecorations->fDescription(1);
    // The same address and a count raised by one show that the second request reused the first
    // text.
    EXPECT_EQ(&mDecorations->fDescription(1), &text);
    EXPECT_EQ(mDecorations->fDescriptionsBuilt(), built + 1);
    EXPECT_EQ(mDecorations->fLocalizedName(5).fLength(), 0u);

    // A reloaded file: the description is built again, from the new row.
    fWriteTable("DataTables/Decorations.tabb", "[table Decorations]\n"
                                               "row | Description:s | AwardCount:Int\n"
                                               "NoLeaks | Deco_Other_Desc | 3\n");
    ASSERT_TRUE(mDecorations->fResource()->fReloadIfChanged(false));
    ASSERT_TRUE(fLoad(mDecorations->fResource()));
    EXPECT_EQ(mDecorations->fRowIndex(fLevelKey("NoLeaks")), 0);
    // The result is ignored; the call is made for the count, which reaches two: one build before
    // the reload and one after.
    mDecorations->fDescription(0);
    EXPECT_EQ(mDecorations->fDescriptionsBuilt(), built + 2);
    EXPECT_EQ(mDecorations->fAwardCount(0), 3u);
}

// Goal bits past 7 are never complete, even with every bit set.
TEST(LevelScores, GoalBitsPastSevenAreIgnored)
{
    // Nine bits are set, but the state holds eight: bits 0 to 7 give 0xFF and bit 8 leaves no
    // trace.
    tLevelScores scores;
    for (Ekr::u32 bit = 0; bit < 9; ++bit)
    {
        scores.fSetGoalComplete(bit, true);
    }
    EXPECT_EQ(scores.mStateB, 0xFF);
    EXPECT_TRUE(scores.fIsGoalComplete(7));
    EXPECT_FALSE(scores.fIsGoalComplete(8));
    EXPECT_TRUE(scores.fIsCompleteOn(5)) << "a difficulty past GENERAL";
    // After 2 is stored, neither the lower 1 nor the 5 changes it.
    scores.fRaiseMedalProgress(1, 3, 2);
    scores.fRaiseMedalProgress(1, 3, 1);
    scores.fRaiseMedalProgress(1, 3, 5);
    EXPECT_EQ(scores.fMedalProgress(1, 3), 2u);
}
} // namespace
} // namespace Gav
