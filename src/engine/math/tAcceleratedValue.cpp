#include "engine/math/tAcceleratedValue.hpp"

#include "engine/math/Math.hpp"

namespace Ekr::Math
{
void tAcceleratedValue::fStep(f32 target, f32 dt) noexcept
{
    if (!(dt > 0.f))
    {
        return;
    }
    const f32 distance = target - mValue;
    const f32 gap = fAbs(distance);
    // Brake once the stopping distance reaches the gap, or when sitting on the target while still
    // moving off it.
    const bool braking =
        (fAbs(mVelocity) > cEqualityTolerance && gap <= mVelocity * mVelocity / mAcceleration) ||
        (gap <= cEqualityTolerance && fSign(distance) != fSign(mVelocity));
    f32 change;
    if (braking)
    {
        const f32 speed = fAbs(mVelocity);
        change = fClamp(-mAcceleration * fSign(mVelocity) * dt, -speed, speed);
    }
    else
    {
        change = gap <= cEqualityTolerance
                     ? 0.f
                     : fClamp(mAcceleration * fSign(distance) * dt, -gap * 0.5f, gap * 0.5f);
    }
    mVelocity += change;
    mValue += mVelocity * dt;
}
} // namespace Ekr::Math
