#pragma once

// The type names of factory entries, built once per type on first use and then read by any thread.

#include "vorn/base/Types.hpp"

namespace nimbral
{
// "FactoryEntry" followed directly by the type name, cut to 256 characters, into the buffer.
void BuildFactoryEntryName(char (&buffer)[257], const char* typeName) noexcept;

// The type name of the factory entry for T, built once on first use.
template <class T>
const char* FactoryEntryName() noexcept
{
    static char buffer[257];
    static const bool built = (BuildFactoryEntryName(buffer, T::GetClassTypeName()), true);
    (void)built;
    return buffer;
}
} // namespace nimbral
