/*
 * Turns Direct3D input names and per-stage slots into fixed OpenGL numbers, with no state beyond
 * one constant table. The lookup functions give a caller the number for an attribute, uniform
 * buffer, texture or image, and the preamble prints numbers from the same table and functions as
 * GLSL macros. Shader text and binding code therefore agree as long as both take their numbers
 * from here.
 */
#include "platform/gfx/GlBindings.hpp"

#include <cstring>

namespace Platform
{
namespace D3d11
{
namespace GlBindings
{
namespace
{
// A row's place equals its location. All cAttributeCount rows must be filled: a missing one would
// be zeroed, and its null semantic would reach strcasecmp and std::string below.
constexpr tAttribute cTable[cAttributeCount] = {
    {"POSITION", 0, 0},    {"NORMAL", 0, 1},      {"TANGENT", 0, 2},     {"BINORMAL", 0, 3},
    {"COLOR", 0, 4},       {"COLOR", 1, 5},       {"BLENDWEIGHT", 0, 6}, {"BLENDINDICES", 0, 7},
    {"TEXCOORD", 0, 8},    {"TEXCOORD", 1, 9},    {"TEXCOORD", 2, 10},   {"TEXCOORD", 3, 11},
    {"OBJTOWORLD", 0, 12}, {"OBJTOWORLD", 1, 13}, {"OBJTOWORLD", 2, 14}, {"OBJTOWORLD", 3, 15},
};

// The enumerator's numeric value scales the slot ranges below, so renumbering eShaderStage moves
// the bindings of its stages.
std::uint32_t fStageIndex(eShaderStage stage) noexcept
{
    return static_cast<std::uint32_t>(stage);
}
} // namespace

const tAttribute* fAttributes() noexcept
{
    return cTable;
}

std::int32_t fAttributeLocation(const char* semantic, std::uint32_t index) noexcept
{
    if (semantic == nullptr)
    {
        return -1;
    }
    for (const tAttribute& attribute : cTable)
    {
        // Semantic names compare without regard to case, as Direct3D's do.
        if (attribute.mIndex == index && ::strcasecmp(attribute.mSemantic, semantic) == 0)
        {
            return static_cast<std::int32_t>(attribute.mLocation);
        }
    }
    return -1;
}

std::int32_t fConstantBufferBinding(eShaderStage stage, std::uint32_t slot) noexcept
{
    // A stage owns a run of seven numbers: with a stage value of 1, slot 3 gets 1 * 7 + 3 = 10.
    // Without the bound check, slot 7 would land on slot 0 of the next stage.
    return slot < cConstantBufferSlots
               ? static_cast<std::int32_t>(fStageIndex(stage) * cConstantBufferSlots + slot)
               : -1;
}

std::int32_t fTextureUnit(eShaderStage stage, std::uint32_t slot) noexcept
{
    return slot < cTextureSlots ? static_cast<std::int32_t>(fStageIndex(stage) * cTextureSlots + slot) : -1;
}

std::int32_t fImageUnit(std::uint32_t slot) noexcept
{
    return slot < cImageSlots ? static_cast<std::int32_t>(slot) : -1;
}

std::string fPreamble(eShaderStage stage)
{
    std::string text = "#version 450 core\n";
    text += stage == eShaderStage::cVertex  ? "#define EKR_VERTEX_SHADER 1\n"
            : stage == eShaderStage::cPixel ? "#define EKR_PIXEL_SHADER 1\n"
                                            : "#define EKR_COMPUTE_SHADER 1\n";
    if (stage == eShaderStage::cVertex)
    {
        for (const tAttribute& attribute : cTable)
        {
            // The row {"TEXCOORD", 2, 10} gives "#define EKR_LOCATION_TEXCOORD2 10".
            text += "#define EKR_LOCATION_" + std::string(attribute.mSemantic) +
                    std::to_string(attribute.mIndex) + " " + std::to_string(attribute.mLocation) + "\n";
        }
    }
    for (std::uint32_t slot = 0; slot < cConstantBufferSlots; ++slot)
    {
        text += "#define EKR_CB" + std::to_string(slot) + " " +
                std::to_string(fConstantBufferBinding(stage, slot)) + "\n";
    }
    for (std::uint32_t slot = 0; slot < cTextureSlots; ++slot)
    {
        text +=
            "#define EKR_TEX" + std::to_string(slot) + " " + std::to_string(fTextureUnit(stage, slot)) + "\n";
    }
    if (stage == eShaderStage::cCompute)
    {
        // Image units carry no stage offset, so only the compute preamble names them.
        for (std::uint32_t slot = 0; slot < cImageSlots; ++slot)
        {
            text += "#define EKR_UAV" + std::to_string(slot) + " " + std::to_string(fImageUnit(slot)) + "\n";
        }
    }
    if (stage == eShaderStage::cVertex)
    {
        // Separate programs meet through declared interfaces, the built-in block included.
        text += "out gl_PerVertex { vec4 gl_Position; };\n";
    }
    return text;
}
} // namespace GlBindings
} // namespace D3d11
} // namespace Platform
