#pragma once

// Small device operations under textures and materials: mapping one subresource of a texture
// for the CPU, the bytes of a texture row by format, and the filtering and addressing part of
// a sampler description, which follows the renderer's dev variables
// "Renderer_Settings_MaxAnisotropy" (4, 1-16), "Renderer_Settings_MipLodBias" (0, -10 to 10),
// "Renderer_Settings_NoMipmaps" and "Renderer_Settings_NoFilters" (applied by the binding).

#include "engine/base/core/Types.hpp"

namespace Platform::D3d11
{
struct tSamplerDesc;
} // namespace Platform::D3d11

namespace Ekr
{
class tDevice;
}

namespace Ekr::Gfx
{
class tTexturePlatformHandle;

// Texture kinds: 2D textures and arrays, cube maps; volume textures (and anything above) are
// not mapped.
inline constexpr u32 cTextureType2D = 0;
inline constexpr u32 cTextureTypeCube = 1;
// Lock kinds, by the texture's usage: 0 write, 1 write-discard (dynamic), 2 read-write (staging).
inline constexpr u32 cLockWrite = 0;
inline constexpr u32 cLockDiscard = 1;
inline constexpr u32 cLockReadWrite = 2;
// Filter kinds of a binding: anything else filters as the texture's mips allow.
inline constexpr u32 cFilterNoMips = 1;
inline constexpr u32 cFilterPoint = 2;
// What every device of level 10.0 and up allows.
inline constexpr u32 cDeviceMaxAnisotropy = 16;

// A locked mip level: its bits and row pitch.
struct tLockedMip
{
    u8* mData = nullptr;
    u32 mRowPitch = 0;
};

// Maps subresource mip + face x (the texture's mip count) on the calling thread's context;
// nothing for a null handle, a type above 1 or a map the texture refuses.
tLockedMip fLockTexture(tDevice& device, const tTexturePlatformHandle* handle, u32 face, u32 mip, u32 type,
                        u32 lockKind);
void fUnlockTexture(tDevice& device, const tTexturePlatformHandle* handle, u32 face, u32 mip, u32 type);
// The texture's mips; 0 without a texture.
u32 fTextureMipCount(const tTexturePlatformHandle* handle) noexcept;

// Bytes of a row `width` texels wide (a row of blocks for codes 1-3); 0 for the codes never
// uploaded this way.
u32 fRowPitch(u32 width, u32 formatCode) noexcept;
// The smallest multiple of the granularity not below the value.
u32 fRoundUp(u32 value, u32 granularity) noexcept;

// Filter, anisotropy, mip bias and LOD range for a texture of `mipCount` mips under a filter kind.
void fFillSamplerFilter(Platform::D3d11::tSamplerDesc& desc, u32 deviceMaxAnisotropy, u32 mipCount,
                        u32 filterKind);
// Address kinds 1 clamp, 2 mirror, 3 and 4 border, anything else wrap; the border is white when
// any axis uses 3, else transparent black.
void fFillSamplerAddress(Platform::D3d11::tSamplerDesc& desc, u32 addressU, u32 addressV, u32 addressW);
// Whether bindings are to filter with points only ("Renderer_Settings_NoFilters").
bool fNoFilters() noexcept;
} // namespace Ekr::Gfx
