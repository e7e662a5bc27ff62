// PNG files through libpng's simplified interface, which keeps its error recovery inside the
// library: every colour type and bit depth is read as 8-bit B8G8R8A8, and B8G8R8A8 texels are
// written as 8-bit RGBA.

#include "platform/gfx/ImageFile.hpp"

#include <png.h>

#include <algorithm>

namespace Platform
{
namespace D3d11
{
namespace ImageFile
{
namespace
{
// Deflate packs at most 1032 bytes into one, and the smallest texels (one bit) become four
// bytes each: a file cannot hold more texel bytes than this bound, whatever its header claims.
std::uint64_t fDecodedBound(std::size_t fileBytes) noexcept
{
    return static_cast<std::uint64_t>(fileBytes) * 1032 * 32 + (1u << 20);
}
} // namespace

bool fReadPng(const void* data, std::size_t size, tImage& image, std::string& error)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, data, size) == 0)
    {
        error = std::string("PNG: ") + png.message;
        return false;
    }
    const std::uint64_t bytes = static_cast<std::uint64_t>(png.width) * png.height * 4;
    if (png.width == 0 || png.height == 0 || png.width > cMaxDimension || png.height > cMaxDimension ||
        bytes > cMaxImageBytes || bytes > fDecodedBound(size))
    {
        png_image_free(&png);
        error = "PNG: " + std::to_string(png.width) + " x " + std::to_string(png.height) + " is too large";
        return false;
    }
    png.format = PNG_FORMAT_BGRA;
    std::vector<std::uint8_t> texels(static_cast<std::size_t>(bytes));
    if (png_image_finish_read(&png, nullptr, texels.data(), 0, nullptr) == 0)
    {
        error = std::string("PNG: ") + png.message;
        png_image_free(&png);
        return false;
    }
    image.mWidth = png.width;
    image.mHeight = png.height;
    image.mMipLevels = 1;
    image.mArraySize = 1;
    image.mFormat = cFormatB8G8R8A8Unorm;
    image.mCube = false;
    image.mSubresources.clear();
    image.mSubresources.push_back(std::move(texels));
    return true;
}

bool fWritePng(const tImage& image, std::vector<std::uint8_t>& bytes, std::string& error, tPngPacking packing)
{
    tImage first;
    first.mWidth = image.mWidth;
    first.mHeight = image.mHeight;
    first.mFormat = image.mFormat;
    first.mSubresources.push_back(image.mSubresources[0]);
    if (!fConvert(first, cFormatB8G8R8A8Unorm))
    {
        error = "PNG: the texels cannot be written as 8-bit colour";
        return false;
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = first.mWidth;
    png.height = first.mHeight;
    png.format = PNG_FORMAT_BGRA;
    // Fast: unfiltered rows, deflated at a low level.
    png.flags = packing == tPngPacking::cFast ? PNG_IMAGE_FLAG_FAST : 0;
    const void* texels = first.mSubresources[0].data();
    // Written once into room for the most the pixels can deflate to (the dimensions' limits keep
    // that bound from overflowing): asking libpng for the size first deflates them twice. A zlib
    // that overshoots the bound gets the room it asks for on a second pass.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
    for (int pass = 0; pass < 2; ++pass)
    {
        bytes.resize(size);
        if (png_image_write_to_memory(&png, bytes.data(), &size, 0, texels, 0, nullptr) != 0)
        {
            bytes.resize(size);
            bytes.shrink_to_fit();
            return true;
        }
        if (size <= bytes.size())
        {
            break;
        }
    }
    error = std::string("PNG: ") +
            (png.message[0] != '\0' ? png.message : "the file outgrew the room it asked for");
    bytes.clear();
    return false;
}
} // namespace ImageFile
} // namespace D3d11
} // namespace Platform
