/*
 * Runs the per-frame life of an animated skeleton: tracks advance and blend into a pose, the pose
 * becomes bone matrices, and entities and listeners learn the outcome. fAnimate only computes and
 * stores results; fPostAnimate then acts on them, so it has to follow fAnimate in the same frame.
 * The bone matrices change meaning inside fEvaluate, from parent-relative to object space to
 * skinning matrices, and the code that reads them depends on that order. Child order in the root
 * track is the layering order, bottom first, which is why tracks are removed with ordered erases.
 */
#include "engine/anim/skeleton/tAnimatedSkeleton.hpp"

#include "engine/anim/files/tSkeletonFile.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/render/tDebugDraw.hpp"
#include "engine/scene/world/tAnimatable.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <cmath>
#include <ostream>

namespace Ekr::Anim
{
namespace
{
// Skips the evaluation of every skeleton: tracks still advance, poses and matrices stay.
tDevVarBool gDisableEvaluation("AnimatedSkeleton_DisableEvaluation", false);
// Logs every key-frame event as it is handed to a listener's entity.
tDevVarBool gLogKeyFrameEvents("Debug_Anim_LogKeyFrameEvents", false);

// Tolerance, per component, below which fApplyRefFrameDelta takes the delta as zero.
constexpr f32 cZeroDelta = 0.00001f;

bool fIsNearZero(f32 value) noexcept
{
    return std::fabs(value) <= cZeroDelta;
}

// A seed for a new skeleton's generator, drawn from the engine's objective generator.
u32 fNewSkeletonSeed() noexcept
{
    return tRandom::fSeedFromDraw(tRandom::fObjectiveRand().fFloatZeroToOne());
}

void fWriteTrackLines(std::ostream& out, const tAnimTrack& track)
{
    track.fDebugName(out, 1);
    track.fDebugText(out, 1);
}
} // namespace

// The root track is made here and never replaced, so the other methods use it without a null
// check. If the skeleton file is not loaded yet the arrays stay unsized, and fEvaluate sizes them
// later.
tAnimatedSkeleton::tAnimatedSkeleton(const tResourcePtr& skeletonResource, tEntity* owner)
    : mSkeletonResource(skeletonResource), mOwner(owner), mRandom(fNewSkeletonSeed())
{
    tAnimTrackList none;
    mRootTrack = new tBlendTrack(none, tAnimTrackDesc());
    if (const lip::tSkeletonFile* file = fSkeletonFile())
    {
        fSizeForFile(*file);
    }
}

tAnimatedSkeleton::~tAnimatedSkeleton() = default;

// Looked up on each call instead of being cached, since the file can become available after
// construction. Callers must handle null.
const lip::tSkeletonFile* tAnimatedSkeleton::fSkeletonFile() const noexcept
{
    return fLoadedSkeletonFile(mSkeletonResource.fGetRawPtr());
}

// Fills everything with the identity, so a bone read before its first evaluation gives a usable
// matrix.
void tAnimatedSkeleton::fSizeForFile(const lip::tSkeletonFile& file)
{
    const u32 count = file.fBoneCount();
    mPose.fResetToIdentity(count);
    mBoneMatrices.fDeleteArray();
    mBoneMatrices.fResize(count);
    for (Math::tMat3f& matrix : mBoneMatrices)
    {
        matrix = Math::tMat3f::cIdentity;
    }
}

// The skin matrix takes effect at the next evaluation, for existing attachments too. The
// attachment matrix is baked into an attachment's offset by fAttachEntity, so changing it affects
// later attachments only.
void tAnimatedSkeleton::fSetReferenceMatrices(const Math::tMat3f& skin, const Math::tMat3f& attachment)
{
    mSkinTransform = skin;
    mAttachmentTransform = attachment;
    mSkinScale = skin.fScale();
    fResetPose();
}

// ---- Steps ----

void tAnimatedSkeleton::fTick(f32 dt)
{
    fAnimate(dt);
    fPostAnimate(dt);
}

void tAnimatedSkeleton::fAnimate(f32 dt)
{
    // Events live for one frame: this must come before the tracks advance, because advancing posts
    // the new ones.
    mEvents.fSetCount(0);
    const f32 step = mTimeScale * dt;
    // A zero step, from a pause or a zero time scale, leaves the tracks where they are, but
    // blending and evaluation still run. With a scale of 0.5 and a dt of 0.02 the tracks advance
    // by 0.01.
    if (step != 0.0f)
    {
        mRootTrack->fAdvance(*this, step, 1.0f);
        for (const tAnimTrackPtr& track : mPostTracks)
        {
            track->fAdvance(*this, step, 1.0f);
        }
    }
    // Settles every blend track's cut and flags; the root's own kind is always full.
    f32 full = 0.0f, partial = 0.0f, additive = 0.0f;
    mRootTrack->fApplyBlend(full, partial, additive);
    mRootTrack->fSetFlags(mRootTrack->fFlags() & ~static_cast<u32>(ANIM_TRACK_PARTIAL | ANIM_TRACK_ADDITIVE));
    if (!gDisableEvaluation)
    {
        fEvaluate();
    }
}

void tAnimatedSkeleton::fEvaluate()
{
    const lip::tSkeletonFile* file = fSkeletonFile();
    if (file == nullptr)
    {
        return;
    }
    const u32 count = file->fBoneCount();
    // Catches a file that finished loading after construction, or one with a different bone count;
    // the loops below index both arrays up to count.
    if (mPose.fBoneCount() != count || mBoneMatrices.fCount() != count)
    {
        fSizeForFile(*file);
    }
    // Clears last frame's result so that nothing of it leaks into this frame's blend.
    mPose.fSetIdentity();
    f32 accumulated = 0.0f;
    mRootTrack->fEvaluate(mPose, *this, 1.0f, accumulated);

    // Keeps the root's motion for fApplyRefFrameDelta. Only the position is scaled, to match the
    // size at which the skin is shown: a root step of 0.5 along x with a skin scale of 2 becomes
    // 1.
    mRefFrameDelta = mPose.mRoot;
    mRefFrameDelta.mPosition =
        Math::tVec3f(mRefFrameDelta.mPosition.x * mSkinScale.x, mRefFrameDelta.mPosition.y * mSkinScale.y,
                     mRefFrameDelta.mPosition.z * mSkinScale.z);

    // Parent-relative matrices, then object space in evaluation order (parents first).
    for (u32 i = 0; i < count; ++i)
    {
        Math::tPRSXformf& bone = mPose.mBones[i];
        // Blending can leave a quaternion off unit length, which would put unwanted scale into the
        // matrix.
        bone.mRotation.fNormalizeSafe();
        bone.fToMatrix(mBoneMatrices[i]);
    }
    // Bone index order alone does not promise that parents come first. The traversal list does, so
    // the parent's matrix is already in object space when its child multiplies by it. A bone with
    // a negative parent keeps its own matrix.
    for (const u16 k : file->mPreOrderTraversal)
    {
        const s32 parent = file->mMasterBoneList[k].mParent;
        if (parent >= 0)
        {
            mBoneMatrices[k] = mBoneMatrices[static_cast<u32>(parent)] * mBoneMatrices[k];
        }
    }
    // Post tracks have to run here: the matrices are in object space now, and after the next loop
    // they no longer are.
    for (const tAnimTrackPtr& track : mPostTracks)
    {
        track->fPostEvaluate(*this);
    }
    for (u32 i = 0; i < count; ++i)
    {
        // From here on the matrices are skinning matrices: they carry a point from the bind pose
        // to the animated pose, so a bone standing in its bind pose ends up with the identity.
        mBoneMatrices[i] = mBoneMatrices[i] * file->mMasterBoneList[i].mRefPoseInv;
    }
    for (tAttachment& attachment : mAttachments)
    {
        // The index was looked up when the entity was attached, so it is checked against the bone
        // count of the file in use now.
        if (attachment.mBone < count)
        {
            // Only stored here. The entity itself is moved in fPostAnimate, since this step may
            // run on a worker.
            attachment.mCurrent = mSkinTransform * mBoneMatrices[attachment.mBone] * attachment.mOffset;
        }
    }
}

void tAnimatedSkeleton::fPostAnimate(f32 dt)
{
    // Written as negated comparisons so that a NaN also returns. With a zero or negative time
    // scale nothing is moved, dropped or delivered, and the next fAnimate discards the frame's
    // events.
    if (!(dt > 0.0f) || !(mTimeScale > 0.0f))
    {
        return;
    }
    // A receiver may let go of the skeleton while it is told.
    const tRefCounterPtr<tAnimatedSkeleton> keep(this);
    for (tAttachment& attachment : mAttachments)
    {
        attachment.mEntity->fSetParentRelativeXForm(attachment.mCurrent);
    }
    fDropHiddenTracks();
    // The count is read again on each pass and the pointer is copied, so a post track may be
    // removed during its own call and still live until that call returns.
    for (u32 i = 0; i < mPostTracks.fCount(); ++i)
    {
        const tAnimTrackPtr track = mPostTracks[i];
        track->fPostStep(dt, *this);
    }
    // Last, so that receivers see the entities already moved and the track list already trimmed.
    fDeliverEvents();
}

// Searches from the top for the first track that covers the rest. With a full walk, a full run at
// weight 1 and a partial wave on top, the wave is passed over, the run is found at index 1, and
// the walk is erased.
void tAnimatedSkeleton::fDropHiddenTracks()
{
    tAnimTrackList& children = mRootTrack->fChildren();
    // The topmost opaque child hides everything below it: full weight, full kind, and not
    // blending out.
    u32 opaque = 0;
    for (u32 i = children.fCount(); i-- > 0;)
    {
        const tAnimTrack& child = *children[i];
        if (child.fWeight() >= 1.0f && (child.fFlags() & (ANIM_TRACK_PARTIAL | ANIM_TRACK_ADDITIVE)) == 0 &&
            child.fBlendOutRate() == 0.0f)
        {
            opaque = i;
            break;
        }
    }
    // Zero means either that no opaque child was found or that it is already at the bottom;
    // neither case has anything to erase. Otherwise the index equals the number of tracks below
    // it.
    if (opaque > 0)
    {
        children.fEraseOrdered(0, opaque);
    }
    // An erase moves the next child into slot i, so i advances only when the child is kept.
    for (u32 i = 0; i < children.fCount();)
    {
        if (children[i]->fWeight() <= 0.0f)
        {
            children.fEraseOrdered(i);
        }
        else
        {
            ++i;
        }
    }
}

// Each listener receives all events in posting order before the next listener is served. Because
// the loops run over copies, a listener removed by a receiver still gets the rest of this frame's
// events while it is alive, and one added meanwhile starts with a later delivery.
void tAnimatedSkeleton::fDeliverEvents()
{
    if (mEvents.fCount() == 0 || mListeners.fCount() == 0)
    {
        return;
    }
    mDeliveringTo = mListeners;
    mDelivering = mEvents;
    for (const tEntityWeakPtr& listener : mDeliveringTo)
    {
        for (const tKeyFrameEvent& event : mDelivering)
        {
            // Checked before each event: a receiver may delete a listener.
            const tLogic* logic = listener.fGet();
            tEntity* entity = logic != nullptr ? logic->fOwnerEntity() : nullptr;
            if (entity == nullptr)
            {
                // Only this listener is given up; the outer loop goes on with the next.
                break;
            }
            const tLogicEvent logicEvent(static_cast<u32>(event.mEventId), new tKeyFrameEventContext(event));
            const bool handled = entity->fHandleLogicEvent(logicEvent);
            if (gLogKeyFrameEvents)
            {
                fLogRaw(LOG_GROUP_ANIMATION, "Key-frame event '%s' (type %u, %.3f s) to '%s': %s\n",
                        event.mTag.fCStr(), event.mType, static_cast<double>(event.mTime), entity->fGetName(),
                        handled ? "handled" : "not handled");
            }
        }
    }
    mDeliveringTo.fSetCount(0);
    mDelivering.fSetCount(0);
    // Listeners that died meanwhile leave the list.
    for (u32 i = 0; i < mListeners.fCount();)
    {
        if (mListeners[i].fIsNull())
        {
            mListeners.fEraseOrdered(i);
        }
        else
        {
            ++i;
        }
    }
}

// Lets go of the counted references that tie the skeleton to other objects, among them the one to
// its owner, which could otherwise keep the entity alive. The empty root track stays, so the track
// methods still work afterwards.
void tAnimatedSkeleton::fShutdown()
{
    mSkeletonResource.fRelease();
    mRootTrack->fChildren().fSetCount(0);
    mPostTracks.fSetCount(0);
    fDetachAll();
    mOwner.fRelease();
}

// ---- Tracks ----

void tAnimatedSkeleton::fPushTrack(tAnimTrack* track)
{
    if (track == nullptr)
    {
        return;
    }
    // Holds the track before anything else touches it, so it survives even if fOnPushed takes it
    // out of the list again. The history record comes after fOnPushed and so captures the state
    // that call leaves.
    const tAnimTrackPtr keep(track);
    mRootTrack->fChildren().fPushBack(keep);
    track->fOnPushed(*this);
    fRecordHistory(*track);
}

void tAnimatedSkeleton::fPushTrackBeforeTag(tAnimTrack* track, const tStringPtr& tag)
{
    if (track == nullptr)
    {
        return;
    }
    const tAnimTrackPtr keep(track);
    tAnimTrackList& children = mRootTrack->fChildren();
    // Starts at the end, so without a match the insert is an append. With tags idle, aim, aim and
    // a search for aim the new track goes in at index 1, above idle and below both aims.
    u32 at = children.fCount();
    for (u32 i = 0; i < children.fCount(); ++i)
    {
        if (children[i]->fTag() == tag)
        {
            at = i;
            break;
        }
    }
    children.fInsert(at, keep);
    track->fOnPushed(*this);
}

// Post tracks form a list of their own: they advance after the root, adjust the object-space
// matrices in fEvaluate and get fPostStep on the main thread, in push order each time. They are
// not part of the blend.
void tAnimatedSkeleton::fPushPostTrack(tAnimTrack* track)
{
    if (track == nullptr)
    {
        return;
    }
    const tAnimTrackPtr keep(track);
    mPostTracks.fPushBack(keep);
    track->fOnPushed(*this);
}

// The index counts from the bottom. One out of range is ignored, and a removal shifts the indices
// of the tracks above it.
void tAnimatedSkeleton::fRemoveTrack(u32 index)
{
    tAnimTrackList& children = mRootTrack->fChildren();
    if (index < children.fCount())
    {
        children.fEraseOrdered(index);
    }
}

void tAnimatedSkeleton::fRemovePostTrack(u32 index)
{
    if (index < mPostTracks.fCount())
    {
        mPostTracks.fEraseOrdered(index);
    }
}

void tAnimatedSkeleton::fClearTracks()
{
    mRootTrack->fChildren().fSetCount(0);
    mPostTracks.fSetCount(0);
}

tAnimTrackPtr tAnimatedSkeleton::fFindTrackWithTag(const tStringPtr& tag) const
{
    for (const tAnimTrackPtr& child : mRootTrack->fChildren())
    {
        if (child->fTag() == tag)
        {
            return child;
        }
    }
    return tAnimTrackPtr();
}

// When several tracks with the same tag were added by fPushTrack, this finds the newest and
// fFindTrackWithTag the oldest.
tAnimTrackPtr tAnimatedSkeleton::fFindTopTrackWithTag(const tStringPtr& tag) const
{
    const tAnimTrackList& children = mRootTrack->fChildren();
    for (u32 i = children.fCount(); i-- > 0;)
    {
        if (children[i]->fTag() == tag)
        {
            return children[i];
        }
    }
    return tAnimTrackPtr();
}

void tAnimatedSkeleton::fRemoveTracksWithTag(const tStringPtr& tag)
{
    tAnimTrackList& children = mRootTrack->fChildren();
    // Holding i still after an erase is what catches two neighbouring tracks with the same tag.
    for (u32 i = 0; i < children.fCount();)
    {
        if (children[i]->fTag() == tag)
        {
            children.fEraseOrdered(i);
        }
        else
        {
            ++i;
        }
    }
}

bool tAnimatedSkeleton::fHasTrackWithTag(const tStringPtr& tag) const
{
    return static_cast<bool>(fFindTrackWithTag(tag));
}

// The tracks stay in the list while they fade; fDropHiddenTracks removes them once their weight
// reaches 0. A track with a non-zero blend-out rate does not count as opaque there, so the tracks
// below it are kept to show through.
void tAnimatedSkeleton::fBlendOutTracksWithTag(const tStringPtr& tag)
{
    for (const tAnimTrackPtr& child : mRootTrack->fChildren())
    {
        if (child->fTag() == tag)
        {
            child->fBeginBlendOut(child->fBlendOutLevel());
        }
    }
}

void tAnimatedSkeleton::fClearPostTracks()
{
    mPostTracks.fSetCount(0);
}

// ---- History ----

void tAnimatedSkeleton::fSetRecordHistory(bool on)
{
    mRecordHistory = on ? 1 : 0;
    // Switching off frees the records, so a later switch on starts with an empty history.
    if (!on)
    {
        mHistory.fDeleteArray();
    }
}

// Reached from fPushTrack only: tracks inserted below a tag and post tracks leave no record.
void tAnimatedSkeleton::fRecordHistory(const tAnimTrack& track)
{
    if (mRecordHistory == 0 || mHistory.fCount() >= cMaxHistory)
    {
        return;
    }
    // A full track replaces whatever was recorded below it.
    if ((track.fFlags() & (ANIM_TRACK_PARTIAL | ANIM_TRACK_ADDITIVE)) == 0)
    {
        mHistory.fSetCount(0);
    }
    fCaptureTrack(mHistory, track);
}

// ---- Pose ----

void tAnimatedSkeleton::fResetPose()
{
    // The pose and the attachment list are left alone, so the next pair of steps with evaluation
    // on and time running puts the bones and entities back in motion.
    for (Math::tMat3f& matrix : mBoneMatrices)
    {
        matrix = Math::tMat3f::cIdentity;
    }
    for (tAttachment& attachment : mAttachments)
    {
        attachment.mEntity->fSetParentRelativeXForm(attachment.mSaved);
    }
}

// Splits the matrix into translation, scale and rotation, applies the delta to each and builds it
// again. Rotation w and scale are part of the zero test, so a delta with a scale of 1 takes the
// full path even when it moves nothing.
bool tAnimatedSkeleton::fApplyRefFrameDelta(Math::tMat3f& matrix) const
{
    const Math::tPRSXformf& d = mRefFrameDelta;
    if (fIsNearZero(d.mPosition.x) && fIsNearZero(d.mPosition.y) && fIsNearZero(d.mPosition.z) &&
        fIsNearZero(d.mRotation.x) && fIsNearZero(d.mRotation.y) && fIsNearZero(d.mRotation.z) &&
        fIsNearZero(d.mRotation.w) && fIsNearZero(d.mScale.x) && fIsNearZero(d.mScale.y) &&
        fIsNearZero(d.mScale.z))
    {
        return false;
    }
    // A copy, because the matrix is overwritten before the last line needs the original frame to
    // turn the delta's position.
    const Math::tMat3f old = matrix;
    const Math::tVec3f translation = matrix.fTranslation();
    const Math::tVec3f lengths = matrix.fScale();
    // The rotation of the matrix's basis with the scale taken out.
    Math::tMat3f basis = matrix;
    // An axis of length zero gets a factor of 0 instead of a division by zero; the normalise below
    // then has the identity to fall back on.
    basis.fScaleLocal(Math::tVec3f(lengths.x != 0.0f ? 1.0f / lengths.x : 0.0f,
                                   lengths.y != 0.0f ? 1.0f / lengths.y : 0.0f,
                                   lengths.z != 0.0f ? 1.0f / lengths.z : 0.0f));
    Math::tQuatf rotation(basis);
    rotation.fNormalizeSafe(Math::tQuatf::cIdentity);
    const Math::tQuatf turned = rotation * d.mRotation;
    turned.fToMatrix(matrix);
    matrix.fScaleLocal(Math::tVec3f(lengths.x * d.mScale.x, lengths.y * d.mScale.y, lengths.z * d.mScale.z));
    // The step is taken in the old frame: an unrotated transform at x = 10 with a scale of 2 and a
    // delta of 1 along x ends at x = 12.
    matrix.fSetTranslation(translation + old.fXformVector(d.mPosition));
    return true;
}

// ---- Attachments ----

void tAnimatedSkeleton::fAttachEntity(tEntity& entity, const tStringPtr& bone, bool boneRelative)
{
    const lip::tSkeletonFile* file = fSkeletonFile();
    const s32 index = file != nullptr ? file->fFindBoneIndex(bone) : -1;
    if (index < 0)
    {
        return;
    }
    const Math::tMat3f& relative = entity.fParentRelativeXForm();
    tAttachment* attachment = mAttachments.fEmplaceBack();
    if (attachment == nullptr)
    {
        return;
    }
    // fEvaluate multiplies the offset by a skinning matrix, which ends in the inverse bind pose.
    // Starting the offset with the bind pose cancels that, leaving the entity's transform relative
    // to the animated bone. The other form places the entity in the skeleton's bind-pose space,
    // from where it moves along with the bone.
    attachment->mOffset =
        (boneRelative ? file->mMasterBoneList[static_cast<u32>(index)].mRefPose : mAttachmentTransform) *
        relative;
    // What fDetachEntity, fDetachAll and fResetPose give back to the entity.
    attachment->mSaved = relative;
    attachment->mCurrent = relative;
    // A counted reference: an attached entity stays alive until it is detached.
    attachment->mEntity = &entity;
    attachment->mBone = static_cast<u32>(index);
}

void tAnimatedSkeleton::fDetachEntity(tEntity& entity, const tStringPtr& bone)
{
    const lip::tSkeletonFile* file = fSkeletonFile();
    // An unknown bone or an unloaded file gives -1, which matches no attachment, so nothing is
    // detached. If the entity hangs on the bone twice, only the first entry goes.
    const s32 index = file != nullptr ? file->fFindBoneIndex(bone) : -1;
    for (u32 i = 0; i < mAttachments.fCount(); ++i)
    {
        tAttachment& attachment = mAttachments[i];
        if (attachment.mEntity.fGetRawPtr() == &entity && static_cast<s32>(attachment.mBone) == index)
        {
            // Before the erase, which ends the record that holds the saved transform.
            attachment.mEntity->fSetParentRelativeXForm(attachment.mSaved);
            mAttachments.fErase(i);
            return;
        }
    }
}

void tAnimatedSkeleton::fDetachAll()
{
    for (tAttachment& attachment : mAttachments)
    {
        attachment.mEntity->fSetParentRelativeXForm(attachment.mSaved);
    }
    mAttachments.fSetCount(0);
}

// ---- Events ----

void tAnimatedSkeleton::fAddListener(tLogic* logic)
{
    if (logic == nullptr)
    {
        return;
    }
    // A logic listed twice would be handed every event twice.
    for (const tEntityWeakPtr& listener : mListeners)
    {
        if (listener.fGet() == logic)
        {
            return;
        }
    }
    mListeners.fPushBack(tEntityWeakPtr(logic));
}

void tAnimatedSkeleton::fRemoveListener(tLogic* logic)
{
    for (u32 i = 0; i < mListeners.fCount(); ++i)
    {
        if (mListeners[i].fGet() == logic)
        {
            mListeners.fEraseOrdered(i);
            return;
        }
    }
}

// An event posted after the frame's delivery is lost, since the next fAnimate clears the list
// first.
void tAnimatedSkeleton::fPostEvent(const tKeyFrameEvent& event)
{
    mEvents.fPushBack(event);
}

// ---- Debug ----

void tAnimatedSkeleton::fDebugText(std::ostream& out) const
{
    const tAnimTrackList& children = mRootTrack->fChildren();
    for (u32 i = children.fCount(); i-- > 0;)
    {
        fWriteTrackLines(out, *children[i]);
    }
    if (mPostTracks.fCount() != 0)
    {
        out << "Post Tracks: " << '\n';
        for (u32 i = mPostTracks.fCount(); i-- > 0;)
        {
            fWriteTrackLines(out, *mPostTracks[i]);
        }
    }
}

void tAnimatedSkeleton::fDebugDraw(tDebugDraw& geometry, const Math::tMat3f& world,
                                   const Math::tVec4f& colour) const
{
    const lip::tSkeletonFile* file = fSkeletonFile();
    // The frames below index the matrices by the file's bones, so the two counts must agree; they
    // differ until the first sizing.
    if (file == nullptr || file->mRoot < 0 || mBoneMatrices.fCount() != file->fBoneCount())
    {
        return;
    }
    // Multiplying by the bind pose undoes the inverse bind pose in the skinning matrix and gives
    // the bone's object-space frame. This holds only after fEvaluate has finished.
    const auto frame = [&](u32 bone)
    { return world * mBoneMatrices[bone] * file->mMasterBoneList[bone].mRefPose; };
    // The tree from the root, walked with a list of bones still to draw.
    tGrowableArray<u32> pending;
    tGrowableArray<u8> drawn;
    drawn.fSetCount(file->fBoneCount(), 0);
    pending.fPushBack(static_cast<u32>(file->mRoot));
    const Math::tVec4f axisColours[3] = {Math::tVec4f(1.0f, 0.0f, 0.0f, 1.0f),
                                         Math::tVec4f(0.0f, 1.0f, 0.0f, 1.0f),
                                         Math::tVec4f(0.0f, 0.0f, 1.0f, 1.0f)};
    while (pending.fCount() != 0)
    {
        const u32 bone = pending.fBack();
        pending.fSetCount(pending.fCount() - 1);
        // A bone reached twice is drawn once, which also ends the walk if the child lists form a
        // loop.
        if (drawn[bone] != 0)
        {
            continue;
        }
        drawn[bone] = 1;
        const Math::tMat3f matrix = frame(bone);
        const Math::tVec3f origin = matrix.fTranslation();
        const Math::tVec3f axes[3] = {matrix.fXAxis(), matrix.fYAxis(), matrix.fZAxis()};
        for (u32 a = 0; a < 3; ++a)
        {
            geometry.fAddLine(origin, origin + axes[a] * 0.25f, axisColours[a]);
        }
        for (const s32 child : file->mMasterBoneList[bone].mChildren)
        {
            geometry.fAddLine(origin, frame(static_cast<u32>(child)).fTranslation(), colour);
            pending.fPushBack(static_cast<u32>(child));
        }
    }
}

// The cast is unchecked and relies on there being no other kind of skeleton; a null pointer stays
// null through it.
tAnimatedSkeleton* fSkeletonOf(const tAnimatable& animatable) noexcept
{
    // The animation system makes every skeleton the scene holds.
    return static_cast<tAnimatedSkeleton*>(animatable.fSkeleton());
}

tRefCounterPtr<tSceneSkeleton> fMakeSkeleton(const tResourcePtr& skeletonResource, tEntity& entity)
{
    return tRefCounterPtr<tSceneSkeleton>(new tAnimatedSkeleton(skeletonResource, &entity));
}

// Makes the same unchecked assumption about the skeleton's type as fSkeletonOf.
void fAttachEntityToBone(tEntity& entity, tSceneSkeleton& skeleton, const tStringPtr& bone, bool boneRelative)
{
    static_cast<tAnimatedSkeleton&>(skeleton).fAttachEntity(entity, bone, boneRelative);
}

u32 tAnimatedSkeleton::fBoneCount() const noexcept
{
    const lip::tSkeletonFile* file = fSkeletonFile();
    return file != nullptr ? file->fBoneCount() : 0;
}

s32 tAnimatedSkeleton::fFindBone(const tStringPtr& name) const noexcept
{
    const lip::tSkeletonFile* file = fSkeletonFile();
    return file != nullptr ? file->fFindBoneIndex(name) : -1;
}

// A root bone's parent is negative as well, so the result alone does not tell a root from an
// invalid index.
s32 tAnimatedSkeleton::fParent(s32 bone) const noexcept
{
    const lip::tSkeletonFile* file = fSkeletonFile();
    if (file == nullptr || bone < 0 || static_cast<u32>(bone) >= file->fBoneCount())
    {
        return -1;
    }
    return file->mMasterBoneList[static_cast<u32>(bone)].mParent;
}

// The bind pose is in object space, not relative to the parent: fEvaluate applies its inverse to
// matrices that are already composed.
Math::tMat3f tAnimatedSkeleton::fBindPose(s32 bone) const noexcept
{
    const lip::tSkeletonFile* file = fSkeletonFile();
    if (file == nullptr || bone < 0 || static_cast<u32>(bone) >= file->fBoneCount())
    {
        return Math::tMat3f::cIdentity;
    }
    return file->mMasterBoneList[static_cast<u32>(bone)].mRefPose;
}

Math::tMat3f tAnimatedSkeleton::fInverseBindPose(s32 bone) const noexcept
{
    const lip::tSkeletonFile* file = fSkeletonFile();
    if (file == nullptr || bone < 0 || static_cast<u32>(bone) >= file->fBoneCount())
    {
        return Math::tMat3f::cIdentity;
    }
    return file->mMasterBoneList[static_cast<u32>(bone)].mRefPoseInv;
}

// Checks against the matrix array, not the file, so it needs no loaded file. Multiply the result
// by fBindPose to get the bone's object-space frame. While fAnimate runs, the array holds
// intermediate matrices, so read it only afterwards.
Math::tMat3f tAnimatedSkeleton::fPoseMatrix(s32 bone) const noexcept
{
    if (bone < 0 || static_cast<u32>(bone) >= mBoneMatrices.fCount())
    {
        return Math::tMat3f::cIdentity;
    }
    return mBoneMatrices[static_cast<u32>(bone)];
}
} // namespace Ekr::Anim
