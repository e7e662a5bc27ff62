#include "engine/math/tAcceleratedValue.hpp"

#include "engine/math/Math.hpp"

namespace Ekr::Math
{
namespace
{
constexpr f32 cNear = 1e-5f;

f32 fSignOf(f32 value) noexcept
{
    return value > 0.f ? 1.f : (value < 0.f ? -1.f : 0.f);
}
} // namespace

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
    const bool braking = (fAbs(mVelocity) > cNear && gap <= mVelocity * mVelocity / mAcceleration) ||
                         (gap <= cNear && fSignOf(distance) != fSignOf(mVelocity));
    f32 change;
    if (braking)
    {
        const f32 speed = fAbs(mVelocity);
        change = fClamp(-mAcceleration * fSignOf(mVelocity) * dt, -speed, speed);
    }
    else
    {
        change = gap <= cNear ? 0.f : fClamp(mAcceleration * fSignOf(distance) * dt, -gap * 0.5f, gap * 0.5f);
    }
    mVelocity += change;
    mValue += mVelocity * dt;
}
} // namespace Ekr::Math
