#pragma once

// A dev variable holding an unsigned 64-bit number, such as the networking library's
// application id. Writes from option files, texts and the dev menu pass through a 32-bit float
// (as every numeric dev variable's do), are rounded to the variable's decimals and kept within
// its limits, the maximum first; so integers past 2^24 are not exact, and a value the menu has
// selected is rewritten through its float form each frame. A saved text is ignored; a saved
// number applies.

#include "engine/base/devvars/tDevVarBase.hpp"

namespace Ekr
{
class tDevVarU64 : public tDevVarBase
{
public:
    tDevVarU64(const char* name, const u64& value);

    operator u64() const noexcept { return mValue; }
    // The value in decimal digits.
    void fValueText(std::string& out, u32 item) const override;
    void fHandleInput(tDevMenu& menu, u32 item, const tDevMenuInput& input, f32 time, f32 frameTime) override;
    void fSetFromNumbers(const f32* values) override;
    // The value as a float (what a number given through a float is held against).
    bool fHeldNumber(u32 item, f32& held) const override;
    void fSetItemFromText(u32 item, const std::string& text) override;
    bool fTakesText(const std::string&) const override { return false; }

    // The number written with `precision` decimals and read back as an unsigned integer (the
    // decimals dropped), then kept within the limits: the maximum first, so the minimum wins
    // when it exceeds the maximum.
    static u64 fRoundAndClamp(f32 number, u32 precision, u64 minimum, u64 maximum) noexcept;
    // The menu's step: the value as a float moved by `fAdjustStep`, clamped as floats, the
    // fraction dropped.
    u64 fStepValue(const tDevMenuInput& input, f32 time, f32 frameTime) noexcept;

    u64 mValue;
    u64 mMin = 0;
    u64 mMax = ~u64(0);
    u32 mPrecision = 0;
};
} // namespace Ekr
