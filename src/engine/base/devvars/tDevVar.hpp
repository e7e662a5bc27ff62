#pragma once

// The kinds of dev variable. Numbers and vectors keep their value in the variable or in an
// engine variable they are bound to (the Ref kinds); every number set from an option file or
// text is rounded to the variable's decimals and kept within its limits. Menu input moves
// numbers by 10^-decimals per step, faster while held.

#include "engine/base/core/Types.hpp"
#include "engine/base/devvars/tDevVarBase.hpp"
#include "engine/base/text/tEnumNames.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"

#include <limits>
#include <string>

namespace Ekr
{
class tDevVarBool : public tDevVarBase
{
public:
    tDevVarBool(const char* name, bool value);

    operator bool() const noexcept { return fSwitch() != 0; }
    void fValueText(std::string& out, u32 item) const override;
    void fHandleInput(tDevMenu& menu, u32 item, const tDevMenuInput& input, f32 time, f32 frameTime) override;
    void fSetFromNumbers(const f32* values) override;
    // 0 or 1: any other number is taken as on.
    bool fHeldNumber(u32 item, f32& held) const override;
    // "true" or "false"; any other text leaves the value.
    void fSetItemFromText(u32 item, const std::string& text) override;
    bool fTakesText(const std::string& text) const override { return text == "true" || text == "false"; }
    // Whether this frame's menu input flips a switch (a shoulder button, or left or right
    // going down).
    static bool fToggleRequested(const tDevMenuInput& input);

    // The switch of a variable that keeps its own; a bound one leaves it unused.
    s32 mValue;

protected:
    // Bound to a switch kept in an engine variable (non-zero is on).
    tDevVarBool(const char* name, s32* target);

private:
    const s32& fSwitch() const noexcept { return mTarget != nullptr ? *mTarget : mValue; }
    s32& fSwitch() noexcept { return mTarget != nullptr ? *mTarget : mValue; }

    s32* mTarget = nullptr;
};

// A switch kept in an engine variable.
class tDevVarBoolRef : public tDevVarBool
{
public:
    tDevVarBoolRef(const char* name, s32* target) : tDevVarBool(name, target) {}
};

// A number kept in `*mTarget`: u32, s32 or f32.
template <typename T>
class tDevVarNumber : public tDevVarBase
{
public:
    T fValue() const noexcept { return *mTarget; }
    operator T() const noexcept { return *mTarget; }

    void fValueText(std::string& out, u32 item) const override;
    void fHandleInput(tDevMenu& menu, u32 item, const tDevMenuInput& input, f32 time, f32 frameTime) override;
    void fSetFromNumbers(const f32* values) override;
    bool fHeldNumber(u32 item, f32& held) const override;
    void fSetItemFromText(u32 item, const std::string& text) override;

    T* mTarget;
    T mMin;
    T mMax;
    u32 mPrecision;

protected:
    tDevVarNumber(const char* name, T* target, T minimum, T maximum, u32 precision)
        : tDevVarBase(name, 1), mTarget(target), mMin(minimum), mMax(maximum), mPrecision(precision)
    {
    }

private:
    void fSet(f32 value) noexcept;
};

extern template class tDevVarNumber<u32>;
extern template class tDevVarNumber<s32>;
extern template class tDevVarNumber<f32>;

class tDevVarU32 : public tDevVarNumber<u32>
{
public:
    tDevVarU32(const char* name, u32 value, u32 minimum = 0, u32 maximum = 0xFFFFFFFF, u32 precision = 0)
        : tDevVarNumber(name, &mValue, minimum, maximum, precision), mValue(value)
    {
        fApplySavedValue();
    }
    u32 mValue;
};

class tDevVarU32Ref : public tDevVarNumber<u32>
{
public:
    tDevVarU32Ref(const char* name, u32* target, u32 minimum, u32 maximum, u32 precision)
        : tDevVarNumber(name, target, minimum, maximum, precision)
    {
        fApplySavedValue();
    }
};

class tDevVarS32 : public tDevVarNumber<s32>
{
public:
    tDevVarS32(const char* name, s32 value, s32 minimum = 0, s32 maximum = std::numeric_limits<s32>::max(),
               u32 precision = 0)
        : tDevVarNumber(name, &mValue, minimum, maximum, precision), mValue(value)
    {
        fApplySavedValue();
    }
    s32 mValue;
};

class tDevVarS32Ref : public tDevVarNumber<s32>
{
public:
    tDevVarS32Ref(const char* name, s32* target, s32 minimum = 0,
                  s32 maximum = std::numeric_limits<s32>::max(), u32 precision = 0)
        : tDevVarNumber(name, target, minimum, maximum, precision)
    {
        fApplySavedValue();
    }
};

class tDevVarFloat : public tDevVarNumber<f32>
{
public:
    tDevVarFloat(const char* name, f32 value, f32 minimum = 0.0f,
                 f32 maximum = std::numeric_limits<f32>::max(), u32 precision = 3)
        : tDevVarNumber(name, &mValue, minimum, maximum, precision), mValue(value)
    {
        fApplySavedValue();
    }
    f32 mValue;
};

class tDevVarFloatRef : public tDevVarNumber<f32>
{
public:
    tDevVarFloatRef(const char* name, f32* target, f32 minimum, f32 maximum, u32 precision)
        : tDevVarNumber(name, target, minimum, maximum, precision)
    {
        fApplySavedValue();
    }
};

class tDevVarEnum : public tDevVarBase
{
public:
    tDevVarEnum(const char* name, u32 value, const tEnumNames& values);

    operator u32() const noexcept { return mValue; }
    // The name of the value; empty when the value is not in the table.
    void fValueText(std::string& out, u32 item) const override;
    void fHandleInput(tDevMenu& menu, u32 item, const tDevMenuInput& input, f32 time, f32 frameTime) override;
    void fSetFromText(const std::string& text) override { fSetItemFromText(0, text); }
    // The value of the exactly matching name; 0xFFFFFFFF when none matches.
    void fSetItemFromText(u32 item, const std::string& text) override;
    // Its names; numbers are ignored.
    bool fTakesText(const std::string& text) const override { return mValues.fIndexOfName(text) >= 0; }
    bool fTakesNumbers() const override { return false; }

    u32 mValue;
    tEnumNames mValues;
};

class tDevVarStringPtr : public tDevVarBase
{
public:
    tDevVarStringPtr(const char* name, const tStringPtr& value, tSetBy setBy = tSetBy::cAnyOptionFile);

    void fValueText(std::string& out, u32 item) const override;
    void fSetFromText(const std::string& text) override { fSetItemFromText(0, text); }
    void fSetItemFromText(u32 item, const std::string& text) override;

    tStringPtr mValue;
};

class tDevVarFilePath : public tDevVarBase
{
public:
    tDevVarFilePath(const char* name, const tFilePathPtr& value);

    void fValueText(std::string& out, u32 item) const override;
    void fSetFromText(const std::string& text) override { fSetItemFromText(0, text); }
    // The text normalised for the PC.
    void fSetItemFromText(u32 item, const std::string& text) override;

    tFilePathPtr mValue;
};

// A command: menu input or an option-file text runs the function, which may change the label.
struct tDevVarCallbackArgs
{
    // Null when the call comes from text.
    const tDevMenuInput* mInput;
    // The label on entry (or the option-file text); the new label on return.
    std::string mText;
    // 0 text, 1 right, 2 left.
    u8 mDirection;
};

struct tDevVarCallbackAction
{
    void* mContext;
    void (*mFunction)(void* context, tDevVarCallbackArgs& args);
};

class tDevVarCallback : public tDevVarBase
{
public:
    tDevVarCallback(const char* name, const char* label, const tDevVarCallbackAction& action);

    void fValueText(std::string& out, u32 item) const override;
    void fHandleInput(tDevMenu& menu, u32 item, const tDevMenuInput& input, f32 time, f32 frameTime) override;
    void fSetFromText(const std::string& text) override;
    void fSetItemFromText(u32, const std::string& text) override { fSetFromText(text); }

    std::string mLabel;
    tDevVarCallbackAction mAction;

private:
    void fRun(const tDevMenuInput* input, std::string text, u8 direction);
};

// Two to four float components, each its own menu row, kept in `mTarget`.
class tDevVarVector : public tDevVarBase
{
public:
    // "X", "Y", "Z", "W".
    static const char* const cComponentNames[4];

    // "<leaf>: <component>" for items 0 to 3, the index in four digits above.
    void fItemName(std::string& out, u32 item) const override;
    void fValueText(std::string& out, u32 item) const override;
    void fHandleInput(tDevMenu& menu, u32 item, const tDevMenuInput& input, f32 time, f32 frameTime) override;
    // Components that were not given keep their value.
    void fSetFromNumbers(const f32* values) override;
    bool fHeldNumber(u32 item, f32& held) const override;
    void fSetItemFromText(u32 item, const std::string& text) override;
    // A four-component vector shows in its own colour.
    tDevVarColourValue fRowColour() const override;

    const char* const* mComponentNames;
    f32* mTarget;
    u32 mComponents;
    f32 mMin[4] = {};
    f32 mMax[4] = {};
    u32 mPrecision;

protected:
    tDevVarVector(const char* name, f32* target, u32 components, const f32* minimum, const f32* maximum,
                  u32 precision, const char* const* componentNames, u32 itemCount);
    void fSetComponent(u32 component, f32 value) noexcept;
};

class tDevVarVector4 : public tDevVarVector
{
public:
    tDevVarVector4(const char* name, const f32* value, const f32* minimum, const f32* maximum, u32 precision,
                   const char* const* componentNames = cComponentNames, u32 itemCount = 4);
    f32 mValue[4];
};
using tDevVarVec4 = tDevVarVector4;

class tDevVarVec2 : public tDevVarVector
{
public:
    tDevVarVec2(const char* name, const f32* value, const f32* minimum, const f32* maximum, u32 precision,
                const char* const* componentNames = cComponentNames);
    f32 mValue[2];
};

// Bound to three or four floats of an engine vector.
class tDevVarVec3Ref : public tDevVarVector
{
public:
    tDevVarVec3Ref(const char* name, f32* target, const f32* minimum, const f32* maximum, u32 precision,
                   const char* const* componentNames = cComponentNames);
};

class tDevVarVec4Ref : public tDevVarVector
{
public:
    tDevVarVec4Ref(const char* name, f32* target, const f32* minimum, const f32* maximum, u32 precision,
                   const char* const* componentNames = cComponentNames);
};

// The colour of a variable's components edited with the gamepad's sticks: left X red, left Y
// green, right Y blue; the shoulders move alpha when it is editable. One menu row, "Color".
class tDevVarColourBase : public tDevVarVector
{
public:
    void fItemName(std::string& out, u32 item) const override;
    void fValueText(std::string& out, u32 item) const override;
    void fHandleInput(tDevMenu& menu, u32 item, const tDevMenuInput& input, f32 time, f32 frameTime) override;
    tDevVarColourValue fRowColour() const override;

    u32 mAlphaEditable = 0;

protected:
    using tDevVarVector::tDevVarVector;
};

class tDevVarColour : public tDevVarColourBase
{
public:
    tDevVarColour(const char* name, const f32* value, const f32* minimum, const f32* maximum,
                  bool alphaEditable);
    // The game's colours: red, green and blue edited, alpha kept within the same limits but
    // not shown; one limit for every component, four decimals.
    tDevVarColour(const char* name, const f32 (&value)[4], f32 minimum, f32 maximum, s32 flag);

    // An alpha given to a colour that does not show it is still kept within its limits.
    void fSetFromNumbers(const f32* values) override;
    void fSetItemFromText(u32 item, const std::string& text) override;

    f32 mValue[4];
    // The first three components as last set.
    f32 mColour[3];
    s32 mFlag = 0;
};
using tDevVarColor = tDevVarColour;

class tDevVarColorRef : public tDevVarColourBase
{
public:
    tDevVarColorRef(const char* name, f32* target, u32 components, const f32* minimum, const f32* maximum,
                    bool alphaEditable);
};
} // namespace Ekr
