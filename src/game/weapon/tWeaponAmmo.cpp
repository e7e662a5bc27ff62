// The weapon's clip and reserve pool, its reloads and the charge stage of charging weapons
// with its sounds and effects.

#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "game/player/tPlayer.hpp"
#include "game/weapon/tWeapon.hpp"

#include <algorithm>
#include <limits>
#include <cfloat>
#include <cmath>

namespace Gav
{
using namespace Ekr;

namespace
{
// Keeps rounds in two stores, the unsigned clip count mAmmo and the fractional pool mPool, and
// moves whole rounds from pool to clip when a reload finishes. Either store can hold an unlimited
// marker, which is tested for before any arithmetic and left as it is. A reload runs from
// fStartReload, which zeroes the timer and sets mReloading, to fFinishReload, which clears it.
// Charging is separate: fChargeUp and fDischarge move mCharge between 0 and 1 and switch the loop
// sound and muzzle effects, and fChargeFactor turns the charge into a factor.
tDevVarBool gInfiniteAmmo("AAACheats_InfiniteAmmo", false);

// The whole rounds of a finite pool.
u32 fWholeRounds(f32 pool) noexcept
{
    return Ekr::fTruncateSaturated<Ekr::u32>(std::floor(pool));
}
} // namespace

tDevVarBool& tWeapon::fInfiniteAmmoVar()
{
    return gInfiniteAmmo;
}

// forPlayer asks for the player's clip even while the AI controls the weapon. One round per muzzle
// applies on the player's path alone; the AI's clip size ignores mClipPerMuzzle.
s32 tWeapon::fClipSize(bool forPlayer) const noexcept
{
    if (!forPlayer && !fOwnerIsPlayerControlled())
    {
        return mDesc->fAIClipSize(&mOverrides);
    }
    if (mDesc->mClipPerMuzzle == 0)
    {
        return mDesc->fClipSize(&mOverrides);
    }
    return static_cast<s32>(mInstance->mParams.mMuzzleCount);
}

f32 tWeapon::fReloadTime() const noexcept
{
    const f32 time = fOwnerIsPlayerControlled() ? mDesc->mPlayerReloadTime : mDesc->mAIReloadTime;
    return time * mOverrides.mReloadMultiplier;
}

void tWeapon::fUseAmmo(u32 rounds)
{
    const bool unlimitedForPlayer = mInstance->mParams.mOvercharged != 0 || gInfiniteAmmo;
    if ((fHasPlayer() && unlimitedForPlayer) || mAmmo == cUnlimitedAmmo)
    {
        return;
    }
    // The count is unsigned, so the min keeps it from wrapping: using 3 rounds with 2 left gives
    // 0.
    mAmmo -= std::min(mAmmo, rounds);
    fRefreshAmmoHud();
}

void tWeapon::fRefreshAmmoHud() const noexcept
{
    if (tPlayer* player = fPlayer())
    {
        player->fRefreshAmmoHUD();
    }
}

void tWeapon::fUsePool(u32 rounds) noexcept
{
    if (mPool != cUnlimitedPool)
    {
        // Takes whole rounds and leaves the fraction for a later refill to build on: 5 rounds
        // asked of a pool of 2.7 leave 0.7.
        mPool -= static_cast<f32>(std::min(fWholeRounds(mPool), rounds));
    }
}

void tWeapon::fAddPool(u32 rounds) noexcept
{
    if (mPool != cUnlimitedPool)
    {
        // Drops the pool's fraction before adding, so 2.7 plus 3 rounds gives 5, then caps at the
        // pool size. The f64 sum holds two u32 values without overflow or rounding.
        const f64 sum = static_cast<f64>(fWholeRounds(mPool)) + rounds;
        mPool = static_cast<f32>(std::min(sum, static_cast<f64>(mDesc->fPoolSize(&mOverrides))));
    }
}

void tWeapon::fAddAmmoReserve(f32 amount) noexcept
{
    if (mPool != cUnlimitedPool)
    {
        // Unlike fAddPool this keeps fractions and does not cap at the pool size. A negative
        // amount drains the pool, down to 0 at the lowest.
        mPool = std::clamp(mPool + amount, 0.0f, std::numeric_limits<f32>::max());
    }
}

bool tWeapon::fNeedsReload() const noexcept
{
    return !fIsReloading() && mAmmo == 0 && mPool != 0.0f;
}

bool tWeapon::fCanReload() const noexcept
{
    // A partly used clip passes here, while fNeedsReload wants an empty one. Widening to s64 keeps
    // the comparison signed; as unsigned values a negative clip size would turn into a huge one.
    return !fIsReloading() && static_cast<s64>(mAmmo) < fClipSize(false) && mPool != 0.0f;
}

void tWeapon::fStartReload() noexcept
{
    if (fNeedsReload())
    {
        mReloadTimer = 0.0f;
        mReloading = 1;
    }
}

// Fills the clip with as many whole rounds as it lacks and the pool can give. With a clip of 5, 2
// rounds loaded and 1.6 in the pool, 3 are missing, 1 is moved, and the clip ends at 3 and the
// pool at 0.6.
void tWeapon::fFinishReload()
{
    const bool unlimitedPool = mPool == cUnlimitedPool;
    // Less than a round in the pool finishes nothing; an unlimited clip has nothing to refill.
    if ((!unlimitedPool && fWholeRounds(mPool) == 0) || mAmmo == cUnlimitedAmmo)
    {
        // Returns with mReloading still set, so a reload begun on a fraction of a round stays open
        // until a later call finds a whole one.
        return;
    }
    mReloading = 0;
    mFireTime = std::min(mFireTime, mDesc->fFireInterval(&mOverrides));
    fSpawnReloadEffect(-1);
    if (fShowsRounds())
    {
        fRemoveRounds();
    }
    // The floor of 0 covers a clip holding more than its present size, where a negative difference
    // would become a huge u32 below.
    s64 missing = std::max<s64>(static_cast<s64>(fClipSize(false)) - static_cast<s64>(mAmmo), 0);
    if (!unlimitedPool)
    {
        missing = std::min<s64>(missing, fWholeRounds(mPool));
    }
    fUsePool(static_cast<u32>(missing));
    mAmmo += static_cast<u32>(missing);
    fRefreshAmmoHud();
}

f32 tWeapon::fReloadProgress() const noexcept
{
    const f32 time = fReloadTime();
    // A reload time of zero or less counts as complete, which also avoids the division. The ratio
    // is not capped, so it passes 1 once the timer runs beyond the reload time.
    return time > 0.0f ? mReloadTimer / time : 1.0f;
}

void tWeapon::fAddPoolRefillRate(f32 delta) noexcept
{
    f32& rate = mInstance->mParams.mPoolRefillRate;
    rate = std::clamp(rate + delta, 0.0f, FLT_MAX);
}

bool tWeapon::fChargeUp(f32 dt)
{
    if (mChargeLocked != 0)
    {
        return false;
    }
    // The charge moves before fChargeEffectsOn, which reads it to choose between the charging and
    // the fully charged effect.
    mCharge = std::clamp(mCharge + mDesc->mChargeRate * dt, 0.0f, 1.0f);
    mInstance->mVolley.clear();
    fChargeEffectsOn();
    return mCharge >= mDesc->mChargeThreshold;
}

void tWeapon::fDischarge(f32 dt)
{
    // The effects and the loop go off even when the charge is locked; the lock holds just the
    // value.
    fChargeEffectsOff();
    if (mChargeLocked == 0)
    {
        mCharge = std::clamp(mCharge - mDesc->mDischargeRate * dt, 0.0f, 1.0f);
    }
}

void tWeapon::fResetCharge()
{
    fStopChargeLoop();
    mChargeLocked = 0;
    mCharge = 0.0f;
}

void tWeapon::fStartChargeLoop()
{
    if (mChargeLoopPlaying == 0)
    {
        mChargeLoopPlaying = 1;
        fPostAudioEvent(cChargeLoopStartEvent);
    }
}

void tWeapon::fStopChargeLoop()
{
    // Only a playing loop is stopped: the update asks every frame the charge is not in use.
    if (mChargeLoopPlaying != 0)
    {
        fPostAudioEvent(cChargeLoopStopEvent);
    }
    mChargeLoopPlaying = 0;
    // Lets the fully charged sound play again on the next charge; fChargeEffectsOn sets this flag
    // so that it sounds once per charge.
    mChargedSoundPlayed = 0;
}

// The charged effect wins over the charging one. The result is null when neither slot holds an
// effect or the muzzle is out of range.
tEntity* tWeapon::fChargeEffect(u32 muzzle) const noexcept
{
    if (muzzle < mChargedFx.size() && mChargedFx[muzzle])
    {
        return mChargedFx[muzzle].fGetRawPtr();
    }
    return muzzle < mChargingFx.size() ? mChargingFx[muzzle].fGetRawPtr() : nullptr;
}

void tWeapon::fChargeEffectsOn()
{
    fStartChargeLoop();
    const u32 count = mInstance->mParams.mMuzzleCount;
    // Sized before fSpawnAll indexes the slots. Filled slots survive the resize at an unchanged
    // muzzle count, so calling this on each charging step does not spawn an effect twice.
    mChargingFx.resize(count);
    mChargedFx.resize(count);
    // Spawns the effect at every muzzle whose slot is empty.
    const auto fSpawnAll = [this, count](std::vector<tRefCounterPtr<tEntity>>& slots, const tFilePathPtr& file)
    {
        for (u32 m = 0; m < count; ++m)
        {
            tEntity* muzzle = fMuzzleEntity(m);
            if (!slots[m] && muzzle != nullptr)
            {
                slots[m] = tRefCounterPtr<tEntity>(muzzle->fSpawnChildImmediate(file));
            }
        }
    };
    // The small tolerance lets a charge a rounding error short of 1 count as full.
    const bool full = mCharge >= 0.999f;
    if (!mDesc->mChargingEffectFile.fNull() && !full)
    {
        fSpawnAll(mChargingFx, mDesc->mChargingEffectFile);
        return;
    }
    if (!full)
    {
        return;
    }
    if (mChargedSoundPlayed == 0)
    {
        mChargedSoundPlayed = 1;
        fPostAudioEvent(cFullyChargedEvent);
    }
    // The charging effects are removed only when a charged effect replaces them; without one they
    // keep showing at full charge.
    if (!mDesc->mChargedEffectFile.fNull())
    {
        for (tRefCounterPtr<tEntity>& charging : mChargingFx)
        {
            if (charging)
            {
                charging->fDelete();
                charging.fRelease();
            }
        }
        fSpawnAll(mChargedFx, mDesc->mChargedEffectFile);
    }
}

void tWeapon::fChargeEffectsOff()
{
    fStopChargeLoop();
    for (std::vector<tRefCounterPtr<tEntity>>* slots : {&mChargingFx, &mChargedFx})
    {
        for (tRefCounterPtr<tEntity>& effect : *slots)
        {
            if (effect)
            {
                effect->fDelete();
                effect.fRelease();
            }
        }
    }
}

f32 tWeapon::fChargeFactor() const noexcept
{
    if (!fHasChargeStage() || !fOwnerIsPlayerControlled() || mDesc->mFireAtChargeThreshold != 0)
    {
        return 1.0f;
    }
    const f32 threshold = mDesc->mChargeThreshold;
    if (mCharge < threshold)
    {
        return 0.0f;
    }
    // A threshold this close to 1 leaves almost no span to scale over, and at exactly 1 the
    // division below would be by zero.
    if (threshold > 0.99f)
    {
        return 1.0f;
    }
    const f64 m = mDesc->mChargeMinFactor;
    // Maps threshold..1 onto mChargeMinFactor..1, in percent. With a threshold of 0.5, a minimum
    // of 0.2 and a charge of 0.75, x is (0.5 * 0.8 + 0.2) * 100 = 60, and the curve then gives
    // about 0.17.
    const f64 x = ((static_cast<f64>(mCharge) - threshold) / (1.0 - threshold) * (1.0 - m) + m) * 100.0;
    // A curve fitted to the designers' damage table; P(100) / 100 = 1.1839.
    const f64 p = 1.7455761590043855 - 0.20682659429745331 * x + 0.01783417788131458 * x * x -
                  0.00035844118381410064 * x * x * x + 3.174295620712079e-6 * x * x * x * x;
    return static_cast<f32>(p / 100.0);
}
} // namespace Gav
