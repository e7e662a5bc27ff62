#pragma once

// The track that plays one key-frame animation on a skeleton. Each frame it advances its time,
// moves its reference-frame channel (the motion of the whole character, carried across loop
// ends), posts the key-frame events its time passed, and blends every bone it animates into
// the pose, retargeting through a skeleton map when the animation was made for another
// skeleton. Scripts describe such tracks with "Anim.KeyFrameTrack" and push them.
//
// The track holds its animation by plain pointer: whoever pushes it keeps the animation's pack
// loaded while it plays.

#include "engine/anim/tracks/tAnimTrack.hpp"
#include "engine/math/tPRSXform.hpp"

namespace Ekr
{
namespace lip
{
struct tKeyFrameAnimation;
struct tSkeletonMap;
} // namespace lip

namespace Anim
{
class tKeyFrameTrackDesc : public tAnimTrackDesc
{
public:
    tKeyFrameTrackDesc() noexcept = default;
    explicit tKeyFrameTrackDesc(const lip::tKeyFrameAnimation* animation) noexcept : mAnimation(animation) {}

    // Descriptions of the usual kinds: looping (BlendIn 0.2, no blend-out), one-shot (clamped)
    // and partial one-shot (clamped, BlendOut 0.2).
    static tKeyFrameTrackDesc fLooping(const lip::tKeyFrameAnimation* animation) noexcept;
    static tKeyFrameTrackDesc fOneShot(const lip::tKeyFrameAnimation* animation) noexcept;
    static tKeyFrameTrackDesc fOneShotPartial(const lip::tKeyFrameAnimation* animation) noexcept;

    // With ANIM_TRACK_RESUME_TIME the start time becomes that of the topmost track of the same
    // animation on the skeleton (0 with none); the description keeps the changed start time.
    void fResumeTime(const tAnimatedSkeleton& skeleton) noexcept;
    // A track of the description on top of the skeleton (nothing without an animation).
    void fPush(tAnimatedSkeleton& skeleton);
    // The same, below the first track with the tag.
    void fPushBeforeTag(tAnimatedSkeleton& skeleton, const tStringPtr& tag);
    // The animation's loop length over the time scale; 0 without an animation.
    f32 fScaledOneShotLength() const noexcept;

    // Not owned.
    const lip::tKeyFrameAnimation* mAnimation = nullptr;
};

class tKeyFrameTrack : public tAnimTrack
{
public:
    // The description fixed up: an unbounded range becomes the animation's loop length, a
    // partial animation makes the track partial, one with an additive bone makes it additive.
    explicit tKeyFrameTrack(const tKeyFrameTrackDesc& desc);

    static Rtti::tClassId fClassId() noexcept;
    tAnimTrack* fQueryDerived(Rtti::tClassId id) noexcept override;

    void fEvaluate(tPose& pose, tAnimatedSkeleton& skeleton, f32 weight, f32& accumulated) override;
    // Settles the skeleton map: none for the animation's own skeleton, the target skeleton's
    // map of the animation's skeleton, or the unmappable mark when it has none.
    void fOnPushed(tAnimatedSkeleton& skeleton) override;
    void fReset() override;
    void fDebugName(std::ostream& out, u32 indent) const override;
    void fStep(tAnimatedSkeleton& skeleton, f32 dt, s32 wrap, f32 parentWeight) override;
    void fCapture(tGrowableArray<tTrackSnapshot>& list) const override;

    // The time of the topmost key-frame track among the root's children that plays the
    // animation; 0 when there is none.
    static f32 fCurrentTimeOfTrack(const lip::tKeyFrameAnimation* animation,
                                   const tAnimatedSkeleton& skeleton);
    // What an animation made for another skeleton, which the target has no map for, gets in place
    // of a map: the track counts its weight but writes nothing. Never read through.
    static const lip::tSkeletonMap* fUnmappable() noexcept;

    const lip::tKeyFrameAnimation* fAnimation() const noexcept { return mAnimation; }
    const lip::tSkeletonMap* fSkeletonMap() const noexcept { return mSkeletonMap; }
    const Math::tPRSXformf& fCurrentReferencePose() const noexcept { return mCurrentRef; }
    const Math::tPRSXformf& fPreviousReferencePose() const noexcept { return mPreviousRef; }
    void fSetFireEvents(bool fire) noexcept { mFireEvents = fire ? 1 : 0; }

private:
    void fFireEvents(tAnimatedSkeleton& skeleton, s32 wrap, f32 weight) const;
    // The reference-frame channel's root motion since the previous step.
    Math::tPRSXformf fReferenceDelta() const noexcept;

    const lip::tKeyFrameAnimation* mAnimation;
    Math::tPRSXformf mCurrentRef = Math::tPRSXformf::cIdentity;
    Math::tPRSXformf mPreviousRef = Math::tPRSXformf::cIdentity;
    const lip::tSkeletonMap* mSkeletonMap = nullptr;
    u32 mFireEvents = 1;
};
} // namespace Anim
} // namespace Ekr
