#pragma once

// Conversions between float colours and the packed forms textures and vertices store: A8R8G8B8
// words (alpha in the top byte, blue in the bottom one), two 16-bit unsigned normalised
// channels, and two IEEE half floats.

#include "engine/base/core/Types.hpp"
#include "engine/math/tVector.hpp"

namespace Ekr::Gfx
{
// Each channel clamped to 0-1 and rounded to the nearest of 256 steps.
u32 fPackColor(const Math::tVec4f& rgba) noexcept;
u32 fPackColorBytes(u8 red, u8 green, u8 blue, u8 alpha) noexcept;
// Channels as 0-1 (red, green, blue, alpha).
Math::tVec4f fUnpackColor(u32 argb) noexcept;
void fUnpackColorBytes(u32 argb, u8& red, u8& green, u8& blue, u8& alpha) noexcept;

// x in the low 16 bits, y in the high ones, each clamped to 0-1 and rounded to 65535 steps.
u32 fPackTwoChannels(f32 x, f32 y) noexcept;
Math::tVec2f fUnpackTwoChannels(u32 packed) noexcept;

// x in the low half, y in the high one; rounded to the nearest half, out-of-range values to
// infinity, NaN kept.
u32 fPackHalf2(f32 x, f32 y) noexcept;
Math::tVec2f fUnpackHalf2(u32 packed) noexcept;
u16 fFloatToHalf(f32 value) noexcept;
f32 fHalfToFloat(u16 half) noexcept;
} // namespace Ekr::Gfx
