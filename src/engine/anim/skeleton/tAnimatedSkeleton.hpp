#pragma once

// The animation instance of one entity: its skeleton resource, the stack of tracks that animate
// it, the pose they produce, the bone matrices derived from it, the entities hung on its bones,
// the key-frame events of the current frame and the logics that listen to them (script class
// "Anim.Skeleton").
//
// Twice a frame its logic's animatable ticks it. The first step (a run-list worker; different
// skeletons in parallel, no lock) advances the tracks, weighs them, evaluates the pose from the
// topmost full track upward, composes object-space bone matrices, lets post tracks adjust them,
// turns them into skinning matrices (times the inverse bind poses) and computes where attached
// entities go. The second step (main thread) moves attached entities, drops tracks that a full
// track hides or whose weight reached 0, post-steps the post tracks and delivers the frame's
// events. Pushes and removals happen on the main thread.
//
// The root of the frame's pose is the reference-frame delta: the motion by which logics move
// and turn their entity (fApplyRefFrameDelta).

#include "engine/anim/skeleton/tKeyFrameEvent.hpp"
#include "engine/anim/tracks/tBlendTrack.hpp"
#include "engine/anim/tracks/tPose.hpp"
#include "engine/anim/tracks/tTrackSnapshot.hpp"
#include "engine/base/containers/tDynamicArray.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/physics/joints/tRagDollSkeleton.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "engine/scene/world/tSceneSkeleton.hpp"

namespace Ekr
{
class tAnimatable;
class tDebugDraw;
class tEntity;
class tResource;

namespace lip
{
struct tSkeletonFile;
} // namespace lip

namespace Anim
{
class tAnimatedSkeleton : public tSceneSkeleton, public tRagDollSkeleton
{
public:
    // History records kept at most.
    static constexpr u32 cMaxHistory = 10;

    // The pose and bone arrays take the bone count of the skeleton file when it is loaded (else
    // at the first evaluation after it has loaded).
    tAnimatedSkeleton(const tResourcePtr& skeletonResource, tEntity* owner);
    ~tAnimatedSkeleton() override;
    tAnimatedSkeleton(const tAnimatedSkeleton&) = delete;
    tAnimatedSkeleton& operator=(const tAnimatedSkeleton&) = delete;

    // The scene's side ---------------------------------------------------------------------------

    void fAnimate(f32 dt) override;
    void fPostAnimate(f32 dt) override;
    void fShutdown() override;
    void fAddListener(tLogic* logic) override;
    void fSetReferenceMatrices(const Math::tMat3f& skin, const Math::tMat3f& attachment) override;
    void fSetRecordHistory(bool on) override;
    // For each root child from the top down its name and text, then the post tracks.
    void fDebugText(std::ostream& out) const override;
    const tRagDollSkeleton* fRagDollSkeleton() const noexcept override { return this; }

    // The rag dolls' side: the skeleton file's bones, their bind poses and the skinning
    // matrices of the last evaluation (the identity for a bone not evaluated yet).
    u32 fBoneCount() const noexcept override;
    s32 fFindBone(const tStringPtr& name) const noexcept override;
    s32 fParent(s32 bone) const noexcept override;
    Math::tMat3f fBindPose(s32 bone) const noexcept override;
    Math::tMat3f fInverseBindPose(s32 bone) const noexcept override;
    Math::tMat3f fPoseMatrix(s32 bone) const noexcept override;

    // Both steps.
    void fTick(f32 dt);

    // Tracks (main thread) -------------------------------------------------------------------------

    // On top of the root's children; then the track's fOnPushed and the history record.
    void fPushTrack(tAnimTrack* track);
    // Just below the first root child from the bottom with the tag, else on top (unrecorded).
    void fPushTrackBeforeTag(tAnimTrack* track, const tStringPtr& tag);
    void fPushPostTrack(tAnimTrack* track);
    void fRemoveTrack(u32 index);
    void fRemovePostTrack(u32 index);
    void fClearTracks();
    // The first root child with the tag from the bottom (from the top), or null.
    tAnimTrackPtr fFindTrackWithTag(const tStringPtr& tag) const;
    tAnimTrackPtr fFindTopTrackWithTag(const tStringPtr& tag) const;
    void fRemoveTracksWithTag(const tStringPtr& tag);
    bool fHasTrackWithTag(const tStringPtr& tag) const;
    // Each root child with the tag blends out over as many seconds as its blend-out level (1
    // for one not blending out yet).
    void fBlendOutTracksWithTag(const tStringPtr& tag);
    void fClearPostTracks();

    tBlendTrack& fRootTrack() noexcept { return *mRootTrack; }
    const tBlendTrack& fRootTrack() const noexcept { return *mRootTrack; }
    const tAnimTrackList& fPostTracks() const noexcept { return mPostTracks; }

    // Pose and bones ------------------------------------------------------------------------------

    // Every bone matrix the identity; every attached entity back where it was attached.
    void fResetPose();
    // Applies the frame's root motion to a transform: rotation composed after the transform's,
    // scale per column, translation moved in the transform's frame. False (and the matrix
    // untouched) when the delta is all zero.
    bool fApplyRefFrameDelta(Math::tMat3f& matrix) const override;
    const Math::tPRSXformf& fRefFrameDelta() const noexcept { return mRefFrameDelta; }
    tPose& fPose() noexcept { return mPose; }
    const tPose& fPose() const noexcept { return mPose; }
    // Object-space matrices while evaluating, skinning matrices after.
    tDynamicArray<Math::tMat3f>& fBoneMatrices() noexcept { return mBoneMatrices; }
    const tDynamicArray<Math::tMat3f>& fBoneMatrices() const noexcept { return mBoneMatrices; }
    const Math::tMat3f& fSkinTransform() const noexcept { return mSkinTransform; }
    const Math::tVec3f& fSkinScale() const noexcept { return mSkinScale; }
    f32 fTimeScale() const noexcept { return mTimeScale; }
    void fSetTimeScale(f32 scale) noexcept { mTimeScale = scale; }

    tResource* fSkeletonResource() const noexcept { return mSkeletonResource.fGetRawPtr(); }
    // The loaded skeleton file, or null.
    const lip::tSkeletonFile* fSkeletonFile() const noexcept;
    tEntity* fOwner() const noexcept { return mOwner.fGetRawPtr(); }

    // Bone attachments (main thread) ------------------------------------------------------------

    // Hangs the entity on the named bone: relative to the bone's bind pose, or through the
    // attachment transform. A bone the skeleton does not have attaches nothing.
    void fAttachEntity(tEntity& entity, const tStringPtr& bone, bool boneRelative);
    void fDetachEntity(tEntity& entity, const tStringPtr& bone);
    void fDetachAll();
    u32 fAttachmentCount() const noexcept { return mAttachments.fCount(); }

    // Key-frame events ------------------------------------------------------------------------------

    void fRemoveListener(tLogic* logic);
    u32 fListenerCount() const noexcept { return mListeners.fCount(); }
    // Tracks post during the first step.
    void fPostEvent(const tKeyFrameEvent& event);
    const tGrowableArray<tKeyFrameEvent>& fEvents() const noexcept { return mEvents; }

    // History and seed ------------------------------------------------------------------------------

    bool fRecordsHistory() const noexcept { return mRecordHistory != 0; }
    const tGrowableArray<tTrackSnapshot>& fHistory() const noexcept { return mHistory; }
    tRandom& fRandomSeed() noexcept { return mRandom; }
    void fSetRandomSeed(u32 seed) noexcept { mRandom.fSetState(seed); }

    // The world-space bone frames: each bone's axes a quarter long and a line to each child.
    void fDebugDraw(tDebugDraw& geometry, const Math::tMat3f& world, const Math::tVec4f& colour) const;

private:
    struct tAttachment
    {
        Math::tMat3f mOffset;
        Math::tMat3f mSaved;
        Math::tMat3f mCurrent;
        tRefCounterPtr<tEntity> mEntity;
        u32 mBone;
    };

    void fEvaluate();
    void fSizeForFile(const lip::tSkeletonFile& file);
    void fDropHiddenTracks();
    void fDeliverEvents();
    void fRecordHistory(const tAnimTrack& track);

    tResourcePtr mSkeletonResource;
    tRefCounterPtr<tBlendTrack> mRootTrack;
    tAnimTrackList mPostTracks;
    Math::tPRSXformf mRefFrameDelta = Math::tPRSXformf::cIdentity;
    tPose mPose;
    tDynamicArray<Math::tMat3f> mBoneMatrices;
    Math::tMat3f mSkinTransform = Math::tMat3f::cIdentity;
    Math::tMat3f mAttachmentTransform = Math::tMat3f::cIdentity;
    Math::tVec3f mSkinScale = Math::tVec3f(1.0f, 1.0f, 1.0f);
    // Listening logics, each at most once; one that dies is dropped.
    tGrowableArray<tEntityWeakPtr> mListeners;
    tGrowableArray<tAttachment> mAttachments;
    tGrowableArray<tKeyFrameEvent> mEvents;
    f32 mTimeScale = 1.0f;
    tRefCounterPtr<tEntity> mOwner;
    u32 mRecordHistory = 0;
    tGrowableArray<tTrackSnapshot> mHistory;
    tRandom mRandom;
    // The delivery's copies of the listeners and events, kept for their storage: a receiver may
    // change either list while it is told.
    tGrowableArray<tEntityWeakPtr> mDeliveringTo;
    tGrowableArray<tKeyFrameEvent> mDelivering;
};

// The animatable's skeleton as the animated skeleton, or null.
tAnimatedSkeleton* fSkeletonOf(const tAnimatable& animatable) noexcept;
// What the animatable's skeleton maker does: a new animated skeleton of the resource, owned by
// the entity.
tRefCounterPtr<tSceneSkeleton> fMakeSkeleton(const tResourcePtr& skeletonResource, tEntity& entity);
// What the scene's bone-attach hook does: the entity on the named bone of the skeleton.
void fAttachEntityToBone(tEntity& entity, tSceneSkeleton& skeleton, const tStringPtr& bone,
                         bool boneRelative);
} // namespace Anim
} // namespace Ekr
