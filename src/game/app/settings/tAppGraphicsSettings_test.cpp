#include "game/app/settings/tAppGraphicsSettings.hpp"

#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tDevVarBase.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/screen/tScreen.hpp"
#include "engine/gfx/screen/tScreenPostEffects.hpp"
#include "engine/gfxscene/tGroundCoverCloud.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "game/camera/tGamePostEffectManager.hpp"

#include "platform/file/FileSystem.hpp"
#include "platform/gfx/D3d11.hpp"
#include "platform/gfx/DisplayGamma.hpp"
#include "platform/steam/SteamClient.hpp"
#include "platform/window/Window.hpp"
#include "support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <utility>

namespace Gav
{
namespace
{
// The headless display the settings take their size from, put back at the end.
struct tDisplayOf
{
    tDisplayOf(Ekr::s32 width, Ekr::s32 height) { Platform::fSetHeadlessDisplay(width, height, 40); }
    ~tDisplayOf() { Platform::fSetHeadlessDisplay(1920, 1080, 40); }
};

// The folder as the engine's drive x: while it lives. Each distinct host folder the platform made
// a drive of would keep one of its few drives for the rest of the process, and a fresh folder
// for each test would use them up in a repeated run.
struct tFolderAsDrive
{
    explicit tFolderAsDrive(const TestSupport::tTempFolder& folder)
    {
        Platform::fSetDriveFolder('x', folder.fString());
    }
    ~tFolderAsDrive() { Platform::fSetDriveFolder('x', ""); }
    const Ekr::tFilePathPtr mPath{"x:"};
};

// The settings file of a folder as text, whatever letter case the file system gave its name.
std::string fSettingsText(const TestSupport::tTempFolder& folder)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder.fPath()))
    {
        std::string name = entry.path().filename().string();
        for (char& c : name)
        {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (name == "gfxsettings.xml")
        {
            return folder.fRead(entry.path().filename().string());
        }
    }
    return {};
}

// A post-effect manager that counts the rebuilds of its sequences.
class tCountingPostEffects : public tGamePostEffectManager
{
public:
    void fRebuildSequences(Ekr::Gfx::tScreen&) override { ++mRebuilds; }
    int mRebuilds = 0;
};

// The renderer the machine answers for, put back to the display's own answer at the end.
struct tRendererOf
{
    explicit tRendererOf(bool software)
    {
        Platform::D3d11::fMachine().mSoftwareRasteriser = software ? 1 : 0;
    }
    ~tRendererOf() { Platform::D3d11::fMachine().mSoftwareRasteriser = -1; }
};

// A first start writes the defaults, the primary display's size among them; the file's values
// come back at the next start.
TEST(tAppGraphicsSettings, AFirstStartWritesTheDefaults)
{
    const tDisplayOf display(1600, 900);
    const tRendererOf hardware(false);
    TestSupport::tTempFolder folder("gavrolt-gfx");
    const tFolderAsDrive drive(folder);
    const Ekr::tFilePathPtr& path = drive.mPath;
    tAppGraphicsSettings settings;
    EXPECT_FALSE(settings.fLoad(path)) << "no file yet";
    const std::string text = fSettingsText(folder);
    for (const char* expected :
         {"<Settings>", "<display xres=\"1600\" yres=\"900\" fullscreen=\"1\" vsync=\"1\"",
          "<rendering brightness=\"0.400000\" textureDetail=\"0\" shadowQuality=\"1\" antiAlias=\"1\" "
          "grass_distance=\"3\" ssao=\"1\" postEffects=\"2\""})
    {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    EXPECT_EQ(tAppGraphicsSettings::fCommitted().mWidth, 1600);

    // Without a user folder nothing is read or written.
    tAppGraphicsSettings alone;
    EXPECT_FALSE(alone.fLoad(Ekr::tFilePathPtr()));
    EXPECT_EQ(alone.mHeight, 900);
}

// On a software rasteriser a first start (no settings document, or one that does not parse)
// writes the defaults without ambient occlusion or anti-aliasing and with the low post effects,
// and on fewer than four processors without shadows or post effects ("Off", stored as 3); a player's file is
// read as it is there too (one from before the post-effect level keeps every effect, one with shadows keeps
// them on two processors), and the defaults the options screen resets to stay the same.
TEST(tAppGraphicsSettings, AFirstStartOnASoftwareRasteriserLowersTheCostlyEffects)
{
    const tDisplayOf display(1280, 720);
    const tRendererOf software(true);
    struct tCase
    {
        const char* mFile;
        Ekr::u32 mProcessors;
        Ekr::s32 mShadowQuality;
        Ekr::s32 mPostEffects;
    };
    constexpr Ekr::s32 cLow = tAppGraphicsSettings::cPostEffectsLow;
    constexpr Ekr::s32 cOff = tAppGraphicsSettings::cPostEffectsOff;
    for (const tCase& c : {tCase{"", 8, 1, cLow}, tCase{"<Settings><display xres=", 8, 1, cLow},
                           tCase{"", 4, 1, cLow}, tCase{"", 3, 0, cOff}, tCase{"", 2, 0, cOff},
                           tCase{"<Settings><display xres=", 2, 0, cOff}, tCase{"", 1, 0, cOff}})
    {
        SCOPED_TRACE(std::string(c.mFile) + " on " + std::to_string(c.mProcessors) + " processors");
        TestSupport::tTempFolder folder("gavrolt-gfx");
        const tFolderAsDrive drive(folder);
        const Ekr::tFilePathPtr& path = drive.mPath;
        if (*c.mFile != '\0')
        {
            folder.fWrite("gfxSettings.xml", c.mFile);
        }
        tAppGraphicsSettings settings;
        EXPECT_FALSE(settings.fLoad(path, c.mProcessors));
        EXPECT_EQ(settings.mSsao, 0);
        EXPECT_EQ(settings.mAntiAlias, 0);
        EXPECT_EQ(settings.mShadowQuality, c.mShadowQuality);
        EXPECT_EQ(settings.mGrassDistance, 3);
        EXPECT_EQ(settings.mPostEffects, c.mPostEffects);
        const std::string written = "shadowQuality=\"" + std::to_string(c.mShadowQuality) +
                                    "\" antiAlias=\"0\" grass_distance=\"3\" ssao=\"0\" postEffects=\"" +
                                    std::to_string(c.mPostEffects) + "\"";
        EXPECT_NE(fSettingsText(folder).find(written), std::string::npos) << fSettingsText(folder);
    }
    TestSupport::tTempFolder folder("gavrolt-gfx");
    const tFolderAsDrive drive(folder);
    const Ekr::tFilePathPtr& path = drive.mPath;
    folder.fWrite("gfxSettings.xml",
                  "<Settings><rendering shadowQuality=\"2\" antiAlias=\"1\" ssao=\"1\"/></Settings>");
    tAppGraphicsSettings chosen;
    ASSERT_TRUE(chosen.fLoad(path, 2));
    EXPECT_EQ(chosen.mSsao, 1);
    EXPECT_EQ(chosen.mAntiAlias, 1);
    EXPECT_EQ(chosen.mShadowQuality, 2);
    EXPECT_EQ(chosen.mPostEffects, tAppGraphicsSettings::cPostEffectsHigh);
    const tAppGraphicsSettings fresh;
    EXPECT_EQ(fresh.mSsao, 1);
    EXPECT_EQ(fresh.mAntiAlias, 1);
    EXPECT_EQ(fresh.mPostEffects, tAppGraphicsSettings::cPostEffectsHigh);
}

// The file's root is "Settings" in any letter case; another root is ignored and written over.
// Values outside their ranges are brought into them; sizes of 0 or beyond any screen and
// numbers that do not parse keep what was there.
TEST(tAppGraphicsSettings, TheFileIsReadIntoTheRanges)
{
    const tDisplayOf display(1920, 1080);
    TestSupport::tTempFolder folder("gavrolt-gfx");
    const tFolderAsDrive drive(folder);
    const Ekr::tFilePathPtr& path = drive.mPath;

    folder.fWrite("gfxSettings.xml", "<GraphicsSettings><display xres=\"800\"/></GraphicsSettings>");
    tAppGraphicsSettings other;
    EXPECT_FALSE(other.fLoad(path));
    EXPECT_EQ(other.mWidth, 1920);
    EXPECT_NE(fSettingsText(folder).find("<Settings>"), std::string::npos) << "written over";

    folder.fWrite("gfxSettings.xml",
                  "<settings><display xres=\"1024\" yres=\"0\" fullscreen=\"4\" vsync=\"-3\"/>"
                  "<rendering brightness=\"0.75\" textureDetail=\"5\" shadowQuality=\"9\" antiAlias=\"2\" "
                  "grass_distance=\"-1\" ssao=\"x\" postEffects=\"7\"/></settings>");
    tAppGraphicsSettings settings;
    ASSERT_TRUE(settings.fLoad(path));
    struct tCase
    {
        const char* mName;
        Ekr::s32 mValue;
        Ekr::s32 mExpected;
    };
    for (const tCase& c :
         {tCase{"xres", settings.mWidth, 1024}, tCase{"yres", settings.mHeight, 1080},
          tCase{"fullscreen", settings.mFullscreen, 1}, tCase{"vsync", settings.mVsync, 0},
          tCase{"textureDetail", settings.mTextureDetail, 2},
          tCase{"shadowQuality", settings.mShadowQuality, 3}, tCase{"antiAlias", settings.mAntiAlias, 1},
          tCase{"grass_distance", settings.mGrassDistance, 0}, tCase{"ssao", settings.mSsao, 1},
          tCase{"postEffects", settings.mPostEffects, 3}})
    {
        EXPECT_EQ(c.mValue, c.mExpected) << c.mName;
    }
    EXPECT_EQ(settings.mBrightness, 0.75f);
    EXPECT_EQ(settings.fShadowMapSize(), 2048) << "high shadows";
    EXPECT_TRUE(Ekr::Gfx::tGroundCoverCloud::fDisabledBySettings())
        << "the load hands over the grass distance";

    folder.fWrite("gfxSettings.xml", "<Settings><display xres=");
    tAppGraphicsSettings broken;
    EXPECT_FALSE(broken.fLoad(path));
    EXPECT_EQ(broken.mWidth, 1920);
    tAppGraphicsSettings().fApplyGroundCover();
}

// The grass distance hands the ground cover its setting: 0 disables it (scale 1), 1 scales its
// distances by 0.25, 2 by 0.5, 3 by 1.
TEST(tAppGraphicsSettings, TheGrassDistanceReachesTheGroundCover)
{
    using Ekr::Gfx::tGroundCoverCloud;
    tAppGraphicsSettings settings;
    for (const auto& [distance, disabled, scale] : {std::tuple{0, true, 1.0f}, std::tuple{1, false, 0.25f},
                                                    std::tuple{2, false, 0.5f}, std::tuple{3, false, 1.0f}})
    {
        settings.mGrassDistance = distance;
        settings.fApplyGroundCover();
        EXPECT_EQ(tGroundCoverCloud::fDisabledBySettings(), disabled) << distance;
        EXPECT_EQ(tGroundCoverCloud::fDistanceScale(), scale) << distance;
    }
    tAppGraphicsSettings().fApplyGroundCover();
}

// The options screen's calls on a settings object: eleven settings, the slider the brightness, the
// grass switch a view of the distance.
TEST(tAppGraphicsSettings, TheOptionsScreenReadsAndSetsItsElevenSettings)
{
    Platform::Steam::Test::fReset();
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
    EXPECT_EQ(fInt("GetSettingCount", {}), 11);
    // Kinds and option counts: the resolution list is empty until the first capture.
    const Ekr::s32 types[11] = {1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1};
    const Ekr::s32 counts[11] = {0, 2, 3, 0, 3, 4, 2, 2, 4, 2, 4};
    for (Ekr::s32 i = 0; i < 11; ++i)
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
    EXPECT_STREQ(tAppGraphicsSettings::fSettingName(10), "Graphics_PostEffects");
    // The post effects from the cheapest: "Off" (stored after the others), then low to high, each
    // with what it costs.
    for (const auto& [option, key] :
         {std::pair{0, "Graphics_PostEffects_Off"}, std::pair{1, "Graphics_PostEffects_Low"},
          std::pair{3, "Graphics_PostEffects_High"}})
    {
        EXPECT_STREQ(tAppGraphicsSettings::fSettingOptionKey(10, option), key);
        EXPECT_EQ(std::string(tAppGraphicsSettings::fSettingOptionDescKey(10, option)),
                  std::string(key) + "_Desc");
    }
    for (const auto& [level, option] : {std::pair{tAppGraphicsSettings::cPostEffectsOff, 0},
                                        std::pair{tAppGraphicsSettings::cPostEffectsLow, 1},
                                        std::pair{tAppGraphicsSettings::cPostEffectsMedium, 2},
                                        std::pair{tAppGraphicsSettings::cPostEffectsHigh, 3}})
    {
        tAppGraphicsSettings chosen;
        chosen.fSetSettingOption(10, option, nullptr);
        EXPECT_EQ(chosen.mPostEffects, level) << option;
        EXPECT_EQ(chosen.fSettingOption(10), option) << level;
    }
    EXPECT_EQ(tAppGraphicsSettings::fSettingName(11), nullptr);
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

    // Options outside an entry's range, the slider's index and settings past the eleven change
    // nothing; the last two read 0.
    const tAppGraphicsSettings before = settings;
    for (const auto& [setting, option] :
         {std::pair{8, 4}, std::pair{1, 2}, std::pair{1, -1}, std::pair{5, 4}, std::pair{2, 3},
          std::pair{3, 1}, std::pair{11, 1}, std::pair{10, 4}, std::pair{-1, 0}, std::pair{0, 0}})
    {
        fInt("SetSettingOption", {setting, option});
    }
    EXPECT_EQ(settings.mGrassDistance, before.mGrassDistance);
    EXPECT_EQ(settings.mFullscreen, before.mFullscreen);
    EXPECT_EQ(settings.mShadowQuality, before.mShadowQuality);
    EXPECT_EQ(settings.mVsync, before.mVsync);
    EXPECT_EQ(settings.mPostEffects, before.mPostEffects);
    EXPECT_EQ(settings.mWidth, before.mWidth) << "no display modes yet";
    EXPECT_EQ(fInt("GetSettingOption", {3}), 0);
    EXPECT_EQ(fInt("GetSettingOption", {11}), 0);

    // The post-effect list is the level after "Off".
    fInt("SetSettingOption", {10, 2});
    EXPECT_EQ(settings.mPostEffects, tAppGraphicsSettings::cPostEffectsMedium);
    EXPECT_EQ(fInt("GetSettingOption", {10}), 2);

    // The shadow list is the quality.
    fInt("SetSettingOption", {5, 0});
    EXPECT_EQ(settings.mShadowQuality, 0);
    EXPECT_EQ(settings.fShadowMapSize(), 0);
    fInt("SetSettingOption", {5, 3});
    EXPECT_EQ(fInt("GetSettingOption", {5}), 3);
    EXPECT_EQ(settings.fShadowCascadeCount(), 3);
    EXPECT_EQ(settings.fShadowSplitDistance(2), 300.0f);
    EXPECT_EQ(settings.fShadowCascadeParam(1), 2.0f);
    EXPECT_EQ(settings.fShadowSplitDistance(4), 0.0f);
    fInt("SetSettingOption", {2, 2});
    EXPECT_EQ(settings.mVsync, 2);

    // The slider is the brightness; its value may come as a text.
    Ekr::tDataStoreResult slider;
    ASSERT_TRUE(store.fRequest(object, "GetSettingSlider", Ekr::tDataStoreResult::cFloat, {3}, slider));
    EXPECT_EQ(slider.mFloat, 0.4f);
    fInt("SetSettingSlider", {3, "0.75"});
    EXPECT_EQ(settings.mBrightness, 0.75f);
    fInt("SetSettingSlider", {3, "bright"});
    EXPECT_EQ(settings.mBrightness, 0.75f) << "not a number";
    // A movie passes its number as a number: the fraction counts (0.3 was once read as 0), and
    // the screen offers 0 to 1, the darkest and the brightest gamma ramps.
    const struct
    {
        double mGiven;
        Ekr::f32 mBrightness;
    } steps[] = {{0.3, 0.3f}, {1.2, 1.0f}, {0.9, 0.9f}, {-0.1, 0.0f}, {0.0, 0.0f}};
    for (const auto& step : steps)
    {
        fInt("SetSettingSlider", {3, Ekr::tFuiArgument::fNumber(step.mGiven)});
        EXPECT_FLOAT_EQ(settings.mBrightness, step.mBrightness) << step.mGiven;
    }
    fInt("SetSettingSlider", {3, "0.75"});

    // In big-picture mode the game shows full screen whatever the setting, and a revert keeps it
    // there.
    EXPECT_EQ(fInt("GetBigPictureMode", {}), 0);
    fInt("SetSettingOption", {1, 0});
    EXPECT_EQ(fInt("GetSettingOption", {1}), 0);
    Platform::Steam::Test::fSetBigPictureMode(true);
    EXPECT_EQ(fInt("GetBigPictureMode", {}), 1);
    EXPECT_EQ(fInt("GetSettingOption", {1}), 1);
    fInt("ResolveChanges", {0});
    EXPECT_EQ(settings.mFullscreen, 1);
    Platform::Steam::Test::fReset();

    // The defaults come back whole.
    fInt("SetToDefault", {});
    EXPECT_EQ(settings.mBrightness, 0.4f);
    EXPECT_EQ(settings.mGrassDistance, 3);
    EXPECT_EQ(settings.mVsync, 1);
    EXPECT_EQ(settings.mShadowQuality, 1);
}

// The post-effect level reaches the post effects with the occlusion and anti-aliasing switches:
// low keeps fog and the tone map alone (no depth of field, no bloom), medium adds the depth of
// field and the bloom's two largest levels, high every effect (the bloom's four levels).
TEST(tAppGraphicsSettings, ThePostEffectLevelGivesTheDepthOfFieldAndTheBloomsLevels)
{
    const struct
    {
        Ekr::s32 mLevel;
        Ekr::s32 mSsao;
        Ekr::s32 mAntiAlias;
        Ekr::s32 mDof;
        Ekr::u32 mBloom;
    } cases[] = {{tAppGraphicsSettings::cPostEffectsOff, 0, 0, 0, 0},
                 {tAppGraphicsSettings::cPostEffectsLow, 0, 0, 0, 0},
                 {tAppGraphicsSettings::cPostEffectsMedium, 1, 0, 1, 2},
                 {tAppGraphicsSettings::cPostEffectsHigh, 0, 1, 1, 4}};
    for (const auto& c : cases)
    {
        tAppGraphicsSettings settings;
        settings.mPostEffects = c.mLevel;
        settings.mSsao = c.mSsao;
        settings.mAntiAlias = c.mAntiAlias;
        tCountingPostEffects postEffects;
        postEffects.mAllowDOF = 1 - c.mDof;
        postEffects.mBloomLevels = 9;
        settings.fApply(nullptr, &postEffects);
        EXPECT_EQ(postEffects.mAllowDOF, c.mDof) << c.mLevel;
        EXPECT_EQ(postEffects.mBloomLevels, c.mBloom) << c.mLevel;
        EXPECT_EQ(postEffects.mAllowAO, c.mSsao) << c.mLevel;
        EXPECT_EQ(postEffects.mAllowFXAA, c.mAntiAlias) << c.mLevel;
        // Only "Off" keeps the screen's post effects from drawing.
        EXPECT_EQ(Ekr::Gfx::tScreenPostEffects::fEnabled(), c.mLevel != tAppGraphicsSettings::cPostEffectsOff)
            << c.mLevel;
    }
}

// The display modes: one entry per size, sorted by width then height; the nearest entry of a
// size by |dw| + |dh|, the earlier on a tie. A capture takes the screen's mode and commits it;
// a revert goes back to what was committed, a keep saves it.
TEST(tAppGraphicsSettings, DisplayModesCaptureRevertAndKeep)
{
    tAppGraphicsSettings::fClearDisplayModes();
    Ekr::tGrowableArray<Ekr::tDisplayMode> modes;
    // 1920 x 1080 comes twice, as a device lists it at 60 and at 59 Hz.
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
    const tFolderAsDrive drive(folder);
    const Ekr::tFilePathPtr& path = drive.mPath;
    Ekr::Gfx::tScreenCreateOpts options;
    options.mWidth = 1920;
    options.mHeight = 1080;
    options.mFullScreen = 1;
    options.mSyncInterval = 0;
    const Ekr::tRefCounterPtr<Ekr::Gfx::tScreen> screenPtr(new Ekr::Gfx::tScreen(nullptr, nullptr, options));
    Ekr::Gfx::tScreen& screen = *screenPtr;
    tCountingPostEffects postEffects;
    tAppGraphicsSettings settings;
    settings.mSsao = 0;
    settings.fCaptureSettings(&screen);
    EXPECT_EQ(settings.mResolutionIndex, 4);
    EXPECT_EQ(settings.mFullscreen, 1);
    EXPECT_EQ(settings.mVsync, 0);
    EXPECT_EQ(tAppGraphicsSettings::fCommitted().mWidth, 1920);

    // Trying other values and reverting: the committed ones come back.
    settings.fSetSettingOption(0, 1, &screen);
    EXPECT_EQ(settings.mWidth, 1024);
    EXPECT_EQ(settings.mHeight, 768);
    settings.fSetSettingOption(0, 5, &screen);
    EXPECT_EQ(settings.mResolutionIndex, 1) << "no sixth mode";
    settings.fSetSettingOption(9, 1, &screen);
    settings.fSetSettingOption(6, 0, &screen);
    settings.fSetSettingOption(10, 0, &screen);
    settings.fSetSettingOption(4, 2, &screen);
    EXPECT_EQ(screen.fOptions().mTextureDetail, 2u) << "texture detail reaches the screen at once";
    settings.fSetBrightness(0.9f, &screen);
    postEffects.mBloomLevels = 0;
    settings.fResolveChanges(false, path, &screen, &postEffects);
    EXPECT_EQ(settings.mWidth, 1920);
    EXPECT_EQ(settings.mSsao, 0);
    EXPECT_EQ(settings.mPostEffects, tAppGraphicsSettings::cPostEffectsHigh);
    EXPECT_EQ(postEffects.mBloomLevels, 4u) << "the committed level applied again";
    EXPECT_EQ(settings.mAntiAlias, 1);
    EXPECT_EQ(settings.mTextureDetail, 0);
    EXPECT_EQ(settings.mBrightness, 0.4f);
    EXPECT_EQ(fSettingsText(folder), "") << "a revert writes nothing";

    // Only the shadow quality changed: the screen takes the quality's shadows and the post
    // effects rebuild their sequences, the display mode stays; vertical sync reaches the screen
    // when it changed.
    postEffects.mRebuilds = 0;
    settings.fSetSettingOption(5, 2, &screen);
    settings.fApply(&screen, &postEffects);
    EXPECT_EQ(screen.fOptions().mShadowResolution, 2048u);
    EXPECT_EQ(screen.fOptions().mShadowLayerCount, 2u);
    EXPECT_EQ(screen.fOptions().mShadowViewPlaneSizes[1], 300.0f);
    EXPECT_EQ(screen.fOptions().mShadowDepthBiases[1], 1.0f);
    EXPECT_EQ(postEffects.mRebuilds, 1) << "no mode change";
    EXPECT_EQ(settings.mAppliedShadowQuality, 2u);
    settings.fSetSettingOption(2, 1, &screen);
    settings.fSetSettingOption(9, 1, &screen);
    settings.fApply(&screen, &postEffects);
    EXPECT_EQ(screen.fOptions().mSyncInterval, 1u);
    EXPECT_EQ(postEffects.mAllowAO, 1);

    // Keeping saves: the file reads back as kept.
    settings.fSetBrightness(0.25f, &screen);
    settings.fResolveChanges(true, path, &screen, &postEffects);
    EXPECT_EQ(tAppGraphicsSettings::fCommitted().mBrightness, 0.25f);
    tAppGraphicsSettings read;
    ASSERT_TRUE(read.fLoad(path));
    EXPECT_EQ(read.mWidth, 1920);
    EXPECT_EQ(read.mFullscreen, 1);
    EXPECT_EQ(read.mShadowQuality, 2);
    EXPECT_EQ(read.mSsao, 1);
    EXPECT_EQ(read.mBrightness, 0.25f);
    tAppGraphicsSettings::fClearDisplayModes();
    tAppGraphicsSettings().fApplyGroundCover();
}

// A window of 640 x 360, a size the display lists no mode of, is what the options screen shows
// as its resolution: the capture adds it to the modes (in order, once), and choosing it again
// after another leaves the window at that size.
TEST(tAppGraphicsSettings, TheCapturedWindowSizeIsAChoiceOfItsOwn)
{
    tAppGraphicsSettings::fClearDisplayModes();
    Ekr::tGrowableArray<Ekr::tDisplayMode> modes;
    modes.fPushBack(Ekr::tDisplayMode{1280u, 720u, 0});
    modes.fPushBack(Ekr::tDisplayMode{1920u, 1080u, 0});
    tAppGraphicsSettings::fAddDisplayModes(modes);
    Ekr::Gfx::tScreenCreateOpts options;
    options.mWidth = 640;
    options.mHeight = 360;
    options.mFullScreen = 0;
    const Ekr::tRefCounterPtr<Ekr::Gfx::tScreen> screen(new Ekr::Gfx::tScreen(nullptr, nullptr, options));
    tAppGraphicsSettings settings;
    settings.fCaptureSettings(screen.fGetRawPtr());
    settings.fCaptureSettings(screen.fGetRawPtr());
    const auto& list = tAppGraphicsSettings::fDisplayModes();
    ASSERT_EQ(list.fCount(), 3u) << "the window's size once";
    EXPECT_EQ(list[0].mLabel.fToCString(), std::string("640x360"));
    EXPECT_EQ(settings.mResolutionIndex, 0);
    EXPECT_EQ(settings.mFullscreen, 0);
    settings.fSetSettingOption(0, 2, screen.fGetRawPtr());
    EXPECT_EQ(settings.mWidth, 1920);
    settings.fSetSettingOption(0, 0, screen.fGetRawPtr());
    EXPECT_EQ(settings.mWidth, 640);
    EXPECT_EQ(settings.mHeight, 360);
    tAppGraphicsSettings::fClearDisplayModes();
}

// A new brightness reaches the display's gamma at once; the one already set sends nothing.
TEST(tAppGraphicsSettings, OnlyANewBrightnessReachesTheDisplay)
{
    Ekr::tDevVarBase* const ignoreGamma =
        Ekr::tDevMenu::fInstance().fFindVariable("Renderer_Settings_IgnoreGamma");
    ASSERT_NE(ignoreGamma, nullptr);
    const Ekr::f32 off[1] = {0.0f};
    const Ekr::f32 on[1] = {1.0f};
    ignoreGamma->fSetFromNumbers(off);
    Platform::DisplayGamma::fReset();
    Ekr::Gfx::tScreenCreateOpts options;
    options.mWidth = 640;
    options.mHeight = 480;
    const Ekr::tRefCounterPtr<Ekr::Gfx::tScreen> screen(new Ekr::Gfx::tScreen(nullptr, nullptr, options));
    tAppGraphicsSettings settings;
    ASSERT_EQ(settings.mBrightness, 0.4f);
    settings.fSetBrightness(0.4f, screen.fGetRawPtr());
    EXPECT_EQ(Platform::DisplayGamma::fSetCount(), 0u) << "the default again";
    settings.fSetBrightness(0.7f, screen.fGetRawPtr());
    EXPECT_EQ(Platform::DisplayGamma::fSetCount(), 1u);
    EXPECT_EQ(settings.mBrightness, 0.7f);
    settings.fSetBrightness(0.7f, screen.fGetRawPtr());
    EXPECT_EQ(Platform::DisplayGamma::fSetCount(), 1u) << "unchanged";
    ignoreGamma->fSetFromNumbers(on);
    Platform::DisplayGamma::fReset();
}
} // namespace
} // namespace Gav
