#pragma once

// The target platforms the engine names by id, 1 to 13, and what their form depends on:
// folder names, display names, path separators, byte order, the texel offset of their
// graphics interface, capability values and file-name limits. This program is platform 9,
// "pcdx11": its paths, byte streams and file headers use it wherever a platform is asked for.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"

namespace Ekr
{
enum ePlatform : u32
{
    cPlatformWii = 1,
    cPlatformPcDx9 = 2,
    cPlatformPcDx10 = 3,
    cPlatformXbox360 = 4,
    cPlatformPs3Ppu = 5,
    cPlatformPs3Spu = 6,
    cPlatformIos = 7,
    cPlatformAndroid = 8,
    cPlatformPcDx11 = 9,
    cPlatformMetro = 10,
    cPlatformXbox720 = 11,
    cPlatformPs4 = 12,
    cPlatformPcDx11x64 = 13,
};

constexpr u32 cCurrentPlatform = cPlatformPcDx11;
constexpr u32 cPlatformCount = 14;

constexpr u32 cByteOrderLittle = 1;
constexpr u32 cByteOrderBig = 2;

// One platform's description, shared by counted handles. The table holds one reference per
// id for the life of the process.
class tPlatformInfo : public tThreadSafeRefCounter
{
public:
    explicit tPlatformInfo(u32 id) noexcept : mId(id) {}

    void fSetNames(const char* folder, const char* shortName, const char* longName) noexcept;
    // Capability flags a to e compose `mCapsFlags` and `mCapsMask`.
    void fSetRenderCaps(f32 texelOffset, u32 capsValue, bool a, bool b, bool c, bool d, bool e) noexcept;
    void fSetPathInfo(char separator, u32 openGlEs, u32 byteOrder) noexcept;

    tStringPtr fFolderName() const noexcept { return mFolderName; }
    tStringPtr fShortName() const noexcept { return mShortName; }
    tStringPtr fLongName() const noexcept { return mLongName; }
    char fPathSeparator() const noexcept { return mPathSeparator; }
    f32 fTexelOffset() const noexcept { return mTexelOffset; }
    u32 fByteOrder() const noexcept { return mByteOrder; }
    bool fIsCurrentPlatform() const noexcept { return mId == cCurrentPlatform; }

    u32 mId;
    f32 mTexelOffset = 0.0f;
    u32 mCapsValue = 0;
    u32 mCapsFlags = 0;
    u32 mCapsMask = 0;
    tStringPtr mFolderName;
    tStringPtr mShortName;
    tStringPtr mLongName;
    char mPathSeparator = 0;
    u32 mOpenGlEsFlag = 0;
    u32 mByteOrder = 0;
};

// The graphics side of the engine calls the descriptions by this name.
using tPlatformDesc = tPlatformInfo;
using tPlatformInfoPtr = tRefCounterPtr<tPlatformInfo>;

// The description of an id from 0 to 13 (0 is an empty description); null above 13. The
// whole table is filled on the first call.
tPlatformInfoPtr fPlatformInfo(u32 id) noexcept;
inline tPlatformInfoPtr fPlatformDesc(u32 id) noexcept
{
    return fPlatformInfo(id);
}

// The folder name as text, "" when the id has none.
const char* fPlatformFolderName(u32 id) noexcept;

// Decided by the id alone: '?' for 1, 5 and 6, '/' for 7, 8 and 12, '\' for the others.
constexpr char fPlatformPathSeparator(u32 id) noexcept
{
    switch (id)
    {
        case cPlatformWii:
        case cPlatformPs3Ppu:
        case cPlatformPs3Spu:
            return '?';
        case cPlatformIos:
        case cPlatformAndroid:
        case cPlatformPs4:
            return '/';
        default:
            return '\\';
    }
}

u32 fPlatformByteOrder(u32 id) noexcept;
bool fPlatformByteOrdersDiffer(u32 a, u32 b) noexcept;
constexpr u32 fPlatformMaxFileNameLength(u32 id) noexcept
{
    return id == cPlatformXbox360 ? 40 : 260;
}
constexpr u32 fPlatformMaxPathLength(u32 id) noexcept
{
    return id == cPlatformXbox360 ? 240 : 260;
}

// Reverse the bytes of each of `count` consecutive elements in place; no alignment needed.
void fEndianSwap16(void* data, u32 count) noexcept;
void fEndianSwap32(void* data, u32 count) noexcept;
void fEndianSwap64(void* data, u32 count) noexcept;
// Swaps elements of 2, 4 or 8 bytes written for a platform whose byte order differs from
// this program's; any other element size is left alone.
void fEndianSwapForPlatform(void* data, u32 elementSize, u32 platform, u32 count) noexcept;
} // namespace Ekr
