/*
 * Tests the hallway rocket in two settings. HallwayRocket flies it in a projectile scene against a
 * recording level and checks points, rumble and segments; HallwayLevelScript leaves the rocket out
 * and checks that tHallwayLevel reaches the functions of the current level's script. In the first,
 * the level and the host callbacks write into the fixture's vectors, which the tests read after
 * running frames.
 */
#include "game/projectile/ProjectileScene_test.hpp"
#include "game/projectile/kinds/tHallwayRocketLogic.hpp"

#include "game/level/tLevelLogicTestVm_test.hpp"

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::Math::tVec3f;

// Holds the targets and everything the rocket reports. The level made by fLevel refers back to
// this fixture, so it must not be used beyond the test.
class HallwayRocket : public tProjectileScene
{
protected:
    void SetUp() override
    {
        tProjectileScene::SetUp();
        // The callbacks record the rumble strengths and effect names, in call order, in place of
        // playing them.
        mHost.mRumble = [this](tHallwayRocketLogic&, f32 strength) { mRumbles.push_back(strength); };
        mHost.mPlayEffect = [this](tHallwayRocketLogic&, const char* effect) { mPlayed.push_back(effect); };
    }
    // A hallway of segment 500 starting at 0 whose segment holds targets at the given z.
    tHallwayLevelPtr fLevel(const std::vector<f32>& targets)
    {
        for (const f32 z : targets)
        {
            Ekr::tRefCounterPtr<Ekr::tEntity> target(new Ekr::tEntity());
            target->fMoveTo(tVec3f(0.0f, 0.0f, z));
            // The fixture's counted pointers keep the targets alive, as the level hands them out
            // raw. They add up: a second fLevel call in one test would also offer the targets of
            // the first.
            mTargets.push_back(target);
        }
        // Writes down what the rocket asks of the level.
        class tLevel final : public tHallwayLevel
        {
        public:
            explicit tLevel(HallwayRocket& test) noexcept : mTest(test) {}
            f32 fSegmentLength() override { return 500.0f; }
            void fSpawnSegment() override { ++mTest.mSegments; }
            void fExtraMiniGamePoints(f32 points) override { mTest.mPoints.push_back(points); }
            Ekr::s32 fTargetCount() override { return static_cast<Ekr::s32>(mTest.mTargets.size()); }
            Ekr::tEntity* fTarget(Ekr::s32 i) override
            {
                return mTest.mTargets[static_cast<std::size_t>(i)].fGetRawPtr();
            }

        private:
            HallwayRocket& mTest;
        };
        return tHallwayLevelPtr(new tLevel(*this));
    }
    // Shot data, force-fire and velocity are set before the entity takes the logic and spawns;
    // fInitPhysics comes after the spawn.
    tHallwayRocketLogic* fLaunch(tHallwayRocketLogic* rocket, const tVec3f& at, f32 speed)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        entity->fMoveTo(at);
        rocket->fSetForceFired(true);
        rocket->fSetShotData(tShotData(0));
        rocket->fSetLaunchVelocity(tVec3f(0.0f, 0.0f, speed));
        entity->fAcquireLogic(rocket);
        entity->fAttachAndSpawn(&fRoot());
        rocket->fInitPhysics();
        fKeep(rocket);
        return rocket;
    }

    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mTargets;
    std::vector<f32> mPoints;
    std::vector<f32> mRumbles;
    std::vector<std::string> mPlayed;
    int mSegments = 0;
};

TEST_F(HallwayRocket, PassedTargetsPayGrowingPointsAndSegmentsRecurShifted)
{
    // Targets given out of order are counted in ascending z.
    tHallwayRocketLogic* rocket = fLaunch(new tHallwayRocketLogic(fLevel({30.0f, 120.0f, 10.0f})),
                                          tVec3f(0.0f, 0.0f, 1.0f), 100.0f);
    // At 100 a second, 15 frames of 0.1 carry the rocket from z = 1 to roughly 150, past the
    // targets at 10, 30 and 120 but short of the segment border at 500.
    for (int frame = 0; frame < 15; ++frame)
    {
        fFrame(0.1f);
    }
    EXPECT_EQ(mPoints, (std::vector<f32>{100.0f, 200.0f, 300.0f}));
    EXPECT_EQ(mPlayed.size(), 3u);
    EXPECT_EQ(mSegments, 1) << "crossing z = 0 asks for the second segment";
    // The third segment's copy of the target at 120 lies at 120 + 2 x 500.
    rocket->fMotor().mXForm.fSetTranslation(tVec3f(0.0f, 0.0f, 600.0f));
    // Frames of zero time let the rocket act on its new place without flying on. At 600 it is past
    // the border at 500, so one more segment is added.
    fFrame(0.0f);
    fFrame(0.0f);
    // Three targets in three copies: one from the constructor, one from crossing 0 and one from
    // crossing 500.
    ASSERT_EQ(rocket->fTargetZ().size(), 9u);
    EXPECT_FLOAT_EQ(rocket->fTargetZ()[8], 1120.0f);
    EXPECT_FALSE(rocket->fIsDead());
}

TEST_F(HallwayRocket, TheRumbleGrowsAsTheNextTargetNears)
{
    // Launched at -50 with no speed, the rocket is 150 from its target and outside the 120 range,
    // so the rumble comes from the move to 40.
    tHallwayRocketLogic* rocket =
        fLaunch(new tHallwayRocketLogic(fLevel({100.0f})), tVec3f(0.0f, 0.0f, -50.0f), 0.0f);
    // Without this the rocket would not rumble at any distance.
    rocket->fSetFollowedByCamera(true);
    rocket->fMotor().mXForm.fSetTranslation(tVec3f(0.0f, 0.0f, 40.0f));
    fFrame(0.0f);
    fFrame(0.0f);
    ASSERT_FALSE(mRumbles.empty());
    // 100 - 40 leaves 60, and 1 - 60 / 120 = 0.5 at the default strength of 1.
    EXPECT_FLOAT_EQ(mRumbles.back(), 0.5f) << "60 before the target of a 120 range";
    EXPECT_TRUE(mPoints.empty());
}

TEST_F(HallwayRocket, WithoutTargetsNoPointsButSegments)
{
    // At 1000 a second, twelve frames cover about 1200, enough to cross the borders at 0 and 500.
    // With an empty target list fMoveST returns before the rumble, even though the camera follows.
    tHallwayRocketLogic* rocket = fLaunch(new tHallwayRocketLogic(fLevel({})), tVec3f(0.0f, 0.0f, 1.0f), 1000.0f);
    rocket->fSetFollowedByCamera(true);
    for (int frame = 0; frame < 12; ++frame)
    {
        fFrame(0.1f);
    }
    EXPECT_TRUE(mPoints.empty());
    EXPECT_TRUE(mRumbles.empty());
    EXPECT_GE(mSegments, 2);
    // A level lacking its functions is flown without them.
    tHallwayRocketLogic* bare =
        fLaunch(new tHallwayRocketLogic(tHallwayLevelPtr()), tVec3f(0.0f, 0.0f, 1.0f), 100.0f);
    fFrame(0.1f);
    EXPECT_FALSE(bare->fIsDead());
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
// The hallway's six functions come from the current level's script: the getters read its
// answers, the other two call it; a level script without them answers 0 and no target.
class HallwayLevelScript : public tLevelLogicTestVm
{
};

// Checks the script-backed level twice, with a level script that has all six functions and then
// with a plain LevelLogic that has none.
TEST_F(HallwayLevelScript, TheGettersReadTheLevelScriptsAnswers)
{
    const Ekr::tRefCounterPtr<Ekr::tEntity> first = fMakeEntity("first");
    const Ekr::tRefCounterPtr<Ekr::tEntity> second = fMakeEntity("second");
    fVm().fRootTable().fSetInstance("t0", first.fGetRawPtr());
    fVm().fRootTable().fSetInstance("t1", second.fGetRawPtr());
    // The functions reach the counters and the target array through ::, the root table, so that
    // fEval can read the results from outside the class.
    ASSERT_TRUE(fRun("segments <- 0; points <- 0.0; targets <- [t0, t1];"
                     "class Hallway extends LevelLogic {"
                     "  function GetSegmentZero() { return 120.0; }"
                     "  function GetSegmentLength() { return 500.0; }"
                     "  function GetTargetCount() { return 2; }"
                     "  function GetTarget(i) { return ::targets[i]; }"
                     "  function SpawnSegment() { ::segments += 1; }"
                     "  function ExtraMiniGamePoints(p) { ::points += p; }"
                     "}"));
    ASSERT_NE(fSpawnLevel("level", "Hallway()"), nullptr);
    const tHallwayLevelPtr hallway = tHallwayLevel::fFromCurrentLevel();
    EXPECT_FLOAT_EQ(hallway->fSegmentZero(), 120.0f);
    EXPECT_FLOAT_EQ(hallway->fSegmentLength(), 500.0f);
    EXPECT_EQ(hallway->fTargetCount(), 2);
    // The very entity put into the script's array comes back as a native pointer.
    EXPECT_EQ(hallway->fTarget(1), second.fGetRawPtr());
    hallway->fSpawnSegment();
    hallway->fExtraMiniGamePoints(200.0f);
    EXPECT_EQ(fEval<int>("segments"), 1);
    EXPECT_FLOAT_EQ(fEval<float>("points"), 200.0f);

    // Spawning this level makes it the current one, so the hooks now go to a script without
    // hallway functions.
    ASSERT_NE(fSpawnLevel("plain", "LevelLogic()"), nullptr);
    const tHallwayLevelPtr bare = tHallwayLevel::fFromCurrentLevel();
    EXPECT_FLOAT_EQ(bare->fSegmentLength(), 0.0f);
    EXPECT_EQ(bare->fTargetCount(), 0);
    EXPECT_EQ(bare->fTarget(0), nullptr);
    bare->fSpawnSegment();
    // Still 1: the call on the plain level found no SpawnSegment and did nothing.
    EXPECT_EQ(fEval<int>("segments"), 1);
    fRun("targets <- null;");
}
} // namespace
} // namespace Gav
