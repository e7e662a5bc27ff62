/*
 * Fills one shared description per platform id from a constant table of rows and answers lookups
 * by id from it. The table is built when a lookup first needs it and is then kept, so handles and
 * name pointers taken from it stay good. The byte order stored there also decides whether data of
 * another platform has its elements reversed in place.
 */
#include "engine/base/files/tPlatformInfo.hpp"

#include "engine/base/core/tNeverDestroyed.hpp"

#include <utility>

namespace Ekr
{
namespace
{
struct tPlatformRow
{
    // Used directly as an index into the slots, so it must stay below `cPlatformCount`.
    u32 mId;
    const char* mFolder;
    const char* mShort;
    const char* mLong;
    // Rows without path and render information leave those fields zero.
    bool mComplete;
    // Must agree with `fPlatformPathSeparator`, which decides by id without reading this table.
    char mSeparator;
    u32 mOpenGlEs;
    u32 mByteOrder;
    f32 mTexelOffset;
    u32 mCapsValue;
    // All five capability flags, or only the second.
    bool mFullCaps;
};

// In the order the table has always been filled.
constexpr tPlatformRow cRows[] = {
    {2, "pcdx9", "PC/DX9", "Windows (x86, Direct3D 9)", true, '\\', 0, 1, 0.5f, 0, true},
    {3, "pcdx10", "PC/DX10", "Windows (x86, Direct3D 10)", true, '\\', 0, 1, 0.0f, 0, true},
    {9, "pcdx11", "PC/DX11(x86)", "Windows (x86, Direct3D 11)", true, '\\', 0, 1, 0.0f, 1, true},
    {10, "metro", "Metro", "Metro (x86/ARM, Direct3D 11.1)", true, '\\', 0, 1, 0.0f, 0, true},
    {4, "xbox360", "XBox 360", "XBox 360 (PPC, DirectX 9)", true, '\\', 0, 2, 0.5f, 1, true},
    {7, "ios", "iOS", "iOS (ARM, OpenGL ES 2.0)", true, '/', 1, 1, 0.0f, 0, false},
    {8, "android", "Android", "Android (ARM, OpenGL ES 2.0)", true, '/', 1, 1, 0.0f, 0, false},
    {1, "wii", "Wii", "Wii", false, 0, 0, 0, 0.0f, 0, false},
    {5, "ps3ppu", "PS3/PPU", "PS3 (PPU)", false, 0, 0, 0, 0.0f, 0, false},
    {6, "ps3spu", "PS3/SPU", "PS3 (SPU)", false, 0, 0, 0, 0.0f, 0, false},
    {11, "xbox720", "XBox 720", "XBox 720 (x64, Direct3D 11.1)", true, '\\', 0, 1, 0.0f, 1, true},
    {12, "ps4", "PS4", "PlayStation 4 (x64, Gnm)", true, '/', 0, 1, 0.0f, 1, true},
    {13, "pcdx11_64", "PC/DX11(x64)", "Windows (x64, Direct3D 11)", true, '\\', 0, 1, 0.0f, 1, true},
};

struct tPlatformTable
{
    tPlatformTable() noexcept
    {
        // Each slot gets an object before the rows are read. Id 0 has no row and so ends up as an
        // empty description instead of a null handle.
        for (u32 id = 0; id < cPlatformCount; ++id)
        {
            mSlots[id] = new tPlatformInfo(id);
        }
        for (const tPlatformRow& row : cRows)
        {
            tPlatformInfo& info = *mSlots[row.mId];
            info.fSetNames(row.mFolder, row.mShort, row.mLong);
            if (row.mComplete)
            {
                info.fSetPathInfo(row.mSeparator, row.mOpenGlEs, row.mByteOrder);
                // The second flag is passed as true for each complete row; the other four follow
                // `mFullCaps`.
                info.fSetRenderCaps(row.mTexelOffset, row.mCapsValue, row.mFullCaps, true, row.mFullCaps,
                                    row.mFullCaps, row.mFullCaps);
            }
        }
    }

    tPlatformInfoPtr mSlots[cPlatformCount];
};

tPlatformTable& fTable() noexcept
{
    // A local static is built once, even when several threads make the first call together.
    static tNeverDestroyed<tPlatformTable> table;
    return table.fGet();
}

template <u32 cSize>
void fSwapEach(void* data, u32 count) noexcept
{
    auto* bytes = static_cast<u8*>(data);
    for (u32 i = 0; i < count; ++i, bytes += cSize)
    {
        // Swaps from both ends towards the middle: for four bytes, 0 with 3, then 1 with 2.
        // Working on single bytes is what lets the data be unaligned.
        for (u32 j = 0; j < cSize / 2; ++j)
        {
            std::swap(bytes[j], bytes[cSize - 1 - j]);
        }
    }
}
} // namespace

void tPlatformInfo::fSetNames(const char* folder, const char* shortName, const char* longName) noexcept
{
    mFolderName = tStringPtr(folder);
    mShortName = tStringPtr(shortName);
    mLongName = tStringPtr(longName);
}

void tPlatformInfo::fSetRenderCaps(f32 texelOffset, u32 capsValue, bool a, bool b, bool c, bool d,
                                   bool e) noexcept
{
    mTexelOffset = texelOffset;
    mCapsValue = capsValue;
    // With all five flags set this gives 0x2E + 0x01 + 0x180 + 0x200 = 0x3AF. With only `b` set it
    // gives 0x20 + 0x01 = 0x21. A false `b` sets a bit of its own, 0x40, so the two states of `b`
    // never look alike.
    u32 flags = a ? 0x2E : 0x20;
    flags |= b ? 0x01 : 0x40;
    flags |= c ? 0x180 : 0;
    flags |= e ? 0x200 : 0;
    mCapsFlags = flags;
    // `d` affects the mask alone: 463 is 511 without the bits 0x30.
    mCapsMask = d ? 511 : 463;
}

void tPlatformInfo::fSetPathInfo(char separator, u32 openGlEs, u32 byteOrder) noexcept
{
    mPathSeparator = separator;
    mOpenGlEsFlag = openGlEs;
    mByteOrder = byteOrder;
}

tPlatformInfoPtr fPlatformInfo(u32 id) noexcept
{
    return id < cPlatformCount ? fTable().mSlots[id] : tPlatformInfoPtr();
}

const char* fPlatformFolderName(u32 id) noexcept
{
    // The pointer is into the name held by the table's own description, not by a temporary handle,
    // so it outlives this call.
    return id < cPlatformCount ? fTable().mSlots[id]->mFolderName.fCStr() : "";
}

u32 fPlatformByteOrder(u32 id) noexcept
{
    return id < cPlatformCount ? fTable().mSlots[id]->mByteOrder : 0;
}

bool fPlatformByteOrdersDiffer(u32 a, u32 b) noexcept
{
    // Ids without path information, and ids out of range, report 0. They therefore equal one
    // another but differ from both little-endian (1) and big-endian (2) platforms.
    return fPlatformByteOrder(a) != fPlatformByteOrder(b);
}

void fEndianSwap16(void* data, u32 count) noexcept
{
    fSwapEach<2>(data, count);
}

void fEndianSwap32(void* data, u32 count) noexcept
{
    fSwapEach<4>(data, count);
}

void fEndianSwap64(void* data, u32 count) noexcept
{
    fSwapEach<8>(data, count);
}

void fEndianSwapForPlatform(void* data, u32 elementSize, u32 platform, u32 count) noexcept
{
    // Swapping is its own inverse, so the same call serves data read from the platform and data
    // about to be written for it.
    if (!fPlatformByteOrdersDiffer(platform, cCurrentPlatform))
    {
        return;
    }
    switch (elementSize)
    {
        case 2:
            fEndianSwap16(data, count);
            break;
        case 4:
            fEndianSwap32(data, count);
            break;
        case 8:
            fEndianSwap64(data, count);
            break;
        // Single bytes have no order to change, and other sizes pass through untouched.
        default:
            break;
    }
}
} // namespace Ekr
