/*
 * Gives a texture the Direct3D views that rendering needs and keeps both together. Both
 * constructors store the description and the texture first and then run fCreateViews, which reads
 * the resource to choose between plain, array and multisampled views. The views are raw counted
 * pointers, so fReleaseViews has to run before they are replaced and at destruction, while the
 * texture sits in a counting pointer. A texture without a resource does not stop construction: the
 * view slots stay null and fIsTextureMissing tells the owner.
 */
#include "engine/gfx/targets/tRenderTarget.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/gfx/device/DebugNames.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/textures/TextureFormats.hpp"
#include "engine/gfx/textures/TextureHandles.hpp"
#include "engine/gfx/textures/tPlatformTexture.hpp"
#include "platform/gfx/D3dx11.hpp"

#include <algorithm>
#include <utility>

namespace Ekr::Gfx
{
namespace D3d = Platform::D3d11;

namespace
{
// Empties the slot before the release, so a second call on the same slot does nothing.
void fReleaseView(D3d::tView*& view) noexcept
{
    if (view != nullptr)
    {
        std::exchange(view, nullptr)->Release();
    }
}
} // namespace

tRenderTarget::tRenderTarget(tDevice& device, u32 width, u32 height, u32 format, u32 sampleCount, u32 flags)
    : mFormat(format), mWidth(width), mHeight(height), mSampleCount(sampleCount), mIsDepth(flags & cDepthFlag)
{
    mTexture = fCreateTexture2D(device, width, height, 1, cTextureRoleOther, format, false, flags,
                                cTextureUsageDefault, 0, sampleCount);
    fCreateViews(device, 1, flags);
}

tRenderTarget::tRenderTarget(tDevice& device, tTexturePlatformHandle* texture, u32 width, u32 height,
                             u32 format, u32 sampleCount, u32 sliceCount, u32 flags)
    : mFormat(format), mWidth(width), mHeight(height), mSampleCount(sampleCount),
      mIsDepth(flags & cDepthFlag), mTexture(texture)
{
    fCreateViews(device, std::max(sliceCount, 1u), flags);
}

tRenderTarget::~tRenderTarget()
{
    fReleaseViews();
}

void tRenderTarget::fCreateViews(tDevice& device, u32 sliceCount, u32 flags)
{
    // Without this the Create calls below would overwrite pointers that still hold a reference,
    // and a refused count would leave the old views in use.
    fReleaseViews();
    if (sliceCount > cMaxViews)
    {
        fLogPrint(LOG_GROUP_GRAPHICS, "a render target of %u slices is refused (%u at most)", sliceCount,
                  cMaxViews);
        return;
    }
    D3d::tDevice* const d3d = device.fD3DDevice();
    D3d::tResource* const resource = mTexture ? mTexture->fResource() : nullptr;
    // Asked of the texture itself and not of mSampleCount, which for a wrapped texture is just
    // what the caller passed. The kind has to be checked before the cast.
    const bool multisampled = resource != nullptr && resource->GetKind() == D3d::eResourceKind::cTexture2D &&
                              static_cast<const D3d::tTexture2D*>(resource)->GetDesc().mSampleDesc.mCount > 1;
    const bool depth = (flags & cDepthFlag) != 0;
    const bool array = sliceCount > 1;
    // Both counts are set before the resource check, so with a missing texture they still report
    // what was asked for while the slots are null. Callers have to test the view, not the count.
    mViewCount = sliceCount;
    mUavCount = (flags & cUnorderedAccessFlag) != 0 ? sliceCount : 0;
    if (d3d == nullptr || resource == nullptr)
    {
        return;
    }
    D3d::tViewDesc desc;
    // For colour codes the depth-view format is the resource's own.
    desc.mFormat = fDepthViewFormat(mFormat);
    desc.mViewDimension = multisampled ? (array ? D3d::cViewTexture2DMsArray : D3d::cViewTexture2DMs)
                                       : (array ? D3d::cViewTexture2DArray : D3d::cViewTexture2D);
    desc.mMipSlice = 0;
    // Each view covers one slice: a count of 3 gives array views that start at slices 0, 1 and 2.
    desc.mArraySize = 1;
    for (u32 slice = 0; slice < sliceCount; ++slice)
    {
        desc.mFirstArraySlice = array ? slice : 0;
        if (!depth)
        {
            desc.mFlags = 0;
            d3d->CreateRenderTargetView(resource, &desc, &mViews[slice][0]);
        }
        else
        {
            desc.mFlags = 0;
            d3d->CreateDepthStencilView(resource, &desc, &mViews[slice][0]);
            // Read-only in depth, and in stencil unless the format has none.
            desc.mFlags = 1 | ((mFormat & 0x3FF) != cTextureFormatDepth32 ? 2 : 0);
            // The flags are 1 for a Depth32 code and 1 | 2 = 3 for others; only the low ten bits
            // of the code are compared. While this view is bound, Direct3D 11 lets shaders sample
            // the same depth texture.
            d3d->CreateDepthStencilView(resource, &desc, &mViews[slice][1]);
        }
        if (mUavCount != 0)
        {
            d3d->CreateUnorderedAccessView(resource, nullptr, &mUavs[slice]);
        }
    }
}

void tRenderTarget::fReleaseViews() noexcept
{
    // Walks all the slots instead of mViewCount, so the release does not depend on the counts.
    for (u32 slice = 0; slice < cMaxViews; ++slice)
    {
        fReleaseView(mViews[slice][0]);
        fReleaseView(mViews[slice][1]);
        fReleaseView(mUavs[slice]);
    }
    mViewCount = 0;
    mUavCount = 0;
}

bool tRenderTarget::fIsTextureMissing() const noexcept
{
    return !mTexture || mTexture->fResource() == nullptr;
}

void tRenderTarget::fSetDescription(u32 width, u32 height, u32 flags, u32 format, u32 sampleCount) noexcept
{
    mWidth = width;
    mHeight = height;
    mIsDepth = flags;
    mFormat = format;
    mSampleCount = sampleCount;
}

void tRenderTarget::fSwapDescription(tRenderTarget& other) noexcept
{
    std::swap(mFormat, other.mFormat);
    std::swap(mWidth, other.mWidth);
    std::swap(mHeight, other.mHeight);
    std::swap(mSampleCount, other.mSampleCount);
    std::swap(mIsDepth, other.mIsDepth);
    // The local reference keeps this target's texture alive while mTexture is overwritten. The
    // views still point into the former textures until fCreateViews is run on each target.
    tRefCounterPtr<tTexturePlatformHandle> texture = mTexture;
    mTexture = other.mTexture;
    other.mTexture = texture;
}

void tRenderTarget::fSetDebugName(const char* name)
{
    // The qualifier is needed: inside the class the plain name finds this method and hides the
    // namespace function.
    Gfx::fSetDebugName(mTexture ? mTexture->fResource() : nullptr, name);
}

std::string tRenderTarget::fDebugName() const
{
    return Gfx::fDebugName(mTexture ? mTexture->fResource() : nullptr);
}

s32 tRenderTarget::fSaveToFile(tDevice& device, const tFilePathPtr& path, u32 fileKind) const
{
    return D3d::D3DX11SaveTextureToFile(device.fContextForThread(),
                                        mTexture ? mTexture->fResource() : nullptr, fImageFileKind(fileKind),
                                        path.fCStr());
}
} // namespace Ekr::Gfx
