// Whole frames of the screen on the OpenGL back end, read back from the swap chain's buffer: a
// two-viewport split whose scene hands each viewport a world quad filling it, and a
// screen-space quad over part of the screen. The quads are the system quad placed by their
// world matrix in the target's normalised space, coloured by their tint.

#include "engine/gfx/screen/tScreen.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/gfx/materials/tMaterialFile.hpp"
#include "engine/gfx/screen/tPostEffectManager.hpp"
#include "engine/gfx/device/tGlDeviceTest_test.hpp"
#include "engine/gfx/drawing/tFileMaterial.hpp"
#include "engine/gfx/lights/tTestDirectionalLight_test.hpp"
#include "engine/gfx/screen/tGlScreenTest_test.hpp"
#include "engine/gfx/screen/tScreenCanvases.hpp"
#include "engine/gfx/screen/tScreenCapture.hpp"
#include "engine/gfx/screen/tScreenCaptures.hpp"
#include "engine/gfx/screen/tScreenDeferredShading.hpp"
#include "engine/gfx/screen/tScreenOutput.hpp"
#include "engine/gfx/textures/tPlatformTexture.hpp"
#include "engine/scene/render/tRenderableLists.hpp"
#include "engine/scene/render/tViewport.hpp"
#include "platform/gfx/ImageFile.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

namespace Ekr::Gfx
{
namespace
{

const std::map<std::string, std::string> cFrameShaders = {
    {"placed.vs", R"(
layout(location = EKR_LOCATION_POSITION0) in vec3 aPosition;
void main()
{
    const vec3 world = gModelPosToWorld * vec4(aPosition, 1.0);
    gl_Position = vec4(world.xy * 2.0 - 1.0, 0.0, 1.0);
}
)"},
    {"tint.ps", cTintPixelShader},
    {"gbuffer.ps", cUpwardGBufferPixelShader},
};

const char* const cFrameFamily = R"(
list
shader vertex placed.vs uses gModelPosToWorld
glue tVsGlueModelPosToWorld gModelPosToWorld
list
shader pixel tint.ps uses gInstanceTint
shader pixel gbuffer.ps uses gInstanceTint
pass
feature 0 0 1 0 1 1
)";

// Hands viewport i the quad of object i.
class tQuadScene final : public tRenderScene
{
public:
    void fGatherLights(const tViewport&, tGrowableArray<tSceneLight*>& lights) override
    {
        for (tSceneLight* light : mLights)
        {
            lights.fPushBack(light);
        }
    }
    void fUpdateEyeGroups(const Math::tVec3f&) override {}
    void fPrepareForCamera(const tCamera&) override {}
    void fAddVisibleRenderables(const tViewport& viewport, tRenderableLists& lists) override
    {
        tRenderRecord record;
        record.mInstance = mObjects[static_cast<u32>(viewport.fIndex())];
        record.mBatch = mBatch;
        lists.fAddInstance(record);
    }

    tRenderInstance* mObjects[2] = {};
    tRefCounterPtr<tRenderBatch> mBatch;
    std::vector<tSceneLight*> mLights;
};

// The quads' material as a lit kind: the G-buffer passes write the tint as the diffuse colour
// and a normal facing up; the others the tint.
class tLitQuadMaterial final : public tFileMaterial
{
public:
    bool fIsLit() const noexcept override { return true; }
    void fApplyForBatch(tDevice& device, const tPassContext& pass, const tRenderBatch& batch) override
    {
        fApplyShaders(0, 0, 1, pass.mPassKind == 4 || pass.mPassKind == 5 ? 1 : 0, device, pass, batch);
    }
};

class GlScreenFrame : public tGlDeviceTest
{
protected:
    // A 16:9 back buffer: its safe area is all of it.
    static constexpr u32 cWidth = 64;
    static constexpr u32 cHeight = 36;

    void SetUp() override
    {
        tGlDeviceTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        ASSERT_TRUE(mDevice->fCreateSystemResources());
        mFile = fPlaceTestFamily(cFrameFamily, cFrameShaders, *mDevice);
        ASSERT_TRUE(mFile);
        mMaterial = mLitQuads ? new tLitQuadMaterial() : new tFileMaterial();
        mMaterial->fSetMaterialFile(&mFile->fFile());
        mMaterial->mRenderState =
            tRenderState{tRenderState::cColorWrites | tRenderState::cNoCulling, 0, 0x10, 0, 0};
        if (mLitQuads)
        {
            // Lit geometry writes its depth: the light passes shade only the pixels that have some.
            mMaterial->mRenderState.mFlags |= tRenderState::cDepthTest | tRenderState::cDepthWrites;
        }
        mMaterial->mFeatureCount = 1;

        mScene.mBatch = fQuadBatch(*mMaterial);

        // Each world quad fills its viewport; the screen-space quad covers the right quarter.
        mWorld[0].mTint = Math::tVec4f(1.0f, 0.0f, 0.0f, 1.0f);
        mWorld[1].mTint = Math::tVec4f(0.0f, 1.0f, 0.0f, 1.0f);
        mScene.mObjects[0] = &mWorld[0];
        mScene.mObjects[1] = &mWorld[1];
        mQuarter.mRow0 = Math::tVec4f(0.25f, 0.0f, 0.0f, 0.75f);
        mOverlay.mWorldMatrix = &mQuarter;
        mOverlay.mTint = Math::tVec4f(0.0f, 0.0f, 1.0f, 1.0f);

        tScreenCreateOpts options;
        options.mWidth = cWidth;
        options.mHeight = cHeight;
        options.mShadowResolution = 4;
        mScreen = new tScreen(mDevice.fGetRawPtr(), &mScene, options);
        ASSERT_NE(mScreen->fOutput().fSwapChain(), nullptr);
        mScreen->fSetViewportCount(2);
        Math::tRect left;
        left.mBottom = 1.0f;
        left.mRight = 0.5f;
        Math::tRect right = left;
        right.mLeft = 0.5f;
        right.mRight = 1.0f;
        mScreen->fViewport(0)->fSetRect(left);
        mScreen->fViewport(1)->fSetRect(right);
    }
    void TearDown() override
    {
        if (mScreen)
        {
            mScreen->fShutdown();
            mScreen.fRelease();
        }
        mScene.mBatch.fRelease();
        mMaterial.fRelease();
        if (mDevice)
        {
            mDevice->fSetBoundPass(nullptr);
        }
        mFile.reset();
        tGlDeviceTest::TearDown();
    }

    // One frame with the overlay in the screen-space list; the back buffer's bytes.
    std::vector<u8> fFrame()
    {
        tRenderRecord item;
        item.mInstance = &mOverlay;
        item.mBatch = mScene.mBatch;
        mScreen->fCanvases().fAddScreenSpaceItem(item);
        mScreen->fRender({});
        return fReadBackBuffer(*mDevice, *mScreen);
    }
    static std::vector<u8> fAt(const std::vector<u8>& bytes, u32 x, u32 y)
    {
        const std::size_t at = (static_cast<std::size_t>(y) * cWidth + x) * 4;
        return at + 4 <= bytes.size() ? std::vector<u8>(bytes.begin() + at, bytes.begin() + at + 4)
                                      : std::vector<u8>();
    }

    bool mLitQuads = false;
    std::unique_ptr<tPlacedMaterialFile> mFile;
    tRefCounterPtr<tFileMaterial> mMaterial;
    tQuadScene mScene;
    tRenderInstance mWorld[2];
    tRenderInstance mOverlay;
    Math::tMat3f mQuarter = Math::tMat3f::cIdentity;
    tScreenPtr mScreen;
};

TEST_F(GlScreenFrame, EachViewportShowsItsWorldQuadUnderTheScreenSpaceLayer)
{
    const std::vector<u8> bytes = fFrame();
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(cWidth) * cHeight * 4);
    // Left half red, right half green up to x 48, the right quarter blue; every row alike.
    for (u32 y : {0u, cHeight / 2, cHeight - 1})
    {
        EXPECT_TRUE(fNear(fAt(bytes, 0, y), {255, 0, 0, 255})) << y;
        EXPECT_TRUE(fNear(fAt(bytes, 31, y), {255, 0, 0, 255})) << y;
        EXPECT_TRUE(fNear(fAt(bytes, 32, y), {0, 255, 0, 255})) << y;
        EXPECT_TRUE(fNear(fAt(bytes, 47, y), {0, 255, 0, 255})) << y;
        EXPECT_TRUE(fNear(fAt(bytes, 48, y), {0, 0, 255, 255})) << y;
        EXPECT_TRUE(fNear(fAt(bytes, 63, y), {0, 0, 255, 255})) << y;
    }
    // A hidden viewport leaves its half at the frame's clear colour.
    mScreen->fViewport(1)->fSetHidden(true);
    const std::vector<u8> hidden = fFrame();
    EXPECT_TRUE(fNear(fAt(hidden, 0, 10), {255, 0, 0, 255}));
    EXPECT_TRUE(fNear(fAt(hidden, 40, 10), {0, 0, 0, 0}));
    EXPECT_TRUE(fNear(fAt(hidden, 56, 10), {0, 0, 255, 255}));
}

TEST_F(GlScreenFrame, MultithreadingOffGivesTheSamePixels)
{
    const std::vector<u8> threaded = fFrame();
    ASSERT_FALSE(threaded.empty());
    const tScopedDevVar off("Renderer_Settings_EnableMultithreading", "false");
    EXPECT_EQ(fFrame(), threaded);
}
TEST_F(GlScreenFrame, ASavedFrameReadsBackAsTheBackBuffer)
{
    const std::vector<u8> bytes = fFrame();
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(cWidth) * cHeight * 4);
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("gavrolt_saved_frame_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    const std::string path = tScreenCapture::fCaptureFrameFileName(root.string(), "shot", "png", 7);
    EXPECT_EQ(std::filesystem::path(path).filename(), "shot_0007.png");
    ASSERT_TRUE(mScreen->fCaptures().fSaveBackBuffer(path, cTextureFilePng));
    std::ifstream file(path, std::ios::binary);
    const std::vector<u8> png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Platform::D3d11::ImageFile::tImage image;
    std::string error;
    ASSERT_TRUE(Platform::D3d11::ImageFile::fReadPng(png.data(), png.size(), image, error)) << error;
    ASSERT_EQ(image.mWidth, cWidth);
    ASSERT_EQ(image.mHeight, cHeight);
    ASSERT_TRUE(Platform::D3d11::ImageFile::fConvert(image, Platform::D3d11::cFormatR8G8B8A8Unorm));
    // Opaque, as the display shows it, whatever alpha the passes left in the back buffer.
    std::vector<u8> shown = bytes;
    for (std::size_t i = 3; i < shown.size(); i += 4)
    {
        shown[i] = 255;
    }
    EXPECT_EQ(image.mSubresources[0], shown);
    std::filesystem::remove_all(root);
    EXPECT_FALSE(mScreen->fCaptures().fSaveBackBuffer((root / "missing" / "x.png").string(), cTextureFilePng))
        << "a folder that does not exist";
}

// The same split drawn deferred: the quads go through the G-buffer and a directional light
// lights them, the screen-space quad is drawn over the lit result.
class GlDeferredScreenFrame : public GlScreenFrame
{
protected:
    void SetUp() override
    {
        mLitQuads = true;
        GlScreenFrame::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        mLightFile = fPlaceDeferredShadingFile(*mDevice);
        ASSERT_TRUE(mLightFile);
        mScreen->fDeferred().fCreateResources(&mLightFile->fFile());

        ASSERT_TRUE(mScreen->fDeferredShadingActive());
        mScene.mLights.push_back(&mLight);
    }
    void TearDown() override
    {
        if (mScreen)
        {
            mScreen->fShutdown();
            mScreen.fRelease();
        }
        mLightFile.reset();
        GlScreenFrame::TearDown();
    }
    // The byte a tint channel of 1 becomes under the light on a surface facing up.
    f32 fLit(u32 channel) const
    {
        // The stored normal (0.5, 1, 0.5) as bytes 128, 255, 128.
        const f32 side = 128.0f / 255.0f * 2.0f - 1.0f;
        const Math::tVec3f n(side, 1.0f, side);
        const Math::tVec3f share = mLight.fShare(n / n.fLength());
        const f32 value = channel == 0 ? share.x : channel == 1 ? share.y : share.z;
        return std::min(255.0f, 255.0f * value);
    }

    // Down and along +Z at 45 degrees: cos 45 of the front colour on an upward surface.
    tTestDirectionalLight mLight{Math::tVec3f(0.0f, -1.0f, 1.0f), Math::tVec3f(1.0f, 0.8f, 0.6f),
                                 Math::tVec3f(0.1f, 0.1f, 0.1f)};
    std::unique_ptr<tPlacedMaterialFile> mLightFile;
};

TEST_F(GlDeferredScreenFrame, EachViewportsQuadIsLitByTheFramesLight)
{
    const std::vector<u8> bytes = fFrame();
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(cWidth) * cHeight * 4);
    // Left: red by the light's red share; right: green by its green share; the right quarter
    // stays the screen-space quad's blue.
    for (u32 y : {0u, cHeight / 2, cHeight - 1})
    {
        for (u32 x : {0u, 31u})
        {
            EXPECT_TRUE(fNear(fAt(bytes, x, y), {fLit(0), 0.0f, 0.0f, 255.0f}, 2.0f)) << x << ", " << y;
        }
        for (u32 x : {32u, 47u})
        {
            EXPECT_TRUE(fNear(fAt(bytes, x, y), {0.0f, fLit(1), 0.0f, 255.0f}, 2.0f)) << x << ", " << y;
        }
        EXPECT_TRUE(fNear(fAt(bytes, 56, y), {0, 0, 255, 255})) << y;
    }
    // Without lights the G-buffer's surfaces stay dark.
    mScene.mLights.clear();
    const std::vector<u8> dark = fFrame();
    EXPECT_TRUE(fNear(fAt(dark, 10, 10), {0, 0, 0, 0}));
    // Drawn forward, the quads show their tints again.
    const tScopedDevVar forward("Renderer_Deferred", "false");
    const std::vector<u8> unlit = fFrame();
    EXPECT_TRUE(fNear(fAt(unlit, 10, 10), {255, 0, 0, 255}));
}

// With a post-effect manager the left viewport names a sequence: it is lit into the manager's
// HDR target, whose copy (the pass every sequence ends with) writes the screen; the right one
// names none and is lit into the scene target set as without a manager. Both show the lit
// pixels of a frame without the manager, within 1 for the half floats of the HDR target.
TEST_F(GlDeferredScreenFrame, ThroughAPostEffectSequenceOrWithoutOneTheViewportShowsItsLitQuad)
{
    const std::vector<u8> plain = fFrame();
    ASSERT_EQ(plain.size(), static_cast<std::size_t>(cWidth) * cHeight * 4);
    auto effects = std::make_unique<tPlacedMaterialFile>(fCompileEngineMaterial("posteffects.mtlml"));
    ASSERT_EQ(effects->fResult(), lip::tLoadResult::cOk);
    ASSERT_TRUE(fBuildMaterialFileRuntime(effects->fFile(), *mDevice));
    const tPostEffectManagerPtr manager(new tPostEffectManager());
    mScreen->fSetPostEffectManager(manager.fGetRawPtr());
    const tStringPtr name("gameCam");
    ASSERT_TRUE(manager->fCreateSequence(tPostEffectSettings(), nullptr, *mScreen, name, nullptr));
    tPostEffectSequence& sequence = const_cast<tPostEffectSequence&>(*manager->fFindSequence(name));
    for (tPostEffectPassList& list : sequence.mPassLists)
    {
        for (tPostEffectPass& pass : list.mPasses)
        {
            pass.mMaterial->fSetMaterialFile(&effects->fFile());
        }
    }
    mScreen->fViewport(0)->fSetName(name);
    const std::vector<u8> managed = fFrame();
    ASSERT_EQ(managed.size(), plain.size());
    for (u32 y : {0u, cHeight / 2, cHeight - 1})
    {
        for (u32 x : {0u, 31u, 32u, 47u, 56u})
        {
            const std::vector<u8> expected = fAt(plain, x, y);
            EXPECT_TRUE(fNear(fAt(managed, x, y), std::vector<f32>(expected.begin(), expected.end()), 1.0f))
                << x << ", " << y;
        }
    }
    // Not black: the left quad's red is the light's share.
    EXPECT_TRUE(fNear(fAt(managed, 10, 10), {fLit(0), 0.0f, 0.0f, 255.0f}, 2.0f));
    mScreen->fSetPostEffectManager(nullptr);
}

TEST_F(GlDeferredScreenFrame, MultithreadingOffGivesTheSameLitPixels)
{
    const std::vector<u8> threaded = fFrame();
    ASSERT_FALSE(threaded.empty());
    const tScopedDevVar off("Renderer_Settings_EnableMultithreading", "false");
    EXPECT_EQ(fFrame(), threaded);
}
} // namespace
} // namespace Ekr::Gfx
