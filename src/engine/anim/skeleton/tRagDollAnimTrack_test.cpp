#include "engine/anim/skeleton/tRagDollAnimTrack.hpp"

#include "engine/anim/AnimTestSupport_test.hpp"
#include "engine/anim/files/tSkeletonFile.hpp"
#include "engine/anim/skeleton/tAnimatedSkeleton.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/physics/bodies/tRigidBody.hpp"
#include "engine/physics/joints/tRagDollJoint.hpp"
#include "engine/resource/depot/tResource.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace Ekr::Anim
{
namespace
{
using Math::tMat3f;
using Math::tVec3f;

tMat3f fAt(const tVec3f& position, f32 turn = 0.0f)
{
    return tMat3f(Math::tQuatf(0.0f, std::sin(turn * 0.5f), 0.0f, std::cos(turn * 0.5f)), position);
}

void fExpectAt(const tMat3f& m, const tVec3f& position)
{
    EXPECT_NEAR(m.fTranslation().x, position.x, 1e-5f);
    EXPECT_NEAR(m.fTranslation().y, position.y, 1e-5f);
    EXPECT_NEAR(m.fTranslation().z, position.z, 1e-5f);
}

// A chain of three bones one apart along Y, and a doll whose bodies are listed tip first: body 0
// drives bone 2, body 1 bone 0; bone 1 has no body.
class RagDollAnimTrack : public ::testing::Test, public AnimTest::tAnimDepot
{
protected:
    RagDollAnimTrack()
    {
        fWriteSource("units/chain.sklb",
                     "skeleton\nbone root -\nbone mid root pos 0 1 0\nbone tip mid pos 0 1 0\n");
        mChain = fLoad("units/chain.sklb");
        EXPECT_TRUE(mChain->fIsLoaded());
        mSkeleton = new tAnimatedSkeleton(mChain, nullptr);
        tRagDollBodySet set;
        for (const s32 bone : {2, 0})
        {
            tRagDollBone body;
            body.mBody = new tRigidBody();
            body.mSkeletonIndex = bone;
            set.mBones.fPushBack(body);
        }
        mDoll->fSetBodies(set);
        mEntity->fMoveToXForm(fAt(tVec3f(5.0f, 0.0f, 0.0f)));
        mDesc.mDoll = mDoll.fGetRawPtr();
        mDesc.mEntity = mEntity.fGetRawPtr();
        fSkinningRest();
    }
    ~RagDollAnimTrack() override { mSkeleton->fShutdown(); }

    // Between frames the bone matrices are skinning matrices: the identity at the bind pose.
    void fSkinningRest()
    {
        const lip::tSkeletonFile* file = mSkeleton->fSkeletonFile();
        ASSERT_NE(file, nullptr);
        mSkeleton->fBoneMatrices().fResize(file->fBoneCount());
        for (u32 i = 0; i < file->fBoneCount(); ++i)
            mSkeleton->fBoneMatrices()[i] = tMat3f::cIdentity;
    }
    // While evaluating they are object-space frames.
    void fRestPose()
    {
        const lip::tSkeletonFile* file = mSkeleton->fSkeletonFile();
        ASSERT_NE(file, nullptr);
        mSkeleton->fBoneMatrices().fResize(file->fBoneCount());
        for (u32 i = 0; i < file->fBoneCount(); ++i)
            mSkeleton->fBoneMatrices()[i] = file->mMasterBoneList[i].mRefPose;
    }
    tRagDollAnimTrack* fTrack() const
    {
        return mSkeleton->fPostTracks().fCount() == 0
                   ? nullptr
                   : fTrackCast<tRagDollAnimTrack>(mSkeleton->fPostTracks()[0].fGetRawPtr());
    }
    tRigidBody& fBody(u32 k) const { return *mDoll->fBodySet().mBones[k].mBody; }

    tResourcePtr mChain;
    tRefCounterPtr<tAnimatedSkeleton> mSkeleton;
    tRefCounterPtr<tRagDoll> mDoll{new tRagDoll()};
    tRefCounterPtr<tEntity> mEntity{new tEntity()};
    tRagDollAnimTrackDesc mDesc;
};

TEST_F(RagDollAnimTrack, WithoutDelayStartsAtTheFirstPostStepAndSimulatesFromTheSecond)
{
    const tScopedDevVar noDelay("Physics_Ragdoll_AnimVelTime", "0");
    for (const f32 dt : {1.0f / 30.0f, 1.0f / 60.0f})
    {
        ASSERT_TRUE(tRagDollAnimTrack::fPush(mDesc, *mSkeleton));
        tRagDollAnimTrack* track = fTrack();
        // The push snaps the bodies onto the pose in the entity's world frame.
        fExpectAt(fBody(0).fTransform(), tVec3f(5.0f, 2.0f, 0.0f));
        fExpectAt(fBody(1).fTransform(), tVec3f(5.0f, 0.0f, 0.0f));

        track->fPostStep(dt, *mSkeleton);
        EXPECT_TRUE(track->fStartPending());
        EXPECT_FALSE(track->fActive());
        EXPECT_TRUE(mDoll->fCapturing());
        // Not yet active: the animation shows unchanged.
        fRestPose();
        track->fPostEvaluate(*mSkeleton);
        fExpectAt(mSkeleton->fBoneMatrices()[2], tVec3f(0.0f, 2.0f, 0.0f));
        EXPECT_FALSE(mDoll->fPosedByTrack());
        fSkinningRest();

        track->fPostStep(dt, *mSkeleton);
        EXPECT_TRUE(track->fActive());
        EXPECT_FALSE(track->fStartPending());
        EXPECT_FALSE(mDoll->fCapturing());
    }

    // With the default delay the doll waits for 0.12 s of steps.
    const tScopedDevVar delay("Physics_Ragdoll_AnimVelTime", "0.12");
    ASSERT_TRUE(tRagDollAnimTrack::fPush(mDesc, *mSkeleton));
    for (int i = 0; i < 3; ++i)
        fTrack()->fPostStep(1.0f / 30.0f, *mSkeleton);
    EXPECT_FALSE(fTrack()->fStartPending());
    fTrack()->fPostStep(1.0f / 30.0f, *mSkeleton);
    EXPECT_TRUE(fTrack()->fStartPending());
}

TEST_F(RagDollAnimTrack, ShuffledBodiesAllDriveTheirBones)
{
    const tScopedDevVar noDelay("Physics_Ragdoll_AnimVelTime", "0");
    ASSERT_TRUE(tRagDollAnimTrack::fPush(mDesc, *mSkeleton));
    tRagDollAnimTrack* track = fTrack();
    track->fPostStep(1.0f / 30.0f, *mSkeleton);
    track->fPostStep(1.0f / 30.0f, *mSkeleton);
    ASSERT_TRUE(track->fActive());

    // The doll fell over: the tip's body (the root frame) lies at (3, 0, 0) turned a quarter
    // about Y, the root's body at (3, 0, -2).
    const f32 quarter = 1.5707963f;
    fBody(0).fSetTransform(fAt(tVec3f(3.0f, 0.0f, 0.0f), quarter));
    fBody(1).fSetTransform(fAt(tVec3f(3.0f, 0.0f, -2.0f), quarter));
    fRestPose();
    track->fPostEvaluate(*mSkeleton);
    EXPECT_TRUE(mDoll->fPosedByTrack());
    const tDynamicArray<tMat3f>& m = mSkeleton->fBoneMatrices();
    // In the root frame (the tip's body) the tip is at the origin; the root's body lies 2 along
    // world -Z, which the inverse quarter turn about Y brings to +X.
    fExpectAt(m[2], tVec3f(0.0f, 0.0f, 0.0f));
    fExpectAt(m[0], tVec3f(2.0f, 0.0f, 0.0f));
    // The middle bone has no body: it keeps its animated offset (1 along Y) from the root bone.
    fExpectAt(m[1], m[0].fXformPoint(tVec3f(0.0f, 1.0f, 0.0f)));
}

TEST_F(RagDollAnimTrack, DrivesEachJointTowardsTheAnimatedTurn)
{
    // A doll in skeleton order: the root's body with its frame turned a quarter about X on the
    // bone, and the tip's body jointed to it with the joint frame turned 0.3 about Z on the
    // root's body.
    const auto turn = [](const tVec3f& axis, f32 angle)
    {
        const f32 s = std::sin(angle * 0.5f);
        return Math::tQuatf(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
    };
    const f32 quarter = 1.5707963f;
    tRagDollBodySet set;
    for (const s32 bone : {0, 2})
    {
        tRagDollBone body;
        body.mBody = new tRigidBody();
        body.mSkeletonIndex = bone;
        set.mBones.fPushBack(body);
    }
    set.mBones[0].mOffset = tMat3f(turn(tVec3f(1.0f, 0.0f, 0.0f), quarter), tVec3f(0.0f));
    set.mBones[0].mInverseOffset = set.mBones[0].mOffset.fInverse();
    set.mBones[1].mParent = 0;
    set.mBones[0].mChildren.fPushBack(1);
    tRefCounterPtr<tRagDollJoint> joint(
        new tRagDollJoint(set.mBones[0].mBody.fGetRawPtr(), set.mBones[1].mBody.fGetRawPtr(),
                          tMat3f(turn(tVec3f(0.0f, 0.0f, 1.0f), 0.3f), tVec3f(0.0f, 1.0f, 0.0f))));
    set.mBones[1].mJoint = joint.fGetRawPtr();
    set.mJoints.fPushBack(tRefCounterPtr<tConstraint>(joint.fGetRawPtr()));
    tRefCounterPtr<tRagDoll> doll(new tRagDoll());
    doll->fSetBodies(set);
    mDesc.mDoll = doll.fGetRawPtr();

    const tScopedDevVar noDelay("Physics_Ragdoll_AnimVelTime", "0");
    ASSERT_TRUE(tRagDollAnimTrack::fPush(mDesc, *mSkeleton));
    fTrack()->fPostStep(1.0f / 30.0f, *mSkeleton);
    fTrack()->fPostStep(1.0f / 30.0f, *mSkeleton);
    ASSERT_TRUE(fTrack()->fActive());

    // The pose: the root turned a quarter about Y; the tip turned on from the joint frame (root
    // bone, then the body's quarter about X, then the joint's 0.3 about Z) by 0.4 about Y, and
    // scaled by 2, which does not count. Whatever the bodies do, the target is that 0.4 about Y.
    const Math::tQuatf root = turn(tVec3f(0.0f, 1.0f, 0.0f), quarter);
    const Math::tQuatf tip = root * turn(tVec3f(1.0f, 0.0f, 0.0f), quarter) *
                             turn(tVec3f(0.0f, 0.0f, 1.0f), 0.3f) * turn(tVec3f(0.0f, 1.0f, 0.0f), 0.4f);
    fRestPose();
    mSkeleton->fBoneMatrices()[0] = tMat3f(root, tVec3f(0.0f, 0.0f, 0.0f));
    tMat3f tipMatrix(tip, tVec3f(1.0f, 2.0f, 3.0f));
    tipMatrix.fScaleLocal(tVec3f(2.0f));
    mSkeleton->fBoneMatrices()[2] = tipMatrix;
    fBody(0).fSetTransform(fAt(tVec3f(3.0f, 0.0f, 0.0f), 0.7f));
    fTrack()->fPostEvaluate(*mSkeleton);

    Math::tQuatf target = joint->fTargetRotation();
    if (target.w < 0.0f)
        target = -target;
    const Math::tQuatf expected = turn(tVec3f(0.0f, 1.0f, 0.0f), 0.4f);
    EXPECT_NEAR(target.x, expected.x, 1e-5f);
    EXPECT_NEAR(target.y, expected.y, 1e-5f);
    EXPECT_NEAR(target.z, expected.z, 1e-5f);
    EXPECT_NEAR(target.w, expected.w, 1e-5f);
}

TEST_F(RagDollAnimTrack, ASecondPushReplacesTheFirst)
{
    const tScopedDevVar noDelay("Physics_Ragdoll_AnimVelTime", "0");
    ASSERT_TRUE(tRagDollAnimTrack::fPush(mDesc, *mSkeleton));
    fTrack()->fPostStep(1.0f / 30.0f, *mSkeleton);
    fTrack()->fPostStep(1.0f / 30.0f, *mSkeleton);
    fTrack()->fPostEvaluate(*mSkeleton);
    ASSERT_TRUE(mDoll->fPosedByTrack());
    ASSERT_TRUE(fTrack()->fActive());

    ASSERT_TRUE(tRagDollAnimTrack::fPush(mDesc, *mSkeleton));
    EXPECT_EQ(mSkeleton->fPostTracks().fCount(), 1u);
    EXPECT_FALSE(fTrack()->fActive()) << "a new track";
    EXPECT_FALSE(mDoll->fPosedByTrack()) << "the first track is gone and cleared the flag";

    tRagDollAnimTrackDesc missing = mDesc;
    missing.mEntity = nullptr;
    EXPECT_FALSE(tRagDollAnimTrack::fPush(missing, *mSkeleton));
    EXPECT_EQ(mSkeleton->fPostTracks().fCount(), 1u);

    std::ostringstream name;
    fTrack()->fDebugName(name, 0);
    EXPECT_EQ(name.str(), "Ragdoll Track");
}
} // namespace
} // namespace Ekr::Anim
