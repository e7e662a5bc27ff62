// The unit's per-frame update: time scaling, cooldowns, regeneration, random AI targeting,
// the audio children's links, timed removal, the fade-in and the throttle.

#include "game/unit/UnitDevVars.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/unit/tCargo.hpp"
#include "game/unit/tUnitServices.hpp"
#include "game/weapon/RestartingCountdown.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <algorithm>
#include <string>
#include <utility>

namespace Gav
{
using namespace Ekr;

// Advances the unit each frame, split over three steps: fActST runs the game logic, fAnimateMT the
// fade-in, and fCoRenderMT the throttle and weapon aiming. The small setters only store values
// that these steps count down or test, so their effect shows in a later step. Most timers in
// fActST use the unit's scaled time, while the fade-in and the crusher get the plain frame time.
void tUnitLogic::fSetTimeScale(f32 scale) noexcept
{
    if (!mDisableTimeScale)
    {
        mTimeScale = scale;
    }
}

void tUnitLogic::fSetDisableTimeScale(bool on) noexcept
{
    // Switching this on also returns the scale to 1. Switching it off restores no earlier scale;
    // it stays at 1 until fSetTimeScale is called.
    mDisableTimeScale = on;
    if (on)
    {
        mTimeScale = 1.0f;
    }
}

void tUnitLogic::fSetRegeneration(f32 delay, f32 rate) noexcept
{
    // The rate is in hit points per second of scaled time, and a rate of 0 turns regeneration off.
    // A wait already running is not changed.
    mRegenDelay = delay;
    mRegenRate = rate;
}

void tUnitLogic::fSetRandomTargetingTime(f32 min, f32 max) noexcept
{
    // A reversed range is ignored and the old one kept. A maximum of 0 turns the random draws in
    // fActST off.
    if (min <= max)
    {
        mRandomTargetMin = min;
        mRandomTargetMax = max;
    }
}

void tUnitLogic::fStartFadeOut(f32 seconds) noexcept
{
    if (seconds > 0.0f)
    {
        // A fade-out is also a removal: the unit takes no more damage, and fActST deletes it when
        // the time is up.
        mTakesDamage = false;
        mLifetime = mLifetimeLeft = seconds;
    }
}

void tUnitLogic::fStartFadeIn(f32 seconds) noexcept
{
    // Values of -1 and below are ignored, since -1 is where fAnimateMT ends the countdown. Zero is
    // accepted and means no fade.
    if (seconds > -1.0f)
    {
        mFadeIn = mFadeInLeft = seconds;
    }
}

void tUnitLogic::fHoldTriggers(bool held)
{
    for (u32 i = 0; i < mWeaponStations.fCount(); ++i)
    {
        mWeaponStations[i]->fSetTriggerHeld(held);
    }
}

void tUnitLogic::fActST(f32 frameTime)
{
    tUnitServices& host = tUnitServices::fGet();
    // A frame begins with the act step: a late start is caught up in the frame after the one
    // that made the unit, and only in it.
    mCatchUp = std::exchange(mLateStart, 0.0f);
    const f32 t = fScaledFrameTime(frameTime);
    const bool controlled = mSharedState->mControllingPlayer >= 0;
    mLevelTimeScale = controlled ? 1.0f : (host.fLevelUnitTimeScale());
    mTargetCooldown = std::max(0.0f, mTargetCooldown - t);

    // A killed unit waits for its deletion without coming back.
    if (mRegenRate != 0.0f && !mRemoved && fHitPointsAuthoritative())
    {
        mRegenTimer = std::max(0.0f, mRegenTimer - t);
        if (mRegenTimer == 0.0f)
        {
            // The gain stops at the maximum: at 98 of 100 hit points, a rate of 5 over 0.5 seconds
            // gives 100, a gain of 2. At full health nothing changes and no text appears.
            const f32 regenerated = std::min(fMaxHitPoints(), mHitPoints + mRegenRate * t);
            if (regenerated != mHitPoints)
            {
                fShowFloatingText(
                    tStringPtr("+" + std::to_string(Ekr::fTruncateSaturated<Ekr::s32>(mRegenRate))), false,
                    Math::tVec4f(0.0f, 1.0f, 0.0f, 1.0f), UnitDevVars::gRegenFontSize.mValue,
                    UnitDevVars::gNoSpamInterval.mValue);
                if (mHitPointSync && mHitPointSync->fIsAuthority())
                {
                    // The gain has to be recorded before mHitPoints is overwritten, because it is
                    // the difference from the old value.
                    mHitPointSync->fRecordGain(regenerated - mHitPoints);
                }
                mHitPoints = regenerated;
            }
        }
    }

    // A path's override decides about targeting itself.
    if (!controlled && !fPathOverride())
    {
        // Forced fire goes before the random draws, whose timer stands still meanwhile.
        if (mForceAIFire)
        {
            mTargetingEnabled = 1;
            fHoldTriggers(true);
        }
        else if (mRandomTargetMax > 0.0f)
        {
            // The next draw comes in the frame that reaches it, and the period after it counts
            // from when it was due, so that the draws keep their times at every frame step.
            f32 overshoot = 0.0f;
            if (RestartingCountdown::fRunDown(mRandomTargetTimer, t, overshoot))
            {
                tRandom& random = fRandom();
                // Both numbers are drawn each time, even if the chance is zero, so the number of
                // draws taken from the unit's generator does not depend on the settings.
                const f32 r = random.fFloatZeroToOne();
                const f32 r2 = random.fFloatZeroToOne();
                // With a range of 1 to 3 seconds and r at 0.5, the next period is 2 seconds, less
                // the overshoot.
                RestartingCountdown::fRestart(mRandomTargetTimer,
                                              mRandomTargetMin + r * (mRandomTargetMax - mRandomTargetMin),
                                              overshoot);
                // A chance of 0.3 passes for r2 up to 0.3. The separate test for zero is needed
                // because r2 may be 0 itself.
                mTargetingEnabled = (mRandomTargetChance != 0.0f && mRandomTargetChance >= r2) ||
                                            UnitDevVars::gAlwaysAcquireTarget
                                        ? 1
                                        : 0;
                if (mTargetingEnabled == 0)
                {
                    mAIData.fSetValue(cAIFlagHasTarget, 0, nullptr);
                    fCancelAllWeaponFire();
                }
            }
            // The triggers are set in every frame, not just on a draw, so the last decision holds
            // until the next one.
            fHoldTriggers(mTargetingEnabled != 0);
        }
    }

    fTickPersistentEffect(t);
    fTickCrusher(frameTime);
    fUpdateWeapons(t);
    if (mCargo)
    {
        mCargo->fTick(t);
    }

    // Walking backwards keeps the indices still to be visited valid when an entry is erased.
    for (size_t i = mTimedTexts.size(); i-- > 0;)
    {
        mTimedTexts[i].second -= t;
        if (mTimedTexts[i].second <= 0.0f)
        {
            mTimedTexts.erase(mTimedTexts.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }

    if (mAudioLinker)
    {
        mAudioLinker->fTick();
    }
    if (!mOnTick.fIsNull() && fScriptTicksInAct())
    {
        mOnTick.fCall(t);
    }

    if (mLifetime > 0.0f)
    {
        mLifetimeLeft = std::max(0.0f, mLifetimeLeft - t);
        if (mLifetimeLeft == 0.0f)
        {
            // Clearing the lifetime keeps this block from running again. Only the side with
            // authority over the hit points deletes the entity.
            mLifetime = 0.0f;
            tEntity* owner = fOwnerEntity();
            if (owner != nullptr && fHitPointsAuthoritative())
            {
                owner->fDelete();
            }
        }
    }

    if (mHitPointSync)
    {
        mHitPointSync->fApplyQueuedHits();
    }
    fTriggerVolumesActST();
}

void tUnitLogic::fAnimateMT(f32 frameTime)
{
    if (mFadeIn > 0.0f)
    {
        // The countdown goes on to -1, one second past the end of the visible fade; fTintAlpha
        // already gives 1 once the time left reaches zero.
        mFadeInLeft = std::max(-1.0f, mFadeInLeft - frameTime);
        if (mFadeInLeft == -1.0f)
        {
            mFadeIn = 0.0f;
        }
    }
}

s32 tUnitLogic::fWaypointThrottleLevel(const tEntity* waypoint) noexcept
{
    return waypoint != nullptr ? waypoint->fQueryEnumValue(cEnumThrottle, cNoThrottleLevel)
                               : cNoThrottleLevel;
}

void tUnitLogic::fCoRenderMT(f32 frameTime)
{
    fTriggerVolumesCoRenderMT(frameTime);
    const s32 level = fPathThrottleLevel();
    // Levels up to 10 are tenths, so 7 gives 0.7. A higher level keeps the last path throttle.
    if (level <= 10)
    {
        mPathThrottle = static_cast<f32>(level) / 10.0f;
    }
    // A negative override means none. Zero is a real override, which is how fStopForEndGame brings
    // the unit to a halt.
    const f32 target = mThrottleOverride >= 0.0f ? mThrottleOverride : mPathThrottle;
    if (mCrusherEnabled && mCrushProximity)
    {
        mCrushProximity->fUpdate(frameTime, fOwnerEntity(), nullptr);
    }
    // Each call closes a share of the gap: with a blend of 0.25 and a target of 1, a throttle of 0
    // goes to 0.25 and then 0.4375. The clamp prevents overshooting the target.
    mThrottle += (target - mThrottle) * std::clamp(mThrottleBlend, 0.0f, 1.0f);
    for (u32 i = 0; i < mWeaponStations.fCount(); ++i)
    {
        mWeaponStations[i]->fUpdateWeaponTargeting(frameTime);
    }
    if (mAudioLinker)
    {
        mAudioLinker->fTick();
    }
}
} // namespace Gav
