/*
 * Translates semantic and format codes through tables indexed by the code itself, so their order
 * must match the constants; codes past the end get a fallback.
 */
#include "engine/gfx/formats/tVertexElement.hpp"

#include "platform/gfx/D3d11.hpp"

#include <cstring>

namespace Ekr::Gfx
{
const char* tVertexElement::fSemanticName(tSemantic semantic) noexcept
{
    // One static table means equal semantics share a pointer, which tCachedFormat relies on when
    // it compares descriptions bytewise.
    static const char* const cNames[cSemanticCount] = {"POSITION",    "NORMAL",       "TANGENT",
                                                       "BINORMAL",    "TEXCOORD",     "COLOR",
                                                       "BLENDWEIGHT", "BLENDINDICES", "OBJTOWORLD"};
    return semantic < cSemanticCount ? cNames[semantic] : "UNKNOWNSEMANTIC";
}

const char* tVertexElement::fShaderTypeName(tFormat format) noexcept
{
    // The last two formats are normalised bytes, which shaders read as floats from 0 to 1, hence
    // float4 and not uint4.
    static const char* const cNames[cFormatCount] = {"float1", "float2", "float3", "float4", "half2",
                                                     "half4",  "uint4",  "float4", "float4"};
    return format < cFormatCount ? cNames[format] : "";
}

u32 tVertexElement::fDeviceFormat(tFormat format) noexcept
{
    namespace D3d = Platform::D3d11;
    static constexpr u32 cFormats[cFormatCount] = {
        D3d::cFormatR32Float,          D3d::cFormatR32G32Float,   D3d::cFormatR32G32B32Float,
        D3d::cFormatR32G32B32A32Float, D3d::cFormatR16G16Float,   D3d::cFormatR16G16B16A16Float,
        D3d::cFormatR8G8B8A8Uint,      D3d::cFormatR8G8B8A8Unorm, D3d::cFormatR8G8B8A8Unorm};
    return format < cFormatCount ? cFormats[format] : 0;
}

u32 fPackVertexColor(const u8 (&rgba)[4], u32 platform) noexcept
{
    (void)platform;
    u32 packed = 0;
    // Copying keeps memory order: bytes 11 22 33 44 (hex) become 0x44332211 on a little-endian
    // machine.
    std::memcpy(&packed, rgba, sizeof(packed));
    return packed;
}
} // namespace Ekr::Gfx
