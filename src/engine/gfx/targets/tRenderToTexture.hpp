#pragma once

// A set of render targets bound together: up to four colour targets and one depth target of
// one size, with array slices (cascades, cube faces), optional multisampling and unordered
// access. It owns the textures it makes and shows them as texture references, so that later
// passes sample what was rendered. A depth target without a texture, or a shared one of
// another size, leaves the set empty; so do more than four colour formats.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/memory/tPooledObject.hpp"
#include "engine/gfx/targets/tRenderTarget.hpp"
#include "engine/scene/render/tTextureReference.hpp"

namespace Ekr
{
class tDevice;
}

namespace Ekr::Gfx
{
class tRenderTargetScreen;

class tRenderToTexture : public tThreadSafeRefCounter, public tPooledObject<tRenderToTexture, 32, 2, true>
{
public:
    static constexpr const char* cPoolName = "tRenderToTexture";
    static constexpr u32 cMaxColorTargets = 4;
    using tPtr = tRefCounterPtr<tRenderToTexture>;

    // Texture 0 a sampled depth texture of the slices, the depth target over it; no colour.
    static tPtr fCreateDepthOnly(tDevice& device, u32 width, u32 height, u32 depthFormat, u32 slices);
    // Colour targets of the formats and, when there is one, a depth target with a texture of
    // its own and the sample count.
    static tPtr fCreateColorAndDepth(tDevice& device, u32 width, u32 height, const u32* colorFormats,
                                     u32 colorCount, u32 depthFormat, u32 sampleCount, u32 slices,
                                     bool unorderedAccess);
    // Colour targets of the formats over an existing depth target (or none).
    static tPtr fCreateColorSharedDepth(tDevice& device, u32 width, u32 height, const u32* colorFormats,
                                        u32 colorCount, tRenderTarget* depth, u32 sampleCount, u32 slices,
                                        bool unorderedAccess);
    static tPtr fCreateSingleColor(tDevice& device, u32 width, u32 height, u32 colorFormat,
                                   tRenderTarget* depth, u32 sampleCount, u32 slices, bool unorderedAccess);
    // Over an existing depth target: texture 0 is its texture.
    static tPtr fCreateFromDepth(u32 width, u32 height, tRenderTarget* depth, u32 slices);
    // Over an existing colour target (size and texture 0 from it) and depth target or none.
    static tPtr fCreateFromColor(tRenderTarget* color, tRenderTarget* depth, u32 slices);

    ~tRenderToTexture() override;

    // Releases every target and texture reference: an empty set that can be filled again.
    void fReleaseTargets();
    // Binds the colour views of a slice and the depth target's view (read-only when asked) of
    // slice 0 on the calling thread's context, and makes the set the thread's current one.
    void fApply(tRenderTargetScreen& screen, u32 slice, bool readOnlyDepth);
    // Depth-only rendering into one slice: no colour, the depth view of that slice.
    void fApplySingle(tRenderTargetScreen& screen, u32 slice);
    // One colour target alone (of slice 0) with the depth target.
    void fApplyColor(tRenderTargetScreen& screen, u32 index);
    // Ends the current set, then resolves each colour target into the destination's (or its
    // own texture's) slice, unless that is the target's own texture.
    void fResolveTo(tRenderTargetScreen& screen, const tTexturePlatformHandle* destination, u32 slice);
    // Resolves each multisampled colour target into the set's own texture of that target.
    void fResolve(tRenderTargetScreen& screen, u32 slice) { fResolveTo(screen, nullptr, slice); }
    // Binds the unordered-access view of the slice of the first colour target (a set used for
    // compute has one) to compute slot 0 and makes the set the thread's current one.
    void fApplyCompute(tRenderTargetScreen& screen, u32 slice);
    // Binds null views in place of the colour targets and no depth; the current set stays.
    void fUnbindTargets(tRenderTargetScreen& screen);
    // Binds no view to compute slot 0.
    void fUnbindCompute(tRenderTargetScreen& screen);
    // After rendering into the set: nothing to do here.
    void fEndRendering(tRenderTargetScreen&) {}
    // A viewport of the fractions x0, y0, x1, y1 of the set's size, in whole pixels.
    void fSetViewport(tRenderTargetScreen& screen, f32 x0, f32 y0, f32 x1, f32 y1);
    void fSetDimensions(u32 width, u32 height, u32 slices) noexcept;

    tRenderTarget* fDepthTarget() const noexcept { return mDepthTarget.fGetRawPtr(); }
    tRenderTarget* fColorTarget(u32 index) const noexcept
    {
        return index < mNumColorTargets ? mColorTargets[index].fGetRawPtr() : nullptr;
    }
    u32 fColorTargetCount() const noexcept { return mNumColorTargets; }
    const tTextureReference& fTexture(u32 index) const noexcept { return mTextures[index]; }
    u32 fSliceCount() const noexcept { return mNumSlices; }
    u32 fWidth() const noexcept { return mWidth; }
    u32 fHeight() const noexcept { return mHeight; }

private:
    tRenderToTexture(u32 width, u32 height, u32 slices) noexcept;
    // Texture i and colour target i of each format; false (nothing made) for more than four.
    bool fCreateColorTargets(tDevice& device, const u32* formats, u32 count, u32 sampleCount,
                             bool unorderedAccess);
    tRefCounterPtr<tTexturePlatformHandle> fCreateTargetTexture(tDevice& device, u32 format, bool depth,
                                                                bool unorderedAccess) const;
    // Empties the set when its depth target lost its texture or (shared) differs in size.
    void fValidate(bool sharedDepth);

    tRenderTargetPtr mDepthTarget;
    tRenderTargetPtr mColorTargets[cMaxColorTargets];
    u32 mNumColorTargets = 0;
    tTextureReference mTextures[cMaxColorTargets];
    u32 mNumSlices = 0;
    u32 mWidth = 0;
    u32 mHeight = 0;
};
} // namespace Ekr::Gfx
