/*
 * Translates a format word into the device format of a texture's resource, shader view or depth
 * view through one constant table indexed by code. The three lookups share fFind, which masks the
 * word and checks the code against the table's end, and they turn its null result into the unknown
 * format. The block-compression test needs no table, as it compares the masked code with a range.
 * Nothing here changes state, so the calls may come in any order.
 */
#include "engine/gfx/textures/TextureFormats.hpp"

#include "platform/gfx/D3d11.hpp"

namespace Ekr::Gfx
{
namespace D3d = Platform::D3d11;

namespace
{
// Depth rows need a typeless resource because Direct3D 11 lets views reinterpret a resource only
// within its typeless family: code 15 is R32 typeless, read as R32 float and written as D32 float.
struct tFormats
{
    u32 mResource;
    u32 mShaderView;
    u32 mDepthView;
};

constexpr u32 cCodeCount = 16;

// By code: the resource, shader-view and depth-view formats.
constexpr tFormats cTable[cCodeCount] = {
    {D3d::cFormatB8G8R8A8Unorm, D3d::cFormatB8G8R8A8Unorm, D3d::cFormatB8G8R8A8Unorm},
    {D3d::cFormatBc1Unorm, D3d::cFormatBc1Unorm, D3d::cFormatBc1Unorm},
    {D3d::cFormatBc2Unorm, D3d::cFormatBc2Unorm, D3d::cFormatBc2Unorm},
    {D3d::cFormatBc3Unorm, D3d::cFormatBc3Unorm, D3d::cFormatBc3Unorm},
    {D3d::cFormatUnknown, D3d::cFormatUnknown, D3d::cFormatUnknown},
    {D3d::cFormatA8Unorm, D3d::cFormatA8Unorm, D3d::cFormatA8Unorm},
    {D3d::cFormatR8G8B8A8Unorm, D3d::cFormatR8G8B8A8Unorm, D3d::cFormatR8G8B8A8Unorm},
    {D3d::cFormatR16Uint, D3d::cFormatR16Uint, D3d::cFormatR16Uint},
    {D3d::cFormatR8G8Unorm, D3d::cFormatR8G8Unorm, D3d::cFormatR8G8Unorm},
    {D3d::cFormatR16G16Float, D3d::cFormatR16G16Float, D3d::cFormatR16G16Float},
    {D3d::cFormatR16Float, D3d::cFormatR16Float, D3d::cFormatR16Float},
    {D3d::cFormatR32Float, D3d::cFormatR32Float, D3d::cFormatR32Float},
    {D3d::cFormatR16G16B16A16Float, D3d::cFormatR16G16B16A16Float, D3d::cFormatR16G16B16A16Float},
    {D3d::cFormatR24G8Typeless, D3d::cFormatR24UnormX8Typeless, D3d::cFormatD24UnormS8Uint},
    {D3d::cFormatR24G8Typeless, D3d::cFormatR24UnormX8Typeless, D3d::cFormatD24UnormS8Uint},
    {D3d::cFormatR32Typeless, D3d::cFormatR32Float, D3d::cFormatD32Float},
};

const tFormats* fFind(u32 word) noexcept
{
    // 0x40D masks to 13 and is found; 1023 stays 1023, fails the check and gives null.
    const u32 code = word & 0x3FF;
    return code < cCodeCount ? &cTable[code] : nullptr;
}
} // namespace

bool fIsBlockCompressedFormat(u32 word) noexcept
{
    const u32 code = word & 0x3FF;
    // Relies on the block-compressed codes being consecutive. The unset word 1026 masks to 2 and
    // so counts as block-compressed.
    return code >= cTextureFormatBc1 && code <= cTextureFormatBc3;
}

u32 fResourceFormat(u32 word) noexcept
{
    const tFormats* formats = fFind(word);
    return formats != nullptr ? formats->mResource : D3d::cFormatUnknown;
}

u32 fShaderViewFormat(u32 word) noexcept
{
    const tFormats* formats = fFind(word);
    return formats != nullptr ? formats->mShaderView : D3d::cFormatUnknown;
}

u32 fDepthViewFormat(u32 word) noexcept
{
    const tFormats* formats = fFind(word);
    return formats != nullptr ? formats->mDepthView : D3d::cFormatUnknown;
}
} // namespace Ekr::Gfx
