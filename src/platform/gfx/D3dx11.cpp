/*
 * Turns encoded image bytes into 2D textures or shader resource views, and writes textures back
 * out as image files. The file-based loaders first read the whole file into memory, then join the
 * same path as the memory-based ones: decode, adapt the image to the load information, create the
 * texture. The view loaders then swap that texture for a view of it. Saving runs the other way:
 * read back each needed subresource, adjust its bytes, encode, and for a file write the finished
 * blob. Refusals with a reason go to the log and return cFail, while bad arguments return
 * cInvalidArg without a log line.
 */
#include "platform/gfx/D3dx11.hpp"

#include "platform/file/FileSystem.hpp"
#include "platform/gfx/BlockCompression.hpp"

#include <algorithm>

namespace Platform
{
namespace D3d11
{
namespace
{
// Both sentinels count as "not given", so the caller's own fallback applies. Zero does count as
// given, which is why sizes and mip counts test for it separately.
bool fGiven(std::uint32_t value) noexcept
{
    return value != cD3dxDefault && value != cD3dxFromFile;
}

tResult fRefuse(const std::string& why)
{
    fLogLine("D3DX11: " + why);
    return cFail;
}

// The texture an image becomes under the load information.
tResult fMakeTexture(tDevice* device, ImageFile::tImage& image, const tImageLoadInfo& info,
                     tTexture2D** texture)
{
    const std::uint32_t format = fGiven(info.mFormat) ? info.mFormat : image.mFormat;
    // Conversion is tried only when the formats differ, and only towards the two four-byte UNORM
    // formats. Any other requested change is refused.
    if (format != image.mFormat && ((format != cFormatB8G8R8A8Unorm && format != cFormatR8G8B8A8Unorm) ||
                                    !ImageFile::fConvert(image, format)))
    {
        return fRefuse("an image of format " + std::to_string(image.mFormat) + " cannot become format " +
                       std::to_string(format));
    }
    const bool compressed = BlockCompression::fBlockBytes(image.mFormat) != 0;
    const std::uint32_t width = fGiven(info.mWidth) && info.mWidth != 0 ? info.mWidth : image.mWidth;
    const std::uint32_t height = fGiven(info.mHeight) && info.mHeight != 0 ? info.mHeight : image.mHeight;
    if (width != image.mWidth || height != image.mHeight)
    {
        // Only the low byte selects the filter; higher bits are dropped. The resize merely learns
        // whether the value lies above point filtering.
        const std::uint32_t filter = fGiven(info.mFilter) ? info.mFilter & 0xFF : cD3dxFilterLinear;
        if (compressed || !ImageFile::fResize(image, width, height, filter > cD3dxFilterPoint))
        {
            return fRefuse("an image of " + std::to_string(image.mWidth) + " x " +
                           std::to_string(image.mHeight) + " cannot be scaled to " + std::to_string(width) +
                           " x " + std::to_string(height));
        }
    }
    std::uint32_t mips = info.mMipLevels;
    if (mips == cD3dxFromFile)
    {
        mips = image.mMipLevels;
    }
    else if (mips == cD3dxDefault || mips == 0)
    {
        // With no definite request, an image that brings its own chain keeps it, and so does a
        // compressed one, since levels can't be generated for it here. Otherwise 0 stands for a
        // full chain.
        mips = image.mMipLevels > 1 || compressed ? image.mMipLevels : 0;
    }
    const std::uint32_t full = ImageFile::fFullMipCount(image.mWidth, image.mHeight);
    // A request beyond the full chain is cut down: 12 levels where 9 are possible becomes 9.
    mips = mips == 0 ? full : std::min(mips, full);
    // Failing to generate levels is not an error; the texture then gets the levels the image
    // already has.
    if (mips > image.mMipLevels && (compressed || !ImageFile::fGenerateMips(image, mips)))
    {
        mips = image.mMipLevels;
    }
    // Subresources lie slice by slice, each with its whole chain. Cutting 2 slices of 4 levels
    // down to 2 levels keeps indices 0, 1, 4 and 5. The old level count is the stride, so it may
    // change only after the loop.
    if (mips < image.mMipLevels)
    {
        std::vector<std::vector<std::uint8_t>> kept;
        for (std::uint32_t slice = 0; slice < image.mArraySize; ++slice)
        {
            for (std::uint32_t mip = 0; mip < mips; ++mip)
            {
                kept.push_back(
                    std::move(image.mSubresources[static_cast<std::size_t>(slice) * image.mMipLevels + mip]));
            }
        }
        image.mSubresources = std::move(kept);
        image.mMipLevels = mips;
    }

    tTexture2DDesc desc;
    desc.mWidth = image.mWidth;
    desc.mHeight = image.mHeight;
    desc.mMipLevels = image.mMipLevels;
    desc.mArraySize = image.mArraySize;
    desc.mFormat = image.mFormat;
    desc.mUsage = fGiven(info.mUsage) ? info.mUsage : cUsageDefault;
    const bool staging = desc.mUsage == cUsageStaging;
    // Defaults follow the usage: a staging texture can't be bound to the pipeline, so it gets no
    // bind flags, but does get CPU read and write access.
    desc.mBindFlags = fGiven(info.mBindFlags) ? info.mBindFlags : staging ? 0u : cBindShaderResource;
    desc.mCpuAccessFlags = fGiven(info.mCpuAccessFlags)   ? info.mCpuAccessFlags
                           : staging                      ? cCpuAccessRead | cCpuAccessWrite
                           : desc.mUsage == cUsageDynamic ? cCpuAccessWrite
                                                          : 0u;
    // A cube image keeps its cube flag even when the caller supplies other misc flags.
    desc.mMiscFlags =
        (fGiven(info.mMiscFlags) ? info.mMiscFlags : 0u) | (image.mCube ? cMiscTextureCube : 0u);
    // These entries only point into the image's buffers, so the image must stay unchanged until
    // the create call returns.
    std::vector<tSubresourceData> initial(image.mSubresources.size());
    for (std::size_t i = 0; i < initial.size(); ++i)
    {
        initial[i].mSysMem = image.mSubresources[i].data();
        // The remainder recovers the mip level: with 3 levels, index 4 is level 1 of slice 1.
        initial[i].mSysMemPitch = static_cast<std::uint32_t>(ImageFile::fRowBytes(
            image.mFormat, image.fMipWidth(static_cast<std::uint32_t>(i % image.mMipLevels))));
        initial[i].mSysMemSlicePitch = static_cast<std::uint32_t>(image.mSubresources[i].size());
    }
    return device->CreateTexture2D(desc, initial.data(), texture);
}

// The output is cleared before any check, so a refusal here leaves null. Null load information
// means a default-constructed one.
tResult fLoad(tDevice* device, const void* data, std::size_t size, const tImageLoadInfo* info,
              tTexture2D** texture)
{
    *texture = nullptr;
    if (device == nullptr || data == nullptr)
    {
        return cInvalidArg;
    }
    ImageFile::tImage image;
    std::string error;
    if (!ImageFile::fRead(data, size, image, error))
    {
        return fRefuse(error);
    }
    return fMakeTexture(device, image, info != nullptr ? *info : tImageLoadInfo(), texture);
}

// Takes over the caller's texture reference and releases it whether or not the view was made, so
// callers must not touch the texture afterwards.
tResult fViewOf(tDevice* device, tTexture2D* texture, tShaderResourceView** view)
{
    const tResult result = device->CreateShaderResourceView(texture, nullptr, view);
    texture->Release();
    return result;
}

tResult fReadFile(const char* path, std::vector<std::uint8_t>& bytes)
{
    if (path == nullptr || path[0] == '\0')
    {
        return cInvalidArg;
    }
    tFile file;
    if (!file.fOpen(path, tFile::eMode::cRead))
    {
        return fRefuse(std::string("no file \"") + path + "\"");
    }
    const std::int64_t size = file.fSize();
    // The size is checked before the buffer is allocated. An empty file passes this check.
    if (size < 0 || static_cast<std::uint64_t>(size) > cMaxImageFileBytes)
    {
        return fRefuse(std::string("\"") + path + "\" is too large to load");
    }
    bytes.resize(static_cast<std::size_t>(size));
    // A short read counts as failure, so a partly filled buffer never reaches the decoder.
    if (file.fRead(bytes.data(), bytes.size()) != bytes.size())
    {
        return fRefuse(std::string("\"") + path + "\" could not be read");
    }
    return cOk;
}
} // namespace

tResult D3DX11CreateTextureFromMemory(tDevice* device, const void* data, std::size_t size,
                                      const tImageLoadInfo* info, tTexture2D** texture)
{
    return fLoad(device, data, size, info, texture);
}

tResult D3DX11CreateShaderResourceViewFromMemory(tDevice* device, const void* data, std::size_t size,
                                                 const tImageLoadInfo* info, tShaderResourceView** view)
{
    *view = nullptr;
    tTexture2D* texture = nullptr;
    const tResult result = fLoad(device, data, size, info, &texture);
    return result != cOk ? result : fViewOf(device, texture, view);
}

// Clears the output itself because reading the file can fail before the shared loader gets to do
// so.
tResult D3DX11CreateTextureFromFile(tDevice* device, const char* path, const tImageLoadInfo* info,
                                    tTexture2D** texture)
{
    *texture = nullptr;
    std::vector<std::uint8_t> bytes;
    const tResult result = fReadFile(path, bytes);
    return result != cOk ? result : fLoad(device, bytes.data(), bytes.size(), info, texture);
}

tResult D3DX11CreateShaderResourceViewFromFile(tDevice* device, const char* path, const tImageLoadInfo* info,
                                               tShaderResourceView** view)
{
    *view = nullptr;
    std::vector<std::uint8_t> bytes;
    tResult result = fReadFile(path, bytes);
    tTexture2D* texture = nullptr;
    if (result == cOk)
    {
        // The file bytes live only until this function returns.
        result = fLoad(device, bytes.data(), bytes.size(), info, &texture);
    }
    return result != cOk ? result : fViewOf(device, texture, view);
}

tResult D3DX11SaveTextureToMemory(tDeviceContext* context, tResource* texture, std::uint32_t fileKind,
                                  std::vector<std::uint8_t>* blob, bool opaque, tPngPacking packing)
{
    // The kind check must come before the cast to a 2D texture below.
    if (context == nullptr || texture == nullptr || blob == nullptr ||
        texture->GetKind() != eResourceKind::cTexture2D)
    {
        return cInvalidArg;
    }
    blob->clear();
    const tTexture2DDesc& desc = static_cast<tTexture2D*>(texture)->GetDesc();
    ImageFile::tImage image;
    image.mWidth = desc.mWidth;
    image.mHeight = desc.mHeight;
    // Only DDS output carries cube faces, array slices and mip levels; other kinds save just level
    // 0 of slice 0.
    image.mCube = (desc.mMiscFlags & cMiscTextureCube) != 0 && fileKind == cImageFileDds;
    image.mMipLevels = fileKind == cImageFileDds ? desc.mMipLevels : 1;
    image.mArraySize = fileKind == cImageFileDds ? desc.mArraySize : 1;
    // Formats an image holds as they are, and the two it holds once widened.
    const bool noAlpha = desc.mFormat == cFormatB8G8R8X8Unorm;
    const bool alphaOnly = desc.mFormat == cFormatA8Unorm;
    // Four bytes a pixel with alpha last: the formats whose alpha an opaque save sets.
    const bool fourBytes = desc.mFormat == cFormatR8G8B8A8Unorm || desc.mFormat == cFormatR8G8B8A8UnormSrgb ||
                           desc.mFormat == cFormatB8G8R8A8Unorm || noAlpha;
    // The sRGB format is relabelled as plain UNORM with its bytes unchanged. The X8 and alpha-only
    // formats become BGRA, and their bytes are adjusted after readback.
    image.mFormat = noAlpha || alphaOnly                       ? cFormatB8G8R8A8Unorm
                    : desc.mFormat == cFormatR8G8B8A8UnormSrgb ? cFormatR8G8B8A8Unorm
                                                               : desc.mFormat;
    if (desc.mSampleDesc.mCount > 1 || !ImageFile::fImageFormat(image.mFormat))
    {
        return fRefuse("a texture of format " + std::to_string(desc.mFormat) +
                       (desc.mSampleDesc.mCount > 1 ? " with several samples" : "") + " cannot be saved");
    }
    for (std::uint32_t slice = 0; slice < image.mArraySize; ++slice)
    {
        for (std::uint32_t mip = 0; mip < image.mMipLevels; ++mip)
        {
            std::vector<std::uint8_t> bytes;
            std::uint32_t pitch = 0;
            // The index uses the texture's own level count, not the image's: with 5 levels, slice
            // 2 level 1 is 11.
            if (context->ReadBack(texture, slice * desc.mMipLevels + mip, &bytes, &pitch) != cOk)
            {
                return fRefuse("the texture could not be read back");
            }
            if (alphaOnly)
            {
                // Each alpha byte grows to a black pixel with that alpha: byte 2 lands at offset
                // 11, with 8 to 10 left zero. This branch comes first, so an opaque save doesn't
                // alter alpha-only textures.
                std::vector<std::uint8_t> wide(bytes.size() * 4, 0);
                for (std::size_t i = 0; i < bytes.size(); ++i)
                {
                    wide[i * 4 + 3] = bytes[i];
                }
                bytes.swap(wide);
            }
            else if (noAlpha || (opaque && fourBytes))
            {
                for (std::size_t i = 3; i < bytes.size(); i += 4)
                {
                    bytes[i] = 255;
                }
            }
            image.mSubresources.push_back(std::move(bytes));
        }
    }
    std::string error;
    if (!ImageFile::fWrite(image, fileKind, *blob, error, packing))
    {
        return fRefuse(error);
    }
    return cOk;
}

// Encodes fully in memory first, so a failed readback or encoding leaves the target file
// untouched. The opaque and packing options stay at their defaults.
tResult D3DX11SaveTextureToFile(tDeviceContext* context, tResource* texture, std::uint32_t fileKind,
                                const char* path)
{
    std::string osPath;
    if (path == nullptr || path[0] == '\0' || !fTranslatePath(path, osPath))
    {
        return cInvalidArg;
    }
    std::vector<std::uint8_t> blob;
    const tResult result = D3DX11SaveTextureToMemory(context, texture, fileKind, &blob);
    if (result != cOk)
    {
        return result;
    }
    std::string error;
    if (!fWriteWholeFileAt(osPath, blob.data(), blob.size(), error))
    {
        return fRefuse("\"" + std::string(path) + "\": " + error);
    }
    return cOk;
}
} // namespace D3d11
} // namespace Platform
