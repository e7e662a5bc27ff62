/*
 * Splits a top speed into equal steps, then tracks which step the current speed calls for and how
 * far a shift has run. fSetUp fills the steps; fUpdate, called once per frame, picks the step,
 * glides the revolutions and returns flags for what changed. fRatio reads the current step.
 */
#include "game/vehicle/tVehicleTransmission.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using Ekr::f32;
using Ekr::s32;
using Ekr::u32;

void tVehicleTransmission::fSetUp(s32 steps, f32 topSpeed)
{
    mSteps.fSetCount(0);
    mStep = 0;
    // The negated comparison also rejects a NaN. The list is already cleared here, so a rejected
    // call leaves no steps and fRatio gives 1.
    if (steps < 1 || !(topSpeed > 0.0f) || !std::isfinite(topSpeed))
    {
        return;
    }
    // Data gives the count: a gearbox of more than a few dozen steps is a broken row.
    steps = std::min(steps, 64);
    for (s32 k = 1; k <= steps; ++k)
    {
        tStep step;
        step.mTopSpeed = topSpeed / static_cast<f32>(steps) * static_cast<f32>(k);
        step.mRatio = (topSpeed - 0.75f * step.mTopSpeed) / topSpeed;
        mSteps.fPushBack(step);
    }
}

f32 tVehicleTransmission::fRatio() const noexcept
{
    return mSteps.fCount() > 0 ? mSteps[static_cast<u32>(mStep)].mRatio : 1.0f;
}

u32 tVehicleTransmission::fUpdate(f32 dt, f32 speed)
{
    u32 flags = 0;
    const s32 last = static_cast<s32>(mSteps.fCount()) - 1;
    f32 rpm = mMinRpm;
    if (last >= 0)
    {
        const f32 a = std::fabs(speed);
        const f32 top = mSteps[static_cast<u32>(mStep)].mTopSpeed;
        rpm = std::max(mMinRpm, a / top);
        if (a > top)
        {
            if (!mLocked && mStep < last)
            {
                ++mStep;
                mShiftTimer = mShiftUpTime;
                flags |= cShiftedUp;
            }
            else
            {
                mOverTopStep = true;
            }
        }
        // Reads mStep after a possible shift up, so the step below may be the one just left.
        const f32 below = mSteps[static_cast<u32>(std::max(mStep - 1, 0))].mTopSpeed;
        if (a < mDownshiftFraction * below && !mLocked && mStep > 0)
        {
            --mStep;
            mShiftTimer = mShiftDownTime;
            flags |= cShiftedDown;
        }
    }
    mShiftTimer -= dt;
    // Both kinds of shift are measured against the shift-up time: with the default times, 0.1 s
    // into a down shift t is 0.15 / 0.75 = 0.2.
    const f32 t = mShiftUpTime > 0.0f ? mShiftTimer / mShiftUpTime : 0.0f;
    if (t > 0.0f)
    {
        mShiftDone = 0.0f;
        rpm = mRpm + (rpm - mRpm) * (1.0f - t);
    }
    else
    {
        mShiftDone = 1.0f;
    }
    mRpm = rpm;
    if (!mLocked)
    {
        if (speed < 0.0f && !mReverse)
        {
            mReverse = true;
            flags |= cDirectionChanged;
        }
        else if (speed > 0.0f && mReverse)
        {
            mReverse = false;
            flags |= cDirectionChanged;
        }
    }
    return flags;
}
} // namespace Gav
