#include "engine/base/devvars/tOptionFile.hpp"

#include "engine/base/files/FileSystem.hpp"
#include "engine/base/text/StringUtil.hpp"
#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tDevVarBase.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/threads/tScopedLock.hpp"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace Ekr
{
namespace
{
char* fSkipSpace(char* text) noexcept
{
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
} // namespace

void tOptionEntry::fApplyTo(tDevVarBase& variable) const
{
    if (!mTextValue.fEmpty())
    {
        variable.fSetFromText(std::string(mTextValue.fView()));
    }
    else
    {
        variable.fSetFromNumbers(mValues);
    }
}

tOptionFile::tOptionFile()
{
    tDevMenu::fInstance().fAddValueTable(*this);
}

tOptionFile::~tOptionFile()
{
    tDevMenu::fInstance().fRemoveValueTable(*this);
}

bool tOptionFile::fLoadFile(const tFilePathPtr& path)
{
    tByteArray bytes;
    if (!FileSystem::fReadFile(bytes, path, ""))
    {
        return false;
    }
    return fParse(reinterpret_cast<char*>(bytes.fBegin()));
}

bool tOptionFile::fLoadText(const char* data, u32 size)
{
    std::string text(data, size);
    return fParse(text.data());
}

bool tOptionFile::fParse(char* text)
{
    tGrowableArray<tOptionEntry> entries;
    char* next = text;
    while (next != nullptr)
    {
        char* line = next;
        next = std::strchr(line, '\n');
        if (next != nullptr)
        {
            *next++ = 0;
        }
        line = fSkipSpace(line);
        fCutAt(line, '#');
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
            continue;
        }
        const char* colon = std::strchr(line, ':');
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
        tOptionEntry entry;
        entry.mSettingName = tStringPtr(name);
        fParseValue(fSkipSpace(equals + 1), entry);
        entries.fPushBack(entry);
    }
    fApply(entries);
    return true;
}

void tOptionFile::fParseValue(const char* value, tOptionEntry& entry)
{
    const char* firstQuote = std::strchr(value, '"');
    const char* lastQuote = firstQuote != nullptr ? std::strrchr(value, '"') : nullptr;
    if (firstQuote != nullptr && lastQuote != firstQuote)
    {
        entry.mTextValue = tStringPtr(firstQuote + 1, lastQuote);
        return;
    }
    std::string numbers(value);
    std::size_t start = 0;
    if (const std::size_t open = numbers.find('('); open != std::string::npos)
    {
        start = open + 1;
    }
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

void tOptionFile::fApply(tGrowableArray<tOptionEntry>& entries)
{
    mEntries.fReserve(entries.fCount() * 2);
    tDevMenu& menu = tDevMenu::fInstance();
    tScopedLock lock(menu.fLock());
    for (const tOptionEntry& entry : entries)
    {
        mEntries.fInsert(entry.mSettingName, entry);
        if (tDevVarBase* variable = menu.fFindVariable(entry.mSettingName.fView()))
        {
            entry.fApplyTo(*variable);
        }
    }
    entries.fDeleteArray();
}
} // namespace Ekr
