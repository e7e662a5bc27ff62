/*
 * Counts particles as they are made and destroyed, and packs their angle and unit value into 16
 * bits. Each constructor adds one to the shared counter and the destructor takes one away, so
 * temporaries and copies made by growing arrays balance out.
 */
#include "engine/fx/tParticle.hpp"

#include <cmath>

namespace Ekr::Effects
{
std::atomic<s64> tParticle::gLiveCount{0};

namespace
{
// Rounds to the nearest step: 0.5 gives 32767.5 + 0.5, so 32768. The negated tests also catch NaN,
// which the first one turns into 1.
u16 fPackUnit(f32 value) noexcept
{
    if (!(value < 1.0f))
    {
        value = 1.0f;
    }
    if (!(value > 0.0f))
    {
        value = 0.0f;
    }
    return static_cast<u16>(std::floor(value * 65535.0f + 0.5f));
}
} // namespace

tParticle::tParticle(f32 lifetime, f32 age, f32 angle, f32 unitValue, const Math::tVec2f& size,
                     const Math::tVec3f& position, const Math::tVec3f& velocity,
                     const Math::tVec4f& colour) noexcept
    : mPackedAngle(0), mPackedUnitValue(0), mLifetime(lifetime), mAge(age), mThird(0.0f), mSize(size),
      mPosition(position), mVelocity(velocity), mColour(colour)
{
    fSetAngle(angle);
    fSetUnitValue(unitValue);
    fAtomicIncrement64(gLiveCount);
}

// Written out because a copy is one more particle to count; assignment makes none and stays
// defaulted.
tParticle::tParticle(const tParticle& other) noexcept
    : mPackedAngle(other.mPackedAngle), mPackedUnitValue(other.mPackedUnitValue), mLifetime(other.mLifetime),
      mAge(other.mAge), mThird(other.mThird), mSize(other.mSize), mPosition(other.mPosition),
      mVelocity(other.mVelocity), mColour(other.mColour)
{
    fAtomicIncrement64(gLiveCount);
}

tParticle::tParticle() noexcept
    : mPackedAngle(0), mPackedUnitValue(0), mLifetime(0.0f), mAge(0.0f), mThird(0.0f), mSize(0.0f, 0.0f),
      mPosition(0.0f, 0.0f, 0.0f), mVelocity(0.0f, 0.0f, 0.0f), mColour(0.0f, 0.0f, 0.0f, 0.0f)
{
    fAtomicIncrement64(gLiveCount);
}

tParticle::~tParticle()
{
    fAtomicDecrement64(gLiveCount);
}

void tParticle::fSetAngle(f32 radians) noexcept
{
    if (!std::isfinite(radians))
    {
        // No number of turns brings it into range; such an angle packs as 0.
        mPackedAngle = 0;
        return;
    }
    if (std::fabs(radians) > 1.0e6f)
    {
        // Far out, one turn is below the float's step and adding turns would change nothing.
        radians = std::fmod(radians, cTwoPi);
    }
    // This loop must come first: a tiny negative angle plus a turn can round to exactly cTwoPi,
    // which the second loop takes back to 0. An angle of -1.5708 becomes 4.7124 and packs as
    // 49151.
    while (radians < 0.0f)
    {
        radians += cTwoPi;
    }
    while (radians >= cTwoPi)
    {
        radians -= cTwoPi;
    }
    mPackedAngle = fPackUnit(radians / cTwoPi);
}

void tParticle::fSetUnitValue(f32 value) noexcept
{
    mPackedUnitValue = fPackUnit(value);
}

s64 tParticle::fAtomicIncrement64(std::atomic<s64>& counter) noexcept
{
    // fetch_add answers the old value, hence the + 1. Relaxed order is enough for a plain count
    // that guards no other data.
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

s64 tParticle::fAtomicDecrement64(std::atomic<s64>& counter) noexcept
{
    return counter.fetch_sub(1, std::memory_order_relaxed) - 1;
}
} // namespace Ekr::Effects
