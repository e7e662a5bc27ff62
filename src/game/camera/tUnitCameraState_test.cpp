#include "game/camera/tUnitCameraState.hpp"

#include "engine/scene/world/tEntity.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Gav
{
namespace
{
using Ekr::f32;
constexpr f32 cDeg = 0.017453292f;
constexpr f32 cPi = 3.14159265358979f;

TEST(UnitCameraState, TheStickTurnsByItsPowerCurveBelowTheEdgeAndAcceleratesAtIt)
{
    // 0.949 rescaled by 1/0.95 at 80 degrees/s for 0.1 s: 8 x 0.949/0.95 degrees.
    tUnitCameraState below;
    below.fUpdate(0.1f, 0.949f, 0.0f, nullptr, false);
    EXPECT_NEAR(below.mYaw, -8.0f * 0.949f / 0.95f * cDeg, 1e-5f);
    EXPECT_EQ(below.mEdgeHoldTime, 0.0f);
    // At the edge, held 0.1 s: 80 + 240 x 0.1 + 200 x 0.01 = 106 degrees/s, 10.6 degrees.
    tUnitCameraState edge;
    edge.fUpdate(0.1f, 0.95f, 0.0f, nullptr, false);
    EXPECT_NEAR(edge.mYaw, -10.6f * cDeg, 1e-5f);
    EXPECT_NEAR(edge.mYawDelta, -10.6f * cDeg, 1e-5f);
    // Held 2 s more the rate passes 360 degrees/s and is capped there.
    edge.fUpdate(2.0f, 0.95f, 0.0f, nullptr, false);
    edge.fUpdate(0.1f, 0.95f, 0.0f, nullptr, false);
    EXPECT_NEAR(edge.mYawDelta, -36.0f * cDeg, 1e-4f);
    // The mouse turns linearly: 0.5 x 80 degrees/s for 0.1 s.
    tUnitCameraState mouse;
    mouse.fUpdate(0.1f, 0.5f, 0.0f, nullptr, true);
    EXPECT_NEAR(mouse.mYaw, -4.0f * cDeg, 1e-5f);
}

TEST(UnitCameraState, ThePitchStaysWithinItsLimitsAndAFreshStateKeepsItAtZero)
{
    tUnitCameraState state;
    state.fUpdate(0.5f, 0.0f, 1.0f, nullptr, false);
    EXPECT_EQ(state.mPitch, 0.0f);
    state.fSetPitchLimits(-10.0f * cDeg, 30.0f * cDeg);
    // 60 degrees/s for 0.25 s is 15 degrees; then the upper limit.
    state.fUpdate(0.25f, 0.0f, 1.0f, nullptr, false);
    EXPECT_NEAR(state.mPitch, 15.0f * cDeg, 1e-5f);
    state.fUpdate(1.0f, 0.0f, 1.0f, nullptr, false);
    EXPECT_NEAR(state.mPitch, 30.0f * cDeg, 1e-6f);
    EXPECT_NEAR(state.mPitchDelta, 15.0f * cDeg, 1e-5f);
    // The output's forward axis looks up by the pitch, along +z at yaw 0.
    const Ekr::Math::tVec3f forward = state.fForward();
    EXPECT_NEAR(forward.y, std::sin(30.0f * cDeg), 1e-5f);
    EXPECT_NEAR(forward.z, std::cos(30.0f * cDeg), 1e-5f);
    // Taken from a matrix looking along +x and 45 degrees down, clamped to -10.
    Ekr::Math::tMat3f look = Ekr::Math::tMat3f::cIdentity;
    look.fSetOrientation(Ekr::Math::tVec3f(1.0f, -1.0f, 0.0f).fNormalize(),
                         Ekr::Math::tVec3f(0.0f, 1.0f, 0.0f));
    state.fSetFromMatrix(look);
    EXPECT_NEAR(state.mYaw, cPi / 2.0f, 1e-5f);
    EXPECT_NEAR(state.mPitch, -10.0f * cDeg, 1e-6f);
    EXPECT_EQ(state.mOutPitch, state.mPitch);
}

TEST(UnitCameraState, AYawOffTheArcSnapsToTheNearerEndAndTellsItsCorrection)
{
    // The arc from -0.5 round to 0.5.
    struct tCase
    {
        f32 mYaw;
        f32 mResult;
        f32 mCorrection;
    };
    const tCase cases[] = {{0.2f, 0.2f, 0.0f}, {0.6f, 0.5f, 0.1f}, {-0.6f, -0.5f, -0.1f}, {3.0f, 0.5f, 2.5f}};
    for (const tCase& c : cases)
    {
        f32 correction = 99.0f;
        EXPECT_NEAR(tUnitCameraState::fClampToArc(c.mYaw, 0.5f, -0.5f, correction), c.mResult, 1e-5f)
            << c.mYaw;
        EXPECT_NEAR(correction, c.mCorrection, 1e-5f) << c.mYaw;
    }
    EXPECT_NEAR(tUnitCameraState::fWrapPi(cPi), -cPi, 1e-6f);
    EXPECT_NEAR(tUnitCameraState::fWrapPi(-3.0f * cPi / 2.0f), cPi / 2.0f, 1e-5f);

    // Limits of +-0.5 about a base facing +z: turning left past them stops at 0.5.
    Ekr::tEntity base;
    tUnitCameraState state;
    state.fSetYawLimits(-0.5f, 0.5f);
    f32 correction = 0.0f;
    state.fUpdate(1.0f, -0.5f, 0.0f, &base, false, &correction);
    EXPECT_NEAR(state.mYaw, 0.5f, 1e-5f);
    EXPECT_GT(correction, 0.0f);
    // Equal limits never clamp.
    tUnitCameraState free;
    free.fUpdate(1.0f, -0.5f, 0.0f, &base, false);
    EXPECT_NEAR(free.mYaw, 40.0f / 0.95f * cDeg, 1e-4f);
}

TEST(UnitCameraState, RecoilPlaysOnlyInModeOneAndZeroSwayLeavesTheAim)
{
    tUnitCameraState state;
    state.mRecoil = {0.1f, 0.2f};
    state.mKickTarget = {0.3f, 0.3f};
    state.fUpdate(0.05f, 0.0f, 0.0f, nullptr, false);
    EXPECT_FLOAT_EQ(state.mOutYaw, state.mYaw + 0.1f) << "mode 0 keeps the recoil";
    state.mMode = 1;
    state.mParams.mKickDuration = 0.0f;
    state.fUpdate(0.05f, 0.0f, 0.0f, nullptr, false);
    EXPECT_FLOAT_EQ(state.mRecoil.mYaw, 0.1f) << "no kick duration";
    // A kick of 0.125 s: a quarter in, it reaches the target (0.3); at its end it is back at 0.
    state.mParams.mKickDuration = 0.125f;
    state.mKickStart = {0.0f, 0.0f};
    state.mRecoilTime = 0.0f;
    state.fUpdate(0.125f / 4.0f, 0.0f, 0.0f, nullptr, false);
    EXPECT_NEAR(state.mRecoil.mYaw, 0.3f, 1e-5f);
    state.fUpdate(1.0f, 0.0f, 0.0f, nullptr, false);
    EXPECT_NEAR(state.mRecoil.mYaw, 0.0f, 1e-6f);
    EXPECT_NEAR(state.mOutPitch, state.mPitch, 1e-6f) << "sway amplitude 0";
}
// A kick starts from the recoil in force towards a turn within the kick limits times the scale
// (limits of one value each make it exact), added to the recoil in force when cumulative.
TEST(UnitCameraState, AKickHeadsFromTheRecoilInForceToAScaledTurn)
{
    tUnitCameraState state;
    state.mParams.mKickMin = {0.2f, 0.1f};
    state.mParams.mKickMax = {0.2f, 0.1f};
    state.mRecoil = {0.05f, 0.0f};
    state.mRecoilTime = 0.1f;
    state.fKick(2.0f);
    EXPECT_EQ(state.mRecoilTime, 0.0f);
    EXPECT_FLOAT_EQ(state.mKickStart.mYaw, 0.05f);
    EXPECT_FLOAT_EQ(state.mKickTarget.mYaw, 0.4f);
    EXPECT_FLOAT_EQ(state.mKickTarget.mPitch, 0.2f);
    state.mParams.mKickCumulative = 1;
    state.fKick();
    EXPECT_FLOAT_EQ(state.mKickTarget.mYaw, 0.25f);
    EXPECT_FLOAT_EQ(state.mKickTarget.mPitch, 0.1f);
    EXPECT_EQ(state.mKickEnd.mYaw, 0.0f);
}
} // namespace
} // namespace Gav
