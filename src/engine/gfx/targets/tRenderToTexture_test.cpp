// Render-target sets on the recording back end: what each kind of set holds, what applying and
// resolving bind and call, and the sets that end up empty.

#include "engine/gfx/targets/tRenderToTexture.hpp"

#include "engine/gfx/device/tRecordingDeviceTest_test.hpp"
#include "engine/gfx/targets/tTestScreen_test.hpp"
#include "engine/gfx/textures/TextureFormats.hpp"
#include "engine/gfx/textures/TextureHandles.hpp"

#include <gtest/gtest.h>

namespace Ekr::Gfx
{
namespace
{
namespace D3d = Platform::D3d11;

using RenderTargetSets = tRecordingDeviceTest;

TEST_F(RenderTargetSets, KindsOfSets)
{
    // Depth only: texture 0 is the sampled depth texture of four slices.
    tRenderToTexture::tPtr set =
        tRenderToTexture::fCreateDepthOnly(*mDevice, 32, 32, cTextureFormatDepth32, 4);
    ASSERT_NE(set->fDepthTarget(), nullptr);
    EXPECT_EQ(set->fColorTargetCount(), 0u);
    EXPECT_EQ(set->fDepthTarget()->fViewCount(), 4u);
    EXPECT_EQ(set->fTexture(0).fPlatformHandle(), set->fDepthTarget()->fPlatformHandle());
    EXPECT_NE(set->fTexture(0).fPlatformHandle()->fView(), nullptr);

    // Two colours and a depth target of its own.
    const u32 formats[] = {cTextureFormatR8G8B8A8, cTextureFormatR16G16B16A16Float};
    set = tRenderToTexture::fCreateColorAndDepth(*mDevice, 32, 16, formats, 2, cTextureFormatDepth24Stencil8,
                                                 0, 0, false);
    ASSERT_EQ(set->fColorTargetCount(), 2u);
    ASSERT_NE(set->fDepthTarget(), nullptr);
    EXPECT_EQ(set->fDepthTarget()->fIsDepth(), 8u);
    for (u32 i = 0; i < 2; ++i)
    {
        EXPECT_EQ(set->fColorTarget(i)->fPlatformHandle(), set->fTexture(i).fPlatformHandle());
        EXPECT_EQ(set->fColorTarget(i)->fWidth(), 32u);
    }

    // Multisampled: the targets have textures of their own, the references sampled ones.
    set = tRenderToTexture::fCreateColorAndDepth(*mDevice, 16, 16, formats, 1, cTextureFormatDepth32, 4, 0,
                                                 false);
    ASSERT_EQ(set->fColorTargetCount(), 1u);
    EXPECT_NE(set->fColorTarget(0)->fPlatformHandle(), set->fTexture(0).fPlatformHandle());
    EXPECT_EQ(set->fColorTarget(0)->fSampleCount(), 4u);

    // A shared depth target of another size, or without a texture, empties the set; five
    // colour formats are refused.
    const tRenderTargetPtr depth(new tRenderTarget(*mDevice, 64, 64, cTextureFormatDepth32, 0, 8));
    set = tRenderToTexture::fCreateColorSharedDepth(*mDevice, 32, 32, formats, 2, depth.fGetRawPtr(), 0, 0,
                                                    false);
    EXPECT_EQ(set->fColorTargetCount(), 0u);
    EXPECT_EQ(set->fDepthTarget(), nullptr);
    EXPECT_EQ(set->fTexture(0).fPlatformHandle(), nullptr);
    set = tRenderToTexture::fCreateSingleColor(*mDevice, 64, 64, cTextureFormatR8G8B8A8, depth.fGetRawPtr(),
                                               0, 0, false);
    EXPECT_EQ(set->fColorTargetCount(), 1u);
    EXPECT_EQ(set->fDepthTarget(), depth.fGetRawPtr());
    const tRenderTargetPtr broken(new tRenderTarget(*mDevice, 64, 64, 4, 0, 8));
    set = tRenderToTexture::fCreateFromDepth(64, 64, broken.fGetRawPtr(), 0);
    EXPECT_EQ(set->fDepthTarget(), nullptr);
    const u32 five[] = {6, 6, 6, 6, 6};
    set = tRenderToTexture::fCreateColorAndDepth(*mDevice, 8, 8, five, 5, cTextureFormatDepth32, 0, 0, false);
    EXPECT_EQ(set->fColorTargetCount(), 0u);
    EXPECT_EQ(set->fDepthTarget(), nullptr);

    // Over an existing colour target: its size and texture.
    const tRenderTargetPtr colour(new tRenderTarget(*mDevice, 24, 12, cTextureFormatB8G8R8A8, 0, 5));
    set = tRenderToTexture::fCreateFromColor(colour.fGetRawPtr(), nullptr, 0);
    EXPECT_EQ(set->fWidth(), 24u);
    EXPECT_EQ(set->fHeight(), 12u);
    EXPECT_EQ(set->fTexture(0).fPlatformHandle(), colour->fPlatformHandle());
}

TEST_F(RenderTargetSets, ApplyingBindsTheViewsAndTheCurrentSet)
{
    tTestScreen screen(*mDevice);
    const u32 formats[] = {cTextureFormatR8G8B8A8, cTextureFormatR8G8B8A8};
    const tRenderToTexture::tPtr set = tRenderToTexture::fCreateColorAndDepth(
        *mDevice, 16, 16, formats, 2, cTextureFormatDepth32, 0, 2, false);
    set->fApply(screen, 1, true);
    EXPECT_EQ(fBound().mRenderTargets[0].fGet(), set->fColorTarget(0)->fView(1));
    EXPECT_EQ(fBound().mRenderTargets[1].fGet(), set->fColorTarget(1)->fView(1));
    EXPECT_EQ(fBound().mDepthTarget.fGet(), set->fDepthTarget()->fReadOnlyView(0));
    EXPECT_EQ(screen.fCurrentRenderTargetSet(), set.fGetRawPtr());
    const s32 count = set->fRefCount();
    set->fApply(screen, 0, false);
    EXPECT_EQ(set->fRefCount(), count) << "the current set is not taken again";
    EXPECT_EQ(fBound().mDepthTarget.fGet(), set->fDepthTarget()->fView(0));

    // One depth slice: a null colour view and that slice's depth view.
    const tRenderToTexture::tPtr shadows =
        tRenderToTexture::fCreateDepthOnly(*mDevice, 16, 16, cTextureFormatDepth32, 4);
    shadows->fApplySingle(screen, 2);
    EXPECT_FALSE(fBound().mRenderTargets[0]);
    ASSERT_TRUE(fBound().mDepthTarget);
    EXPECT_EQ(fBound().mDepthTarget->GetDesc().mFirstArraySlice, 2u);
    EXPECT_EQ(screen.fCurrentRenderTargetSet(), shadows.fGetRawPtr());
    EXPECT_EQ(set->fRefCount(), count - 1) << "the screen let go of the set before";

    // A viewport of fractions, in whole pixels.
    D3d::fClearRecordedCalls();
    set->fSetViewport(screen, 0.25f, 0.0f, 0.75f, 0.5f);
    EXPECT_EQ(fCalls("immediate.RSSetViewports"),
              std::vector<std::string>{"immediate.RSSetViewports 1 4,0,8,8,0,1"});
}

TEST_F(RenderTargetSets, ResolvingReachesOnlyOtherTextures)
{
    tTestScreen screen(*mDevice);
    const u32 formats[] = {cTextureFormatR8G8B8A8};
    const tRenderToTexture::tPtr plain = tRenderToTexture::fCreateColorAndDepth(
        *mDevice, 16, 16, formats, 1, cTextureFormatDepth32, 0, 0, false);
    plain->fApply(screen, 0, false);
    D3d::fClearRecordedCalls();
    // Into its own texture: the source is the destination, nothing to resolve.
    plain->fResolveTo(screen, nullptr, 0);
    EXPECT_TRUE(fCalls("immediate.ResolveSubresource").empty());
    EXPECT_EQ(screen.fCurrentRenderTargetSet(), nullptr);

    // Multisampled into slice 1 of a two-slice texture of three mips: subresource 3.
    const tRenderToTexture::tPtr many = tRenderToTexture::fCreateColorAndDepth(
        *mDevice, 16, 16, formats, 1, cTextureFormatDepth32, 4, 0, false);
    const tRefCounterPtr<tTexturePlatformHandle> array =
        fCreateTexture2D(*mDevice, 16, 16, 3, cTextureRoleOther, cTextureFormatR8G8B8A8, false, 5, 0, 2);
    many->fResolveTo(screen, array.fGetRawPtr(), 1);
    many->fResolveTo(screen, nullptr, 0);
    EXPECT_EQ(fCalls("immediate.ResolveSubresource"),
              (std::vector<std::string>{"immediate.ResolveSubresource set 3 set 0 28",
                                        "immediate.ResolveSubresource set 0 set 0 28"}));
}
TEST_F(RenderTargetSets, ComputeBindingAndUnbinding)
{
    tTestScreen screen(*mDevice);
    const u32 formats[] = {cTextureFormatR8G8B8A8};
    const tRenderToTexture::tPtr set = tRenderToTexture::fCreateColorAndDepth(
        *mDevice, 16, 16, formats, 1, cTextureFormatDepth32, 0, 0, true);
    ASSERT_GT(set->fColorTarget(0)->fUnorderedAccessCount(), 0u);
    D3d::tView* const uav = set->fColorTarget(0)->fUnorderedAccessView(0);
    ASSERT_NE(uav, nullptr);

    // Never drawn into, yet current once bound for compute.
    set->fApplyCompute(screen, 0);
    EXPECT_EQ(fBound().mUnorderedAccess[0].fGet(), uav);
    EXPECT_EQ(screen.fCurrentRenderTargetSet(), set.fGetRawPtr());

    set->fApply(screen, 0, false);
    set->fUnbindTargets(screen);
    EXPECT_FALSE(fBound().mRenderTargets[0]);
    EXPECT_FALSE(fBound().mDepthTarget);
    EXPECT_EQ(screen.fCurrentRenderTargetSet(), set.fGetRawPtr());
    set->fUnbindCompute(screen);
    EXPECT_FALSE(fBound().mUnorderedAccess[0]);

    // Not multisampled: its own textures are left as they are.
    D3d::fClearRecordedCalls();
    set->fResolve(screen, 0);
    EXPECT_TRUE(fCalls("immediate.ResolveSubresource").empty());
}
} // namespace
} // namespace Ekr::Gfx
