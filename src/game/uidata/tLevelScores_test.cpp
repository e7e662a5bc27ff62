#include "game/uidata/tLevelScores.hpp"

#include "engine/script/tScriptTestVm_test.hpp"

#include <gtest/gtest.h>

namespace Gav
{
// A level's stored result: the best score and the best medal per category are kept per
// difficulty, out-of-range arguments change nothing and read as "none" (-1, 5, false), and the
// result is written under the difficulty's name.
TEST(LevelScores, ALevelsResultKeepsTheBestScoresMedalsAndGoals)
{
    tLevelScores level;
    EXPECT_EQ(level.fGetHighScore(2), -1);
    EXPECT_EQ(level.fSetHighScore(2, 100), 100u);
    EXPECT_EQ(level.fSetHighScore(2, 50), 100u);
    EXPECT_EQ(level.fSetHighScore(2, 0xFFFFFFFFu), 0u);
    EXPECT_EQ(level.fSetHighScore(5, 10), 0u);
    EXPECT_EQ(level.fGetHighScore(2), 100);
    EXPECT_EQ(level.fGetHighScore(5), -1);
    ASSERT_EQ(level.mValues.count(Ekr::tStringPtr("HARD")), 1u);
    EXPECT_EQ(level.mValues.size(), 1u);

    EXPECT_EQ(level.fMedalProgress(5, 0), 5u) << "a difficulty past the last";
    EXPECT_TRUE(level.fIsCompleteOn(5));
    EXPECT_EQ(level.fMedalProgress(1, 4), 5u) << "a category past the last";
    EXPECT_EQ(level.fMedalProgress(1, 3), 0u) << "no result yet";
    EXPECT_FALSE(level.fIsCompleteOn(1));
    level.fRaiseMedalProgress(1, 3, 2);
    level.fRaiseMedalProgress(1, 3, 1);
    level.fRaiseMedalProgress(1, 3, 5);
    EXPECT_EQ(level.fMedalProgress(1, 3), 2u);
    EXPECT_TRUE(level.fIsCompleteOn(1));
    EXPECT_EQ(level.fGetHighScore(1), -1) << "a result made by a medal has no score yet";
    EXPECT_EQ(level.mValues.at(Ekr::tStringPtr("NORMAL")).mBytes[3], 2u);

    level.fSetGoalComplete(1, true);
    level.fSetGoalComplete(7, true);
    level.fSetGoalComplete(8, true);
    EXPECT_EQ(level.mStateB, 0x82u);
    level.fSetGoalComplete(7, false);
    EXPECT_TRUE(level.fIsGoalComplete(1));
    EXPECT_FALSE(level.fIsGoalComplete(7));
    EXPECT_FALSE(level.fIsGoalComplete(8));
}
} // namespace Gav

namespace Gav
{
namespace
{
class LevelScoresScript : public Ekr::tScriptTestVm
{
protected:
    void SetUp() override
    {
        tScriptTestVm::SetUp();
        tLevelScores::fExportScriptInterface(fVm());
    }
};
} // namespace

// Script makes empty records: no high score, no goal, medal 5 past the ranges; its rank progress
// reads back what it wrote.
TEST_F(LevelScoresScript, ScriptReadsAnEmptyRecordAndKeepsItsRankProgress)
{
    EXPECT_EQ(fEval<Ekr::s32>("LevelScores().GetHighScore(2)"), -1);
    EXPECT_EQ(fEval<Ekr::s32>("LevelScores().IsGoalComplete(8)"), 0);
    EXPECT_EQ(fEval<Ekr::s32>("LevelScores().MedalProgress(5, 0)"), 5);
    EXPECT_EQ(fEval<Ekr::s32>("LevelScores().MedalProgress(1, 3)"), 0);
    EXPECT_EQ(fEval<Ekr::s32>("LevelScores().MedalProgress(-1, 3)"), 5);
    ASSERT_TRUE(fRun("local s = LevelScores(); s.RankProgress = 12; gRank <- s.RankProgress;"));
    EXPECT_EQ(fEval<Ekr::s32>("gRank"), 12);
}
} // namespace Gav
