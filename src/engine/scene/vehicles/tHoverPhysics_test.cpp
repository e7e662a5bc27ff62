#include "engine/scene/vehicles/tHoverPhysics.hpp"

#include "engine/scene/world/tLogic.hpp"

#include <gtest/gtest.h>

namespace Ekr::Physics
{
namespace
{
using Math::tVec3f;

// Deceleration 4: a body sinking at 1 without a climb command stops in a quarter second (16 steps
// of 1/64 s), each step moving it by its slowed speed (1 - k/16 after step k, 7.5/64 in all), and
// then holds that height; a climb command of 2 still speeds it up by 2 a second.
TEST(HoverPhysics, WithoutAClimbCommandAVerticalSpeedSlowsAndTheHeightHolds)
{
    tHoverDescription description;
    description.mMaxSpeed = 6.f;
    description.mDeceleration = 4.f;
    tHoverPhysics body;
    body.fSetDescription(description);
    Math::tMat3f at = Math::tMat3f::cIdentity;
    at.fSetTranslation(tVec3f(0.f, 5.f, 0.f));
    body.fTeleport(at);
    body.mVelocity = tVec3f(0.f, -1.f, 0.f);
    tLogic owner;
    const f32 dt = 1.f / 64.f;
    for (int i = 0; i < 64; ++i)
    {
        body.fStep(owner, dt);
    }
    EXPECT_EQ(body.mVelocity.y, 0.f);
    EXPECT_NEAR(body.fPosition().y, 5.f - 7.5f / 64.f, 1e-5f);

    tHoverInput climb;
    climb.mClimb = 2.f;
    body.fSetInput(climb);
    for (int i = 0; i < 32; ++i)
    {
        body.fStep(owner, dt);
    }
    EXPECT_NEAR(body.mVelocity.y, 1.f, 1e-5f);
}
} // namespace
} // namespace Ekr::Physics
