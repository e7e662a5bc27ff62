#include "engine/app/tCmdLineOption.hpp"

#include "engine/base/text/StringUtil.hpp"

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

} // namespace

tCmdLineOption::tCmdLineOption(std::string_view name, std::string_view commandLineView)
{
    // The search runs over a terminated copy.
    const std::string commandLine(commandLineView);
    // The search position only moves forward, across the prefixes too.
    std::size_t position = 0;
    std::size_t valueStart = std::string_view::npos;
    for (const char prefix : {'/', '-', '+'})
    {
        std::string pattern(1, prefix);
        pattern.append(name.substr(0, cMaxPattern - 1));
        for (;;)
        {
            const char* const found =
                StringUtil::fFindNoCase(commandLine.c_str() + position, pattern.c_str());
            if (found == nullptr)
            {
                break;
            }
            const std::size_t match = static_cast<std::size_t>(found - commandLine.c_str());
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
    mValue.assign(commandLine, at, end - at);
}

bool tCmdLineOption::fValueAsU64(u64& value) const noexcept
{
    if (!mFound || mValue.empty())
    {
        return false;
    }
    u64 number = 0;
    for (const char c : mValue)
    {
        if (c < '0' || c > '9')
        {
            return false;
        }
        const u64 digit = static_cast<u64>(c - '0');
        if (number > (~u64(0) - digit) / 10)
        {
            return false;
        }
        number = number * 10 + digit;
    }
    value = number;
    return true;
}
} // namespace Ekr
