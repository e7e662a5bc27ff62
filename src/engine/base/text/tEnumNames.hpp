#pragma once

// The value table of an enumeration shown by a dev variable: each enumerator's name, its full
// name (the prefix, "_" and the name) and its value.

#include "engine/base/core/Types.hpp"
#include "engine/base/containers/tDynamicArray.hpp"
#include "engine/base/text/tStringPtr.hpp"

#include <string_view>

namespace Ekr
{
class tEnumNames
{
public:
    tEnumNames() noexcept = default;
    // Each enumerator's value is its index.
    tEnumNames(const char* prefix, const char* const* names, u32 count);

    // Appends one enumerator.
    void fAdd(const char* name, u32 value);
    // The index of a value, or -1.
    s32 fIndexOfValue(u32 value) const noexcept;
    // The index of an exact (case-sensitive) name, or -1.
    s32 fIndexOfName(std::string_view name) const noexcept;

    // Hands each full name with its value to the setter, which publishes them as constants of
    // a script table.
    using tSetInteger = void (*)(void* table, const tStringPtr& name, s32 value);
    void fPublish(tSetInteger setInteger, void* table) const;

    u32 mCount = 0;
    tStringPtr mPrefix;
    tDynamicArray<tStringPtr> mFullNames;
    tDynamicArray<tStringPtr> mNames;
    tDynamicArray<u32> mValues;
};
} // namespace Ekr
