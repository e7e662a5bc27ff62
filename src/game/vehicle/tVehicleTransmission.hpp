#pragma once

// A wheeled vehicle's transmission, for the engine's sound only (the drive has no steps): the
// steps' top speeds and ratios, the step the speed calls for with a shift time during which the
// engine's revolutions glide to their new value, and the direction of travel.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"

namespace Gav
{
struct tVehicleTransmission
{
    struct tStep
    {
        Ekr::f32 mTopSpeed = 1.0f;
        Ekr::f32 mRatio = 1.0f;
    };
    static constexpr Ekr::u32 cShiftedUp = 1u << 0;
    static constexpr Ekr::u32 cShiftedDown = 1u << 1;
    static constexpr Ekr::u32 cDirectionChanged = 1u << 2;

    Ekr::tGrowableArray<tStep> mSteps;
    Ekr::f32 mMinRpm = 0.1f;
    Ekr::f32 mShiftUpTime = 0.75f;
    Ekr::f32 mShiftDownTime = 0.25f;
    Ekr::f32 mShiftTimer = 0.0f;
    Ekr::f32 mDownshiftFraction = 0.75f;
    Ekr::f32 mRpm = 0.0f;
    // 0 while a shift runs, 1 otherwise.
    Ekr::f32 mShiftDone = 1.0f;
    Ekr::s32 mStep = 0;
    bool mOverTopStep = false;
    bool mReverse = false;
    bool mLocked = false;

    // n steps up to the top speed s: step k (from 1) tops out at s / n x k, its ratio
    // (s - 0.75 x that) / s. No steps for n below 1 or s not above 0.
    void fSetUp(Ekr::s32 steps, Ekr::f32 topSpeed);
    // The frame at the speed (negative backwards): the revolutions, a shift up past the step's
    // top speed (unless locked or in the last step), a shift down below the fraction of the step
    // below's top speed (unless locked or in the first), and the direction. The flags of what
    // changed.
    Ekr::u32 fUpdate(Ekr::f32 dt, Ekr::f32 speed);
    // The current step's ratio; 1 without steps.
    Ekr::f32 fRatio() const noexcept;
};
} // namespace Gav
