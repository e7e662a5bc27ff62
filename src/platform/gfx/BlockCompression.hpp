#pragma once

// Decoding of the block-compressed formats BC1, BC2 and BC3 (DXT1, DXT3, DXT5) to B8G8R8A8
// texels, as Direct3D defines them: 565 end points widened by repeating their high bits, the
// two inner colours at 1/3 and 2/3 (or, for a BC1 block whose first end point is not greater,
// the mean and transparent black), BC2's explicit 4-bit alpha and BC3's interpolated alpha.

#include <cstdint>

namespace Platform
{
namespace D3d11
{
namespace BlockCompression
{
// Bytes of one 4 x 4 block: 8 for BC1, 16 for BC2 and BC3; 0 for other formats.
std::uint32_t fBlockBytes(std::uint32_t format) noexcept;

// One block into 16 texels of B8G8R8A8, row by row.
void fDecodeBlock(std::uint32_t format, const std::uint8_t* block, std::uint8_t (&texels)[64]) noexcept;

// A whole subresource of `width` x `height` texels (blocks row by row) into tight B8G8R8A8
// rows; texels of the edge blocks beyond the size are dropped.
void fDecode(std::uint32_t format, const std::uint8_t* blocks, std::uint32_t width, std::uint32_t height,
             std::uint8_t* bgra) noexcept;
} // namespace BlockCompression
} // namespace D3d11
} // namespace Platform
