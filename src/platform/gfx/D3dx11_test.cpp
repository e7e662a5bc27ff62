// The texture loader and saver on the recording back end, whose textures keep their texels in
// memory: what a file becomes under the load information, and what a texture is saved as.

#include "platform/gfx/D3dx11.hpp"

#include "platform/file/FileSystem.hpp"
#include "platform/gfx/BoundState.hpp"
#include "platform/gfx/RecordingTestDevice_test.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace Platform
{
namespace D3d11
{
namespace
{
// Failing loads are expected in these tests, so the fixture swaps the log hook for one that drops
// its text and puts the old one back afterwards. A test usually goes from fImage to fFile to
// fLoad: known texels, the same texels as file bytes, then the texture made from them.
class D3dx11 : public tRecordingTestDevice
{
protected:
    void SetUp() override
    {
        tRecordingTestDevice::SetUp();
        // The hook that was set before is kept, because TearDown must hand it back for whatever
        // test runs next in the process.
        mPrevious = fSetLogHook(&fQuiet);
    }
    void TearDown() override
    {
        fSetLogHook(mPrevious);
        tRecordingTestDevice::TearDown();
    }

    // A 4 x 2 image of distinct texels as a file of the kind.
    static ImageFile::tImage fImage()
    {
        ImageFile::tImage image;
        image.mWidth = 4;
        image.mHeight = 2;
        std::vector<std::uint8_t> texels;
        for (std::uint32_t i = 0; i < 8; ++i)
        {
            // Bytes are blue, green, red, alpha. Texel 0 is 0, 1, 250, 255 and texel 7 is 210, 36,
            // 110, 248, so nothing wraps. Each channel changes by its own step, which makes
            // swapped channels, rows or texels show up as a mismatch.
            texels.insert(texels.end(),
                          {static_cast<std::uint8_t>(i * 30), static_cast<std::uint8_t>(i * 5 + 1),
                           static_cast<std::uint8_t>(250 - i * 20), static_cast<std::uint8_t>(255 - i)});
        }
        image.mSubresources.push_back(texels);
        return image;
    }
    static std::vector<std::uint8_t> fFile(const ImageFile::tImage& image, std::uint32_t kind)
    {
        std::vector<std::uint8_t> bytes;
        std::string error;
        // EXPECT does not stop the test, so after a failed write the caller still gets whatever
        // bytes there are and the load that follows fails as well.
        EXPECT_TRUE(ImageFile::fWrite(image, kind, bytes, error)) << error;
        return bytes;
    }
    tRef<tTexture2D> fLoad(const std::vector<std::uint8_t>& file, const tImageLoadInfo* info = nullptr)
    {
        tTexture2D* texture = nullptr;
        // The result code is dropped. A failed load makes nothing and the pointer starts null, so
        // callers see failure as an empty reference and must test it before they use it.
        D3DX11CreateTextureFromMemory(mDevice.fGet(), file.data(), file.size(), info, &texture);
        return tRef<tTexture2D>::fAdopt(texture);
    }

    static void fQuiet(const char*) {}

    tLogHook mPrevious = nullptr;
};

TEST_F(D3dx11, AFileBecomesASampledTextureWithAFullChainOfMips)
{
    const ImageFile::tImage image = fImage();
    for (const std::uint32_t kind : {cImageFilePng, cImageFileBmp, cImageFileDds})
    {
        SCOPED_TRACE(kind);
        const tRef<tTexture2D> texture = fLoad(fFile(image, kind));
        ASSERT_TRUE(texture);
        const tTexture2DDesc& desc = texture->GetDesc();
        EXPECT_EQ(desc.mWidth, 4u);
        EXPECT_EQ(desc.mHeight, 2u);
        // 4 x 2, 2 x 1 and 1 x 1. The file holds one level, and the other two come from the mip
        // filter.
        EXPECT_EQ(desc.mMipLevels, 3u);
        EXPECT_EQ(desc.mFormat, cFormatB8G8R8A8Unorm);
        EXPECT_EQ(desc.mUsage, cUsageDefault);
        EXPECT_EQ(desc.mBindFlags, cBindShaderResource);
        // The top level must be byte for byte what went in, alpha included, for all three kinds of
        // file.
        EXPECT_EQ(texture->fStorage(0), image.mSubresources[0]);
        // Mip 1 (2 x 1): texel 0 is the rounded mean of texels 0, 1, 4 and 5.
        const std::vector<std::uint8_t>& top = image.mSubresources[0];
        // A row is 16 bytes, so texels 4 and 5 start at bytes 16 and 20. In blue that is (0 + 30 +
        // 120 + 150 + 2) / 4 = 75; the 2 makes the division round to nearest.
        EXPECT_EQ(texture->fStorage(1)[0], (top[0] + top[4] + top[16] + top[20] + 2) / 4);
    }
}

TEST_F(D3dx11, TheLoadInformationDecides)
{
    const std::vector<std::uint8_t> png = fFile(fImage(), cImageFilePng);
    tImageLoadInfo staging;
    staging.mUsage = cUsageStaging;
    // Without this the default would build the full chain of three.
    staging.mMipLevels = 1;
    tRef<tTexture2D> texture = fLoad(png, &staging);
    ASSERT_TRUE(texture);
    // Bind and CPU access flags were left at their defaults, so the loader has to derive them from
    // the usage: a staging texture binds nowhere and is open to the CPU both ways.
    EXPECT_EQ(texture->GetDesc().mBindFlags, 0u);
    EXPECT_EQ(texture->GetDesc().mCpuAccessFlags, cCpuAccessRead | cCpuAccessWrite);
    EXPECT_EQ(texture->GetDesc().mMipLevels, 1u);

    tImageLoadInfo larger;
    larger.mWidth = 8;
    larger.mHeight = 4;
    larger.mFilter = cD3dxFilterLinear;
    texture = fLoad(png, &larger);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->GetDesc().mWidth, 8u);
    EXPECT_EQ(texture->GetDesc().mHeight, 4u);
    // The chain follows the scaled size, not the file's: 8 x 4, 4 x 2, 2 x 1, 1 x 1.
    EXPECT_EQ(texture->GetDesc().mMipLevels, 4u);

    tImageLoadInfo swapped;
    swapped.mFormat = cFormatR8G8B8A8Unorm;
    texture = fLoad(png, &swapped);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->GetDesc().mFormat, cFormatR8G8B8A8Unorm);
    // Byte 0 of texel 0 was blue (0) in the file's order and is now red, which fImage keeps at
    // byte 2 (250).
    EXPECT_EQ(texture->fStorage(0)[0], fImage().mSubresources[0][2]) << "red first";

    // A BC1 file keeps its blocks by default, and becomes texels when B8G8R8A8 is asked for.
    ImageFile::tImage blocks;
    blocks.mWidth = 4;
    blocks.mHeight = 4;
    blocks.mFormat = cFormatBc1Unorm;
    // One 8-byte block: two little-endian 5:6:5 colours, both 0xF800 (full red), then four bytes
    // of indices. Every index is 0, so all 16 texels take the first colour.
    blocks.mSubresources.push_back({0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0});
    const std::vector<std::uint8_t> dds = fFile(blocks, cImageFileDds);
    texture = fLoad(dds);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->GetDesc().mFormat, cFormatBc1Unorm);
    // One level only, although mips were left at the default: blocks cannot be filtered, so no
    // chain is made from them.
    EXPECT_EQ(texture->GetDesc().mMipLevels, 1u);
    tImageLoadInfo texels;
    texels.mFormat = cFormatB8G8R8A8Unorm;
    texture = fLoad(dds, &texels);
    ASSERT_TRUE(texture);
    const std::vector<std::uint8_t> red = {0, 0, 255, 255};
    EXPECT_EQ(std::vector<std::uint8_t>(texture->fStorage(0).begin(), texture->fStorage(0).begin() + 4), red);
    // Blocks cannot be scaled, nor texels made into blocks.
    EXPECT_FALSE(fLoad(dds, &larger));
    tImageLoadInfo toBlocks;
    toBlocks.mFormat = cFormatBc3Unorm;
    EXPECT_FALSE(fLoad(png, &toBlocks));

    // A view holds the texture it was made with.
    tShaderResourceView* view = nullptr;
    ASSERT_EQ(
        D3DX11CreateShaderResourceViewFromMemory(mDevice.fGet(), png.data(), png.size(), nullptr, &view),
        cOk);
    EXPECT_EQ(static_cast<tTexture2D*>(view->GetResource())->GetDesc().mWidth, 4u);
    view->Release();
}

TEST_F(D3dx11, SavedTexturesLoadAgain)
{
    const ImageFile::tImage image = fImage();
    tTexture2DDesc desc;
    desc.mWidth = 4;
    desc.mHeight = 2;
    desc.mFormat = cFormatB8G8R8A8Unorm;
    desc.mBindFlags = cBindShaderResource;
    // 16 bytes from row to row (4 texels of 4 bytes) and 32 for the whole 4 x 2 level.
    const tSubresourceData initial{image.mSubresources[0].data(), 16, 32};
    tTexture2D* made = nullptr;
    ASSERT_EQ(mDevice->CreateTexture2D(desc, &initial, &made), cOk);
    const tRef<tTexture2D> texture = tRef<tTexture2D>::fAdopt(made);

    for (const std::uint32_t kind : {cImageFilePng, cImageFileBmp, cImageFileDds})
    {
        SCOPED_TRACE(kind);
        std::vector<std::uint8_t> blob;
        ASSERT_EQ(D3DX11SaveTextureToMemory(mContext.fGet(), texture.fGet(), kind, &blob), cOk);
        ImageFile::tImage read;
        std::string error;
        ASSERT_TRUE(ImageFile::fRead(blob.data(), blob.size(), read, error)) << error;
        EXPECT_EQ(read.mSubresources[0], image.mSubresources[0]);
    }

    // An opaque save keeps the colours and writes every alpha as 255 (the texels' are 255 - i).
    {
        std::vector<std::uint8_t> blob;
        ASSERT_EQ(D3DX11SaveTextureToMemory(mContext.fGet(), texture.fGet(), cImageFilePng, &blob, true),
                  cOk);
        ImageFile::tImage read;
        std::string error;
        ASSERT_TRUE(ImageFile::fRead(blob.data(), blob.size(), read, error)) << error;
        std::vector<std::uint8_t> opaque = image.mSubresources[0];
        // Alpha is the last byte of each texel, so the walk starts at 3 and goes in steps of 4.
        for (std::size_t i = 3; i < opaque.size(); i += 4)
        {
            opaque[i] = 255;
        }
        EXPECT_EQ(read.mSubresources[0], opaque);
    }

    // Through a file on a drive of the test's own, and back.
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / ("d3dx11_" + std::to_string(::getpid()));
    // The process id in the folder's name keeps test runs going on at the same time out of each
    // other's files.
    std::filesystem::create_directories(folder);
    fSetDriveFolder('x', folder.string());
    EXPECT_EQ(D3DX11SaveTextureToFile(mContext.fGet(), texture.fGet(), cImageFilePng, "x:\\saved.png"), cOk);
    tTexture2D* loaded = nullptr;
    EXPECT_EQ(D3DX11CreateTextureFromFile(mDevice.fGet(), "x:\\saved.png", nullptr, &loaded), cOk);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->fStorage(0), image.mSubresources[0]);
    loaded->Release();
    // The pointer still holds the released texture's address here, so the null checked next can
    // only have been written by the failing call itself.
    EXPECT_NE(D3DX11CreateTextureFromFile(mDevice.fGet(), "x:\\missing.png", nullptr, &loaded), cOk);
    EXPECT_EQ(loaded, nullptr);
    fSetDriveFolder('x', "");
    std::filesystem::remove_all(folder);

    // Nothing can be read through a deferred context, nor saved from a multisampled texture.
    tDeviceContext* deferred = nullptr;
    ASSERT_EQ(mDevice->CreateDeferredContext(0, &deferred), cOk);
    std::vector<std::uint8_t> blob;
    EXPECT_NE(D3DX11SaveTextureToMemory(deferred, texture.fGet(), cImageFilePng, &blob), cOk);
    deferred->Release();
    // The description is used again with four samples and no initial data. Overwriting `made`
    // loses nothing, since `texture` owns the first texture's reference.
    desc.mSampleDesc.mCount = 4;
    desc.mBindFlags = cBindRenderTarget;
    ASSERT_EQ(mDevice->CreateTexture2D(desc, nullptr, &made), cOk);
    EXPECT_NE(D3DX11SaveTextureToMemory(mContext.fGet(), made, cImageFilePng, &blob), cOk);
    made->Release();
}
} // namespace
} // namespace D3d11
} // namespace Platform
