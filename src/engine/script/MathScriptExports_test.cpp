#include "engine/script/MathScriptExports.hpp"

#include "engine/math/tRandom.hpp"
#include "engine/script/tScriptTestVm_test.hpp"

namespace Ekr
{
namespace
{
class MathScriptExports : public tScriptTestVm
{
protected:
    void SetUp() override
    {
        tScriptTestVm::SetUp();
        mSaved = tRandom::fObjectiveRand().fState();
        tRandom::fSeedObjectiveRand(1);
        fVm().fRegisterEngineClasses();
    }
    void TearDown() override
    {
        tRandom::fSeedObjectiveRand(mSaved);
        tScriptTestVm::TearDown();
    }
    u32 mSaved = 0;
};

TEST_F(MathScriptExports, ScriptDrawsStepTheEngineGenerators)
{
    // From state 1 the first draw is 0.5507400035858154 (the new state 1103527590's low bits).
    EXPECT_EQ(fEval<f32>("ObjectiveRand.Float(0.0, 1.0)"), 0.5507400035858154f);
    EXPECT_EQ(tRandom::fObjectiveRand().fState(), 1103527590u);
    EXPECT_EQ(fEval<s32>("ObjectiveRand.Int(3, 3)"), 3);
    EXPECT_EQ(tRandom::fObjectiveRand().fState(), 2524885223u);

    // Chance(0) makes no draw; Chance(1) is always true.
    EXPECT_FALSE(fEval<bool>("ObjectiveRand.Chance(0.0)"));
    EXPECT_EQ(tRandom::fObjectiveRand().fState(), 2524885223u);
    EXPECT_TRUE(fEval<bool>("ObjectiveRand.Chance(1.0)"));
    EXPECT_NE(tRandom::fObjectiveRand().fState(), 2524885223u);

    // A generator made in script starts at state 1 like any other.
    EXPECT_EQ(fEval<f32>("Random().Float(0.0, 1.0)"), 0.5507400035858154f);
    const u32 subjective = tRandom::fSubjectiveRand().fState();
    fEval<bool>("SubjectiveRand.Bool()");
    EXPECT_EQ(tRandom::fSubjectiveRand().fState(), subjective * 1103515245u + 12345u);
}
} // namespace
} // namespace Ekr
