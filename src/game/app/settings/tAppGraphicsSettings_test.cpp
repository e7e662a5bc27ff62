#include "game/app/settings/tAppGraphicsSettings.hpp"

#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/screen/tScreen.hpp"
#include "engine/gfxscene/tGroundCoverCloud.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "game/camera/tGamePostEffectManager.hpp"

#include "platform/file/FileSystem.hpp"
#include "support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

namespace Gav
{
namespace
{
// The settings file of a folder: what it holds replaces the defaults, what it lacks or holds
// out of range keeps them, and a missing or broken file changes nothing.
TEST(tAppGraphicsSettings, TheFileReplacesTheDefaultsItHolds)
{
    TestSupport::tTempFolder folder("gavrolt-gfx");
    const Ekr::tFilePathPtr path(Platform::fHostFolderAsEnginePath(folder.fString()));

    tAppGraphicsSettings settings;
    EXPECT_FALSE(settings.fLoad(path)) << "no file";
    EXPECT_EQ(settings.mWidth, 1280u);
    EXPECT_EQ(settings.mHeight, 720u);
    EXPECT_EQ(settings.mFullScreen, 0u);

    folder.fWrite("gfxSettings.xml", "<GraphicsSettings Width=\"1920\" Height=\"99999\" FullScreen=\"1\" "
                                     "VSync=\"0\" ShadowQuality=\"7\"/>");
    EXPECT_TRUE(settings.fLoad(path));
    EXPECT_EQ(settings.mWidth, 1920u);
    EXPECT_EQ(settings.mHeight, 720u) << "no screen is that tall";
    EXPECT_EQ(settings.mFullScreen, 1u);
    EXPECT_EQ(settings.mVSync, 0u);
    EXPECT_EQ(settings.mShadowQuality, 1) << "no such quality";

    folder.fWrite("gfxSettings.xml", "<GraphicsSettings Width=");
    tAppGraphicsSettings broken;
    EXPECT_FALSE(broken.fLoad(path));
    EXPECT_EQ(broken.mWidth, 1280u);
}

// The grass distance: 3 (far) unless the file says otherwise within 0-3; applying it hands the
// ground cover its setting: 0 disables it (scale 1), 1 scales its distances by 0.25, 2 by 0.5,
// 3 by 1.
TEST(tAppGraphicsSettings, TheGrassDistanceReachesTheGroundCover)
{
    using Ekr::Gfx::tGroundCoverCloud;
    TestSupport::tTempFolder folder("gavrolt-gfx");
    const Ekr::tFilePathPtr path(Platform::fHostFolderAsEnginePath(folder.fString()));
    tAppGraphicsSettings settings;
    EXPECT_EQ(settings.mGrassDistance, 3);
    folder.fWrite("gfxSettings.xml", "<GraphicsSettings GrassDistance=\"4\"/>");
    ASSERT_TRUE(settings.fLoad(path));
    EXPECT_EQ(settings.mGrassDistance, 3) << "no such distance";
    struct tCase
    {
        const char* mFile;
        bool mDisabled;
        float mScale;
    };
    for (const tCase& c : {tCase{"<GraphicsSettings GrassDistance=\"0\"/>", true, 1.0f},
                           tCase{"<GraphicsSettings GrassDistance=\"1\"/>", false, 0.25f},
                           tCase{"<GraphicsSettings GrassDistance=\"2\"/>", false, 0.5f},
                           tCase{"<GraphicsSettings GrassDistance=\"3\"/>", false, 1.0f}})
    {
        folder.fWrite("gfxSettings.xml", c.mFile);
        ASSERT_TRUE(settings.fLoad(path));
        settings.fApplyGroundCover();
        EXPECT_EQ(tGroundCoverCloud::fDisabledBySettings(), c.mDisabled) << c.mFile;
        EXPECT_EQ(tGroundCoverCloud::fDistanceScale(), c.mScale) << c.mFile;
    }
    tAppGraphicsSettings().fApplyGroundCover();
}
// The options screen's calls on a settings object: ten settings, the slider the brightness, the
// grass switch a view of the distance, the shadow list a view of the switch and the quality.
TEST(tAppGraphicsSettings, TheOptionsScreenReadsAndSetsItsTenSettings)
{
    tAppGraphicsSettings::fExportDataStore();
    tAppGraphicsSettings::fClearDisplayModes();
    Ekr::tFuiDataStore& store = Ekr::tFuiDataStore::fInstance();
    tAppGraphicsSettings settings;
    const Ekr::tDataStoreObject object{&settings, store.fFindClass(tAppGraphicsSettings::cDataStoreName)};
    ASSERT_NE(object.mClass, nullptr);
    const auto fInt = [&](const char* name, Ekr::tFuiFunctionArgs args)
    {
        Ekr::tDataStoreResult result;
        EXPECT_TRUE(store.fRequest(object, name, Ekr::tDataStoreResult::cInt, std::move(args), result))
            << name;
        return result.mInt;
    };
    EXPECT_EQ(fInt("GetSettingCount", {}), 10);
    // Kinds and option counts: the resolution list is empty until the first capture.
    const Ekr::s32 types[10] = {1, 1, 1, 0, 1, 1, 1, 1, 1, 1};
    const Ekr::s32 counts[10] = {0, 2, 3, 0, 3, 4, 2, 2, 4, 2};
    for (Ekr::s32 i = 0; i < 10; ++i)
    {
        EXPECT_EQ(fInt("GetSettingType", {i}), types[i]) << i;
        EXPECT_EQ(fInt("GetSettingOptionCount", {i}), counts[i]) << i;
        EXPECT_EQ(fInt("GetSettingEnabled", {i}), 0) << i;
    }
    EXPECT_STREQ(tAppGraphicsSettings::fSettingName(5), "Graphics_ShadowQuality");
    EXPECT_STREQ(tAppGraphicsSettings::fSettingOptionKey(2, 2), "Graphics_Vsync_30");
    EXPECT_STREQ(tAppGraphicsSettings::fSettingOptionDescKey(1, 0), "Graphics_Fullscreen_Off_Desc");
    EXPECT_EQ(tAppGraphicsSettings::fSettingOptionDescKey(2, 0), nullptr) << "no option descriptions";
    EXPECT_STREQ(tAppGraphicsSettings::fSettingDesc(3), "Graphics_Brightness_Desc");
    EXPECT_EQ(tAppGraphicsSettings::fSettingName(10), nullptr);
    Ekr::tDataStoreResult text;
    ASSERT_TRUE(store.fRequest(object, "GetSettingDesc", Ekr::tDataStoreResult::cText, {0}, text));
    EXPECT_EQ(text.mText.fToCString(), "") << "the resolution has no description";

    // The grass switch turns any distance into far, and reads 1 for every distance but 0.
    for (const Ekr::s32 distance : {1, 2, 3})
    {
        settings.mGrassDistance = distance;
        EXPECT_EQ(fInt("GetSettingOption", {7}), 1) << distance;
    }
    settings.mGrassDistance = 1;
    EXPECT_EQ(fInt("SetSettingOption", {7, 1}), 0);
    EXPECT_EQ(settings.mGrassDistance, 3);
    fInt("SetSettingOption", {7, 0});
    EXPECT_EQ(fInt("GetSettingOption", {7}), 0);
    fInt("SetSettingOption", {8, 2});
    EXPECT_EQ(settings.mGrassDistance, 2);
    fInt("SetSettingOption", {8, 4});
    EXPECT_EQ(settings.mGrassDistance, 2) << "no fifth distance";
    // Shadows off are quality 0; a quality switches them on.
    fInt("SetSettingOption", {5, 0});
    EXPECT_EQ(settings.mShadowsOn, 0u);
    EXPECT_EQ(fInt("GetSettingOption", {5}), 0);
    EXPECT_EQ(settings.fShadowMapSize(), 0);
    fInt("SetSettingOption", {5, 3});
    EXPECT_EQ(fInt("GetSettingOption", {5}), 3);
    EXPECT_EQ(settings.fShadowCascadeCount(), 3);
    EXPECT_EQ(settings.fShadowSplitDistance(2), 300.0f);
    EXPECT_EQ(settings.fShadowCascadeParam(1), 2.0f);
    EXPECT_EQ(settings.fShadowSplitDistance(4), 0.0f);
    fInt("SetSettingOption", {1, 1});
    EXPECT_EQ(settings.mFullScreen, 1u);
    fInt("SetSettingOption", {1, 5});
    fInt("SetSettingOption", {1, -1});
    EXPECT_EQ(settings.mFullScreen, 1u) << "no such option";
    fInt("SetSettingOption", {2, 2});
    EXPECT_EQ(settings.mVSync, 2u);
    fInt("SetSettingOption", {3, 1});
    fInt("SetSettingOption", {12, 1});

    // The slider is the brightness; its value may come as a text.
    Ekr::tDataStoreResult slider;
    ASSERT_TRUE(store.fRequest(object, "GetSettingSlider", Ekr::tDataStoreResult::cFloat, {3}, slider));
    EXPECT_EQ(slider.mFloat, 0.4f);
    fInt("SetSettingSlider", {3, "0.75"});
    EXPECT_EQ(settings.mBrightness, 0.75f);
    fInt("SetSettingSlider", {3, "bright"});
    EXPECT_EQ(settings.mBrightness, 0.75f) << "not a number";
    fInt("SetSettingSlider", {3, 1});
    EXPECT_EQ(settings.mBrightness, 1.0f);
    EXPECT_EQ(fInt("GetBigPictureMode", {}), 0);

    // The defaults come back whole.
    fInt("SetToDefault", {});
    EXPECT_EQ(settings.mBrightness, 0.4f);
    EXPECT_EQ(settings.mGrassDistance, 3);
    EXPECT_EQ(settings.mVSync, 1u);
}

// The display modes: one entry per size, sorted by width then height; the nearest entry of a
// size by |dw| + |dh|, the earlier on a tie. A capture takes the screen's mode and commits it;
// a revert goes back to what was committed, a keep saves it.
TEST(tAppGraphicsSettings, DisplayModesCaptureRevertAndKeep)
{
    tAppGraphicsSettings::fClearDisplayModes();
    Ekr::tGrowableArray<Ekr::tDisplayMode> modes;
    for (const auto& [width, height] : {std::pair{1280u, 1024u},
                                        {1920u, 1080u},
                                        {800u, 600u},
                                        {1920u, 1080u},
                                        {1280u, 720u},
                                        {1024u, 768u}})
    {
        modes.fPushBack(Ekr::tDisplayMode{width, height, 0});
    }
    tAppGraphicsSettings::fAddDisplayModes(modes);
    const auto& list = tAppGraphicsSettings::fDisplayModes();
    ASSERT_EQ(list.fCount(), 5u);
    const char* const labels[] = {"800x600", "1024x768", "1280x720", "1280x1024", "1920x1080"};
    for (Ekr::u32 i = 0; i < 5; ++i)
    {
        EXPECT_EQ(list[i].mLabel.fToCString(), labels[i]) << i;
    }
    // 1366 x 768: 734, 342, 134, 342, 866 away; 1152 x 744: 1024 x 768 and 1280 x 720 both 152.
    EXPECT_EQ(tAppGraphicsSettings::fClosestDisplayMode(1366, 768), 2);
    EXPECT_EQ(tAppGraphicsSettings::fClosestDisplayMode(1152, 744), 1);
    EXPECT_EQ(tAppGraphicsSettings::fClosestDisplayMode(20000, 20000), 0) << "none nearer than 10000";

    TestSupport::tTempFolder folder("gavrolt-gfx");
    const Ekr::tFilePathPtr path(Platform::fHostFolderAsEnginePath(folder.fString()));
    Ekr::Gfx::tScreenCreateOpts options;
    options.mWidth = 1920;
    options.mHeight = 1080;
    options.mFullScreen = 1;
    options.mSyncInterval = 0;
    const Ekr::tRefCounterPtr<Ekr::Gfx::tScreen> screenPtr(new Ekr::Gfx::tScreen(nullptr, nullptr, options));
    Ekr::Gfx::tScreen& screen = *screenPtr;
    tGamePostEffectManager postEffects;
    tAppGraphicsSettings settings;
    settings.fCaptureSettings(&screen);
    EXPECT_EQ(settings.mResolutionIndex, 4);
    EXPECT_EQ(settings.mFullScreen, 1u);
    EXPECT_EQ(settings.mVSync, 0u);
    EXPECT_EQ(tAppGraphicsSettings::fCommitted().mWidth, 1920u);

    // Trying other values and reverting: the committed ones come back.
    settings.fSetSettingOption(0, 1, &screen);
    EXPECT_EQ(settings.mWidth, 1024u);
    EXPECT_EQ(settings.mHeight, 768u);
    settings.fSetSettingOption(9, 1, &screen);
    settings.fSetSettingOption(6, 0, &screen);
    settings.fSetSettingOption(4, 2, &screen);
    EXPECT_EQ(screen.fOptions().mTextureDetail, 2u) << "texture detail reaches the screen at once";
    settings.fSetBrightness(0.9f, &screen);
    settings.fResolveChanges(false, path, &screen, &postEffects);
    EXPECT_EQ(settings.mWidth, 1920u);
    EXPECT_EQ(settings.mAmbientOcclusion, 0u);
    EXPECT_EQ(settings.mAntiAliasing, 1u);
    EXPECT_EQ(settings.mTextureDetail, 0);
    EXPECT_EQ(settings.mBrightness, 0.4f);
    EXPECT_FALSE(std::filesystem::exists(folder.fPath() / "gfxSettings.xml")) << "a revert writes nothing";

    // Only the shadow quality changed: the screen takes the quality's shadows, the display mode
    // stays; vertical sync reaches the screen when it changed.
    settings.fSetSettingOption(5, 2, &screen);
    settings.fSetSettingOption(2, 1, &screen);
    settings.fSetSettingOption(9, 1, &screen);
    settings.fApply(&screen, &postEffects);
    EXPECT_EQ(screen.fOptions().mShadowResolution, 2048u);
    EXPECT_EQ(screen.fOptions().mShadowLayerCount, 2u);
    EXPECT_EQ(screen.fOptions().mShadowViewPlaneSizes[1], 300.0f);
    EXPECT_EQ(screen.fOptions().mShadowDepthBiases[1], 1.0f);
    EXPECT_EQ(screen.fOptions().mSyncInterval, 1u);
    EXPECT_EQ(postEffects.mAllowAO, 1);
    EXPECT_EQ(settings.mAppliedShadowLevel, 2u);

    // Keeping saves: the file reads back as kept.
    settings.fSetBrightness(0.25f, &screen);
    settings.fResolveChanges(true, path, &screen, &postEffects);
    EXPECT_EQ(tAppGraphicsSettings::fCommitted().mBrightness, 0.25f);
    tAppGraphicsSettings read;
    ASSERT_TRUE(read.fLoad(path));
    EXPECT_EQ(read.mWidth, 1920u);
    EXPECT_EQ(read.mFullScreen, 1u);
    EXPECT_EQ(read.mShadowQuality, 2);
    EXPECT_EQ(read.mAmbientOcclusion, 1u);
    EXPECT_EQ(read.mBrightness, 0.25f);
    tAppGraphicsSettings::fClearDisplayModes();
    tAppGraphicsSettings().fApplyGroundCover();
}
} // namespace
} // namespace Gav
