/*
 * Solves the trajectory y = x tan(a) + g x² / (2 v² cos²(a)) for its angle or its speed, and the
 * vertical motion alone for the time. The point forms reduce their points to a plane offset and
 * call the offset forms. Outputs are written only on success.
 */
#include "engine/math/Ballistics.hpp"

#include <cmath>

namespace Ekr
{
namespace
{
// (distance in the x-z plane, height difference) from start to target.
Math::tVec2f fOffset(const Math::tVec3f& start, const Math::tVec3f& target) noexcept
{
    const f32 dz = target.z - start.z;
    const f32 dx = target.x - start.x;
    return Math::tVec2f(std::sqrt(dz * dz + dx * dx), target.y - start.y);
}
} // namespace

bool fBallisticLaunchAngle(f32& outAngle, f32 speed, const Math::tVec2f& offset, f32 gravity,
                           bool highArc) noexcept
{
    const f32 v2 = speed * speed;
    // Discriminant of the quadratic for the angle's tangent. Speed 10, offset (10, 0) and gravity
    // -10 give 10000 - 10000 = 0, the edge of reach, where both arcs are 45 degrees.
    const f32 d = v2 * v2 + gravity * (2.f * offset.y * v2 - gravity * offset.x * offset.x);
    if (d < 0.f)
        return false;
    const f32 root = highArc ? std::sqrt(d) : -std::sqrt(d);
    const f32 rise = v2 + root;
    const f32 run = -gravity * offset.x;
    // atan2 copes with a zero run, a vertical shot; the case where both are zero is pinned to 0
    // because atan2(0, -0) would give π.
    outAngle = (rise == 0.f && run == 0.f) ? 0.f : std::atan2(rise, run);
    return true;
}

bool fBallisticLaunchAngleTo(f32& outAngle, f32 speed, const Math::tVec3f& start, const Math::tVec3f& target,
                             f32 gravity, bool highArc) noexcept
{
    return fBallisticLaunchAngle(outAngle, speed, fOffset(start, target), gravity, highArc);
}

bool fBallisticLaunchSpeed(f32& outSpeed, f32 angleDegrees, const Math::tVec2f& offset, f32 gravity) noexcept
{
    const f32 angle = angleDegrees * 0.017453292f;
    // The rounded tangent of 180 degrees is a tiny positive number, which for a level target would
    // yield a huge but finite speed that passes the check below.
    if (angle == 3.1415927f || angle == -3.1415927f)
        return false;
    const f32 slope = std::tan(angle);
    const f32 speed = std::sqrt(-gravity) * std::sqrt(offset.x) * std::sqrt(slope * slope + 1.f) /
                      std::sqrt(2.f * slope - 2.f * offset.y / offset.x);
    // Catches the unreachable cases together: roots of negative numbers and 0/0 give NaN, a target
    // on the line of the angle gives infinity, and zero gravity gives 0.
    if (!(std::isfinite(speed) && speed > 0.f))
        return false;
    outSpeed = speed;
    return true;
}

bool fBallisticLaunchSpeedTo(f32& outSpeed, f32 angleDegrees, const Math::tVec3f& start,
                             const Math::tVec3f& target, f32 gravity) noexcept
{
    return fBallisticLaunchSpeed(outSpeed, angleDegrees, fOffset(start, target), gravity);
}

bool fBallisticFlightTime(f32& outTime, f32 angle, f32 speed, f32 drop, f32 gravity) noexcept
{
    const f32 vy = std::sin(angle) * speed;
    const f32 d = vy * vy - 2.f * gravity * drop;
    if (d < 0.f)
        return false;
    // With negative gravity this is the later root: vy 10, drop 15 and gravity -10 give (20 + 10)
    // / 10 = 3.
    outTime = -(std::sqrt(d) + vy) / gravity;
    return true;
}
} // namespace Ekr
