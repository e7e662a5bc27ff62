/*
 * Runs a `tScreen` on the recording device and checks what comes out: the swap chain calls made,
 * the sizes of the targets, the gamma ramps set, the shadow filters asked for and the life of the
 * shared buffers. Tests of the screen call `fMakeScreen` first, or build one from their own
 * options, and then force failures through `D3d::fMachine()` and the gamma module. Mode scores and
 * ramps come from static functions and are tested without a screen. The layer table, the default
 * allocators and the dev variables are shared between tests, so overrides are scoped and the
 * shutdown of a screen is part of what is tested.
 */
#include "engine/gfx/screen/tScreen.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/gfx/device/tRecordingDeviceTest_test.hpp"
#include "engine/gfx/drawing/tDefaultAllocators.hpp"
#include "engine/gfx/screen/tPostEffectManager.hpp"
#include "engine/gfx/screen/tScreenOutput.hpp"
#include "engine/gfx/screen/tScreenShadows.hpp"
#include "engine/gfx/screen/tShadowLayerTable.hpp"
#include "engine/gfx/targets/tRenderToTexture.hpp"
#include "engine/scene/render/tRenderableLists.hpp"
#include "engine/scene/render/tViewport.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace Ekr::Gfx
{
namespace
{
namespace D3d = Platform::D3d11;
namespace Gamma = Platform::DisplayGamma;

// The refresh rate is kept as a fraction, so 60000 / 1001 stands for 59.94 Hz without rounding.
// Fields not set here keep the defaults of `tModeDesc`.
D3d::tModeDesc fMode(u32 width, u32 height, u32 numerator, u32 denominator,
                     u32 scaling = D3d::cScalingUnspecified)
{
    D3d::tModeDesc mode;
    mode.mWidth = width;
    mode.mHeight = height;
    mode.mRefreshNumerator = numerator;
    mode.mRefreshDenominator = denominator;
    mode.mScaling = scaling;
    return mode;
}

// Holds at most one screen for a test. The gamma state lies outside the device, so it is reset on
// both sides of each test, and a ramp set by one test cannot be counted in the next.
class ScreenWindow : public tRecordingDeviceTest
{
protected:
    void SetUp() override
    {
        tRecordingDeviceTest::SetUp();
        Gamma::fReset();
    }
    void TearDown() override
    {
        // A test may have made no screen, or released its own. A screen still held goes first,
        // because it was built on the device that the base class tears down last.
        if (mScreen)
        {
            mScreen->fShutdown();
            mScreen.fRelease();
        }
        Gamma::fReset();
        tRecordingDeviceTest::TearDown();
    }
    void fMakeScreen(u32 width, u32 height, u32 shadowResolution = 16, u32 shadowLayers = 4)
    {
        tScreenCreateOpts options;
        options.mWidth = width;
        options.mHeight = height;
        options.mShadowResolution = shadowResolution;
        options.mShadowLayerCount = shadowLayers;
        mScreen = new tScreen(mDevice.fGetRawPtr(), nullptr, options);
        // Making a screen issues device calls of its own. Dropping them here lets a test count
        // only what it caused, such as the single "ResizeBuffers" after one change of size.
        D3d::fClearRecordedCalls();
    }
    // `user` is the pointer registered with the handler and has to be a vector of size pairs. The
    // same pointer is the key by which the handler is removed.
    static void fHeard(void* user, u32 width, u32 height)
    {
        static_cast<std::vector<std::pair<u32, u32>>*>(user)->push_back({width, height});
    }

    tScreenPtr mScreen;
};

TEST(ScreenModes, ScoresPreferSixtyHertzUnscaled)
{
    EXPECT_EQ(tScreenOutput::fModeScore(fMode(1920, 1080, 60000, 1001)), 1.0f) << "59.94 Hz rounds to 60";
    EXPECT_EQ(tScreenOutput::fModeScore(fMode(1920, 1080, 60, 1)), 1.0f);
    EXPECT_EQ(tScreenOutput::fModeScore(fMode(1920, 1080, 120, 1)), 2.0f);
    // 120 Hz and 30 Hz score the same 2 although they lie 60 and 30 Hz away from 60: the ratio to
    // 60 counts, not the distance.
    EXPECT_EQ(tScreenOutput::fModeScore(fMode(1920, 1080, 30, 1)), 2.0f);
    // Scaling outweighs the rate here: a stretched mode at exactly 60 Hz scores 4, worse than an
    // unscaled one at twice or half the rate. The lower score is the better one.
    EXPECT_EQ(tScreenOutput::fModeScore(fMode(1920, 1080, 60, 1, D3d::cScalingStretched)), 4.0f);
    EXPECT_NEAR(tScreenOutput::fModeScore(fMode(1920, 1080, 60, 1, D3d::cScalingCentered)), 2.05f, 1e-6f);
}

TEST_F(ScreenWindow, DisplayModeChoice)
{
    // The mode of another size stands first, so taking the head of the list would fail the exact
    // search. 1600x900 is one line short of the 1600x901 asked for below, which makes it the
    // closest match but not an exact one.
    D3d::fMachine().mModes = {fMode(1280, 720, 60, 1, D3d::cScalingStretched), fMode(1920, 1080, 60000, 1001),
                              fMode(1920, 1080, 60, 1), fMode(1600, 900, 75, 1)};
    D3d::tOutput* output = mDevice->fOutput();
    ASSERT_NE(output, nullptr);
    // Both exact modes score 1: the one listed first wins.
    const D3d::tModeDesc exact = tScreenOutput::fChooseDisplayMode(output, 1920, 1080, true);
    EXPECT_EQ(exact.mRefreshNumerator, 60000u);
    // No exact size: the output's closest match.
    const D3d::tModeDesc closest = tScreenOutput::fChooseDisplayMode(output, 1600, 901, true);
    EXPECT_EQ(closest.mWidth, 1600u);
    EXPECT_EQ(closest.mHeight, 900u);
    // Windowed: the size as asked, no refresh rate.
    const D3d::tModeDesc windowed = tScreenOutput::fChooseDisplayMode(output, 800, 600, false);
    EXPECT_EQ(windowed.mWidth, 800u);
    EXPECT_EQ(windowed.mRefreshNumerator, 0u);
    EXPECT_EQ(windowed.mRefreshDenominator, 1u);
}

TEST(ScreenGamma, RampsFromBrightness)
{
    const Gamma::tRamp half = tScreenOutput::fGammaRamp(0.5f);
    const Gamma::tRamp full = tScreenOutput::fGammaRamp(1.0f);
    const Gamma::tRamp none = tScreenOutput::fGammaRamp(0.0f);
    // The step between entries is a whole number: 255 at half brightness and 128 at none. Their
    // last entries are 255 * 255 = 65,025 and 255 * 128 = 32,640, so neither ramp reaches the
    // 16-bit ceiling and both stay straight to the end.
    for (u32 i = 0; i < 256; ++i)
    {
        EXPECT_EQ(half[0][i], i * 255);
        EXPECT_EQ(none[2][i], i * 128);
    }
    // 128 + 255 = 383 a step: entry 171 is 65,493, entry 172 would pass 65,535.
    EXPECT_EQ(full[1][171], 65493);
    EXPECT_EQ(full[1][172], 65535);
    EXPECT_EQ(full[1][255], 65535);
    // A negative step would give entries below zero, which would wrap to bright values in 16 bits.
    // They are held at 0 instead.
    EXPECT_EQ(tScreenOutput::fGammaRamp(-1.0f)[0][255], 0) << "a falling ramp stays black";
}

TEST_F(ScreenWindow, GammaReachesTheDesktopUnlessIgnored)
{
    fMakeScreen(64, 32);
    mScreen->fSetGamma(0.5f);
    EXPECT_EQ(Gamma::fSetCount(), 0u) << "ignored by default";
    const tScopedDevVar use("Renderer_Settings_IgnoreGamma", "false");
    mScreen->fSetGamma(0.5f);
    EXPECT_EQ(Gamma::fSetCount(), 1u);
    EXPECT_EQ(Gamma::fDeviceGammaRamp()[0][2], 510);
    // Only the next ramp is refused. Had brightness 0 gone through, entry 2 would read 2 * 128 =
    // 256 rather than the 510 left by the call before.
    Gamma::fInjectFailures(1);
    mScreen->fSetGamma(0.0f);
    EXPECT_EQ(Gamma::fDeviceGammaRamp()[0][2], 510) << "a refused ramp changes nothing";
}

TEST_F(ScreenWindow, ResizesFollowTheWindow)
{
    fMakeScreen(64, 32);
    ASSERT_NE(mScreen->fOutput().fSwapChain(), nullptr);
    std::vector<std::pair<u32, u32>> first, second;
    mScreen->fAddResizeHandler(&first, &fHeard);
    mScreen->fAddResizeHandler(&second, &fHeard);

    // The same size, and a minimised window, change nothing.
    mScreen->fOutput().fOnWindowResized(64, 32);
    // A minimised window reports a size of zero, which must not reach the swap chain: in DXGI,
    // zero means the size of the window's client area.
    mScreen->fOutput().fOnWindowResized(0, 0);
    EXPECT_TRUE(fCalls("ResizeBuffers").empty());
    EXPECT_EQ(mScreen->fBackBufferWidth(), 64u);
    EXPECT_TRUE(first.empty());

    mScreen->fOutput().fOnWindowResized(48, 16);
    ASSERT_EQ(fCalls("ResizeBuffers").size(), 1u);
    EXPECT_EQ(fCalls("ResizeBuffers")[0], "ResizeBuffers 2 48 16");
    EXPECT_EQ(first, (std::vector<std::pair<u32, u32>>{{48, 16}}));
    EXPECT_EQ(second, first);
    D3d::tTexture2D* buffer = nullptr;
    ASSERT_EQ(mScreen->fOutput().fSwapChain()->GetBuffer(0, &buffer), D3d::cOk);
    EXPECT_EQ(buffer->GetDesc().mWidth, 48u);
    // `GetBuffer` hands out a counted reference. DXGI refuses to resize while a back buffer is
    // still referenced, so it is given back before the next resize.
    buffer->Release();

    // A refused resize is logged once and leaves the buffers; the handlers hear nothing.
    D3d::fMachine().mResizeBuffersResult = D3d::cFail;
    {
        const tLogCapture log;
        mScreen->fOutput().fOnWindowResized(20, 20);
        mScreen->fOutput().fOnWindowResized(24, 24);
        // Equal first and last positions mean the message occurs once at most. They are also equal
        // when it is missing, since both searches then give `npos`, so the next check is needed
        // too.
        EXPECT_EQ(log.fText().find("back buffers"), log.fText().rfind("back buffers"));
        EXPECT_NE(log.fText().find("back buffers"), std::string::npos);
    }
    EXPECT_EQ(first.size(), 1u);
    D3d::fMachine().mResizeBuffersResult = D3d::cOk;

    // `this` was never registered, so the removal finds nothing and says so. Removing `first`
    // leaves `second` in place: the resize to 50x50 brings it to two entries while `first` stays
    // at one.
    EXPECT_FALSE(mScreen->fRemoveResizeHandler(this));
    EXPECT_TRUE(mScreen->fRemoveResizeHandler(&first));
    mScreen->fOutput().fOnWindowResized(50, 50);
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(second.size(), 2u);
}

// The dev variable asks for level 2 throughout. While full screen the level in force stays 0 and
// the description has one sample; the first frame drawn after the return to a window takes up the
// level.
TEST_F(ScreenWindow, MultisampleWaitsForWindowedMode)
{
    fMakeScreen(64, 32);
    const tScopedDevVar samples("Renderer_Settings_MultiSample", "2");
    // The state is changed on the swap chain itself, not through the screen. The resize notice
    // that follows carries the old size, so it tests the full screen state apart from any change
    // of size.
    mScreen->fOutput().fSwapChain()->SetFullscreenState(true, nullptr);
    mScreen->fOutput().fOnWindowResized(64, 32);
    ASSERT_TRUE(mScreen->fOutput().fFullScreen());
    mScreen->fRender({});
    EXPECT_EQ(mScreen->fOutput().fMultiSample(), 0u);
    EXPECT_EQ(mScreen->fOutput().fMakeSwapChainDesc().mSampleDesc.mCount, 1u);

    mScreen->fSetDisplayMode(64, 32, false);
    mScreen->fOutput().fOnWindowResized(64, 32);
    ASSERT_FALSE(mScreen->fOutput().fFullScreen());
    mScreen->fRender({});
    EXPECT_EQ(mScreen->fOutput().fMultiSample(), 2u);
    const D3d::tSwapChainDesc desc = mScreen->fOutput().fMakeSwapChainDesc();
    // Level 2 means 1 << 2 = 4 samples. The level is an exponent, not the number of samples.
    EXPECT_EQ(desc.mSampleDesc.mCount, 4u);
    EXPECT_EQ(desc.mSampleDesc.mQuality, D3d::cStandardMultisamplePattern);
    EXPECT_EQ(mScreen->fOutput().fSwapChain()->fPresentCount(), 2u) << "each frame presents the one before";
}

// The application starts a screen at the dev variable's level, so the first back buffers are
// already multisampled, full screen or not; a level above 2 is taken as 2.
TEST_F(ScreenWindow, ANewScreenStartsAtTheDefaultMultisampleLevel)
{
    const tScopedDevVar samples("Renderer_Settings_MultiSample", "1");
    EXPECT_EQ(tScreen::fDefaultMultiSample(), 1u);
    const struct
    {
        u32 mLevel;
        u32 mSamples;
    } cases[] = {{0, 1}, {1, 2}, {2, 4}, {7, 4}};
    for (const auto& c : cases)
    {
        tScreenCreateOpts options;
        options.mWidth = 64;
        options.mHeight = 32;
        options.mFullScreen = 1;
        options.mShadowResolution = 16;
        options.mMultiSample = c.mLevel;
        mScreen = new tScreen(mDevice.fGetRawPtr(), nullptr, options);
        // The level is reported as it was given, so 7 reads back as 7. Only the sample count is
        // limited, to 4.
        EXPECT_EQ(mScreen->fOutput().fMultiSample(), c.mLevel);
        EXPECT_EQ(mScreen->fOutput().fMakeSwapChainDesc().mSampleDesc.mCount, c.mSamples) << c.mLevel;
        mScreen.fRelease();
    }
}

// The scene set and the depth prepass set must share one depth target, or the depth laid down by
// the prepass would be missing when the scene is drawn. The prepass set has no colour target at
// all.
TEST_F(ScreenWindow, SizeTargetsFollowTheBackBuffer)
{
    fMakeScreen(64, 32);
    ASSERT_NE(mScreen->fOutput().fBackBufferTarget(), nullptr);
    EXPECT_EQ(mScreen->fOutput().fBackBufferTarget()->fWidth(), 64u);
    ASSERT_NE(mScreen->fOutput().fSceneTargets(), nullptr);
    EXPECT_EQ(mScreen->fOutput().fSceneTargets()->fColorTarget(0), mScreen->fOutput().fBackBufferTarget());
    EXPECT_EQ(mScreen->fOutput().fSceneTargets()->fDepthTarget(), mScreen->fOutput().fDepthTarget());
    ASSERT_NE(mScreen->fOutput().fDepthPrepassTargets(), nullptr);
    EXPECT_EQ(mScreen->fOutput().fDepthPrepassTargets()->fDepthTarget(), mScreen->fOutput().fDepthTarget());
    EXPECT_EQ(mScreen->fOutput().fDepthPrepassTargets()->fColorTargetCount(), 0u);

    mScreen->fOutput().fOnWindowResized(40, 24);
    EXPECT_EQ(mScreen->fOutput().fBackBufferTarget()->fWidth(), 40u);
    EXPECT_EQ(mScreen->fOutput().fDepthTarget()->fHeight(), 24u);
    EXPECT_EQ(mScreen->fOutput().fSceneTargets()->fWidth(), 40u);
}

TEST_F(ScreenWindow, ShadowTargets)
{
    struct tCase
    {
        u32 mResolution;
        u32 mLayers;
        const char* mSimple;
        u32 mSide;
        u32 mExpectedLayers;
    };
    // In order: settings used as given, a resolution of 0 raised to 1, 7 layers cut to 4, simple
    // shadows forcing a single layer, and 0 layers raised to 1.
    for (const tCase& c : {tCase{16, 3, "false", 16, 3}, tCase{0, 2, "false", 1, 2},
                           tCase{8, 7, "false", 8, 4}, tCase{8, 7, "true", 8, 1}, tCase{8, 0, "false", 8, 1}})
    {
        SCOPED_TRACE(c.mLayers);
        // The override has to be in place before the screen is made, because the targets are
        // created along with it.
        const tScopedDevVar simple("Renderer_Debug_SimpleShadows", c.mSimple);
        fMakeScreen(32, 32, c.mResolution, c.mLayers);
        for (u32 set = 0; set < tScreenShadows::cSetCount; ++set)
        {
            ASSERT_NE(mScreen->fShadows().fTargets(set), nullptr) << set;
            EXPECT_EQ(mScreen->fShadows().fTargets(set)->fWidth(), c.mSide);
            EXPECT_EQ(mScreen->fShadows().fTargets(set)->fHeight(), c.mSide);
        }
        EXPECT_EQ(mScreen->fShadows().fTargets(0)->fSliceCount(), c.mExpectedLayers);
        // Set 1 keeps two slices in every case, whatever number of layers set 0 gets.
        EXPECT_EQ(mScreen->fShadows().fTargets(1)->fSliceCount(), 2u);
        mScreen->fShutdown();
        mScreen.fRelease();
    }
}

// Remembers the filter sequences it made and the filters it was asked to render.
class tFilterPostEffects final : public tPostEffectManager
{
public:
    bool fHasPasses(const tStringPtr&, u32) const override { return false; }
    void fRenderViewportStage(tScreen&, const tViewport&, u32, bool, bool) override {}
    tPostEffectPassListPtr fMakeShadowFilterSequence(tScreen&, u32 layer,
                                                     tRenderToTexture* const (&sets)[3]) override
    {
        mLayers.push_back(layer);
        // Each call replaces the sets seen before, while `mLayers` grows, so the test sees the
        // order of all layers but only the sets of the last one. The pointers are not counted and
        // are only compared.
        mSets = {sets[0], sets[1], sets[2]};
        return tPostEffectPassListPtr(new tPostEffectPassList);
    }
    void fRenderShadowFilter(tScreen&, tPostEffectPassList&, const Math::tRect& window,
                             const Math::tVec2f& scale, const Math::tVec4f& range, bool) override
    {
        mWindow = window;
        mScale = scale;
        mRange = range;
        ++mRendered;
    }
    std::vector<u32> mLayers;
    std::vector<tRenderToTexture*> mSets;
    Math::tRect mWindow;
    Math::tVec2f mScale{0.0f, 0.0f};
    Math::tVec4f mRange{0.0f, 0.0f, 0.0f, 0.0f};
    u32 mRendered = 0;
};

TEST_F(ScreenWindow, ShadowSettingsAndFilterSequences)
{
    fMakeScreen(32, 32, 8, 3);
    EXPECT_EQ(mScreen->fShadows().fFilterCount(), 0u) << "no manager, no sequences";
    // Without a manager there is no sequence to run, and the call has to return without drawing.
    mScreen->fShadows().fBlurShadowLayer(0, Math::tVec2f(2, -4), 8, 1, 5, 2);

    tRefCounterPtr<tFilterPostEffects> manager(new tFilterPostEffects);
    mScreen->fSetPostEffectManager(manager.fGetRawPtr());
    EXPECT_EQ(manager->mLayers, (std::vector<u32>{0, 1, 2}));
    EXPECT_EQ(manager->mSets, (std::vector<tRenderToTexture*>{mScreen->fShadows().fTargets(0),
                                                              mScreen->fShadows().fTargets(2),
                                                              mScreen->fShadows().fTargets(3)}));
    // Offset (2, -4) of an extent of 8: top (1 + 0.5) / 2, left (1 - 0.25) / 2.
    mScreen->fShadows().fBlurShadowLayer(1, Math::tVec2f(2, -4), 8, 1, 5, 2);
    ASSERT_EQ(manager->mRendered, 1u);
    // The window is centred: opposite edges add up to 1, as 0.75 + 0.25 and 0.375 + 0.625 do. Its
    // top is the larger value, so the vertical axis points up.
    EXPECT_EQ(manager->mWindow.mTop, 0.75f);
    EXPECT_EQ(manager->mWindow.mLeft, 0.375f);
    EXPECT_EQ(manager->mWindow.mBottom, 0.25f);
    EXPECT_EQ(manager->mWindow.mRight, 0.625f);
    EXPECT_EQ(manager->mScale, Math::tVec2f(0.25f, 0.25f));
    EXPECT_EQ(manager->mRange, Math::tVec4f(4, 4, 4, 4));
    // The screen has three layers, so its sequences are 0 to 2 and index 3 is one past the end.
    mScreen->fShadows().fBlurShadowLayer(3, Math::tVec2f(0, 0), 8, 1, 5, 2);
    EXPECT_EQ(manager->mRendered, 1u) << "a layer beyond the sequences is not filtered";

    // New settings take effect when the shadow targets are made again; the view-plane sizes
    // reach the layer table and its dev variables, the depth biases stay.
    const f32 sizes[4] = {1, 2, 3, 4};
    // 9 lies within the -10 to 10 that the dev variables allow, so a bias that stays as it was has
    // been ignored, not clamped.
    const f32 biases[4] = {9, 9, 9, 9};
    // Read from the table rather than written as a number, since the table is shared by the whole
    // process and may have been changed earlier.
    const f32 oldBias = tShadowLayerTable::fInstance().mDepthBiases[0];
    const tScopedDevVar keepSize("Renderer_Shadows_2_ViewPlaneSize", "200");
    mScreen->fSetShadowSettings(4, 7, sizes, biases);
    EXPECT_EQ(mScreen->fShadows().fTargets(0)->fWidth(), 8u);
    manager->mLayers.clear();
    mScreen->fRecreateShadowTargets();
    EXPECT_EQ(mScreen->fShadows().fTargets(0)->fWidth(), 4u);
    EXPECT_EQ(mScreen->fShadows().fTargets(0)->fSliceCount(), 4u);
    EXPECT_EQ(manager->mLayers, (std::vector<u32>{0, 1, 2, 3}));
    EXPECT_EQ(tShadowLayerTable::fInstance().mViewPlaneSizes[2], 3.0f);
    EXPECT_EQ(tShadowLayerTable::fInstance().mDepthBiases[0], oldBias);
    // The manager is local to this test while the screen lives on until `TearDown`, so it is
    // detached first. The filter sequences go with it.
    mScreen->fSetPostEffectManager(nullptr);
    EXPECT_EQ(mScreen->fShadows().fFilterCount(), 0u);
}

TEST_F(ScreenWindow, TargetSetsComeFromPagesOfThirtyTwo)
{
    std::vector<tRenderToTexture::tPtr> sets;
    tRefCounterPtr<tRenderTarget> depth(new tRenderTarget(*mDevice, 4, 4, 15, 1, tRenderTarget::cDepthFlag));
    for (u32 i = 0; i < 65; ++i)
    {
        sets.push_back(tRenderToTexture::fCreateFromDepth(4, 4, depth.fGetRawPtr(), 0));
    }
    const tObjectPool& pool = tRenderToTexture::fPool();
    EXPECT_EQ(pool.fObjectsPerPage(), 32u);
    // All 65 sets are held at once, so no slot is reused: two pages hold 64 and the last set needs
    // another. More pages are accepted, as the pool is shared and may have grown before.
    EXPECT_GE(pool.fPageCount(), 3u) << "65 sets need a third page";
}

TEST_F(ScreenWindow, TheFirstScreenMakesTheSharedBuffers)
{
    tDefaultAllocators& defaults = tDefaultAllocators::fInstance();
    // This holds only if every screen made earlier in the process has given the shared buffers up.
    ASSERT_FALSE(defaults.mFontVerts);
    fMakeScreen(32, 32);
    ASSERT_TRUE(defaults.mFontVerts);
    EXPECT_EQ(defaults.mIndices->fNumIndices(), 1572864u);
    // A second screen uses them and leaves them to the first.
    {
        tScreenCreateOpts options;
        tScreenPtr second(new tScreen(mDevice.fGetRawPtr(), nullptr, options));
        second->fShutdown();
    }
    EXPECT_TRUE(defaults.mFontVerts);
    // The buffers go at the shutdown of the screen that made them, not at its release. `TearDown`
    // still finds this screen and shuts it down again, so `fShutdown` has to bear a second call.
    mScreen->fShutdown();
    EXPECT_FALSE(defaults.mFontVerts);
    EXPECT_FALSE(defaults.mIndices);
}

TEST_F(ScreenWindow, AFailedSwapChainIsLoggedAndLeavesNone)
{
    D3d::fMachine().mSwapChainResult = D3d::cFail;
    const tLogCapture log;
    fMakeScreen(64, 32);
    EXPECT_EQ(mScreen->fOutput().fSwapChain(), nullptr);
    EXPECT_NE(log.fText().find("swap chain"), std::string::npos);
    // Both calls must cope with a null swap chain: the screen object exists and goes on receiving
    // resizes and frames.
    mScreen->fOutput().fOnWindowResized(10, 10);
    mScreen->fRender({});
}
} // namespace
} // namespace Ekr::Gfx
