// Texture creation, binding with a sampler, locking and the staging of levels, on the recording
// back end: the descriptions, views, samplers and calls the device receives.

#include "engine/gfx/textures/TextureHandles.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/gfx/device/tRecordingDeviceTest_test.hpp"
#include "engine/gfx/textures/TextureAccess.hpp"
#include "engine/gfx/textures/TextureFormats.hpp"
#include "engine/gfx/textures/tTextureStagingData.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace Ekr::Gfx
{
namespace
{
namespace D3d = Platform::D3d11;

// The handle gives its texture as a general resource, so the cast is needed to reach the 2D
// description. The resource must exist: call this only after a creation that is expected to
// succeed.
const D3d::tTexture2DDesc& fDesc(const tRefCounterPtr<tTexturePlatformHandle>& handle)
{
    return static_cast<const D3d::tTexture2D*>(handle->fResource())->GetDesc();
}

using TextureHandles = tRecordingDeviceTest;

// Each step replaces the handle and reads back the description that the device object holds, so
// the checks see what was sent to the device rather than the arguments. Array size 0 is used
// except where arrays themselves are tested.
TEST_F(TextureHandles, CreationFollowsRoleFormatBindingsAndUsage)
{
    // A 2 x 2 block-compressed texture is made 4 x 4.
    tRefCounterPtr<tTexturePlatformHandle> handle = fCreateTexture2D(
        *mDevice, 2, 2, 1, cTextureRoleOther, cTextureFormatBc1, false, cTextureBindSampled, 0, 0);
    ASSERT_NE(handle->fResource(), nullptr);
    EXPECT_EQ(fDesc(handle).mWidth, 4u);
    EXPECT_EQ(fDesc(handle).mHeight, 4u);
    EXPECT_EQ(fDesc(handle).mFormat, D3d::cFormatBc1Unorm);
    ASSERT_NE(handle->fView(), nullptr);
    // Array size 0 must give the plain view kind, not an array view of one slice.
    EXPECT_EQ(handle->fView()->GetDesc().mViewDimension, D3d::cViewTexture2D);

    // Role 9 with 5 mips: one mip, rendered into.
    handle = fCreateTexture2D(*mDevice, 64, 64, 5, cTextureRoleRenderTarget, cTextureFormatB8G8R8A8, false,
                              cTextureBindSampled, 0, 0);
    EXPECT_EQ(fDesc(handle).mMipLevels, 1u);
    // The caller passed just the sampled bit; the render-target flag comes from the role.
    EXPECT_EQ(fDesc(handle).mBindFlags, D3d::cBindShaderResource | D3d::cBindRenderTarget);

    // Bind flags 21: sampled render target with unordered access; 2 alone binds nothing and
    // has no view.
    handle = fCreateTexture2D(*mDevice, 8, 8, 1, cTextureRoleOther, cTextureFormatR8G8B8A8, false, 21, 0, 0);
    // 21 is 0x1 + 0x4 + 0x10, so the depth bit 0x8 is the one left out. The role is not the
    // render-target one here, which shows that the bit alone is enough.
    EXPECT_EQ(fDesc(handle).mBindFlags,
              D3d::cBindShaderResource | D3d::cBindRenderTarget | D3d::cBindUnorderedAccess);
    EXPECT_NE(handle->fView(), nullptr);
    handle = fCreateTexture2D(*mDevice, 8, 8, 1, cTextureRoleOther, cTextureFormatR8G8B8A8, false, 2, 0, 0);
    // The ignored bit must not make creation fail: the texture exists with no device flags, and
    // the view is skipped because the sampled bit is clear.
    EXPECT_NE(handle->fResource(), nullptr);
    EXPECT_EQ(fDesc(handle).mBindFlags, 0u);
    EXPECT_EQ(handle->fView(), nullptr);

    // Staging: no bindings, no view, read and write by the CPU; dynamic: written by the CPU.
    handle = fCreateTexture2D(*mDevice, 8, 8, 1, cTextureRoleOther, cTextureFormatB8G8R8A8, false,
                              cTextureBindSampled, cTextureUsageStaging, 0);
    EXPECT_EQ(fDesc(handle).mUsage, D3d::cUsageStaging);
    // The sampled bit was passed and must be dropped, both from the flags and as a reason for a
    // view.
    EXPECT_EQ(fDesc(handle).mBindFlags, 0u);
    EXPECT_EQ(fDesc(handle).mCpuAccessFlags, D3d::cCpuAccessRead | D3d::cCpuAccessWrite);
    EXPECT_EQ(handle->fView(), nullptr);
    handle = fCreateTexture2D(*mDevice, 8, 8, 1, cTextureRoleOther, cTextureFormatB8G8R8A8, false,
                              cTextureBindSampled, cTextureUsageDynamic, 0);
    EXPECT_EQ(fDesc(handle).mUsage, D3d::cUsageDynamic);
    EXPECT_EQ(fDesc(handle).mCpuAccessFlags, D3d::cCpuAccessWrite);

    // Two cubes: twelve slices viewed as a cube array of two; a depth texture is viewed in its
    // view format; four samples make a multisampled texture and view.
    handle = fCreateTexture2D(*mDevice, 8, 8, 1, cTextureRoleOther, cTextureFormatB8G8R8A8, true,
                              cTextureBindSampled, 0, 2);
    // 2 cubes x 6 faces.
    EXPECT_EQ(fDesc(handle).mArraySize, 12u);
    EXPECT_EQ(fDesc(handle).mMiscFlags, D3d::cMiscTextureCube);
    EXPECT_EQ(handle->fView()->GetDesc().mViewDimension, D3d::cViewTextureCubeArray);
    // The same two cubes are counted as cubes in the view, against 12 slices in the resource.
    EXPECT_EQ(handle->fView()->GetDesc().mArraySize, 2u);
    handle = fCreateTexture2D(*mDevice, 8, 8, 1, cTextureRoleOther, cTextureFormatDepth32, false, 9, 0, 3);
    // Bind flags 9 are 0x1 + 0x8, sampled and depth. The resource has to be typeless so that it
    // can be read as R32 float and still serve as a depth buffer; array size 3 makes the view an
    // array view.
    EXPECT_EQ(fDesc(handle).mFormat, D3d::cFormatR32Typeless);
    EXPECT_EQ(handle->fView()->GetDesc().mFormat, D3d::cFormatR32Float);
    EXPECT_EQ(handle->fView()->GetDesc().mViewDimension, D3d::cViewTexture2DArray);
    handle = fCreateTexture2D(*mDevice, 8, 8, 1, cTextureRoleRenderTarget, cTextureFormatB8G8R8A8, false,
                              cTextureBindSampled, 0, 0, 4);
    EXPECT_EQ(fDesc(handle).mSampleDesc.mCount, 4u);
    // The sample count decides before the array size does: with 4 samples and array size 0 the
    // view is the plain multisampled kind.
    EXPECT_EQ(handle->fView()->GetDesc().mViewDimension, D3d::cViewTexture2DMs);

    // An unknown format: the creation fails and the handle holds nothing.
    handle = fCreateTexture2D(*mDevice, 8, 8, 1, cTextureRoleOther, 4, false, cTextureBindSampled, 0, 0);
    // Code 4 translates to the unknown format. The handle itself is not null, which is why it can
    // be asked for its two empty members.
    EXPECT_EQ(handle->fResource(), nullptr);
    EXPECT_EQ(handle->fView(), nullptr);
}

// Binds with and without a handle, then runs one setting at a time through the filter choice. The
// checks read the sampler and view found at the slot afterwards, so they cover the path through
// the device as well.
TEST_F(TextureHandles, BindingBuildsTheSamplerFromTheSettings)
{
    // Looks the slot up when called and returns a copy of the description, so each use shows the
    // latest binding and stays valid after the next one.
    const auto sampler = [&](u32 slot) { return fBound().mPixel.mSamplers[slot]->GetDesc(); };
    // Without a handle: a point sampler and no view, on both stages.
    fBindToShader(*mDevice, nullptr, 3, 0, 0, 0, 0, 2.0f);
    ASSERT_TRUE(fBound().mPixel.mSamplers[3]);
    EXPECT_EQ(sampler(3).mFilter, D3d::cFilterMinMagMipPoint);
    EXPECT_EQ(sampler(3).mMaxLod, 0.0f);
    // The bias of 2 that was passed is not used, since a bias is applied only together with a
    // handle.
    EXPECT_EQ(sampler(3).mMipLodBias, 0.0f);
    EXPECT_FALSE(fBound().mPixel.mShaderResources[3]);
    EXPECT_TRUE(fBound().mVertex.mSamplers[3]);

    // The two textures differ in mip count alone, 5 against 1, so a different maximum LOD between
    // them comes from that count.
    const tRefCounterPtr<tTexturePlatformHandle> mips =
        fCreateTexture2D(*mDevice, 16, 16, 5, cTextureRoleOther, cTextureFormatB8G8R8A8, false, 1, 0, 0);
    const tRefCounterPtr<tTexturePlatformHandle> single =
        fCreateTexture2D(*mDevice, 16, 16, 1, cTextureRoleOther, cTextureFormatB8G8R8A8, false, 1, 0, 0);
    {
        // The bias argument replaces the dev variable's.
        tScopedDevVar bias("Renderer_Settings_MipLodBias", "2");
        // Address kinds 1 and 2 are clamp and mirror; 9 is no known kind and falls back to wrap.
        // The variable must still be in scope here, or the argument would have nothing to win
        // over.
        fBindToShader(*mDevice, mips.fGetRawPtr(), 0, 0, 1, 2, 9, 0.5f);
    }
    EXPECT_EQ(sampler(0).mFilter, D3d::cFilterAnisotropic);
    EXPECT_EQ(sampler(0).mMaxAnisotropy, 4u);
    // The largest float leaves the LOD unbounded, so the whole mip chain can be sampled; cases
    // without mips expect 0 instead.
    EXPECT_EQ(sampler(0).mMaxLod, std::numeric_limits<f32>::max());
    EXPECT_EQ(sampler(0).mMipLodBias, 0.5f);
    EXPECT_EQ(sampler(0).mAddressU, D3d::cAddressClamp);
    EXPECT_EQ(sampler(0).mAddressV, D3d::cAddressMirror);
    EXPECT_EQ(sampler(0).mAddressW, D3d::cAddressWrap);
    EXPECT_EQ(fBound().mPixel.mShaderResources[0].fGet(), mips->fView());
    EXPECT_EQ(fBound().mVertex.mShaderResources[0].fGet(), mips->fView());

    // One dev variable with its value, the handle and filter kind to bind, and the filter and
    // maximum LOD expected from them.
    struct tCase
    {
        const char* mName;
        const char* mVariable;
        const char* mValue;
        const tTexturePlatformHandle* mHandle;
        u32 mKind;
        u32 mFilter;
        f32 mMaxLod;
    };
    const f32 all = std::numeric_limits<f32>::max();
    const tCase cases[] = {
        {"anisotropy 1 gives trilinear", "Renderer_Settings_MaxAnisotropy", "1", mips.fGetRawPtr(), 0,
         D3d::cFilterMinMagMipLinear, all},
        {"one mip: linear without mips", "Renderer_Settings_MaxAnisotropy", "16", single.fGetRawPtr(), 0,
         D3d::cFilterMinMagMipLinear, 0.0f},
        {"kind 1: no mips", "Renderer_Settings_MaxAnisotropy", "4", mips.fGetRawPtr(), cFilterNoMips,
         D3d::cFilterAnisotropic, 0.0f},
        {"no mipmaps", "Renderer_Settings_NoMipmaps", "true", mips.fGetRawPtr(), 0, D3d::cFilterAnisotropic,
         0.0f},
        {"no filters: points", "Renderer_Settings_NoFilters", "true", mips.fGetRawPtr(), 0,
         D3d::cFilterMinMagMipPoint, 0.0f},
        {"kind 2: points", "Renderer_Settings_NoFilters", "false", mips.fGetRawPtr(), cFilterPoint,
         D3d::cFilterMinMagMipPoint, 0.0f},
    };
    for (const tCase& c : cases)
    {
        // Lives for one turn of the loop, so that each case is bound under its own setting.
        tScopedDevVar variable(c.mVariable, c.mValue);
        // The address kinds and the bias stay 0, leaving filter and LOD as the values under test.
        fBindToShader(*mDevice, c.mHandle, 1, c.mKind, 0, 0, 0, 0.0f);
        EXPECT_EQ(sampler(1).mFilter, c.mFilter) << c.mName;
        EXPECT_EQ(sampler(1).mMaxLod, c.mMaxLod) << c.mName;
    }

    // Beyond the sixteen slots nothing is bound.
    D3d::fClearRecordedCalls();
    fBindToShader(*mDevice, mips.fGetRawPtr(), 16, 0, 0, 0, 0, 0.0f);
    EXPECT_TRUE(D3d::fRecordedCalls().empty());
}

// Calls the two filling functions directly, without a bind, because the device limit is an
// argument there and can be set below the setting.
TEST_F(TextureHandles, SamplerFilterAndAddressFollowTheDeviceAndTheKinds)
{
    D3d::tSamplerDesc desc;
    {
        tScopedDevVar anisotropy("Renderer_Settings_MaxAnisotropy", "16");
        // A limit of 8 with 4 mips and filter kind 0. The setting asks for 16, and the smaller
        // number must win.
        fFillSamplerFilter(desc, 8, 4, 0);
    }
    EXPECT_EQ(desc.mFilter, D3d::cFilterAnisotropic);
    EXPECT_EQ(desc.mMaxAnisotropy, 8u) << "the device's limit";

    struct tAddressCase
    {
        u32 mU, mV, mW;
        u32 mModeU;
        f32 mBorder;
    };
    // Kinds 3 and 4 are both border addressing, with a border of 1 and of 0. The third case has
    // kind 3 on W alone: U still wraps, yet the border is 1, as one colour serves the whole
    // sampler. Kind 7 is unknown and wraps.
    for (const tAddressCase& c :
         {tAddressCase{3, 0, 0, D3d::cAddressBorder, 1.0f}, tAddressCase{4, 4, 4, D3d::cAddressBorder, 0.0f},
          tAddressCase{0, 0, 3, D3d::cAddressWrap, 1.0f}, tAddressCase{7, 1, 2, D3d::cAddressWrap, 0.0f}})
    {
        fFillSamplerAddress(desc, c.mU, c.mV, c.mW);
        EXPECT_EQ(desc.mAddressU, c.mModeU);
        for (const f32 channel : desc.mBorderColor)
        {
            // The four channels share one value, so alpha is 1 or 0 along with the colour.
            EXPECT_EQ(channel, c.mBorder) << c.mU << c.mV << c.mW;
        }
    }
}

TEST_F(TextureHandles, RowPitchesByFormat)
{
    struct tCase
    {
        u32 mWidth;
        u32 mFormat;
        u32 mPitch;
    };
    // Block formats count blocks of 4 texels, rounded up: width 5 in BC1 is 2 blocks of 8 bytes,
    // 16; width 7 in BC2 is 2 blocks of 16 bytes, 32. Other formats multiply by the texel size, as
    // 3 x 4 = 12 for two 16-bit floats. The last two formats have no pitch here and give 0.
    for (const tCase& c : {tCase{5, cTextureFormatBc1, 16}, tCase{1, cTextureFormatB8G8R8A8, 4},
                           tCase{7, cTextureFormatBc2, 32}, tCase{4, cTextureFormatBc3, 16},
                           tCase{3, cTextureFormatA8, 3}, tCase{3, cTextureFormatR16Uint, 6},
                           tCase{3, cTextureFormatR8G8, 6}, tCase{3, cTextureFormatR16G16Float, 12},
                           tCase{3, cTextureFormatR8G8B8A8, 0}, tCase{3, cTextureFormatDepth32, 0}})
    {
        EXPECT_EQ(fRowPitch(c.mWidth, c.mFormat), c.mPitch) << c.mWidth << " of " << c.mFormat;
    }
    EXPECT_EQ(fRoundUp(17, 16), 32u);
    EXPECT_EQ(fRoundUp(32, 16), 32u);
    // A step of 0 returns the number unchanged; rounding to a multiple of 0 would divide by zero.
    EXPECT_EQ(fRoundUp(5, 0), 5u);
}

// Locking is checked through the recorded map calls, whose numbers are the subresource, the map
// type and the flags. Refusals show as null data, which is what callers have to test.
TEST_F(TextureHandles, LocksMapOneSubresourceAsTheUsageAllows)
{
    const tRefCounterPtr<tTexturePlatformHandle> cube = fCreateTexture2D(
        *mDevice, 8, 8, 3, cTextureRoleOther, cTextureFormatB8G8R8A8, true, 1, cTextureUsageDynamic, 0);
    D3d::fClearRecordedCalls();
    // Face 2, mip 1: subresource 1 + 2 x 3, mapped discarding.
    const tLockedMip mapped = fLockTexture(*mDevice, cube.fGetRawPtr(), 2, 1, cTextureTypeCube, cLockDiscard);
    ASSERT_NE(mapped.mData, nullptr);
    // Mip 1 of an 8-wide texture is 4 texels wide, at 4 bytes each.
    EXPECT_EQ(mapped.mRowPitch, 16u);
    fUnlockTexture(*mDevice, cube.fGetRawPtr(), 2, 1, cTextureTypeCube);
    // Map type 4 is Direct3D's write-discard. The unlock must name the same subresource 7, so it
    // is given the same face, mip and type.
    EXPECT_EQ(fCalls("immediate.Map"), std::vector<std::string>{"immediate.Map 7 4 0"});
    EXPECT_EQ(fCalls("immediate.Unmap"), std::vector<std::string>{"immediate.Unmap 7"});

    // A volume type maps nothing; a default texture refuses a map; staging maps to read.
    D3d::fClearRecordedCalls();
    // The type argument decides, not the texture: this one could be mapped, and the refusal comes
    // before the device is called.
    EXPECT_EQ(fLockTexture(*mDevice, cube.fGetRawPtr(), 0, 0, 2, cLockDiscard).mData, nullptr);
    EXPECT_TRUE(fCalls("immediate.Map").empty());
    const tRefCounterPtr<tTexturePlatformHandle> plain =
        fCreateTexture2D(*mDevice, 8, 8, 1, cTextureRoleOther, cTextureFormatB8G8R8A8, false, 1, 0, 0);
    // Direct3D 11 does not map a texture of default usage when it was created without CPU access,
    // so the lock yields null data.
    EXPECT_EQ(fLockTexture(*mDevice, plain.fGetRawPtr(), 0, 0, cTextureType2D, cLockWrite).mData, nullptr);
    const tRefCounterPtr<tTexturePlatformHandle> staging = fCreateTexture2D(
        *mDevice, 8, 8, 1, cTextureRoleOther, cTextureFormatB8G8R8A8, false, 1, cTextureUsageStaging, 0);
    EXPECT_NE(fLockTexture(*mDevice, staging.fGetRawPtr(), 0, 0, cTextureType2D, cLockReadWrite).mData,
              nullptr);
    // Map type 3 is read and write. Looking at the last record alone makes it irrelevant whether
    // the refused map before it was recorded.
    EXPECT_EQ(fCalls("immediate.Map").back(), "immediate.Map 0 3 0");
    EXPECT_EQ(fLockTexture(*mDevice, nullptr, 0, 0, cTextureType2D, cLockReadWrite).mData, nullptr);
}

// Follows one level from its staging buffer to the texture's storage, then uploads levels
// directly. The texture has 9 mips because 256 halves to 1 in 8 steps.
TEST_F(TextureHandles, StagedLevelsUploadAndAreFreed)
{
    const tRefCounterPtr<tTexturePlatformHandle> texture =
        fCreateTexture2D(*mDevice, 256, 8, 9, cTextureRoleOther, cTextureFormatB8G8R8A8, false, 1, 0, 0);
    // Room for a single face, so face 1 must be refused below.
    tTextureStagingData staging(1);
    // Level 3 is 32 x 1: 128 bytes.
    u8* buffer = staging.fStagingBuffer(0, 3, 9, 128);
    ASSERT_NE(buffer, nullptr);
    // A repeated request must not hand out a new buffer, as bytes already written to the first
    // would be lost.
    EXPECT_EQ(staging.fStagingBuffer(0, 3, 9, 128), buffer) << "the same buffer twice";
    EXPECT_EQ(staging.fStagingBuffer(1, 0, 9, 128), nullptr) << "no second face";
    for (u32 i = 0; i < 128; ++i)
    {
        // A rising pattern, so that a shifted or shortened copy would show in the last byte.
        buffer[i] = static_cast<u8>(i);
    }
    D3d::fClearRecordedCalls();
    staging.fUploadStaged(*mDevice, *texture, cTextureFormatB8G8R8A8, 0, 3);
    // Subresource 3 as a whole, with a row pitch of 32 x 4 = 128 and, as there is one row, the
    // same size for the level.
    EXPECT_EQ(fCalls("immediate.UpdateSubresource"),
              std::vector<std::string>{"immediate.UpdateSubresource 3 whole 128 128"});
    EXPECT_EQ(staging.fExisting(0, 3), nullptr) << "freed after its upload";
    const std::vector<u8>& level = texture->fResource()->fStorage(3);
    // The last of the 128 bytes, which arrives only if the level was copied to its end.
    EXPECT_EQ(level[127], 127);

    // Level 8 of 256 wide is 1 texel: a pitch of 4. A level shorter than its rows is refused.
    D3d::fClearRecordedCalls();
    const u8 texel[4] = {1, 2, 3, 4};
    fUploadLevel(*mDevice, *texture, cTextureFormatB8G8R8A8, 0, 8, texel, 4);
    // Level 0 needs 8 rows of 256 x 4 = 1024 bytes and gets 4 bytes, so no second call may appear
    // in the list.
    fUploadLevel(*mDevice, *texture, cTextureFormatB8G8R8A8, 0, 0, texel, 4);
    EXPECT_EQ(fCalls("immediate.UpdateSubresource"),
              std::vector<std::string>{"immediate.UpdateSubresource 8 whole 4 4"});
}
} // namespace
} // namespace Ekr::Gfx
