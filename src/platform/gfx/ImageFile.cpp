/*
 * Sizes, checks, converts and scales images, and hands files to the reader or writer of their
 * kind. fRead picks a reader by the first bytes; fWrite passes an image on only when fConsistent
 * accepts it. fConvert, fResize and fGenerateMips make the same check before they change anything,
 * and their indexing relies on the sizes it has proved. The last two refuse block-compressed
 * images, so those go through fConvert first.
 */
#include "platform/gfx/ImageFile.hpp"

#include "platform/gfx/BlockCompression.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Platform
{
namespace D3d11
{
namespace ImageFile
{
std::uint32_t tImage::fMipWidth(std::uint32_t mip) const noexcept
{
    // Shifting a 32-bit value by 32 or more is undefined, hence the test. Sizes stop at 1: a width
    // of 5 gives 5, 2, 1, 1.
    return mip < 32 ? std::max(mWidth >> mip, 1u) : 1u;
}

std::uint32_t tImage::fMipHeight(std::uint32_t mip) const noexcept
{
    return mip < 32 ? std::max(mHeight >> mip, 1u) : 1u;
}

std::uint64_t tImage::fSubresourceBytes(std::uint32_t mip) const noexcept
{
    return fRowBytes(mFormat, fMipWidth(mip)) * fRowCount(mFormat, fMipHeight(mip));
}

bool fImageFormat(std::uint32_t format) noexcept
{
    return format == cFormatB8G8R8A8Unorm || format == cFormatR8G8B8A8Unorm ||
           BlockCompression::fBlockBytes(format) != 0;
}

std::uint64_t fRowBytes(std::uint32_t format, std::uint32_t width) noexcept
{
    if (const std::uint32_t block = BlockCompression::fBlockBytes(format))
    {
        // Partly filled blocks count whole: 6 texels make (6 + 3) / 4 = 2 blocks, 32 bytes in BC3.
        // Widening before the addition keeps a width near the 32-bit limit from wrapping.
        return (static_cast<std::uint64_t>(width) + 3) / 4 * block;
    }
    return fImageFormat(format) ? static_cast<std::uint64_t>(width) * 4 : 0;
}

std::uint32_t fRowCount(std::uint32_t format, std::uint32_t height) noexcept
{
    if (BlockCompression::fBlockBytes(format) != 0)
    {
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(height) + 3) / 4);
    }
    return fImageFormat(format) ? height : 0;
}

std::uint32_t fFullMipCount(std::uint32_t width, std::uint32_t height) noexcept
{
    // The longer side decides: 5 x 3 goes 5, 2, 1, so 3 levels. A size of 0 gives 1, so
    // fGenerateMips can call this before it has checked the image.
    std::uint32_t size = std::max(width, height);
    std::uint32_t levels = 1;
    while (size > 1)
    {
        size >>= 1;
        ++levels;
    }
    return levels;
}

bool fConsistent(const tImage& image) noexcept
{
    // Zero mips are refused here, which keeps the remainder in the loop below from dividing by
    // zero. A cube map needs whole groups of six slices.
    if (image.mWidth == 0 || image.mHeight == 0 || image.mWidth > cMaxDimension ||
        image.mHeight > cMaxDimension || image.mMipLevels == 0 ||
        image.mMipLevels > fFullMipCount(image.mWidth, image.mHeight) || image.mArraySize == 0 ||
        image.mArraySize > cMaxArraySize || !fImageFormat(image.mFormat) ||
        (image.mCube && image.mArraySize % 6 != 0) ||
        image.mSubresources.size() != static_cast<std::size_t>(image.mMipLevels) * image.mArraySize)
    {
        return false;
    }
    for (std::size_t i = 0; i < image.mSubresources.size(); ++i)
    {
        // The mips of a slice lie together, so the remainder is the mip: with 3 mips, subresource
        // 4 is mip 1 of slice 1.
        if (image.mSubresources[i].size() !=
            image.fSubresourceBytes(static_cast<std::uint32_t>(i % image.mMipLevels)))
        {
            return false;
        }
    }
    return true;
}

std::uint32_t fDetect(const void* data, std::size_t size) noexcept
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    static const std::uint8_t cPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Each length test comes before its comparison, so a short buffer is not read past its end.
    if (size >= 8 && std::memcmp(bytes, cPng, 8) == 0)
    {
        return cImageFilePng;
    }
    if (size >= 4 && std::memcmp(bytes, "DDS ", 4) == 0)
    {
        return cImageFileDds;
    }
    if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
    {
        return cImageFileBmp;
    }
    return ~0u;
}

bool fRead(const void* data, std::size_t size, tImage& image, std::string& error)
{
    // Starts from the defaults, so that nothing of the caller's earlier image is left if reading
    // fails.
    image = tImage();
    if (data == nullptr)
    {
        error = "no bytes";
        return false;
    }
    switch (fDetect(data, size))
    {
        case cImageFilePng:
            return fReadPng(data, size, image, error);
        case cImageFileDds:
            return fReadDds(data, size, image, error);
        case cImageFileBmp:
            return fReadBmp(data, size, image, error);
        default:
            error = "not a PNG, BMP or DDS file";
            return false;
    }
}

bool fWrite(const tImage& image, std::uint32_t fileKind, std::vector<std::uint8_t>& bytes, std::string& error,
            tPngPacking packing)
{
    bytes.clear();
    // Past this check the writers can take each subresource to have its computed size.
    if (!fConsistent(image))
    {
        error = "the image's texels do not match its description";
        return false;
    }
    switch (fileKind)
    {
        case cImageFilePng:
            return fWritePng(image, bytes, error, packing);
        case cImageFileBmp:
            return fWriteBmp(image, bytes, error);
        case cImageFileDds:
            return fWriteDds(image, bytes, error);
        default:
            error = "image files of kind " + std::to_string(fileKind) + " are not written";
            return false;
    }
}

namespace
{
void fSwapRedBlue(std::vector<std::uint8_t>& texels) noexcept
{
    // The two formats differ only in bytes 0 and 2 of a texel, so the same swap converts either
    // way.
    for (std::size_t i = 0; i + 3 < texels.size(); i += 4)
    {
        std::swap(texels[i], texels[i + 2]);
    }
}

bool fUncompressed(std::uint32_t format) noexcept
{
    return format == cFormatB8G8R8A8Unorm || format == cFormatR8G8B8A8Unorm;
}
} // namespace

bool fConvert(tImage& image, std::uint32_t format)
{
    // Only the two uncompressed formats can be asked for; nothing here packs blocks.
    if (!fConsistent(image) || !fUncompressed(format))
    {
        return false;
    }
    if (image.mFormat == format)
    {
        return true;
    }
    if (BlockCompression::fBlockBytes(image.mFormat) != 0)
    {
        // Blocks grow when decoded: 8 bytes of BC1 become 16 texels of 4 bytes, 64 in all. The
        // total is therefore checked before the first subresource is touched, and a refusal leaves
        // the image unchanged.
        std::uint64_t total = 0;
        for (std::uint32_t i = 0; i < image.mSubresources.size(); ++i)
        {
            const std::uint32_t mip = i % image.mMipLevels;
            total += static_cast<std::uint64_t>(image.fMipWidth(mip)) * image.fMipHeight(mip) * 4;
        }
        if (total > cMaxImageBytes)
        {
            return false;
        }
        for (std::uint32_t i = 0; i < image.mSubresources.size(); ++i)
        {
            const std::uint32_t mip = i % image.mMipLevels;
            const std::uint32_t width = image.fMipWidth(mip);
            const std::uint32_t height = image.fMipHeight(mip);
            std::vector<std::uint8_t> texels(static_cast<std::size_t>(width) * height * 4);
            BlockCompression::fDecode(image.mFormat, image.mSubresources[i].data(), width, height,
                                      texels.data());
            image.mSubresources[i].swap(texels);
        }
        // Decoding yields this order; if R8G8B8A8 was asked for, the swap below finishes the work.
        image.mFormat = cFormatB8G8R8A8Unorm;
    }
    if (image.mFormat != format)
    {
        for (std::vector<std::uint8_t>& texels : image.mSubresources)
        {
            fSwapRedBlue(texels);
        }
        image.mFormat = format;
    }
    return true;
}

bool fResize(tImage& image, std::uint32_t width, std::uint32_t height, bool linear)
{
    if (!fConsistent(image) || !fUncompressed(image.mFormat) || width == 0 || height == 0 ||
        width > cMaxDimension || height > cMaxDimension ||
        static_cast<std::uint64_t>(width) * height * 4 * image.mArraySize > cMaxImageBytes)
    {
        return false;
    }
    // Results are gathered apart, since the old size and texels are read until the last slice is
    // done.
    std::vector<std::vector<std::uint8_t>> slices(image.mArraySize);
    const float scaleX = static_cast<float>(image.mWidth) / static_cast<float>(width);
    const float scaleY = static_cast<float>(image.mHeight) / static_cast<float>(height);
    const auto maxX = static_cast<std::int32_t>(image.mWidth) - 1;
    const auto maxY = static_cast<std::int32_t>(image.mHeight) - 1;
    for (std::uint32_t slice = 0; slice < image.mArraySize; ++slice)
    {
        const std::vector<std::uint8_t>& from =
            image.mSubresources[static_cast<std::size_t>(slice) * image.mMipLevels];
        std::vector<std::uint8_t>& to = slices[slice];
        to.resize(static_cast<std::size_t>(width) * height * 4);
        // Coordinates are signed because the linear filter asks for texel -1 at the left and top
        // edges; clamping repeats the edge texel.
        const auto texel = [&](std::int32_t x, std::int32_t y) -> const std::uint8_t*
        {
            x = std::clamp(x, 0, maxX);
            y = std::clamp(y, 0, maxY);
            return from.data() +
                   (static_cast<std::size_t>(y) * image.mWidth + static_cast<std::size_t>(x)) * 4;
        };
        for (std::uint32_t y = 0; y < height; ++y)
        {
            for (std::uint32_t x = 0; x < width; ++x)
            {
                std::uint8_t* out = to.data() + (static_cast<std::size_t>(y) * width + x) * 4;
                // Texel centres of the new size in the old one.
                const float sx = (static_cast<float>(x) + 0.5f) * scaleX - 0.5f;
                const float sy = (static_cast<float>(y) + 0.5f) * scaleY - 0.5f;
                if (!linear)
                {
                    // Adding the half back gives (x + 0.5) * scaleX, which is not negative, so the
                    // cast rounds down: from 2 to 4 texels the positions 0.25, 0.75, 1.25 and 1.75
                    // pick texels 0, 0, 1, 1.
                    const std::uint8_t* in =
                        texel(static_cast<std::int32_t>(sx + 0.5f), static_cast<std::int32_t>(sy + 0.5f));
                    std::memcpy(out, in, 4);
                    continue;
                }
                // A cast would round negative positions the wrong way. From 2 to 4 texels, x = 0
                // gives sx = -0.25, so ix = -1 and tx = 0.75, and both neighbours clamp to texel
                // 0; x = 1 gives 0.25, three parts of texel 0 to one of texel 1.
                const float fx = std::floor(sx);
                const float fy = std::floor(sy);
                const float tx = sx - fx;
                const float ty = sy - fy;
                const auto ix = static_cast<std::int32_t>(fx);
                const auto iy = static_cast<std::int32_t>(fy);
                const std::uint8_t* a = texel(ix, iy);
                const std::uint8_t* b = texel(ix + 1, iy);
                const std::uint8_t* c = texel(ix, iy + 1);
                const std::uint8_t* d = texel(ix + 1, iy + 1);
                for (std::uint32_t channel = 0; channel < 4; ++channel)
                {
                    const float top =
                        static_cast<float>(a[channel]) * (1.0f - tx) + static_cast<float>(b[channel]) * tx;
                    const float bottom =
                        static_cast<float>(c[channel]) * (1.0f - tx) + static_cast<float>(d[channel]) * tx;
                    // The weights add up to 1, so the result stays within a byte; the 0.5 makes
                    // the cast round to the nearest value.
                    out[channel] = static_cast<std::uint8_t>(top * (1.0f - ty) + bottom * ty + 0.5f);
                }
            }
        }
    }
    image.mWidth = width;
    image.mHeight = height;
    image.mMipLevels = 1;
    image.mSubresources = std::move(slices);
    return true;
}

bool fGenerateMips(tImage& image, std::uint32_t levels)
{
    const std::uint32_t full = fFullMipCount(image.mWidth, image.mHeight);
    levels = levels == 0 ? full : levels;
    // The refusals come before anything is moved out of the image.
    if (!fConsistent(image) || !fUncompressed(image.mFormat) || levels > full)
    {
        return false;
    }
    std::vector<std::vector<std::uint8_t>> subresources;
    subresources.reserve(static_cast<std::size_t>(levels) * image.mArraySize);
    // Still needed to find each slice's old mip 0 once mMipLevels holds the new count.
    const std::uint32_t oldLevels = image.mMipLevels;
    image.mMipLevels = levels;
    for (std::uint32_t slice = 0; slice < image.mArraySize; ++slice)
    {
        subresources.push_back(std::move(image.mSubresources[static_cast<std::size_t>(slice) * oldLevels]));
        for (std::uint32_t mip = 1; mip < levels; ++mip)
        {
            // Each mip is made from the one pushed just before it, so mips have to be built in
            // order. The reference is not used after the push below.
            const std::vector<std::uint8_t>& above = subresources.back();
            const std::uint32_t aboveWidth = image.fMipWidth(mip - 1);
            const std::uint32_t aboveHeight = image.fMipHeight(mip - 1);
            const std::uint32_t width = image.fMipWidth(mip);
            const std::uint32_t height = image.fMipHeight(mip);
            std::vector<std::uint8_t> level(static_cast<std::size_t>(width) * height * 4);
            for (std::uint32_t y = 0; y < height; ++y)
            {
                // The clamp matters once a side has shrunk to 1: a 2 x 1 level reads row 0 twice,
                // so values 10 and 13 give (10 + 13 + 10 + 13 + 2) / 4 = 12, the mean 11.5 rounded
                // up by the added 2.
                const std::uint32_t y0 = std::min(y * 2, aboveHeight - 1);
                const std::uint32_t y1 = std::min(y * 2 + 1, aboveHeight - 1);
                for (std::uint32_t x = 0; x < width; ++x)
                {
                    const std::uint32_t x0 = std::min(x * 2, aboveWidth - 1);
                    const std::uint32_t x1 = std::min(x * 2 + 1, aboveWidth - 1);
                    for (std::uint32_t channel = 0; channel < 4; ++channel)
                    {
                        const auto at = [&](std::uint32_t ax, std::uint32_t ay) {
                            return static_cast<std::uint32_t>(
                                above[(static_cast<std::size_t>(ay) * aboveWidth + ax) * 4 + channel]);
                        };
                        level[(static_cast<std::size_t>(y) * width + x) * 4 + channel] =
                            static_cast<std::uint8_t>(
                                (at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1) + 2) / 4);
                    }
                }
            }
            subresources.push_back(std::move(level));
        }
    }
    image.mSubresources = std::move(subresources);
    return true;
}
} // namespace ImageFile
} // namespace D3d11
} // namespace Platform
