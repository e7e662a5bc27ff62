#pragma once

// The format of an index buffer: 16- or 32-bit indices and the primitive they draw, with the
// tables that turn a primitive type and count into a topology and an index count.

#include "engine/base/core/Types.hpp"

namespace Ekr::Gfx
{
inline constexpr u8 cIndexStorage16 = 0;
inline constexpr u8 cIndexStorage32 = 1;
// The storage type of an empty buffer.
inline constexpr u8 cIndexStorageNone = 2;

inline constexpr u8 cPrimitiveTriangleList = 0;
inline constexpr u8 cPrimitiveTriangleStrip = 1;
inline constexpr u8 cPrimitiveLineList = 2;
inline constexpr u8 cPrimitiveLineStrip = 3;
// The primitive type of an empty buffer.
inline constexpr u8 cPrimitiveNone = 4;

struct tIndexFormat
{
    u8 mStorageType = cIndexStorageNone;
    u8 mPrimitiveType = cPrimitiveNone;
    u16 mSize = 0;
    u32 mMaxValue = 0;

    // Bytes per index: 2, 4, or 0 for any other storage type.
    static constexpr u16 fSizeOfStorageType(u8 storage) noexcept
    {
        return storage == cIndexStorage16 ? 2 : storage == cIndexStorage32 ? 4 : 0;
    }
    // The largest usable index: 0xfffe, 0xfffff (not 0xffffffff), or 0.
    static constexpr u32 fMaxValueOfStorageType(u8 storage) noexcept
    {
        return storage == cIndexStorage16 ? 0xFFFEu : storage == cIndexStorage32 ? 0xFFFFFu : 0u;
    }
    // A format of the storage and primitive type with its size and largest value.
    static constexpr tIndexFormat fMake(u8 storage, u8 primitive) noexcept
    {
        return tIndexFormat{storage, primitive, fSizeOfStorageType(storage), fMaxValueOfStorageType(storage)};
    }
    // The smallest format whose largest usable index covers the value: 16-bit up to 0xfffe,
    // 32-bit up to 0xfffff, else the invalid format (which keeps the primitive type).
    static constexpr tIndexFormat fForMaxIndex(u8 primitive, u32 maxIndex) noexcept
    {
        if (maxIndex <= fMaxValueOfStorageType(cIndexStorage16))
        {
            return fMake(cIndexStorage16, primitive);
        }
        if (maxIndex <= fMaxValueOfStorageType(cIndexStorage32))
        {
            return fMake(cIndexStorage32, primitive);
        }
        return tIndexFormat{cIndexStorageNone, primitive, 0, 0};
    }
    constexpr bool operator==(const tIndexFormat& other) const noexcept = default;
};
static_assert(sizeof(tIndexFormat) == 8);

// The device topology of a primitive type (triangle list 4, strip 5, line list 2, line strip
// 3); 0 (undefined) for any other type.
u32 fTopologyOfPrimitiveType(u32 type) noexcept;
// Indices that n primitives of the type take: 3n, n + 2, 2n, n + 1; 0 for any other type.
u32 fIndexCountOfPrimitives(u32 type, u32 n) noexcept;
} // namespace Ekr::Gfx
