/*
 * Filters a string down to file name characters in one pass, keeping their order.
 */
#include "engine/sync/SyncFileName.hpp"

namespace Ekr
{
std::string fSyncSafeFileName(std::string_view text)
{
    std::string name;
    name.reserve(text.size());
    for (const char c : text)
    {
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // The dot test looks at the kept text, so "./." gives one dot.
        if (letterOrDigit || c == '_' || c == '-' || (c == '.' && (name.empty() || name.back() != '.')))
        {
            name += c;
        }
    }
    return name;
}
} // namespace Ekr
