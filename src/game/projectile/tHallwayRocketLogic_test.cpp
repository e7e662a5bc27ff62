/*
 * Flies hallway rockets through a scripted level and records the points, rumbles, effects and
 * segment requests they cause. The fixture installs a host whose callbacks write into its own
 * vectors, and fLevel builds a level whose functions read the fixture's targets. fLaunch then
 * spawns a rocket, and the tests move it either by its speed or by setting its motor's position
 * directly.
 */
#include "game/projectile/ProjectileScene_test.hpp"
#include "game/projectile/tHallwayRocketLogic.hpp"

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::Math::tVec3f;

class HallwayRocket : public tProjectileScene
{
protected:
    void SetUp() override
    {
        tProjectileScene::SetUp();
        tHallwayRocketLogic::tHost host;
        // The host is set for the class, not for one rocket, and its callbacks capture this
        // fixture; TearDown has to replace it.
        host.mRumble = [this](tHallwayRocketLogic&, f32 strength) { mRumbles.push_back(strength); };
        host.mPlayEffect = [this](tHallwayRocketLogic&, const char* effect) { mPlayed.push_back(effect); };
        tHallwayRocketLogic::fSetHost(host);
    }
    void TearDown() override
    {
        // Puts an empty host back before the fixture goes, since the old callbacks would write
        // into destroyed vectors in a later test.
        tHallwayRocketLogic::fSetHost(tHallwayRocketLogic::tHost());
        tProjectileScene::TearDown();
    }
    // A hallway of segment 500 starting at 0 whose segment holds targets at the given z.
    tHallwayLevel fLevel(const std::vector<f32>& targets)
    {
        // Appends to mTargets, so a second call in one test would add to the first call's targets.
        // The level's functions read the vector when called, and the fixture's references keep the
        // entities alive.
        for (const f32 z : targets)
        {
            Ekr::tRefCounterPtr<Ekr::tEntity> target(new Ekr::tEntity());
            target->fMoveTo(tVec3f(0.0f, 0.0f, z));
            mTargets.push_back(target);
        }
        tHallwayLevel level;
        level.mGetSegmentZero = [] { return 0.0f; };
        level.mGetSegmentLength = [] { return 500.0f; };
        level.mSpawnSegment = [this] { ++mSegments; };
        level.mExtraMiniGamePoints = [this](f32 points) { mPoints.push_back(points); };
        level.mGetTargetCount = [this] { return static_cast<Ekr::s32>(mTargets.size()); };
        level.mGetTarget = [this](Ekr::s32 i) { return mTargets[static_cast<std::size_t>(i)].fGetRawPtr(); };
        return level;
    }
    // Position, shot and launch velocity are set before spawning; fInitPhysics comes after it,
    // once the entity is in the scene.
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
    // 1.5 s at speed 100 from z = 1 ends near 151: beyond all three targets, short of the segment
    // boundary at 500.
    for (int frame = 0; frame < 15; ++frame)
    {
        fFrame(0.1f);
    }
    EXPECT_EQ(mPoints, (std::vector<f32>{100.0f, 200.0f, 300.0f}));
    EXPECT_EQ(mPlayed.size(), 3u);
    EXPECT_EQ(mSegments, 1) << "crossing z = 0 asks for the second segment";
    // The third segment's copy of the target at 120 lies at 120 + 2 x 500.
    rocket->fMotor().mXForm.fSetTranslation(tVec3f(0.0f, 0.0f, 600.0f));
    fFrame(0.0f);
    fFrame(0.0f);
    // Three targets in each of three segments make nine entries, and the size check guards the
    // index 8 below.
    ASSERT_EQ(rocket->fTargetZ().size(), 9u);
    EXPECT_FLOAT_EQ(rocket->fTargetZ()[8], 1120.0f);
    EXPECT_FALSE(rocket->fIsDead());
}

TEST_F(HallwayRocket, TheRumbleGrowsAsTheNextTargetNears)
{
    tHallwayRocketLogic* rocket =
        fLaunch(new tHallwayRocketLogic(fLevel({100.0f})), tVec3f(0.0f, 0.0f, -50.0f), 0.0f);
    rocket->fSetFollowedByCamera(true);
    // The launch speed is 0, so the distance is exactly 100 - 40 = 60 and the rumble 1 - 60 / 120
    // = 0.5.
    rocket->fMotor().mXForm.fSetTranslation(tVec3f(0.0f, 0.0f, 40.0f));
    fFrame(0.0f);
    fFrame(0.0f);
    ASSERT_FALSE(mRumbles.empty());
    EXPECT_FLOAT_EQ(mRumbles.back(), 0.5f) << "60 before the target of a 120 range";
    EXPECT_TRUE(mPoints.empty());
}

TEST_F(HallwayRocket, WithoutTargetsNoPointsButSegments)
{
    tHallwayRocketLogic* rocket = fLaunch(new tHallwayRocketLogic(fLevel({})), tVec3f(0.0f, 0.0f, 1.0f), 1000.0f);
    rocket->fSetFollowedByCamera(true);
    // 1.2 s at speed 1000 passes the boundaries at 0, 500 and 1000, so at least two segments must
    // have been asked for.
    for (int frame = 0; frame < 12; ++frame)
    {
        fFrame(0.1f);
    }
    EXPECT_TRUE(mPoints.empty());
    EXPECT_TRUE(mRumbles.empty());
    EXPECT_GE(mSegments, 2);
    // A level lacking its functions is flown without them.
    tHallwayRocketLogic* bare = fLaunch(new tHallwayRocketLogic(tHallwayLevel()), tVec3f(0.0f, 0.0f, 1.0f), 100.0f);
    fFrame(0.1f);
    EXPECT_FALSE(bare->fIsDead());
}
} // namespace
} // namespace Gav
