/*
 * Builds small blend tracks from children with known transforms and weights, evaluates them into a
 * pose of two bones and compares the result with values worked out by hand. The fixture settles
 * the weights before it evaluates, since evaluation reads the cut and flags left by that pass. It
 * keeps the last track in mTrack so that a test can inspect them. The tests hold their own
 * references to the children to read evaluation counts afterwards. The last test checks the pose
 * blends alone, without a track.
 */
#include "engine/anim/tracks/tBlendTrack.hpp"

#include "engine/anim/AnimTestSupport_test.hpp"
#include "engine/anim/skeleton/tAnimatedSkeleton.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Ekr::Anim
{
namespace
{
using AnimTest::fInstantDesc;
using AnimTest::fMoved;
using AnimTest::tConstantTrack;
using Math::tQuatf;
using Math::tVec3f;

// Drives bone 1 only: bone 0 is marked as not driven.
class tSecondBoneTrack : public tAnimTrack
{
public:
    tSecondBoneTrack(const Math::tPRSXformf& xform, const tAnimTrackDesc& desc)
        : tAnimTrack(desc), mXform(xform)
    {
    }
    void fEvaluate(tPose& pose, tAnimatedSkeleton&, f32 weight, f32& accumulated) override
    {
        // Adds its weight before dividing, so the first contribution to an accumulator at 0 gets
        // ratio 1 and replaces bone 1 entirely.
        const f32 w = fWeight() * weight;
        accumulated += w;
        // A rotation of four zeros is the mark for "not driven". A blend that reads this pose then
        // leaves its own bone 0 as it was.
        pose.mBones[0].mRotation = tQuatf(0, 0, 0, 0);
        pose.mBones[1] = Math::tPRSXformf::fBlendSlerp(pose.mBones[1], mXform, w / accumulated);
    }
    Math::tPRSXformf mXform;
};

// A quarter turn about z: sine and cosine of half the angle, 45 degrees, are both sqrt(0.5).
const tQuatf cQuarterZ(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f));

class BlendTrack : public ::testing::Test
{
protected:
    // A blend track over the children, bottom first; weights settled, then a pose of two bones
    // evaluated.
    tPose fEvaluate(std::initializer_list<tAnimTrack*> children, const tPose* start = nullptr)
    {
        tAnimTrackList list;
        for (tAnimTrack* child : children)
        {
            list.fPushBack(tAnimTrackPtr(child));
        }
        // Takes the list over and replaces the track of an earlier call, so cut and flags must be
        // read before the next fEvaluate.
        mTrack = new tBlendTrack(list, fInstantDesc());
        f32 full = 0.0f, partial = 0.0f, additive = 0.0f;
        // Must come before the evaluation: it sets the cut and the zero-weight flag that decide
        // which children run.
        mTrack->fApplyBlend(full, partial, additive);
        tPose pose;
        pose.fResetToIdentity(2);
        if (start != nullptr)
        {
            pose.mRoot = start->mRoot;
            pose.fAssignBones(*start);
        }
        f32 accumulated = 0.0f;
        mTrack->fEvaluate(pose, *mSkeleton, 1.0f, accumulated);
        return pose;
    }

    tRefCounterPtr<tAnimatedSkeleton> mSkeleton{new tAnimatedSkeleton(tResourcePtr(), nullptr)};
    tRefCounterPtr<tBlendTrack> mTrack;
};

TEST_F(BlendTrack, AFullChildCutsOffWhatLiesBelowIt)
{
    tRefCounterPtr<tConstantTrack> bottom(new tConstantTrack(fMoved(0.0f), fInstantDesc()));
    tRefCounterPtr<tConstantTrack> top(new tConstantTrack(fMoved(4.0f), fInstantDesc()));
    tPose pose = fEvaluate({bottom.fGetRawPtr(), top.fGetRawPtr()});
    // The walk starts at the top, where a weight of 1 fills the stack at once. The bottom child is
    // then not evaluated at all.
    EXPECT_EQ(mTrack->fCutIndex(), 1);
    EXPECT_EQ(mTrack->fCutFraction(), 1.0f);
    EXPECT_EQ(bottom->mEvaluations, 0u);
    EXPECT_EQ(pose.mBones[1].mPosition, tVec3f(4, 0, 0));

    // A quarter-weight top: the bottom shows with three quarters of its weight, replacing the
    // pose, and the top blends in by 0.25 / 1.
    bottom = new tConstantTrack(fMoved(0.0f), fInstantDesc());
    top = new tConstantTrack(fMoved(4.0f), fInstantDesc(0, 0.25f));
    pose = fEvaluate({bottom.fGetRawPtr(), top.fGetRawPtr()});
    EXPECT_EQ(mTrack->fCutIndex(), 0);
    EXPECT_EQ(mTrack->fCutFraction(), 0.75f);
    // The bottom child has ratio 0.75 / 0.75 = 1 and sets 0. The top one has 0.25 / (0.75 + 0.25),
    // giving 0 + 4 x 0.25 = 1. The root is blended in the same way as the bones.
    EXPECT_EQ(pose.mBones[0].mPosition, tVec3f(1, 0, 0));
    EXPECT_EQ(pose.mRoot.mPosition, tVec3f(1, 0, 0));
}

TEST_F(BlendTrack, TheChildrenDecideItsKind)
{
    struct tCase
    {
        const char* mWhat;
        // Bottom child first, as in the list given to fEvaluate; the scale below applies to both
        // children.
        u32 mChildFlags[2];
        f32 mChildScale;
        u32 mExpected;
    };
    // The cases with a full child use scale 0.5 so that the top child does not fill the stack and
    // the walk still reaches the bottom one. Its partial bit is collected there but loses to the
    // clear from the full child, while its direct-evaluation bit survives.
    const tCase cases[] = {
        {"partial children", {ANIM_TRACK_PARTIAL, ANIM_TRACK_PARTIAL}, 1.0f, ANIM_TRACK_PARTIAL},
        {"additive children", {ANIM_TRACK_ADDITIVE, ANIM_TRACK_ADDITIVE}, 1.0f, ANIM_TRACK_ADDITIVE},
        {"partial and additive", {ANIM_TRACK_PARTIAL, ANIM_TRACK_ADDITIVE}, 1.0f, 0},
        {"a full child", {ANIM_TRACK_PARTIAL, 0}, 0.5f, 0},
        {"no weight", {0, ANIM_TRACK_PARTIAL}, 0.0f, ANIM_TRACK_ZERO_WEIGHT},
        {"direct evaluation passes up",
         {ANIM_TRACK_DIRECT_EVAL | ANIM_TRACK_PARTIAL, 0},
         0.5f,
         ANIM_TRACK_DIRECT_EVAL},
    };
    for (const tCase& c : cases)
    {
        tRefCounterPtr<tConstantTrack> a(
            new tConstantTrack(fMoved(1.0f), fInstantDesc(c.mChildFlags[0], c.mChildScale)));
        tRefCounterPtr<tConstantTrack> b(
            new tConstantTrack(fMoved(1.0f), fInstantDesc(c.mChildFlags[1], c.mChildScale)));
        fEvaluate({a.fGetRawPtr(), b.fGetRawPtr()});
        EXPECT_EQ(mTrack->fFlags(), c.mExpected) << c.mWhat;
        if (c.mExpected == ANIM_TRACK_ZERO_WEIGHT)
        {
            // The flag makes the blend track return before it calls a child.
            EXPECT_EQ(a->mEvaluations + b->mEvaluations, 0u) << c.mWhat;
        }
    }
    // No children: nothing happens and nothing is active.
    tAnimTrackList none;
    tBlendTrack empty(none, fInstantDesc());
    EXPECT_FALSE(empty.fIsActive());
    // Without children the step returns early, and fApplyBlend only zeroes its three results.
    empty.fAdvance(*mSkeleton, 0.1f, 1.0f);
    f32 full = 0.0f, partial = 0.0f, additive = 0.0f;
    empty.fApplyBlend(full, partial, additive);
    EXPECT_EQ(full + partial + additive, 0.0f);
}

TEST_F(BlendTrack, PartialAndAdditiveChildrenGoThroughTheScratchPose)
{
    // A partial child at half weight over a full one: bone 0, which it does not drive, keeps
    // the full child's transform; bone 1 moves half way.
    tRefCounterPtr<tConstantTrack> base(new tConstantTrack(fMoved(2.0f), fInstantDesc()));
    tRefCounterPtr<tSecondBoneTrack> partial(
        new tSecondBoneTrack(fMoved(4.0f), fInstantDesc(ANIM_TRACK_PARTIAL, 0.5f)));
    tPose pose = fEvaluate({base.fGetRawPtr(), partial.fGetRawPtr()});
    EXPECT_EQ(pose.mBones[0].mPosition, tVec3f(2, 0, 0));
    // The scratch copy has bone 1 at 4, and blending it back by 0.5 gives 2 + (4 - 2) x 0.5 = 3.
    EXPECT_EQ(pose.mBones[1].mPosition, tVec3f(3, 0, 0));

    // An additive child of (1, 0, 0) and a quarter turn at half weight adds (0.5, 0, 0) and the
    // whole turn.
    Math::tPRSXformf turn = fMoved(1.0f);
    turn.mRotation = cQuarterZ;
    base = new tConstantTrack(fMoved(2.0f), fInstantDesc());
    tRefCounterPtr<tConstantTrack> added(new tConstantTrack(turn, fInstantDesc(ANIM_TRACK_ADDITIVE, 0.5f)));
    pose = fEvaluate({base.fGetRawPtr(), added.fGetRawPtr()});
    // The child's weight of 0.5 scales its offset before it is added: 2 + 1 x 0.5 = 2.5.
    EXPECT_EQ(pose.mBones[0].mPosition, tVec3f(2.5f, 0, 0));
    EXPECT_TRUE(pose.mBones[0].mRotation == cQuarterZ);
    // The scratch pose of an additive child starts at unit scale, so adding it leaves the scale
    // alone.
    EXPECT_EQ(pose.mBones[0].mScale, tVec3f(1, 1, 1));
}

TEST(Pose, WeightedBlendsTakeTheShortArcAndSkipUndrivenTransforms)
{
    tPose destination;
    destination.fResetToIdentity(2);
    destination.mBones[0] = fMoved(2.0f);
    tPose source;
    source.fResetToIdentity(2);
    // Bone 0 differs in position, rotation and scale, so a part that the blend forgets shows up
    // below.
    source.mBones[0] = fMoved(6.0f);
    source.mBones[0].mRotation = cQuarterZ;
    source.mBones[0].mScale = tVec3f(4.0f, 4.0f, 4.0f);

    tPose unchanged = destination;
    // Weight 0 must change nothing and weight 1 must copy the source exactly, hence the exact
    // comparisons.
    unchanged.fBlend(source, 0.0f);
    EXPECT_EQ(unchanged.mBones[0].mPosition, tVec3f(2, 0, 0));
    EXPECT_TRUE(unchanged.mBones[0].mRotation == tQuatf::cIdentity);
    tPose replaced = destination;
    replaced.fBlend(source, 1.0f);
    EXPECT_EQ(replaced.mBones[0].mPosition, tVec3f(6, 0, 0));
    EXPECT_TRUE(replaced.mBones[0].mRotation == cQuarterZ);
    EXPECT_EQ(replaced.mBones[0].mScale, tVec3f(4, 4, 4));
    tPose half = destination;
    half.fBlend(source, 0.5f);
    // Positions blend linearly: 2 + (6 - 2) x 0.5 = 4.
    EXPECT_EQ(half.mBones[0].mPosition, tVec3f(4, 0, 0));
    EXPECT_TRUE(half.mBones[0].mScale.fEqual(tVec3f(2, 2, 2), 1e-6f)) << "geometric: sqrt(1 x 4)";

    // q and -q are one rotation: every fraction gives q.
    const tQuatf q(0.0f, 0.6f, 0.0f, 0.8f);
    // Half way between q and -q the plain average is four zeros, the mark for a transform that is
    // not driven. The blend therefore has to match the signs first.
    for (const f32 t : {0.0f, 0.3f, 0.5f, 1.0f})
    {
        tPose a;
        a.fResetToIdentity(1);
        a.mBones[0].mRotation = q;
        tPose b;
        b.fResetToIdentity(1);
        b.mBones[0].mRotation = -q;
        a.fBlend(b, t);
        EXPECT_TRUE(a.mBones[0].mRotation == q) << t;
    }

    // A not-driven source transform leaves the destination's; other bone counts: the root only.
    source.mBones[1].mRotation = tQuatf(0, 0, 0, 0);
    // A position far from the destination's, to show that the zero rotation holds back the whole
    // transform and not just the turn.
    source.mBones[1].mPosition = tVec3f(9, 9, 9);
    // This also moves bone 0 to 6, which the last check of the test relies on.
    destination.fBlend(source, 1.0f);
    EXPECT_EQ(destination.mBones[1].mPosition, tVec3f(0, 0, 0));
    tPose shorter;
    shorter.fResetToIdentity(1);
    shorter.mRoot = fMoved(3.0f);
    destination.fBlend(shorter, 1.0f);
    EXPECT_EQ(destination.mRoot.mPosition, tVec3f(3, 0, 0));
    // Still 6 and not 0: with one bone against two, no bone is blended, not even the one both
    // poses have.
    EXPECT_EQ(destination.mBones[0].mPosition, tVec3f(6, 0, 0));
}
} // namespace
} // namespace Ekr::Anim
