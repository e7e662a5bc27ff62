/*
 * Requests are only stored when made; fUpdate mixes them into the two motor levels and ages them.
 * Pausing freezes levels and events, muting lets them run on but returns false, and a buzz is laid
 * over either.
 */
#include "engine/input/tGamepadRumble.hpp"

#include <algorithm>

namespace Ekr
{
void tGamepadRumble::fAddEvent(const tRumbleEvent& event, f32 scale)
{
    if (mPaused != 0)
    {
        return;
    }
    tRumbleEvent* const added = mEvents.fPushBack(event);
    added->mStrength *= scale;
}

void tGamepadRumble::fReset() noexcept
{
    mLeft = 0.0f;
    mRight = 0.0f;
    mConstant = 0.0f;
    mEvents.fSetCount(0);
}

void tGamepadRumble::fBuzz(f32 strength) noexcept
{
    mBuzzActive = 1;
    mBuzzTime = cBuzzSeconds;
    mBuzzStrength = strength;
}

bool tGamepadRumble::fUpdate(f32 frameTime)
{
    bool output = mPaused == 0 && mMuted == 0;
    if (mPaused == 0)
    {
        // The constant is the floor for both sides and is used up here.
        mLeft = mConstant;
        mRight = mConstant;
        mConstant = 0.0f;
        u32 index = 0;
        while (index < mEvents.fCount())
        {
            tRumbleEvent& event = mEvents[index];
            // An event counts with the strength it had before this update ages it.
            mLeft = std::max(mLeft, (1.0f - event.mBalance) * event.mStrength);
            mRight = std::max(mRight, event.mBalance * event.mStrength);
            // Overshoot is not carried into the fade: a hold of 0.1 stepped by 0.08 lasts two
            // updates.
            if (event.mHold > 0.0f)
            {
                event.mHold -= frameTime;
                ++index;
            }
            else if (event.mStrength > 0.0f)
            {
                // A fade of 0 gives minus infinity for a positive frame time, so the next update
                // erases the event.
                event.mStrength -= frameTime / event.mFade;
                ++index;
            }
            else
            {
                // The last event takes the place, and is looked at next.
                mEvents.fErase(index);
            }
        }
    }
    if (mBuzzActive != 0)
    {
        mBuzzTime -= frameTime;
        // The expiring update still counts: steps of 0.1 leave 0.15, 0.05, -0.05, and all three
        // are felt.
        if (mBuzzTime < 0.0f)
        {
            mBuzzActive = 0;
        }
        mLeft = std::max(mLeft, mBuzzStrength);
        mRight = std::max(mRight, mBuzzStrength);
        output = true;
    }
    return output;
}
} // namespace Ekr
