#pragma once

// An option file (".ini") sets dev variables by name, one "name = value" per line. A value is
// a quoted text, or up to four numbers, optionally in parentheses. "#" starts a comment; a
// line may carry the platform tag "PCDX:" (in any case); lines of other platforms' tags are
// skipped. A loaded file stays registered with the dev menu, so that a variable built later
// still takes its value; the file loaded last wins. A line that is no setting (no "=", no
// name) or whose value is neither a quoted text nor numbers (five numbers are none) is refused:
// it sets nothing and is named in a warning line with the file's name and the line's number.
// A file that came in a content package sets no variable kept to the player's own files (where
// the online services connect, which authorities they trust): such a line is named and ignored.

#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/containers/tHashTable.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"

#include <functional>
#include <string>
#include <string_view>

namespace Ekr
{
class tDevVarBase;

struct tOptionEntry
{
    tStringPtr mSettingName;
    // The text of a quoted value; null for numbers.
    tStringPtr mTextValue;
    // Components not given hold 1e10.
    f32 mValues[4] = {1e10f, 1e10f, 1e10f, 1e10f};
    // The line it was read from, from 1.
    u32 mLine = 0;

    // Sets the variable from the text, or else from the numbers.
    void fApplyTo(tDevVarBase& variable) const;
};

class tOptionFile : public tRefCounter
{
public:
    // `inPackage`: the file came in a content package, not from the game root or the user.
    explicit tOptionFile(bool inPackage = false);
    ~tOptionFile() override;

    // Reads and parses the whole file; false when it cannot be read.
    bool fLoadFile(const tFilePathPtr& path);
    // Parses a copy of the bytes; warnings name the text as `name`.
    bool fLoadText(const char* data, u32 size, const char* name = "(text)");
    // Parses the text (changed in place) and applies its entries.
    bool fParse(char* text, const char* name = "(text)");

    // The entry of a setting name, or null.
    const tOptionEntry* fFind(const tStringPtr& name) const { return mEntries.fFind(name); }
    u32 fEntryCount() const noexcept { return mEntries.fCount(); }
    bool fInPackage() const noexcept { return mInPackage; }
    // Whether the file may set the variable; false for one kept to the player's own files
    // when the file came in a content package.
    bool fMaySet(const tDevVarBase& variable) const noexcept;
    // Names, in a warning line with the file and the line, what of the entry the variable did not
    // take as given (a number outside its range or finer than the decimals it keeps, a text or
    // numbers of a kind it does not take), with the value it holds now.
    void fWarnValueNotTaken(const tOptionEntry& entry, const tDevVarBase& variable) const;
    // Names, in a warning line each with the file and the line, the settings that no variable
    // has and that `known` (the names its reader takes itself) does not know either.
    void fWarnUnknownNames(const std::function<bool(std::string_view)>& known) const;

    static void fParseValue(const char* value, tOptionEntry& entry);
    // Whether the value text is one `fParseValue` can read: a quoted text, or one to four
    // finite numbers (each the first word of its piece), optionally in parentheses.
    static bool fIsValue(const char* value);

private:
    void fApply(tGrowableArray<tOptionEntry>& entries);

    tHashTable<tStringPtr, tOptionEntry> mEntries;
    // The settings in the order of their lines, and the file as warnings name it.
    tGrowableArray<tOptionEntry> mInOrder;
    std::string mShownName;
    bool mInPackage = false;
};
using tOptionFilePtr = tRefCounterPtr<tOptionFile>;
} // namespace Ekr
