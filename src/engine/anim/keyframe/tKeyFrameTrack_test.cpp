/*
 * Plays small animations, written as text sources, on a three-bone chain and checks what key-frame
 * tracks report and write: fixed-up descriptions, resumed times, posted events, root motion,
 * blended and retargeted poses, and the push history. The fixture loads the chain and its pack for
 * each test and hands out tracks without blend-in, so they count in full at once. Some tests call
 * fEvaluate straight on a pose; others push tracks, drive them with fAnimate and read the results
 * off the skeleton. The last test animates a crowd through a scene graph with four workers and
 * with one, and compares the matrices.
 */
#include "engine/anim/keyframe/tKeyFrameTrack.hpp"

#include "engine/anim/AnimTestSupport_test.hpp"
#include "engine/anim/skeleton/tAnimatedSkeleton.hpp"
#include "engine/anim/tracks/tTrackSnapshot.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/scene/world/tAnimatable.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

namespace Ekr::Anim
{
namespace
{
using AnimTest::fInstantDesc;
using AnimTest::fMoved;
using lip::tKeyFrameAnimation;
using Math::tVec3f;

// The chain skeleton with a map for the two-bone "rig": its bone 0 drives the head, moved 5
// along z; its bone 1 drives nothing.
constexpr const char* cMappedChain = "skeleton\n"
                                     "bone root -\n"
                                     "bone spine root pos 0 1 0\n"
                                     "bone head spine pos 0 1 0\n"
                                     "map units/rig.sklml 2\n"
                                     "bone 0 head pos 0 0 5\n";

// The order sets the indices the history test expects: stride 0, nod 1, up 2. Key 10 lies at the
// end of a 1 s loop, so the stride's root moves 0.1 in 0.1 s.
constexpr const char* cMoves = "pack\n"
                               "skeleton units/chain.sklml\n"
                               // A loop of 1 s whose root moves 1 along x, with two events.
                               "anim stride length 1\n"
                               "bone 1\n"
                               "pos 0 0 1 0\n"
                               "root\n"
                               "pos 0 0 0 0\n"
                               "pos 10 1 0 0\n"
                               "event 0.1 5 left\n"
                               "event 0.9 6 right\n"
                               "anim nod length 2\n"
                               "bone 2\n"
                               "anim up length 1\n"
                               "bone 1\n"
                               "pos 0 0 2 0\n"
                               "anim wave length 3 partial\n"
                               "bone 1\n"
                               "anim lean length 1 partial\n"
                               "bone 1 additive\n"
                               "pos 0 0 0 0\n"
                               "pos 10 0 1 0\n";

// Members are destroyed before base classes, so the skeleton and the resources are released while
// the depot they came from still stands.
class KeyFrameTrack : public ::testing::Test, public AnimTest::tAnimDepot
{
protected:
    KeyFrameTrack()
    {
        // Posted events carry this id, which fPostedTags checks. The destructor sets -1 so that
        // the 1 does not carry over into other tests.
        fSetKeyFrameEventId(1);
        // The sources have to be written before the loads below. A pack names its skeleton as
        // .sklml while the file here is .sklb; the two count as one skeleton, which is why the
        // chain's own animations need no map.
        fWriteSource("units/chain.sklb", cMappedChain);
        fWriteSource("units/rig.sklb", "skeleton\nbone a -\nbone b a\n");
        fWriteSource("units/moves.anib", cMoves);
        // Bone 0 sits at (1, 0, 0), which the map's (0, 0, 5) turns into (1, 0, 5) on the head.
        // Bone 1 has no target; its 7s would show in the pose if it were written.
        fWriteSource("units/reach.anib", "pack\nskeleton units/rig.sklml\nanim reach length 1\nbone 0\n"
                                         "pos 0 1 0 0\nbone 1\npos 0 7 7 7\n");
        // The chain has no map for this skeleton. The 9s lie far from the values expected of the
        // pose, so a stray write would show.
        fWriteSource("units/alien.anib", "pack\nskeleton units/alien.sklml\nanim wave length 1\nbone 1\n"
                                         "pos 0 9 9 9\n");
        fWriteSource("units/alien.sklb", "skeleton\nbone x -\nbone y x\n");
        mChain = fLoad("units/chain.sklb");
        mMoves = fLoad("units/moves.anib");
        EXPECT_TRUE(mChain->fIsLoaded() && mMoves->fIsLoaded());
        mSkeleton = new tAnimatedSkeleton(mChain, nullptr);
    }
    ~KeyFrameTrack() override
    {
        // Comes before the members are released: the tracks point into the pack that mMoves holds.
        mSkeleton->fShutdown();
        fSetKeyFrameEventId(-1);
    }

    const tKeyFrameAnimation* fAnim(const tResourcePtr& pack, const char* name) const
    {
        // The result points into the pack without holding it, so the pack has to outlive the
        // tracks made from it.
        return fLoadedAnimPackFile(pack.fGetRawPtr())->fFind(tStringPtr(name));
    }
    const tKeyFrameAnimation* fAnim(const char* name) const { return fAnim(mMoves, name); }
    tRefCounterPtr<tKeyFrameTrack> fTrack(const tKeyFrameAnimation* animation, f32 start = 0.0f)
    {
        tKeyFrameTrackDesc desc = tKeyFrameTrackDesc::fLooping(animation);
        // Replaces the 0.2 of fLooping: during a ramp the weight would depend on the time played,
        // and the expected values would not be plain fractions.
        desc.mBlendIn = 0.0f;
        desc.mStartTime = start;
        return tRefCounterPtr<tKeyFrameTrack>(new tKeyFrameTrack(desc));
    }
    std::vector<std::string> fPostedTags() const
    {
        std::vector<std::string> tags;
        for (const tKeyFrameEvent& event : mSkeleton->fEvents())
        {
            tags.emplace_back(event.mTag.fView());
            EXPECT_EQ(event.mEventId, 1);
        }
        return tags;
    }

    tResourcePtr mChain;
    tResourcePtr mMoves;
    // Declared last and so destroyed first, ahead of the pack its tracks point into.
    tRefCounterPtr<tAnimatedSkeleton> mSkeleton;
};

TEST_F(KeyFrameTrack, DescriptionsFixUpRangeAndKind)
{
    const tRefCounterPtr<tKeyFrameTrack> oneShot(
        new tKeyFrameTrack(tKeyFrameTrackDesc::fOneShot(fAnim("nod"))));
    EXPECT_EQ(oneShot->fDesc().mMaxTime, 2.0f);
    EXPECT_EQ(oneShot->fFlags(), static_cast<u32>(ANIM_TRACK_CLAMP_TIME));
    // One of the 2 seconds gives the ratio 1 / 2. The 1.5 that follow would lead to 2.5, which the
    // clamp holds at 2, ratio 1.
    oneShot->fAdvance(*mSkeleton, 1.0f, 1.0f);
    EXPECT_EQ(oneShot->fRatio(), 0.5f);
    oneShot->fAdvance(*mSkeleton, 1.5f, 1.0f);
    EXPECT_EQ(oneShot->fTime(), 2.0f);
    EXPECT_EQ(oneShot->fRatio(), 1.0f);

    EXPECT_EQ(fTrack(fAnim("wave"))->fFlags(), static_cast<u32>(ANIM_TRACK_PARTIAL));
    // The lean is marked partial as well, but the whole flag word is compared, so the partial flag
    // must be gone.
    EXPECT_EQ(fTrack(fAnim("lean"))->fFlags(), static_cast<u32>(ANIM_TRACK_ADDITIVE))
        << "an additive bone wins";
    const tKeyFrameTrackDesc partial = tKeyFrameTrackDesc::fOneShotPartial(fAnim("wave"));
    EXPECT_EQ(partial.mBlendOut, 0.2f);
    tKeyFrameTrackDesc fast = tKeyFrameTrackDesc::fLooping(fAnim("wave"));
    // Twice the speed plays the 3 seconds of the wave in 3 / 2 = 1.5.
    fast.mTimeScale = 2.0f;
    EXPECT_EQ(fast.fScaledOneShotLength(), 1.5f);
    EXPECT_EQ(tKeyFrameTrackDesc().fScaledOneShotLength(), 0.0f);
}

TEST_F(KeyFrameTrack, PushesResumeTheTimeOfTheSameAnimation)
{
    mSkeleton->fPushTrack(fTrack(fAnim("stride"), 0.7f).fGetRawPtr());
    tKeyFrameTrackDesc resume = tKeyFrameTrackDesc::fLooping(fAnim("stride"));
    resume.mFlags |= ANIM_TRACK_RESUME_TIME;
    // No time passes between the two pushes, so the new track has to start exactly where the first
    // one stands.
    resume.fPush(*mSkeleton);
    ASSERT_EQ(mSkeleton->fRootTrack().fChildren().fCount(), 2u);
    EXPECT_NEAR(mSkeleton->fRootTrack().fChildren()[1]->fTime(), 0.7f, 1e-6f);
    EXPECT_NEAR(resume.mStartTime, 0.7f, 1e-6f);

    tKeyFrameTrackDesc fresh = tKeyFrameTrackDesc::fLooping(fAnim("nod"));
    fresh.mFlags |= ANIM_TRACK_RESUME_TIME;
    // A start time that the resume flag must overwrite, even though there is nothing to resume
    // from.
    fresh.mStartTime = 0.3f;
    fresh.fPush(*mSkeleton);
    EXPECT_EQ(fresh.mStartTime, 0.0f) << "no track of the animation plays";
    // Two strides and a nod are on the skeleton by now; neither counts for another animation.
    EXPECT_EQ(tKeyFrameTrack::fCurrentTimeOfTrack(fAnim("up"), *mSkeleton), 0.0f);

    // A description without animation pushes nothing.
    tKeyFrameTrackDesc().fPush(*mSkeleton);
    EXPECT_EQ(mSkeleton->fRootTrack().fChildren().fCount(), 3u);
}

TEST_F(KeyFrameTrack, EventsFireOnceAcrossAWrapInArrayOrder)
{
    struct tCase
    {
        f32 mFrom;
        f32 mStep;
        std::vector<std::string> mTags;
    };
    // A step covers the times from its start up to, but not including, its end. The first case
    // runs 0.8 to 1 and then 0 to 0.2: it passes "right" at 0.9 first, yet "left" is posted first
    // because the pack lists it first. The last two cases share the border 0.1, where "left" fires
    // only in the step that starts there, so back-to-back steps do not post it twice.
    const tCase cases[] = {
        {0.8f, 0.4f, {"left", "right"}}, // wraps forwards
        {0.2f, 0.3f, {}},
        {0.05f, 0.05f, {}}, // the upper bound is left out
        {0.1f, 0.1f, {"left"}},
    };
    for (const tCase& c : cases)
    {
        mSkeleton->fClearTracks();
        mSkeleton->fPushTrack(fTrack(fAnim("stride"), c.mFrom).fGetRawPtr());
        mSkeleton->fAnimate(c.mStep);
        EXPECT_EQ(fPostedTags(), c.mTags) << c.mFrom << " + " << c.mStep;
    }
    // Backwards without a wrap: nothing.
    mSkeleton->fClearTracks();
    tKeyFrameTrackDesc backwards = tKeyFrameTrackDesc::fLooping(fAnim("stride"));
    backwards.mStartTime = 0.5f;
    // Time runs from 0.5 back to 0.2, short of the loop's start, so no wrap is involved.
    backwards.mTimeScale = -1.0f;
    mSkeleton->fPushTrack(tRefCounterPtr<tKeyFrameTrack>(new tKeyFrameTrack(backwards)).fGetRawPtr());
    mSkeleton->fAnimate(0.3f);
    EXPECT_TRUE(fPostedTags().empty());
    EXPECT_EQ(mSkeleton->fEvents().fCount(), 0u);
}

TEST_F(KeyFrameTrack, RootMotionCarriesAcrossTheLoopEnd)
{
    // 16-bit rotation keys are not quite the identity: positions come out within 1e-4.
    mSkeleton->fPushTrack(fTrack(fAnim("stride"), 0.8f).fGetRawPtr());
    mSkeleton->fAnimate(0.1f);
    EXPECT_TRUE(mSkeleton->fRefFrameDelta().mPosition.fEqual(tVec3f(0.1f, 0, 0), 1e-4f));
    // From 0.9 on to 0.3: 0.1 to the loop's end, 0.3 from its start; no jump back by the loop.
    mSkeleton->fAnimate(0.4f);
    EXPECT_TRUE(mSkeleton->fRefFrameDelta().mPosition.fEqual(tVec3f(0.4f, 0, 0), 1e-4f));
    Math::tMat3f placement = Math::tMat3f::cIdentity;
    // The placement moves by the latest step alone: 0.4, not the 0.5 that both steps add up to.
    ASSERT_TRUE(mSkeleton->fApplyRefFrameDelta(placement));
    EXPECT_TRUE(placement.fTranslation().fEqual(tVec3f(0.4f, 0, 0), 1e-4f));
}

TEST_F(KeyFrameTrack, TheRootTurnTakesTheShortWayRound)
{
    // A root channel whose last key is the first negated: one rotation, but carried across the
    // loop end the previous pose comes back negated.
    fWriteSource("units/turn.anib", "pack\nskeleton units/chain.sklml\nanim turn length 1\nroot\n"
                                    "rot 0 0 0 0 1\nrot 10 0 0 0 -1\n");
    const tResourcePtr turn = fLoad("units/turn.anib");
    ASSERT_TRUE(turn->fIsLoaded());
    for (const char* fix : {"true", "false"})
    {
        // Runs the same step with the correction on and off, so both signs of the delta are
        // covered.
        const tScopedDevVar shortWay("Debug_Anim_KeyFrameTrack_FixRotationIssue", fix);
        mSkeleton->fClearTracks();
        mSkeleton->fPushTrack(fTrack(fAnim(turn, "turn"), 0.9f).fGetRawPtr());
        mSkeleton->fAnimate(0.2f);
        // A quaternion and its negative are the same rotation, so the size of w is 1 either way.
        // Only the sign tells whether the delta was turned to the short way round.
        const f32 w = mSkeleton->fRefFrameDelta().mRotation.w;
        EXPECT_NEAR(std::fabs(w), 1.0f, 1e-4f) << fix;
        EXPECT_EQ(w > 0.0f, std::string(fix) == "true") << fix;
    }
}

TEST_F(KeyFrameTrack, TracksAverageRetargetOrStayOutOfThePose)
{
    const tResourcePtr reach = fLoad("units/reach.anib");
    const tResourcePtr alien = fLoad("units/alien.anib");
    ASSERT_TRUE(reach->fIsLoaded() && alien->fIsLoaded());
    tPose pose;
    // One entry for each bone of the chain: root 0, spine 1, head 2.
    pose.fResetToIdentity(3);
    f32 accumulated = 0.0f;

    // Two tracks of weight 1 into one pose: the second blends by 1 / 2.
    const tRefCounterPtr<tKeyFrameTrack> up = fTrack(fAnim("up"));
    const tRefCounterPtr<tKeyFrameTrack> still = fTrack(fAnim("nod"));
    up->fEvaluate(pose, *mSkeleton, 1.0f, accumulated);
    // The sum of weights is now 2, so the spine goes half the way from up's 2 to the stride's 1,
    // which is 1.5.
    fTrack(fAnim("stride"))->fEvaluate(pose, *mSkeleton, 1.0f, accumulated);
    EXPECT_TRUE(pose.mBones[1].mPosition.fEqual(tVec3f(0, 1.5f, 0), 1e-4f));
    EXPECT_EQ(accumulated, 2.0f);

    // The rig's animation drives the head through the map, corrected by (0, 0, 5); its
    // unmapped bone writes nothing.
    pose.fSetIdentity();
    // The sum has to start over together with the pose; left at 2, the next track would blend in
    // by only 1 / 3.
    accumulated = 0.0f;
    const tRefCounterPtr<tKeyFrameTrack> mapped = fTrack(fAnim(reach, "reach"));
    // Called by hand because this track is evaluated without being pushed. Without the call its
    // map would stay null, which stands for the chain's own skeleton, and bone 0 would be written
    // to the root.
    mapped->fOnPushed(*mSkeleton);
    ASSERT_NE(mapped->fSkeletonMap(), nullptr);
    mapped->fEvaluate(pose, *mSkeleton, 1.0f, accumulated);
    EXPECT_TRUE(pose.mBones[2].mPosition.fEqual(tVec3f(1, 0, 5), 1e-4f));
    EXPECT_EQ(pose.mBones[1].mPosition, tVec3f(0, 0, 0));
    EXPECT_EQ(pose.mBones[0].mPosition, tVec3f(0, 0, 0));

    // An animation of a skeleton the chain has no map for counts its weight and writes nothing.
    const tRefCounterPtr<tKeyFrameTrack> foreign = fTrack(fAnim(alien, "wave"));
    foreign->fOnPushed(*mSkeleton);
    EXPECT_EQ(foreign->fSkeletonMap(), tKeyFrameTrack::fUnmappable());
    pose.fSetIdentity();
    accumulated = 0.0f;
    // Brings the sum to 1 without touching the pose, so the up track that follows gets 1 / 2 and
    // lifts the spine from 0 to 1 instead of 2.
    foreign->fEvaluate(pose, *mSkeleton, 1.0f, accumulated);
    up->fEvaluate(pose, *mSkeleton, 1.0f, accumulated);
    EXPECT_TRUE(pose.mBones[1].mPosition.fEqual(tVec3f(0, 1, 0), 1e-4f)) << "blended by 1 / 2 into nothing";
    // The sum becomes 3, so the spine moves a third of the way from 1 to 2, which is 4 / 3. The
    // foreign track after it raises the sum to 4 and leaves the pose as it is.
    up->fEvaluate(pose, *mSkeleton, 1.0f, accumulated);
    foreign->fEvaluate(pose, *mSkeleton, 1.0f, accumulated);
    EXPECT_TRUE(pose.mBones[1].mPosition.fEqual(tVec3f(0, 4.0f / 3.0f, 0), 1e-4f));

    // The skeleton's own animations need no map.
    still->fOnPushed(*mSkeleton);
    EXPECT_EQ(still->fSkeletonMap(), nullptr);
    std::ostringstream name;
    still->fDebugName(name, 0);
    EXPECT_EQ(name.str(), "nod.animl");
}

TEST_F(KeyFrameTrack, HistoryRecordsWhatWasPushedByValue)
{
    mSkeleton->fSetRecordHistory(true);
    tKeyFrameTrackDesc wave = tKeyFrameTrackDesc::fLooping(fAnim("wave"));
    for (u32 i = 0; i < 3; ++i)
    {
        // The wave is a partial animation, so a push keeps the records below it and the three add
        // up.
        wave.fPush(*mSkeleton);
    }
    EXPECT_EQ(mSkeleton->fHistory().fCount(), 3u);
    tKeyFrameTrackDesc full = tKeyFrameTrackDesc::fOneShot(fAnim("nod"));
    full.mTag = tStringPtr("nod");
    full.fPush(*mSkeleton);
    ASSERT_EQ(mSkeleton->fHistory().fCount(), 1u) << "a full push replaces what lay below";
    const tTrackSnapshot& record = mSkeleton->fHistory()[0];
    EXPECT_EQ(record.mKind, tTrackSnapshot::cKeyFrameTrack);
    EXPECT_EQ(record.mPackPath, tFilePathPtr("units/moves.anib"));
    // The animation is recorded as a pack path and an index; nod is the second one in cMoves.
    EXPECT_EQ(record.mAnimIndex, 1u);
    EXPECT_EQ(record.mDesc.mTag, tStringPtr("nod"));
    // The description left the range open; the record holds the 2 seconds the track's constructor
    // put there.
    EXPECT_EQ(record.mDesc.mMaxTime, 2.0f);
    EXPECT_EQ(record.mState[0], 0.0f) << "blend-in level";
    EXPECT_EQ(record.mState[2], 1.0f) << "time scale";

    // Kinds that cannot be recorded are left out, also among a blend track's children.
    mSkeleton->fPushTrack(
        tRefCounterPtr<tAnimTrack>(new AnimTest::tConstantTrack(fMoved(1), fInstantDesc())).fGetRawPtr());
    EXPECT_EQ(mSkeleton->fHistory().fCount(), 0u) << "a full push empties the history first";
    tAnimTrackList children;
    children.fPushBack(tAnimTrackPtr(fTrack(fAnim("up")).fGetRawPtr()));
    // This child cannot be recorded, so the blend track's record ends up with one child, up, at
    // index 2.
    children.fPushBack(tAnimTrackPtr(new AnimTest::tConstantTrack(fMoved(1), fInstantDesc())));
    mSkeleton->fPushTrack(
        tRefCounterPtr<tBlendTrack>(new tBlendTrack(children, fInstantDesc())).fGetRawPtr());
    ASSERT_EQ(mSkeleton->fHistory().fCount(), 1u);
    EXPECT_EQ(mSkeleton->fHistory()[0].mKind, tTrackSnapshot::cBlendTrack);
    ASSERT_EQ(mSkeleton->fHistory()[0].mChildren.fCount(), 1u);
    EXPECT_EQ(mSkeleton->fHistory()[0].mChildren[0].mAnimIndex, 2u);

    // At most ten records; switching off drops them.
    for (u32 i = 0; i < 12; ++i)
    {
        // Partial pushes do not empty the history, so with the blend track's record there would be
        // 13 entries without the limit.
        wave.fPush(*mSkeleton);
    }
    EXPECT_EQ(mSkeleton->fHistory().fCount(), 10u);
    mSkeleton->fSetRecordHistory(false);
    EXPECT_EQ(mSkeleton->fHistory().fCount(), 0u);
    wave.fPush(*mSkeleton);
    EXPECT_EQ(mSkeleton->fHistory().fCount(), 0u);
}

// A logic that animates a skeleton from its run-list callbacks.
class tAnimatedLogic : public tLogic
{
public:
    // Works on this logic's own tAnimatable only, so logics on different workers share no
    // animatable.
    void fAnimateMT(f32 dt) override { mAnimatable.fAnimate(dt); }
    void fMoveST(f32 dt) override { mAnimatable.fMove(dt); }
    tAnimatable* fAnimatable() override { return &mAnimatable; }
    tAnimatable mAnimatable;
};

// The skinning matrices of 100 skeletons after 20 ticks of a scene graph with that many workers.
std::vector<Math::tMat3f> fAnimateCrowd(const tResourcePtr& skeletonResource, const lip::tAnimPackFile& pack,
                                        s32 workers)
{
    constexpr u32 cCount = 100;
    tRefCounterPtr<tSceneGraph> sceneGraph(new tSceneGraph(new tLogicThreadPool(workers)));
    std::vector<tRefCounterPtr<tAnimatedLogic>> logics;
    for (u32 i = 0; i < cCount; ++i)
    {
        tRefCounterPtr<tAnimatedLogic> logic(new tAnimatedLogic());
        tRefCounterPtr<tAnimatedSkeleton> skeleton(new tAnimatedSkeleton(skeletonResource, nullptr));
        logic->mAnimatable.fSetSkeleton(skeleton.fGetRawPtr());
        logic->mAnimatable.fAddEventReceiver(logic.fGetRawPtr());
        tKeyFrameTrackDesc stride = tKeyFrameTrackDesc::fLooping(pack.fFind(tStringPtr("stride")));
        // Spreads the starts so that the skeletons hold different poses; with equal ones, mixed-up
        // results would go unnoticed.
        stride.mStartTime = 0.013f * static_cast<f32>(i);
        stride.fPush(*skeleton);
        tKeyFrameTrackDesc lean = tKeyFrameTrackDesc::fLooping(pack.fFind(tStringPtr("lean")));
        lean.mBlendScale = 0.5f;
        lean.fPush(*skeleton);
        logic->fSpawn(*sceneGraph);
        const u32 lists[] = {cRunListAnimateMT, cRunListMoveST};
        logic->fRunListsInsert(lists, 2);
        logics.push_back(logic);
    }
    for (u32 frame = 0; frame < 20; ++frame)
    {
        // Twenty ticks make about 0.67 s, well past the 0.2 s blend-in, so the matrices come from
        // tracks at their full weight.
        sceneGraph->fTick(1.0f / 30.0f);
    }
    std::vector<Math::tMat3f> matrices;
    for (const tRefCounterPtr<tAnimatedLogic>& logic : logics)
    {
        const tAnimatedSkeleton& skeleton = *fSkeletonOf(logic->mAnimatable);
        // Collected in the order of spawning, not of finishing, so the lists of two runs can be
        // compared entry by entry.
        matrices.insert(matrices.end(), skeleton.fBoneMatrices().begin(), skeleton.fBoneMatrices().end());
        logic->mAnimatable.fOnDelete();
        logic->fDeleteFromSceneGraph();
    }
    return matrices;
}

TEST_F(KeyFrameTrack, SkeletonsAnimateOnTheWorkersAsOnOneThread)
{
    const lip::tAnimPackFile& pack = *fLoadedAnimPackFile(mMoves.fGetRawPtr());
    const std::vector<Math::tMat3f> parallel = fAnimateCrowd(mChain, pack, 4);
    const std::vector<Math::tMat3f> serial = fAnimateCrowd(mChain, pack, 1);
    // 100 skeletons with 3 bones each.
    ASSERT_EQ(parallel.size(), 300u);
    ASSERT_EQ(serial.size(), parallel.size());
    // Compared bit for bit, without a tolerance: the number of workers may not even change the
    // rounding. Two crowds that never moved would pass too, hence the check that follows.
    EXPECT_EQ(std::memcmp(parallel.data(), serial.data(), parallel.size() * sizeof(Math::tMat3f)), 0);
    // The skeletons did move: the stride's spine sits one above the bind pose's.
    EXPECT_FALSE(parallel[1].fEqual(mSkeleton->fSkeletonFile()->mMasterBoneList[1].mRefPoseInv, 1e-3f));
}
} // namespace
} // namespace Ekr::Anim
