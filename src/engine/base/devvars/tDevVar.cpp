/*
 * Gives each kind of dev variable its behaviour: showing its value as text, moving it by menu
 * input, and setting it from numbers or from text. A concrete constructor first puts the value,
 * and any limits, in place and then calls fApplySavedValue, so that a saved value is not
 * overwritten by the default. Numbers and vectors work through a target pointer, which may lead to
 * their own storage or to the caller's. In lists of numbers, cMissingValue marks an entry that
 * leaves the present value alone. Menu input to numbers and vector rows is only clamped, while
 * values from numbers or text also go through the rounding helpers.
 */
#include "engine/base/devvars/tDevVar.hpp"

#include "engine/base/text/StringUtil.hpp"
#include "engine/base/devvars/tDevMenuInput.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Ekr
{
namespace
{
// Reads the number at the start of the text and ignores what follows; text that does not start
// with a number gives 0.
f32 fTextToFloat(const std::string& text) noexcept
{
    return std::strtof(text.c_str(), nullptr);
}

// One step of menu input: 10^precision in double precision, its reciprocal as a float.
f32 fStep(u32 precision) noexcept
{
    // Precision 0 gives a step of 1, precision 2 a step of 0.01.
    return static_cast<f32>(1.0 / std::pow(10.0, static_cast<f64>(precision)));
}

// A first press of left or right this frame: 1 right, 2 left, 0 none.
u8 fFirstPress(const tDevMenuInput& input) noexcept
{
    // Left is tested first, so it wins when both directions are pressed in the same frame.
    if (input.fPadButtonWentDown(cPadLeftShoulder) || input.fKeyWentDown(cKeyLeft))
    {
        return 2;
    }
    if (input.fPadButtonWentDown(cPadRightShoulder) || input.fKeyWentDown(cKeyRight))
    {
        return 1;
    }
    return 0;
}

// A value moved by menu input, kept within the limits: the maximum first, then the minimum, so
// that a minimum above the maximum wins. A value that is no number ends at the limits too.
template <typename T>
T fClampMoved(f32 moved, T minimum, T maximum) noexcept
{
    // The comparisons are negated because they are false for a NaN, which therefore ends here.
    // With a minimum of 10 and a maximum of 5, a 7 returns 10 here and a 3 returns 10 from the
    // next check.
    if (!(moved < static_cast<f32>(maximum)))
    {
        return maximum > minimum ? maximum : minimum;
    }
    if (!(moved > static_cast<f32>(minimum)))
    {
        return minimum;
    }
    // Only values strictly between the limits get here, so the cast to an integer type cannot
    // overflow. It drops the fraction: 4.5 becomes 4.
    return static_cast<T>(moved);
}
} // namespace

// ---- tDevVarBool ----

tDevVarBool::tDevVarBool(const char* name, bool value) : tDevVarBase(name, 1), mValue(value ? 1 : 0)
{
    fApplySavedValue();
}

tDevVarBool::tDevVarBool(const char* name, s32* target) : tDevVarBase(name, 1), mValue(0), mTarget(target)
{
    fApplySavedValue();
}

void tDevVarBool::fValueText(std::string& out, u32) const
{
    out = fSwitch() != 0 ? "true" : "false";
}

bool tDevVarBool::fToggleRequested(const tDevMenuInput& input)
{
    const bool pad =
        input.fPadButtonWentDown(cPadLeftShoulder) || input.fPadButtonWentDown(cPadRightShoulder);
    // Left and right do the same, as there are only two states. The frame count limits a key to
    // the start of its press, so holding it does not keep toggling.
    const bool key = (input.fKeyWentDown(cKeyLeft) && input.fKeyHeldFrames(cKeyLeft) <= 1) ||
                     (input.fKeyWentDown(cKeyRight) && input.fKeyHeldFrames(cKeyRight) <= 1);
    return pad || key;
}

void tDevVarBool::fHandleInput(tDevMenu&, u32, const tDevMenuInput& input, f32, f32)
{
    if (fToggleRequested(input))
    {
        // Any non-zero value counts as on: a 5 goes to 0, and the next toggle gives 1, not 5.
        fSwitch() = fSwitch() != 0 ? 0 : 1;
    }
}

void tDevVarBool::fSetFromNumbers(const f32* values)
{
    if (values[0] != cMissingValue)
    {
        fSwitch() = values[0] != 0.0f ? 1 : 0;
    }
}

bool tDevVarBool::fHeldNumber(u32 item, f32& held) const
{
    held = static_cast<f32>(fSwitch());
    // The number is written for any item, but only item 0 exists, so callers must go by the
    // result.
    return item == 0;
}

void tDevVarBool::fSetItemFromText(u32, const std::string& text)
{
    // Only these exact lower-case words count; other text, "1" included, leaves the switch as it
    // is.
    if (text == "true")
    {
        fSwitch() = 1;
    }
    else if (text == "false")
    {
        fSwitch() = 0;
    }
}

// ---- tDevVarNumber ----

template <typename T>
void tDevVarNumber<T>::fValueText(std::string& out, u32) const
{
    if constexpr (std::is_same_v<T, f32>)
    {
        out = StringUtil::fFloatToString(*mTarget, mPrecision);
    }
    else
    {
        out = StringUtil::fIntToString(*mTarget);
    }
}

template <typename T>
void tDevVarNumber<T>::fHandleInput(tDevMenu&, u32, const tDevMenuInput& input, f32 time, f32 frameTime)
{
    // The sum is made in f32, so a u32 of 0 stepped down by 1 becomes -1 and is clamped to the
    // minimum instead of wrapping round. The result is stored on each call, which also brings back
    // a value that was set outside the limits elsewhere.
    const f32 moved = static_cast<f32>(*mTarget) + fAdjustStep(fStep(mPrecision), input, time, frameTime);
    *mTarget = fClampMoved(moved, mMin, mMax);
}

// The common way in for values from numbers and from text. Integers have a helper of their own,
// and its result is cast back to the variable's type.
template <typename T>
void tDevVarNumber<T>::fSet(f32 value) noexcept
{
    if constexpr (std::is_same_v<T, f32>)
    {
        *mTarget = fRoundAndClamp(value, mPrecision, mMin, mMax);
    }
    else
    {
        *mTarget = static_cast<T>(fRoundAndClampInteger(value, mPrecision, mMin, mMax));
    }
}

template <typename T>
void tDevVarNumber<T>::fSetFromNumbers(const f32* values)
{
    if (values[0] != cMissingValue)
    {
        fSet(values[0]);
    }
}

template <typename T>
bool tDevVarNumber<T>::fHeldNumber(u32 item, f32& held) const
{
    held = static_cast<f32>(*mTarget);
    return item == 0;
}

template <typename T>
void tDevVarNumber<T>::fSetItemFromText(u32, const std::string& text)
{
    // Text without a leading number counts as 0, which is then brought within the limits.
    fSet(fTextToFloat(text));
}

// The member bodies are in this source file, so these lines create the code other files link to; a
// further number type needs its own line here.
template class tDevVarNumber<u32>;
template class tDevVarNumber<s32>;
template class tDevVarNumber<f32>;

// ---- tDevVarEnum ----

tDevVarEnum::tDevVarEnum(const char* name, u32 value, const tEnumNames& values)
    : tDevVarBase(name, 1), mValue(value), mValues(values)
{
    fApplySavedValue();
}

void tDevVarEnum::fValueText(std::string& out, u32) const
{
    // mValue holds the enum value, not its position, so the table is searched each time. A value
    // that is not in the table shows as empty text.
    const s32 index = mValues.fIndexOfValue(mValue);
    out = index >= 0 ? mValues.mNames[static_cast<u32>(index)].fView() : std::string_view();
}

void tDevVarEnum::fHandleInput(tDevMenu&, u32, const tDevMenuInput& input, f32, f32)
{
    // With an empty table, the count minus one below would wrap to a huge index.
    if (mValues.mCount == 0)
    {
        return;
    }
    const s32 found = mValues.fIndexOfValue(mValue);
    // A value outside the table, such as the one fSetItemFromText stores for an unknown name,
    // becomes the first entry even without a press. The return keeps a press in the same call from
    // moving on to the second.
    if (found < 0)
    {
        mValue = mValues.mValues[0];
        return;
    }
    const u32 last = mValues.mCount - 1;
    u32 index = static_cast<u32>(found);
    // Steps wrap at both ends: with three entries, left from index 0 gives 2 and right from 2
    // gives 0.
    if (input.fPadButtonWentDown(cPadLeftShoulder) ||
        (input.fKeyWentDown(cKeyLeft) && input.fKeyHeldFrames(cKeyLeft) < 2))
    {
        index = index == 0 ? last : index - 1;
    }
    else if (input.fPadButtonWentDown(cPadRightShoulder) ||
             (input.fKeyWentDown(cKeyRight) && input.fKeyHeldFrames(cKeyRight) < 2))
    {
        index = index == last ? 0 : index + 1;
    }
    mValue = mValues.mValues[index];
}

void tDevVarEnum::fSetItemFromText(u32, const std::string& text)
{
    const s32 index = mValues.fIndexOfName(text);
    // An unknown name does not keep the old value but stores 0xFFFFFFFF, which shows as empty text
    // unless the table lists that value.
    mValue = index >= 0 ? mValues.mValues[static_cast<u32>(index)] : 0xFFFFFFFF;
}

// ---- tDevVarStringPtr and tDevVarFilePath ----

tDevVarStringPtr::tDevVarStringPtr(const char* name, const tStringPtr& value, tSetBy setBy)
    : tDevVarBase(name, 1, setBy), mValue(value)
{
    fApplySavedValue();
}

void tDevVarStringPtr::fValueText(std::string& out, u32) const
{
    out = mValue.fView();
}

void tDevVarStringPtr::fSetItemFromText(u32, const std::string& text)
{
    mValue = tStringPtr(text);
}

tDevVarFilePath::tDevVarFilePath(const char* name, const tFilePathPtr& value)
    : tDevVarBase(name, 1), mValue(value)
{
    fApplySavedValue();
}

void tDevVarFilePath::fValueText(std::string& out, u32) const
{
    out = mValue.fView();
}

void tDevVarFilePath::fSetItemFromText(u32, const std::string& text)
{
    mValue = tFilePathPtr(text, cPlatformPcDx11);
}

// ---- tDevVarCallback ----

tDevVarCallback::tDevVarCallback(const char* name, const char* label, const tDevVarCallbackAction& action)
    : tDevVarBase(name, 1), mLabel(label), mAction(action)
{
    fApplySavedValue();
}

void tDevVarCallback::fValueText(std::string& out, u32) const
{
    out = mLabel;
}

// Runs the action with a text it may change; what it leaves there becomes the label shown in the
// menu. Without a function the text is dropped and the label stays.
void tDevVarCallback::fRun(const tDevMenuInput* input, std::string text, u8 direction)
{
    if (mAction.mFunction == nullptr)
    {
        return;
    }
    // The text came in by value, so moving it leaves mLabel intact while the action runs, even
    // when the label itself was passed.
    tDevVarCallbackArgs args{input, std::move(text), direction};
    mAction.mFunction(mAction.mContext, args);
    mLabel = std::move(args.mText);
}

void tDevVarCallback::fHandleInput(tDevMenu&, u32, const tDevMenuInput& input, f32, f32)
{
    const u8 direction = fFirstPress(input);
    if (direction != 0)
    {
        fRun(&input, mLabel, direction);
    }
}

void tDevVarCallback::fSetFromText(const std::string& text)
{
    // The null input and direction 0 mark a run caused by text rather than by a press, so an
    // action must check the input before using it.
    fRun(nullptr, text, 0);
}

// ---- Vectors ----

const char* const tDevVarVector::cComponentNames[4] = {"X", "Y", "Z", "W"};

// Stores the target's address without reading through it: derived classes pass their own mValue,
// which they fill only after this constructor returns. For the same reason the saved value is
// applied in their constructors, not here. Limits are copied for the given number of components
// only.
tDevVarVector::tDevVarVector(const char* name, f32* target, u32 components, const f32* minimum,
                             const f32* maximum, u32 precision, const char* const* componentNames,
                             u32 itemCount)
    : tDevVarBase(name, itemCount), mComponentNames(componentNames), mTarget(target), mComponents(components),
      mPrecision(precision)
{
    std::copy_n(minimum, components, mMin);
    std::copy_n(maximum, components, mMax);
}

void tDevVarVector::fItemName(std::string& out, u32 item) const
{
    out = fLeafName();
    out += ": ";
    // The first four items take their names from the table, as in "Vector: X"; later ones show
    // their number, so item 5 ends in "0005".
    if (item < 4)
    {
        out += mComponentNames[item];
    }
    else
    {
        char digits[16];
        std::snprintf(digits, sizeof(digits), "%04u", item);
        out += digits;
    }
}

void tDevVarVector::fValueText(std::string& out, u32 item) const
{
    // A variable may have more items than components; the extra rows show no value, and the other
    // methods skip them too.
    out = item < mComponents ? StringUtil::fFloatToString(mTarget[item], mPrecision) : std::string();
}

void tDevVarVector::fHandleInput(tDevMenu&, u32 item, const tDevMenuInput& input, f32 time, f32 frameTime)
{
    if (item < mComponents)
    {
        const f32 moved = mTarget[item] + fAdjustStep(fStep(mPrecision), input, time, frameTime);
        mTarget[item] = fClampMoved(moved, mMin[item], mMax[item]);
    }
}

void tDevVarVector::fSetComponent(u32 component, f32 value) noexcept
{
    mTarget[component] = fRoundAndClamp(value, mPrecision, mMin[component], mMax[component]);
}

void tDevVarVector::fSetFromNumbers(const f32* values)
{
    // The list needs one entry per component. With the first entry missing and 0.5 as the second,
    // X stays and Y is set.
    for (u32 i = 0; i < mComponents; ++i)
    {
        if (values[i] != cMissingValue)
        {
            fSetComponent(i, values[i]);
        }
    }
}

bool tDevVarVector::fHeldNumber(u32 item, f32& held) const
{
    held = item < mComponents ? mTarget[item] : 0.0f;
    return item < mComponents;
}

void tDevVarVector::fSetItemFromText(u32 item, const std::string& text)
{
    if (item < mComponents)
    {
        fSetComponent(item, fTextToFloat(text));
    }
}

tDevVarColourValue tDevVarVector::fRowColour() const
{
    // A row can take its colour from the vector only when there are four components to read.
    return mComponents == 4 ? tDevVarColourValue{mTarget[0], mTarget[1], mTarget[2], mTarget[3]}
                            : tDevVarColourValue{};
}

tDevVarVector4::tDevVarVector4(const char* name, const f32* value, const f32* minimum, const f32* maximum,
                               u32 precision, const char* const* componentNames, u32 itemCount)
    : tDevVarVector(name, mValue, 4, minimum, maximum, precision, componentNames, itemCount)
{
    // Must come before the saved value is applied, or the default would replace it.
    std::copy_n(value, 4, mValue);
    fApplySavedValue();
}

tDevVarVec2::tDevVarVec2(const char* name, const f32* value, const f32* minimum, const f32* maximum,
                         u32 precision, const char* const* componentNames)
    : tDevVarVector(name, mValue, 2, minimum, maximum, precision, componentNames, 2)
{
    std::copy_n(value, 2, mValue);
    fApplySavedValue();
}

tDevVarVec3Ref::tDevVarVec3Ref(const char* name, f32* target, const f32* minimum, const f32* maximum,
                               u32 precision, const char* const* componentNames)
    : tDevVarVector(name, target, 3, minimum, maximum, precision, componentNames, 3)
{
    // The caller's three floats serve as the starting value, so nothing is copied. They must
    // outlive the variable, which keeps only their address.
    fApplySavedValue();
}

tDevVarVec4Ref::tDevVarVec4Ref(const char* name, f32* target, const f32* minimum, const f32* maximum,
                               u32 precision, const char* const* componentNames)
    : tDevVarVector(name, target, 4, minimum, maximum, precision, componentNames, 4)
{
    fApplySavedValue();
}

// ---- Colours ----

void tDevVarColourBase::fItemName(std::string& out, u32) const
{
    out = fLeafName();
}

void tDevVarColourBase::fValueText(std::string& out, u32) const
{
    out = "Color";
}

// Moves all components at once, as a colour has a single row. Entries start as missing, so a
// component that input cannot change stays untouched.
void tDevVarColourBase::fHandleInput(tDevMenu&, u32, const tDevMenuInput& input, f32, f32 frameTime)
{
    f32 values[4] = {cMissingValue, cMissingValue, cMissingValue, cMissingValue};
    // Rates are per second at full deflection: 0.2 takes five seconds to go from 0 to 1, 0.5 takes
    // two.
    const f32 changes[3] = {input.fPadStick(cStickLeftX) * 0.2f, input.fPadStick(cStickLeftY) * 0.5f,
                            input.fPadStick(cStickRightY) * 0.2f};
    for (u32 i = 0; i < 3 && i < mComponents; ++i)
    {
        // std::clamp requires that the minimum is not above the maximum.
        values[i] = std::clamp(mTarget[i] + changes[i] * frameTime, mMin[i], mMax[i]);
    }
    if (mAlphaEditable != 0 && mComponents == 4)
    {
        // Holding both shoulder buttons cancels out. The minimum is applied last, so it wins over
        // a smaller maximum.
        f32 alpha = mTarget[3];
        if (input.fPadButtonHeld(cPadRightShoulder))
        {
            alpha += 0.2f * frameTime;
        }
        if (input.fPadButtonHeld(cPadLeftShoulder))
        {
            alpha -= 0.2f * frameTime;
        }
        alpha = std::min(alpha, mMax[3]);
        values[3] = std::max(alpha, mMin[3]);
    }
    // The call is virtual, so a tDevVarColour also brings its mColour copy up to date.
    fSetFromNumbers(values);
}

tDevVarColourValue tDevVarColourBase::fRowColour() const
{
    // A colour without a fourth component is shown with an alpha of 1. The target must hold at
    // least three floats.
    return {mTarget[0], mTarget[1], mTarget[2], mComponents == 4 ? mTarget[3] : 1.0f};
}

tDevVarColour::tDevVarColour(const char* name, const f32* value, const f32* minimum, const f32* maximum,
                             bool alphaEditable)
    : tDevVarColourBase(name, mValue, 4, minimum, maximum, 3, cComponentNames, 4)
{
    mAlphaEditable = alphaEditable ? 1 : 0;
    std::copy_n(value, 4, mValue);
    std::copy_n(value, 3, mColour);
    fApplySavedValue();
    // The colour has one item per component while the saved value is applied, and only then
    // shrinks to its single menu row.
    fSetRowCount(1);
}

namespace
{
// Turns one limit into the array the base constructor expects. The temporary lasts until that
// constructor returns, which is enough because the limits are copied.
struct tRepeated
{
    explicit tRepeated(f32 value) noexcept { std::fill_n(mValues, 4, value); }
    f32 mValues[4];
};
} // namespace

// Only three components are handled as a vector; the fourth value is kept beside them in
// mValue[3].
tDevVarColour::tDevVarColour(const char* name, const f32 (&value)[4], f32 minimum, f32 maximum, s32 flag)
    : tDevVarColourBase(name, mValue, 3, tRepeated(minimum).mValues, tRepeated(maximum).mValues, 4,
                        cComponentNames, 3)
{
    // The base copied limits for three components only, so the fourth pair is set here, before it
    // is used below and in fSetFromNumbers.
    mMin[3] = minimum;
    mMax[3] = maximum;
    std::copy_n(value, 4, mValue);
    mValue[3] = std::max(std::min(mValue[3], maximum), minimum);
    std::copy_n(mValue, 3, mColour);
    mFlag = flag;
    fApplySavedValue();
    fSetRowCount(1);
}

void tDevVarColour::fSetFromNumbers(const f32* values)
{
    tDevVarColourBase::fSetFromNumbers(values);
    // With three components the base leaves out the fourth value, so it is set here. The list must
    // therefore have four entries; fHandleInput passes the last as missing, so menu input does not
    // change it.
    if (mComponents < 4 && values[3] != cMissingValue)
    {
        mValue[3] = fRoundAndClamp(values[3], mPrecision, mMin[3], mMax[3]);
    }
    // mColour repeats the first three values and has to be copied again after each change to
    // mValue, here and in fSetItemFromText.
    std::copy_n(mValue, 3, mColour);
}

void tDevVarColour::fSetItemFromText(u32 item, const std::string& text)
{
    tDevVarColourBase::fSetItemFromText(item, text);
    std::copy_n(mValue, 3, mColour);
}

// Works directly on the caller's floats and keeps no second copy. The alpha flag takes effect only
// with four components.
tDevVarColorRef::tDevVarColorRef(const char* name, f32* target, u32 components, const f32* minimum,
                                 const f32* maximum, bool alphaEditable)
    : tDevVarColourBase(name, target, components, minimum, maximum, 3, cComponentNames, components)
{
    mAlphaEditable = alphaEditable ? 1 : 0;
    fApplySavedValue();
    fSetRowCount(1);
}
} // namespace Ekr
