#pragma once

// Projectiles thrown under constant gravity: the launch angle for a speed, the launch speed for an
// angle, and the flight time. Positions have y up; gravity is a signed value along y, negative
// when it pulls down (as -9.81). An offset is (horizontal distance, height of the target above
// the launch point).

#include "engine/math/tVector.hpp"

namespace Ekr
{
// The angle in radians (the steeper solution with highArc, else the flatter); false, leaving the
// output unchanged, when the target is out of reach.
bool fBallisticLaunchAngle(f32& outAngle, f32 speed, const Math::tVec2f& offset, f32 gravity,
                           bool highArc) noexcept;
bool fBallisticLaunchAngleTo(f32& outAngle, f32 speed, const Math::tVec3f& start, const Math::tVec3f& target,
                             f32 gravity, bool highArc) noexcept;
// The speed for a launch angle in degrees; false, leaving the output unchanged, when no finite
// positive speed reaches the target (a zero distance, gravity not pulling down, a target at or
// above the line of the angle, an angle of ±180 degrees).
bool fBallisticLaunchSpeed(f32& outSpeed, f32 angleDegrees, const Math::tVec2f& offset, f32 gravity) noexcept;
bool fBallisticLaunchSpeedTo(f32& outSpeed, f32 angleDegrees, const Math::tVec3f& start,
                             const Math::tVec3f& target, f32 gravity) noexcept;
// The later moment at which the projectile is `drop` below its launch height; false when it never
// gets there.
bool fBallisticFlightTime(f32& outTime, f32 angle, f32 speed, f32 drop, f32 gravity) noexcept;
} // namespace Ekr
