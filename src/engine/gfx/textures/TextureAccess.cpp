/*
 * Maps single mips of 2D textures for the CPU, sizes their rows and fills sampler descriptions.
 * Lock and unlock find the subresource in the same way from handle, face and mip, and keep no
 * record of it, so an unlock needs the arguments of its lock and the same thread's context. The
 * two sampler functions write separate fields of one description and can run in either order. Dev
 * variables are read at each call, so a change reaches only descriptions filled afterwards.
 */
#include "engine/gfx/textures/TextureAccess.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/textures/TextureFormats.hpp"
#include "engine/scene/render/tTexturePlatformHandle.hpp"
#include "platform/gfx/D3d11.hpp"

#include <algorithm>
#include <limits>

namespace Ekr::Gfx
{
namespace D3d = Platform::D3d11;

namespace
{
// A setting of 1 turns anisotropic filtering off, as fFillSamplerFilter asks for at least 2.
tDevVarU32 gMaxAnisotropy("Renderer_Settings_MaxAnisotropy", 4, 1, 16);
tDevVarFloat gMipLodBias("Renderer_Settings_MipLodBias", 0.0f, -10.0f, 10.0f, 2);
tDevVarBool gNoMipmaps("Renderer_Settings_NoMipmaps", false);
tDevVarBool gNoFilters("Renderer_Settings_NoFilters", false);
// Registered for the dev menu; the filter choice does not read it.
tDevVarBool gAnisotropic("Renderer_Settings_Anistropic", true);

const D3d::tTexture2D* fTexture(const tTexturePlatformHandle* handle) noexcept
{
    if (handle == nullptr || handle->fResource() == nullptr ||
        handle->fResource()->GetKind() != D3d::eResourceKind::cTexture2D)
    {
        return nullptr;
    }
    // The kind check above is what makes this downcast valid; other resources count as no texture.
    return static_cast<const D3d::tTexture2D*>(handle->fResource());
}

u32 fAddressMode(u32 kind) noexcept
{
    switch (kind)
    {
        case 1:
            return D3d::cAddressClamp;
        case 2:
            return D3d::cAddressMirror;
        // Both give the border mode; they differ in the colour fFillSamplerAddress picks.
        case 3:
        case 4:
            return D3d::cAddressBorder;
        default:
            return D3d::cAddressWrap;
    }
}
} // namespace

u32 fTextureMipCount(const tTexturePlatformHandle* handle) noexcept
{
    const D3d::tTexture2D* texture = fTexture(handle);
    return texture != nullptr ? texture->GetDesc().mMipLevels : 0;
}

tLockedMip fLockTexture(tDevice& device, const tTexturePlatformHandle* handle, u32 face, u32 mip, u32 type,
                        u32 lockKind)
{
    const D3d::tTexture2D* texture = fTexture(handle);
    D3d::tDeviceContext* const context = device.fContextForThread();
    if (texture == nullptr || context == nullptr || type > cTextureTypeCube)
    {
        return {};
    }
    // An unknown lock kind falls through to a plain write.
    const u32 mapType = lockKind == cLockDiscard     ? D3d::cMapWriteDiscard
                        : lockKind == cLockReadWrite ? D3d::cMapReadWrite
                                                     : D3d::cMapWrite;
    D3d::tMappedSubresource mapped;
    // Subresources run through all mips of one face before the next: face 2, mip 1 of a texture
    // with 5 mips is 11. The mip must stay below the mip count, or the index lands in another
    // face.
    if (context->Map(handle->fResource(), mip + face * texture->GetDesc().mMipLevels, mapType, 0, &mapped) !=
        D3d::cOk)
    {
        return {};
    }
    // The pitch is the driver's and can exceed fRowPitch's result, so rows are to be stepped by
    // it.
    return {static_cast<u8*>(mapped.mData), mapped.mRowPitch};
}

void fUnlockTexture(tDevice& device, const tTexturePlatformHandle* handle, u32 face, u32 mip, u32 type)
{
    const D3d::tTexture2D* texture = fTexture(handle);
    D3d::tDeviceContext* const context = device.fContextForThread();
    // The same conditions as in the lock, so a lock refused by them has no unmap either.
    if (texture != nullptr && context != nullptr && type <= cTextureTypeCube)
    {
        context->Unmap(handle->fResource(), mip + face * texture->GetDesc().mMipLevels);
    }
}

u32 fRowPitch(u32 width, u32 formatCode) noexcept
{
    switch (formatCode)
    {
        case cTextureFormatB8G8R8A8:
        case cTextureFormatR16G16Float:
            return 4 * width;
        case cTextureFormatBc1:
            // Blocks are 4 texels wide and a partial one counts whole: width 10 takes 3 blocks, 24
            // bytes.
            return 8 * ((width + 3) / 4);
        case cTextureFormatBc2:
        case cTextureFormatBc3:
            return 16 * ((width + 3) / 4);
        case cTextureFormatA8:
            return width;
        case cTextureFormatR16Uint:
        case cTextureFormatR8G8:
            return 2 * width;
        default:
            return 0;
    }
}

u32 fRoundUp(u32 value, u32 granularity) noexcept
{
    // 13 at granularity 4 becomes 16 / 4 * 4 = 16. Granularity 0 would divide by zero, so the
    // value passes unchanged.
    return granularity == 0 ? value : (value + granularity - 1) / granularity * granularity;
}

void fFillSamplerFilter(D3d::tSamplerDesc& desc, u32 deviceMaxAnisotropy, u32 mipCount, u32 filterKind)
{
    desc.mMipLodBias = gMipLodBias.fValue();
    if (filterKind == cFilterPoint)
    {
        desc.mFilter = D3d::cFilterMinMagMipPoint;
        desc.mMinLod = 0.0f;
        // An empty LOD range pins point sampling to mip 0.
        desc.mMaxLod = 0.0f;
        return;
    }
    const u32 anisotropy = std::min(gMaxAnisotropy.fValue(), deviceMaxAnisotropy);
    // The anisotropy field is not written here and keeps the caller's value.
    if (anisotropy < 2 || mipCount < 2)
    {
        desc.mFilter = D3d::cFilterMinMagMipLinear;
    }
    else
    {
        desc.mFilter = D3d::cFilterAnisotropic;
        desc.mMaxAnisotropy = anisotropy;
    }
    // This limits the LOD only: 8 mips under cFilterNoMips can still filter anisotropically,
    // within mip 0.
    const bool oneLevel = filterKind == cFilterNoMips || mipCount <= 1 || gNoMipmaps;
    desc.mMaxLod = oneLevel ? 0.0f : std::numeric_limits<f32>::max();
    desc.mMinLod = 0.0f;
}

void fFillSamplerAddress(D3d::tSamplerDesc& desc, u32 addressU, u32 addressV, u32 addressW)
{
    desc.mAddressU = fAddressMode(addressU);
    desc.mAddressV = fAddressMode(addressV);
    desc.mAddressW = fAddressMode(addressW);
    // One colour serves all axes, so a 3 on one axis also whitens the border of an axis using 4.
    const f32 border = addressU == 3 || addressV == 3 || addressW == 3 ? 1.0f : 0.0f;
    std::fill(desc.mBorderColor, desc.mBorderColor + 4, border);
}

bool fNoFilters() noexcept
{
    // fFillSamplerFilter does not look at this flag; whoever picks the filter kind has to ask
    // here.
    return gNoFilters;
}
} // namespace Ekr::Gfx
