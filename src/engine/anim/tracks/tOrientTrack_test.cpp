#include "engine/anim/tracks/tOrientTrack.hpp"

#include "engine/anim/skeleton/tAnimatedSkeleton.hpp"
#include "engine/anim/tracks/tPose.hpp"
#include "engine/resource/depot/tResource.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Ekr::Anim
{
namespace
{
using Math::tQuatf;
using Math::tVec3f;

constexpr f32 cPi = 3.14159265f;

void fExpectQuat(const tQuatf& q, const tQuatf& expected, const char* what)
{
    EXPECT_NEAR(q.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(q.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(q.z, expected.z, 1e-5f) << what;
    EXPECT_NEAR(q.w, expected.w, 1e-5f) << what;
}

tQuatf fAboutY(f32 angle)
{
    return tQuatf(0.0f, std::sin(angle / 2), 0.0f, std::cos(angle / 2));
}

class TurningTracks : public ::testing::Test
{
protected:
    // Advanced by dt (full blend at once), then evaluated into the pose.
    template <typename tTrack, typename tDesc>
    tRefCounterPtr<tTrack> fRun(tDesc desc, f32 dt, tPose& pose, f32& accumulated)
    {
        desc.mBlendIn = 0.0f;
        tRefCounterPtr<tTrack> track(new tTrack(desc));
        track->fAdvance(*mSkeleton, dt, 1.0f);
        track->fEvaluate(pose, *mSkeleton, 1.0f, accumulated);
        return track;
    }

    tRefCounterPtr<tAnimatedSkeleton> mSkeleton{new tAnimatedSkeleton(tResourcePtr(), nullptr)};
};

TEST_F(TurningTracks, OrientStepsTurnTowardsTheTargetAboutTheVertical)
{
    struct tCase
    {
        const char* mWhat;
        tVec3f mSource;
        tVec3f mTarget;
        f32 mSpeed;
        f32 mDt;
        f32 mAngle;
    };
    const tCase cases[] = {
        // a = pi; the side test gives 0, so the turn is positive; half of it in 0.5 s at speed 1.
        {"an opposite target", {0, 0, 1}, {0, 0, -1}, 1.0f, 0.5f, cPi / 2},
        // The target flattens to zero and counts as (0, 0, 1): a quarter turn the negative way.
        {"a vertical target", {1, 0, 0}, {0, 5, 0}, 1.0f, 0.25f, -cPi / 8},
        {"speed x dt of 2 turns it all", {0, 0, 1}, {1, 0, 0}, 4.0f, 0.5f, cPi / 2},
        {"within five degrees of a near target snaps",
         {0, 0, 1},
         {std::sin(0.05f), 0, std::cos(0.05f)},
         1.0f,
         0.1f,
         0.05f},
        {"a target further than 2 stays smooth",
         {0, 0, 1},
         {3 * std::sin(0.05f), 0, 3 * std::cos(0.05f)},
         1.0f,
         0.1f,
         0.005f},
        {"a source of zero length counts as (0, 0, 1)", {0, 0, 0}, {0, 0, 1}, 1.0f, 0.1f, 0.0f},
    };
    for (const tCase& c : cases)
    {
        tOrientTrackDesc desc;
        desc.mSourceVector = c.mSource;
        desc.mTargetVector = c.mTarget;
        desc.mRotateSpeed = c.mSpeed;
        tPose pose;
        f32 accumulated = 0.0f;
        const auto track = fRun<tOrientTrack>(desc, c.mDt, pose, accumulated);
        EXPECT_NEAR(track->fAngle(), c.mAngle, 1e-5f) << c.mWhat;
        EXPECT_EQ(accumulated, 1.0f) << c.mWhat << ": the weight counts, turning or not";
        // Alone in the pose it is the whole root: no translation, the turn, unit scale.
        fExpectQuat(pose.mRoot.mRotation, c.mAngle == 0.0f ? tQuatf::cIdentity : fAboutY(c.mAngle), c.mWhat);
    }
}

TEST_F(TurningTracks, TheRootBlendAveragesWithoutRenormalising)
{
    tRotateTrackDesc left;
    left.mYaw = 1.0f;
    tRotateTrackDesc right;
    right.mYaw = -1.0f;
    tPose pose;
    pose.mRoot.mPosition = tVec3f(4, 0, 0);
    pose.mRoot.mScale = tVec3f(4, 4, 4);
    f32 accumulated = 0.0f;
    fRun<tRotateTrack>(left, 0.5f, pose, accumulated);
    fExpectQuat(pose.mRoot.mRotation, fAboutY(0.5f), "Yaw 1 for 0.5 s");
    EXPECT_EQ(pose.mRoot.mPosition, tVec3f(0, 0, 0));
    EXPECT_EQ(pose.mRoot.mScale, tVec3f(1, 1, 1));

    // The second of equal weight: the component-wise mean, of length cos(0.25).
    fRun<tRotateTrack>(right, 0.5f, pose, accumulated);
    fExpectQuat(pose.mRoot.mRotation, tQuatf(0, 0, 0, std::cos(0.25f)), "two rotate tracks");
    EXPECT_EQ(accumulated, 2.0f);

    // A zero blend scale contributes nothing.
    tRotateTrackDesc silent = left;
    silent.mBlendScale = 0.0f;
    fRun<tRotateTrack>(silent, 0.5f, pose, accumulated);
    EXPECT_EQ(accumulated, 2.0f);

    // Half a share pulls the translation halfway to zero and the scale to its square root.
    tPose moved;
    moved.mRoot.mPosition = tVec3f(4, 0, 0);
    moved.mRoot.mScale = tVec3f(4, 4, 4);
    fBlendRootRotation(moved, tQuatf::cIdentity, 0.5f);
    EXPECT_EQ(moved.mRoot.mPosition, tVec3f(2, 0, 0));
    EXPECT_FLOAT_EQ(moved.mRoot.mScale.x, 2.0f);
}

TEST_F(TurningTracks, OrientBasisTakesTheShorterWayRound)
{
    tOrientBasisTrackDesc desc;
    // Three quarters of a turn about y is a quarter turn the other way.
    desc.mTargetBasis = fAboutY(3 * cPi / 2);
    tPose pose;
    f32 accumulated = 0.0f;
    const auto track = fRun<tOrientBasisTrack>(desc, 1.0f, pose, accumulated);
    EXPECT_NEAR(track->fAngle(), cPi / 2, 1e-5f);
    fExpectQuat(pose.mRoot.mRotation, fAboutY(-cPi / 2), "the shorter way");

    // Within five degrees it snaps, whatever the step.
    desc.mTargetBasis = fAboutY(0.05f);
    tPose near;
    accumulated = 0.0f;
    const auto snapped = fRun<tOrientBasisTrack>(desc, 0.01f, near, accumulated);
    EXPECT_NEAR(snapped->fAngle(), 0.05f, 1e-5f);
}
} // namespace
} // namespace Ekr::Anim
