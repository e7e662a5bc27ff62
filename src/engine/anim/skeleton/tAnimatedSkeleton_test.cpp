#include "engine/anim/skeleton/tAnimatedSkeleton.hpp"

#include "engine/anim/AnimTestSupport_test.hpp"
#include "engine/anim/files/tSkeletonFile.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/render/tDebugDraw.hpp"
#include "engine/scene/world/tAnimatable.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace Ekr::Anim
{
namespace
{
using AnimTest::fInstantDesc;
using AnimTest::fMoved;
using AnimTest::tConstantTrack;
using Math::tMat3f;
using Math::tVec3f;

// Writes every event it is handed as "<name>:<id>:<tag>", and keeps the context of the last.
class tListenerLogic : public tLogic
{
public:
    tListenerLogic(std::string name, std::vector<std::string>* log) : mName(std::move(name)), mLog(log) {}
    bool fHandleLogicEvent(const tLogicEvent& event) override
    {
        const tKeyFrameEventContext* context = event.fContextAs<tKeyFrameEventContext>();
        mLog->push_back(mName + ":" + std::to_string(event.mId) + ":" +
                        (context != nullptr ? std::string(context->mValue.mTag.fView()) : "none"));
        mKept = event.mContext;
        return true;
    }
    std::string mName;
    std::vector<std::string>* mLog;
    tScriptInstanceRef<tEventContext> mKept;
};

// Poses every bone in its bind pose.
class tBindPoseTrack : public tAnimTrack
{
public:
    tBindPoseTrack() : tAnimTrack(fInstantDesc()) {}
    void fEvaluate(tPose& pose, tAnimatedSkeleton& skeleton, f32 weight, f32& accumulated) override
    {
        accumulated += fWeight() * weight;
        const lip::tSkeletonFile& file = *skeleton.fSkeletonFile();
        for (u32 i = 0; i < pose.fBoneCount(); ++i)
        {
            pose.mBones[i] = file.mMasterBoneList[i].mRefLocalPose;
        }
    }
};

class AnimatedSkeleton : public ::testing::Test, public AnimTest::tAnimDepot
{
protected:
    AnimatedSkeleton()
    {
        fWriteSource("units/chain.sklb", AnimTest::cChainSkeleton);
        mResource = fLoad("units/chain.sklb");
        EXPECT_TRUE(mResource && mResource->fIsLoaded());
        mSkeleton = new tAnimatedSkeleton(mResource, mOwner.fGetRawPtr());
    }
    ~AnimatedSkeleton() override { mSkeleton->fShutdown(); }

    const lip::tSkeletonFile& fFile() const { return *mSkeleton->fSkeletonFile(); }
    tConstantTrack* fPushConstant(const Math::tPRSXformf& xform, const tAnimTrackDesc& desc = fInstantDesc())
    {
        tRefCounterPtr<tConstantTrack> track(new tConstantTrack(xform, desc));
        mSkeleton->fPushTrack(track.fGetRawPtr());
        return track.fGetRawPtr();
    }

    tResourcePtr mResource;
    tRefCounterPtr<tEntity> mOwner{new tEntity()};
    tRefCounterPtr<tAnimatedSkeleton> mSkeleton;
};

TEST_F(AnimatedSkeleton, PosesBecomeSkinningMatricesAndRootMotion)
{
    // No tracks: every bone in its bind pose, the skinning matrices the inverse bind poses.
    mSkeleton->fAnimate(0.1f);
    ASSERT_EQ(mSkeleton->fBoneMatrices().fCount(), 3u);
    for (u32 i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(mSkeleton->fBoneMatrices()[i].fEqual(fFile().mMasterBoneList[i].mRefPoseInv, 0.0f)) << i;
    }

    // Every bone one up from its parent: each is one above its bind pose; the root's motion is
    // scaled by the skin transform's column lengths.
    mSkeleton->fSetReferenceMatrices(tMat3f(tVec3f(2, 3, 4)), tMat3f::cIdentity);
    EXPECT_EQ(mSkeleton->fSkinScale(), tVec3f(2, 3, 4));
    fPushConstant(fMoved(0, 1, 0));
    mSkeleton->fAnimate(0.1f);
    for (u32 i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(mSkeleton->fBoneMatrices()[i].fEqual(
            tMat3f(tVec3f::cXAxis, tVec3f::cYAxis, tVec3f::cZAxis, tVec3f(0, 1, 0)), 1e-6f))
            << i;
    }
    EXPECT_EQ(mSkeleton->fRefFrameDelta().mPosition, tVec3f(0, 3, 0));

    // The delta turns and moves a transform in its own frame.
    tMat3f placement = tMat3f::cIdentity;
    placement.fSetTranslation(tVec3f(5, 0, 0));
    ASSERT_TRUE(mSkeleton->fApplyRefFrameDelta(placement));
    EXPECT_TRUE(placement.fTranslation().fEqual(tVec3f(5, 3, 0), 1e-6f));

    // Switched off, evaluation leaves the pose and the matrices as they were.
    {
        const tScopedDevVar off("AnimatedSkeleton_DisableEvaluation", "true");
        mSkeleton->fClearTracks();
        mSkeleton->fAnimate(0.1f);
        EXPECT_EQ(mSkeleton->fPose().mBones[2].mPosition, tVec3f(0, 1, 0));
    }

    // A root written all zero is no motion at all.
    Math::tPRSXformf zero = Math::tPRSXformf::cIdentity;
    zero.mRotation = Math::tQuatf(0, 0, 0, 0);
    zero.mScale = tVec3f(0, 0, 0);
    mSkeleton->fClearTracks();
    fPushConstant(zero);
    mSkeleton->fAnimate(0.1f);
    const tMat3f before = placement;
    EXPECT_FALSE(mSkeleton->fApplyRefFrameDelta(placement));
    EXPECT_EQ(std::memcmp(&before, &placement, sizeof(tMat3f)), 0);
}

TEST_F(AnimatedSkeleton, RagDollsSeeBonesBindPosesAndSkinningMatrices)
{
    const tSceneSkeleton& scene = *mSkeleton;
    ASSERT_EQ(scene.fRagDollSkeleton(), static_cast<const tRagDollSkeleton*>(mSkeleton.fGetRawPtr()));
    const tRagDollSkeleton& view = *scene.fRagDollSkeleton();
    EXPECT_EQ(view.fBoneCount(), 3u);
    EXPECT_EQ(view.fFindBone(tStringPtr("head")), 2);
    EXPECT_EQ(view.fFindBone(tStringPtr("tail")), -1);
    EXPECT_EQ(view.fParent(2), 1);
    EXPECT_EQ(view.fParent(0), -1);
    EXPECT_EQ(view.fParent(7), -1);
    // The head's bind pose is two up the chain.
    EXPECT_EQ(view.fBindPose(2).fTranslation(), tVec3f(0, 2, 0));
    EXPECT_EQ(view.fInverseBindPose(2).fTranslation(), tVec3f(0, -2, 0));
    EXPECT_EQ(view.fBindPose(-1).fTranslation(), tVec3f(0.f));
    // Each bone one up from its bind pose.
    fPushConstant(fMoved(0, 1, 0));
    mSkeleton->fAnimate(0.1f);
    EXPECT_TRUE(view.fPoseMatrix(1).fTranslation().fEqual(tVec3f(0, 1, 0), 1e-6f));
    EXPECT_EQ(view.fPoseMatrix(3).fTranslation(), tVec3f(0.f));
}

TEST_F(AnimatedSkeleton, TheSecondStepDropsHiddenAndFinishedTracks)
{
    fPushConstant(fMoved(1));
    fPushConstant(fMoved(2));
    fPushConstant(fMoved(3));
    mSkeleton->fTick(0.0f);
    EXPECT_EQ(mSkeleton->fRootTrack().fChildren().fCount(), 3u) << "no time, no second step";
    mSkeleton->fTick(0.1f);
    ASSERT_EQ(mSkeleton->fRootTrack().fChildren().fCount(), 1u) << "a full track hides the two below it";

    // Half a weight hides nothing; nor does a full track blending out.
    fPushConstant(fMoved(4), fInstantDesc(0, 0.5f));
    mSkeleton->fTick(0.1f);
    EXPECT_EQ(mSkeleton->fRootTrack().fChildren().fCount(), 2u);
    fPushConstant(fMoved(5))->fBeginBlendOut(5.0f);
    mSkeleton->fTick(0.1f);
    EXPECT_EQ(mSkeleton->fRootTrack().fChildren().fCount(), 3u);
    // A track without weight goes.
    fPushConstant(fMoved(6), fInstantDesc(0, 0.0f));
    mSkeleton->fTick(0.1f);
    EXPECT_EQ(mSkeleton->fRootTrack().fChildren().fCount(), 3u);
}

TEST_F(AnimatedSkeleton, TagsFindRemoveInsertBelowAndBlendOut)
{
    tAnimTrackDesc tagged = fInstantDesc();
    tagged.mTag = tStringPtr("upper");
    tAnimTrackDesc other = fInstantDesc(0, 0.5f);
    other.mTag = tStringPtr("lower");
    fPushConstant(fMoved(1), other);
    fPushConstant(fMoved(2), tagged);
    fPushConstant(fMoved(3), tagged);
    EXPECT_TRUE(mSkeleton->fHasTrackWithTag(tStringPtr("upper")));
    EXPECT_EQ(mSkeleton->fFindTopTrackWithTag(tStringPtr("upper")), mSkeleton->fRootTrack().fChildren()[2]);
    EXPECT_EQ(mSkeleton->fFindTrackWithTag(tStringPtr("upper")), mSkeleton->fRootTrack().fChildren()[1]);
    mSkeleton->fRemoveTracksWithTag(tStringPtr("upper"));
    EXPECT_EQ(mSkeleton->fRootTrack().fChildren().fCount(), 1u);
    EXPECT_FALSE(mSkeleton->fHasTrackWithTag(tStringPtr("upper")));

    // Inserted below the first track with the tag; an unknown tag puts it on top.
    tRefCounterPtr<tConstantTrack> below(new tConstantTrack(fMoved(7), fInstantDesc(0, 0.5f)));
    mSkeleton->fPushTrackBeforeTag(below.fGetRawPtr(), tStringPtr("lower"));
    tRefCounterPtr<tConstantTrack> above(new tConstantTrack(fMoved(8), fInstantDesc(0, 0.5f)));
    mSkeleton->fPushTrackBeforeTag(above.fGetRawPtr(), tStringPtr("nothing"));
    ASSERT_EQ(mSkeleton->fRootTrack().fChildren().fCount(), 3u);
    EXPECT_EQ(mSkeleton->fRootTrack().fChildren()[0].fGetRawPtr(), below.fGetRawPtr());
    EXPECT_EQ(mSkeleton->fRootTrack().fChildren()[2].fGetRawPtr(), above.fGetRawPtr());

    // Blending out over its blend-out level: at 0.5 the rate is -2 a second, 0 after 0.25 s.
    tConstantTrack* fading = fPushConstant(fMoved(9), tagged);
    fading->fBeginBlendOut(1.0f);
    mSkeleton->fTick(0.5f);
    ASSERT_EQ(fading->fBlendOutLevel(), 0.5f);
    mSkeleton->fBlendOutTracksWithTag(tStringPtr("upper"));
    EXPECT_EQ(fading->fBlendOutRate(), -2.0f);
    mSkeleton->fTick(0.125f);
    EXPECT_TRUE(mSkeleton->fHasTrackWithTag(tStringPtr("upper")));
    mSkeleton->fTick(0.125f);
    EXPECT_FALSE(mSkeleton->fHasTrackWithTag(tStringPtr("upper")));
}

TEST_F(AnimatedSkeleton, EntitiesFollowTheirBoneAndGoBackExactly)
{
    tRefCounterPtr<tEntity> hat(new tEntity());
    tMat3f relative = tMat3f::cIdentity;
    relative.fSetTranslation(tVec3f(0.1f, 0.2f, 0.3f));
    hat->fSetParentRelativeXForm(relative);
    const tMat3f saved = hat->fParentRelativeXForm();
    mSkeleton->fAttachEntity(*hat, tStringPtr("tail"), true);
    EXPECT_EQ(mSkeleton->fAttachmentCount(), 0u) << "no such bone";
    fAttachEntityToBone(*hat, *mSkeleton, tStringPtr("head"), true);
    ASSERT_EQ(mSkeleton->fAttachmentCount(), 1u);

    // With the head in its bind pose the entity sits where the bind pose puts it.
    mSkeleton->fPushTrack(tRefCounterPtr<tBindPoseTrack>(new tBindPoseTrack()).fGetRawPtr());
    mSkeleton->fTick(0.1f);
    EXPECT_TRUE(hat->fParentRelativeXForm().fTranslation().fEqual(tVec3f(0.1f, 2.2f, 0.3f), 1e-6f));
    // Every bone one up from its parent: the head one above its bind pose.
    mSkeleton->fClearTracks();
    fPushConstant(fMoved(0, 1, 0));
    mSkeleton->fTick(0.1f);
    EXPECT_TRUE(hat->fParentRelativeXForm().fTranslation().fEqual(tVec3f(0.1f, 3.2f, 0.3f), 1e-6f));

    mSkeleton->fDetachEntity(*hat, tStringPtr("head"));
    EXPECT_EQ(mSkeleton->fAttachmentCount(), 0u);
    EXPECT_EQ(std::memcmp(&hat->fParentRelativeXForm(), &saved, sizeof(tMat3f)), 0);

    // Through the attachment transform instead of the bind pose; shutting down detaches.
    mSkeleton->fSetReferenceMatrices(tMat3f::cIdentity, tMat3f(tVec3f(2, 2, 2)));
    mSkeleton->fAttachEntity(*hat, tStringPtr("root"), false);
    mSkeleton->fTick(0.1f);
    EXPECT_TRUE(hat->fParentRelativeXForm().fTranslation().fEqual(tVec3f(0.2f, 1.4f, 0.6f), 1e-6f));
    mSkeleton->fShutdown();
    EXPECT_EQ(std::memcmp(&hat->fParentRelativeXForm(), &saved, sizeof(tMat3f)), 0);
    EXPECT_EQ(mSkeleton->fOwner(), nullptr);
}

TEST_F(AnimatedSkeleton, EventsReachEachListenerInTurn)
{
    std::vector<std::string> log;
    tRefCounterPtr<tEntity> first(new tEntity());
    tRefCounterPtr<tEntity> second(new tEntity());
    tListenerLogic* firstLogic = new tListenerLogic("a", &log);
    tListenerLogic* secondLogic = new tListenerLogic("b", &log);
    first->fAcquireLogic(firstLogic);
    second->fAcquireLogic(secondLogic);
    mSkeleton->fAddListener(firstLogic);
    mSkeleton->fAddListener(secondLogic);
    mSkeleton->fAddListener(firstLogic);
    EXPECT_EQ(mSkeleton->fListenerCount(), 2u);

    const auto post = [&](const char* tag)
    {
        tKeyFrameEvent event;
        event.mEventId = 1;
        event.mTag = tStringPtr(tag);
        mSkeleton->fPostEvent(event);
    };
    mSkeleton->fAnimate(0.1f);
    post("x");
    post("y");
    post("z");
    mSkeleton->fPostAnimate(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a:1:x", "a:1:y", "a:1:z", "b:1:x", "b:1:y", "b:1:z"}));
    // A receiver that keeps the context keeps it alive; the others went back to the pool.
    EXPECT_EQ(tKeyFrameEventContext::fPool().fLiveCount(), 2);
    ASSERT_NE(secondLogic->mKept.fNative(), nullptr);
    EXPECT_EQ(fEventContextCast<tKeyFrameEventContext>(secondLogic->mKept.fNative())->mValue.mTag,
              tStringPtr("z"));
    firstLogic->mKept.fRelease();
    secondLogic->mKept.fRelease();
    EXPECT_EQ(tKeyFrameEventContext::fPool().fLiveCount(), 0);

    // No time: nothing is delivered, and the next step clears the list.
    log.clear();
    post("w");
    mSkeleton->fPostAnimate(0.0f);
    EXPECT_TRUE(log.empty());
    mSkeleton->fAnimate(0.1f);
    EXPECT_EQ(mSkeleton->fEvents().fCount(), 0u);

    // A listener whose logic is gone is left out, and leaves the list.
    first.fRelease();
    post("v");
    mSkeleton->fPostAnimate(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"b:1:v"}));
    EXPECT_EQ(mSkeleton->fListenerCount(), 1u);
    secondLogic->mKept.fRelease();
}

TEST_F(AnimatedSkeleton, TheAnimatableDrivesItsSkeleton)
{
    tAnimatable animatable;
    animatable.fSetTrackHistory(true);
    animatable.fSetSkeleton(mSkeleton.fGetRawPtr());
    EXPECT_TRUE(mSkeleton->fRecordsHistory()) << "the history switch is handed to a new skeleton";
    EXPECT_EQ(fSkeletonOf(animatable), mSkeleton.fGetRawPtr());
    animatable.fSetTrackHistory(false);
    EXPECT_FALSE(mSkeleton->fRecordsHistory());

    fPushConstant(fMoved(0, 1, 0));
    animatable.fAnimate(0.1f);
    EXPECT_EQ(mSkeleton->fPose().mBones[0].mPosition, tVec3f(0, 1, 0));
    std::ostringstream text;
    animatable.fSetMotionState(tStringPtr("Idle"));
    animatable.fDebugText(text);
    EXPECT_EQ(text.str(),
              "MoState: Idle\n     (time = 0.100) (timeScale = 1.000) (blend = 1.000) (ratio = 0.000)\n");

    animatable.fOnDelete();
    EXPECT_EQ(animatable.fSkeleton(), nullptr);
    EXPECT_EQ(mSkeleton->fRootTrack().fChildren().fCount(), 0u) << "shut down with its owner";
    EXPECT_EQ(mSkeleton->fSkeletonFile(), nullptr);
}

TEST_F(AnimatedSkeleton, AnAnimatableMakesItsSkeletonThroughTheAnimationSystem)
{
    const tRefCounterPtr<tEntity> owner(new tEntity());
    // A quarter turn about z with columns 2, 3 and 4 long.
    const tMat3f skin(tVec3f(0, 2, 0), tVec3f(-3, 0, 0), tVec3f(0, 0, 4), tVec3f(1, 2, 3));
    tAnimatable animatable;
    animatable.fSetTrackHistory(true);
    // Registering the animation classes (another test may have) installs the maker.
    tAnimatable::fSetSkeletonMaker(nullptr);
    EXPECT_EQ(animatable.fCreateSkeleton(mResource, skin, tMat3f::cIdentity, *owner), nullptr)
        << "the scene alone makes no skeleton";

    tAnimatable::fSetSkeletonMaker(&fMakeSkeleton);
    tSceneSkeleton* const made = animatable.fCreateSkeleton(mResource, skin, tMat3f::cIdentity, *owner);
    ASSERT_NE(made, nullptr);
    tAnimatedSkeleton* const skeleton = fSkeletonOf(animatable);
    EXPECT_EQ(skeleton, made);
    EXPECT_NE(skeleton, mSkeleton.fGetRawPtr());
    EXPECT_EQ(skeleton->fSkeletonResource(), mResource.fGetRawPtr());
    EXPECT_EQ(skeleton->fOwner(), owner.fGetRawPtr());
    EXPECT_TRUE(skeleton->fSkinTransform().fEqual(skin, 0.0f));
    EXPECT_EQ(skeleton->fSkinScale(), tVec3f(2, 3, 4));
    EXPECT_TRUE(skeleton->fRecordsHistory()) << "the animatable's history switch";

    // No resource: nothing is made and the skeleton stays.
    EXPECT_EQ(animatable.fCreateSkeleton(tResourcePtr(), skin, tMat3f::cIdentity, *owner), nullptr);
    EXPECT_EQ(animatable.fSkeleton(), made);
    tAnimatable::fSetSkeletonMaker(nullptr);
    animatable.fOnDelete();
    EXPECT_EQ(owner->fRefCount(), 1) << "the skeleton let go of its owner";
}

class tLineCounter : public tDebugDraw
{
public:
    void fAddLine(const tVec3f& from, const tVec3f& to, const Math::tVec4f&) override
    {
        mLines.push_back({from, to});
    }
    std::vector<std::pair<tVec3f, tVec3f>> mLines;
};

TEST_F(AnimatedSkeleton, DebugDrawingShowsEachBoneFrameAndItsChildren)
{
    mSkeleton->fPushTrack(tRefCounterPtr<tBindPoseTrack>(new tBindPoseTrack()).fGetRawPtr());
    mSkeleton->fAnimate(0.1f);
    tLineCounter lines;
    tMat3f world = tMat3f::cIdentity;
    world.fSetTranslation(tVec3f(10, 0, 0));
    mSkeleton->fDebugDraw(lines, world, Math::tVec4f(1, 1, 1, 1));
    // Three bones of three axes each, and a line from root to spine and from spine to head.
    ASSERT_EQ(lines.mLines.size(), 11u);
    EXPECT_EQ(lines.mLines[0].first, tVec3f(10, 0, 0));
    EXPECT_EQ(lines.mLines[0].second, tVec3f(10.25f, 0, 0));
    EXPECT_EQ(lines.mLines[3].second, tVec3f(10, 1, 0));
}
} // namespace
} // namespace Ekr::Anim
