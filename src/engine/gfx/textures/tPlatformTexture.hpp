#pragma once

// The engine's general texture object over a texture handle: made from a description, locked
// for the CPU, loaded from an image file or from memory (a file that cannot be loaded leaves a
// placeholder: opaque white, or a flat normal for normal maps), copied, saved, or filled with
// one colour. It is unset (format 1026, type 2, usage 4) until made or loaded, and again after
// a release.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/textures/TextureAccess.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/render/tTexturePlatformHandle.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Ekr::Gfx
{
// The file kinds of a save: DDS, PNG, BMP.
inline constexpr u32 cTextureFileDds = 0;
inline constexpr u32 cTextureFilePng = 1;
inline constexpr u32 cTextureFileBmp = 2;
// The image file kind (the layer's numbering) of a save's file kind; ~0u for others.
u32 fImageFileKind(u32 fileKind) noexcept;
// The usage argument of a copy that stands for the other texture's usage.
inline constexpr u32 cTextureUsageOfOther = 3;

class tPlatformTexture : public tThreadSafeRefCounter
{
public:
    static constexpr u32 cTypeUnset = 2;
    static constexpr u32 cUsageUnset = 4;

    struct tSize
    {
        u32 mWidth = 0;
        u32 mHeight = 0;
    };

    tPlatformTexture() noexcept = default;
    ~tPlatformTexture() override;
    tPlatformTexture(const tPlatformTexture&) = delete;
    tPlatformTexture& operator=(const tPlatformTexture&) = delete;

    // A sampled texture of the description (type 0 2D, 1 cube); false when the device made none.
    bool fCreate(tDevice& device, u32 width, u32 height, u32 mips, u32 format, u32 type, u32 usage);
    // Lets go of the device texture (the object's own count is the counted base's).
    void fReleaseTexture();
    // Face 0 to 5 of a cube (or a slice of an array), as the usage allows mapping.
    tLockedMip fLock(u32 face, u32 mip);
    void fUnlock(u32 face, u32 mip);

    // B8G8R8A8 of the file's size and mips (the size override scales it); true when the file was
    // loaded, else a placeholder of 16 x 16 (or the override) is made and false returned.
    bool fLoadFromFile(tDevice& device, const tFilePathPtr& path, bool cube, u32 usage, u32 role,
                       const tSize* sizeOverride = nullptr);
    // From a file's bytes, in the given engine format unless it is 1026 (B8G8R8A8 then); the
    // loader's result, with no placeholder.
    s32 fLoadFromMemory(tDevice& device, const void* data, std::size_t size, u32 usage, u32 format = 1026);
    // File kinds 0 DDS, 1 PNG, 2 BMP, through the calling thread's context.
    s32 fSaveToFile(tDevice& device, const tFilePathPtr& path, u32 fileKind) const;
    s32 fSaveToMemory(tDevice& device, std::vector<u8>& blob, u32 fileKind) const;
    // Makes the texture again from its own description (one mip, 2D), keeping mip 0 of face 0.
    void fRecreate(tDevice& device);
    // Copies the other texture's first level; with `resize`, a texture of another size or format
    // is first made again with the other's (in its own usage when set, else in `usage`, where 3
    // stands for the other's).
    void fCopyFrom(tDevice& device, tPlatformTexture& other, bool resize, u32 usage);

    tTexturePlatformHandle* fHandle() const noexcept { return mHandle.fGetRawPtr(); }
    u32 fFormat() const noexcept { return mFormat; }
    u32 fType() const noexcept { return mType; }
    u32 fUsage() const noexcept { return mUsage; }
    u32 fWidth() const noexcept { return mWidth; }
    u32 fHeight() const noexcept { return mHeight; }
    u32 fMipCount() const noexcept { return mMipCount; }

    // Internal to the textures: makes the texture with an array size.
    bool fCreateArray(tDevice& device, u32 width, u32 height, u32 mips, u32 format, u32 type, u32 usage,
                      u32 arraySize);

private:
    void fMakePlaceholder(tDevice& device, bool cube, u32 usage, u32 role, const tSize* sizeOverride);
    // The rows of mip 0 as a lock hands them out (rows of blocks for block formats).
    u32 fRowCount() const noexcept;

    tRefCounterPtr<tDevice> mDevice;
    tRefCounterPtr<tTexturePlatformHandle> mHandle;
    u32 mFormat = 1026;
    u32 mType = cTypeUnset;
    u32 mUsage = cUsageUnset;
    u32 mWidth = 0;
    u32 mHeight = 0;
    u32 mMipCount = 0;
};
using tPlatformTexturePtr = tRefCounterPtr<tPlatformTexture>;

// A texture that keeps whether it is locked.
class tLockablePlatformTexture : public tPlatformTexture
{
public:
    tLockedMip fLock(u32 face, u32 mip);
    void fUnlock(u32 face, u32 mip);
    bool fIsLocked() const noexcept { return mLocked; }

private:
    bool mLocked = false;
};

// A dynamic B8G8R8A8 texture of one mip with every texel (of every slice) the colour, each
// channel clamped to 0-1.
tPlatformTexturePtr fCreateSolidColorTexture(tDevice& device, u32 width, u32 height, const Math::tVec4f& rgba,
                                             u32 arraySize);
} // namespace Ekr::Gfx
