// The game's post-effect values on the OpenGL back end: the saturation of the record in force of
// a viewport's row, run through the renderer's "Saturation" pass over a red picture.

#include "game/camera/tGamePostEffectManager.hpp"

#include "engine/gfx/device/tGlDeviceTest_test.hpp"
#include "engine/gfx/materials/tMaterialFile.hpp"
#include "engine/gfx/materials/tTestMaterialFamily_test.hpp"
#include "engine/gfx/screen/tScreen.hpp"
#include "engine/gfx/textures/TextureFormats.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::u32;
using Ekr::u8;

// Fixture that owns a small render setup: mSource holds the red picture, mOutput takes the pass's
// result, and mManager supplies the saturation and the pass. fShowRow reads mSource without
// changing it, so one test can call it several times with different records in force.
class GlGamePostEffects : public Ekr::Gfx::tGlDeviceTest
{
protected:
    static constexpr u32 cSide = 64;

    void SetUp() override
    {
        tGlDeviceTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the lines below would go on to use a device that may not be there.
        if (HasFatalFailure())
        {
            return;
        }
        ASSERT_TRUE(mDevice->fCreateSystemResources());
        mFile = std::make_unique<Ekr::Gfx::tPlacedMaterialFile>(
            Ekr::Gfx::fCompileEngineMaterial("posteffects.mtlml"));
        ASSERT_EQ(mFile->fResult(), Ekr::lip::tLoadResult::cOk);
        ASSERT_TRUE(Ekr::Gfx::fBuildMaterialFileRuntime(mFile->fFile(), *mDevice));
        Ekr::Gfx::tScreenCreateOpts options;
        options.mWidth = cSide;
        options.mHeight = cSide;
        mScreen = new Ekr::Gfx::tScreen(mDevice.fGetRawPtr(), nullptr, options);
        mSource = fSet();
        mOutput = fSet();
        // A red picture.
        std::vector<u8> red(static_cast<std::size_t>(cSide) * cSide * 4, 0);
        // Four bytes a pixel: only red and alpha are set, green and blue keep the zero fill. The
        // buffer is 64 x 64 x 4 = 16384 bytes, and the upload below gives its row pitch as 64 x 4
        // = 256.
        for (std::size_t i = 0; i < red.size(); i += 4)
        {
            red[i] = 255;
            red[i + 3] = 255;
        }
        mDevice->fImmediateContext()->UpdateSubresource(
            mSource->fColorTarget(0)->fPlatformHandle()->fResource(), 0, nullptr, red.data(), cSide * 4, 0);
    }
    // GoogleTest runs TearDown even when SetUp failed fatally, so the screen and the device are
    // tested for null. All that was made from the device goes before the base fixture's TearDown.
    void TearDown() override
    {
        mSource.fRelease();
        mOutput.fRelease();
        if (mScreen)
        {
            mScreen->fShutdown();
            mScreen.fRelease();
        }
        mManager.fRelease();
        if (mDevice)
        {
            // No pass stays bound on the device once the material file goes.
            mDevice->fSetBoundPass(nullptr);
        }
        mFile.reset();
        tGlDeviceTest::TearDown();
    }
    // Source and output share one size and an RGBA format of 8 bits a channel, so the picture
    // written and the picture read back have the same layout.
    Ekr::Gfx::tRenderToTexture::tPtr fSet()
    {
        return Ekr::Gfx::tRenderToTexture::fCreateSingleColor(
            *mDevice, cSide, cSide, Ekr::Gfx::cTextureFormatR8G8B8A8, nullptr, 0, 0, false);
    }
    // The row's saturation in force through a "Saturation" pass from the red picture, read back.
    std::vector<u8> fShowRow(u32 row)
    {
        Ekr::Gfx::tPostEffectPassList list;
        mManager->fAddSaturationPass(list, *mSource, *mOutput, mManager->fCurrentSaturation(row));
        for (Ekr::Gfx::tPostEffectPass& pass : list.mPasses)
        {
            // The passes exist only once the manager has filled the list, so their materials are
            // pointed at this fixture's compiled file here, before rendering.
            pass.mMaterial->fSetMaterialFile(&mFile->fFile());
        }
        Ekr::Math::tRect whole;
        whole.mRight = 1.0f;
        whole.mBottom = 1.0f;
        mManager->fRender(*mScreen, list, whole, true, nullptr);
        std::vector<u8> bytes;
        u32 pitch = 0;
        mDevice->fImmediateContext()->ReadBack(mOutput->fColorTarget(0)->fPlatformHandle()->fResource(), 0,
                                               &bytes, &pitch);
        return bytes;
    }

    std::unique_ptr<Ekr::Gfx::tPlacedMaterialFile> mFile;
    Ekr::Gfx::tScreenPtr mScreen;
    // GoogleTest makes a new fixture object for each test, so no overlay carries over from one
    // test to the next.
    tGamePostEffectManagerPtr mManager{new tGamePostEffectManager()};
    Ekr::Gfx::tRenderToTexture::tPtr mSource;
    Ekr::Gfx::tRenderToTexture::tPtr mOutput;
};

// A record of saturation 0 in force shows the red picture grey: each channel the red's Rec. 601
// weight, 0.299 x 255 = 76.2, within 2; the base record below it (saturation 1) keeps it red.
TEST_F(GlGamePostEffects, ARecordOfSaturationZeroShowsARedPictureGrey)
{
    // One row is made, so 0 is the row used for the overlay and for both pictures.
    mManager->fCreateViewportRows(*mScreen, 1);
    tGamePostEffectsData grey;
    grey.mSaturation = Ekr::Math::tVec3f(0.0f, 0.0f, 0.0f);
    mManager->fAddPostEffectOverlay(grey, 0);
    const std::vector<u8> shown = fShowRow(0);
    // An exact size means the rows came back without padding, so steps of four bytes below land on
    // pixel starts.
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(cSide) * cSide * 4);
    // Counts the wrong channels, so that a bad picture gives one failure with a number instead of
    // up to 64 x 64 x 3 = 12288 of them. Alpha is left out.
    u32 off = 0;
    for (std::size_t i = 0; i < shown.size(); i += 4)
    {
        for (u32 c = 0; c < 3; ++c)
        {
            // Values from 74 to 78 pass.
            off += std::abs(static_cast<int>(shown[i + c]) - 76) > 2 ? 1 : 0;
        }
    }
    EXPECT_EQ(off, 0u);

    mManager->fRemovePostEffectOverlay(0);
    const std::vector<u8> red = fShowRow(0);
    ASSERT_EQ(red.size(), shown.size());
    // The picture is one flat colour, so its first pixel is enough here, and saturation 1 must
    // return it exactly, without a tolerance.
    EXPECT_EQ(red[0], 255);
    EXPECT_EQ(red[1], 0);
    EXPECT_EQ(red[2], 0);
}
} // namespace
} // namespace Gav
