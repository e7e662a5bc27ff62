#include "engine/anim/ik/tIKTrack.hpp"

#include "engine/anim/AnimTestSupport_test.hpp"
#include "engine/anim/files/tAnimPackFile.hpp"
#include "engine/anim/files/tSkeletonFile.hpp"
#include "engine/anim/skeleton/tAnimatedSkeleton.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/scene/world/tLogic.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace Ekr::Anim
{
namespace
{
// A leg hanging from its root along -Y: hip 2 above the root, knee and ankle 1 apart below it.
constexpr const char* cLegSkeleton = "skeleton\n"
                                     "bone root -\n"
                                     "bone hip root pos 0 2 0\n"
                                     "bone knee hip pos 0 -1 0\n"
                                     "bone ankle knee pos 0 -1 0\n"
                                     "bone toe ankle pos 0 0 0.5\n";

// "limb": hip, a knee that turns about Z only, the ankle; the toe is not an IK bone (priority 9
// is not below the bone count), so it follows the ankle. "fixed" locks every joint.
constexpr const char* cLegPack = "pack\n"
                                 "skeleton units/leg.sklml\n"
                                 "anim limb length 1\n"
                                 "bone 1 parent 0 limits 0 -9 -9 -9 9 9 9\n"
                                 "bone 2 parent 1 limits 0 0 0 -3 0 0 3\n"
                                 "bone 3 parent 2 limits 0 -9 -9 -9 9 9 9\n"
                                 "bone 4 parent 3 ik 9\n"
                                 "anim bare length 1\n";

// Reports the target it holds, or none.
class tFixedTarget : public IK::tIKCallback
{
public:
    void fComputeTarget(IK::tIKCallbackArgs& args) override
    {
        ++mCalls;
        mLastChannel = args.mChannel;
        mLastReached = args.mReachedLast;
        if (mHasTarget)
        {
            args.mTarget = mTarget;
            args.mHasTarget = 1;
        }
    }
    void fDebugText(std::ostream& out, u32, s32 channel) const override { out << "fixed " << channel; }

    Math::tMat3f mTarget = Math::tMat3f::cIdentity;
    bool mHasTarget = true;
    u32 mCalls = 0;
    s32 mLastChannel = -2;
    u16 mLastReached = 9;
};

class IKTrack : public ::testing::Test, public AnimTest::tAnimDepot
{
protected:
    IKTrack()
    {
        fWriteSource("units/leg.sklb", cLegSkeleton);
        fWriteSource("units/leg.anib", cLegPack);
        mLeg = fLoad("units/leg.sklb");
        mPack = fLoad("units/leg.anib");
        EXPECT_TRUE(mLeg->fIsLoaded() && mPack->fIsLoaded());
        mSkeleton = new tAnimatedSkeleton(mLeg, nullptr);
        mCallback = new tFixedTarget;
        mDesc.mAnim = fLoadedAnimPackFile(mPack.fGetRawPtr())->fFind(tStringPtr("limb"));
        mDesc.mOwner = &mOwner;
        mDesc.mTargetCallback = mCallback.fGetRawPtr();
        mDesc.mTargetChannel = 1;
        mDesc.mTargetGroup = 7;
        mDesc.mBlendIn = 0.0f;
        fRestPose();
    }
    ~IKTrack() override { mSkeleton->fShutdown(); }

    // Every bone matrix at the bone's model-space reference pose, as the skeleton composes them.
    void fRestPose()
    {
        const lip::tSkeletonFile* file = mSkeleton->fSkeletonFile();
        ASSERT_NE(file, nullptr);
        tDynamicArray<Math::tMat3f>& matrices = mSkeleton->fBoneMatrices();
        matrices.fResize(file->fBoneCount());
        for (u32 i = 0; i < file->fBoneCount(); ++i)
            matrices[i] = file->mMasterBoneList[i].mRefPose;
    }
    tIKLimbTrack* fTop() const
    {
        const tAnimTrackList& list = mSkeleton->fPostTracks();
        return list.fCount() == 0 ? nullptr : fTrackCast<tIKLimbTrack>(list[list.fCount() - 1].fGetRawPtr());
    }
    Math::tVec3f fBoneAt(u32 bone) const { return mSkeleton->fBoneMatrices()[bone].fTranslation(); }

    tResourcePtr mLeg;
    tResourcePtr mPack;
    tRefCounterPtr<tAnimatedSkeleton> mSkeleton;
    tRefCounterPtr<tFixedTarget> mCallback;
    tLogic mOwner;
    tIKAnimTrackDesc mDesc;
};

TEST_F(IKTrack, BuildsItsChainFromTheAnimationsIKBones)
{
    ASSERT_TRUE(tIKLimbTrack::fPush(mDesc, *mSkeleton));
    const tIKLimbTrack* track = fTop();
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->fFlags(), static_cast<u32>(ANIM_TRACK_PARTIAL | cIKTrackFlag));
    EXPECT_EQ(track->fRootParentBone(), 0);
    EXPECT_EQ(track->fFirstBone(), 1);
    // The toe ends the run of IK bones: the chain ends at its parent, the ankle.
    EXPECT_EQ(track->fEndBone(), 3);
    EXPECT_EQ(track->fSolver().fJoints().fCount(), 3u);
    EXPECT_EQ(track->fSolver().fKnee(), 1);
    EXPECT_FLOAT_EQ(track->fSolver().fReach(), 2.0f);
    EXPECT_NE(fTrackCast<tIKTrack>(const_cast<tIKLimbTrack*>(track)), nullptr);
    EXPECT_EQ(fTrackCast<tIKCCDTrack>(const_cast<tIKLimbTrack*>(track)), nullptr);

    // An animation without bones gives a track that does nothing.
    tIKAnimTrackDesc bare = mDesc;
    bare.mAnim = fLoadedAnimPackFile(mPack.fGetRawPtr())->fFind(tStringPtr("bare"));
    bare.mTargetGroup = 8;
    ASSERT_TRUE(tIKCCDTrack::fPush(bare, *mSkeleton));
    const u32 calls = mCallback->mCalls;
    mSkeleton->fPostTracks()[1]->fPostEvaluate(*mSkeleton);
    EXPECT_EQ(mCallback->mCalls, calls);
}

TEST_F(IKTrack, PlantsTheAnkleAndBlendsByContact)
{
    // A target in front of the hip, within reach, the foot turned a little.
    const Math::tVec3f at(0.0f, 0.8f, 0.9f);
    mCallback->mTarget = Math::tMat3f(Math::tQuatf(0.0f, 0.0f, 0.0f, 1.0f), at);
    mDesc.mIKBlendIn = 0.2f;
    ASSERT_TRUE(tIKLimbTrack::fPush(mDesc, *mSkeleton));
    tIKLimbTrack* track = fTop();
    for (const f32 expected : {0.2f, 0.36f, 0.488f})
    {
        fRestPose();
        track->fPostEvaluate(*mSkeleton);
        EXPECT_NEAR(track->fIKBlend(), expected, 1e-5f);
        EXPECT_EQ(track->fContactResult(), 1);
    }
    EXPECT_EQ(mCallback->mLastChannel, 1);
    EXPECT_EQ(mCallback->mLastReached, 1);

    // Fully blended the ankle sits on the target and the toe follows it.
    tIKAnimTrackDesc instant = mDesc;
    instant.mIKBlendIn = 1.0f;
    instant.mReuse = false;
    ASSERT_TRUE(tIKLimbTrack::fPush(instant, *mSkeleton));
    track = fTop();
    fRestPose();
    track->fPostEvaluate(*mSkeleton);
    EXPECT_FLOAT_EQ(track->fIKBlend(), 1.0f);
    const Math::tVec3f ankle = fBoneAt(3);
    EXPECT_NEAR(ankle.x, at.x, 1e-4f);
    EXPECT_NEAR(ankle.y, at.y, 1e-4f);
    EXPECT_NEAR(ankle.z, at.z, 1e-4f);
    EXPECT_NEAR((fBoneAt(4) - ankle).fLength(), 0.5f, 1e-4f);
    EXPECT_NEAR((fBoneAt(2) - fBoneAt(1)).fLength(), 1.0f, 1e-4f);

    // Contact lost: 0.8, then 0.64.
    mCallback->mHasTarget = false;
    for (const f32 expected : {0.8f, 0.64f})
    {
        fRestPose();
        track->fPostEvaluate(*mSkeleton);
        EXPECT_NEAR(track->fIKBlend(), expected, 1e-5f);
        EXPECT_EQ(track->fContactResult(), 0);
    }
    EXPECT_NEAR(track->fCoolDownTimer(), -1.0f - 1.0f / 30.0f, 1e-5f) << "loaded at the loss, counted after";

    // With the override the written pose is the animated one.
    const tScopedDevVar overridden("Debug_IK_Override", "true");
    mCallback->mHasTarget = true;
    fRestPose();
    track->fPostEvaluate(*mSkeleton);
    EXPECT_NEAR(fBoneAt(3).y, 0.0f, 1e-4f);
    EXPECT_NEAR(fBoneAt(3).z, 0.0f, 1e-4f);
}

TEST_F(IKTrack, PushReplacesOrReusesAndRemoveTakesEveryMatch)
{
    ASSERT_TRUE(tIKLimbTrack::fPush(mDesc, *mSkeleton));
    tIKLimbTrack* first = fTop();
    first->fPostEvaluate(*mSkeleton);
    const f32 blend = first->fIKBlend();

    // Reuse: the same object again, its blend kept, the new settings ignored.
    tIKAnimTrackDesc again = mDesc;
    again.mIKBlendIn = 0.9f;
    ASSERT_TRUE(tIKLimbTrack::fPush(again, *mSkeleton));
    EXPECT_EQ(mSkeleton->fPostTracks().fCount(), 1u);
    EXPECT_EQ(fTop(), first);
    EXPECT_EQ(fTop()->fIKBlend(), blend);

    // Another group coexists; without reuse a new track replaces the match.
    tIKAnimTrackDesc other = mDesc;
    other.mTargetGroup = 3;
    ASSERT_TRUE(tIKCCDTrack::fPush(other, *mSkeleton));
    again.mReuse = false;
    ASSERT_TRUE(tIKLimbTrack::fPush(again, *mSkeleton));
    ASSERT_EQ(mSkeleton->fPostTracks().fCount(), 2u);
    EXPECT_NE(fTop(), first);
    EXPECT_EQ(fTop()->fIKBlend(), 0.0f);

    // Two matches in the list: both go, the later one comes back.
    const lip::tSkeletonFile& file = *mSkeleton->fSkeletonFile();
    tAnimTrackPtr a(new tIKLimbTrack(other, file));
    tAnimTrackPtr b(new tIKLimbTrack(other, file));
    mSkeleton->fPushPostTrack(a.fGetRawPtr());
    mSkeleton->fPushPostTrack(b.fGetRawPtr());
    const tAnimTrackPtr removed = tIKTrack::fRemove(*mSkeleton, 1, 3);
    EXPECT_EQ(removed.fGetRawPtr(), b.fGetRawPtr());
    EXPECT_EQ(mSkeleton->fPostTracks().fCount(), 1u);
    EXPECT_EQ(tIKTrack::fRemove(*mSkeleton, 1, 3).fGetRawPtr(), nullptr);

    // What a push needs.
    tIKAnimTrackDesc missing = mDesc;
    missing.mAnim = nullptr;
    EXPECT_FALSE(tIKLimbTrack::fPush(missing, *mSkeleton));
    missing = mDesc;
    missing.mOwner = nullptr;
    EXPECT_FALSE(tIKCCDTrack::fPush(missing, *mSkeleton));
    EXPECT_EQ(mSkeleton->fPostTracks().fCount(), 1u);
}

TEST_F(IKTrack, DebugTextCarriesTheCallbacksState)
{
    ASSERT_TRUE(tIKLimbTrack::fPush(mDesc, *mSkeleton));
    std::ostringstream name;
    fTop()->fDebugName(name, 0);
    EXPECT_EQ(name.str(), "limb.animl");
    std::ostringstream text;
    fTop()->fDebugText(text, 0);
    EXPECT_NE(text.str().find("fixed 1"), std::string::npos) << text.str();
}
} // namespace
} // namespace Ekr::Anim
