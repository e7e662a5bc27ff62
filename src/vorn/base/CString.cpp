#include "vorn/base/CString.hpp"

namespace Vorn
{
bool WildcardMatch(const char* pattern, const char* text, bool caseSensitive) noexcept
{
    auto same = [caseSensitive](char a, char b)
    {
        return a == b ||
               (!caseSensitive && LowerCaseTable[static_cast<U8>(a)] == LowerCaseTable[static_cast<U8>(b)]);
    };
    const char* starPattern = nullptr;
    const char* starText = nullptr;
    while (*text)
    {
        if (*pattern == '*')
        {
            while (*pattern == '*')
                ++pattern;
            if (!*pattern)
                return true;
            starPattern = pattern;
            starText = text;
            continue;
        }
        if (*pattern && (*pattern == '?' || same(*pattern, *text)))
        {
            ++pattern;
            ++text;
            continue;
        }
        if (!starPattern)
            return false;
        // Let the last star swallow one more character and try again.
        pattern = starPattern;
        text = ++starText;
    }
    while (*pattern == '*')
        ++pattern;
    return *pattern == 0;
}
} // namespace Vorn
