#pragma once

// One colour or depth target of a render-target set: a texture handle and the views through
// which the pipeline writes into it, one view pair per array slice (the render-target or depth
// view, and for depth targets a read-only depth view), with unordered-access views when asked
// for. It is made with a texture of its own or around an existing one. Creation flags are the
// engine bind bits: 8 makes a depth target, 16 adds unordered-access views.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/memory/tPooledObject.hpp"
#include "engine/scene/render/tTexturePlatformHandle.hpp"

#include <string>

namespace Ekr
{
class tDevice;
}

namespace Ekr::Gfx
{
class tRenderTarget : public tTextureHandleOwner, public tPooledObject<tRenderTarget, 32, 2, true>
{
public:
    static constexpr const char* cPoolName = "tRenderTarget";
    // View pairs (slices) a target holds; more are refused.
    static constexpr u32 cMaxViews = 4;
    static constexpr u32 cDepthFlag = 0x8;
    static constexpr u32 cUnorderedAccessFlag = 0x10;

    // With a new texture of one mip and slice (a sample count above 1 makes it multisampled).
    tRenderTarget(tDevice& device, u32 width, u32 height, u32 format, u32 sampleCount, u32 flags);
    // Around an existing texture (one reference taken), with views of max(slices, 1) slices.
    tRenderTarget(tDevice& device, tTexturePlatformHandle* texture, u32 width, u32 height, u32 format,
                  u32 sampleCount, u32 sliceCount, u32 flags);
    ~tRenderTarget() override;
    tRenderTarget(const tRenderTarget&) = delete;
    tRenderTarget& operator=(const tRenderTarget&) = delete;

    tTexturePlatformHandle* fPlatformHandle() const override { return mTexture.fGetRawPtr(); }

    // Views of `sliceCount` slices (1 to 4), made afresh; a failed view stays null.
    void fCreateViews(tDevice& device, u32 sliceCount, u32 flags);
    // Releases every view; harmless when there are none.
    void fReleaseViews() noexcept;
    // No texture, or a texture whose creation failed.
    bool fIsTextureMissing() const noexcept;

    // The five description members, nothing made.
    void fSetDescription(u32 width, u32 height, u32 flags, u32 format, u32 sampleCount) noexcept;
    // Trades description and texture with another target; the views stay.
    void fSwapDescription(tRenderTarget& other) noexcept;

    // The texture's debug name, as graphics debuggers show it.
    void fSetDebugName(const char* name);
    std::string fDebugName() const;
    // Saves the texture as a file of kind 0 DDS, 1 PNG, 2 BMP through the calling thread's
    // context; the saver's result.
    s32 fSaveToFile(tDevice& device, const tFilePathPtr& path, u32 fileKind) const;

    // The render-target or depth view of a slice, and a depth target's read-only view; null
    // beyond the views made.
    Platform::D3d11::tView* fView(u32 slice) const noexcept
    {
        return slice < mViewCount ? mViews[slice][0] : nullptr;
    }
    Platform::D3d11::tView* fReadOnlyView(u32 slice) const noexcept
    {
        return slice < mViewCount ? mViews[slice][1] : nullptr;
    }
    Platform::D3d11::tView* fUnorderedAccessView(u32 index) const noexcept
    {
        return index < mUavCount ? mUavs[index] : nullptr;
    }
    u32 fViewCount() const noexcept { return mViewCount; }
    u32 fUnorderedAccessCount() const noexcept { return mUavCount; }
    u32 fFormat() const noexcept { return mFormat; }
    u32 fWidth() const noexcept { return mWidth; }
    u32 fHeight() const noexcept { return mHeight; }
    u32 fSampleCount() const noexcept { return mSampleCount; }
    // 8 for a depth target, else 0.
    u32 fIsDepth() const noexcept { return mIsDepth; }

private:
    Platform::D3d11::tView* mViews[cMaxViews][2] = {};
    u32 mViewCount = 0;
    Platform::D3d11::tView* mUavs[cMaxViews] = {};
    u32 mUavCount = 0;
    u32 mFormat = 0;
    u32 mWidth = 0;
    u32 mHeight = 0;
    u32 mSampleCount = 0;
    u32 mIsDepth = 0;
    tRefCounterPtr<tTexturePlatformHandle> mTexture;
};
using tRenderTargetPtr = tRefCounterPtr<tRenderTarget>;
} // namespace Ekr::Gfx
