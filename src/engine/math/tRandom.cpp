#include "engine/math/tRandom.hpp"

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/core/Time.hpp"

#include <bit>
#include <cmath>

namespace Ekr
{
namespace
{
constinit tRandom gObjectiveRand(1);

// The float with the given exponent bits and the low 23 bits of the state as mantissa.
f32 fFloatFromMantissa(u32 exponentBits, u32 state) noexcept
{
    return std::bit_cast<f32>(exponentBits | (state & 0x7FFFFFu));
}
} // namespace

f32 tRandom::fFloatZeroToOne() noexcept
{
    return fFloatFromMantissa(0x3F800000u, fNext()) - 1.f; // [1, 2) - 1
}

f32 tRandom::fFloatMinusOneToOne() noexcept
{
    return fFloatFromMantissa(0x40000000u, fNext()) - 3.f; // [2, 4) - 3
}

s32 tRandom::fInt(s32 min, s32 max) noexcept
{
    const f32 lo = static_cast<f32>(min) - 0.49f;
    const f32 hi = static_cast<f32>(max) + 0.49f;
    const f32 v = fFloatZeroToOne() * (hi - lo) + lo + 0.5f;
    return fTruncateSaturated<s32>(static_cast<f32>(std::floor(static_cast<f64>(v))));
}

void tRandom::fChooseInOrder(u32 wanted, u32 count, tGrowableArray<u32>& out)
{
    for (u32 k = 0; k < count && wanted > 0; ++k)
    {
        if (fInt(0, static_cast<s32>(count - k - 1)) < static_cast<s32>(wanted))
        {
            out.fPushBack(k);
            --wanted;
        }
    }
}

u32 tRandom::fSeedFromDraw(f32 r) noexcept
{
    const u64 scaled = static_cast<u64>(std::floor(static_cast<f64>(r) * 4294967296.0 + 0.5));
    return static_cast<u32>(scaled & 0xFFFFFFFFull);
}

u32 tRandom::fSeedFromDrawSingle(f32 r) noexcept
{
    // Below 2^32 for r below 1, reduced through a 64-bit word all the same, so that no value
    // converts out of range.
    const f32 scaled = std::floor(r * 4294967296.0f + 0.5f);
    if (!(scaled >= 0.0f && scaled < 18446744073709551616.0f))
    {
        return 0;
    }
    return static_cast<u32>(static_cast<u64>(scaled) & 0xFFFFFFFFull);
}

tRandom& tRandom::fObjectiveRand() noexcept
{
    return gObjectiveRand;
}

tRandom& tRandom::fSubjectiveRand() noexcept
{
    static tRandom subjective(static_cast<u32>(Time::fGetStamp()));
    return subjective;
}
} // namespace Ekr
