#pragma once

// The base of every piece of animation that acts on a skeleton. A track runs a time through its
// range (wrapping, or clamped for one-shots), blends in at its start and out at its end, and
// reports a weight; the skeleton advances it, gathers the weights and has it write a pose.
// Ordinary tracks are children of the skeleton's root blend track, post tracks (IK, rag doll)
// sit in a list of their own.
//
// Weights come in three kinds: full, partial and additive (the track's flags say which). Tracks
// write a pose as a running weighted average: each contributor adds its weight w to the weight
// accumulated so far and blends itself in with the factor w / accumulated.
//
// A track belongs to one skeleton and is touched by one thread at a time: its count is plain.

#include "engine/anim/tracks/tAnimTrackDesc.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/rtti/tClassId.hpp"

#include <iosfwd>
#include <string_view>

namespace Ekr::Anim
{
class tAnimatedSkeleton;
class tPose;
struct tTrackSnapshot;

class tAnimTrack : public tRefCounter
{
public:
    // An unbounded MaxTime (a negative one) is stored as this.
    static constexpr f32 cUnboundedMaxTime = 1e10f;
    // Below this a time step neither moves a clamped track to its end nor wraps it by itself.
    static constexpr f32 cMinTimeStep = 0.00001f;

    explicit tAnimTrack(const tAnimTrackDesc& desc);
    ~tAnimTrack() override = default;
    tAnimTrack(const tAnimTrack&) = delete;
    tAnimTrack& operator=(const tAnimTrack&) = delete;

    // The class id of the track kind; each kind answers its own and its bases'.
    static Rtti::tClassId fClassId() noexcept;
    virtual tAnimTrack* fQueryDerived(Rtti::tClassId id) noexcept;

    // Adds the effective weight to the accumulator of the track's kind: additive to the third,
    // partial to the second, full to the first.
    virtual void fApplyBlend(f32& full, f32& partial, f32& additive);
    // Writes the track into the pose with the weight the parent grants; `accumulated` is shared
    // by every track evaluated into the same pose. The base writes nothing.
    virtual void fEvaluate(tPose& pose, tAnimatedSkeleton& skeleton, f32 weight, f32& accumulated);
    // Post tracks, after the skeleton composed its object-space bone matrices.
    virtual void fPostEvaluate(tAnimatedSkeleton&) {}
    // Post tracks, in the skeleton's second step.
    virtual void fPostStep(f32, tAnimatedSkeleton&) {}
    // Right after the track is pushed on a skeleton.
    virtual void fOnPushed(tAnimatedSkeleton&) {}
    // Back to the start: time, end state and both blend levels; the blend itself stays until
    // the next advance.
    virtual void fReset();
    virtual bool fIsActive() const;
    // The indentation (four blanks a level), the kind's name and " - tag" when tagged.
    virtual void fDebugName(std::ostream& out, u32 indent) const;
    // Time, time scale, blend and ratio in fixed notation, ending the line.
    virtual void fDebugText(std::ostream& out, u32 indent) const;
    // What a track kind does once its time has moved: `dt` already carries the track's time
    // scale, `wrap` is +1 (wrapped forwards), -1 (backwards) or 0.
    virtual void fStep(tAnimatedSkeleton&, f32, s32, f32) {}
    // Appends a snapshot of the track to the list; kinds that cannot be recorded append
    // nothing.
    virtual void fCapture(tGrowableArray<tTrackSnapshot>&) const {}

    // Moves the time and the blend, then steps the track kind.
    void fAdvance(tAnimatedSkeleton& skeleton, f32 dt, f32 parentWeight);
    // Starts a blend-out now; 0 seconds or less take the weight to 0 at the next advance.
    void fBeginBlendOut(f32 seconds) noexcept;

    f32 fTime() const noexcept { return mTime; }
    f32 fPreviousTime() const noexcept { return mPreviousTime; }
    f32 fBlend() const noexcept { return mBlend; }
    // Blend scale x blend.
    f32 fWeight() const noexcept { return mBlendScale * mBlend; }
    f32 fBlendInLevel() const noexcept { return mBlendInLevel; }
    f32 fBlendOutLevel() const noexcept { return mBlendOutLevel; }
    f32 fBlendOutRate() const noexcept { return mBlendOutRate; }
    f32 fTimeScale() const noexcept { return mTimeScale; }
    void fSetTimeScale(f32 scale) noexcept { mTimeScale = scale; }
    f32 fBlendScale() const noexcept { return mBlendScale; }
    void fSetBlendScale(f32 scale) noexcept { mBlendScale = scale; }
    bool fReachedEnd() const noexcept { return mReachedEnd != 0; }
    bool fEndReported() const noexcept { return mEndReported != 0; }
    void fSetEndReported() noexcept { mEndReported = 1; }
    u32 fFlags() const noexcept { return mDesc.mFlags; }
    void fSetFlags(u32 flags) noexcept { mDesc.mFlags = flags; }
    const tStringPtr& fTag() const noexcept { return mDesc.mTag; }
    // The descriptor the track was made from, MaxTime already made finite.
    const tAnimTrackDesc& fDesc() const noexcept { return mDesc; }
    // Time / (MaxTime - MinTime); 0 for an empty range.
    f32 fRatio() const noexcept;

protected:
    // The reset of the base alone (construction uses it).
    void fResetBase() noexcept;
    // The time clamped into the range, or wrapped into it.
    void fClampOrWrap() noexcept;
    // Moves the time by the step and returns the wrap signal.
    s32 fMoveTime(f32 step) noexcept;
    // The indentation, the kind's name and " - tag" when the tag is set and not empty.
    void fWriteDebugName(std::ostream& out, u32 indent, std::string_view name) const;

    f32 mTime = 0.0f;
    f32 mPreviousTime = 0.0f;
    f32 mBlendInRate = 0.0f;
    f32 mBlendOutRate = 0.0f;
    f32 mBlend = 0.0f;
    u32 mReachedEnd = 0;
    u32 mEndReported = 1;
    tAnimTrackDesc mDesc;
    f32 mBlendInLevel = 0.0f;
    f32 mBlendOutLevel = 0.0f;
    f32 mTimeScale = 1.0f;
    f32 mBlendScale = 1.0f;
};

// The track as kind T when it answers T's class id, else null.
template <class T>
T* fTrackCast(tAnimTrack* track) noexcept
{
    return track != nullptr && track->fQueryDerived(T::fClassId()) != nullptr ? static_cast<T*>(track)
                                                                              : nullptr;
}
template <class T>
const T* fTrackCast(const tAnimTrack* track) noexcept
{
    return fTrackCast<T>(const_cast<tAnimTrack*>(track));
}
} // namespace Ekr::Anim
