// Render targets and their per-slice views on the recording back end.

#include "engine/gfx/targets/tRenderTarget.hpp"

#include "engine/gfx/device/tRecordingDeviceTest_test.hpp"
#include "engine/gfx/textures/TextureFormats.hpp"
#include "engine/gfx/textures/TextureHandles.hpp"

#include <gtest/gtest.h>

namespace Ekr::Gfx
{
namespace
{
namespace D3d = Platform::D3d11;

using RenderTargets = tRecordingDeviceTest;

// Checks that a depth target gets a writable and a read-only view, and that the read-only flags
// follow the format: 1 where there is depth alone, 3 where there is stencil too. Both 24-bit codes
// have to end in the same view format.
TEST_F(RenderTargets, DepthTargetsGetReadOnlyViewsAsTheirFormatAllows)
{
    struct tCase
    {
        u32 mFormat;
        u32 mViewFormat;
        u32 mReadOnlyFlags;
    };
    for (const tCase& c : {tCase{cTextureFormatDepth32, D3d::cFormatD32Float, 1},
                           tCase{cTextureFormatDepth24Stencil8, D3d::cFormatD24UnormS8Uint, 3},
                           tCase{cTextureFormatDepth24Stencil8B, D3d::cFormatD24UnormS8Uint, 3}})
    {
        // Flags 9 are 8 + 1, so the target is a depth one, and fIsDepth keeps just the 8 of them.
        // The sample count of 0 leads to the plain 2D view dimension expected below.
        const tRenderTargetPtr target(new tRenderTarget(*mDevice, 16, 16, c.mFormat, 0, 9));
        EXPECT_EQ(target->fIsDepth(), 8u);
        // These three stop the test on failure, because the lines after them dereference the
        // views.
        ASSERT_EQ(target->fViewCount(), 1u);
        ASSERT_NE(target->fView(0), nullptr);
        ASSERT_NE(target->fReadOnlyView(0), nullptr);
        EXPECT_EQ(target->fView(0)->fKind(), D3d::eViewKind::cDepthStencil);
        EXPECT_EQ(target->fView(0)->GetDesc().mFormat, c.mViewFormat);
        EXPECT_EQ(target->fView(0)->GetDesc().mFlags, 0u);
        EXPECT_EQ(target->fView(0)->GetDesc().mViewDimension, D3d::cViewTexture2D);
        EXPECT_EQ(target->fReadOnlyView(0)->GetDesc().mFlags, c.mReadOnlyFlags) << "code " << c.mFormat;
    }
}

// Follows one two-slice texture through several slice counts, then targets with textures of their
// own, each assignment to the pointer letting go of the target before.
TEST_F(RenderTargets, SlicedTargetsViewEachSlice)
{
    // Around a two-slice texture: one render-target view per slice, each of one slice.
    const tRefCounterPtr<tTexturePlatformHandle> texture =
        fCreateTexture2D(*mDevice, 8, 8, 1, cTextureRoleOther, cTextureFormatR8G8B8A8, false, 5, 0, 2);
    // Flags 5 lack the 8, so this is a colour target; the 2 before them is the slice count.
    tRenderTargetPtr target(
        new tRenderTarget(*mDevice, texture.fGetRawPtr(), 8, 8, cTextureFormatR8G8B8A8, 0, 2, 5));
    EXPECT_EQ(target->fIsDepth(), 0u);
    ASSERT_EQ(target->fViewCount(), 2u);
    for (u32 slice = 0; slice < 2; ++slice)
    {
        const D3d::tViewDesc& desc = target->fView(slice)->GetDesc();
        EXPECT_EQ(target->fView(slice)->fKind(), D3d::eViewKind::cRenderTarget);
        EXPECT_EQ(desc.mViewDimension, D3d::cViewTexture2DArray);
        EXPECT_EQ(desc.mFirstArraySlice, slice);
        EXPECT_EQ(desc.mArraySize, 1u);
        // Colour targets fill just the first view of each pair.
        EXPECT_EQ(target->fReadOnlyView(slice), nullptr);
    }
    // Index 2 is not below the view count of 2, so the getter answers null instead of reading the
    // empty slot.
    EXPECT_EQ(target->fView(2), nullptr);
    // The target holds the very handle it was given, not a copy.
    EXPECT_EQ(target->fPlatformHandle(), texture.fGetRawPtr());

    // Slice count 0 gives one slice; more than four slices are refused.
    target = new tRenderTarget(*mDevice, texture.fGetRawPtr(), 8, 8, cTextureFormatR8G8B8A8, 0, 0, 5);
    EXPECT_EQ(target->fViewCount(), 1u);
    // The texture still has two slices, but one viewed slice is enough for the plain dimension:
    // the count of views decides, not the texture's array size.
    EXPECT_EQ(target->fView(0)->GetDesc().mViewDimension, D3d::cViewTexture2D);
    target = new tRenderTarget(*mDevice, texture.fGetRawPtr(), 8, 8, cTextureFormatR8G8B8A8, 0, 5, 5);
    // Five is above cMaxViews, so fCreateViews returns before it sets a count; the target itself
    // still exists.
    EXPECT_EQ(target->fViewCount(), 0u);

    // Unordered access (flags 21) adds one view per slice; multisampled targets view as such.
    target = new tRenderTarget(*mDevice, 8, 8, cTextureFormatR8G8B8A8, 0, 21);
    // Flags 21 are 5 + 16, and the 16 is what sets the unordered-access count to the slice count
    // of 1.
    EXPECT_EQ(target->fUnorderedAccessCount(), 1u);
    EXPECT_NE(target->fUnorderedAccessView(0), nullptr);
    target = new tRenderTarget(*mDevice, 8, 8, cTextureFormatR8G8B8A8, 4, 5);
    // The sample count of 4 reaches the texture's description, from which fCreateViews picks the
    // multisampled dimension.
    EXPECT_EQ(target->fView(0)->GetDesc().mViewDimension, D3d::cViewTexture2DMs);
    EXPECT_EQ(static_cast<const D3d::tTexture2D*>(target->fPlatformHandle()->fResource())
                  ->GetDesc()
                  .mSampleDesc.mCount,
              4u);

    // Releasing twice is harmless.
    target->fReleaseViews();
    // The first call has nulled the slots, so this one finds nothing to release.
    target->fReleaseViews();
    EXPECT_EQ(target->fViewCount(), 0u);
    EXPECT_EQ(target->fView(0), nullptr);
}

// Does not use the fixture, because the level has to be lowered before the device is created.
TEST(RenderTargetsAtLevel10, HaveNoUnorderedAccess)
{
    D3d::fResetMachine();
    D3d::fMachine().mBestLevel = D3d::cLevel10_0;
    {
        const tRefCounterPtr<tDevice> device(new tDevice());
        ASSERT_FALSE(device->fSupportsComputeShaders());
        const tRenderTargetPtr target(new tRenderTarget(*device, 8, 8, cTextureFormatR8G8B8A8, 0, 21));
        // The count comes from the flags alone, so it says 1 although the view could not be made.
        EXPECT_EQ(target->fUnorderedAccessCount(), 1u);
        EXPECT_EQ(target->fUnorderedAccessView(0), nullptr) << "unordered access needs level 11.0";
        EXPECT_NE(target->fView(0), nullptr);
    }
    // The inner block has already released the target and the device, so the reset does not happen
    // under them, and the lowered level does not reach later tests.
    D3d::fResetMachine();
}

// Shows that a debug name lives on the texture's resource: a fresh one reads "Unnamed", and a
// target without a resource reads "Null".
TEST_F(RenderTargets, NamesAndMissingTextures)
{
    const tRenderTargetPtr target(new tRenderTarget(*mDevice, 8, 8, cTextureFormatB8G8R8A8, 0, 5));
    EXPECT_FALSE(target->fIsTextureMissing());
    EXPECT_EQ(target->fDebugName(), "Unnamed");
    target->fSetDebugName("Scene colour");
    EXPECT_EQ(target->fDebugName(), "Scene colour");

    // Code 4 has no device format: the texture is missing, and so is any name.
    const tRenderTargetPtr missing(new tRenderTarget(*mDevice, 8, 8, 4, 0, 5));
    EXPECT_TRUE(missing->fIsTextureMissing());
    EXPECT_EQ(missing->fDebugName(), "Null");
    // The view count is 1 here, so the null comes from the empty slot and not from the range
    // check.
    EXPECT_EQ(missing->fView(0), nullptr);
}
} // namespace
} // namespace Ekr::Gfx
