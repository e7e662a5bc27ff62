#pragma once

// Every device texture of the renderer (file textures, render and depth targets, placeholders,
// solid colours) is made here and held by a texture handle; a handle is bound to a shader slot
// with a sampler built from the renderer's settings.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/scene/render/tTexturePlatformHandle.hpp"

namespace Ekr
{
class tDevice;
}

namespace Ekr::Gfx
{
// Roles: a render target has one mip and can be rendered into; the others change nothing here
// (a normal map's placeholder is a flat normal).
inline constexpr u32 cTextureRoleNormalMap = 4;
inline constexpr u32 cTextureRoleRenderTarget = 9;
inline constexpr u32 cTextureRoleOther = 12;
// Engine bind bits (bit 1 is ignored).
inline constexpr u32 cTextureBindSampled = 0x1;
inline constexpr u32 cTextureBindRenderTarget = 0x4;
inline constexpr u32 cTextureBindDepthStencil = 0x8;
inline constexpr u32 cTextureBindUnorderedAccess = 0x10;
// Usages: GPU only, CPU writes (dynamic), CPU reads and writes (staging: no bindings, no view).
inline constexpr u32 cTextureUsageDefault = 0;
inline constexpr u32 cTextureUsageDynamic = 1;
inline constexpr u32 cTextureUsageStaging = 2;
// Slots that textures and samplers are bound at.
inline constexpr u32 cTextureSlotCount = 16;

// A new texture and, when it is sampled and not staging, its shader view; a failed creation
// gives a handle without device objects. Block-compressed textures are at least 4 x 4; an
// array size of 0 is one texture, n > 0 an array of n (of n cubes for cube maps). A sample
// count above 1 makes a multisampled texture.
tRefCounterPtr<tTexturePlatformHandle> fCreateTexture2D(tDevice& device, u32 width, u32 height, u32 mipCount,
                                                        u32 role, u32 format, bool cube, u32 bindFlags,
                                                        u32 usage, u32 arraySize, u32 sampleCount = 0);

// Binds a handle's view and a sampler at a slot on the calling thread's context (the compute
// stage while a compute pass is bound, else the pixel and vertex stages). Without a handle the
// sampler filters with points and no view is bound. Slots beyond 15 are refused.
void fBindToShader(tDevice& device, const tTexturePlatformHandle* handle, u32 slot, u32 filterKind,
                   u32 addressU, u32 addressV, u32 addressW, f32 mipLodBias);
} // namespace Ekr::Gfx
