#pragma once

// The script namespace "Math": the math library's value types as script classes, scalar
// functions and angle constants. Every other script API takes and returns vectors, matrices,
// rectangles and boxes through the classes made here, so it runs before any of them.

#include "engine/base/core/Types.hpp"

namespace Ekr
{
class tScriptVm;
}

namespace Ekr::Math
{
// Binds "Vec2", "Vec3", "Vec4", "Mat3", "Mat4", "Rect", "Sphere", "Aabb" and "Obb" into the
// table "Math", then its functions, then the MATH_ constants.
void fExportScriptInterface(tScriptVm& vm);

// The index of the nearest of `count` equally spaced directions to the angle, the angle taken
// modulo 2π; a count of 0 is the caller's to refuse.
u32 fQuantizeCircle(f32 angle, u32 count) noexcept;
// lo + fmod(x - lo, hi - lo), moved into [lo, hi).
f32 fWrap(f32 x, f32 lo, f32 hi) noexcept;
} // namespace Ekr::Math
