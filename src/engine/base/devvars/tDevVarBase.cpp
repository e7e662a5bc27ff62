/*
 * Gives a dev variable its place in the menu and the shared means of changing its value. The
 * constructor splits the name and files the object in the menu; the destructor takes it out. Saved
 * values wait for a separate fApplySavedValue call, because a derived class's overrides are not in
 * effect while this base is being built. Numeric input becomes a signed step in fAdjustStep, and
 * the rounding helpers go through decimal text.
 */
#include "engine/base/devvars/tDevVarBase.hpp"

#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tDevMenuInput.hpp"
#include "engine/base/devvars/tOptionFile.hpp"
#include "engine/base/threads/tScopedLock.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Ekr
{
namespace
{
constexpr u32 cRepeatSamples = 10;
constexpr u32 cRepeatFrames = 10;
constexpr f32 cRepeatGap = 0.2f;

// The value in fixed notation with `precision` decimals.
void fWriteFixed(char (&text)[128], f32 value, u32 precision) noexcept
{
    // The largest f32 has 39 digits before the point, so with a sign, the point and 40 decimals
    // the text still fits the buffer.
    std::snprintf(text, sizeof(text), "%.*f", static_cast<int>(std::min(precision, 40u)),
                  static_cast<f64>(value));
}

bool fPressed(const tDevMenuInput& input, u32 button, u32 key) noexcept
{
    return input.fPadButtonWentDown(button) || input.fPadButtonHeldFor(button, cRepeatSamples) ||
           input.fKeyWentDown(key) || input.fKeyHeldFrames(key) > cRepeatFrames;
}
} // namespace

tDevVarBase::tDevVarBase(const char* name, u32 itemCount, tSetBy setBy)
    : mItemCount(itemCount), mRowCount(itemCount), mSetBy(setBy), mName(name)
{
    const std::string_view whole = mName.fView();
    const std::size_t split = whole.rfind('_');
    if (split == std::string_view::npos)
    {
        mLeafName = whole;
    }
    else
    {
        mFolderPath = whole.substr(0, split);
        mLeafName = whole.substr(split + 1);
    }
    mRepeat.fReserve(10);
    tDevMenu::fInstance().fInsert(*this);
}

tDevVarBase::~tDevVarBase()
{
    tDevMenu::fInstance().fRemove(*this);
}

void tDevVarBase::fItemName(std::string& out, u32) const
{
    out = mLeafName;
}

void tDevVarBase::fValueText(std::string& out, u32) const
{
    out = " ";
}

void tDevVarBase::fHandleInput(tDevMenu&, u32, const tDevMenuInput&, f32, f32) {}

void tDevVarBase::fSetFromNumbers(const f32*) {}

void tDevVarBase::fSetFromText(const std::string&) {}

void tDevVarBase::fSetItemFromText(u32, const std::string&) {}

s32 tDevVarBase::fFindItem(std::string_view name) const
{
    std::string label;
    for (u32 item = 0; item < mItemCount; ++item)
    {
        fItemName(label, item);
        if (label == name)
        {
            return static_cast<s32>(item);
        }
    }
    return -1;
}

void tDevVarBase::fSetRowCount(u32 rows)
{
    tDevMenu& menu = tDevMenu::fInstance();
    // Held across both steps, so a thread that takes this lock finds the variable filed under the
    // old or the new row count, never absent.
    tScopedLock lock(menu.fLock());
    menu.fRemove(*this);
    mRowCount = rows;
    menu.fInsert(*this);
}

bool tDevVarBase::fHeldNumber(u32, f32&) const
{
    return false;
}

bool tDevVarBase::fTakesText(const std::string&) const
{
    return true;
}

void tDevVarBase::fApplySavedValue()
{
    tDevMenu& menu = tDevMenu::fInstance();
    tScopedLock lock(menu.fLock());
    // Every permitted match is applied in turn, so where two tables set the same item the later
    // one wins.
    for (const tOptionFile* table : menu.fValueTables())
    {
        if (const tOptionEntry* entry = table->fFind(mName); entry != nullptr && table->fMaySet(*this))
        {
            entry->fApplyTo(*this);
            table->fWarnValueNotTaken(*entry, *this);
        }
    }
}

f32 tDevVarBase::fAdjustStep(f32 step, const tDevMenuInput& input, f32 time, f32 frameTime)
{
    s32 direction = 0;
    if (fPressed(input, cPadLeftShoulder, cKeyLeft))
    {
        direction = -1;
    }
    if (fPressed(input, cPadRightShoulder, cKeyRight))
    {
        direction += 1;
    }
    tRepeat& repeat = *mRepeat.fFindOrAdd(&input);
    const f32 expected = repeat.mLastTime + frameTime;
    // The hold continues only if this call comes within cRepeatGap of one frame after the last; a
    // pause, or left and right cancelling to 0, starts it again.
    if (direction != 0 && time - cRepeatGap <= expected && expected <= time + cRepeatGap)
    {
        repeat.mHeldTime += frameTime;
    }
    else
    {
        repeat.mHeldTime = 0.0f;
    }
    repeat.mLastTime = time;
    // Growth is cubic: a held time of 0.4 gives m 0 and factor 1, 1.5 gives m 3 and factor 28, and
    // the cap at 32 stops it at 32769.
    const u32 m = static_cast<u32>(std::min(std::floor(2.0f * repeat.mHeldTime), 32.0f));
    const u32 factor = m * m * m + 1;
    return static_cast<f32>(factor) * step * static_cast<f32>(direction);
}

f32 tDevVarBase::fRoundAndClamp(f32 value, u32 precision, f32 minimum, f32 maximum) noexcept
{
    char text[128];
    fWriteFixed(text, value, precision);
    f32 result = std::strtof(text, nullptr);
    // The negated comparison also catches NaN, which becomes the maximum here.
    if (!(result < maximum))
    {
        result = maximum;
    }
    if (!(result > minimum))
    {
        result = minimum;
    }
    return result;
}

s64 tDevVarBase::fRoundAndClampInteger(f32 value, u32 precision, s64 minimum, s64 maximum) noexcept
{
    char text[128];
    fWriteFixed(text, value, precision);
    // Parsing stops at the decimal point: 2.7 is written "3" with precision 0 and gives 3, but
    // "2.7" with precision 1 and gives 2.
    s64 result = std::strtoll(text, nullptr, 10);
    if (result >= maximum)
    {
        result = maximum;
    }
    if (result <= minimum)
    {
        result = minimum;
    }
    return result;
}

u64 tDevVarBase::fRoundAndClampUnsigned(f32 value, u32 precision, u64 minimum, u64 maximum) noexcept
{
    char text[128];
    fWriteFixed(text, value, precision);
    // The sign is tested first because strtoull accepts a minus and wraps, turning "-1" into the
    // largest u64.
    u64 result = text[0] == '-' ? 0 : std::strtoull(text, nullptr, 10);
    if (result >= maximum)
    {
        result = maximum;
    }
    if (result <= minimum)
    {
        result = minimum;
    }
    return result;
}
} // namespace Ekr
