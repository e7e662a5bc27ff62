/*
 * Plays one key-frame animation as a track of an animated skeleton: it blends sampled bones into a
 * pose, yields the root motion of a step and posts the events passed. A description is corrected
 * from the animation by fFixUp when the track is built; fOnPushed then decides whether bone
 * indices apply directly, through a skeleton map or not at all. fStep moves the reference pose on
 * and fEvaluate reads it, so the step has to come first for the root motion to belong to the
 * current time. Weights add up across tracks in the caller's running sum.
 */
#include "engine/anim/keyframe/tKeyFrameTrack.hpp"

#include "engine/anim/files/tAnimPackFile.hpp"
#include "engine/anim/files/tSkeletonFile.hpp"
#include "engine/anim/skeleton/tAnimatedSkeleton.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/lip/tLoadInPlaceResourceType.hpp"

#include <cmath>
#include <ostream>

namespace Ekr::Anim
{
namespace
{
// The root rotation between two steps taken the short way round.
tDevVarBool gFixRotationIssue("Debug_Anim_KeyFrameTrack_FixRotationIssue", true);

using lip::tKeyFrameAnimation;

tAnimTrackDesc fFixUp(const tKeyFrameTrackDesc& desc) noexcept
{
    tAnimTrackDesc fixed = desc;
    const tKeyFrameAnimation* animation = desc.mAnimation;
    if (animation == nullptr)
    {
        return fixed;
    }
    // A negative maximum time stands for the animation's own looping length.
    if (fixed.mMaxTime < 0.0f)
    {
        fixed.mMaxTime = animation->mLengthLooping;
    }
    if (animation->fIsPartial())
    {
        fixed.mFlags |= ANIM_TRACK_PARTIAL;
    }
    for (const tKeyFrameAnimation::tBone& bone : animation->mBones)
    {
        if (bone.fIsAdditive())
        {
            // One additive bone makes the whole track additive, and the partial flag is taken off
            // even if it was set just above.
            fixed.mFlags = (fixed.mFlags & ~static_cast<u32>(ANIM_TRACK_PARTIAL)) | ANIM_TRACK_ADDITIVE;
            break;
        }
    }
    return fixed;
}

// Works per component; b must have no zero component, or the result is infinite or NaN.
Math::tVec3f fDivide(const Math::tVec3f& a, const Math::tVec3f& b) noexcept
{
    return Math::tVec3f(a.x / b.x, a.y / b.y, a.z / b.z);
}

// The previous reference pose carried across a loop end: what lay between it and the end it
// left (`from`) is replayed from the end it came back at (`to`).
void fCarryAcross(Math::tPRSXformf& previous, const Math::tPRSXformf& to,
                  const Math::tPRSXformf& from) noexcept
{
    // Example going forward: the channel runs from 0 to 10 and previous is 9. It becomes 0 - (10 -
    // 9) = -1, so a current value of 0.5 gives a step of 1.5 instead of -8.5.
    previous.mPosition = to.mPosition - (from.mPosition - previous.mPosition);
    previous.mRotation = to.mRotation * (from.mRotation * previous.mRotation.fInverse()).fInverse();
    previous.mScale = fDivide(to.mScale, fDivide(from.mScale, previous.mScale));
}
} // namespace

// ---- Description ----

tKeyFrameTrackDesc tKeyFrameTrackDesc::fLooping(const lip::tKeyFrameAnimation* animation) noexcept
{
    tKeyFrameTrackDesc desc(animation);
    desc.mBlendIn = 0.2f;
    desc.mBlendOut = 0.0f;
    return desc;
}

tKeyFrameTrackDesc tKeyFrameTrackDesc::fOneShot(const lip::tKeyFrameAnimation* animation) noexcept
{
    tKeyFrameTrackDesc desc = fLooping(animation);
    desc.mFlags |= ANIM_TRACK_CLAMP_TIME;
    return desc;
}

tKeyFrameTrackDesc tKeyFrameTrackDesc::fOneShotPartial(const lip::tKeyFrameAnimation* animation) noexcept
{
    tKeyFrameTrackDesc desc = fOneShot(animation);
    desc.mBlendOut = 0.2f;
    return desc;
}

void tKeyFrameTrackDesc::fResumeTime(const tAnimatedSkeleton& skeleton) noexcept
{
    if ((mFlags & ANIM_TRACK_RESUME_TIME) != 0)
    {
        mStartTime = tKeyFrameTrack::fCurrentTimeOfTrack(mAnimation, skeleton);
    }
}

void tKeyFrameTrackDesc::fPush(tAnimatedSkeleton& skeleton)
{
    if (mAnimation == nullptr)
    {
        return;
    }
    // Has to run before the track is built, since the constructor takes its values from this
    // description.
    fResumeTime(skeleton);
    // This reference keeps the new track alive during the push and lets go of it on return.
    const tRefCounterPtr<tKeyFrameTrack> track(new tKeyFrameTrack(*this));
    skeleton.fPushTrack(track.fGetRawPtr());
}

void tKeyFrameTrackDesc::fPushBeforeTag(tAnimatedSkeleton& skeleton, const tStringPtr& tag)
{
    if (mAnimation == nullptr)
    {
        return;
    }
    fResumeTime(skeleton);
    const tRefCounterPtr<tKeyFrameTrack> track(new tKeyFrameTrack(*this));
    skeleton.fPushTrackBeforeTag(track.fGetRawPtr(), tag);
}

f32 tKeyFrameTrackDesc::fScaledOneShotLength() const noexcept
{
    return mAnimation != nullptr ? mAnimation->mLengthLooping / mTimeScale : 0.0f;
}

// ---- Track ----

tKeyFrameTrack::tKeyFrameTrack(const tKeyFrameTrackDesc& desc)
    : tAnimTrack(fFixUp(desc)), mAnimation(desc.mAnimation)
{
    if (mAnimation != nullptr && mAnimation->fHasReferenceFrameMotion())
    {
        // A track that starts part-way samples the reference channel there; otherwise its first
        // step would include the motion from the first key to the start time.
        if (mTime != 0.0f)
        {
            tKeyFrameAnimation::fSampleBone(mCurrentRef, fRatio(), mAnimation->mReferenceFrame);
        }
        else
        {
            mAnimation->mReferenceFrame.fFirstKeyPose(mCurrentRef);
        }
    }
}

Rtti::tClassId tKeyFrameTrack::fClassId() noexcept
{
    static const Rtti::tClassId id = Rtti::fNewRunTimeClassId();
    return id;
}

tAnimTrack* tKeyFrameTrack::fQueryDerived(Rtti::tClassId id) noexcept
{
    return id == fClassId() ? this : tAnimTrack::fQueryDerived(id);
}

const lip::tSkeletonMap* tKeyFrameTrack::fUnmappable() noexcept
{
    // The address of a private byte serves as a marker distinct from null and from any real map.
    // It may be compared but never dereferenced; fEvaluate returns before using it.
    static const char sMark = 0;
    return reinterpret_cast<const lip::tSkeletonMap*>(&sMark);
}

f32 tKeyFrameTrack::fCurrentTimeOfTrack(const lip::tKeyFrameAnimation* animation,
                                        const tAnimatedSkeleton& skeleton)
{
    // Looks at the root's direct children only, last to first, so when the same animation plays
    // twice the later entry supplies the time. No match gives 0.
    const tAnimTrackList& children = skeleton.fRootTrack().fChildren();
    for (u32 i = children.fCount(); i-- > 0;)
    {
        const tKeyFrameTrack* track = fTrackCast<tKeyFrameTrack>(children[i].fGetRawPtr());
        if (track != nullptr && track->mAnimation == animation)
        {
            return track->fTime();
        }
    }
    return 0.0f;
}

void tKeyFrameTrack::fOnPushed(tAnimatedSkeleton& skeleton)
{
    // Null means that bone indices are used as they are; it stays so when both skeletons have the
    // same id.
    mSkeletonMap = nullptr;
    const lip::tAnimPackFile* pack = mAnimation != nullptr ? mAnimation->mPackFile.get() : nullptr;
    const tResource* source = pack != nullptr ? pack->fSkeletonResource() : nullptr;
    const tResource* target = skeleton.fSkeletonResource();
    // A pack that names no skeleton plays on any.
    if (source == nullptr || (target != nullptr && target->fId() == source->fId()))
    {
        return;
    }
    const lip::tSkeletonFile* file = fLoadedSkeletonFile(target);
    const lip::tSkeletonMap* map =
        file != nullptr ? file->fFindSkeletonMap(tStringPtr(source->fId().mPath.fView())) : nullptr;
    mSkeletonMap = map != nullptr ? map : fUnmappable();
}

void tKeyFrameTrack::fReset()
{
    // Goes back to the first key without touching mPreviousRef, which the next fStep overwrites.
    if (mAnimation != nullptr && mAnimation->fHasReferenceFrameMotion())
    {
        mAnimation->mReferenceFrame.fFirstKeyPose(mCurrentRef);
    }
    tAnimTrack::fReset();
}

Math::tPRSXformf tKeyFrameTrack::fReferenceDelta() const noexcept
{
    Math::tPRSXformf delta = Math::tPRSXformf::cIdentity;
    delta.mPosition = mCurrentRef.mPosition - mPreviousRef.mPosition;
    delta.mRotation = mCurrentRef.mRotation * mPreviousRef.mRotation.fInverse();
    delta.mScale = fDivide(mCurrentRef.mScale, mPreviousRef.mScale);
    if (gFixRotationIssue)
    {
        // Replaces the rotation above with one rebuilt from axis and angle. atan2 of a
        // non-negative length gives 0 to 180 degrees, doubled 0 to 360; 350 degrees becomes -10,
        // the same turn the short way.
        Math::tQuatf q = mPreviousRef.mRotation.fInverse() * mCurrentRef.mRotation;
        q.fNormalizeSafe();
        Math::tVec3f axis = q.fVector();
        const f32 length = axis.fLength();
        // With almost no axis the sine below is near 0 as well, so the axis can stay unnormalised
        // and the division by zero is avoided.
        if (!Math::fIsNearZero(length))
        {
            axis = axis / length;
        }
        f32 angle = 2.0f * std::atan2(length, q.w);
        if (angle > Math::cPi)
        {
            angle -= Math::c2Pi;
        }
        else if (angle < -Math::cPi)
        {
            angle += Math::c2Pi;
        }
        const f32 s = std::sin(angle / 2.0f);
        delta.mRotation = Math::tQuatf(axis.x * s, axis.y * s, axis.z * s, std::cos(angle / 2.0f));
    }
    // The motion in the frame the reference channel has now.
    delta.mPosition = mCurrentRef.mRotation.fInverse().fRotate(delta.mPosition);
    return delta;
}

void tKeyFrameTrack::fEvaluate(tPose& pose, tAnimatedSkeleton&, f32 weight, f32& accumulated)
{
    const f32 w = fWeight() * weight;
    if (w <= 0.0f)
    {
        return;
    }
    // Counted before the early return: a track that writes nothing still holds its share. If it
    // came first, the next one of equal weight gets f = 0.5, not 1.
    accumulated += w;
    if (mSkeletonMap == fUnmappable() || mAnimation == nullptr)
    {
        return;
    }
    // Running weighted mean: weights 1, 1 and 2 give f = 1, 0.5 and 0.5, which leaves shares of
    // 1/4, 1/4 and 1/2. The first contributor replaces what the pose held.
    const f32 f = w / accumulated;
    if (mAnimation->fHasReferenceFrameMotion())
    {
        const Math::tPRSXformf delta = fReferenceDelta();
        pose.mRoot = f >= 1.0f ? delta : Math::tPRSXformf::fBlendLinear(pose.mRoot, delta, f);
    }
    const f32 ratio = fRatio();
    const bool additive = (fFlags() & ANIM_TRACK_ADDITIVE) != 0;
    const u32 boneCount = pose.fBoneCount();
    for (const tKeyFrameAnimation::tBone& bone : mAnimation->mBones)
    {
        u32 target = bone.mMasterBoneIndex;
        const Math::tPRSXformf* correction = nullptr;
        if (mSkeletonMap != nullptr)
        {
            if (target >= mSkeletonMap->mSrc2TgtBones.fCount())
            {
                continue;
            }
            const lip::tSkeletonMap::tBoneMap& entry = mSkeletonMap->mSrc2TgtBones[target];
            target = entry.mTargetBoneIndex;
            if (entry.mSrc2TgtXformIndex != lip::tSkeletonMap::cNone)
            {
                correction = &mSkeletonMap->mSrc2TgtXforms[entry.mSrc2TgtXformIndex];
            }
        }
        // A bone the posed skeleton lacks (or an unmapped one) is not written.
        if (target >= boneCount)
        {
            continue;
        }
        Math::tPRSXformf sample = Math::tPRSXformf::cIdentity;
        if (additive)
        {
            // The map's correction is not applied to additive samples. They go into the pose
            // through the same blend as the others; nothing is summed here.
            tKeyFrameAnimation::fSampleBoneAdditive(sample, ratio, bone);
        }
        else
        {
            tKeyFrameAnimation::fSampleBoneMapped(sample, ratio, bone, correction);
        }
        Math::tPRSXformf& destination = pose.mBones[target];
        destination = f >= 1.0f ? sample : Math::tPRSXformf::fBlendSlerp(destination, sample, f);
    }
}

void tKeyFrameTrack::fStep(tAnimatedSkeleton& skeleton, f32, s32 wrap, f32 parentWeight)
{
    const f32 weight = fWeight() * parentWeight;
    if (mAnimation == nullptr)
    {
        return;
    }
    if (mAnimation->fHasReferenceFrameMotion())
    {
        // Saved before the new sample overwrites it. This runs at zero weight too, so the
        // reference is up to date when the weight comes back.
        mPreviousRef = mCurrentRef;
        tKeyFrameAnimation::fSampleBone(mCurrentRef, fRatio(), mAnimation->mReferenceFrame);
        if (wrap != 0)
        {
            Math::tPRSXformf first, last;
            mAnimation->mReferenceFrame.fFirstKeyPose(first);
            mAnimation->mReferenceFrame.fLastKeyPose(last);
            if (wrap > 0)
            {
                // Forward past the end, the previous pose moves from near the last key to just
                // before the first; backwards is the mirror case.
                fCarryAcross(mPreviousRef, first, last);
            }
            else
            {
                fCarryAcross(mPreviousRef, last, first);
            }
        }
    }
    if (weight > 0.0f && mFireEvents != 0)
    {
        fFireEvents(skeleton, wrap, weight);
    }
}

void tKeyFrameTrack::fFireEvents(tAnimatedSkeleton& skeleton, s32 wrap, f32 weight) const
{
    const f32 from = mPreviousTime;
    const f32 to = mTime;
    const f32 end = mDesc.mMaxTime;
    // Events are posted in the order of mEvents, so on a loop one after the start can come before
    // one near the end.
    for (const tKeyFrameAnimation::tKeyFrameEvent& event : mAnimation->mEvents)
    {
        const f32 t = event.mTime;
        // Half-open spans let consecutive steps share a border without firing an event twice. With
        // end = 1, from = 0.9 and to = 0.2, events at 0.95 and 0.1 fire and one at 0.5 does not.
        const bool crossed =
            wrap == 0 ? (from <= t && t < to) : ((from <= t && t < end) || (0.0f <= t && t < to));
        if (!crossed)
        {
            continue;
        }
        tKeyFrameEvent posted;
        posted.mTime = t;
        posted.mWeight = weight;
        posted.mEventId = fKeyFrameEventId();
        posted.mTag = tStringPtr::fShareId(event.fTagId());
        posted.mType = event.mEventTypeCppValue;
        skeleton.fPostEvent(posted);
    }
}

void tKeyFrameTrack::fDebugName(std::ostream& out, u32 indent) const
{
    std::string name;
    if (mAnimation != nullptr && mAnimation->fNameId() != 0)
    {
        name = tStringPtr::fShareId(mAnimation->fNameId()).fView();
    }
    name += ".animl";
    fWriteDebugName(out, indent, name);
}

void tKeyFrameTrack::fCapture(tGrowableArray<tTrackSnapshot>& list) const
{
    tTrackSnapshot* record = fAppendSnapshot(list, *this, tTrackSnapshot::cKeyFrameTrack);
    // From here the record is filled as far as the data goes: without a pack both path and index
    // are left alone, without an owning resource just the path.
    if (record == nullptr || mAnimation == nullptr)
    {
        return;
    }
    const lip::tAnimPackFile* pack = mAnimation->mPackFile.get();
    if (pack == nullptr)
    {
        return;
    }
    if (const tResource* resource = fOwnerResource(pack->base))
    {
        record->mPackPath = resource->fId().mPath;
    }
    record->mAnimIndex = static_cast<u8>(pack->fIndexOfAnim(mAnimation));
}
} // namespace Ekr::Anim
