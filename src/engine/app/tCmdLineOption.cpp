#include "engine/app/tCmdLineOption.hpp"

#include <cctype>

namespace Ekr
{
namespace
{
constexpr std::size_t cMaxPattern = 511;

bool fIsBlank(char c) noexcept
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool fEqualNoCase(char a, char b) noexcept
{
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

std::size_t fFindNoCase(std::string_view text, std::string_view pattern, std::size_t from) noexcept
{
    if (pattern.size() > text.size())
    {
        return std::string_view::npos;
    }
    for (std::size_t at = from; at + pattern.size() <= text.size(); ++at)
    {
        std::size_t i = 0;
        while (i < pattern.size() && fEqualNoCase(text[at + i], pattern[i]))
        {
            ++i;
        }
        if (i == pattern.size())
        {
            return at;
        }
    }
    return std::string_view::npos;
}
} // namespace

tCmdLineOption::tCmdLineOption(std::string_view name, std::string_view commandLine)
{
    // The search position only moves forward, across the prefixes too.
    std::size_t position = 0;
    std::size_t valueStart = std::string_view::npos;
    for (const char prefix : {'/', '-', '+'})
    {
        std::string pattern(1, prefix);
        pattern.append(name.substr(0, cMaxPattern - 1));
        for (;;)
        {
            const std::size_t match = fFindNoCase(commandLine, pattern, position);
            if (match == std::string_view::npos)
            {
                break;
            }
            const std::size_t after = match + pattern.size();
            if (after == commandLine.size() || fIsBlank(commandLine[after]))
            {
                valueStart = after;
                break;
            }
            position = match + 1;
        }
        if (valueStart != std::string_view::npos)
        {
            break;
        }
    }
    if (valueStart == std::string_view::npos)
    {
        return;
    }
    mFound = true;
    std::size_t at = valueStart;
    while (at < commandLine.size() && fIsBlank(commandLine[at]))
    {
        ++at;
    }
    const bool quoted = at < commandLine.size() && commandLine[at] == '"';
    if (quoted)
    {
        ++at;
    }
    std::size_t end = at;
    while (end < commandLine.size() && (quoted ? commandLine[end] != '"' : !fIsBlank(commandLine[end])))
    {
        ++end;
    }
    mValue.assign(commandLine.substr(at, end - at));
}
} // namespace Ekr
