// A ground-cover stamp map drawn by the screen on the OpenGL back end: the map over an area of
// 64 x 64 takes two stamps of a one-texel texture whose channels are all 100, each 16 x 16
// units, the second 8 units further along x. A stamp's quad runs from its position along its
// second axis (the direction, here +x) and against its first (-z in map terms), so the first
// covers map x 0.25 to 0.5 and the second 0.375 to 0.625, both map y 0.375 to 0.625. They add
// up: 200 where they overlap, 100 where one lies, 0 elsewhere after the map's first clear.

#include "engine/gfxscene/tGroundCoverStampMap.hpp"

#include "engine/gfx/device/tGlDeviceTest_test.hpp"
#include "engine/gfx/materials/tTestMaterialFamily_test.hpp"
#include "engine/gfx/screen/tScreen.hpp"
#include "engine/gfx/targets/tRenderTarget.hpp"
#include "engine/gfx/textures/TextureHandles.hpp"
#include "engine/gfx/textures/tPlatformTexture.hpp"
#include "platform/gfx/ImageFile.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace Ekr::Gfx
{
namespace
{
namespace D3d = Platform::D3d11;

class GlGroundCoverStampMap : public tGlDeviceTest
{
protected:
    void SetUp() override
    {
        tGlDeviceTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        ASSERT_TRUE(mDevice->fCreateSystemResources());
        mFile = std::make_unique<tPlacedMaterialFile>(fCompileEngineMaterial("posteffects.mtlml"));
        ASSERT_EQ(mFile->fResult(), lip::tLoadResult::cOk);
        ASSERT_TRUE(fBuildMaterialFileRuntime(mFile->fFile(), *mDevice));
        tScreenCreateOpts options;
        options.mWidth = 64;
        options.mHeight = 64;
        mScreen = new tScreen(mDevice.fGetRawPtr(), nullptr, options);

        D3d::ImageFile::tImage image;
        image.mWidth = 1;
        image.mHeight = 1;
        image.mSubresources.push_back({100, 100, 100, 100});
        std::vector<u8> png;
        std::string error;
        ASSERT_TRUE(D3d::ImageFile::fWrite(image, D3d::cImageFilePng, png, error)) << error;
        ASSERT_EQ(mTexture.fLoadFromMemory(*mDevice, png.data(), png.size(), cTextureUsageDefault), D3d::cOk);
        mStampTexture.fSetPlatformHandle(mTexture.fHandle());
        mStampTexture.fSetSampler(cFilterPoint, cAddressModeClamp);
    }
    void TearDown() override
    {
        if (mScreen)
        {
            mScreen->fShutdown();
            mScreen.fRelease();
        }
        if (mDevice)
        {
            mDevice->fSetBoundPass(nullptr);
        }
        mFile.reset();
        tGlDeviceTest::TearDown();
    }
    // The map's byte at map coordinates (x, y) in 1024ths.
    static u8 fMapByte(const std::vector<u8>& bytes, u32 pitch, u32 x, u32 y)
    {
        const std::size_t at = static_cast<std::size_t>(y) * pitch + x;
        return at < bytes.size() ? bytes[at] : u8(255);
    }

    std::unique_ptr<tPlacedMaterialFile> mFile;
    tRefCounterPtr<tScreen> mScreen;
    tPlatformTexture mTexture;
    tTextureReference mStampTexture;
};

TEST_F(GlGroundCoverStampMap, TheScreenDrawsQueuedStampsAddingUp)
{
    tGroundCoverStampMap map(mDevice.fGetRawPtr());
    ASSERT_NE(map.fTarget(), nullptr);
    map.fStampMaterial().fSetMaterialFile(&mFile->fFile());
    map.fSetArea(Math::tMat3f::cIdentity, 1.f / 64.f, 1.f / 64.f);
    const Math::tVec3f along(1.f, 0.f, 0.f);
    map.fAddStamp(mStampTexture, Math::tVec3f(16.f, 0.f, 40.f), along, 16.f, 16.f);
    map.fAddStamp(mStampTexture, Math::tVec3f(24.f, 0.f, 40.f), along, 16.f, 16.f);
    // The screen's frame draws the registered maps before anything else.
    mScreen->fRender({});
    EXPECT_EQ(map.fClearCount(), 1u);
    EXPECT_EQ(map.fStamps().fCount(), 0u);

    std::vector<u8> bytes;
    u32 pitch = 0;
    ASSERT_EQ(mDevice->fImmediateContext()->ReadBack(
                  map.fTarget()->fColorTarget(0)->fPlatformHandle()->fResource(), 0, &bytes, &pitch),
              D3d::cOk);
    ASSERT_GE(pitch, 1024u);
    // Map y 0.375 to 0.625 is symmetric about the middle row, whichever way rows run.
    struct tCase
    {
        u32 mX, mY;
        u8 mValue;
    };
    const tCase cases[] = {{300, 512, 100}, {450, 512, 200}, {560, 512, 100}, {700, 512, 0},
                           {450, 100, 0},   {450, 900, 0},   {100, 512, 0},   {450, 420, 200}};
    for (const tCase& c : cases)
    {
        EXPECT_NEAR(fMapByte(bytes, pitch, c.mX, c.mY), c.mValue, 1) << c.mX << ", " << c.mY;
    }

    // A later frame without stamps neither clears nor draws: the stamps stay in the map.
    mScreen->fRender({});
    EXPECT_EQ(map.fClearCount(), 1u);
    bytes.clear();
    ASSERT_EQ(mDevice->fImmediateContext()->ReadBack(
                  map.fTarget()->fColorTarget(0)->fPlatformHandle()->fResource(), 0, &bytes, &pitch),
              D3d::cOk);
    EXPECT_NEAR(fMapByte(bytes, pitch, 450, 512), 200, 1);
}
} // namespace
} // namespace Ekr::Gfx
