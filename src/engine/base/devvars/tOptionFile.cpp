/*
 * Reads lines of `name = value` and sets the dev variables they name. `fLoadFile` and `fLoadText`
 * both end in `fParse`, which cuts the text up in place, warns of lines it refuses and passes the
 * rest to `fApply`. There the entries are stored and, under the menu's lock, given to variables
 * that already exist; a variable built later finds its entry through the menu, where the table is
 * registered for its whole life. `fWarnUnknownNames` is a separate pass over the entries kept in
 * file order.
 */
#include "engine/base/devvars/tOptionFile.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/files/FileSystem.hpp"
#include "engine/base/text/StringUtil.hpp"
#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tDevVarBase.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/threads/tScopedLock.hpp"
#include "platform/file/FileSystem.hpp"

#include <cctype>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace Ekr
{
namespace
{
char* fSkipSpace(char* text) noexcept
{
    // The cast matters because `isspace` is undefined for a negative `char`, which bytes past 127
    // can be.
    while (*text != 0 && std::isspace(static_cast<unsigned char>(*text)))
    {
        ++text;
    }
    return text;
}

void fCutAt(char* text, char c) noexcept
{
    if (char* found = std::strchr(text, c))
    {
        *found = 0;
    }
}

void fCutAtSpace(char* text) noexcept
{
    while (*text != 0 && !std::isspace(static_cast<unsigned char>(*text)))
    {
        ++text;
    }
    *text = 0;
}

bool fIsNameBlank(char c) noexcept
{
    return c == ' ' || c == '\r' || c == '\n' || c == '\t';
}

// Names a refused line: the file, the line's number (from 1), why, and the line's start.
void fWarnRefusedLine(const char* name, u32 number, const char* why, std::string_view line)
{
    while (!line.empty() && fIsNameBlank(line.back()))
    {
        line.remove_suffix(1);
    }
    // Long lines are cut to 80 characters and marked with "..."; the precision in the format also
    // lets the view be printed without a closing zero.
    constexpr std::size_t cShown = 80;
    const bool cut = line.size() > cShown;
    fLogRaw(LOG_GROUP_DEVMENU, "WARNING: option file %s, line %u: %s: \"%.*s%s\" is ignored\n", name, number,
            why, static_cast<int>(cut ? cShown : line.size()), line.data(), cut ? "..." : "");
}
} // namespace

void tOptionEntry::fApplyTo(tDevVarBase& variable) const
{
    // A quoted value sets the variable from its text, also when the text is empty.
    if (!mTextValue.fNull())
    {
        variable.fSetFromText(std::string(mTextValue.fView()));
    }
    else
    {
        variable.fSetFromNumbers(mValues);
    }
}

tOptionFile::tOptionFile(bool inPackage) : mInPackage(inPackage)
{
    tDevMenu::fInstance().fAddValueTable(*this);
}

tOptionFile::~tOptionFile()
{
    // Takes the table out of the menu before its entries are destroyed, so that no later lookup
    // reaches them.
    tDevMenu::fInstance().fRemoveValueTable(*this);
}

bool tOptionFile::fLoadFile(const tFilePathPtr& path)
{
    tByteArray bytes;
    // A file that can't be read leaves the table and the variables as they were.
    if (!FileSystem::fReadFile(bytes, path, ""))
    {
        return false;
    }
    // Warnings name the file as the player's system does.
    std::string shown;
    if (!Platform::fTranslatePath(path.fView(), shown))
    {
        shown = path.fCStr();
    }
    return fParse(reinterpret_cast<char*>(bytes.fBegin()), shown.c_str());
}

bool tOptionFile::fLoadText(const char* data, u32 size, const char* name)
{
    // A copy, because the parser writes zeros into its text and relies on a closing one, while
    // `data` is constant and has just a size.
    std::string text(data, size);
    return fParse(text.data(), name);
}

// Returns true even if some lines were refused: a bad line costs a warning, not the rest of the
// file.
bool tOptionFile::fParse(char* text, const char* fileName)
{
    const char* const shownName = fileName != nullptr ? fileName : "(text)";
    mShownName = shownName;
    tGrowableArray<tOptionEntry> entries;
    char* next = text;
    u32 number = 0;
    while (next != nullptr)
    {
        char* line = next;
        // Counted before any line is skipped, so blank lines and comments keep the numbers in
        // warnings right.
        ++number;
        next = std::strchr(line, '\n');
        if (next != nullptr)
        {
            *next++ = 0;
        }
        line = fSkipSpace(line);
        // The cut is made before quotes are looked at, so a `#` ends the line inside a quoted text
        // as well.
        fCutAt(line, '#');
        // This prefix, in any case, is dropped and the rest read as a plain setting. A line with
        // another prefix before its `=` is skipped below without a warning.
        if (StringUtil::fCompareNoCaseN(line, "PCDX:", 5) == 0)
        {
            line = fSkipSpace(line + 5);
        }
        if (*line == 0)
        {
            continue;
        }
        char* equals = std::strchr(line, '=');
        if (equals == nullptr)
        {
            fWarnRefusedLine(shownName, number, "no setting (name = value)", line);
            continue;
        }
        const char* colon = std::strchr(line, ':');
        // A colon after the `=` belongs to the value: `a = "C:\x"` is kept, while `X:a = 1` is
        // skipped.
        if (colon != nullptr && colon < equals)
        {
            continue;
        }
        std::string_view name(line, static_cast<std::size_t>(equals - line));
        while (!name.empty() && fIsNameBlank(name.front()))
        {
            name.remove_prefix(1);
        }
        while (!name.empty() && fIsNameBlank(name.back()))
        {
            name.remove_suffix(1);
        }
        const char* const value = fSkipSpace(equals + 1);
        if (name.empty() || !fIsValue(value))
        {
            fWarnRefusedLine(shownName, number,
                             name.empty() ? "a setting without a name"
                                          : "a value that is neither a quoted text nor numbers",
                             line);
            continue;
        }
        tOptionEntry entry;
        // `name` is a view into the line, and is turned into a string of its own for the entry.
        entry.mSettingName = tStringPtr(name);
        entry.mLine = number;
        fParseValue(value, entry);
        entries.fPushBack(entry);
    }
    // Variables change once the whole text has been read, so the menu's lock is not held while
    // parsing.
    fApply(entries);
    return true;
}

// Decides whether `fParseValue` can read the value; the two split it alike and must be changed
// together. Two quotes make a text, whatever surrounds them; otherwise one to four numbers are
// needed, with or without parentheses.
bool tOptionFile::fIsValue(const char* value)
{
    const char* firstQuote = std::strchr(value, '"');
    if (firstQuote != nullptr && std::strrchr(value, '"') != firstQuote)
    {
        return true;
    }
    // The pieces `fParseValue` converts, each to be a number as a whole.
    std::string_view numbers(value);
    if (const std::size_t open = numbers.find('('); open != std::string_view::npos)
    {
        numbers.remove_prefix(open + 1);
    }
    numbers = numbers.substr(0, numbers.find(')'));
    for (u32 component = 0; component < 4; ++component)
    {
        const std::size_t comma = numbers.find(',');
        std::string piece(numbers.substr(0, comma));
        char* word = fSkipSpace(piece.data());
        // What follows the first word of a piece is ignored, so `3 units` counts as 3.
        fCutAtSpace(word);
        char* end = nullptr;
        const double number = std::strtod(word, &end);
        // An empty piece, as in `1,,2`, is refused, and so is a word with a tail such as `2x`. The
        // test for finite is made on the float: 1e39 fits a double but not an f32.
        if (*word == 0 || end == nullptr || *end != 0 || !std::isfinite(static_cast<f32>(number)))
        {
            return false;
        }
        if (comma == std::string_view::npos)
        {
            return true;
        }
        numbers.remove_prefix(comma + 1);
    }
    // A fifth number is a value that no variable takes.
    return false;
}

// Expects a value that `fIsValue` accepted. `(1, 2.5)` fills the first two of `mValues` and leaves
// the others as the entry came.
void tOptionFile::fParseValue(const char* value, tOptionEntry& entry)
{
    const char* firstQuote = std::strchr(value, '"');
    const char* lastQuote = firstQuote != nullptr ? std::strrchr(value, '"') : nullptr;
    if (firstQuote != nullptr && lastQuote != firstQuote)
    {
        // Runs from the first quote to the last, so quotes in between stay part of the text.
        entry.mTextValue = tStringPtr(firstQuote + 1, lastQuote);
        return;
    }
    std::string numbers(value);
    std::size_t start = 0;
    if (const std::size_t open = numbers.find('('); open != std::string::npos)
    {
        start = open + 1;
    }
    // Without a `)` the count reaches past the end, and `substr` stops at the end of the text.
    numbers = numbers.substr(start, numbers.find(')', start) - start);
    u32 component = 0;
    std::size_t piece = 0;
    while (component < 4)
    {
        const std::size_t comma = numbers.find(',', piece);
        std::string text =
            numbers.substr(piece, comma == std::string::npos ? std::string::npos : comma - piece);
        char* number = fSkipSpace(text.data());
        fCutAtSpace(number);
        entry.mValues[component++] = static_cast<f32>(std::atof(number));
        if (comma == std::string::npos)
        {
            break;
        }
        piece = comma + 1;
    }
}

// Refuses just one pairing: a file from a package and a variable reserved for own option files.
bool tOptionFile::fMaySet(const tDevVarBase& variable) const noexcept
{
    return !(mInPackage && variable.fOwnOptionFilesOnly());
}

void tOptionFile::fApply(tGrowableArray<tOptionEntry>& entries)
{
    mEntries.fReserve(entries.fCount() * 2);
    tDevMenu& menu = tDevMenu::fInstance();
    // Held over the whole loop, so a variable that was found can't be removed by another holder of
    // the lock before it is set.
    tScopedLock lock(menu.fLock());
    for (const tOptionEntry& entry : entries)
    {
        // Stored before the lookup, so a name without a variable yet is still there for one built
        // later.
        mEntries.fInsert(entry.mSettingName, entry);
        tDevVarBase* variable = menu.fFindVariable(entry.mSettingName.fView());
        if (variable != nullptr && !fMaySet(*variable))
        {
            fLogRaw(LOG_GROUP_DEVMENU,
                    "WARNING: option file %s, line %u: %s is set only by the game root's or the player's own "
                    "option files, not by a content package's: it is ignored\n",
                    mShownName.c_str(), entry.mLine, entry.mSettingName.fCStr());
        }
        else if (variable != nullptr)
        {
            entry.fApplyTo(*variable);
            // Has to follow `fApplyTo`, as it compares what was given with what the variable holds
            // now. If a file names a variable twice, both lines are applied in order and the later
            // one stands.
            fWarnValueNotTaken(entry, *variable);
        }
    }
    mInOrder = entries;
    entries.fDeleteArray();
}

// Reports a given value that the variable did not keep as written. With a maximum of 5, a given 7
// is held as 5, and the warning shows both.
void tOptionFile::fWarnValueNotTaken(const tOptionEntry& entry, const tDevVarBase& variable) const
{
    std::string used;
    variable.fValueText(used, 0);
    const char* const shownUsed = used.empty() ? "no value" : used.c_str();
    if (!entry.mTextValue.fNull())
    {
        if (!variable.fTakesText(std::string(entry.mTextValue.fView())))
        {
            fLogRaw(LOG_GROUP_DEVMENU,
                    "WARNING: option file %s, line %u: %s = \"%s\" is not a value it takes: %s is used\n",
                    mShownName.c_str(), entry.mLine, entry.mSettingName.fCStr(), entry.mTextValue.fCStr(),
                    shownUsed);
        }
        return;
    }
    for (u32 item = 0; item < 4; ++item)
    {
        const f32 given = entry.mValues[item];
        f32 held = 0.0f;
        const bool takes = variable.fTakesNumbers();
        // Both sides are floats, so a value kept unchanged compares equal exactly. Missing
        // components are passed over, as are those for which the variable has no number to
        // compare.
        if (given == tDevVarBase::cMissingValue ||
            (takes && (!variable.fHeldNumber(item, held) || held == given)))
        {
            continue;
        }
        std::string name(entry.mSettingName.fView());
        if (variable.fItemCount() > 1)
        {
            name += " (component " + std::to_string(item + 1) + ")";
        }
        // Whole numbers in full, as a file writes them.
        char number[64];
        const double value = given;
        std::snprintf(number, sizeof(number),
                      std::fabs(value) < 1e15 && value == std::floor(value) ? "%.0f" : "%.9g", value);
        variable.fValueText(used, item);
        fLogRaw(LOG_GROUP_DEVMENU, "WARNING: option file %s, line %u: %s = %s is %s: %s is used\n",
                mShownName.c_str(), entry.mLine, name.c_str(), number,
                takes ? "outside its range or finer than it keeps" : "not a value it takes",
                used.empty() ? "no value" : used.c_str());
        // A variable that takes no numbers gets one warning, not one for each component.
        if (!takes)
        {
            return;
        }
    }
}

// `known` answers for names that are settings without being dev variables. It is asked last, when
// neither a variable nor one declared for later has the name.
void tOptionFile::fWarnUnknownNames(const std::function<bool(std::string_view)>& known) const
{
    tDevMenu& menu = tDevMenu::fInstance();
    for (const tOptionEntry& entry : mInOrder)
    {
        const std::string_view name = entry.mSettingName.fView();
        bool found = false;
        {
            // The lock covers the lookup alone and is released before `known` and the log are
            // called.
            tScopedLock lock(menu.fLock());
            found = menu.fFindVariable(name) != nullptr || menu.fIsDeclaredLaterVariable(name);
        }
        if (!found && !known(name))
        {
            fLogRaw(LOG_GROUP_DEVMENU, "WARNING: option file %s, line %u: no setting is named \"%.*s\"\n",
                    mShownName.c_str(), entry.mLine, static_cast<int>(name.size()), name.data());
        }
    }
}
} // namespace Ekr
