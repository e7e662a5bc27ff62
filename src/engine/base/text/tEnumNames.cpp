/*
 * Fills three arrays through fAdd, one push each per enumerator, and searches them from the front,
 * so of two equal values or names the earlier is found.
 */
#include "engine/base/text/tEnumNames.hpp"

#include <string>

namespace Ekr
{
tEnumNames::tEnumNames(const char* prefix, const char* const* names, u32 count) : mPrefix(prefix)
{
    for (u32 i = 0; i < count; ++i)
    {
        fAdd(names[i], i);
    }
}

void tEnumNames::fAdd(const char* name, u32 value)
{
    const tStringPtr fullName(std::string(mPrefix.fView()) + "_" + name);
    const tStringPtr shortName(name);
    // The count goes up only when all three arrays took their element, so the loops below stay
    // within each of them.
    if (mFullNames.fPushBack(fullName) && mNames.fPushBack(shortName) && mValues.fPushBack(value))
    {
        ++mCount;
    }
}

s32 tEnumNames::fIndexOfValue(u32 value) const noexcept
{
    for (u32 i = 0; i < mCount; ++i)
    {
        if (mValues[i] == value)
        {
            return static_cast<s32>(i);
        }
    }
    return -1;
}

s32 tEnumNames::fIndexOfName(std::string_view name) const noexcept
{
    for (u32 i = 0; i < mCount; ++i)
    {
        if (mNames[i].fView() == name)
        {
            return static_cast<s32>(i);
        }
    }
    return -1;
}

void tEnumNames::fPublish(tSetInteger setInteger, void* table) const
{
    for (u32 i = 0; i < mCount; ++i)
    {
        // A value from 2147483648 up reaches the setter as a negative number.
        setInteger(table, mFullNames[i], static_cast<s32>(mValues[i]));
    }
}
} // namespace Ekr
