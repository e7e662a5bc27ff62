#pragma once

// The engine's texture format codes and the device formats of the three kinds of object made
// from one texture: the resource, its shader view and its depth (or render-target) view. A
// format word carries the code in its low 10 bits; higher bits are ignored here. Codes 1-3 are
// block-compressed, 13-15 are depth formats (13 and 14 with stencil).

#include "engine/base/core/Types.hpp"

namespace Ekr::Gfx
{
inline constexpr u32 cTextureFormatB8G8R8A8 = 0;
inline constexpr u32 cTextureFormatBc1 = 1;
inline constexpr u32 cTextureFormatBc2 = 2;
inline constexpr u32 cTextureFormatBc3 = 3;
inline constexpr u32 cTextureFormatA8 = 5;
inline constexpr u32 cTextureFormatR8G8B8A8 = 6;
inline constexpr u32 cTextureFormatR16Uint = 7;
inline constexpr u32 cTextureFormatR8G8 = 8;
inline constexpr u32 cTextureFormatR16G16Float = 9;
inline constexpr u32 cTextureFormatR16Float = 10;
inline constexpr u32 cTextureFormatR32Float = 11;
inline constexpr u32 cTextureFormatR16G16B16A16Float = 12;
inline constexpr u32 cTextureFormatDepth24Stencil8 = 13;
inline constexpr u32 cTextureFormatDepth24Stencil8B = 14;
inline constexpr u32 cTextureFormatDepth32 = 15;
// The format word of a texture object that holds nothing yet.
inline constexpr u32 cTextureFormatUnset = 1026;

bool fIsBlockCompressedFormat(u32 word) noexcept;
// Device formats (DXGI numbering); UNKNOWN (0) for code 4 and codes 16 and above.
u32 fResourceFormat(u32 word) noexcept;
u32 fShaderViewFormat(u32 word) noexcept;
u32 fDepthViewFormat(u32 word) noexcept;
} // namespace Ekr::Gfx
