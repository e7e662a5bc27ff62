#pragma once

// The base of every dev variable: a named tuning value in a static object of the engine or
// the game. Its name's words joined by underscores are its path in the dev menu
// ("Debug_Assert_ShowDialog" is ShowDialog in folder Assert in folder Debug). It files itself
// in the menu when built, takes the values that loaded option files give its name, changes
// through menu input, and leaves the menu when destroyed. Other threads read values without
// a lock; the menu's tree is changed under the menu's lock, from any thread.

#include "engine/base/core/Types.hpp"
#include "engine/base/containers/tHashTable.hpp"
#include "engine/base/text/tStringPtr.hpp"

#include <string>
#include <string_view>

namespace Ekr
{
class tDevMenu;
class tDevMenuInput;

struct tDevVarColourValue
{
    f32 mRed = 0.0f;
    f32 mGreen = 0.0f;
    f32 mBlue = 0.0f;
    f32 mAlpha = 0.0f;
};

class tDevVarBase
{
public:
    // An option-file component that was not given.
    static constexpr f32 cMissingValue = 1e10f;
    // Which option files may set the variable: any, or only the game root's and the player's own
    // (never one a content package brings), for what decides where the program connects and
    // whom it trusts.
    enum class tSetBy : u8
    {
        cAnyOptionFile,
        cOwnOptionFiles,
    };

    virtual ~tDevVarBase();
    tDevVarBase(const tDevVarBase&) = delete;
    tDevVarBase& operator=(const tDevVarBase&) = delete;

    // The label of an item (the leaf name by default).
    virtual void fItemName(std::string& out, u32 item) const;
    // The value of an item as text (a blank by default).
    virtual void fValueText(std::string& out, u32 item) const;
    // Called each frame while one of the variable's rows is highlighted.
    virtual void fHandleInput(tDevMenu& menu, u32 item, const tDevMenuInput& input, f32 time, f32 frameTime);
    // Four numbers of an option file; components not given hold `cMissingValue`.
    virtual void fSetFromNumbers(const f32* values);
    // The number an item holds, for a variable of numbers (an option file names a value it did
    // not take as given); false for other kinds and items.
    virtual bool fHeldNumber(u32 item, f32& held) const;
    // Whether an option file's quoted text, or its numbers, set the variable (a switch takes
    // "true" and "false", an enumeration its names and no numbers): one it does not take is
    // named with the value the variable keeps.
    virtual bool fTakesText(const std::string& text) const;
    virtual bool fTakesNumbers() const { return true; }
    virtual void fSetFromText(const std::string& text);
    virtual void fSetItemFromText(u32 item, const std::string& text);
    // The index of the first item labelled so, or -1.
    s32 fFindItem(std::string_view name) const;
    // The colour of the variable's row; all zero for no colour of its own.
    virtual tDevVarColourValue fRowColour() const { return {}; }

    // Moves the variable out of the menu and back with a new row count.
    void fSetRowCount(u32 rows);
    // Applies what the registered option files give this name, in registration order.
    void fApplySavedValue();
    // The signed amount a numeric variable moves this frame: one step per frame at first,
    // faster the longer left or right is held.
    f32 fAdjustStep(f32 step, const tDevMenuInput& input, f32 time, f32 frameTime);

    // The value written with `precision` decimals and read back, then kept within the limits
    // (the maximum first).
    static f32 fRoundAndClamp(f32 value, u32 precision, f32 minimum, f32 maximum) noexcept;
    static s64 fRoundAndClampInteger(f32 value, u32 precision, s64 minimum, s64 maximum) noexcept;
    // The same for an unsigned 64-bit value: the digits before the decimal point, a negative
    // number read as 0 and one past the range as the largest value.
    static u64 fRoundAndClampUnsigned(f32 value, u32 precision, u64 minimum, u64 maximum) noexcept;

    const tStringPtr& fName() const noexcept { return mName; }
    const std::string& fFolderPath() const noexcept { return mFolderPath; }
    const std::string& fLeafName() const noexcept { return mLeafName; }
    u32 fItemCount() const noexcept { return mItemCount; }
    bool fOwnOptionFilesOnly() const noexcept { return mSetBy == tSetBy::cOwnOptionFiles; }
    u32 fRowCount() const noexcept { return mRowCount; }

protected:
    // Files the variable in the menu; the kind sets its values, then applies saved ones.
    tDevVarBase(const char* name, u32 itemCount, tSetBy setBy = tSetBy::cAnyOptionFile);

private:
    struct tRepeat
    {
        f32 mLastTime = 0.0f;
        f32 mHeldTime = 0.0f;
    };

    u32 mItemCount;
    u32 mRowCount;
    tSetBy mSetBy;
    std::string mFolderPath;
    std::string mLeafName;
    tStringPtr mName;
    // Key-repeat state per input source.
    tHashTable<const tDevMenuInput*, tRepeat> mRepeat;
};
} // namespace Ekr
