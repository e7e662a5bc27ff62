/*
 * Turns BC1, BC2 and BC3 blocks into plain 8-bit BGRA texels on the CPU. fDecode walks an image
 * block by block, has fDecodeBlock unpack each one into a 4 x 4 scratch array, and copies out the
 * part that lies inside the image. The colour half is decoded by the same code for all three
 * formats; BC2 and BC3 then write their own alpha over what it left. No state is kept between
 * calls.
 */
#include "platform/gfx/BlockCompression.hpp"

#include "platform/gfx/D3d11.hpp"

#include <algorithm>
#include <cstring>

namespace Platform
{
namespace D3d11
{
namespace BlockCompression
{
namespace
{
// Building the value from bytes gives little-endian order on any host and needs no alignment:
// 0x34, 0x12 reads as 0x1234.
std::uint16_t fRead16(const std::uint8_t* at) noexcept
{
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

std::uint32_t fRead32(const std::uint8_t* at) noexcept
{
    // Each byte is widened before its shift, since a top byte of 128 or more shifted by 24 would
    // not fit a signed int.
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

struct tColour
{
    std::uint32_t mB, mG, mR, mA;
};

tColour fExpand565(std::uint16_t value) noexcept
{
    const std::uint32_t r = value >> 11 & 0x1F;
    const std::uint32_t g = value >> 5 & 0x3F;
    const std::uint32_t b = value & 0x1F;
    // The top bits are repeated in the low ones so that the full range is reached: 31 gives 248 +
    // 7 = 255, where a plain shift would stop at 248.
    return {b << 3 | b >> 2, g << 2 | g >> 4, r << 3 | r >> 2, 255};
}

// Division rounds down: 255 and 0 at weights 2 and 1 give 170, at 1 and 2 give 85. The result is
// always opaque.
tColour fMix(const tColour& a, const tColour& b, std::uint32_t weightA, std::uint32_t weightB) noexcept
{
    const std::uint32_t sum = weightA + weightB;
    return {(a.mB * weightA + b.mB * weightB) / sum, (a.mG * weightA + b.mG * weightB) / sum,
            (a.mR * weightA + b.mR * weightB) / sum, 255};
}

// The colour half of a block: four colours and sixteen 2-bit indices. Blocks of BC2 and BC3
// always use four colours.
void fDecodeColours(const std::uint8_t* block, bool alwaysFour, std::uint8_t (&texels)[64]) noexcept
{
    const std::uint16_t c0 = fRead16(block);
    const std::uint16_t c1 = fRead16(block + 2);
    tColour colours[4];
    colours[0] = fExpand565(c0);
    colours[1] = fExpand565(c1);
    // The order of the two stored colours selects the BC1 mode. Equal values fall to the other
    // branch, with one midpoint and transparent black as index 3.
    if (alwaysFour || c0 > c1)
    {
        colours[2] = fMix(colours[0], colours[1], 2, 1);
        colours[3] = fMix(colours[0], colours[1], 1, 2);
    }
    else
    {
        colours[2] = fMix(colours[0], colours[1], 1, 1);
        colours[3] = {0, 0, 0, 0};
    }
    const std::uint32_t indices = fRead32(block + 4);
    for (std::uint32_t i = 0; i < 16; ++i)
    {
        // Texels run along the rows from the lowest bits up, so texel 5, the second of row 1, uses
        // bits 10 and 11.
        const tColour& colour = colours[indices >> (2 * i) & 3];
        texels[i * 4 + 0] = static_cast<std::uint8_t>(colour.mB);
        texels[i * 4 + 1] = static_cast<std::uint8_t>(colour.mG);
        texels[i * 4 + 2] = static_cast<std::uint8_t>(colour.mR);
        texels[i * 4 + 3] = static_cast<std::uint8_t>(colour.mA);
    }
}
} // namespace

std::uint32_t fBlockBytes(std::uint32_t format) noexcept
{
    switch (format)
    {
        case cFormatBc1Unorm:
            return 8;
        case cFormatBc2Unorm:
        case cFormatBc3Unorm:
            return 16;
        default:
            return 0;
    }
}

// Any format other than BC1 and BC2 is decoded as BC3, so callers must rule out the rest first, as
// fDecode does. The block must hold fBlockBytes(format) bytes.
void fDecodeBlock(std::uint32_t format, const std::uint8_t* block, std::uint8_t (&texels)[64]) noexcept
{
    if (format == cFormatBc1Unorm)
    {
        fDecodeColours(block, false, texels);
        return;
    }
    // The colours fill the second eight bytes. They are decoded first because they also set alpha
    // to 255, which the alpha half then replaces.
    fDecodeColours(block + 8, true, texels);
    if (format == cFormatBc2Unorm)
    {
        for (std::uint32_t i = 0; i < 16; ++i)
        {
            const std::uint32_t nibble = block[i / 2] >> (4 * (i % 2)) & 0xF;
            // Multiplying by 17 spreads 0 to 15 evenly over 0 to 255: 8 gives 136 and 15 gives
            // 255.
            texels[i * 4 + 3] = static_cast<std::uint8_t>(nibble * 17);
        }
        return;
    }
    const std::uint32_t a0 = block[0];
    const std::uint32_t a1 = block[1];
    std::uint32_t alphas[8] = {a0, a1};
    // The order of the end points selects the ramp. 200 and 60 give six steps between them, from
    // 180 down to 80; 60 and 200 give four, from 88 up to 172, plus exact 0 and 255.
    if (a0 > a1)
    {
        for (std::uint32_t i = 1; i < 7; ++i)
        {
            alphas[i + 1] = ((7 - i) * a0 + i * a1) / 7;
        }
    }
    else
    {
        for (std::uint32_t i = 1; i < 5; ++i)
        {
            alphas[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        }
        alphas[6] = 0;
        alphas[7] = 255;
    }
    // Sixteen 3-bit indices fill 48 bits and cross byte borders, as texel 5 does with bits 15 to
    // 17, so they are gathered into one word first.
    std::uint64_t indices = 0;
    for (std::uint32_t i = 0; i < 6; ++i)
    {
        indices |= static_cast<std::uint64_t>(block[2 + i]) << (8 * i);
    }
    for (std::uint32_t i = 0; i < 16; ++i)
    {
        texels[i * 4 + 3] = static_cast<std::uint8_t>(alphas[indices >> (3 * i) & 7]);
    }
}

// The output is packed, width x 4 bytes a row, and must hold the whole image. A format without a
// block size leaves it untouched.
void fDecode(std::uint32_t format, const std::uint8_t* blocks, std::uint32_t width, std::uint32_t height,
             std::uint8_t* bgra) noexcept
{
    const std::uint32_t blockBytes = fBlockBytes(format);
    if (blockBytes == 0)
    {
        return;
    }
    // Partial blocks are stored whole, so sizes round up: a width of 5 takes two blocks. A zero
    // size gives none, and nothing is written.
    const std::uint32_t across = (width + 3) / 4;
    const std::uint32_t down = (height + 3) / 4;
    std::uint8_t texels[64];
    for (std::uint32_t by = 0; by < down; ++by)
    {
        for (std::uint32_t bx = 0; bx < across; ++bx)
        {
            fDecodeBlock(format, blocks + (static_cast<std::size_t>(by) * across + bx) * blockBytes, texels);
            // Edge blocks are trimmed to the image: at width 5 the second block gives one column,
            // which keeps the copy from running into the next row or past the end.
            const std::uint32_t columns = std::min(4u, width - bx * 4);
            const std::uint32_t rows = std::min(4u, height - by * 4);
            for (std::uint32_t row = 0; row < rows; ++row)
            {
                std::memcpy(bgra + (static_cast<std::size_t>(by * 4 + row) * width + bx * 4) * 4,
                            texels + row * 16, columns * 4);
            }
        }
    }
}
} // namespace BlockCompression
} // namespace D3d11
} // namespace Platform
