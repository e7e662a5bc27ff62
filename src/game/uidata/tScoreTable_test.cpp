#include "game/uidata/tScoreTable.hpp"

#include "LoadedTable.hpp"
#include "tLevelFixtures_test.hpp"

#include "engine/ui/tFuiDataStore.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::f32;

f32 fCurve(f32 input, std::vector<f32> curve)
{
    return fCurveScore(input, curve.data(), static_cast<Ekr::u32>(curve.size()));
}

// "Attack" scores 2 points a kill (input 10) plus up to 40 for the goal box's health (input 0,
// target 100); "Thrift" half a point per unit of cash (input 9).
// "Campaign" scales defense by 2 and the others by 1; its overall thresholds are silver 4, gold
// 6, platinum 8. "NoScale" names rows ("Short" with two curves and no thresholds, and one that
// "Score" lacks) but no scales: its scores become 0.
const char* const cScoringTables = R"(
[table Score]
row    | ToyBoxHealthRemaining:n[] | ToyBoxDamageDealt:n[] | TurretsBuilt:n[] | TurretsDestroyed:n[] | TurretUpgradesApplied:n[] | WavesSpawned:n[] | RoundsPlayed:n[] | SecondsPlayed:n[] | SecondsSkipped:n[] | CashRemaining:n[] | Kills:n[] | SilverThreshold:n | GoldThreshold:n
Attack | 100, 40 | | | | | | | | | | 1, 2 | 30 | 50
Thrift | | | | | | | | | | 1, 0.5 | | 10 | 20
Short  | 100, 40 | 1, 3
[table ScoreSet]
row      | AgressionScore:s | AgressionScale:n | DefenseScore:s | DefenseScale:n | ProfitScore:s | ProfitScale:n | SilverThreshold:n | GoldThreshold:n | PlatinumThreshold:n
Campaign | Attack | 1 | Attack | 2 | Thrift | 1 | 4 | 6 | 8
NoScale  | Attack | | Short | | Nowhere | | 4 | 6 | 8
)";
} // namespace

// The curve rules: a target of 1 gives points per unit without a cap; another target gives the
// points in proportion, at most all of them; a target of 0, a negative target or input, a
// not-a-number input and an empty curve give 0; one element is both target and points.
TEST(ScoreTable, CurveScores)
{
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    struct tCase
    {
        f32 mInput;
        std::vector<f32> mCurve;
        f32 mScore;
    } const cases[] = {
        {50.0f, {100.0f, 50.0f}, 25.0f},  {100.0f, {100.0f, 50.0f}, 50.0f},
        {300.0f, {100.0f, 50.0f}, 50.0f}, {3.0f, {1.0f, 10.0f}, 30.0f},
        {5.0f, {0.0f, 10.0f}, 0.0f},      {5.0f, {}, 0.0f},
        {-1.0f, {100.0f, 50.0f}, 0.0f},   {5.0f, {-2.0f, 10.0f}, 0.0f},
        {nan, {1.0f, 10.0f}, 0.0f},       {2.0f, {4.0f}, 2.0f},
        {0.0f, {100.0f, 50.0f}, 0.0f},    {10.0f, {100.0f, 7.0f, 50.0f}, 5.0f},
    };
    for (const tCase& c : cases)
    {
        EXPECT_FLOAT_EQ(fCurve(c.mInput, c.mCurve), c.mScore) << c.mInput << " on " << c.mCurve.size();
    }
}

// A set: Attack with 10 kills and health 50 is 20 + 20 = 40 (silver, under gold 50); defense is
// the same 40 doubled to 80 (its silver kept); Thrift with cash 40 is 20, gold at its threshold.
// Medals 2 + 2 + 3 = 7: overall gold (6), not platinum (8). The overall score is 40 + 80 + 20.
TEST(ScoreTable, ASetScoresItsThreeCategoriesAndTheOverallMedal)
{
    const Ekr::Testing::tLoadedTable file(cScoringTables);
    ASSERT_TRUE(file.fOk()) << file.fError();
    tScoreCategoryTable categories;
    categories.fSetTable(file.fFile().fFindTable(Ekr::tStringPtr("Score")));
    tScoreTable sets;
    sets.fSetTable(file.fFile().fFindTable(Ekr::tStringPtr("ScoreSet")));

    tScoreTable::tInputs inputs{};
    inputs[0] = 50.0f;  // goal-box health
    inputs[9] = 40.0f;  // cash
    inputs[10] = 10.0f; // kills
    const tScoreTable::tOutputs outputs =
        sets.fComputeByName(Ekr::tStringPtr("Campaign"), categories, inputs);
    EXPECT_FLOAT_EQ(outputs[tScoreTable::cAggression].mScore, 40.0f);
    EXPECT_EQ(outputs[tScoreTable::cAggression].mMedal, tScoreCategoryTable::cSilver);
    EXPECT_FLOAT_EQ(outputs[tScoreTable::cDefense].mScore, 80.0f);
    EXPECT_EQ(outputs[tScoreTable::cDefense].mMedal, tScoreCategoryTable::cSilver)
        << "decided before scaling";
    EXPECT_FLOAT_EQ(outputs[tScoreTable::cProfit].mScore, 20.0f);
    EXPECT_EQ(outputs[tScoreTable::cProfit].mMedal, tScoreCategoryTable::cGold) << "equal to the threshold";
    EXPECT_FLOAT_EQ(outputs[tScoreTable::cOverall].mScore, 140.0f);
    EXPECT_EQ(outputs[tScoreTable::cOverall].mMedal, tScoreCategoryTable::cGold);

    // Empty curves score 0; a row without thresholds meets them (gold); missing scales are 0; a category row
    // "Score" lacks stays at 0 and 5, and its 5 counts in the overall sum (2 + 3 + 5 reaches platinum).
    const tScoreTable::tOutputs unscaled =
        sets.fComputeByName(Ekr::tStringPtr("NoScale"), categories, inputs);
    EXPECT_FLOAT_EQ(unscaled[tScoreTable::cAggression].mScore, 0.0f);
    EXPECT_EQ(unscaled[tScoreTable::cAggression].mMedal, tScoreCategoryTable::cSilver);
    EXPECT_EQ(unscaled[tScoreTable::cDefense].mMedal, tScoreCategoryTable::cGold);
    EXPECT_EQ(unscaled[tScoreTable::cProfit].mMedal, tScoreCategoryTable::cNoMedal);
    EXPECT_EQ(unscaled[tScoreTable::cOverall].mMedal, tScoreCategoryTable::cPlatinum);
    tScoreCategoryTable::tOutput shortRow;
    categories.fComputeByName(shortRow, Ekr::tStringPtr("Short"), inputs);
    EXPECT_FLOAT_EQ(shortRow.mScore, 20.0f) << "only the health curve has an input";

    // An unknown set leaves all four at 0 and 5.
    for (const tScoreTable::tOutput& output :
         sets.fComputeByName(Ekr::tStringPtr("Versus"), categories, inputs))
    {
        EXPECT_FLOAT_EQ(output.mScore, 0.0f);
        EXPECT_EQ(output.mMedal, tScoreCategoryTable::cNoMedal);
    }
}

// The UI reads inputs and outputs by index; past the end it reads 0 and medal 5.
TEST(ScoreTable, TheUIReadsScoresAndMedalsByIndex)
{
    tScoreTable::fExportFuiInterface();
    Ekr::tFuiDataStore& store = Ekr::tFuiDataStore::fInstance();
    tScoreTable::tInputs inputs{};
    inputs[10] = 7.0f;
    tScoreTable::tOutputs outputs;
    outputs[3] = {12.5f, 4};
    const Ekr::tDataStoreObject in{&inputs, store.fFindClass(tScoreTable::cInputsDataStoreName)};
    const Ekr::tDataStoreObject out{&outputs, store.fFindClass(tScoreTable::cOutputsDataStoreName)};
    Ekr::tDataStoreResult result;
    ASSERT_TRUE(Ekr::tFuiDataStore::fRequest(in, "getScore", Ekr::tDataStoreResult::cFloat, {10}, result));
    EXPECT_FLOAT_EQ(result.mFloat, 7.0f);
    ASSERT_TRUE(Ekr::tFuiDataStore::fRequest(in, "getScore", Ekr::tDataStoreResult::cFloat, {11}, result));
    EXPECT_FLOAT_EQ(result.mFloat, 0.0f);
    ASSERT_TRUE(Ekr::tFuiDataStore::fRequest(out, "getScore", Ekr::tDataStoreResult::cFloat, {3}, result));
    EXPECT_FLOAT_EQ(result.mFloat, 12.5f);
    ASSERT_TRUE(Ekr::tFuiDataStore::fRequest(out, "getMedal", Ekr::tDataStoreResult::cInt, {3}, result));
    EXPECT_EQ(result.mInt, 4);
    ASSERT_TRUE(Ekr::tFuiDataStore::fRequest(out, "getMedal", Ekr::tDataStoreResult::cInt, {4}, result));
    EXPECT_EQ(result.mInt, 5);
    ASSERT_TRUE(Ekr::tFuiDataStore::fRequest(out, "getScore", Ekr::tDataStoreResult::cFloat, {-1}, result));
    EXPECT_FLOAT_EQ(result.mFloat, 0.0f) << "a negative index is a large unsigned one";
}
} // namespace Gav

namespace Gav
{
namespace
{
class ScoringFixture : public Testing::tLevelFixtures
{
};

// The fixture's "Campaign": health 50 on Defend's [100, 50] is 25, silver; 30 kills on Attack's
// [1, 2] are 60, gold; cash 10 on Thrift's [1, 0.5] is 5, bronze. 2 + 3 + 1 = 6 against 4, 6, 8
// is overall gold. "Versus" names a profit row "Score" lacks: that output stays at 0 and 5, and
// its 5 counts in the sum (2 + 3 + 5 = 10, platinum).
TEST_F(ScoringFixture, TheScoringTablesGiveCategoryAndOverallMedals)
{
    const Ekr::tResourcePtr scoring = fLoaded("DataTables/Scoring.tab");
    const Ekr::lip::tDataTableFile* file = fTableFile(scoring);
    ASSERT_NE(file, nullptr);
    tScoreCategoryTable categories;
    categories.fSetTable(file->fFindTable(Ekr::tStringPtr("Score")));
    tScoreTable sets;
    sets.fSetTable(file->fFindTable(Ekr::tStringPtr("ScoreSet")));
    tScoreTable::tInputs inputs{};
    inputs[0] = 50.0f;
    inputs[9] = 10.0f;
    inputs[10] = 30.0f;

    const tScoreTable::tOutputs campaign =
        sets.fComputeByName(Ekr::tStringPtr("Campaign"), categories, inputs);
    EXPECT_EQ(campaign[tScoreTable::cDefense].mMedal, 2u);
    EXPECT_EQ(campaign[tScoreTable::cAggression].mMedal, 3u);
    EXPECT_EQ(campaign[tScoreTable::cProfit].mMedal, 1u);
    EXPECT_EQ(campaign[tScoreTable::cOverall].mMedal, 3u);
    EXPECT_FLOAT_EQ(campaign[tScoreTable::cOverall].mScore, 90.0f);

    const tScoreTable::tOutputs versus = sets.fComputeByName(Ekr::tStringPtr("Versus"), categories, inputs);
    EXPECT_EQ(versus[tScoreTable::cProfit].mMedal, 5u);
    EXPECT_EQ(versus[tScoreTable::cProfit].mScore, 0.0f);
    EXPECT_EQ(versus[tScoreTable::cOverall].mMedal, 4u);

    const tScoreTable::tOutputs unknown = sets.fComputeByName(Ekr::tStringPtr("Nowhere"), categories, inputs);
    for (const tScoreTable::tOutput& output : unknown)
    {
        EXPECT_EQ(output.mMedal, 5u);
        EXPECT_EQ(output.mScore, 0.0f);
    }
}
} // namespace
} // namespace Gav
