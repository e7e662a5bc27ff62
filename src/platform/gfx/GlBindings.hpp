#pragma once

// The one table that ties Direct3D's names to OpenGL's fixed numbers, shared by the OpenGL back
// end and the material compiler's shader preamble:
// - each vertex input (semantic, index) has a fixed attribute location;
// - each stage's constant-buffer slots 0-6 and texture slots 0-15 have fixed binding points (a
//   sampler slot uses the unit of the texture slot with the same number);
// - compute shaders' unordered-access slots 0-7 are image units 0-7.
// A shader's GLSL text begins with `fPreamble` of its stage, which states all of it as macros.

#include "platform/gfx/D3d11.hpp"

#include <cstdint>
#include <string>

namespace Platform
{
namespace D3d11
{
namespace GlBindings
{
constexpr std::uint32_t cAttributeCount = 16;
constexpr std::uint32_t cConstantBufferSlots = 7;
constexpr std::uint32_t cTextureSlots = 16;
constexpr std::uint32_t cImageSlots = 8;

struct tAttribute
{
    const char* mSemantic;
    std::uint32_t mIndex;
    std::uint32_t mLocation;
};

// Every entry of the table, by location.
const tAttribute* fAttributes() noexcept;

// The location of a vertex input; -1 when the table has no place for it.
std::int32_t fAttributeLocation(const char* semantic, std::uint32_t index) noexcept;
// The uniform-buffer binding of a stage's constant-buffer slot; -1 beyond slot 6.
std::int32_t fConstantBufferBinding(eShaderStage stage, std::uint32_t slot) noexcept;
// The texture unit of a stage's texture (and sampler) slot; -1 beyond slot 15.
std::int32_t fTextureUnit(eShaderStage stage, std::uint32_t slot) noexcept;
// The image unit of a compute unordered-access slot; -1 beyond slot 7.
std::int32_t fImageUnit(std::uint32_t slot) noexcept;

// "#version 450 core" and the macros of one stage: EKR_LOCATION_<SEMANTIC><INDEX> for every
// vertex input (vertex stage), EKR_CB0..EKR_CB6 and EKR_TEX0..EKR_TEX15 for the stage's binding
// points, EKR_UAV0..EKR_UAV7 (compute stage), and the vertex stage's output block.
std::string fPreamble(eShaderStage stage);
} // namespace GlBindings
} // namespace D3d11
} // namespace Platform
