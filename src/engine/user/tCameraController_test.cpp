/*
 * Tests a controller's list of users and its camera shakes without a viewport or a camera stack.
 * The shake tests hand a camera at the origin to fUpdateShakes and read the offset back from its
 * eye. Shakes draw from one shared generator, so tests that expect particular draws seed it just
 * before the first step.
 */
#include "engine/user/tCameraController.hpp"

#include "engine/math/tRandom.hpp"
#include "engine/user/tUser.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Ekr
{
namespace
{
class tStillController : public tCameraController
{
public:
    using tCameraController::tCameraController;
    void fOnTick(f32) override {}
};

// From the origin towards +Z the camera's axes fall on the world's, so after one update the eye is
// the shake's offset itself and z has to stay 0.
Gfx::tCamera fAxisCamera()
{
    Gfx::tTripod tripod;
    tripod.mEye = Math::tVec3f(0.0f, 0.0f, 0.0f);
    tripod.mLookAt = Math::tVec3f(0.0f, 0.0f, 10.0f);
    return Gfx::tCamera(Gfx::tLens(), tripod);
}

TEST(CameraController, UsersAreKeptOnceEach)
{
    tStillController controller(nullptr);
    tRefCounterPtr<tUser> a(new tUser(true));
    tRefCounterPtr<tUser> b(new tUser(true));
    controller.fAddUser(a.fGetRawPtr());
    controller.fAddUser(a.fGetRawPtr());
    EXPECT_EQ(controller.fUsers().fCount(), 1u);
    EXPECT_FALSE(controller.fRemoveUser(b.fGetRawPtr()));
    EXPECT_EQ(controller.fUsers().fCount(), 1u);
    controller.fAddUser(b.fGetRawPtr());
    // The last user takes the freed place, so b must still be found once a, which stood before it,
    // is gone.
    EXPECT_TRUE(controller.fRemoveUser(a.fGetRawPtr()));
    EXPECT_FALSE(controller.fHasUser(a.fGetRawPtr()));
    EXPECT_TRUE(controller.fHasUser(b.fGetRawPtr()));
    controller.fClearUsers();
    EXPECT_EQ(controller.fUsers().fCount(), 0u);
}

TEST(CameraController, ShakeDrawsFromTheObjectiveGeneratorInOrder)
{
    constexpr u32 cSeed = 0x1234567u;
    // The same draws made independently: time to the change, x, y, then the scale m.
    tRandom draws;
    draws.fSetState(cSeed);
    draws.fFloatZeroToOne();
    const f32 x = draws.fFloatMinusOneToOne();
    const f32 y = draws.fFloatMinusOneToOne();
    const f32 m = 0.5f + draws.fFloatZeroToOne();
    const f32 length = std::sqrt(x * x + y * y);

    // A controller's shake scale shrinks the offset, not the draws.
    for (const f32 scale : {1.0f, 0.25f, 0.0f})
    {
        tStillController controller(nullptr);
        controller.fSetShakeScale(scale);
        controller.fAddShake(Math::tVec2f(2.0f, 3.0f), 1.0f);
        Gfx::tCamera camera = fAxisCamera();
        // Seeded anew for each scale, so that all three runs draw the same four numbers.
        tRandom::fSeedObjectiveRand(cSeed);
        controller.fUpdateShakes(0.001f, camera);
        // The camera's X axis is the world's (1, 0, 0), its Y axis (0, 1, 0).
        EXPECT_NEAR(camera.fEye().x, scale * m * x / length * 2.0f, 1e-5f) << scale;
        EXPECT_NEAR(camera.fEye().y, scale * m * y / length * 3.0f, 1e-5f) << scale;
        EXPECT_EQ(camera.fEye().z, 0.0f);
        // Holds at scale 0 too: a fully damped controller still draws, or peers with other scales
        // would fall out of step.
        EXPECT_NE(tRandom::fObjectiveRand().fState(), cSeed) << "the shake drew";
    }
}

TEST(CameraController, ShakesMoveTheCameraOnlyWhileTheyRun)
{
    tStillController controller(nullptr);
    Gfx::tCamera camera = fAxisCamera();
    const u32 state = tRandom::fObjectiveRand().fState();
    controller.fUpdateShakes(0.1f, camera);
    EXPECT_EQ(tRandom::fObjectiveRand().fState(), state) << "no shakes, no draws";
    EXPECT_EQ(camera.fEye(), Math::tVec3f(0.0f, 0.0f, 0.0f));

    // A shake without time adds nothing and is gone at the next update.
    controller.fAddShake(Math::tVec2f(1.0f, 1.0f), 0.0f);
    controller.fUpdateShakes(0.1f, camera);
    EXPECT_EQ(controller.fShakeCount(), 0u);
    EXPECT_EQ(camera.fEye(), Math::tVec3f(0.0f, 0.0f, 0.0f));

    // Along X only: the offset along Y is exactly 0.
    controller.fAddShake(Math::tVec2f(0.5f, 0.0f), 0.05f);
    controller.fAddShake(Math::tVec2f(0.5f, 0.0f), 0.2f);
    // With steps of 0.1 the 0.05 shake runs once and is dropped at the second update; the 0.2
    // shake runs twice, has 0 left at the third and is dropped there.
    u32 counts[4] = {};
    for (u32& count : counts)
    {
        controller.fUpdateShakes(0.1f, camera);
        count = controller.fShakeCount();
        EXPECT_EQ(camera.fEye().y, 0.0f);
        EXPECT_EQ(camera.fEye().z, 0.0f);
    }
    EXPECT_NE(camera.fEye().x, 0.0f);
    // The older ends first; the younger shakes on until its own time runs out.
    EXPECT_EQ(counts[0], 2u);
    EXPECT_EQ(counts[1], 1u);
    EXPECT_EQ(counts[2], 0u);
}

TEST(CameraController, DirectionHoldsUntilItsTimeRunsOut)
{
    tCameraShake shake(Math::tVec2f(1.0f, 1.0f), 10.0f);
    Math::tVec3f offset(0.0f, 0.0f, 0.0f);
    tRandom::fSeedObjectiveRand(99u);
    ASSERT_TRUE(shake.fStep(0.001f, offset));
    const Math::tVec2f first = shake.mDirection;
    // The step that drew the time has already taken its 0.001 off, so it is added back.
    const f32 hold = shake.mTimeToChange + 0.001f;
    EXPECT_GE(hold, 0.01f);
    EXPECT_LT(hold, 0.05f);
    // The step that takes the time below 0 draws nothing; the one after the loop does. The shake's
    // 10 seconds outlast any hold, so it cannot end first.
    while (shake.mTimeToChange >= 0.0f)
    {
        EXPECT_EQ(shake.mDirection, first);
        shake.fStep(0.001f, offset);
    }
    shake.fStep(0.001f, offset);
    EXPECT_NE(shake.mDirection, first) << "a new direction once the time has gone below 0";
}
} // namespace
} // namespace Ekr
