#include "game/unit/net/tNetTransformInterpolator.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::Math::tMat3f;
using Ekr::Math::tQuatf;
using Ekr::Math::tVec3f;

// Every test sets the glide time it means and leaves the default behind.
struct NetTransformInterpolator : ::testing::Test
{
    NetTransformInterpolator() { tNetTransformInterpolator::fSetGlideTime(0.2f); }
    ~NetTransformInterpolator() override { tNetTransformInterpolator::fSetGlideTime(0.2f); }
    tNetTransformInterpolator mGlide;
};

// A quarter turn about y: (0, sin 45°, 0, cos 45°).
const f32 cHalfRoot = std::sqrt(0.5f);
const tQuatf cQuarterY(0.0f, cHalfRoot, 0.0f, cHalfRoot);

TEST_F(NetTransformInterpolator, HalfTheGlideGivesTheMidpointAndPastItTheTargetExactly)
{
    mGlide.fReset(tVec3f(1.0f, 1.0f, 1.0f), tQuatf::cIdentity);
    mGlide.fSetTarget(tVec3f(3.0f, 5.0f, -7.0f), cQuarterY);
    mGlide.fUpdate(0.1f);
    EXPECT_NEAR(mGlide.fPosition().x, 2.0f, 1e-6f);
    EXPECT_NEAR(mGlide.fPosition().y, 3.0f, 1e-6f);
    EXPECT_NEAR(mGlide.fPosition().z, -3.0f, 1e-6f);
    // Half of (0, r, 0, r - 1) from the identity, made unit: (0, r/2, 0, (1 + r)/2) over its length.
    const f32 y = cHalfRoot / 2.0f;
    const f32 w = (1.0f + cHalfRoot) / 2.0f;
    const f32 length = std::sqrt(y * y + w * w);
    EXPECT_NEAR(mGlide.fOrientation().y, y / length, 1e-6f);
    EXPECT_NEAR(mGlide.fOrientation().w, w / length, 1e-6f);
    for (int i = 0; i < 3; ++i)
    {
        mGlide.fUpdate(0.15f);
        EXPECT_EQ(mGlide.fPosition().x, 3.0f);
        EXPECT_EQ(mGlide.fPosition().y, 5.0f);
        EXPECT_EQ(mGlide.fPosition().z, -7.0f);
        EXPECT_NEAR(mGlide.fOrientation().y, cHalfRoot, 1e-6f);
        EXPECT_NEAR(mGlide.fOrientation().w, cHalfRoot, 1e-6f);
        EXPECT_FLOAT_EQ(mGlide.fElapsed(), 0.2f) << "never above the glide time";
    }
    // A transform arriving mid-glide starts from where the copy is, not from the old target.
    mGlide.fSetTarget(tVec3f(5.0f, 5.0f, -7.0f), cQuarterY);
    mGlide.fUpdate(0.05f);
    EXPECT_NEAR(mGlide.fPosition().x, 3.5f, 1e-6f);
}

TEST_F(NetTransformInterpolator, OrientationsTakeTheShorterArcAndAZeroBlendIsTheIdentity)
{
    // q to -q is no turn at all: every step of the glide stays on q.
    mGlide.fReset(tVec3f(0.0f, 0.0f, 0.0f), cQuarterY);
    mGlide.fSetTarget(tVec3f(0.0f, 0.0f, 0.0f), cQuarterY * -1.0f);
    for (int i = 0; i < 4; ++i)
    {
        mGlide.fUpdate(0.05f);
        EXPECT_NEAR(std::fabs(mGlide.fOrientation().fDot(cQuarterY)), 1.0f, 1e-6f) << i;
    }
    // Orientations that blend to nothing (a peer's zero quaternions) give the identity.
    mGlide.fReset(tVec3f(0.0f, 0.0f, 0.0f), tQuatf(0.0f, 0.0f, 0.0f, 0.0f));
    mGlide.fSetTarget(tVec3f(0.0f, 0.0f, 0.0f), tQuatf(0.0f, 0.0f, 0.0f, 0.0f));
    mGlide.fUpdate(0.1f);
    EXPECT_EQ(mGlide.fOrientation().w, 1.0f);
    EXPECT_EQ(mGlide.fOrientation().x, 0.0f);
}

TEST_F(NetTransformInterpolator, TheShortestGlideReachesEachTransformWithinOneFrame)
{
    tNetTransformInterpolator::fSetGlideTime(0.01f);
    mGlide.fReset(tVec3f(0.0f, 0.0f, 0.0f), tQuatf::cIdentity);
    for (const f32 x : {4.0f, -2.0f, 9.0f})
    {
        mGlide.fSetTarget(tVec3f(x, 0.0f, 0.0f), tQuatf::cIdentity);
        mGlide.fUpdate(1.0f / 60.0f);
        EXPECT_EQ(mGlide.fPosition().x, x);
    }
    // The dev variable keeps to its range.
    tNetTransformInterpolator::fSetGlideTime(0.0f);
    EXPECT_FLOAT_EQ(tNetTransformInterpolator::fGlideTime(), 0.01f);
}

TEST(NetTransformThreshold, AnElementMovedByMoreThanATenthCountsAsMoved)
{
    const tMat3f sent = tMat3f::cIdentity;
    struct tCase
    {
        f32 mMove;
        bool mWithin;
    };
    for (const tCase c : {tCase{0.05f, true}, tCase{-0.05f, true}, tCase{0.2f, false}, tCase{-0.2f, false},
                          tCase{std::numeric_limits<f32>::quiet_NaN(), false}})
    {
        tMat3f moved = sent;
        moved.mRow1.w += c.mMove;
        EXPECT_EQ(fMatricesWithin(sent, moved, cNetTransformTolerance), c.mWithin) << c.mMove;
        moved = sent;
        moved.mRow2.y += c.mMove;
        EXPECT_EQ(fMatricesWithin(sent, moved, cNetTransformTolerance), c.mWithin) << c.mMove;
    }
}
} // namespace
} // namespace Gav
