/*
 * Creates 2D textures from engine parameters and puts a texture with its sampler at a shader slot.
 * Creation turns role, usage and bind bits into a device description, creates the texture, then a
 * shader view if it is sampled and not staging, and hands both to a new handle. Binding takes such
 * a handle, fills a sampler description from the address and filter kinds, and passes sampler and
 * view to the device. Nothing is kept here between calls.
 */
#include "engine/gfx/textures/TextureHandles.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/textures/TextureAccess.hpp"
#include "engine/gfx/textures/TextureFormats.hpp"
#include "platform/gfx/D3d11.hpp"

#include <algorithm>

namespace Ekr::Gfx
{
namespace D3d = Platform::D3d11;

tRefCounterPtr<tTexturePlatformHandle> fCreateTexture2D(tDevice& device, u32 width, u32 height, u32 mipCount,
                                                        u32 role, u32 format, bool cube, u32 bindFlags,
                                                        u32 usage, u32 arraySize, u32 sampleCount)
{
    // The role overrides the arguments: 5 mips become 1, and bind bits 0x1 become 0x5.
    if (role == cTextureRoleRenderTarget)
    {
        mipCount = 1;
        bindFlags |= cTextureBindRenderTarget;
    }
    D3d::tTexture2DDesc desc;
    const bool blocks = fIsBlockCompressedFormat(format);
    // A compressed block covers 4 x 4 texels, so a 2 x 1 request is made 4 x 4.
    desc.mWidth = blocks ? std::max(width, 4u) : width;
    desc.mHeight = blocks ? std::max(height, 4u) : height;
    desc.mMipLevels = mipCount;
    // Cube faces are array slices: 2 cubes give 12 slices, a single cube 6, and a plain texture
    // with array size 0 gives 1.
    desc.mArraySize = (arraySize != 0 ? arraySize : 1) * (cube ? 6 : 1);
    desc.mFormat = fResourceFormat(format);
    desc.mSampleDesc.mCount = std::max(sampleCount, 1u);
    desc.mSampleDesc.mQuality = 0;
    const bool staging = usage == cTextureUsageStaging;
    desc.mUsage = usage == cTextureUsageDynamic ? D3d::cUsageDynamic
                  : staging                     ? D3d::cUsageStaging
                                                : D3d::cUsageDefault;
    desc.mCpuAccessFlags = usage == cTextureUsageDynamic ? D3d::cCpuAccessWrite
                           : staging                     ? D3d::cCpuAccessRead | D3d::cCpuAccessWrite
                                                         : 0u;
    desc.mBindFlags = 0;
    // Direct3D refuses bind flags on a staging texture, so the caller's bits are dropped.
    if (!staging)
    {
        desc.mBindFlags |= (bindFlags & cTextureBindSampled) != 0 ? D3d::cBindShaderResource : 0u;
        desc.mBindFlags |= (bindFlags & cTextureBindRenderTarget) != 0 ? D3d::cBindRenderTarget : 0u;
        desc.mBindFlags |= (bindFlags & cTextureBindDepthStencil) != 0 ? D3d::cBindDepthStencil : 0u;
        desc.mBindFlags |= (bindFlags & cTextureBindUnorderedAccess) != 0 ? D3d::cBindUnorderedAccess : 0u;
    }
    desc.mMiscFlags = cube ? D3d::cMiscTextureCube : 0u;

    D3d::tDevice* const d3d = device.fD3DDevice();
    // Both stay null without a device or after a failed creation. The handle is made regardless,
    // so callers must test its resource, not the handle.
    D3d::tTexture2D* texture = nullptr;
    D3d::tView* view = nullptr;
    if (d3d != nullptr)
    {
        d3d->CreateTexture2D(desc, nullptr, &texture);
    }
    if (texture != nullptr && (bindFlags & cTextureBindSampled) != 0 && !staging)
    {
        D3d::tViewDesc viewDesc;
        viewDesc.mFormat = fShaderViewFormat(format);
        viewDesc.mMostDetailedMip = 0;
        // ~0u asks for the mips from the most detailed one down to the last.
        viewDesc.mMipLevels = ~0u;
        viewDesc.mFirstArraySlice = 0;
        if (desc.mSampleDesc.mCount > 1)
        {
            // The argument, not the slice count, picks the array kind: array size 1 gets an array
            // view of one slice, 0 a plain view.
            viewDesc.mViewDimension = arraySize != 0 ? D3d::cViewTexture2DMsArray : D3d::cViewTexture2DMs;
            viewDesc.mArraySize = desc.mArraySize;
        }
        else if (cube)
        {
            viewDesc.mViewDimension = arraySize != 0 ? D3d::cViewTextureCubeArray : D3d::cViewTextureCube;
            // A cube view counts cubes, not faces: 2 here for a resource of 12 slices.
            viewDesc.mArraySize = arraySize != 0 ? arraySize : 1;
        }
        else
        {
            viewDesc.mViewDimension = arraySize != 0 ? D3d::cViewTexture2DArray : D3d::cViewTexture2D;
            viewDesc.mArraySize = desc.mArraySize;
        }
        d3d->CreateShaderResourceView(texture, &viewDesc, &view);
    }
    return tRefCounterPtr<tTexturePlatformHandle>(new tTexturePlatformHandle(texture, view));
}

void fBindToShader(tDevice& device, const tTexturePlatformHandle* handle, u32 slot, u32 filterKind,
                   u32 addressU, u32 addressV, u32 addressW, f32 mipLodBias)
{
    if (slot >= cTextureSlotCount)
    {
        fLogPrint(LOG_GROUP_GRAPHICS, "a texture cannot be bound at slot %u (16 slots)", slot);
        return;
    }
    // Every field is given: nothing of the layer's defaults stays.
    D3d::tSamplerDesc desc;
    // These values stand when there is no handle; the maximum LOD of 0 keeps sampling at the first
    // mip.
    desc.mFilter = D3d::cFilterMinMagMipPoint;
    desc.mMipLodBias = 0.0f;
    desc.mMaxAnisotropy = 0;
    desc.mComparisonFunc = 0;
    desc.mMinLod = 0.0f;
    desc.mMaxLod = 0.0f;
    fFillSamplerAddress(desc, addressU, addressV, addressW);
    if (handle != nullptr)
    {
        fFillSamplerFilter(desc, cDeviceMaxAnisotropy, fTextureMipCount(handle),
                           fNoFilters() ? cFilterPoint : filterKind);
        // Written after the filter is filled, so that the argument wins over a bias taken from the
        // settings.
        desc.mMipLodBias = mipLodBias;
    }
    device.fSetSampler(slot, &desc);
    device.fSetTexture(slot, handle != nullptr ? handle->fView() : nullptr);
}
} // namespace Ekr::Gfx
