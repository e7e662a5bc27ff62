#include "game/app/tGameApp.hpp"
#include "engine/user/tUser.hpp"
#include "game/player/tPlayer.hpp"
#include "game/app/tGameAppSessionData.hpp"
#include "game/flags/GameFlags.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/fx/tParticleEmissionScale.hpp"
#include "engine/gfxscene/tLineListEntity.hpp"
#include "engine/rtti/tClassTable.hpp"
#include "engine/scene/render/tRenderSettings.hpp"
#include "platform/steam/SteamClient.hpp"

#include <gtest/gtest.h>

#include <tuple>

namespace Gav
{
namespace
{
TEST(tGameApp, ConfiguresNameIconAndFrameTimes)
{
    tGameApp app;
    EXPECT_EQ(tGameApp::fInstance(), &app);
    EXPECT_EQ(Ekr::tGameAppBase::fInstance(), &app);

    Ekr::tApplicationInfo info;
    Ekr::s32 icon = -1;
    app.fConfigureApp(info, icon);
    EXPECT_EQ(info.mAppName, "Gavrolt: Dellquist");
    EXPECT_EQ(icon, 101);
    EXPECT_FLOAT_EQ(info.mMinFrameTime, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(info.mMaxFrameTime, 1.0f / 15.0f);

    Ekr::tScopedDevVar maxFps("Game_TimeStep_MaxFPS", "30");
    Ekr::tScopedDevVar minFps("Game_TimeStep_MinFPS", "10");
    app.fConfigureApp(info, icon);
    EXPECT_FLOAT_EQ(info.mMinFrameTime, 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(info.mMaxFrameTime, 0.1f);

    // The game's log groups, each with its enable variable.
    const Ekr::tLogGroupDesc& first = Ekr::fLogGroup(23);
    EXPECT_STREQ(first.mName, "ContextAnim");
    EXPECT_STREQ(first.mDisplayName, "Log:ContextAnim");
    EXPECT_STREQ(Ekr::fLogGroup(34).mName, "Bandwidth");
    EXPECT_NE(Ekr::tDevMenu::fInstance().fFindVariable("Debug_Log_Flags_Bandwidth"), nullptr);
}

// Loading time: 8 ms a frame from the start and while a level loads, 1 ms while a level plays,
// 8 ms in the front end; each phase reads its setting when it begins.
TEST(tGameApp, TheDepotsLoadingTimeFollowsThePhase)
{
    tGameApp app;
    EXPECT_FLOAT_EQ(app.fResourceDepot().fBudgetMs(), 1.0f) << "the depot's own default";
    Ekr::tApplicationInfo info;
    Ekr::s32 icon = -1;
    app.fConfigureApp(info, icon);
    EXPECT_FLOAT_EQ(app.fResourceDepot().fBudgetMs(), 8.0f);
    app.fUseSimulationBudget(false);
    EXPECT_FLOAT_EQ(app.fResourceDepot().fBudgetMs(), 1.0f);
    app.fUseSimulationBudget(true);
    EXPECT_FLOAT_EQ(app.fResourceDepot().fBudgetMs(), 8.0f);

    Ekr::tScopedDevVar inLoad("Game_ResourceLoadingTimeout_InLoad", "20");
    Ekr::tScopedDevVar inPlay("Game_ResourceLoadingTimeout_InSimulation", "0.5");
    Ekr::tScopedDevVar inFrontEnd("Game_ResourceLoadingTimeout_InSimulationFrontEnd", "3");
    app.fUseSimulationBudget(false);
    EXPECT_FLOAT_EQ(app.fResourceDepot().fBudgetMs(), 0.5f);
    app.fUseLevelLoadBudget();
    EXPECT_FLOAT_EQ(app.fResourceDepot().fBudgetMs(), 20.0f);
    app.fUseSimulationBudget(true);
    EXPECT_FLOAT_EQ(app.fResourceDepot().fBudgetMs(), 3.0f);
}

TEST(tGameApp, SetsTheUiLimitsAndStartValues)
{
    tGameApp app;
    const Ekr::tFuiLimits& ui = app.fStartupSettings().mUi;
    EXPECT_EQ(ui.mRenderTargetHandles, 10);
    EXPECT_EQ(ui.mRenderTargetBytes, 128 * 1024 * 1024);
    EXPECT_EQ(ui.mTextureHandles, 400);
    EXPECT_EQ(ui.mTextureBytes, 50 * 1024 * 1024);
    EXPECT_EQ(ui.mVertexBufferHandles, 2000);
    EXPECT_EQ(ui.mVertexBufferBytes, 2 * 1024 * 1024);
    EXPECT_EQ(app.fMaxLocalUsers(), 1u);
    EXPECT_EQ(app.fDifficultyOverride(), -1);
    EXPECT_EQ(app.fSessionData().mOwner, &app);
    for (const Ekr::s32 value : app.fSessionData().mContentValues)
    {
        EXPECT_EQ(value, -1);
    }
    EXPECT_EQ(app.fPlayer(0), nullptr) << "index 0 of no players";
    app.fAddPlayer(tPlayerPtr(new tPlayer));
    EXPECT_NE(app.fPlayer(0), nullptr);
    EXPECT_EQ(app.fPlayer(1), nullptr) << "index equal to the count";
}

// A spawned line list carries the game's line-list tag.
TEST(tGameApp, LineListsSpawnWithTheGamesTag)
{
    tGameApp app;
    Ekr::tRefCounterPtr<Ekr::Gfx::tLineListEntity> lines(new Ekr::Gfx::tLineListEntity());
    EXPECT_FALSE(lines->fHasAnyGameTag(4));
    lines->fOnSpawn();
    EXPECT_EQ(lines->fGameTags(), 4u);
}

// The class query answers for the game's class and each of its bases, by identity.
TEST(tGameApp, TheClassQueryAnswersForTheClassAndItsBases)
{
    tGameApp app;
    Ekr::tApplication& application = app;
    EXPECT_EQ(application.fQueryDerived(tGameApp::fClassIdentity()), &application);
    EXPECT_EQ(application.fQueryDerived(Ekr::tGameAppBase::fClassIdentity()), &application);
    EXPECT_EQ(application.fQueryDerived(Ekr::tApplication::fClassIdentity()), &application);
    const char other = 0;
    EXPECT_EQ(application.fQueryDerived(&other), nullptr);
    EXPECT_NE(tGameApp::fClassIdentity(), Ekr::tGameAppBase::fClassIdentity());
}

// Stored classes that no other file of the program names: the program knows them, so that the
// files holding them load instead of being refused as of unknown classes.
TEST(tGameApp, TheProgramKnowsTheStoredClassesOfItsFiles)
{
    namespace FixedId = Ekr::Rtti::FixedId;
    for (const Ekr::Rtti::tClassId id :
         {FixedId::tNavMeshEntityDef, FixedId::tTileEntityDef, FixedId::tTileCanvasEntityDef,
          FixedId::tShapeEntityDef, FixedId::tXmlFile, FixedId::tSwfFile, FixedId::tTtfFile})
    {
        EXPECT_NE(Ekr::Rtti::fFindRecordClass(id), nullptr) << std::hex << id;
    }
}

// The game's enumerations by kind number: 1 is TEAM, 6 MAP_TYPE; values past the end have no
// value string and unknown strings no value.
TEST(tGameApp, TheEnumerationKindsAreTheGamesFlags)
{
    using namespace GameFlags;
    struct tCase
    {
        Ekr::u32 mKind;
        Ekr::u32 mValue;
        const char* mValueString;
    };
    const tCase cases[] = {
        {1, 0, "0"}, {1, 2, "NONE"},       {6, 0, "FRONTEND"}, {6, 7, "DEFAULTCAMPAIGN"},
        {6, 8, ""},  {6, 0xFFFFFFFFu, ""},
    };
    for (const tCase& test : cases)
    {
        const char* const text = fEnumToValueStringById(test.mKind, test.mValue).fCStr();
        EXPECT_STREQ(text != nullptr ? text : "", test.mValueString) << test.mKind << " " << test.mValue;
    }
    EXPECT_EQ(fValueStringToEnumById(1, Ekr::tStringPtr("NONE")), 2);
    EXPECT_EQ(fStringToEnumById(1, Ekr::tStringPtr("TEAM_1")), 1) << "a full enumerator name";
    EXPECT_EQ(fValueStringToEnumById(6, Ekr::tStringPtr("SURVIVAL")), 3);
    EXPECT_EQ(fValueStringToEnumById(6, Ekr::tStringPtr("NOWHERE")), -1);
    EXPECT_EQ(fValueStringToEnumById(6, Ekr::tStringPtr("")), -1);
}

// 1 up to the threshold, the minimum from threshold plus drop-off, a straight line between.
TEST(tGameApp, ParticleEmissionThinsOutWithTheLiveCount)
{
    tGameApp app;
    EXPECT_FLOAT_EQ(tGameApp::fParticleEmissionScale(0), 1.0f);
    EXPECT_FLOAT_EQ(tGameApp::fParticleEmissionScale(400), 1.0f);
    EXPECT_FLOAT_EQ(tGameApp::fParticleEmissionScale(700), 0.7f);
    EXPECT_FLOAT_EQ(tGameApp::fParticleEmissionScale(1000), 0.4f);
    EXPECT_FLOAT_EQ(tGameApp::fParticleEmissionScale(50000), 0.4f);
    Ekr::tScopedDevVar minimum("Particles_LOD_MinEmissionPct", "0");
    Ekr::tScopedDevVar dropOff("Particles_LOD_DropOff", "100");
    EXPECT_FLOAT_EQ(tGameApp::fParticleEmissionScale(425), 0.75f);
    // The engine asks through its hook, which reads the live count.
    EXPECT_EQ(Ekr::Effects::tParticleEmissionScale::fCurrent(), 1.0f);
}

TEST(tGameApp, RenderablesAreSeenOnlyThroughLocalPlayersCameras)
{
    tGameApp app;
    const Ekr::Math::tAabbf everywhere(Ekr::Math::tVec3f(-1.0e4f), Ekr::Math::tVec3f(1.0e4f));
    EXPECT_FALSE(Ekr::tRenderSettings::fIsVisible(everywhere)) << "no local player";
    app.fAddPlayer(
        tPlayerPtr(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(Ekr::tUserInfo())))));
    EXPECT_FALSE(Ekr::tRenderSettings::fIsVisible(everywhere)) << "a remote player sees nothing for us";

    app.fAddPlayer(tPlayerPtr(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false)))));
    const Ekr::Gfx::tCamera& camera = app.fPlayer(1)->fCamera();
    EXPECT_TRUE(Ekr::tRenderSettings::fIsVisible(everywhere));
    // A small box far behind the eye, against the view direction.
    const Ekr::Math::tVec3f behind = camera.fEye() - (camera.fTripod().mLookAt - camera.fEye()) * 1000.0f;
    const Ekr::Math::tAabbf box(behind - Ekr::Math::tVec3f(1.0f), behind + Ekr::Math::tVec3f(1.0f));
    EXPECT_FALSE(Ekr::tRenderSettings::fIsVisible(box));
}

// Development mode puts the game in a 1280 x 720 window whatever the settings ask for;
// otherwise the settings, or the client's big-picture mode, decide.
TEST(tGameApp, DisplaySettingsComeFromTheGraphicsSettings)
{
    Platform::Steam::Test::fReset();
    tGameApp app;
    tAppGraphicsSettings& settings = app.fSessionData().mGraphicsSettings;
    settings.mWidth = 1920;
    settings.mHeight = 1080;
    settings.mFullscreen = 1;
    Ekr::Gfx::tScreenCreateOpts options;
    {
        Ekr::tScopedDevVar ezDev("Game_Display_EZDevMode", "true");
        app.fDisplaySettings(options);
        EXPECT_EQ(options.mWidth, 1280u);
        EXPECT_EQ(options.mHeight, 720u);
        EXPECT_EQ(options.mFullScreen, 0u);
    }
    app.fDisplaySettings(options);
    EXPECT_EQ(options.mWidth, 1920u);
    EXPECT_EQ(options.mHeight, 1080u);
    EXPECT_EQ(options.mFullScreen, 1u);
    EXPECT_EQ(options.mClearColour.w, 1.0f);

    settings.mFullscreen = 0;
    app.fDisplaySettings(options);
    EXPECT_EQ(options.mFullScreen, 0u);
    Platform::Steam::Test::fSetBigPictureMode(true);
    app.fDisplaySettings(options);
    EXPECT_EQ(options.mFullScreen, 1u);
    Platform::Steam::Test::fReset();

    // Vertical sync is the present's interval; shadows are on for any quality but off.
    for (const auto& [vsync, quality, shadows] : {std::tuple{0, 0, 0u}, std::tuple{2, 2, 1u}})
    {
        settings.mVsync = vsync;
        settings.mShadowQuality = quality;
        app.fDisplaySettings(options);
        EXPECT_EQ(options.mSyncInterval, static_cast<Ekr::u32>(vsync));
        EXPECT_EQ(options.mShadowsEnabled, shadows) << quality;
    }
    // The shadow maps take the quality's row of the shadow table: low one map of 4096 to 450
    // units, medium two of 2048 split at 100 and 300.
    for (const auto& [quality, side, layers, split] :
         {std::tuple{1, 4096u, 1u, 450.0f}, std::tuple{2, 2048u, 2u, 100.0f}})
    {
        settings.mShadowQuality = quality;
        Ekr::Gfx::tScreenCreateOpts shadowed;
        app.fDisplaySettings(shadowed);
        EXPECT_EQ(shadowed.mShadowResolution, side) << quality;
        EXPECT_EQ(shadowed.mShadowLayerCount, layers) << quality;
        EXPECT_EQ(shadowed.mShadowViewPlaneSizes[0], split) << quality;
    }
    settings.mTextureDetail = 2;
    app.fDisplaySettings(options);
    EXPECT_EQ(options.mTextureDetail, 2u);
}

TEST(tGameApp, TheSoundEngineRunsOnTheSecondOrThirdProcessor)
{
    EXPECT_EQ(tGameApp::fSoundEngineAffinityMask(1), 2u);
    EXPECT_EQ(tGameApp::fSoundEngineAffinityMask(2), 4u);
    EXPECT_EQ(tGameApp::fSoundEngineAffinityMask(16), 4u);
}
} // namespace
} // namespace Gav
