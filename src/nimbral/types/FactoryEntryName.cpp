/*
 * Joins the prefix and a type name in an allocated text, then copies it into the caller's fixed
 * buffer.
 */
#include "nimbral/types/FactoryEntryName.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"

#include <cstring>

namespace nimbral
{
void BuildFactoryEntryName(char (&buffer)[257], const char* typeName) noexcept
{
    // A failed join leaves this empty text.
    buffer[0] = 0;
    char* joined = ConcatTexts("FactoryEntry", typeName);
    if (!joined)
        return;
    std::strncpy(buffer, joined, 256);
    // strncpy writes no terminator once the joined text has 256 characters or more.
    buffer[256] = 0;
    FreeBytes(joined);
}
} // namespace nimbral
