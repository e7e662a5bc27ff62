#pragma once

// What a track is made from: its blend-in and blend-out times, playback speed, weight, time
// range, start time, flags and tag. Scripts build descriptors as "Anim.AnimTrackDesc" and push
// tracks with them; each track keeps a copy of its own.

#include "engine/base/core/Types.hpp"
#include "engine/base/text/tStringPtr.hpp"

namespace Ekr::Anim
{
// Track flags, kept in the descriptor and changed in the track at run time.
enum tAnimTrackFlags : u32
{
    // The time is clamped into MinTime..MaxTime instead of wrapping, and the track reports
    // when it nears the end of its range.
    ANIM_TRACK_CLAMP_TIME = 0x01,
    // The weight counts as partial: such a track drives only some bones, over a copy of the pose.
    ANIM_TRACK_PARTIAL = 0x02,
    // The weight counts as additive: the track's pose is added to what lies below it.
    ANIM_TRACK_ADDITIVE = 0x04,
    // A pushed key-frame track starts where a track of the same animation plays.
    ANIM_TRACK_RESUME_TIME = 0x10,
    // Set on a blend track whose children carry no weight; it is not evaluated.
    ANIM_TRACK_ZERO_WEIGHT = 0x40,
    // Evaluated straight into its parent's pose whatever its kind.
    ANIM_TRACK_DIRECT_EVAL = 0x80,
};

class tAnimTrackDesc
{
public:
    tAnimTrackDesc() noexcept = default;
    virtual ~tAnimTrackDesc() = default;
    tAnimTrackDesc(const tAnimTrackDesc&) = default;
    tAnimTrackDesc& operator=(const tAnimTrackDesc&) = default;

    // Seconds of the blend-in; 0 or less: none.
    f32 mBlendIn = 0.2f;
    // How long before the clamped end a clamped track counts as having reached it.
    f32 mBlendOutStart = 0.2f;
    // Seconds of the blend-out scheduled at the end of the range; 0 or less: none.
    f32 mBlendOut = 0.0f;
    // Playback speed; negative plays backwards.
    f32 mTimeScale = 1.0f;
    f32 mBlendScale = 1.0f;
    f32 mMinTime = 0.0f;
    // Negative: unbounded (a track stores 1e10 then).
    f32 mMaxTime = -1.0f;
    f32 mStartTime = 0.0f;
    u32 mFlags = 0;
    // Carried with the track; nothing in the track stack reads it.
    u32 mApplyRefFrame = 1;
    // The name by which a skeleton finds, removes and blends out tracks.
    tStringPtr mTag;
};
} // namespace Ekr::Anim
