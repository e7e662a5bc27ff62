#pragma once

// The image files textures are loaded from and saved to: PNG (through libpng), BMP and DDS
// (plain and BC1-3, by our own reader and writer). Files are outside input: every size, count
// and offset is checked before it is used, and whatever the bytes claim, nothing larger than
// the limits below is allocated.
//
// An image is a list of subresources in Direct3D's order (the mips of slice 0, then those of
// slice 1, ...), each with tight rows, top row first, in one of the formats a file can hold
// here: B8G8R8A8 (what PNG and BMP files become), R8G8B8A8, or BC1-3 blocks.

#include "platform/gfx/D3d11.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Platform
{
namespace D3d11
{
// Image file kinds, numbered as D3DX11_IMAGE_FILE_FORMAT numbers them.
constexpr std::uint32_t cImageFileBmp = 0;
constexpr std::uint32_t cImageFileJpg = 1;
constexpr std::uint32_t cImageFilePng = 3;
constexpr std::uint32_t cImageFileDds = 4;

// How hard a PNG file's pixels are packed. A frame saved to be read back (a test's, a capture's
// sequence) is written fast: a fifth larger, several times quicker to write.
enum class tPngPacking : std::uint8_t
{
    cSmall,
    cFast,
};

namespace ImageFile
{
// The largest width or height (Direct3D 11's), array size, and bytes of decoded pixels.
constexpr std::uint32_t cMaxDimension = 16384;
constexpr std::uint32_t cMaxArraySize = 2048;
constexpr std::uint64_t cMaxImageBytes = 256u << 20;

struct tImage
{
    std::uint32_t mWidth = 0;
    std::uint32_t mHeight = 0;
    std::uint32_t mMipLevels = 1;
    // Slices; six per cube for cube maps.
    std::uint32_t mArraySize = 1;
    std::uint32_t mFormat = cFormatB8G8R8A8Unorm;
    bool mCube = false;
    std::vector<std::vector<std::uint8_t>> mSubresources;

    std::uint32_t fMipWidth(std::uint32_t mip) const noexcept;
    std::uint32_t fMipHeight(std::uint32_t mip) const noexcept;
    // Tight bytes of one subresource (mip of any slice).
    std::uint64_t fSubresourceBytes(std::uint32_t mip) const noexcept;
};

// Bytes of one row of `width` texels (a row of 4 x 4 blocks for BC formats), and the number of
// such rows in a subresource of `height` texels; 0 for formats an image cannot hold.
std::uint64_t fRowBytes(std::uint32_t format, std::uint32_t width) noexcept;
std::uint32_t fRowCount(std::uint32_t format, std::uint32_t height) noexcept;
// Whether an image may hold this format.
bool fImageFormat(std::uint32_t format) noexcept;

// The kind of file the bytes begin like (cImageFilePng, cImageFileBmp or cImageFileDds);
// ~0u for anything else.
std::uint32_t fDetect(const void* data, std::size_t size) noexcept;

// Reads a file of any of the three kinds. False, with `error` saying why, for anything that is
// not a complete, consistent file of a kind and format read here.
bool fRead(const void* data, std::size_t size, tImage& image, std::string& error);
bool fReadPng(const void* data, std::size_t size, tImage& image, std::string& error);
bool fReadBmp(const void* data, std::size_t size, tImage& image, std::string& error);
bool fReadDds(const void* data, std::size_t size, tImage& image, std::string& error);

// Writes a file: PNG and BMP hold the first subresource (converted to B8G8R8A8), DDS every
// subresource as it is. False for an image whose subresources do not match its description,
// or a kind not written here. `packing` is for PNG files only.
bool fWrite(const tImage& image, std::uint32_t fileKind, std::vector<std::uint8_t>& bytes, std::string& error,
            tPngPacking packing = tPngPacking::cSmall);
bool fWritePng(const tImage& image, std::vector<std::uint8_t>& bytes, std::string& error,
               tPngPacking packing = tPngPacking::cSmall);
bool fWriteBmp(const tImage& image, std::vector<std::uint8_t>& bytes, std::string& error);
bool fWriteDds(const tImage& image, std::vector<std::uint8_t>& bytes, std::string& error);

// Whether every subresource has the size the description asks for.
bool fConsistent(const tImage& image) noexcept;

// Converts every subresource to B8G8R8A8 (from R8G8B8A8 or BC1-3 blocks), or to R8G8B8A8.
bool fConvert(tImage& image, std::uint32_t format);
// Scales every slice to a new size (bilinear or nearest texel) and keeps one mip. B8G8R8A8 or
// R8G8B8A8 only.
bool fResize(tImage& image, std::uint32_t width, std::uint32_t height, bool linear);
// Makes mips 1 .. levels - 1 of every slice from mip 0 (each texel the mean of up to four of
// the level above). B8G8R8A8 or R8G8B8A8 only; 0 levels means a full chain.
bool fGenerateMips(tImage& image, std::uint32_t levels);
// The number of mips of a full chain down to 1 x 1.
std::uint32_t fFullMipCount(std::uint32_t width, std::uint32_t height) noexcept;
} // namespace ImageFile
} // namespace D3d11
} // namespace Platform
