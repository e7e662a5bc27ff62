#include "game/camera/tUnitCameraState.hpp"

#include "engine/scene/world/tEntity.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::Math::tMat3f;
using Ekr::Math::tVec2f;
using Ekr::Math::tVec3f;

constexpr f32 cDeg = 0.017453292f;
constexpr f32 cTwoPi = 6.28318531f;

// Mode 0's default block: 80 degrees/s, at the edge accelerating by 240 t + 200 t^2.
// A stick at 0.949 is rescaled to 0.949 / 0.95 and turns 7.99158 degrees in 0.1 s; at 0.95 the
// edge rate takes over: 80 + 24 + 2 = 106 degrees/s in the first 0.1 s, 80 + 48 + 8 = 136 in the
// second; held long enough the rate stops at 360 degrees/s. A positive x turns the yaw down.
TEST(UnitCameraState, TheStickTurnsAtItsPowerCurveAndAcceleratesAtTheEdge)
{
    tUnitCameraState a;
    a.fUpdate(0.1f, tVec2f(0.949f, 0.0f), nullptr, false);
    EXPECT_NEAR(a.mYaw, -7.99158f * cDeg, 1e-5f);
    EXPECT_FLOAT_EQ(a.mEdgeHoldTime, 0.0f);

    tUnitCameraState b;
    b.fUpdate(0.1f, tVec2f(0.95f, 0.0f), nullptr, false);
    EXPECT_NEAR(b.mYaw, -10.6f * cDeg, 1e-5f);
    b.fUpdate(0.1f, tVec2f(0.95f, 0.0f), nullptr, false);
    EXPECT_NEAR(b.mYaw, -24.2f * cDeg, 1e-5f);
    EXPECT_NEAR(b.mYawDelta, -13.6f * cDeg, 1e-5f);

    tUnitCameraState c;
    c.mEdgeHoldTime = 10.0f;
    c.fUpdate(0.1f, tVec2f(-1.0f, 0.0f), nullptr, false);
    EXPECT_NEAR(c.mYaw, 36.0f * cDeg, 1e-5f);

    // The mouse turns at the plain rate: 80 degrees/s times 0.5.
    tUnitCameraState d;
    d.fUpdate(0.1f, tVec2f(0.5f, 0.0f), nullptr, true);
    EXPECT_NEAR(d.mYaw, -4.0f * cDeg, 1e-5f);

    // Without pitch limits the pitch stays 0; within +-0.5 a full stick pitches 6 degrees.
    tUnitCameraState e;
    e.fUpdate(0.1f, tVec2f(0.0f, 1.0f), nullptr, false);
    EXPECT_FLOAT_EQ(e.mPitch, 0.0f);
    e.fSetPitchLimits(-0.5f, 0.5f);
    e.fUpdate(0.1f, tVec2f(0.0f, 1.0f), nullptr, false);
    EXPECT_NEAR(e.mPitch, 6.0f * cDeg, 1e-5f);
    // The aim matrix looks along (sin yaw cos pitch, sin pitch, cos yaw cos pitch).
    EXPECT_NEAR(e.mAimMatrix.fZAxis().y, std::sin(6.0f * cDeg), 1e-5f);
    EXPECT_NEAR(e.mLookMatrix.fYAxis().x, 0.0f, 1e-5f);
}

// The arc from -0.5 round to 0.5 (from = 0.5, to = -0.5, d = 1): a yaw on it stays; outside, the
// nearer end wins: -0.7 goes to -0.5 (correction -0.2), 0.8 to 0.5 (2 pi - 5.98319 = 0.3),
// 3.0 to 0.5 (its gap to -0.5 is 2.78319, beyond half of 2 pi - 1) and -3.0 to -0.5 (2.5).
TEST(UnitCameraState, AYawOutsideTheArcSnapsToTheNearerEndWithItsCorrection)
{
    struct tCase
    {
        f32 mAngle, mResult, mCorrection;
    };
    const tCase cases[] = {{0.3f, 0.3f, 99.0f},
                           {-0.7f, -0.5f, -0.2f},
                           {0.8f, 0.5f, 0.3f},
                           {3.0f, 0.5f, 2.5f},
                           {-3.0f, -0.5f, -2.5f}};
    for (const tCase& c : cases)
    {
        f32 correction = 99.0f;
        EXPECT_NEAR(tUnitCameraState::fClampToArc(c.mAngle, 0.5f, -0.5f, &correction), c.mResult, 1e-5f) << c.mAngle;
        EXPECT_NEAR(correction, c.mCorrection, 1e-4f) << c.mAngle;
    }
    EXPECT_NEAR(tUnitCameraState::fWrapPi(3.0f * 3.14159265f), -3.14159265f, 1e-5f);
    EXPECT_NEAR(tUnitCameraState::fWrapRange(-0.5f, 0.0f, cTwoPi), cTwoPi - 0.5f, 1e-5f);

    // A base facing +x (heading pi/2) with limits +-0.5 allows [1.0708, 2.0708]: a yaw of 0
    // snaps to 1.0708 and reports -1.0708. Equal limits never clamp.
    Ekr::tEntity base;
    base.fMoveToXForm(tMat3f(tVec3f(0.0f, 0.0f, -1.0f), tVec3f(0.0f, 1.0f, 0.0f), tVec3f(1.0f, 0.0f, 0.0f),
                             tVec3f(0.0f, 0.0f, 0.0f)));
    tUnitCameraState s;
    s.fSetSideRange(-0.5f, 0.5f);
    f32 correction = 0.0f;
    s.fUpdate(0.1f, tVec2f(0.0f, 0.0f), &base, false, &correction);
    EXPECT_NEAR(s.mYaw, 1.0708f, 1e-4f);
    EXPECT_NEAR(correction, -1.0708f, 1e-4f);
    tUnitCameraState free;
    free.fSetSideRange(0.2f, 0.2f);
    free.fUpdate(0.1f, tVec2f(0.0f, 0.0f), &base, false);
    EXPECT_FLOAT_EQ(free.mYaw, 0.0f);
}

// A kick of exactly (0.1, 0.2) over 0.125 s: an eighth of the time in (u = 0.125) the cubic
// ease-out has gone 1 - 0.5^3 = 0.875 of the way; at u = 0.25 it is at the kick; at u = 0.625
// the ease-in-out back has gone half way; at the end the recoil is gone. In mode 0 a kick moves
// nothing, and with no sway the output is the aim plus the recoil.
TEST(UnitCameraState, ARecoilKickEasesOutAndBackInModeOneOnly)
{
    tUnitCameraState s;
    s.mParams.mKickMin = {0.1f, 0.2f};
    s.mParams.mKickMax = {0.1f, 0.2f};
    s.fSetPitchLimits(-1.0f, 1.0f);
    s.fKick();
    s.fUpdate(0.015625f, tVec2f(0.0f, 0.0f), nullptr, false);
    EXPECT_FLOAT_EQ(s.mRecoil.mYaw, 0.0f) << "mode 0";
    EXPECT_FLOAT_EQ(s.mOutYaw, s.mYaw);

    s.mMode = 1;
    s.fKick();
    const f32 steps[] = {0.015625f, 0.015625f, 0.046875f, 0.046875f};
    const f32 expected[] = {0.0875f, 0.1f, 0.05f, 0.0f};
    for (int i = 0; i < 4; ++i)
    {
        s.fUpdate(steps[i], tVec2f(0.0f, 0.0f), nullptr, false);
        EXPECT_NEAR(s.mRecoil.mYaw, expected[i], 1e-5f) << i;
        EXPECT_NEAR(s.mRecoil.mPitch, 2.0f * expected[i], 1e-5f) << i;
        EXPECT_NEAR(s.mOutYaw, s.mYaw + s.mRecoil.mYaw, 1e-6f) << i;
    }
}

// Setting from a matrix looking along (0, 1, 1) / sqrt 2 gives yaw 0 and pitch pi/4 within
// limits of +-1, and the rotation of those angles looks the same way again.
TEST(UnitCameraState, SettingFromAMatrixReadsItsHeadingAndPitch)
{
    tUnitCameraState s;
    s.fSetPitchLimits(-1.0f, 1.0f);
    const f32 r = std::sqrt(0.5f);
    tMat3f m = tMat3f::cIdentity;
    m.fSetOrientation(tVec3f(r * r, r, r * r) / std::sqrt(0.25f + 0.5f + 0.25f), tVec3f(0.0f, 1.0f, 0.0f));
    s.fSetFromMatrix(m);
    EXPECT_NEAR(s.mYaw, 0.785398f, 1e-5f);
    EXPECT_NEAR(s.mPitch, 0.785398f, 1e-5f);
    const tVec3f z = tUnitCameraState::fRotation(s.mYaw, s.mPitch).fZAxis();
    EXPECT_NEAR(z.x, 0.5f, 1e-5f);
    EXPECT_NEAR(z.y, r, 1e-5f);
    EXPECT_NEAR(z.z, 0.5f, 1e-5f);
}
} // namespace
} // namespace Gav
