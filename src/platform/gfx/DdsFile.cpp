// DDS files: 2D textures, texture arrays, cube maps and cube arrays with their mips, as BC1-3
// blocks (DXT1 to DXT5), as texels described by bit masks (read as B8G8R8A8), or, with the
// extended header, as B8G8R8A8, B8G8R8X8, R8G8B8A8 or BC1-3. Volume textures are refused.
// Written with the plain header (four-character codes and masks) where it can say the format,
// else with the extended one.

#include "platform/gfx/BlockCompression.hpp"
#include "platform/gfx/ImageFile.hpp"
#include "platform/gfx/ImageFileBytes.hpp"

#include <cstring>

namespace Platform
{
namespace D3d11
{
namespace ImageFile
{
namespace
{
// Sizes as the headers state them. The four magic bytes are not counted, so a plain header ends at
// byte 128 of the file and an extended one at 148.
constexpr std::uint32_t cHeaderBytes = 124;
constexpr std::uint32_t cPixelFormatBytes = 32;
constexpr std::uint32_t cExtendedHeaderBytes = 20;

// Header flags, pixel-format flags and capabilities.
constexpr std::uint32_t cFlagCaps = 0x1;
constexpr std::uint32_t cFlagHeight = 0x2;
constexpr std::uint32_t cFlagWidth = 0x4;
constexpr std::uint32_t cFlagPitch = 0x8;
constexpr std::uint32_t cFlagPixelFormat = 0x1000;
constexpr std::uint32_t cFlagMipMapCount = 0x20000;
constexpr std::uint32_t cFlagLinearSize = 0x80000;
// These belong to the pixel format's own flags field. They overlap the header flags in value (0x1,
// 0x4), so the two sets must not be mixed.
constexpr std::uint32_t cPixelAlpha = 0x1;
constexpr std::uint32_t cPixelFourCc = 0x4;
constexpr std::uint32_t cPixelRgb = 0x40;
constexpr std::uint32_t cPixelLuminance = 0x20000;
constexpr std::uint32_t cCapsComplex = 0x8;
constexpr std::uint32_t cCapsTexture = 0x1000;
constexpr std::uint32_t cCapsMipMap = 0x400000;
constexpr std::uint32_t cCaps2CubeMap = 0x200;
// Six bits, one for each face of the cube.
constexpr std::uint32_t cCaps2AllFaces = 0xFC00;
constexpr std::uint32_t cCaps2Volume = 0x200000;
// The extended header's dimension and flag.
constexpr std::uint32_t cDimensionTexture2D = 3;
constexpr std::uint32_t cMiscTextureCubeFlag = 0x4;

// The first character goes in the lowest byte, so the code compares equal to four file bytes read
// as a little-endian number: DXT1 is 0x31545844. The casts through uint8_t stop a negative char
// from spreading its sign into the higher bytes.
constexpr std::uint32_t fFourCc(char a, char b, char c, char d) noexcept
{
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(a)) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b)) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(d)) << 24;
}

// Returns false so that a caller can set the reason and leave in one statement.
bool fFail(std::string& error, const std::string& why)
{
    error = "DDS: " + why;
    return false;
}
} // namespace

// Works in order: check the header, settle the format, count the slices, add up the sizes, and
// only then allocate and copy. `image` is untouched until the header has passed; a failure in the
// size checks after that leaves it with dimensions but no subresources.
bool fReadDds(const void* data, std::size_t size, tImage& image, std::string& error)
{
    const auto* file = static_cast<const std::uint8_t*>(data);
    // The length is tested first, so the compare and all the fixed header offsets below stay
    // inside the buffer.
    if (size < 4 + cHeaderBytes || std::memcmp(file, "DDS ", 4) != 0)
    {
        return fFail(error, "no header");
    }
    const std::uint8_t* header = file + 4;
    const std::uint8_t* pixelFormat = header + 72;
    if (fGet32(header) != cHeaderBytes || fGet32(pixelFormat) != cPixelFormatBytes)
    {
        return fFail(error, "the header has the wrong size");
    }
    const std::uint32_t flags = fGet32(header + 4);
    const std::uint32_t height = fGet32(header + 8);
    const std::uint32_t width = fGet32(header + 12);
    // The count is used only when its flag is set, and a stored 0 is taken as 1, so there is at
    // least one level.
    const std::uint32_t mipCount = (flags & cFlagMipMapCount) != 0 ? std::max(fGet32(header + 24), 1u) : 1u;
    const std::uint32_t pixelFlags = fGet32(pixelFormat + 4);
    const std::uint32_t fourCc = fGet32(pixelFormat + 8);
    const std::uint32_t bitCount = fGet32(pixelFormat + 12);
    const std::uint32_t caps2 = fGet32(header + 108);
    if (width == 0 || height == 0 || width > cMaxDimension || height > cMaxDimension)
    {
        return fFail(error, "a size of " + std::to_string(width) + " x " + std::to_string(height));
    }
    // A 4 x 2 texture, for example, has at most 3 levels.
    if (mipCount > fFullMipCount(width, height))
    {
        return fFail(error, std::to_string(mipCount) + " mips is more than the size has");
    }
    if ((caps2 & cCaps2Volume) != 0)
    {
        return fFail(error, "volume textures are not read");
    }

    // The next unread byte of the file. It moves past the extended header if there is one, then
    // through the texels.
    std::size_t at = 4 + cHeaderBytes;
    std::uint32_t format = 0;
    std::uint32_t arraySize = 1;
    bool cube = (caps2 & cCaps2CubeMap) != 0;
    // Texels in the file that become B8G8R8A8 through their masks, and their bytes.
    tMaskedFormat masked;
    // Zero means the file's bytes are already in the image's format and are copied as they are;
    // otherwise 1 to 4 bytes are decoded for each texel.
    std::uint32_t maskedBytes = 0;
    if ((pixelFlags & cPixelFourCc) != 0)
    {
        if (fourCc == fFourCc('D', 'X', 'T', '1'))
        {
            format = cFormatBc1Unorm;
        }
        else if (fourCc == fFourCc('D', 'X', 'T', '2') || fourCc == fFourCc('D', 'X', 'T', '3'))
        {
            // DXT2 has the same block layout as DXT3, and DXT4 below the same as DXT5. They differ
            // in that their colours are premultiplied by alpha, which the image does not record.
            format = cFormatBc2Unorm;
        }
        else if (fourCc == fFourCc('D', 'X', 'T', '4') || fourCc == fFourCc('D', 'X', 'T', '5'))
        {
            format = cFormatBc3Unorm;
        }
        else if (fourCc == fFourCc('D', 'X', '1', '0'))
        {
            if (size < at + cExtendedHeaderBytes)
            {
                return fFail(error, "the extended header is cut short");
            }
            const std::uint8_t* extended = file + at;
            at += cExtendedHeaderBytes;
            format = fGet32(extended);
            if (fGet32(extended + 4) != cDimensionTexture2D)
            {
                return fFail(error, "only 2D textures are read");
            }
            // The extended header replaces what the plain capabilities said about cubes. For a
            // cube its array size counts cubes, not faces, and is multiplied by six further down.
            cube = (fGet32(extended + 8) & cMiscTextureCubeFlag) != 0;
            arraySize = fGet32(extended + 12);
            if (format == cFormatB8G8R8X8Unorm)
            {
                // The fourth byte carries no alpha, so these texels go through masks with an alpha
                // mask of 0 instead of being copied.
                format = 0;
                const bool ok = masked.fSet(0x00FF0000, 0x0000FF00, 0x000000FF, 0);
                (void)ok;
                maskedBytes = 4;
            }
            else if (format != cFormatB8G8R8A8Unorm && format != cFormatR8G8B8A8Unorm &&
                     BlockCompression::fBlockBytes(format) == 0)
            {
                return fFail(error, "format " + std::to_string(format) + " is not read");
            }
        }
        else
        {
            return fFail(error, "an unknown four-character code");
        }
    }
    else if ((pixelFlags & (cPixelRgb | cPixelLuminance)) != 0)
    {
        // Whole bytes only, so that a texel can be fetched by stepping bitCount / 8 bytes.
        if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        {
            return fFail(error, std::to_string(bitCount) + " bits a texel is not read");
        }
        const std::uint32_t alpha = (pixelFlags & cPixelAlpha) != 0 ? fGet32(pixelFormat + 28) : 0;
        const std::uint32_t red = fGet32(pixelFormat + 16);
        // A luminance format puts its one channel in the red mask.
        const bool luminance = (pixelFlags & cPixelLuminance) != 0;
        // No mask may reach above the texel's bits: at 16 bits, 0xF800 >> 16 is 0 and fits, while
        // 0x10000 >> 16 is 1 and does not. 32 is handled first because shifting a 32-bit value by
        // 32 is undefined.
        const bool fits =
            bitCount == 32 ||
            ((red | fGet32(pixelFormat + 20) | fGet32(pixelFormat + 24) | alpha) >> bitCount) == 0;
        // Giving luminance's mask to all three colours makes the decoded texel grey.
        if (!fits || !masked.fSet(red, luminance ? red : fGet32(pixelFormat + 20),
                                  luminance ? red : fGet32(pixelFormat + 24), alpha))
        {
            return fFail(error, "masks that do not describe the texels");
        }
        maskedBytes = bitCount / 8;
    }
    else
    {
        return fFail(error, "an unknown pixel format");
    }

    const bool extendedHeader = (pixelFlags & cPixelFourCc) != 0 && fourCc == fFourCc('D', 'X', '1', '0');
    if (cube)
    {
        // A plain header can list single faces, but the slice count below assumes six. The
        // extended header has no such list, so the check is left out for it.
        if (!extendedHeader && (caps2 & cCaps2AllFaces) != cCaps2AllFaces)
        {
            return fFail(error, "a cube map without all six faces");
        }
        // Tested before the multiplication, so that a huge count from the file cannot wrap round
        // to a small one.
        if (arraySize > cMaxArraySize / 6)
        {
            return fFail(error, "too many cubes");
        }
        arraySize *= 6;
    }
    // Also catches an extended header that says 0, which times six is still 0.
    if (arraySize == 0 || arraySize > cMaxArraySize)
    {
        return fFail(error, "an array of " + std::to_string(arraySize));
    }

    image = tImage();
    image.mWidth = width;
    image.mHeight = height;
    image.mMipLevels = mipCount;
    image.mArraySize = arraySize;
    image.mCube = cube;
    // With this set, fSubresourceBytes gives the decoded size, while the file's size comes from
    // maskedBytes. A 4 x 2 level at 16 bits takes 16 bytes in the file and 32 in the image.
    image.mFormat = maskedBytes != 0 ? cFormatB8G8R8A8Unorm : format;

    // Every size in 64 bits, and all of them within the file and the limit, before anything is
    // allocated.
    std::uint64_t fileBytes = 0;
    std::uint64_t texelBytes = 0;
    for (std::uint32_t mip = 0; mip < mipCount; ++mip)
    {
        const std::uint64_t texels = static_cast<std::uint64_t>(image.fMipWidth(mip)) * image.fMipHeight(mip);
        fileBytes += maskedBytes != 0 ? texels * maskedBytes : image.fSubresourceBytes(mip);
        texelBytes += image.fSubresourceBytes(mip);
    }
    fileBytes *= arraySize;
    texelBytes *= arraySize;
    // The subtraction cannot go below zero: each header was checked against `size` before `at`
    // moved past it.
    if (fileBytes > size - at)
    {
        return fFail(error, "the texels are cut short");
    }
    if (texelBytes > cMaxImageBytes)
    {
        return fFail(error, "too large");
    }

    image.mSubresources.reserve(static_cast<std::size_t>(arraySize) * mipCount);
    // The file stores all the mips of one slice, largest first, before the next slice, and the
    // subresources are kept in that order. The header's pitch is not read; rows are taken to
    // follow each other without padding.
    for (std::uint32_t slice = 0; slice < arraySize; ++slice)
    {
        for (std::uint32_t mip = 0; mip < mipCount; ++mip)
        {
            const auto bytes = static_cast<std::size_t>(image.fSubresourceBytes(mip));
            std::vector<std::uint8_t> texels(bytes);
            if (maskedBytes == 0)
            {
                std::memcpy(texels.data(), file + at, bytes);
                at += bytes;
            }
            else
            {
                // `i` counts texels written, four bytes each, while `at` steps by the texel's size
                // in the file.
                for (std::size_t i = 0; i < bytes / 4; ++i, at += maskedBytes)
                {
                    masked.fDecode(fGetPixel(file + at, maskedBytes), texels.data() + i * 4);
                }
            }
            image.mSubresources.push_back(std::move(texels));
        }
    }
    return true;
}

// The subresources must already be in the order fReadDds makes, slice by slice with the largest
// mip first, because they are appended as they stand. Fields are written strictly in sequence, so
// each run of zeros below is needed to put the next field at its offset.
bool fWriteDds(const tImage& image, std::vector<std::uint8_t>& bytes, std::string& error)
{
    const bool compressed = BlockCompression::fBlockBytes(image.mFormat) != 0;
    // Plain headers say single textures and single cube maps; arrays need the extended one.
    const bool extended = image.mArraySize != (image.mCube ? 6u : 1u);
    bytes.clear();
    fPut32(bytes, fFourCc('D', 'D', 'S', ' '));
    fPut32(bytes, cHeaderBytes);
    std::uint32_t flags = cFlagCaps | cFlagHeight | cFlagWidth | cFlagPixelFormat;
    // Tells a reader how to take the size field after the width: bytes of the whole top level for
    // blocks (8 for a 4 x 4 BC1), bytes of a row for texels (16 for a width of 4).
    flags |= compressed ? cFlagLinearSize : cFlagPitch;
    flags |= image.mMipLevels > 1 ? cFlagMipMapCount : 0u;
    fPut32(bytes, flags);
    fPut32(bytes, image.mHeight);
    fPut32(bytes, image.mWidth);
    fPut32(bytes, static_cast<std::uint32_t>(compressed ? image.fSubresourceBytes(0)
                                                        : fRowBytes(image.mFormat, image.mWidth)));
    fPut32(bytes, 0);
    fPut32(bytes, image.mMipLevels);
    // Eleven reserved words bring the file to byte 76, which is header offset 72, where fReadDds
    // looks for the pixel format.
    bytes.resize(bytes.size() + 11 * 4, 0);

    fPut32(bytes, cPixelFormatBytes);
    if (extended)
    {
        fPut32(bytes, cPixelFourCc);
        fPut32(bytes, fFourCc('D', 'X', '1', '0'));
        // Bit count and four masks, unused beside a four-character code but needed to fill the 32
        // bytes.
        bytes.resize(bytes.size() + 5 * 4, 0);
    }
    else if (compressed)
    {
        fPut32(bytes, cPixelFourCc);
        fPut32(bytes, image.mFormat == cFormatBc1Unorm   ? fFourCc('D', 'X', 'T', '1')
                      : image.mFormat == cFormatBc2Unorm ? fFourCc('D', 'X', 'T', '3')
                                                         : fFourCc('D', 'X', 'T', '5'));
        bytes.resize(bytes.size() + 5 * 4, 0);
    }
    else
    {
        // Anything not B8G8R8A8 gets red in the lowest byte. Since masks are decoded on reading,
        // an R8G8B8A8 texture saved with a plain header comes back as B8G8R8A8.
        const bool bgra = image.mFormat == cFormatB8G8R8A8Unorm;
        fPut32(bytes, cPixelRgb | cPixelAlpha);
        fPut32(bytes, 0);
        fPut32(bytes, 32);
        fPut32(bytes, bgra ? 0x00FF0000 : 0x000000FF);
        fPut32(bytes, 0x0000FF00);
        fPut32(bytes, bgra ? 0x000000FF : 0x00FF0000);
        fPut32(bytes, 0xFF000000);
    }
    std::uint32_t caps = cCapsTexture;
    caps |= image.mMipLevels > 1 ? cCapsMipMap | cCapsComplex : 0u;
    caps |= image.mCube ? cCapsComplex : 0u;
    fPut32(bytes, caps);
    // All six faces are named, as fReadDds refuses a plain cube map with fewer.
    fPut32(bytes, image.mCube ? cCaps2CubeMap | cCaps2AllFaces : 0u);
    // Three unused words complete the 128 bytes before the extended header or the texels.
    bytes.resize(bytes.size() + 3 * 4, 0);
    if (extended)
    {
        fPut32(bytes, image.mFormat);
        fPut32(bytes, cDimensionTexture2D);
        fPut32(bytes, image.mCube ? cMiscTextureCubeFlag : 0u);
        // Cubes, not faces: an array of 12 faces is written as 2.
        fPut32(bytes, image.mCube ? image.mArraySize / 6 : image.mArraySize);
        fPut32(bytes, 0);
    }
    (void)error;
    for (const std::vector<std::uint8_t>& texels : image.mSubresources)
    {
        bytes.insert(bytes.end(), texels.begin(), texels.end());
    }
    return true;
}
} // namespace ImageFile
} // namespace D3d11
} // namespace Platform
