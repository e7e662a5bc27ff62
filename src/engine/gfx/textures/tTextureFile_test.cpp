// Texture files: the header checks, the device texture a loaded file makes (whole or streamed),
// the sampler its usage implies, and the names and settings lines that pick usage and format.

#include "engine/gfx/textures/tTextureFile.hpp"

#include "engine/base/alloc/tAllocStamp.hpp"
#include "engine/base/debug/tLogCapture.hpp"
#include "engine/gfx/device/tDeviceFileTest_test.hpp"
#include "engine/gfx/device/tRecordingDeviceTest_test.hpp"
#include "engine/gfx/textures/TextureFormats.hpp"
#include "platform/gfx/D3d11.hpp"
#include "texc/TextureWriter.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>

namespace Ekr::Gfx
{
namespace
{
namespace D3d = Platform::D3d11;

// A texture of `images` images, each with a full list of mips of the format, every byte of
// image i mip j holding i * 16 + j.
Tools::tTextureSource fSource(u32 type, u32 semantic, u32 format, u32 width, u32 height, u32 mips, u32 images)
{
    Tools::tTextureSource source;
    source.mType = type;
    source.mSemantic = semantic;
    source.mFormat = format;
    source.mWidth = width;
    source.mHeight = height;
    source.mMipCount = mips;
    source.mIsAtlas = images > 1 && type == 0;
    source.mImages.resize(images);
    for (u32 i = 0; i < images; ++i)
    {
        for (u32 j = 0; j < mips; ++j)
        {
            source.mImages[i].emplace_back(fTextureMipBytes(format, width, height, j),
                                           static_cast<u8>(i * 16 + j));
        }
    }
    return source;
}

class TextureFiles : public tDeviceFileTest<tRecordingDeviceTest>
{
protected:
    void SetUp() override
    {
        tDeviceFileTest::SetUp();
        fRegisterTextureFileClasses();
    }
    void TearDown() override
    {
        fSetTextureDetail(0);
        tDeviceFileTest::TearDown();
    }

    // Loads an image in place as the standard loader would hand it over, and runs the hook.
    lip::tTextureFile* fLoadWhole(const std::vector<u8>& bytes)
    {
        return fPlaceFile<lip::tTextureFile>(bytes, Rtti::FixedId::tTextureFile, lip::cTextureFileVersion,
                                             [](lip::tTextureFile& file, u64 size)
                                             { return fOnTextureFileLoaded(file, nullptr, size); });
    }

    // Writes the file, loads it through the depot and pumps until the load ended; `pass` sees
    // the file after every pump.
    template <typename tPass>
    tResourcePtr fLoad(const char* name, const std::vector<u8>& bytes, tPass pass)
    {
        return fLoadFile<lip::tTextureFile>(Rtti::FixedId::tTextureFile, name, bytes, pass);
    }

    static const D3d::tTexture2DDesc& fDesc(const tTexturePlatformHandle* handle)
    {
        return static_cast<D3d::tTexture2D*>(handle->fResource())->GetDesc();
    }
};

TEST_F(TextureFiles, CubeFacesUploadIntoTheirSubresources)
{
    const u32 mips = 3;
    lip::tTextureFile* file = fLoadWhole(Tools::fWriteTextureFile(fSource(1, 6, 0, 4, 4, mips, 6)));
    ASSERT_NE(file, nullptr);
    const tTexturePlatformHandle* handle = fTextureFileHandle(*file);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(fDesc(handle).mArraySize, 6u);
    EXPECT_NE(fDesc(handle).mMiscFlags & D3d::cMiscTextureCube, 0u);
    std::set<std::string> uploads;
    for (const std::string& call : fCalls("immediate.UpdateSubresource "))
    {
        uploads.insert(call.substr(0, call.find(" whole")));
    }
    std::set<std::string> expected;
    for (u32 face = 0; face < 6; ++face)
    {
        for (u32 mip = 0; mip < mips; ++mip)
        {
            expected.insert("immediate.UpdateSubresource " + std::to_string(mip + face * mips));
        }
    }
    EXPECT_EQ(uploads, expected);
    for (const lip::tTextureSurfacePointer& mip : file->mImages[5].mMipMapBuffers)
    {
        EXPECT_EQ(mip.mState, lip::cSurfaceResident);
    }
    fOnFileUnloaded(*file);
    EXPECT_EQ(fTextureFileHandle(*file), nullptr);
    EXPECT_EQ(file->mImages[0].mMipMapBuffers[0].mState, lip::cSurfaceNotLoaded);
    fUnloadInPlaceFile(file->base, mPins);
}

TEST_F(TextureFiles, UsageShapesTheDeviceTextureAndItsSampler)
{
    // A 2 x 2 block-compressed texture is made 4 x 4.
    lip::tTextureFile* small = fLoadWhole(Tools::fWriteTextureFile(fSource(0, 0, 1, 2, 2, 2, 1)));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(fDesc(fTextureFileHandle(*small)).mWidth, 4u);
    EXPECT_EQ(fDesc(fTextureFileHandle(*small)).mHeight, 4u);
    fOnFileUnloaded(*small);
    fUnloadInPlaceFile(small->base, mPins);

    // Letter x: a one-mip render target that receives no pixels.
    D3d::fClearRecordedCalls();
    Tools::tTextureSource target = fSource(0, 9, 0, 8, 8, 1, 1);
    target.mImages[0][0].clear();
    lip::tTextureFile* rt = fLoadWhole(Tools::fWriteTextureFile(target));
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(fDesc(fTextureFileHandle(*rt)).mMipLevels, 1u);
    EXPECT_NE(fDesc(fTextureFileHandle(*rt)).mBindFlags & D3d::cBindRenderTarget, 0u);
    EXPECT_TRUE(fCalls("immediate.UpdateSubresource").empty());
    fOnFileUnloaded(*rt);
    fUnloadInPlaceFile(rt->base, mPins);

    // Letter g: point sampling, clamped, never dropped; an ordinary texture drops by the detail.
    fSetTextureDetail(3);
    lip::tTextureFile* lookup = fLoadWhole(Tools::fWriteTextureFile(fSource(0, 3, 0, 1024, 1024, 1, 1)));
    ASSERT_NE(lookup, nullptr);
    const tTextureFile* view = fTextureFileView(*lookup);
    EXPECT_EQ(view->mFilterMode, 2);
    EXPECT_EQ(view->mAddressMode, cAddressModeClamp);
    EXPECT_EQ(view->mSamplerValue, 0.f);
    lookup->mSemantic = 0;
    EXPECT_EQ(fTextureFileView(*lookup)->mSamplerValue, 1.f) << "1024 halves once above 512";
    fOnFileUnloaded(*lookup);
    fUnloadInPlaceFile(lookup->base, mPins);
}

TEST_F(TextureFiles, StatsLineCountsEveryMipAsVideoMemory)
{
    // 8 x 8 of 8888 with four mips: 256 + 64 + 16 + 4 bytes.
    lip::tTextureFile* file = fLoadWhole(Tools::fWriteTextureFile(fSource(0, 0, 0, 8, 8, 4, 1)));
    ASSERT_NE(file, nullptr);
    std::string line;
    EXPECT_EQ(fStatsLine(*file, line), 340u);
    char expected[128];
    std::snprintf(expected, sizeof(expected), "Total - 0.00 MB Main - %.2f KB Vid - 0.33 / 0.33 KB",
                  file->mHeaderSize / 1024.0);
    EXPECT_EQ(line, expected);
    fOnFileUnloaded(*file);
    fUnloadInPlaceFile(file->base, mPins);
}

TEST_F(TextureFiles, MipBiasIsTheDetailCappedAt512)
{
    struct tCase
    {
        u32 mWidth, mHeight, mDetail;
        f32 mBias;
    };
    const tCase cases[] = {
        {1024, 512, 3, 0.f}, {2048, 2048, 3, 2.f}, {2048, 2048, 1, 1.f}, {512, 4096, 5, 0.f}};
    for (const tCase& c : cases)
    {
        Tools::tTextureSource source = fSource(0, 0, 5, 4, 4, 1, 1);
        lip::tTextureFile* file = fLoadWhole(Tools::fWriteTextureFile(source));
        ASSERT_NE(file, nullptr);
        file->mWidth = static_cast<u16>(c.mWidth);
        file->mHeight = static_cast<u16>(c.mHeight);
        EXPECT_EQ(fMipLodBias(*file, c.mDetail), c.mBias) << c.mWidth << " x " << c.mHeight;
        fOnFileUnloaded(*file);
        fUnloadInPlaceFile(file->base, mPins);
    }
}

TEST_F(TextureFiles, BrokenHeadersAndRangesAreRefused)
{
    const std::vector<u8> good = Tools::fWriteTextureFile(fSource(0, 0, 0, 8, 8, 4, 1));
    ASSERT_NE(fLoadWhole(good), nullptr);
    fOnFileUnloaded(*reinterpret_cast<lip::tTextureFile*>(mImage.fData()));
    fUnloadInPlaceFile(reinterpret_cast<lip::tTextureFile*>(mImage.fData())->base, mPins);

    const u32 images = [&]
    {
        u32 word;
        std::memcpy(&word, good.data() + offsetof(lip::tTextureFile, mImages), 4);
        return (word & ~lip::cOwnerBit) - 4;
    }();
    u32 mips;
    std::memcpy(&mips, good.data() + images, 4);
    mips = (mips & ~lip::cOwnerBit) - 4;
    struct tCase
    {
        const char* mWhat;
        u64 mOffset;
        u32 mSize;
        u32 mValue;
    };
    const tCase cases[] = {
        {"type 2", offsetof(lip::tTextureFile, mType), 1, 2},
        {"format 4", offsetof(lip::tTextureFile, mFormat), 1, 4},
        {"format 6", offsetof(lip::tTextureFile, mFormat), 1, 6},
        {"usage 11", offsetof(lip::tTextureFile, mSemantic), 1, 11},
        {"width 0", offsetof(lip::tTextureFile, mWidth), 2, 0},
        {"5 mips of 8 x 8", offsetof(lip::tTextureFile, mMipMapCount), 2, 5},
        {"3 mips against 4 surfaces", offsetof(lip::tTextureFile, mMipMapCount), 2, 3},
        {"header past the file", offsetof(lip::tTextureFile, mHeaderSize), 4, 1u << 30},
        {"mip inside the header", mips + offsetof(lip::tTextureSurfacePointer, mBufferOffset), 4, 16},
        {"mip past the end", mips + offsetof(lip::tTextureSurfacePointer, mBufferOffset), 4,
         static_cast<u32>(good.size()) - 16},
        {"mip offset wrapping", mips + offsetof(lip::tTextureSurfacePointer, mBufferOffset), 4, 0xFFFFFFF0u},
        {"mip of the wrong size", mips + offsetof(lip::tTextureSurfacePointer, mBufferSize), 4, 255},
    };
    for (const tCase& c : cases)
    {
        std::vector<u8> bytes = good;
        std::memcpy(bytes.data() + c.mOffset, &c.mValue, c.mSize);
        EXPECT_EQ(fLoadWhole(bytes), nullptr) << c.mWhat;
        if (mImage.fData() != nullptr)
        {
            auto* file = reinterpret_cast<lip::tTextureFile*>(mImage.fData());
            if (file->base.base.mClassId == Rtti::FixedId::tTextureFile)
            {
                fOnFileUnloaded(*file);
            }
        }
        mPins.fReleaseAll();
    }
    // Fixed-seed mutations never crash and never leave a device texture behind a refusal.
    for (u32 seed = 1; seed <= 300; ++seed)
    {
        const std::vector<u8> bytes = lip::fMutatedCopy(good, seed);
        if (lip::tTextureFile* file = fLoadWhole(bytes))
        {
            fOnFileUnloaded(*file);
        }
        mPins.fReleaseAll();
    }
    mImage = lip::OwnedImage();
    EXPECT_EQ(tHandleTable::fInstance().fLiveCount(), mLiveHandles);
}

// A texture's sizes are held to the pixels its file brings: a header that names a large texture
// and brings no bytes for it, an atlas whose slices all point at one slice's bytes, or a render
// target (which brings none) beyond its bound is refused before the device sees a texture.
TEST_F(TextureFiles, SizesThatTheFilesBytesDoNotAccountForAreRefused)
{
    // A header and its mip lists, without one pixel: `mips` empty mips per image.
    const auto empty = [](u32 width, u32 height, u32 mips, u32 semantic = 0)
    {
        Tools::tTextureSource source = fSource(0, semantic, 0, 1, 1, 1, 1);
        source.mWidth = width;
        source.mHeight = height;
        source.mMipCount = mips;
        source.mImages.assign(1, std::vector<std::vector<u8>>(mips));
        return Tools::fWriteTextureFile(source);
    };
    // 64 x 64 a8 slices, each pointing at the bytes of slice 0, the others' pixels cut off.
    const std::vector<u8> shared = [&]
    {
        const u32 slices = 2048;
        std::vector<u8> bytes = Tools::fWriteTextureFile(fSource(0, 0, 5, 64, 64, 1, slices));
        const auto word = [&bytes](u64 at)
        {
            u32 value;
            std::memcpy(&value, bytes.data() + at, 4);
            return value;
        };
        // A stored pointer is its target's offset + 4, with the owner bit.
        const auto target = [&](u64 at) { return (word(at) & ~lip::cOwnerBit) - 4; };
        const u32 images = target(offsetof(lip::tTextureFile, mImages));
        const u32 first = target(images);
        for (u32 i = 1; i < slices; ++i)
        {
            std::memcpy(bytes.data() + target(images + i * sizeof(lip::tTextureImage)), bytes.data() + first,
                        sizeof(lip::tTextureSurfacePointer));
        }
        bytes.resize(word(first) + 64 * 64);
        return bytes;
    }();
    struct tCase
    {
        const char* mWhat;
        std::vector<u8> mBytes;
    };
    const tCase cases[] = {
        {"65535 x 65535, 17 mips, no pixels", empty(65535, 65535, 17)},
        {"4096 x 4096, one mip, no pixels", empty(4096, 4096, 1)},
        {"2048 atlas slices over one slice's bytes", shared},
        {"a 65535 x 65535 render target", empty(65535, 65535, 1, lip::cTextureSemanticRenderTarget)},
        {"a 4096 x 4097 render target", empty(4096, 4097, 1, lip::cTextureSemanticRenderTarget)},
    };
    EXPECT_LT(cases[0].mBytes.size(), 400u) << "the reproducer's shape: a few hundred bytes of header";
    for (const tCase& c : cases)
    {
        D3d::fClearRecordedCalls();
        const tLogCapture log;
        EXPECT_EQ(fLoadWhole(c.mBytes), nullptr) << c.mWhat;
        EXPECT_TRUE(fCalls("CreateTexture2D").empty()) << c.mWhat;
        EXPECT_NE(log.fText().find("WARNING: texture file (image) refused: "), std::string::npos)
            << log.fText();
        mPins.fReleaseAll();
    }
    // A 4096 x 4096 render target is the largest taken.
    D3d::fClearRecordedCalls();
    lip::tTextureFile* target = fLoadWhole(empty(4096, 4096, 1, lip::cTextureSemanticRenderTarget));
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(fCalls("CreateTexture2D 4096x4096 ").size(), 1u);
    fOnFileUnloaded(*target);
    mPins.fReleaseAll();
    mImage = lip::OwnedImage();
    EXPECT_EQ(tHandleTable::fInstance().fLiveCount(), mLiveHandles);
}

// A streamed texture's mips are read from the file after its header: a mip that lies past the
// file's end fails the load at the header, with a line that names the file, before any device
// texture or read is made.
TEST_F(TextureFiles, StreamedMipsPastTheEndOfTheFileAreRefusedAtTheHeader)
{
    std::vector<u8> bytes = Tools::fWriteTextureFile(fSource(0, 0, 5, 64, 64, 7, 1));
    // The 1 x 1 mip's byte is cut off.
    bytes.resize(bytes.size() - 1);
    D3d::fClearRecordedCalls();
    const tLogCapture log;
    u32 passes = 0;
    const tResourcePtr resource =
        fLoad("short.texb", bytes, [&passes](const lip::tTextureFile&) { ++passes; });
    EXPECT_FALSE(resource->fIsLoaded());
    EXPECT_EQ(resource->fLoadFailure(), tResource::eLoadFailure::cRefused);
    EXPECT_EQ(passes, 0u) << "no mip read was issued";
    EXPECT_TRUE(fCalls("CreateTexture2D").empty());
    EXPECT_NE(log.fText().find("WARNING: texture file data\\short.texb refused: a mip lies outside the file"),
              std::string::npos)
        << log.fText();
    EXPECT_EQ(tHandleTable::fInstance().fLiveCount(), mLiveHandles);
}

TEST_F(TextureFiles, StreamingReadsFifteenMipsAPass)
{
    // Four atlas slices of ten mips: 40 reads, the last mip of slice 3 of size 0 read nowhere.
    Tools::tTextureSource source = fSource(0, 0, 5, 512, 512, 10, 4);
    source.mImages[3][9].clear();
    std::vector<u32> issued;
    bool stampLeft = false;
    const tResourcePtr resource =
        fLoad("atlas.texb", Tools::fWriteTextureFile(source),
              [&](const lip::tTextureFile& file)
              {
                  u32 count = 0;
                  for (u32 i = 0; i < file.mImages.fCount(); ++i)
                  {
                      for (const lip::tTextureSurfacePointer& mip : file.mImages[i].mMipMapBuffers)
                      {
                          count += mip.mState != lip::cSurfaceNotLoaded ? 1 : 0;
                      }
                  }
                  // Each pass puts the default allocation stamp back, whichever way it ends.
                  stampLeft =
                      stampLeft || tAllocStamp::gCurrent.mUserString != nullptr ||
                      std::strcmp(tAllocStamp::gCurrent.mContext, tAllocStamp::fNoContext().mContext) != 0;
                  if (issued.empty() || issued.back() != count)
                  {
                      issued.push_back(count);
                  }
              });
    ASSERT_TRUE(resource->fIsLoaded());
    EXPECT_EQ(issued, (std::vector<u32>{15, 30, 40}));
    EXPECT_FALSE(stampLeft);
    EXPECT_EQ(resource->fBuffer()->fSize(),
              reinterpret_cast<const lip::tTextureFile*>(resource->fBuffer()->fData())->mHeaderSize)
        << "only the header is kept in memory";
    EXPECT_EQ(fCalls("immediate.UpdateSubresource").size(), 39u);
    // Slice 2, mip 3: subresource 3 + 2 x 10, 64 x 64 bytes of 0x23.
    const auto* file = resource->fFileAs<lip::tTextureFile>(Rtti::FixedId::tTextureFile);
    ASSERT_NE(file, nullptr);
    auto* texture = static_cast<D3d::tTexture2D*>(fTextureFileHandle(*file)->fResource());
    const std::vector<u8> expected(64 * 64, 0x23);
    EXPECT_EQ(texture->fStorage(23), expected);

    resource->fUnload();
    EXPECT_EQ(tHandleTable::fInstance().fLiveCount(), mLiveHandles);
}

TEST(TextureSettings, NamesAndSettingsLinesPickUsageAndFormat)
{
    struct tCase
    {
        const char* mPath;
        const char* mSettings;
        bool mOk;
        u32 mType, mUsage, mFormat;
    };
    const tCase cases[] = {
        {"art\\foo_d.png", "foo_d.png = dxt5", true, 0, 0, 3},
        {"art\\foo_d.png", "bar.png = 8888\nFOO_D.PNG =   88\n", true, 0, 0, 8},
        {"art\\foo_d.png", "foo_d.png = dxt", false, 0, 0, 1},
        {"art\\foo_d.png", "foo_d.png dxt5", false, 0, 0, 1},
        {"art\\foo_d.png", "", false, 0, 0, 1},
        {"art\\sky_R.dds", "sky_r.dds = dxt1", true, 1, 6, 1},
        {"art\\foo.png", "foo.png = dxt5", false, 2, 12, 0x402},
        {"art\\foo_q.png", "foo_q.png = dxt5", false, 2, 12, 0x402},
        {"foo_d.png", "foo_d.png = dxt5", false, 2, 12, 0x402},
    };
    for (const tCase& c : cases)
    {
        u32 type = 99, usage = 99, format = 99;
        EXPECT_EQ(fTextureSettingsFromPath(c.mPath, c.mSettings, type, usage, format), c.mOk) << c.mPath;
        EXPECT_EQ(type, c.mType) << c.mPath;
        EXPECT_EQ(usage, c.mUsage) << c.mPath;
        EXPECT_EQ(format, c.mFormat) << c.mPath << " / " << c.mSettings;
    }
}
} // namespace
} // namespace Ekr::Gfx

namespace Ekr::Gfx
{
namespace
{
TEST_F(TextureFiles, UnloadingWhileMipsStreamLeavesNothingBehind)
{
    const std::vector<u8> bytes = Tools::fWriteTextureFile(fSource(0, 0, 5, 512, 512, 10, 4));
    fWriteRaw("data/cancelled.texb", std::string(bytes.begin(), bytes.end()));
    tResourcePtr resource = mDepot->fQuery({Rtti::FixedId::tTextureFile, tFilePathPtr("cancelled.texb")});
    resource->fLoadDefault(nullptr);
    bool unloaded = false;
    ASSERT_TRUE(fEventually(
        [&]
        {
            mDepot->fUpdateLoads();
            if (!unloaded && fPlacedByStreaming(*resource))
            {
                resource->fUnload();
                unloaded = true;
            }
            return unloaded && !resource->fIsLoading();
        }));
    EXPECT_FALSE(resource->fIsLoaded());
    EXPECT_EQ(tHandleTable::fInstance().fLiveCount(), mLiveHandles);
}
} // namespace
} // namespace Ekr::Gfx
