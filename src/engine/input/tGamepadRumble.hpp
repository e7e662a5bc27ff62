#pragma once

// The vibration of one gamepad: the game's rumble requests (timed events, levels held for one
// update, a short buzz) mixed into a left and a right motor level at every read of the pad.
// The strongest request on each side wins; requests never add up. Main thread only.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"

namespace Ekr
{
// A timed request: full strength for the hold time, then falling by 1 / fade per second.
struct tRumbleEvent
{
    f32 mStrength = 0.0f;
    f32 mHold = 0.0f;
    f32 mFade = 0.0f;
    // Share of the right motor: 0 left only, 1 right only.
    f32 mBalance = 0.5f;
    // Carried for the game; the rumble does not read them.
    u32 mUser0 = 0;
    u32 mUser1 = 0;
};

class tGamepadRumble : public tRefCounter
{
public:
    static constexpr f32 cBuzzSeconds = 0.25f;

    // Ignored while paused; the copy's strength is scaled.
    void fAddEvent(const tRumbleEvent& event, f32 scale);
    // Raises the level of the next update only; callers that want a steady rumble call it every
    // frame. A level that is not a number changes nothing.
    void fSetConstant(f32 level) noexcept
    {
        if (level > mConstant)
        {
            mConstant = level;
        }
    }
    // Levels, constant and events cleared; a running buzz goes on.
    void fReset() noexcept;
    // A quarter-second rumble at the strength that is felt even while muted or paused.
    void fBuzz(f32 strength) noexcept;
    // Advances by the frame time; true when the levels are to reach the motors.
    bool fUpdate(f32 frameTime);

    f32 fLeft() const noexcept { return mLeft; }
    f32 fRight() const noexcept { return mRight; }
    void fSetMuted(bool muted) noexcept { mMuted = muted ? 1 : 0; }
    void fSetPaused(bool paused) noexcept { mPaused = paused ? 1 : 0; }
    bool fIsMuted() const noexcept { return mMuted != 0; }
    bool fIsPaused() const noexcept { return mPaused != 0; }
    bool fBuzzActive() const noexcept { return mBuzzActive != 0; }
    u32 fEventCount() const noexcept { return mEvents.fCount(); }

private:
    f32 mLeft = 0.0f;
    f32 mRight = 0.0f;
    f32 mConstant = 0.0f;
    u32 mMuted = 0;
    u32 mPaused = 0;
    u32 mBuzzActive = 0;
    f32 mBuzzTime = -1.0f;
    f32 mBuzzStrength = 0.0f;
    tGrowableArray<tRumbleEvent> mEvents;
};
} // namespace Ekr
