// Canvases drawn by the screen's 2-D layer on the OpenGL back end, read back from a saved frame:
// a textured quad, a red-to-blue gradient quad and a line of the development font's text. The
// back buffer is 1280 x 720, the 2-D layer's own space, so one canvas unit is one pixel. The
// engine's materials, the texture and the data tree's development font with its page texture are
// compiled by the project's tools into the depot's folder.

#include "engine/ui/canvas/tColoredQuad.hpp"
#include "engine/ui/canvas/tText.hpp"
#include "engine/ui/canvas/tTexturedQuad.hpp"
#include "engine/ui/tCanvasLayer.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/gfx/allocators/tSliceAllocator.hpp"
#include "engine/gfx/device/tDeviceFileTest_test.hpp"
#include "engine/gfx/device/tGlDeviceTest_test.hpp"
#include "engine/gfx/drawing/tDefaultAllocators.hpp"
#include "engine/gfx/materials/tMaterialFile.hpp"
#include "engine/gfx/materials/tTestMaterialFamily_test.hpp"
#include "engine/gfx/screen/tScreen.hpp"
#include "engine/gfx/screen/tScreenCanvases.hpp"
#include "engine/gfx/screen/tScreenCaptures.hpp"
#include "engine/gfx/screen/tScreenOutput.hpp"
#include "engine/gfx/textures/tPlatformTexture.hpp"
#include "engine/gfx/textures/tTextureFile.hpp"
#include "engine/scene/render/tRenderScene.hpp"
#include "engine/scene/render/tViewport.hpp"
#include "fontc/FontCompiler.hpp"
#include "platform/gfx/D3d11.hpp"
#include "platform/gfx/ImageFile.hpp"
#include "texc/TextureWriter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace Ekr::Gui
{
namespace
{
namespace Image = Platform::D3d11::ImageFile;

std::string fDataFile(const std::string& relative)
{
    std::ifstream in(std::string(GAV_SHADER_SOURCE_DIR) + "/../" + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A world with nothing in it.
class tEmptyScene final : public Gfx::tRenderScene
{
public:
    void fGatherLights(const Gfx::tViewport&, tGrowableArray<Gfx::tSceneLight*>&) override {}
    void fUpdateEyeGroups(const Math::tVec3f&) override {}
    void fPrepareForCamera(const Gfx::tCamera&) override {}
    void fAddVisibleRenderables(const Gfx::tViewport&, Gfx::tRenderableLists&) override {}
};

class GlCanvases : public Gfx::tDeviceFileTest<Gfx::tGlDeviceTest>
{
protected:
    static constexpr u32 cWidth = 1280;
    static constexpr u32 cHeight = 720;

    void SetUp() override
    {
        tDeviceFileTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        Gfx::fRegisterTextureFileClasses();
        Gfx::fRegisterMaterialFileClasses();
        fRegisterFontClasses();
        for (const char* name : {"solidcolor", "fullbright", "decal", "projcursor", "deferredshading", "font"})
        {
            fWriteImage(std::string("shaders/engine/") + name + ".mtlb",
                        Gfx::fCompileEngineMaterial(std::string(name) + ".mtlml"));
        }
        fCompileDevFont();
        fWriteTestTexture();
        // As the application has it: the frame's start sends the ranges written since the last.
        Gfx::fSetPendingUploadsEnabled(true);

        Gfx::tScreenCreateOpts options;
        options.mWidth = cWidth;
        options.mHeight = cHeight;
        options.mShadowResolution = 4;
        options.mDepot = mDepot.get();
        mScreen = new Gfx::tScreen(mDevice.fGetRawPtr(), &mScene, options);
        ASSERT_NE(mScreen->fOutput().fSwapChain(), nullptr);
        mScreen->fSetViewportCount(1);
        mScreen->fSetCanvasLayer(std::make_unique<Gui::tCanvasLayer>());
        for (const tResourcePtr& file : Gfx::tDefaultAllocators::fInstance().mMaterialFiles)
        {
            ASSERT_TRUE(file);
            file->fBlockUntilLoaded();
            ASSERT_TRUE(file->fIsLoaded());
        }
    }
    void TearDown() override
    {
        if (mScreen)
        {
            mScreen->fCanvases().fClear();
            mScreen->fShutdown();
            mScreen.fRelease();
        }
        if (mDevice)
        {
            mDevice->fSetBoundPass(nullptr);
        }
        Gfx::fSetPendingUploadsEnabled(false);
        tDeviceFileTest::TearDown();
    }

    void fWriteImage(const std::string& path, const std::vector<u8>& bytes)
    {
        fWriteRaw("data/" + path, std::string(bytes.begin(), bytes.end()));
    }
    // The data tree's development font and its page texture, compiled as the data build does.
    void fCompileDevFont()
    {
        std::vector<u8> image;
        std::string error;
        ASSERT_TRUE(Tools::fCompileFontSource(fDataFile("gui/font/_devfont.fnt"), image, error)) << error;
        fWriteImage("gui/font/_devfont.fntb", image);
        const std::string png = fDataFile("gui/font/_devfont_d.png");
        ASSERT_TRUE(Tools::fCompileTextureSource("gui\\font\\_devfont_d.png", fDataFile("gui/font/textures.txt"),
                                                 std::vector<u8>(png.begin(), png.end()), image, error))
            << error;
        fWriteImage("gui/font/_devfont_d.pngb", image);
    }
    std::vector<u8> fCompilePng(const char* enginePath, u32 width, u32 height, const std::vector<u8>& rgba)
    {
        Image::tImage image;
        image.mWidth = width;
        image.mHeight = height;
        image.mFormat = Platform::D3d11::cFormatR8G8B8A8Unorm;
        image.mSubresources.push_back(rgba);
        std::vector<u8> png;
        std::string error;
        EXPECT_TRUE(Image::fWritePng(image, png, error)) << error;
        const std::string name(enginePath);
        const std::string leaf = name.substr(name.rfind('\\') + 1);
        std::vector<u8> compiled;
        EXPECT_TRUE(Tools::fCompileTextureSource(enginePath, leaf + " = 8888", png, compiled, error)) << error;
        return compiled;
    }
    // Four by two texels: red, green, blue, white over yellow, cyan, magenta, grey.
    static const std::vector<std::vector<u8>>& fTexels()
    {
        static const std::vector<std::vector<u8>> texels = {
            {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255},
            {255, 255, 0}, {0, 255, 255}, {255, 0, 255}, {128, 128, 128}};
        return texels;
    }
    void fWriteTestTexture()
    {
        std::vector<u8> rgba;
        for (const std::vector<u8>& texel : fTexels())
        {
            rgba.insert(rgba.end(), {texel[0], texel[1], texel[2], 255});
        }
        fWriteImage("gui/test_d.pngb", fCompilePng("gui\\test_d.png", 4, 2, rgba));
    }

    // One frame, saved as a PNG and read back: its RGBA rows.
    std::vector<u8> fSavedFrame()
    {
        mScreen->fRender({});
        const std::filesystem::path root =
            std::filesystem::temp_directory_path() / ("gavrolt_canvases_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root);
        const std::string path = (root / "frame.png").string();
        EXPECT_TRUE(mScreen->fCaptures().fSaveBackBuffer(path, Gfx::cTextureFilePng));
        std::ifstream file(path, std::ios::binary);
        const std::vector<u8> png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::filesystem::remove_all(root);
        Image::tImage image;
        std::string error;
        if (!Image::fReadPng(png.data(), png.size(), image, error) || image.mWidth != cWidth ||
            image.mHeight != cHeight || !Image::fConvert(image, Platform::D3d11::cFormatR8G8B8A8Unorm))
        {
            ADD_FAILURE() << "no frame: " << error;
            return {};
        }
        return image.mSubresources[0];
    }
    // The pixel's red, green and blue, or nothing outside the frame.
    static std::vector<f32> fRgb(const std::vector<u8>& frame, u32 x, u32 y)
    {
        const std::size_t at = (static_cast<std::size_t>(y) * cWidth + x) * 4;
        if (at + 4 > frame.size())
        {
            return {};
        }
        return {static_cast<f32>(frame[at]), static_cast<f32>(frame[at + 1]), static_cast<f32>(frame[at + 2])};
    }
    static bool fNearRgb(const std::vector<f32>& got, const std::vector<f32>& expected, f32 tolerance = 2.0f)
    {
        if (got.size() != expected.size())
        {
            return false;
        }
        for (std::size_t i = 0; i < got.size(); ++i)
        {
            if (std::fabs(got[i] - expected[i]) > tolerance)
            {
                return false;
            }
        }
        return true;
    }
    static std::string fShow(const std::vector<f32>& rgb)
    {
        std::string text;
        for (const f32 c : rgb)
        {
            text += std::to_string(static_cast<s32>(c)) + " ";
        }
        return text;
    }

    // Sampled linearly: at one texel to a pixel each pixel centre is a texel centre.
    const tScopedDevVar mNoAnisotropy{"Renderer_Settings_MaxAnisotropy", "1"};
    tEmptyScene mScene;
    Gfx::tScreenPtr mScreen;
};

// Scaled by 11, texel (i, j) covers pixels 100 + 11i to 110 + 11i across and 200 + 11j down; the
// centre of its sixth pixel is the texel's centre, whatever the filter.
TEST_F(GlCanvases, ATexturedQuadShowsItsTexels)
{
    tTexturedQuad* quad = new tTexturedQuad();
    mScreen->fRootCanvas().fAddChild(quad);
    quad->fSetTexturePath("gui\\test_d.png");
    ASSERT_EQ(quad->fTextureDimensions(), Math::tVec2f(4.0f, 2.0f));
    quad->fSetPosition(Math::tVec3f(100.0f, 200.0f, 0.0f));
    quad->fSetScale(Math::tVec2f(11.0f, 11.0f));
    const std::vector<u8> frame = fSavedFrame();
    ASSERT_FALSE(frame.empty());
    for (u32 j = 0; j < 2; ++j)
    {
        for (u32 i = 0; i < 4; ++i)
        {
            const std::vector<u8>& texel = fTexels()[j * 4 + i];
            const std::vector<f32> expected(texel.begin(), texel.end());
            const std::vector<f32> got = fRgb(frame, 105 + 11 * i, 205 + 11 * j);
            EXPECT_TRUE(fNearRgb(got, expected)) << i << ", " << j << ": " << fShow(got);
        }
    }
    EXPECT_TRUE(fNearRgb(fRgb(frame, 98, 205), {0.0f, 0.0f, 0.0f})) << "left of the quad";
    EXPECT_TRUE(fNearRgb(fRgb(frame, 105, 223), {0.0f, 0.0f, 0.0f})) << "below the quad";
}

// Red corners on the left, blue on the right, 100 wide from x = 200: at the centre of column
// 200 + k the colour is (1 - t) red + t blue with t = (k + 0.5) / 100.
TEST_F(GlCanvases, AGradientQuadRunsFromRedToBlue)
{
    tColoredQuad* quad = new tColoredQuad();
    mScreen->fRootCanvas().fAddChild(quad);
    quad->fSetRect(Math::tVec2f(200.0f, 300.0f), Math::tVec2f(100.0f, 50.0f));
    const Math::tVec4f red(1.0f, 0.0f, 0.0f, 1.0f);
    const Math::tVec4f blue(0.0f, 0.0f, 1.0f, 1.0f);
    quad->fSetVertColors(red, blue, red, blue);
    const std::vector<u8> frame = fSavedFrame();
    ASSERT_FALSE(frame.empty());
    for (const u32 k : {0u, 25u, 50u, 75u, 99u})
    {
        const f32 t = (static_cast<f32>(k) + 0.5f) / 100.0f;
        for (const u32 y : {300u, 325u, 349u})
        {
            const std::vector<f32> got = fRgb(frame, 200 + k, y);
            EXPECT_TRUE(fNearRgb(got, {255.0f * (1.0f - t), 0.0f, 255.0f * t})) << k << ", " << y << ": "
                                                                                 << fShow(got);
        }
    }
    EXPECT_TRUE(fNearRgb(fRgb(frame, 300, 325), {0.0f, 0.0f, 0.0f})) << "right of the quad";
    EXPECT_TRUE(fNearRgb(fRgb(frame, 250, 350), {0.0f, 0.0f, 0.0f})) << "below the quad";
}

// "HI" at (400, 500): each glyph is an 8 x 16 cell whose bitmap rows (from the font's source)
// start four rows down, one column in. H: rows 0x11 x 3, 0x1F, 0x11 x 3 of five columns;
// I: 0x0E, 0x04 x 5, 0x0E, from x = 408.
TEST_F(GlCanvases, DevFontTextLightsItsGlyphsPixels)
{
    tText* text = new tText(false);
    mScreen->fRootCanvas().fAddChild(text);
    text->fSetDevFont();
    ASSERT_TRUE(text->fFont());
    text->fFont()->fLoadDefault(nullptr);
    text->fFont()->fBlockUntilLoaded();
    ASSERT_TRUE(text->fFont()->fIsLoaded());
    text->fBake("HI");
    EXPECT_EQ(text->fWidth(), 16.0f);
    text->fSetPosition(Math::tVec3f(400.0f, 500.0f, 0.0f));
    const std::vector<u8> frame = fSavedFrame();
    ASSERT_FALSE(frame.empty());
    const u32 rowsH[7] = {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11};
    const u32 rowsI[7] = {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E};
    for (u32 glyph = 0; glyph < 2; ++glyph)
    {
        const u32* rows = glyph == 0 ? rowsH : rowsI;
        for (u32 r = 0; r < 7; ++r)
        {
            for (u32 c = 0; c < 5; ++c)
            {
                const bool lit = (rows[r] & (0x10u >> c)) != 0;
                const u32 x = 400 + glyph * 8 + 1 + c;
                const u32 y = 504 + r;
                const std::vector<f32> got = fRgb(frame, x, y);
                const f32 v = lit ? 255.0f : 0.0f;
                EXPECT_TRUE(fNearRgb(got, {v, v, v})) << x << ", " << y << ": " << fShow(got);
            }
        }
    }
    EXPECT_TRUE(fNearRgb(fRgb(frame, 401, 503), {0.0f, 0.0f, 0.0f})) << "above the glyphs";
}
} // namespace
} // namespace Ekr::Gui
