/*
 * Keeps an unsigned 64-bit dev variable in step with inputs that arrive as floats. Numbers, texts
 * and the constructor's saved value overwrite `mValue` after rounding and limiting, while menu
 * input goes through `fStepValue`, which works in floats and converts back at the end.
 */
#include "engine/base/devvars/tDevVarU64.hpp"

#include <cmath>
#include <cstdlib>

namespace Ekr
{
namespace
{
// 2^64 as a float: a float at or past it has no unsigned 64-bit value.
constexpr f32 cTwoTo64 = 18446744073709551616.0f;

// The negated test sends NaN to 0 along with negatives. Casting a float of 2^64 or more would be
// undefined, so those give `maximum`.
u64 fFloatToU64(f32 value, u64 maximum) noexcept
{
    if (!(value > 0.0f))
    {
        return 0;
    }
    return value >= cTwoTo64 ? maximum : static_cast<u64>(value);
}
} // namespace

tDevVarU64::tDevVarU64(const char* name, const u64& value) : tDevVarBase(name, 1), mValue(value)
{
    // Runs after `mValue` has its default, so a saved number replaces it.
    fApplySavedValue();
}

void tDevVarU64::fValueText(std::string& out, u32) const
{
    out = std::to_string(mValue);
}

u64 tDevVarU64::fRoundAndClamp(f32 number, u32 precision, u64 minimum, u64 maximum) noexcept
{
    return fRoundAndClampUnsigned(number, precision, minimum, maximum);
}

u64 tDevVarU64::fStepValue(const tDevMenuInput& input, f32 time, f32 frameTime) noexcept
{
    const f32 step = static_cast<f32>(1.0 / std::pow(10.0, static_cast<f64>(static_cast<f32>(mPrecision))));
    f32 value = static_cast<f32>(mValue) + fAdjustStep(step, input, time, frameTime);
    // The default limit, 2^64 - 1, becomes 2^64 here; `fFloatToU64` turns that back into `mMax`.
    const f32 maximum = static_cast<f32>(mMax);
    const f32 minimum = static_cast<f32>(mMin);
    if (!(maximum > value))
    {
        value = maximum;
    }
    if (!(value > minimum))
    {
        value = minimum;
    }
    return fFloatToU64(value, mMax);
}

void tDevVarU64::fHandleInput(tDevMenu&, u32, const tDevMenuInput& input, f32 time, f32 frameTime)
{
    mValue = fStepValue(input, time, frameTime);
}

void tDevVarU64::fSetFromNumbers(const f32* values)
{
    mValue = fRoundAndClamp(values[0], mPrecision, mMin, mMax);
}

bool tDevVarU64::fHeldNumber(u32 item, f32& held) const
{
    held = static_cast<f32>(mValue);
    return item == 0;
}

void tDevVarU64::fSetItemFromText(u32, const std::string& text)
{
    mValue = fRoundAndClamp(std::strtof(text.c_str(), nullptr), mPrecision, mMin, mMax);
}
} // namespace Ekr
