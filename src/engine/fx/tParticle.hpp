#pragma once

// One live particle of an effect. Emitters keep particles by value in growable arrays, which copy
// them as they grow and shift; every particle that exists, made from values, copied or default,
// is counted, so the count is the number of particles alive at any moment, whichever run-list
// worker makes or destroys them. The game scales emission down by that count.

#include "engine/base/core/Types.hpp"
#include "engine/math/tVector.hpp"

#include <atomic>

namespace Ekr::Effects
{
class tParticle
{
public:
    // 2 pi as the packing turns it.
    static constexpr f32 cTwoPi = 6.283185f;

    tParticle(f32 lifetime, f32 age, f32 angle, f32 unitValue, const Math::tVec2f& size,
              const Math::tVec3f& position, const Math::tVec3f& velocity,
              const Math::tVec4f& colour) noexcept;
    tParticle(const tParticle& other) noexcept;
    tParticle& operator=(const tParticle& other) noexcept = default;
    // All fields zero: an emitter fills them.
    tParticle() noexcept;
    virtual ~tParticle();

    // Packs an angle in radians into 0 to 65535 for 0 to 2 pi (turned into that range first).
    void fSetAngle(f32 radians) noexcept;
    // Packs a value of 0 to 1 (clamped) into 0 to 65535.
    void fSetUnitValue(f32 value) noexcept;
    u16 fPackedAngle() const noexcept { return mPackedAngle; }
    u16 fPackedUnitValue() const noexcept { return mPackedUnitValue; }

    // The particles alive now. Any thread may read it; it changes atomically.
    static s64 fLiveCount() noexcept { return gLiveCount.load(std::memory_order_relaxed); }
    // One more or one less on a 64-bit count; each answers the new value.
    static s64 fAtomicIncrement64(std::atomic<s64>& counter) noexcept;
    static s64 fAtomicDecrement64(std::atomic<s64>& counter) noexcept;

    u16 mPackedAngle;
    u16 mPackedUnitValue;
    // Seconds; an emitter never sets less than 0.001.
    f32 mLifetime;
    f32 mAge;
    // Set by the emitter; 0 from the value constructor.
    f32 mThird;
    Math::tVec2f mSize;
    Math::tVec3f mPosition;
    // A particle spawned from another starts behind it along its velocity, with none of its own.
    Math::tVec3f mVelocity;
    Math::tVec4f mColour;

private:
    static std::atomic<s64> gLiveCount;
};
} // namespace Ekr::Effects
