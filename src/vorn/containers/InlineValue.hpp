#pragma once

// A value with its type number: copied into the object when it fits in 16 bytes and is asked to be,
// otherwise referred to where it lies (the caller keeps it alive as long as the object). It
// allocates nothing; a plain value that one thread uses at a time.

#include "vorn/base/Types.hpp"

#include <cstring>

namespace Vorn
{
// A typed value either copied into the object (up to CAPACITY bytes) or referred to where it lies.
// A value asked to be kept inline that does not fit is referred to instead.
class InlineValue
{
public:
    static constexpr U32 CAPACITY = 16;

    InlineValue(U32 type, bool keepInline, const void* source, U32 length) noexcept
        : mType(type), mInline(keepInline && length <= CAPACITY && source), mLength(length)
    {
        if (mInline)
            std::memcpy(mBytes, source, length);
        else
            mSource = source;
    }

    U32 GetType() const noexcept { return mType; }
    bool IsInline() const noexcept { return mInline; }
    U32 GetLength() const noexcept { return mLength; }
    const void* GetData() const noexcept { return mInline ? static_cast<const void*>(mBytes) : mSource; }

private:
    U32 mType;
    bool mInline;
    U32 mLength;
    union
    {
        const void* mSource;
        U8 mBytes[CAPACITY];
    };
};
} // namespace Vorn
