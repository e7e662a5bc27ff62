#include "nimbral/protocol/Identifiers.hpp"

namespace nimbral::sonvel
{
void Detail::AppendDecimal(Vorn::String& text, U64 value) noexcept
{
    text.AppendInt(value);
}

void ObjectGUID::Set(const U8* bytes, U32 count) noexcept
{
    mBytes.Clear();
    if (bytes && count && mBytes.Reserve(count))
        for (U32 i = 0; i < count; ++i)
            mBytes.PushBack(bytes[i]);
}

bool ByteStringLess(const U8* a, U32 aCount, const U8* b, U32 bCount) noexcept
{
    const U32 shorter = aCount < bCount ? aCount : bCount;
    for (U32 i = 0; i < shorter; ++i)
        if (a[i] != b[i])
            return a[i] < b[i];
    return aCount < bCount;
}

bool operator==(const ObjectGUID& a, const ObjectGUID& b) noexcept
{
    if (a.GetCount() != b.GetCount())
        return false;
    for (U32 i = 0; i < a.GetCount(); ++i)
        if (a.mBytes[i] != b.mBytes[i])
            return false;
    return true;
}

bool operator<(const ObjectGUID& a, const ObjectGUID& b) noexcept
{
    return ByteStringLess(a.mBytes.Data(), a.GetCount(), b.mBytes.Data(), b.GetCount());
}
} // namespace nimbral::sonvel
