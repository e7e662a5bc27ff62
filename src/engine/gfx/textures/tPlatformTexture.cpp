/*
 * Holds one device texture together with its format, type, usage and size, and creates, loads,
 * locks, saves, rebuilds and copies it. Creation and loading release the old texture first and
 * then fill the fields that later calls rely on: locking uses the stored device, type and usage,
 * and row copies use format and height. A file that fails to load is replaced by a filled
 * placeholder, whereas a failed load from memory leaves the object empty. CPU access goes through
 * a lock whose data may be null, and a lock that gave data is paired with an unlock.
 */
#include "engine/gfx/textures/tPlatformTexture.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/gfx/textures/ColorPacking.hpp"
#include "engine/gfx/textures/TextureFormats.hpp"
#include "engine/gfx/textures/TextureHandles.hpp"
#include "platform/gfx/D3dx11.hpp"

#include <algorithm>
#include <cstring>

namespace Ekr::Gfx
{
namespace D3d = Platform::D3d11;

namespace
{
// The placeholder of a file that could not be loaded.
constexpr u32 cPlaceholderSize = 16;
constexpr u32 cOpaqueWhite = 0xFFFFFFFFu;
// In B8G8R8A8 on a little-endian CPU this is blue FF, green 7F, red 7F, alpha FF: X and Y near
// zero and Z at its maximum, so the surface looks unbent.
constexpr u32 cFlatNormal = 0xFF7F7FFFu;

// The load information of a usage kind: B8G8R8A8, sampled unless staging.
D3d::tImageLoadInfo fLoadInfo(u32 usage, u32 format, const tPlatformTexture::tSize* sizeOverride)
{
    D3d::tImageLoadInfo info;
    switch (usage)
    {
        case cTextureUsageDynamic:
            info.mUsage = D3d::cUsageDynamic;
            info.mBindFlags = D3d::cBindShaderResource;
            info.mCpuAccessFlags = D3d::cCpuAccessWrite;
            break;
        case cTextureUsageStaging:
            info.mUsage = D3d::cUsageStaging;
            // A staging texture may not have bind flags in Direct3D, which also rules out a shader
            // view.
            info.mBindFlags = 0;
            info.mCpuAccessFlags = D3d::cCpuAccessRead | D3d::cCpuAccessWrite;
            break;
        default:
            info.mUsage = D3d::cUsageDefault;
            info.mBindFlags = D3d::cBindShaderResource;
            info.mCpuAccessFlags = 0;
            break;
    }
    info.mFormat = format;
    info.mFilter = D3d::cD3dxFilterNone;
    info.mMipFilter = D3d::cD3dxFilterLinear;
    if (sizeOverride != nullptr)
    {
        // A forced size means the image has to be scaled, so the no-resampling filter set above is
        // replaced by a linear one.
        info.mFilter = D3d::cD3dxFilterLinear;
        info.mWidth = sizeOverride->mWidth;
        info.mHeight = sizeOverride->mHeight;
    }
    return info;
}

// Writes one value into every texel of a locked level; false when the lock failed.
bool fFill(const tLockedMip& mapped, u32 width, u32 height, u32 value)
{
    if (mapped.mData == nullptr)
    {
        return false;
    }
    for (u32 y = 0; y < height; ++y)
    {
        // Rows start at multiples of the mapped pitch, which can be larger than width x 4;
        // stepping by the width would slant the picture.
        u8* row = mapped.mData + static_cast<std::size_t>(y) * mapped.mRowPitch;
        for (u32 x = 0; x < width; ++x)
        {
            // Writes 4 bytes per texel, so the level must have a 32-bit format; both callers
            // create B8G8R8A8.
            std::memcpy(row + x * 4, &value, 4);
        }
    }
    return true;
}
} // namespace

u32 fImageFileKind(u32 fileKind) noexcept
{
    switch (fileKind)
    {
        case cTextureFileDds:
            return D3d::cImageFileDds;
        case cTextureFilePng:
            return D3d::cImageFilePng;
        case cTextureFileBmp:
            return D3d::cImageFileBmp;
        default:
            // An unknown kind becomes a value that stands for no file format and is passed on as
            // it is to the save call.
            return ~0u;
    }
}

tPlatformTexture::~tPlatformTexture()
{
    fReleaseTexture();
}

bool tPlatformTexture::fCreate(tDevice& device, u32 width, u32 height, u32 mips, u32 format, u32 type,
                               u32 usage)
{
    // Array size 0 asks for a plain texture; 1 would make an array of one with an array view.
    return fCreateArray(device, width, height, mips, format, type, usage, 0);
}

bool tPlatformTexture::fCreateArray(tDevice& device, u32 width, u32 height, u32 mips, u32 format, u32 type,
                                    u32 usage, u32 arraySize)
{
    // Resets the size, format and usage fields. The arguments are taken by value, which is why
    // fRecreate can pass this object's own fields.
    fReleaseTexture();
    mDevice = &device;
    mHandle = fCreateTexture2D(device, width, height, mips, cTextureRoleOther, format,
                               type == cTextureTypeCube, cTextureBindSampled, usage, arraySize);
    // The fields record what was asked for, even if creation failed: a 2 x 2 block-compressed
    // texture is stored as 2 x 2 though the device texture is 4 x 4.
    mFormat = format;
    mType = type;
    mUsage = usage;
    mWidth = width;
    mHeight = height;
    mMipCount = mips;
    // The handle exists after a failed creation too, so success is read from its resource.
    return mHandle->fResource() != nullptr;
}

void tPlatformTexture::fReleaseTexture()
{
    mHandle.fRelease();
    // Unset marks rather than 0, because 0 is a real format and a real usage; fCopyFrom tests the
    // usage mark. The device pointer is kept.
    mFormat = cTextureFormatUnset;
    mType = cTypeUnset;
    mUsage = cUsageUnset;
    mWidth = 0;
    mHeight = 0;
    mMipCount = 0;
}

tLockedMip tPlatformTexture::fLock(u32 face, u32 mip)
{
    if (!mDevice || !mHandle)
    {
        return {};
    }
    // The stored usage is passed as the kind of lock, so the caller has no say in how the level is
    // mapped.
    return fLockTexture(*mDevice, mHandle.fGetRawPtr(), face, mip, mType, mUsage);
}

void tPlatformTexture::fUnlock(u32 face, u32 mip)
{
    if (mDevice && mHandle)
    {
        fUnlockTexture(*mDevice, mHandle.fGetRawPtr(), face, mip, mType);
    }
}

// The cube and role arguments matter only for the placeholder; after a successful load the type
// comes from the file's texture.
bool tPlatformTexture::fLoadFromFile(tDevice& device, const tFilePathPtr& path, bool cube, u32 usage,
                                     u32 role, const tSize* sizeOverride)
{
    fReleaseTexture();
    mDevice = &device;
    const D3d::tImageLoadInfo info = fLoadInfo(usage, D3d::cFormatB8G8R8A8Unorm, sizeOverride);
    D3d::tDevice* const d3d = device.fD3DDevice();
    D3d::tTexture2D* texture = nullptr;
    D3d::tView* view = nullptr;
    // A staging texture cannot have a view, so it is loaded as a bare texture and the view stays
    // null. Other usages load the view and reach the texture through it.
    if (d3d != nullptr && usage == cTextureUsageStaging)
    {
        D3d::D3DX11CreateTextureFromFile(d3d, path.fCStr(), &info, &texture);
    }
    else if (d3d != nullptr &&
             D3d::D3DX11CreateShaderResourceViewFromFile(d3d, path.fCStr(), &info, &view) == D3d::cOk)
    {
        texture = static_cast<D3d::tTexture2D*>(view->GetResource());
        // Gives the handle a texture reference of its own beside the one the view holds.
        texture->AddRef();
    }
    // Catches a missing device as well as a failed load by either path. The result is false
    // although the object now holds a placeholder, if that could be made.
    if (texture == nullptr)
    {
        fLogPrint(LOG_GROUP_GRAPHICS, "texture \"%s\" could not be loaded: a placeholder stands in",
                  path.fCStr());
        fMakePlaceholder(device, cube, usage, role, sizeOverride);
        return false;
    }
    const D3d::tTexture2DDesc& desc = texture->GetDesc();
    mHandle = new tTexturePlatformHandle(texture, view);
    mFormat = cTextureFormatB8G8R8A8;
    mUsage = usage;
    // Taken from the device texture, since the size and mip count are known only after the load.
    mWidth = desc.mWidth;
    mHeight = desc.mHeight;
    mMipCount = desc.mMipLevels;
    // Six slices alone are not enough: without the cube flag they are an ordinary array and count
    // as 2D.
    mType = desc.mArraySize == 6 && (desc.mMiscFlags & D3d::cMiscTextureCube) != 0 ? cTextureTypeCube
                                                                                   : cTextureType2D;
    return true;
}

void tPlatformTexture::fMakePlaceholder(tDevice& device, bool cube, u32 usage, u32 role,
                                        const tSize* sizeOverride)
{
    const u32 width = sizeOverride != nullptr ? sizeOverride->mWidth : cPlaceholderSize;
    const u32 height = sizeOverride != nullptr ? sizeOverride->mHeight : cPlaceholderSize;
    // A placeholder is written through a lock, so a texture only the GPU could write is dynamic.
    const u32 lockable = usage == cTextureUsageStaging ? usage : cTextureUsageDynamic;
    // Creation stores the usage it is given, so after a failed load with default usage the object
    // reports dynamic.
    fCreate(device, width, height, 1, cTextureFormatB8G8R8A8, cube ? cTextureTypeCube : cTextureType2D,
            lockable);
    const u32 value = role == cTextureRoleNormalMap ? cFlatNormal : cOpaqueWhite;
    for (u32 face = 0; face < (cube ? 6u : 1u); ++face)
    {
        // The unlock is skipped when the lock gave no data, as nothing is mapped then.
        if (fFill(fLock(face, 0), width, height, value))
        {
            fUnlock(face, 0);
        }
    }
}

s32 tPlatformTexture::fLoadFromMemory(tDevice& device, const void* data, std::size_t size, u32 usage,
                                      u32 format)
{
    fReleaseTexture();
    mDevice = &device;
    // Compares the whole word. Translating 1026 would mask it to code 2 and ask for BC2 instead of
    // the B8G8R8A8 default.
    const u32 deviceFormat =
        format != cTextureFormatUnset ? fResourceFormat(format) : D3d::cFormatB8G8R8A8Unorm;
    const D3d::tImageLoadInfo info = fLoadInfo(usage, deviceFormat, nullptr);
    D3d::tDevice* const d3d = device.fD3DDevice();
    if (d3d == nullptr)
    {
        return D3d::cFail;
    }
    D3d::tTexture2D* texture = nullptr;
    D3d::tView* view = nullptr;
    D3d::tResult result = D3d::cOk;
    if (usage == cTextureUsageStaging)
    {
        result = D3d::D3DX11CreateTextureFromMemory(d3d, data, size, &info, &texture);
    }
    else
    {
        result = D3d::D3DX11CreateShaderResourceViewFromMemory(d3d, data, size, &info, &view);
        if (result == D3d::cOk)
        {
            texture = static_cast<D3d::tTexture2D*>(view->GetResource());
            texture->AddRef();
        }
    }
    // No placeholder is made here: the caller gets the error code and the object stays released.
    if (result != D3d::cOk)
    {
        return result;
    }
    const D3d::tTexture2DDesc& desc = texture->GetDesc();
    mHandle = new tTexturePlatformHandle(texture, view);
    mFormat = format != cTextureFormatUnset ? format : cTextureFormatB8G8R8A8;
    mUsage = usage;
    mWidth = desc.mWidth;
    mHeight = desc.mHeight;
    mMipCount = desc.mMipLevels;
    mType = desc.mArraySize == 6 && (desc.mMiscFlags & D3d::cMiscTextureCube) != 0 ? cTextureTypeCube
                                                                                   : cTextureType2D;
    return D3d::cOk;
}

s32 tPlatformTexture::fSaveToFile(tDevice& device, const tFilePathPtr& path, u32 fileKind) const
{
    // Nothing was created or loaded, or it has been released; the device is not called.
    if (!mHandle)
    {
        return D3d::cInvalidArg;
    }
    return D3d::D3DX11SaveTextureToFile(device.fContextForThread(), mHandle->fResource(),
                                        fImageFileKind(fileKind), path.fCStr());
}

s32 tPlatformTexture::fSaveToMemory(tDevice& device, std::vector<u8>& blob, u32 fileKind) const
{
    if (!mHandle)
    {
        return D3d::cInvalidArg;
    }
    return D3d::D3DX11SaveTextureToMemory(device.fContextForThread(), mHandle->fResource(),
                                          fImageFileKind(fileKind), &blob);
}

u32 tPlatformTexture::fRowCount() const noexcept
{
    // Rows of blocks for compressed formats, rounded up: height 5 gives (5 + 3) / 4 = 2 rows,
    // height 2 gives 1.
    return fIsBlockCompressedFormat(mFormat) ? (mHeight + 3) / 4 : mHeight;
}

void tPlatformTexture::fRecreate(tDevice& device)
{
    std::vector<u8> texels;
    u32 pitch = 0;
    const u32 rows = fRowCount();
    const tLockedMip mapped = fLock(0, 0);
    if (mapped.mData != nullptr)
    {
        pitch = mapped.mRowPitch;
        // Copies whole pitches, padding included, so that the rows in the buffer can be found with
        // the old pitch. This must happen before the unlock, which ends the mapping.
        texels.assign(mapped.mData, mapped.mData + static_cast<std::size_t>(pitch) * rows);
        fUnlock(0, 0);
    }
    // The new texture has one mip and is 2D whatever the old one was; format, size and usage carry
    // over.
    fCreate(device, mWidth, mHeight, 1, mFormat, cTextureType2D, mUsage);
    const tLockedMip again = fLock(0, 0);
    if (again.mData != nullptr && !texels.empty())
    {
        // The new texture may be mapped with another pitch. Each row is placed by its own side's
        // pitch, and the smaller one bounds the copy: with 64 and 80, 64 bytes are copied.
        const u32 bytes = std::min(pitch, again.mRowPitch);
        for (u32 row = 0; row < rows; ++row)
        {
            std::memcpy(again.mData + static_cast<std::size_t>(row) * again.mRowPitch,
                        texels.data() + static_cast<std::size_t>(row) * pitch, bytes);
        }
    }
    // Apart from the copy, because the new texture can be locked even when no texels were saved,
    // and must be unlocked then too.
    if (again.mData != nullptr)
    {
        fUnlock(0, 0);
    }
}

void tPlatformTexture::fCopyFrom(tDevice& device, tPlatformTexture& other, bool resize, u32 usage)
{
    if (!other.mHandle)
    {
        return;
    }
    if (resize && (mWidth != other.mWidth || mHeight != other.mHeight || mFormat != other.mFormat))
    {
        // A usage this object already has wins; otherwise the argument counts, or the source's
        // usage if the argument asks for it. An empty object copying a staging texture with that
        // request becomes staging.
        const u32 rebuilt = mUsage != cUsageUnset           ? mUsage
                            : usage == cTextureUsageOfOther ? other.mUsage
                                                            : usage;
        // The source's mip count can be 0 if it was created with 0, and is then raised to 1.
        fCreate(device, other.mWidth, other.mHeight, std::max(other.mMipCount, 1u), other.mFormat,
                cTextureType2D, rebuilt);
    }
    // Reached with no texture when the object was empty and resizing was not asked for.
    if (!mHandle)
    {
        return;
    }
    if (mUsage == cTextureUsageDefault)
    {
        if (D3d::tDeviceContext* const context = device.fContextForThread())
        {
            // Default usage cannot be mapped, so the GPU copies. CopyResource takes the whole
            // resource with its mips and needs matching dimensions and compatible formats; it
            // returns no error.
            context->CopyResource(mHandle->fResource(), other.mHandle->fResource());
        }
        return;
    }
    const tLockedMip to = fLock(0, 0);
    const tLockedMip from = other.fLock(0, 0);
    if (to.mData != nullptr && from.mData != nullptr)
    {
        // Without a resize the two may differ, so the copy covers the rows and bytes that both
        // have. This path handles face 0, mip 0 alone.
        const u32 rows = std::min(fRowCount(), other.fRowCount());
        const u32 bytes = std::min(to.mRowPitch, from.mRowPitch);
        for (u32 row = 0; row < rows; ++row)
        {
            std::memcpy(to.mData + static_cast<std::size_t>(row) * to.mRowPitch,
                        from.mData + static_cast<std::size_t>(row) * from.mRowPitch, bytes);
        }
    }
    // Each side is unlocked for itself, since one lock may succeed while the other fails.
    if (from.mData != nullptr)
    {
        other.fUnlock(0, 0);
    }
    if (to.mData != nullptr)
    {
        fUnlock(0, 0);
    }
}

tLockedMip tLockablePlatformTexture::fLock(u32 face, u32 mip)
{
    const tLockedMip mapped = tPlatformTexture::fLock(face, mip);
    // Set from the outcome, so a failed lock leaves the texture marked as not locked.
    mLocked = mapped.mData != nullptr;
    return mapped;
}

void tLockablePlatformTexture::fUnlock(u32 face, u32 mip)
{
    tPlatformTexture::fUnlock(face, mip);
    mLocked = false;
}

// The returned pointer is not null even if creation failed; such a texture simply has no device
// resource.
tPlatformTexturePtr fCreateSolidColorTexture(tDevice& device, u32 width, u32 height, const Math::tVec4f& rgba,
                                             u32 arraySize)
{
    tPlatformTexturePtr texture(new tPlatformTexture());
    const u32 value = fPackColor(rgba);
    texture->fCreateArray(device, width, height, 1, cTextureFormatB8G8R8A8, cTextureType2D,
                          cTextureUsageDynamic, arraySize);
    // Array size 0 still means one texture, so one slice is filled; 3 fills slices 0 to 2.
    for (u32 slice = 0; slice < std::max(arraySize, 1u); ++slice)
    {
        if (fFill(texture->fLock(slice, 0), width, height, value))
        {
            texture->fUnlock(slice, 0);
        }
    }
    return texture;
}
} // namespace Ekr::Gfx
