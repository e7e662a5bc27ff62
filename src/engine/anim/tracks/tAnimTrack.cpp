/*
 * Keeps a track's clock and derives its blend from it. Each advance scales the step, moves the
 * time into its range, shifts the blend-in and blend-out levels by the distance travelled, takes
 * the lower as the blend, and only then calls the kind's own step. Construction and reset share
 * one routine that places the time and both levels.
 */
#include "engine/anim/tracks/tAnimTrack.hpp"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <ostream>

namespace Ekr::Anim
{
tAnimTrack::tAnimTrack(const tAnimTrackDesc& desc)
    : mTime(desc.mStartTime), mBlendInRate(desc.mBlendIn > 0.0f ? 1.0f / desc.mBlendIn : 0.0f),
      mBlend(desc.mBlendIn > 0.0f ? 0.0f : 1.0f), mDesc(desc), mBlendInLevel(desc.mBlendIn),
      mBlendOutLevel(desc.mBlendOut), mTimeScale(desc.mTimeScale), mBlendScale(desc.mBlendScale)
{
    // Replaced before the reset below, which clamps or wraps against MaxTime and may schedule the
    // blend-out from it.
    if (mDesc.mMaxTime < 0.0f)
    {
        mDesc.mMaxTime = cUnboundedMaxTime;
    }
    fResetBase();
}

Rtti::tClassId tAnimTrack::fClassId() noexcept
{
    static const Rtti::tClassId id = Rtti::fNewRunTimeClassId();
    return id;
}

tAnimTrack* tAnimTrack::fQueryDerived(Rtti::tClassId id) noexcept
{
    return id == fClassId() ? this : nullptr;
}

void tAnimTrack::fApplyBlend(f32& full, f32& partial, f32& additive)
{
    const f32 weight = fWeight();
    // Additive wins when both flags are set, so a track adds to one accumulator only.
    if ((mDesc.mFlags & ANIM_TRACK_ADDITIVE) != 0)
    {
        additive += weight;
    }
    else if ((mDesc.mFlags & ANIM_TRACK_PARTIAL) != 0)
    {
        partial += weight;
    }
    else
    {
        full += weight;
    }
}

void tAnimTrack::fEvaluate(tPose&, tAnimatedSkeleton&, f32, f32&) {}

void tAnimTrack::fReset()
{
    fResetBase();
}

void tAnimTrack::fResetBase() noexcept
{
    mReachedEnd = 0;
    mEndReported = 0;
    mTime = mDesc.mStartTime;
    mBlendInLevel = mDesc.mBlendIn > 0.0f ? 0.0f : 1.0f;
    fClampOrWrap();
    const f32 blendOut = mDesc.mBlendOut;
    if (blendOut > 0.0f)
    {
        // The blend-out level reaches 1 where the blend-out begins and 0 at the end of the
        // range the track plays towards.
        const f32 begin = mDesc.mTimeScale > 0.0f ? mDesc.mMaxTime - blendOut : mDesc.mMinTime + blendOut;
        mBlendOutRate = -1.0f / blendOut;
        // The level starts above 1 as a countdown: for a range of 0 to 2 played forwards from 0
        // with a blend-out of 0.5, it is 1 + 1.5 / 0.5 = 4 and falls by 2 a second, passing 1 at
        // time 1.5 and reaching 0 at 2.
        mBlendOutLevel = 1.0f + std::fabs(begin - mTime) / blendOut;
    }
    else
    {
        mBlendOutLevel = 1.0f;
    }
}

bool tAnimTrack::fIsActive() const
{
    return mBlendScale > 0.0f;
}

void tAnimTrack::fClampOrWrap() noexcept
{
    const f32 lo = mDesc.mMinTime;
    const f32 hi = mDesc.mMaxTime;
    // An inverted range leaves the time unbounded; an empty one pins it, which also keeps a zero
    // divisor out of fmod.
    if (lo > hi)
    {
        return;
    }
    if (lo == hi)
    {
        mTime = lo;
        return;
    }
    if ((mDesc.mFlags & ANIM_TRACK_CLAMP_TIME) != 0)
    {
        if (mTime >= hi)
        {
            mTime = hi;
        }
        if (mTime <= lo)
        {
            mTime = lo;
        }
        return;
    }
    const f64 range = static_cast<f64>(hi) - static_cast<f64>(lo);
    f64 r = std::fmod(static_cast<f64>(mTime) - static_cast<f64>(lo), range);
    // fmod keeps the sign of its first argument: in a range of 0 to 1, time -0.25 gives -0.25 and
    // becomes 0.75.
    if (r < 0.0)
    {
        r += range;
    }
    mTime = static_cast<f32>(static_cast<f64>(lo) + r);
}

s32 tAnimTrack::fMoveTime(f32 step) noexcept
{
    const f32 old = mTime;
    mTime += step;
    fClampOrWrap();
    const f32 moved = mTime - old;
    // A time that moved against its step has wrapped: in a range of 0 to 1, 0.9 plus 0.2 lands on
    // 0.1, a move of -0.8.
    if (moved < 0.0f && step > 0.0f)
    {
        return 1;
    }
    if (moved > 0.0f && step < 0.0f)
    {
        return -1;
    }
    if (std::fabs(step) <= cMinTimeStep)
    {
        return 0;
    }
    // With MaxTime 2 and a BlendOutStart of 0.2, a forward clamped track counts as ended from 1.8
    // on; the flag then holds until a reset.
    if ((mDesc.mFlags & ANIM_TRACK_CLAMP_TIME) != 0 && mReachedEnd == 0 &&
        ((moved < 0.0f && mTime <= mDesc.mMinTime + mDesc.mBlendOutStart) ||
         (moved > 0.0f && mTime >= mDesc.mMaxTime - mDesc.mBlendOutStart)))
    {
        mReachedEnd = 1;
    }
    return 0;
}

void tAnimTrack::fAdvance(tAnimatedSkeleton& skeleton, f32 dt, f32 parentWeight)
{
    mPreviousTime = mTime;
    const f32 step = dt * mTimeScale;
    const s32 wrap = fMoveTime(step);
    // Blends run on scaled time without its sign, so they quicken with playback and still progress
    // when it runs backwards.
    const f32 distance = std::fabs(step);
    mBlendInLevel = std::min(1.0f, mBlendInLevel + mBlendInRate * distance);
    mBlendOutLevel = std::max(0.0f, mBlendOutLevel + mBlendOutRate * distance);
    mBlend = std::min(mBlendInLevel, mBlendOutLevel);
    fStep(skeleton, step, wrap, parentWeight);
}

void tAnimTrack::fBeginBlendOut(f32 seconds) noexcept
{
    if (seconds <= 0.0f)
    {
        mBlendOutLevel = 0.0f;
        mBlendOutRate = -1.0f;
        return;
    }
    mBlendOutRate = -1.0f / seconds;
    // Drops the countdown above 1 so the fade starts at once; a level already lower carries on
    // from where it is.
    mBlendOutLevel = std::min(mBlendOutLevel, 1.0f);
}

f32 tAnimTrack::fRatio() const noexcept
{
    const f32 range = mDesc.mMaxTime - mDesc.mMinTime;
    return range != 0.0f ? mTime / range : 0.0f;
}

void tAnimTrack::fDebugName(std::ostream& out, u32 indent) const
{
    fWriteDebugName(out, indent, {});
}

void tAnimTrack::fWriteDebugName(std::ostream& out, u32 indent, std::string_view name) const
{
    for (u32 i = 0; i < indent; ++i)
    {
        out << "    ";
    }
    out << name;
    if (!mDesc.mTag.fEmpty())
    {
        out << " - " << mDesc.mTag;
    }
}

void tAnimTrack::fDebugText(std::ostream& out, u32) const
{
    // The fixed notation and precision would otherwise stay set on the caller's stream.
    const std::ios_base::fmtflags flags = out.flags();
    const std::streamsize precision = out.precision();
    out << std::fixed << std::setprecision(3) << " (time = " << mTime << ")"
        << " (timeScale = " << mTimeScale << ")"
        << " (blend = " << fWeight() << ")"
        << " (ratio = " << fRatio() << ")" << '\n';
    out.flags(flags);
    out.precision(precision);
}
} // namespace Ekr::Anim
