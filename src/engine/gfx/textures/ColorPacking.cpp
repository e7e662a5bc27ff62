/*
 * Converts colours and channel pairs between floats and packed integers, with no state, so calls
 * may come in any order. The normalised packers share one clamp-and-round step, and their
 * unpackers divide by the same step count, so an unpacked word packs back to itself. The
 * half-float conversions work on the IEEE bit patterns, and the two-channel half forms are built
 * on them.
 */
#include "engine/gfx/textures/ColorPacking.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

namespace Ekr::Gfx
{
namespace
{
u32 fChannel(f32 value, f32 steps) noexcept
{
    // NaN becomes 0.
    const f32 clamped = value >= 0.0f ? std::min(value, 1.0f) : 0.0f;
    // The cast truncates, so the added 0.5 makes it round to nearest: 0.5 in 255 steps is 127.5,
    // then 128. The cap at 1 keeps the result within the steps, so no channel spills into its
    // neighbour's bits.
    return static_cast<u32>(clamped * steps + 0.5f);
}
} // namespace

u32 fPackColor(const Math::tVec4f& rgba) noexcept
{
    return fChannel(rgba.w, 255.0f) << 24 | fChannel(rgba.x, 255.0f) << 16 | fChannel(rgba.y, 255.0f) << 8 |
           fChannel(rgba.z, 255.0f);
}

u32 fPackColorBytes(u8 red, u8 green, u8 blue, u8 alpha) noexcept
{
    return u32(alpha) << 24 | u32(red) << 16 | u32(green) << 8 | u32(blue);
}

Math::tVec4f fUnpackColor(u32 argb) noexcept
{
    return Math::tVec4f(static_cast<f32>(argb >> 16 & 0xFF) / 255.0f,
                        static_cast<f32>(argb >> 8 & 0xFF) / 255.0f, static_cast<f32>(argb & 0xFF) / 255.0f,
                        static_cast<f32>(argb >> 24) / 255.0f);
}

void fUnpackColorBytes(u32 argb, u8& red, u8& green, u8& blue, u8& alpha) noexcept
{
    red = static_cast<u8>(argb >> 16);
    green = static_cast<u8>(argb >> 8);
    blue = static_cast<u8>(argb);
    alpha = static_cast<u8>(argb >> 24);
}

u32 fPackTwoChannels(f32 x, f32 y) noexcept
{
    return fChannel(y, 65535.0f) << 16 | fChannel(x, 65535.0f);
}

Math::tVec2f fUnpackTwoChannels(u32 packed) noexcept
{
    return Math::tVec2f(static_cast<f32>(packed & 0xFFFF) / 65535.0f,
                        static_cast<f32>(packed >> 16) / 65535.0f);
}

u16 fFloatToHalf(f32 value) noexcept
{
    const u32 bits = std::bit_cast<u32>(value);
    const u32 sign = bits >> 16 & 0x8000;
    const u32 exponent = bits >> 23 & 0xFF;
    u32 mantissa = bits & 0x7FFFFF;
    if (exponent == 0xFF)
    {
        // Infinity, or NaN with a quiet bit so that it stays NaN.
        return static_cast<u16>(sign | 0x7C00 | (mantissa != 0 ? 0x200 | mantissa >> 13 : 0));
    }
    // From bias 127 to bias 15: 1.0f goes from 127 to 15, and 65536.0f from 143 to 31, which is
    // already infinity.
    const s32 halfExponent = static_cast<s32>(exponent) - 127 + 15;
    if (halfExponent >= 31)
    {
        return static_cast<u16>(sign | 0x7C00);
    }
    if (halfExponent <= 0)
    {
        // A subnormal half, or zero: shift the mantissa with its leading one in.
        if (halfExponent < -10)
        {
            // Below 2^-25, less than half the smallest subnormal half, so only the sign is left.
            return static_cast<u16>(sign);
        }
        mantissa |= 0x800000;
        // The result counts units of 2^-24: 2^-15 has half exponent 0, and 0x800000 >> 14 is 512
        // of them.
        const u32 shift = static_cast<u32>(14 - halfExponent);
        u32 half = mantissa >> shift;
        const u32 rest = mantissa & ((1u << shift) - 1);
        const u32 halfway = 1u << (shift - 1);
        if (rest > halfway || (rest == halfway && (half & 1) != 0))
        {
            // A carry out of 0x3FF gives 0x400, the smallest normal half.
            ++half;
        }
        return static_cast<u16>(sign | half);
    }
    u32 half = static_cast<u32>(halfExponent) << 10 | mantissa >> 13;
    const u32 rest = mantissa & 0x1FFF;
    // To nearest, ties to even; a carry into the exponent is right (up to infinity).
    if (rest > 0x1000 || (rest == 0x1000 && (half & 1) != 0))
    {
        // 65520 gives 0x7BFF with a rest of exactly 0x1000; 0x7BFF is odd, so it goes up to
        // 0x7C00, infinity.
        ++half;
    }
    return static_cast<u16>(sign | half);
}

f32 fHalfToFloat(u16 half) noexcept
{
    const u32 sign = u32(half & 0x8000) << 16;
    const u32 exponent = half >> 10 & 0x1F;
    const u32 mantissa = half & 0x3FF;
    if (exponent == 0)
    {
        // Zero or subnormal: mantissa x 2^-24.
        const f32 value = std::ldexp(static_cast<f32>(mantissa), -24);
        // Negating, rather than setting a sign bit, still turns 0 into -0.
        return sign != 0 ? -value : value;
    }
    if (exponent == 31)
    {
        return std::bit_cast<f32>(sign | 0x7F800000 | mantissa << 13);
    }
    return std::bit_cast<f32>(sign | (exponent - 15 + 127) << 23 | mantissa << 13);
}

u32 fPackHalf2(f32 x, f32 y) noexcept
{
    return u32(fFloatToHalf(y)) << 16 | fFloatToHalf(x);
}

Math::tVec2f fUnpackHalf2(u32 packed) noexcept
{
    return Math::tVec2f(fHalfToFloat(static_cast<u16>(packed)), fHalfToFloat(static_cast<u16>(packed >> 16)));
}
} // namespace Ekr::Gfx
