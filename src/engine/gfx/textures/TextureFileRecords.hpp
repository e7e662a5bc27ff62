#pragma once

// The stored records of a compiled texture (".texb" and the compiled forms of ".png", ".tga",
// ".dds" ...): a header describing one texture (size, mips, kind, usage, pixel format, atlas
// layout) and, per image (one, six cube faces, or the slices of an atlas), one surface record
// per mip pointing at its pixel bytes further on in the file. The header size word at 108 lets
// the streaming loader read the header alone; the mips are then read one by one.

#include "engine/resource/lip/tLoadInPlaceFileBase.hpp"
#include "engine/rtti/FixedClassIds.hpp"

namespace Ekr::Gfx
{
class tTextureFileRuntime;
}

namespace Ekr::lip
{
struct tTextureSurfacePointer
{
    // From the start of the file.
    u32 mBufferOffset;
    u32 mBufferSize;
    // 0 not loaded, 1 read issued, 2 resident or skipped; stored as 0.
    u32 mState;
};

struct tTextureImage
{
    // One per mip, mip 0 first.
    Array<tTextureSurfacePointer> mMipMapBuffers;
};

struct tTextureFile
{
    tLoadInPlaceFileBase base;
    Array<tTextureImage> mImages;
    // The device texture while the file is loaded.
    Slot<Gfx::tTextureFileRuntime> mPlatformHandle;
    u32 mHeaderSize;
    u16 mMipMapCount;
    u16 mWidth;
    u16 mHeight;
    u8 mType;
    u8 mSemantic;
    u8 mFormat;
    u8 mIsAtlas;
    u16 mSubTexWidth;
    u16 mSubTexHeight;
    u16 mSubTexCountX;
    u16 mSubTexCountY;
    u16 _pad0;
};

inline constexpr u32 cTextureFileVersion = 2;
// Kinds.
inline constexpr u8 cTextureType2d = 0;
inline constexpr u8 cTextureTypeCube = 1;
inline constexpr u8 cTextureTypeNone = 2;
// Usages with behaviour of their own: point-sampled lookups, clamped lookups, render targets.
inline constexpr u8 cTextureSemanticLookup = 3;
inline constexpr u8 cTextureSemanticClamped = 8;
inline constexpr u8 cTextureSemanticRenderTarget = 9;
inline constexpr u8 cTextureSemanticCount = 11;
inline constexpr u8 cTextureSemanticNone = 12;
// Surface states.
inline constexpr u32 cSurfaceNotLoaded = 0;
inline constexpr u32 cSurfaceReadIssued = 1;
inline constexpr u32 cSurfaceResident = 2;

static_assert(sizeof(tTextureSurfacePointer) == 12 && alignof(tTextureSurfacePointer) == 4);
static_assert(offsetof(tTextureSurfacePointer, mBufferOffset) == 0 &&
              offsetof(tTextureSurfacePointer, mBufferSize) == 4 &&
              offsetof(tTextureSurfacePointer, mState) == 8);
static_assert(sizeof(tTextureImage) == 8 && alignof(tTextureImage) == 4);
static_assert(sizeof(tTextureFile) == Rtti::FixedSize::tTextureFile && alignof(tTextureFile) == 4);
static_assert(offsetof(tTextureFile, mImages) == 96 && offsetof(tTextureFile, mPlatformHandle) == 104 &&
              offsetof(tTextureFile, mHeaderSize) == 108 && offsetof(tTextureFile, mMipMapCount) == 112 &&
              offsetof(tTextureFile, mWidth) == 114 && offsetof(tTextureFile, mHeight) == 116 &&
              offsetof(tTextureFile, mType) == 118 && offsetof(tTextureFile, mSemantic) == 119 &&
              offsetof(tTextureFile, mFormat) == 120 && offsetof(tTextureFile, mIsAtlas) == 121 &&
              offsetof(tTextureFile, mSubTexWidth) == 122 && offsetof(tTextureFile, mSubTexHeight) == 124 &&
              offsetof(tTextureFile, mSubTexCountX) == 126 && offsetof(tTextureFile, mSubTexCountY) == 128 &&
              offsetof(tTextureFile, _pad0) == 130);
} // namespace Ekr::lip

EKR_RTTI_DECLARE(Ekr::lip::tTextureSurfacePointer)
EKR_RTTI_DECLARE(Ekr::lip::tTextureImage)
EKR_RTTI_DECLARE(Ekr::lip::tTextureFile)
