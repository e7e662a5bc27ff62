#pragma once

// Little-endian fields of the BMP and DDS readers and writers, and the texels of pixel formats
// described by bit masks.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Platform
{
namespace D3d11
{
namespace ImageFile
{
inline std::uint16_t fGet16(const std::uint8_t* at) noexcept
{
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

inline std::uint32_t fGet32(const std::uint8_t* at) noexcept
{
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

inline void fPut16(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void fPut32(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
    {
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// One channel of a pixel format given by a bit mask: where its bits lie and how many there
// are. A mask of 0 is a missing channel.
struct tChannel
{
    std::uint32_t mMask = 0;
    std::uint32_t mShift = 0;
    std::uint32_t mMax = 0;

    // False for a mask whose bits do not run together.
    bool fSet(std::uint32_t mask) noexcept
    {
        mMask = mask;
        mShift = 0;
        mMax = 0;
        if (mask == 0)
        {
            return true;
        }
        while ((mask & 1) == 0)
        {
            mask >>= 1;
            ++mShift;
        }
        mMax = mask;
        return (mask & (mask + 1)) == 0;
    }

    // The channel of a pixel as 0-255; `missing` when the format has no such channel.
    std::uint8_t fRead(std::uint32_t pixel, std::uint8_t missing) const noexcept
    {
        if (mMask == 0)
        {
            return missing;
        }
        const std::uint64_t value = (pixel & mMask) >> mShift;
        return static_cast<std::uint8_t>((value * 255 + mMax / 2) / mMax);
    }
};

// Masks of the four channels of a format.
struct tMaskedFormat
{
    tChannel mRed;
    tChannel mGreen;
    tChannel mBlue;
    tChannel mAlpha;

    bool fSet(std::uint32_t red, std::uint32_t green, std::uint32_t blue, std::uint32_t alpha) noexcept
    {
        return mRed.fSet(red) && mGreen.fSet(green) && mBlue.fSet(blue) && mAlpha.fSet(alpha);
    }
    // One pixel into B8G8R8A8 (alpha 255 without an alpha mask).
    void fDecode(std::uint32_t pixel, std::uint8_t* bgra) const noexcept
    {
        bgra[0] = mBlue.fRead(pixel, 0);
        bgra[1] = mGreen.fRead(pixel, 0);
        bgra[2] = mRed.fRead(pixel, 0);
        bgra[3] = mAlpha.fRead(pixel, 255);
    }
};

// A pixel of `bytes` bytes (1 to 4), little-endian.
inline std::uint32_t fGetPixel(const std::uint8_t* at, std::uint32_t bytes) noexcept
{
    std::uint32_t pixel = 0;
    for (std::uint32_t i = 0; i < bytes; ++i)
    {
        pixel |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    }
    return pixel;
}
} // namespace ImageFile
} // namespace D3d11
} // namespace Platform
