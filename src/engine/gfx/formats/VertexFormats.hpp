#pragma once

// The engine's static vertex formats, built on first use and kept for the life of the process.

#include "engine/gfx/formats/tVertexFormat.hpp"

namespace Ekr::Gfx::VertexFormats
{
// OBJTOWORLD rows 1 to 3, four floats each, on stream 1 (48 bytes): appended to a mesh format
// for instanced drawing; the device's ring buffers and ground cover use it.
const tVertexFormat& fInstanceMatrix() noexcept;
// The instance-matrix rows followed by the mesh format's elements (the rows alone for none).
tVertexFormat fInstanced(const tVertexFormat* mesh);
// POSITION float3 (12 bytes): the device's system geometry, deferred shading, post-effect
// passes, the cursor volume.
const tVertexFormat& fPosition() noexcept;
// POSITION float3, TEXCOORD float2 (20): fonts.
const tVertexFormat& fPositionTexCoord() noexcept;
// POSITION float3, NORMAL float3, COLOR colour (28): the default material.
const tVertexFormat& fPositionNormalColor() noexcept;
// POSITION float3, COLOR colour (16): solid colours, debug geometry.
const tVertexFormat& fPositionColor() noexcept;
// POSITION float3, COLOR colour, TEXCOORD float2 (24): full-bright materials, decals.
const tVertexFormat& fPositionColorTexCoord() noexcept;
// POSITION float3, COLOR colour, TEXCOORD float4 (32): particles.
const tVertexFormat& fParticle() noexcept;
// POSITION float3, NORMAL float3, TANGENT float4, TEXCOORD float2, COLOR colour (52): decals.
const tVertexFormat& fDecal() noexcept;
// POSITION half4, NORMAL half2 (12).
const tVertexFormat& fHalfPositionNormal() noexcept;
// POSITION float3, NORMAL float3 (24): height fields.
const tVertexFormat& fPositionNormal() noexcept;

// The twelve mesh formats of Phong materials: 0 to 3 plain, 4 to 7 their skinned forms, 8 to 11
// empty; an index beyond 11 gives an empty format.
inline constexpr u32 cMeshVertexFormatCount = 12;
const tVertexFormat& fMesh(u32 index) noexcept;
} // namespace Ekr::Gfx::VertexFormats
