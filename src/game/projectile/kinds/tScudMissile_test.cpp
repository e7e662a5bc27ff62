/*
 * Launches the two missile kinds into a test scene and drives their steps and hits by hand, so
 * that the timing is exact. One test follows the hesitation of the first kind from launch to its
 * final hit; the other follows the second through launch, stages and dive.
 */
#include "game/projectile/ProjectileScene_test.hpp"
#include "game/projectile/kinds/tScudMissile.hpp"
#include "game/projectile/kinds/tSubMissile.hpp"

#include <cmath>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::Math::tVec3f;

class Missiles : public tProjectileScene
{
protected:
    // Takes a missile of either type, already created, and spawns it at the origin. Velocity and
    // shot data are set before fInitPhysics, which comes after the spawn.
    template <class T>
    T* fLaunch(T* missile, const tVec3f& velocity)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        missile->fSetForceFired(true);
        missile->fSetShotData(tShotData(0));
        missile->fSetLaunchVelocity(velocity);
        entity->fAcquireLogic(missile);
        entity->fAttachAndSpawn(&fRoot());
        missile->fInitPhysics();
        fKeep(missile);
        return missile;
    }
};

TEST_F(Missiles, TheScudHesitatesAlongACubeAndPassesThroughWalls)
{
    tScudMissile* scud = fLaunch(new tScudMissile(), tVec3f(0.0f, 10.0f, 0.0f));
    EXPECT_FALSE(scud->fCanBurst());
    scud->fStep(0.5f);
    // Half a second leaves 1.0 of the 1.5 s, so k is one third and the multiplier about 0.037.
    const f32 k = 1.0f - 1.0f / 1.5f;
    EXPECT_NEAR(scud->fTimeMultiplier(), k * k * k, 1e-6f);
    // A hit during the hesitation is dropped: the flight goes on.
    scud->fOnHit(&fRoot());
    EXPECT_FALSE(scud->fIsDead());
    scud->fStep(0.5f);
    // The timer now stands at 0.5, which equals 1.5 - 1.0; the comparison in fCanBurst includes
    // equality.
    EXPECT_TRUE(scud->fCanBurst()) << "one second after launch";
    scud->fStep(0.5f);
    // The third half second brings the timer to exactly 0, where the cubic curve itself gives 1.
    // The step after it takes the other branch, which sets 1 directly.
    EXPECT_FLOAT_EQ(scud->fTimeMultiplier(), 1.0f);
    scud->fStep(0.5f);
    EXPECT_FLOAT_EQ(scud->fTimeMultiplier(), 1.0f) << "set on every step";
    scud->fOnHit(nullptr);
    EXPECT_TRUE(scud->fIsDead()) << "after the hesitation a hit ends it";
}

TEST_F(Missiles, TheSubMissileIgnoresHitsAtLaunchAndDivesAtOnceWhenClose)
{
    tSubMissile* sub = fLaunch(new tSubMissile(), tVec3f(0.0f, 20.0f, 0.0f));
    // The waypoint: |x| in 350..500, y in 50..100, z in 10..50.
    EXPECT_GE(std::fabs(sub->fWaypoint().x), 350.0f);
    EXPECT_LE(std::fabs(sub->fWaypoint().x), 500.0f);
    EXPECT_GE(sub->fWaypoint().y, 50.0f);
    EXPECT_LE(sub->fWaypoint().z, 50.0f);
    sub->fOnHit(&fRoot());
    EXPECT_FALSE(sub->fIsDead()) << "hits are ignored during the launch";
    sub->fStep(1.0f);
    const f32 launchSpeed = sub->fFlightSpeed();
    // The two steps together cover 2.5 s, enough to end the launch.
    sub->fStep(1.5f);
    EXPECT_GE(sub->fCurrentStage(), 0) << "the launch is over: the stages begin (several in one step)";
    // After the launch the speed grows 10 per second of frame time, slowed or not.
    sub->fUpdateTimeMultiplier(-1.0f, 10.0f);
    sub->fStep(0.5f);
    // Half a second at 10 per second adds 5, although the time multiplier was lowered just before.
    EXPECT_FLOAT_EQ(sub->fFlightSpeed(), launchSpeed + 5.0f);

    // A stage-2 flight whose target lies within 80 units dives in the same step.
    tSubMissile* close = fLaunch(new tSubMissile(), tVec3f(0.0f, 0.0f, 10.0f));
    // A negative launch timer skips the launch, so the stage set next is the one the step works
    // on.
    close->fSetLaunchTimer(-1.0f);
    close->fSetCurrentStage(2);
    // From the origin this target is 50 units away, inside the 80; the second missile's target is
    // 500 away and must leave it in stage 2.
    close->fSetTarget(nullptr, tVec3f(30.0f, 0.0f, 40.0f));
    close->fStep(0.01f);
    EXPECT_EQ(close->fCurrentStage(), 3);
    tSubMissile* far = fLaunch(new tSubMissile(), tVec3f(0.0f, 0.0f, 10.0f));
    far->fSetLaunchTimer(-1.0f);
    far->fSetCurrentStage(2);
    far->fSetTarget(nullptr, tVec3f(300.0f, 0.0f, 400.0f));
    far->fStep(0.01f);
    EXPECT_EQ(far->fCurrentStage(), 2);
}
} // namespace
} // namespace Gav
