/*
 * Builds sets of colour and depth targets and binds them to the calling thread's context. The
 * factories hand back a set even on failure; fValidate empties one whose depth target does not
 * fit, so callers have to look at the targets to learn the outcome. The fApply methods share one
 * path: take the device from the screen, take the thread's context, bind the views, and record the
 * set as current, doing nothing when there is no context. After multisampled rendering, fResolveTo
 * copies the result into textures that can be sampled. The unbind methods leave the screen's
 * current set as it is.
 */
#include "engine/gfx/targets/tRenderToTexture.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/targets/tRenderTargetScreen.hpp"
#include "engine/gfx/textures/TextureFormats.hpp"
#include "engine/gfx/textures/TextureHandles.hpp"
#include "platform/gfx/D3d11.hpp"

#include <cmath>

namespace Ekr::Gfx
{
namespace D3d = Platform::D3d11;

namespace
{
// The kinds of a set's targets: sampled and rendered into (colour) or depth-tested (depth),
// with unordered access when asked.
constexpr u32 cColorKind = cTextureBindSampled | cTextureBindRenderTarget;
constexpr u32 cDepthKind = cTextureBindSampled | cTextureBindDepthStencil;

u32 fKind(u32 kind, bool unorderedAccess) noexcept
{
    return unorderedAccess ? kind | cTextureBindUnorderedAccess : kind;
}

// Rounds halves upwards, also below zero: 2.5 gives 3 and -0.5 gives 0.
f32 fRound(f32 value) noexcept
{
    return std::floor(value + 0.5f);
}
} // namespace

// Makes no texture. The size and slice count must be in place first, since fCreateTargetTexture
// reads them from the members.
tRenderToTexture::tRenderToTexture(u32 width, u32 height, u32 slices) noexcept
    : mNumSlices(slices), mWidth(width), mHeight(height)
{
}

tRenderToTexture::~tRenderToTexture()
{
    fReleaseTargets();
}

// The depth target and texture 0 share one handle, so what is rendered as depth can be sampled
// later without a copy.
tRenderToTexture::tPtr tRenderToTexture::fCreateDepthOnly(tDevice& device, u32 width, u32 height,
                                                          u32 depthFormat, u32 slices)
{
    tPtr set(new tRenderToTexture(width, height, slices));
    const tRefCounterPtr<tTexturePlatformHandle> texture =
        set->fCreateTargetTexture(device, depthFormat, true, false);
    set->mTextures[0].fSetPlatformHandle(texture.fGetRawPtr());
    set->mDepthTarget =
        new tRenderTarget(device, texture.fGetRawPtr(), width, height, depthFormat, 0, slices, cDepthKind);
    // There is no colour target to compare sizes with, so this just checks that the texture was
    // made; if not, texture 0 is dropped together with the target.
    set->fValidate(false);
    return set;
}

// A colour count of 0 succeeds in fCreateColorTargets but gets no depth target, so the set stays
// empty.
tRenderToTexture::tPtr tRenderToTexture::fCreateColorAndDepth(tDevice& device, u32 width, u32 height,
                                                              const u32* colorFormats, u32 colorCount,
                                                              u32 depthFormat, u32 sampleCount, u32 slices,
                                                              bool unorderedAccess)
{
    tPtr set(new tRenderToTexture(width, height, slices));
    if (set->fCreateColorTargets(device, colorFormats, colorCount, sampleCount, unorderedAccess) &&
        set->mNumColorTargets != 0)
    {
        // This depth texture has one slice and is not bindable for sampling. All the colour slices
        // are rendered against it, which is why fApply takes depth view 0 whatever the slice.
        set->mDepthTarget =
            new tRenderTarget(device, width, height, depthFormat, sampleCount, cTextureBindDepthStencil);
        // If the depth texture could not be made, the colour targets go too: the set is either
        // complete or empty.
        set->fValidate(false);
    }
    return set;
}

// Without a depth target the colour targets are kept as they are and no check is made.
tRenderToTexture::tPtr tRenderToTexture::fCreateColorSharedDepth(tDevice& device, u32 width, u32 height,
                                                                 const u32* colorFormats, u32 colorCount,
                                                                 tRenderTarget* depth, u32 sampleCount,
                                                                 u32 slices, bool unorderedAccess)
{
    tPtr set(new tRenderToTexture(width, height, slices));
    if (set->fCreateColorTargets(device, colorFormats, colorCount, sampleCount, unorderedAccess) &&
        depth != nullptr)
    {
        set->mDepthTarget = depth;
        // A 512 by 512 colour set over a 256 by 256 depth target ends up empty. The set just drops
        // its own reference, so the depth target lives on for its other holders.
        set->fValidate(true);
    }
    return set;
}

tRenderToTexture::tPtr tRenderToTexture::fCreateSingleColor(tDevice& device, u32 width, u32 height,
                                                            u32 colorFormat, tRenderTarget* depth,
                                                            u32 sampleCount, u32 slices, bool unorderedAccess)
{
    // The address of the parameter serves as an array of one format; it is read during the call
    // and not kept.
    return fCreateColorSharedDepth(device, width, height, &colorFormat, 1, depth, sampleCount, slices,
                                   unorderedAccess);
}

// The width and height are the caller's and are not compared with those of the depth target; they
// decide what fSetViewport computes.
tRenderToTexture::tPtr tRenderToTexture::fCreateFromDepth(u32 width, u32 height, tRenderTarget* depth,
                                                          u32 slices)
{
    tPtr set(new tRenderToTexture(width, height, slices));
    if (depth != nullptr)
    {
        set->mTextures[0].fSetPlatformHandle(depth->fPlatformHandle());
        set->mDepthTarget = depth;
        set->fValidate(false);
    }
    return set;
}

tRenderToTexture::tPtr tRenderToTexture::fCreateFromColor(tRenderTarget* color, tRenderTarget* depth,
                                                          u32 slices)
{
    // A null colour target gives an empty set of size 0 by 0, even when a depth target is passed.
    tPtr set(new tRenderToTexture(color != nullptr ? color->fWidth() : 0,
                                  color != nullptr ? color->fHeight() : 0, slices));
    if (color != nullptr)
    {
        set->mColorTargets[0] = color;
        set->mNumColorTargets = 1;
        set->mTextures[0].fSetPlatformHandle(color->fPlatformHandle());
        if (depth != nullptr)
        {
            set->mDepthTarget = depth;
            // A depth target of another size also makes the set let go of the colour target and
            // texture 0.
            set->fValidate(true);
        }
    }
    return set;
}

// One mip, with the set's slice count. No sample count is passed, because this texture is the one
// to be sampled and, for multisampled sets, the one resolved into.
tRefCounterPtr<tTexturePlatformHandle>
tRenderToTexture::fCreateTargetTexture(tDevice& device, u32 format, bool depth, bool unorderedAccess) const
{
    return fCreateTexture2D(device, mWidth, mHeight, 1, cTextureRoleOther, format, false,
                            fKind(depth ? cDepthKind : cColorKind, unorderedAccess), cTextureUsageDefault,
                            mNumSlices);
}

// Makes a texture for each format and a target that draws either straight into it or into a
// multisampled texture of its own. With a sample count of 4, target i renders into its own texture
// and fResolve later brings the result to mTextures[i]; with 0 both are the same texture and there
// is nothing to resolve.
bool tRenderToTexture::fCreateColorTargets(tDevice& device, const u32* formats, u32 count, u32 sampleCount,
                                           bool unorderedAccess)
{
    // Refused before anything is made; a null format array is accepted just when the count is 0.
    if (count > cMaxColorTargets || (count != 0 && formats == nullptr))
    {
        fLogPrint(LOG_GROUP_GRAPHICS, "a set of %u colour targets is refused (%u at most)", count,
                  cMaxColorTargets);
        return false;
    }
    const u32 kind = fKind(cColorKind, unorderedAccess);
    for (u32 i = 0; i < count; ++i)
    {
        const tRefCounterPtr<tTexturePlatformHandle> texture =
            fCreateTargetTexture(device, formats[i], false, unorderedAccess);
        mTextures[i].fSetPlatformHandle(texture.fGetRawPtr());
        mColorTargets[i] = sampleCount != 0
                               ? new tRenderTarget(device, mWidth, mHeight, formats[i], sampleCount, kind)
                               : new tRenderTarget(device, texture.fGetRawPtr(), mWidth, mHeight, formats[i],
                                                   0, mNumSlices, kind);
        // Raised as each target is stored, so the entries below the count are non-null, which the
        // binding loops rely on.
        ++mNumColorTargets;
    }
    return true;
}

// The size is compared for shared depth targets alone, as the others are made with the set's own
// size. The first colour target is enough for that, since all those of a set have one size.
void tRenderToTexture::fValidate(bool sharedDepth)
{
    if (!mDepthTarget)
    {
        return;
    }
    const tRenderTarget* first = mColorTargets[0].fGetRawPtr();
    if (mDepthTarget->fIsTextureMissing() ||
        (sharedDepth && first != nullptr &&
         (mDepthTarget->fWidth() != first->fWidth() || mDepthTarget->fHeight() != first->fHeight())))
    {
        fReleaseTargets();
    }
}

void tRenderToTexture::fReleaseTargets()
{
    for (tRenderTargetPtr& target : mColorTargets)
    {
        target.fRelease();
    }
    // Must go to 0 with the pointers, because the binding loops dereference every entry below it.
    // Width, height and slice count are kept.
    mNumColorTargets = 0;
    mDepthTarget.fRelease();
    for (tTextureReference& texture : mTextures)
    {
        texture.fRelease();
    }
}

// A slice beyond a colour target's views binds null in its place, while the depth view stays that
// of slice 0.
void tRenderToTexture::fApply(tRenderTargetScreen& screen, u32 slice, bool readOnlyDepth)
{
    tDevice* const device = screen.fDevice();
    D3d::tDeviceContext* const context = device != nullptr ? device->fContextForThread() : nullptr;
    if (context == nullptr)
    {
        return;
    }
    D3d::tView* views[cMaxColorTargets] = {};
    for (u32 i = 0; i < mNumColorTargets; ++i)
    {
        views[i] = mColorTargets[i]->fView(slice);
    }
    D3d::tView* depth = nullptr;
    if (mDepthTarget)
    {
        // The read-only view lets shaders sample the depth texture while it is still used for
        // depth testing.
        depth = readOnlyDepth ? mDepthTarget->fReadOnlyView(0) : mDepthTarget->fView(0);
    }
    context->OMSetRenderTargets(mNumColorTargets, views, depth);
    // Skips the reference counting when the set is bound again, for instance for its next slice.
    if (screen.fCurrentRenderTargetSet() != this)
    {
        screen.fSetCurrentRenderTargetSet(this);
    }
}

// Here the slice picks the depth view, unlike in fApply. For a depth-only set of three slices,
// slice 2 binds the third depth view; a slice beyond the views binds no depth at all.
void tRenderToTexture::fApplySingle(tRenderTargetScreen& screen, u32 slice)
{
    tDevice* const device = screen.fDevice();
    D3d::tDeviceContext* const context = device != nullptr ? device->fContextForThread() : nullptr;
    if (context == nullptr)
    {
        return;
    }
    D3d::tView* const none[1] = {};
    context->OMSetRenderTargets(1, none, mDepthTarget ? mDepthTarget->fView(slice) : nullptr);
    if (screen.fCurrentRenderTargetSet() != this)
    {
        screen.fSetCurrentRenderTargetSet(this);
    }
}

// An index beyond the colour targets binds a null colour view, but the depth target is still
// bound.
void tRenderToTexture::fApplyColor(tRenderTargetScreen& screen, u32 index)
{
    tDevice* const device = screen.fDevice();
    D3d::tDeviceContext* const context = device != nullptr ? device->fContextForThread() : nullptr;
    if (context == nullptr)
    {
        return;
    }
    D3d::tView* const views[1] = {index < mNumColorTargets ? mColorTargets[index]->fView(0) : nullptr};
    context->OMSetRenderTargets(1, views, mDepthTarget ? mDepthTarget->fView(0) : nullptr);
    if (screen.fCurrentRenderTargetSet() != this)
    {
        screen.fSetCurrentRenderTargetSet(this);
    }
}

void tRenderToTexture::fResolveTo(tRenderTargetScreen& screen, const tTexturePlatformHandle* destination,
                                  u32 slice)
{
    // The screen may hold the last reference but this one.
    const tPtr keep(this);
    // Done before the context check, so the thread's current set is cleared even when nothing can
    // be resolved. The pipeline's bindings are not touched by this.
    screen.fSetCurrentRenderTargetSet(nullptr);
    tDevice* const device = screen.fDevice();
    D3d::tDeviceContext* const context = device != nullptr ? device->fContextForThread() : nullptr;
    if (context == nullptr)
    {
        return;
    }
    for (u32 i = 0; i < mNumColorTargets; ++i)
    {
        const tTexturePlatformHandle* source = mColorTargets[i]->fPlatformHandle();
        const tTexturePlatformHandle* to =
            destination != nullptr ? destination : mTextures[i].fPlatformHandle();
        // A target that rendered straight into its texture has to == source and is skipped, as a
        // resource cannot be resolved into itself. The kind is checked last because the cast below
        // relies on it.
        if (source == nullptr || to == nullptr || to == source || source->fResource() == nullptr ||
            to->fResource() == nullptr || to->fResource()->GetKind() != D3d::eResourceKind::cTexture2D)
        {
            continue;
        }
        const u32 mips = static_cast<const D3d::tTexture2D*>(to->fResource())->GetDesc().mMipLevels;
        // Subresources are numbered mip by mip within each slice, so slice * mips is the top mip
        // of that slice: slice 2 of a texture with 5 mips is number 10. The source is subresource
        // 0, the single mip and slice of a multisampled target.
        context->ResolveSubresource(to->fResource(), slice * mips, source->fResource(), 0,
                                    fResourceFormat(mColorTargets[i]->fFormat()));
    }
}

// Leaves the render targets bound to the pipeline alone. If the first colour target was made
// without unordered access, or the slice is out of range, slot 0 receives null.
void tRenderToTexture::fApplyCompute(tRenderTargetScreen& screen, u32 slice)
{
    tDevice* const device = screen.fDevice();
    D3d::tDeviceContext* const context = device != nullptr ? device->fContextForThread() : nullptr;
    if (context == nullptr)
    {
        return;
    }
    D3d::tView* const view[1] = {mNumColorTargets > 0 ? mColorTargets[0]->fUnorderedAccessView(slice)
                                                      : nullptr};
    context->CSSetUnorderedAccessViews(0, 1, view);
    if (screen.fCurrentRenderTargetSet() != this)
    {
        screen.fSetCurrentRenderTargetSet(this);
    }
}

// Direct3D 11 does not let a texture be read by shaders while it is bound for writing, so this
// belongs between rendering into the set and sampling its textures.
void tRenderToTexture::fUnbindTargets(tRenderTargetScreen& screen)
{
    tDevice* const device = screen.fDevice();
    D3d::tDeviceContext* const context = device != nullptr ? device->fContextForThread() : nullptr;
    if (context == nullptr)
    {
        return;
    }
    D3d::tView* const none[cMaxColorTargets] = {};
    context->OMSetRenderTargets(mNumColorTargets, none, nullptr);
}

// The same rule holds for compute: the view has to leave slot 0 before a shader can sample the
// texture it wrote.
void tRenderToTexture::fUnbindCompute(tRenderTargetScreen& screen)
{
    tDevice* const device = screen.fDevice();
    D3d::tDeviceContext* const context = device != nullptr ? device->fContextForThread() : nullptr;
    if (context == nullptr)
    {
        return;
    }
    D3d::tView* const none[1] = {};
    context->CSSetUnorderedAccessViews(0, 1, none);
}

void tRenderToTexture::fSetViewport(tRenderTargetScreen& screen, f32 x0, f32 y0, f32 x1, f32 y1)
{
    const auto width = static_cast<f32>(mWidth);
    const auto height = static_cast<f32>(mHeight);
    screen.fSetViewport(fRound(width * x0), fRound(height * y0), fRound((x1 - x0) * width),
                        fRound((y1 - y0) * height));
}

// Changes the numbers alone. Existing textures and views keep their size, while fSetViewport and
// textures made later follow the new values.
void tRenderToTexture::fSetDimensions(u32 width, u32 height, u32 slices) noexcept
{
    mWidth = width;
    mHeight = height;
    mNumSlices = slices;
}
} // namespace Ekr::Gfx
