// The engine's texture object on the recording back end, whose textures keep their texels in
// memory: placeholders, solid colours, loads, saves, recreation and copies.

#include "engine/gfx/textures/tPlatformTexture.hpp"

#include "engine/gfx/device/tRecordingDeviceTest_test.hpp"
#include "engine/gfx/textures/ColorPacking.hpp"
#include "engine/gfx/textures/TextureFormats.hpp"
#include "engine/gfx/textures/TextureHandles.hpp"
#include "platform/gfx/ImageFile.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace Ekr::Gfx
{
namespace
{
namespace D3d = Platform::D3d11;

// Every 32-bit texel of one subresource as the device holds it.
std::vector<u32> fTexelWords(tPlatformTexture& texture, u32 subresource)
{
    // Read as 32-bit words by copy, since the byte vector promises no alignment. Subresources
    // count the mips of slice 0 first, so a slice number serves as the argument only for a texture
    // of one mip.
    const std::vector<u8>& bytes = texture.fHandle()->fResource()->fStorage(subresource);
    std::vector<u32> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), words.size() * 4);
    return words;
}

// A PNG file of a 4 x 2 image whose texel i is the word i * 0x01020304.
std::vector<u8> fPngFile()
{
    D3d::ImageFile::tImage image;
    image.mWidth = 4;
    image.mHeight = 2;
    std::vector<u8> texels(32);
    for (u32 i = 0; i < 8; ++i)
    {
        // The four bytes of a word differ, so a load that swaps channels cannot pass: texel 5 is
        // 0x050A0F14. The largest factor is 7 and 7 * 4 = 28, so no byte carries into the next.
        const u32 word = i * 0x01020304u;
        std::memcpy(texels.data() + i * 4, &word, 4);
    }
    image.mSubresources.push_back(texels);
    std::vector<u8> bytes;
    std::string error;
    EXPECT_TRUE(D3d::ImageFile::fWrite(image, D3d::cImageFilePng, bytes, error)) << error;
    return bytes;
}

class tPlatformTextureTest : public tRecordingDeviceTest
{
protected:
    void SetUp() override
    {
        // The base sets up first and tears down last, so the hook is changed only while the base
        // fixture stands. The earlier hook is kept and put back, or fQuiet would go on swallowing
        // the log of later tests.
        tRecordingDeviceTest::SetUp();
        mPrevious = D3d::fSetLogHook(&fQuiet);
    }
    void TearDown() override
    {
        D3d::fSetLogHook(mPrevious);
        tRecordingDeviceTest::TearDown();
    }
    static void fQuiet(const char*) {}
    D3d::tLogHook mPrevious = nullptr;
};

TEST_F(tPlatformTextureTest, AMissingFileLeavesAPlaceholder)
{
    tPlatformTexturePtr normals(new tPlatformTexture());
    EXPECT_FALSE(normals->fLoadFromFile(*mDevice, tFilePathPtr("x:\\missing\\normal.png"), false, 0,
                                        cTextureRoleNormalMap));
    EXPECT_EQ(normals->fWidth(), 16u);
    EXPECT_EQ(normals->fHeight(), 16u);
    EXPECT_EQ(normals->fUsage(), cTextureUsageDynamic) << "written through a lock";
    // 16 x 16 is 256 texels. As A8R8G8B8 the word is alpha FF, red and green 7F (about the middle)
    // and blue FF: a normal pointing straight out.
    EXPECT_EQ(fTexelWords(*normals, 0), std::vector<u32>(256, 0xFF7F7FFFu));

    // A cube of another size: six white faces.
    tPlatformTexturePtr cube(new tPlatformTexture());
    const tPlatformTexture::tSize size{4, 4};
    EXPECT_FALSE(cube->fLoadFromFile(*mDevice, tFilePathPtr("x:\\missing\\sky.dds"), true, 0, 0, &size));
    EXPECT_EQ(cube->fType(), cTextureTypeCube);
    for (u32 face = 0; face < 6; ++face)
    {
        // The face number is the subresource number only because the placeholder has one mip. Role
        // 0 picks white over the flat normal.
        EXPECT_EQ(fTexelWords(*cube, face), std::vector<u32>(16, 0xFFFFFFFFu)) << "face " << face;
    }
}

TEST_F(tPlatformTextureTest, LoadsSavesAndReleases)
{
    const std::vector<u8> png = fPngFile();
    tPlatformTexturePtr texture(new tPlatformTexture());
    EXPECT_EQ(texture->fFormat(), cTextureFormatUnset);
    ASSERT_EQ(texture->fLoadFromMemory(*mDevice, png.data(), png.size(), cTextureUsageDefault), D3d::cOk);
    EXPECT_EQ(texture->fWidth(), 4u);
    EXPECT_EQ(texture->fHeight(), 2u);
    // The file brings one level, the texture has the whole chain: 4 x 2, 2 x 1, 1 x 1.
    EXPECT_EQ(texture->fMipCount(), 3u);
    EXPECT_EQ(texture->fFormat(), cTextureFormatB8G8R8A8);
    EXPECT_EQ(texture->fType(), cTextureType2D);
    EXPECT_NE(texture->fHandle()->fView(), nullptr);
    // Texel 5 is column 1 of row 1, so this also shows that the second row landed right behind the
    // first.
    EXPECT_EQ(fTexelWords(*texture, 0)[5], 5 * 0x01020304u);

    // Saved as PNG, the bytes read back as the first level.
    std::vector<u8> blob;
    ASSERT_EQ(texture->fSaveToMemory(*mDevice, blob, cTextureFilePng), D3d::cOk);
    D3d::ImageFile::tImage image;
    std::string error;
    ASSERT_TRUE(D3d::ImageFile::fRead(blob.data(), blob.size(), image, error)) << error;
    EXPECT_EQ(image.mSubresources[0], texture->fHandle()->fResource()->fStorage(0));
    // 7 is none of the three file kinds, so the save has to fail.
    EXPECT_NE(texture->fSaveToMemory(*mDevice, blob, 7), D3d::cOk);

    // In another format; a staging texture has no view; garbage is refused with nothing made.
    ASSERT_EQ(texture->fLoadFromMemory(*mDevice, png.data(), png.size(), cTextureUsageStaging,
                                       cTextureFormatR8G8B8A8),
              D3d::cOk);
    EXPECT_EQ(texture->fFormat(), cTextureFormatR8G8B8A8);
    EXPECT_EQ(texture->fHandle()->fView(), nullptr);
    const u8 garbage[16] = {};
    EXPECT_NE(texture->fLoadFromMemory(*mDevice, garbage, sizeof(garbage), 0), D3d::cOk);
    // The object still held the staging texture of the load before, so a failed load also lets go
    // of what was there.
    EXPECT_EQ(texture->fHandle(), nullptr);

    // Releasing an object that holds no texture is allowed, and leaves it with the unset
    // description.
    texture->fReleaseTexture();
    EXPECT_EQ(texture->fFormat(), cTextureFormatUnset);
    EXPECT_EQ(texture->fType(), tPlatformTexture::cTypeUnset);
    EXPECT_EQ(texture->fUsage(), tPlatformTexture::cUsageUnset);
}

TEST_F(tPlatformTextureTest, SolidColoursFillEverySlice)
{
    // Channels clamped to 0-1: (1, 0.5, 0, 2) is A8R8G8B8 0xFF FF 80 00.
    const tPlatformTexturePtr texture =
        fCreateSolidColorTexture(*mDevice, 3, 2, Math::tVec4f(1.0f, 0.5f, -1.0f, 2.0f), 3);
    EXPECT_EQ(texture->fUsage(), cTextureUsageDynamic);
    for (u32 slice = 0; slice < 3; ++slice)
    {
        // 0.5 * 255 = 127.5 rounds up to 0x80, -1 is held to 0 and the alpha of 2 to 0xFF. Each
        // slice has 3 * 2 = 6 texels.
        EXPECT_EQ(fTexelWords(*texture, slice), std::vector<u32>(6, 0xFFFF8000u)) << "slice " << slice;
    }
}

TEST_F(tPlatformTextureTest, RecreatingAndCopyingKeepTheTexels)
{
    // fLock and fUnlock here hide the base's and are not virtual: only calls through this type
    // change the flag, not those through a tPlatformTexture reference.
    tLockablePlatformTexture texture;
    ASSERT_TRUE(
        texture.fCreate(*mDevice, 4, 4, 2, cTextureFormatB8G8R8A8, cTextureType2D, cTextureUsageDynamic));
    const tLockedMip mapped = texture.fLock(0, 0);
    ASSERT_NE(mapped.mData, nullptr);
    EXPECT_TRUE(texture.fIsLocked());
    // 4 x 4 texels of 4 bytes, written as one run; this counts on mapped rows of 16 bytes with no
    // padding between them.
    for (u32 i = 0; i < 64; ++i)
    {
        mapped.mData[i] = static_cast<u8>(i + 1);
    }
    texture.fUnlock(0, 0);
    EXPECT_FALSE(texture.fIsLocked());
    // Taken by value, because fRecreate replaces the device texture whose storage it was read
    // from.
    const std::vector<u32> before = fTexelWords(texture, 0);
    texture.fRecreate(*mDevice);
    EXPECT_EQ(texture.fMipCount(), 1u);
    EXPECT_EQ(fTexelWords(texture, 0), before);

    // Into a smaller dynamic texture: made again at 4 x 4, then the rows copied.
    tPlatformTexture copy;
    ASSERT_TRUE(
        copy.fCreate(*mDevice, 2, 2, 1, cTextureFormatB8G8R8A8, cTextureType2D, cTextureUsageDynamic));
    // The copy already has a usage of its own, so the last argument is not consulted and it stays
    // dynamic.
    copy.fCopyFrom(*mDevice, texture, true, cTextureUsageOfOther);
    EXPECT_EQ(copy.fWidth(), 4u);
    EXPECT_EQ(copy.fUsage(), cTextureUsageDynamic);
    EXPECT_EQ(fTexelWords(copy, 0), before);

    // A GPU-only texture is copied by the device.
    tPlatformTexture gpu;
    ASSERT_TRUE(gpu.fCreate(*mDevice, 4, 4, 1, cTextureFormatB8G8R8A8, cTextureType2D, cTextureUsageDefault));
    // Forgets the calls made so far, so that the comparison below sees the copy's alone.
    D3d::fClearRecordedCalls();
    // With no resize the two must already agree, as CopyResource asks for equal size, format and
    // mip count. They do: fRecreate left the source with one mip, and the target was made with
    // one.
    gpu.fCopyFrom(*mDevice, texture, false, 0);
    EXPECT_EQ(fCalls("immediate.CopyResource"), std::vector<std::string>{"immediate.CopyResource set set"});
}

TEST(ColorPacking, PacksAndUnpacks)
{
    // From the top byte down: alpha 0.5 gives 0x80, red 0xFF, green 0, blue 0.2 * 255 = 51 = 0x33.
    EXPECT_EQ(fPackColor(Math::tVec4f(1.0f, 0.0f, 0.2f, 0.5f)), 0x80FF0033u);
    EXPECT_EQ(fPackColorBytes(0x11, 0x22, 0x33, 0x44), 0x44112233u);
    const Math::tVec4f colour = fUnpackColor(0x80FF0033u);
    EXPECT_FLOAT_EQ(colour.x, 1.0f);
    EXPECT_FLOAT_EQ(colour.z, 0.2f);
    // Not 0.5: packing to eight bits rounded it to 128, and 128 / 255 is about 0.502.
    EXPECT_FLOAT_EQ(colour.w, 128.0f / 255.0f);
    u8 r = 0, g = 0, b = 0, a = 0;
    fUnpackColorBytes(0x44112233u, r, g, b, a);
    EXPECT_EQ(r, 0x11);
    EXPECT_EQ(a, 0x44);
    // The first channel fills the low 16 bits and the second the high ones: 0.5 * 65535 = 32767.5
    // rounds to 0x8000.
    EXPECT_EQ(fPackTwoChannels(1.0f, 0.5f), 0x8000FFFFu);

    // Halves: exact values, rounding to nearest even, overflow to infinity, subnormals.
    struct tCase
    {
        f32 mValue;
        u16 mHalf;
    };
    // 65504 is the largest finite half, and 65520, halfway to the next step, already becomes
    // infinity. 1 + 1/2048 lies midway between two halves and goes to the even one, 1.
    for (const tCase& c : {tCase{1.0f, 0x3C00}, tCase{-2.0f, 0xC000}, tCase{65504.0f, 0x7BFF},
                           tCase{65520.0f, 0x7C00}, tCase{0.1f, 0x2E66}, tCase{5.9604645e-8f, 0x0001},
                           tCase{1.0f + 1.0f / 2048.0f, 0x3C00}, tCase{0.0f, 0x0000}})
    {
        EXPECT_EQ(fFloatToHalf(c.mValue), c.mHalf) << c.mValue;
    }
    EXPECT_EQ(fHalfToFloat(0x0001), 5.9604645e-8f);
    EXPECT_EQ(fHalfToFloat(0xC000), -2.0f);
    // Both values are exact as halves, so the round trip may be compared without a tolerance.
    const Math::tVec2f pair = fUnpackHalf2(fPackHalf2(0.5f, -3.0f));
    EXPECT_EQ(pair.x, 0.5f);
    EXPECT_EQ(pair.y, -3.0f);
}
} // namespace
} // namespace Ekr::Gfx
