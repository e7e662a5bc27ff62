#include "game/camera/tGamePostEffectManager.hpp"

#include "game/camera/tCameraServices.hpp"
#include "game/camera/tRTSCamera.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/gfx/device/tRecordingDeviceTest_test.hpp"
#include "engine/gfx/screen/tScreen.hpp"
#include "engine/gfx/screen/tScreenPostEffects.hpp"
#include "engine/scene/render/tTexturePlatformHandle.hpp"
#include "engine/script/MathScriptApi.hpp"
#include "engine/script/ScriptStack.hpp"
#include "engine/script/tScriptVm.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Gav
{
namespace
{
using Ekr::Gfx::tPostEffectManager;
using Ekr::Gfx::tPostEffectPass;
using Ekr::Gfx::tPostEffectSequence;
using Ekr::Math::tVec4f;

class GamePostEffectManager : public Ekr::Gfx::tRecordingDeviceTest
{
protected:
    void SetUp() override
    {
        tRecordingDeviceTest::SetUp();
        Ekr::Gfx::tScreenCreateOpts options;
        options.mWidth = 32;
        options.mHeight = 32;
        mScreen = new Ekr::Gfx::tScreen(mDevice.fGetRawPtr(), nullptr, options);
        mScreen->fSetPostEffectManager(mManager.fGetRawPtr());
    }
    void TearDown() override
    {
        mScreen->fShutdown();
        mScreen.fRelease();
        mManager.fRelease();
        tRecordingDeviceTest::TearDown();
    }
    const tPostEffectSequence* fGameCam(Ekr::u32 row) const
    {
        return mManager->fFindSequence(tGamePostEffectManager::fGameCamSequenceName(row));
    }
    // The sequence's first pass of the name in the stage, or null.
    static const tPostEffectPass* fPass(const tPostEffectSequence& sequence, Ekr::u32 stage, const char* name)
    {
        for (const tPostEffectPass& pass : sequence.mPassLists[stage].mPasses)
        {
            if (std::string(pass.mName) == name)
            {
                return &pass;
            }
        }
        return nullptr;
    }

    tGamePostEffectManagerPtr mManager{new tGamePostEffectManager()};
    Ekr::Gfx::tScreenPtr mScreen;
};

TEST_F(GamePostEffectManager, EachOfTheFirstTwoRowsHasTheGameCameraSequence)
{
    // Without rows only the debug views exist.
    ASSERT_NE(mManager->fSequenceCount(), 0u);
    const Ekr::u32 debugViews = mManager->fSequenceCount();
    EXPECT_EQ(fGameCam(0), nullptr);

    // One row: ambient occlusion and FXAA as allowed; fog, depth of field and tone mapping once
    // a scene has handed down their values.
    mManager->fCreateViewportRows(*mScreen, 1);
    const tPostEffectSequence* one = fGameCam(0);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(mManager->fSequenceCount(), debugViews + 1);
    EXPECT_EQ(fPass(*one, tPostEffectManager::cPreAlphaStage, "Fog"), nullptr);
    EXPECT_EQ(fPass(*one, tPostEffectManager::cPreAlphaStage, "DOF"), nullptr);
    EXPECT_EQ(fPass(*one, tPostEffectManager::cPostAlphaStage, "Tone Map"), nullptr);
    mManager->fSetFogParams(tVec4f(1.0f, 1.0f, 1.0f, 0.0f), tVec4f(0.0f, 100.0f, 0.0f, 0.0f),
                            tVec4f(1.0f, 1.0f, 1.0f, 0.0f), tVec4f(0.0f, 100.0f, 0.0f, 0.0f));
    mManager->fSetDofParams(tVec4f(30.0f, 30.0f, 20.0f, 100.0f));
    mManager->fSetHdrParams(tVec4f(0.0f, 1.0f, 0.0f, 0.0f), tVec4f(0.18f, 0.0f, 10000.0f, 1.0f));
    mManager->fRebuildSequences(*mScreen);
    one = fGameCam(0);
    ASSERT_NE(one, nullptr);
    EXPECT_NE(fPass(*one, tPostEffectManager::cPreAlphaStage, "Fog"), nullptr);
    EXPECT_NE(fPass(*one, tPostEffectManager::cPreAlphaStage, "DOF"), nullptr);
    EXPECT_NE(fPass(*one, tPostEffectManager::cPostAlphaStage, "Tone Map"), nullptr);
    EXPECT_NE(fPass(*one, tPostEffectManager::cPostAlphaStage, "FXAA"), nullptr);
    EXPECT_TRUE(mManager->fUsesAmbientOcclusion(tGamePostEffectManager::fGameCamSequenceName(0)));

    // Two rows (split screen, the co-op switches on by default): no occlusion, no FXAA. A third
    // row has no name and gets nothing.
    mManager->fCreateViewportRows(*mScreen, 3);
    EXPECT_EQ(mManager->fRowCount(), 3u);
    EXPECT_EQ(mManager->fSequenceCount(), debugViews + 2);
    for (Ekr::u32 row = 0; row < 2; ++row)
    {
        const tPostEffectSequence* sequence = fGameCam(row);
        ASSERT_NE(sequence, nullptr) << row;
        EXPECT_EQ(fPass(*sequence, tPostEffectManager::cPostAlphaStage, "FXAA"), nullptr);
        EXPECT_FALSE(mManager->fUsesAmbientOcclusion(tGamePostEffectManager::fGameCamSequenceName(row)));
        EXPECT_NE(fPass(*sequence, tPostEffectManager::cPostAlphaStage, "Tone Map"), nullptr);
    }
    EXPECT_TRUE(tGamePostEffectManager::fGameCamSequenceName(2).fEmpty());

    // The settings' switches, then new targets (a resize) build the rows' sequences again.
    mManager->mAllowAO = 0;
    mManager->mAllowFXAA = 0;
    mManager->fCreateViewportRows(*mScreen, 1);
    ASSERT_NE(fGameCam(0), nullptr);
    EXPECT_EQ(fPass(*fGameCam(0), tPostEffectManager::cPostAlphaStage, "FXAA"), nullptr);
    EXPECT_FALSE(mManager->fUsesAmbientOcclusion(tGamePostEffectManager::fGameCamSequenceName(0)));
    mManager->fCreateTargets(*mScreen);
    EXPECT_NE(fGameCam(0), nullptr);

    // The post-effect level's: no depth of field and a tone map without a bloom, fog kept.
    mManager->mAllowDOF = 0;
    mManager->mBloomLevels = 0;
    mManager->fRebuildSequences(*mScreen);
    ASSERT_NE(fGameCam(0), nullptr);
    EXPECT_NE(fPass(*fGameCam(0), tPostEffectManager::cPreAlphaStage, "Fog"), nullptr);
    EXPECT_EQ(fPass(*fGameCam(0), tPostEffectManager::cPreAlphaStage, "DOF"), nullptr);
    EXPECT_EQ(fPass(*fGameCam(0), tPostEffectManager::cPostAlphaStage, "High Pass"), nullptr);
    const tPostEffectPass* toneMap = fPass(*fGameCam(0), tPostEffectManager::cPostAlphaStage, "Tone Map");
    ASSERT_NE(toneMap, nullptr);
    EXPECT_EQ(toneMap->mMaterial->mKind, Ekr::Gfx::tPostEffectMaterial::cKindToneMapScene);
    mManager->mBloomLevels = 2;
    mManager->fRebuildSequences(*mScreen);
    EXPECT_NE(fPass(*fGameCam(0), tPostEffectManager::cPostAlphaStage, "High Pass"), nullptr);
    EXPECT_EQ(fPass(*fGameCam(0), tPostEffectManager::cPostAlphaStage, "Tone Map")->mMaterial->mKind,
              Ekr::Gfx::tPostEffectMaterial::cKindToneMap);
}

TEST_F(GamePostEffectManager, TheTickWritesTheDepthOfFieldInForce)
{
    mManager->fSetDofParams(tVec4f(30.0f, 30.0f, 20.0f, 100.0f));
    mManager->fCreateViewportRows(*mScreen, 1);
    ASSERT_NE(fGameCam(0), nullptr);
    const tPostEffectPass* dof = fPass(*fGameCam(0), tPostEffectManager::cPreAlphaStage, "DOF");
    ASSERT_NE(dof, nullptr);
    // The row's base look takes the scene's depth of field.
    EXPECT_EQ(dof->mMaterial->mDofParams, tVec4f(30.0f, 30.0f, 20.0f, 100.0f));
    mManager->fSetDepthOfField(0, tVec4f(5.0f, 6.0f, 7.0f, 8.0f));
    mManager->fTick(0.016f, false);
    EXPECT_EQ(dof->mMaterial->mDofParams, tVec4f(5.0f, 6.0f, 7.0f, 8.0f));
    {
        // The dev values replace every viewport's: focal distance 30, width 0, blur 20 and 100.
        const Ekr::tScopedDevVar dev{"Renderer_PostEffects_GameCam_UseDevMenuValues", "true"};
        mManager->fTick(0.016f, false);
        EXPECT_EQ(dof->mMaterial->mDofParams, tVec4f(30.0f, 0.0f, 20.0f, 100.0f));
    }
    // A reset goes back to the base look.
    mManager->fResetViewportRows();
    mManager->fTick(0.016f, false);
    EXPECT_EQ(dof->mMaterial->mDofParams, tVec4f(30.0f, 30.0f, 20.0f, 100.0f));
    // Out of range is ignored.
    mManager->fSetDepthOfField(4, tVec4f(2.0f, 2.0f, 2.0f, 2.0f));
    EXPECT_EQ(mManager->fCurrentDepthOfField(4), tVec4f(1.0f, 1.0f, 1.0f, 1.0f));
}

// The world behind a still menu is drawn at the front end's interval (60 frames): in the front end,
// and in a pause once half a second of it has passed (its look comes over the first frames, drawn
// as they come); a running game, and a resumed one at once, draws every frame.
TEST_F(GamePostEffectManager, AStillMenuDrawsTheWorldBehindItAtTheFrontEndsInterval)
{
    struct tStep
    {
        Ekr::s32 mFrontEnd;
        Ekr::f32 mFrameTime;
        bool mPaused;
        Ekr::u32 mInterval;
    };
    for (const tStep& step : {tStep{0, 0.1f, false, 1}, tStep{1, 0.1f, false, 60}, tStep{0, 0.25f, true, 1},
                              tStep{0, 0.125f, true, 1}, tStep{0, 0.125f, true, 60}, tStep{0, 2.0f, true, 60},
                              tStep{0, 0.1f, false, 1}, tStep{0, 0.25f, true, 1}})
    {
        mManager->mFrontEnd = step.mFrontEnd;
        mManager->fTick(step.mFrameTime, step.mPaused);
        EXPECT_EQ(mManager->fWorldFrameInterval(), step.mInterval)
            << step.mFrontEnd << " " << step.mFrameTime << " " << step.mPaused;
    }
    mManager->mFrontEnd = 0;
}

// A camera's depth of field reaches its viewport's row: a steady camera writes its own into the
// record in force, which the tick hands to the game camera's depth-of-field pass; a blend goes
// from the record's value at the blend's start to the camera's own by the blend's progress. While
// the scene is paused only a camera that runs while paused writes.
TEST_F(GamePostEffectManager, ACamerasDepthOfFieldReachesTheGameCameraSequence)
{
    const tVec4f scene(5.0f, 6.0f, 7.0f, 8.0f);
    const tVec4f strategy(30.0f, 30.0f, 30.0f, 1400.0f);
    mManager->fSetDofParams(scene);
    mManager->fCreateViewportRows(*mScreen, 1);
    const tPostEffectPass* dof = fPass(*fGameCam(0), tPostEffectManager::cPreAlphaStage, "DOF");
    ASSERT_NE(dof, nullptr);
    const Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> viewport(new Ekr::Gfx::tViewport(0, nullptr));

    {
        const Ekr::tRefCounterPtr<tRTSCamera> steady(new tRTSCamera(viewport.fGetRawPtr(), nullptr, false));
        EXPECT_EQ(steady->fOwnDepthOfField(), scene) << "made from the row's base record";
        steady->mBlendRateStart = -1.0f;
        steady->fSetActive(true);
        EXPECT_EQ(mManager->fCurrentDepthOfField(0), strategy);
        mManager->fTick(0.016f, false);
        EXPECT_EQ(dof->mMaterial->mDofParams, strategy);
    }

    mManager->fResetViewportRows();
    const Ekr::tRefCounterPtr<tRTSCamera> blending(new tRTSCamera(viewport.fGetRawPtr(), nullptr, false));
    blending->fSetActive(true);
    ASSERT_EQ(blending->fBlendState(), tUseUnitCamera::cBlendingIn);
    for (int frame = 0; frame < 3; ++frame)
    {
        const float total = blending->fBlendTotal();
        const float progress = total > 0.0f ? 1.0f - blending->fBlendRemaining() / total : 0.0f;
        blending->fOnTick(1.0f / 30.0f);
        if (blending->fBlendState() != tUseUnitCamera::cBlendingIn)
        {
            break;
        }
        const tVec4f expected = scene + (strategy - scene) * progress;
        const tVec4f shown = mManager->fCurrentDepthOfField(0);
        EXPECT_NEAR(shown.x, expected.x, 1e-3f) << frame;
        EXPECT_NEAR(shown.w, expected.w, 1e-2f) << frame;
    }

    // Paused: the plain camera leaves the record alone, the tilt-shift camera writes its own.
    class tPaused : public tCameraServices
    {
    public:
        bool fScenePaused() override { return true; }
    } paused;
    const tCameraServices::tScoped scope(paused);
    blending->fSetActive(false);
    mManager->fResetViewportRows();
    const Ekr::tRefCounterPtr<tUseUnitCamera> plain(new tUseUnitCamera(viewport.fGetRawPtr(), nullptr));
    plain->fSetActive(true);
    plain->fOnTick(1.0f / 30.0f);
    EXPECT_EQ(mManager->fCurrentDepthOfField(0), scene);
    plain->fSetActive(false);
    const Ekr::tRefCounterPtr<tRTSCamera> tilt(new tRTSCamera(viewport.fGetRawPtr(), nullptr, true));
    tilt->mBlendRateStart = -1.0f;
    tilt->fSetActive(true);
    // At zoom 0 the tilt-shift camera's near depth of field (16, 5, 26, 4).
    EXPECT_EQ(mManager->fCurrentDepthOfField(0), tVec4f(16.0f, 5.0f, 26.0f, 4.0f));

    // Without a viewport the camera falls back to a field of view of pi / 2 and an all-ones focus.
    const Ekr::tRefCounterPtr<tUseUnitCamera> none(new tUseUnitCamera(nullptr, nullptr));
    EXPECT_FLOAT_EQ(none->mFov, 1.5707964f);
    EXPECT_EQ(none->fOwnDepthOfField(), tVec4f(1.0f, 1.0f, 1.0f, 1.0f));
}

// A level's depth of field handed down after the rows exist reaches every row that shows its
// base look (the default look's all-ones focus blurs everything beyond 2.5 units), and leaves a
// focus a camera or a pushed look set alone; forgetting the scene's values takes it back.
TEST_F(GamePostEffectManager, ALevelsDepthOfFieldReachesTheRowsWithoutALookOfTheirOwn)
{
    mManager->fCreateViewportRows(*mScreen, 3);
    EXPECT_EQ(mManager->fCurrentDepthOfField(0), tVec4f(1.0f, 1.0f, 1.0f, 1.0f));
    mManager->fSetDepthOfField(1, tVec4f(5.0f, 6.0f, 7.0f, 8.0f));
    tGamePostEffectsData look;
    look.mDof = tVec4f(2.0f, 3.0f, 4.0f, 5.0f);
    mManager->fAddPostEffectOverlay(look, 2);
    const tVec4f level(12.0f, 20.0f, 30.0f, 150.0f);
    mManager->fSetDofParams(level);
    mManager->fRebuildSequences(*mScreen);
    EXPECT_EQ(mManager->fCurrentDepthOfField(0), level);
    EXPECT_EQ(mManager->fCurrentDepthOfField(1), tVec4f(5.0f, 6.0f, 7.0f, 8.0f)) << "a camera's own";
    EXPECT_EQ(mManager->fCurrentDepthOfField(2), tVec4f(2.0f, 3.0f, 4.0f, 5.0f)) << "a pushed look's";
    const tPostEffectPass* dof = fPass(*fGameCam(0), tPostEffectManager::cPreAlphaStage, "DOF");
    ASSERT_NE(dof, nullptr);
    mManager->fTick(0.016f, false);
    EXPECT_EQ(dof->mMaterial->mDofParams, level);
    // Removing the pushed look shows the base look under it, which has the level's focus.
    mManager->fRemovePostEffectOverlay(2);
    EXPECT_EQ(mManager->fCurrentDepthOfField(2), level);
    mManager->fForgetSceneValues(*mScreen);
    EXPECT_EQ(mManager->fCurrentDepthOfField(0), tVec4f(1.0f, 1.0f, 1.0f, 1.0f));
}

TEST_F(GamePostEffectManager, TheScenesValuesReachTheSequencesWhenTheyAreRebuilt)
{
    mManager->fSetDofParams(tVec4f(30.0f, 30.0f, 20.0f, 100.0f));
    mManager->fCreateViewportRows(*mScreen, 1);
    ASSERT_NE(fGameCam(0), nullptr);
    EXPECT_EQ(fPass(*fGameCam(0), tPostEffectManager::cPostAlphaStage, "Tone Map"), nullptr);
    // The depth of field's values are the row's, whose base look took the scene's.
    EXPECT_EQ(fPass(*fGameCam(0), tPostEffectManager::cPreAlphaStage, "DOF")->mMaterial->mDofParams,
              tVec4f(30.0f, 30.0f, 20.0f, 100.0f))
        << "the row's, after the tick";
    Ekr::Gfx::tPostEffectSettings defaults;
    mManager->fGetParams(defaults);
    EXPECT_EQ(defaults.mToneMapParams, tVec4f(0.18f, 0.0f, 10000.0f, 1.0f));
    const tVec4f hdr(0.5f, 2.0f, 0.0f, 0.0f);
    const tVec4f toneMap2(0.25f, 0.0f, 100.0f, 4.0f);
    mManager->fSetHdrParams(hdr, toneMap2);
    EXPECT_EQ(fPass(*fGameCam(0), tPostEffectManager::cPostAlphaStage, "Tone Map"), nullptr) << "not yet";
    mManager->fRebuildSequences(*mScreen);
    const tPostEffectPass* toneMap = fPass(*fGameCam(0), tPostEffectManager::cPostAlphaStage, "Tone Map");
    ASSERT_NE(toneMap, nullptr);
    EXPECT_EQ(toneMap->mMaterial->mToneMapParams, toneMap2);
    EXPECT_EQ(toneMap->mMaterial->mHdrParams, hdr);

    Ekr::Gfx::tPostEffectSettings settings;
    const tVec4f fog(1.0f, 2.0f, 3.0f, 4.0f);
    mManager->fSetFogParams(fog, fog * 2.0f, fog * 3.0f, fog * 4.0f);
    mManager->fSetAmbientOcclusionParams(fog * 5.0f, fog * 6.0f);
    mManager->fSetDofParams(fog * 7.0f);
    mManager->fGetParams(settings);
    EXPECT_EQ(settings.mAoParams, fog * 5.0f);
    EXPECT_EQ(settings.mAoBlurParams, fog * 6.0f);
    EXPECT_EQ(settings.mFogColor, fog);
    EXPECT_EQ(settings.mVerticalFogParams, fog * 4.0f);
    EXPECT_EQ(settings.mDofParams, fog * 7.0f);
    EXPECT_EQ(settings.mToneMapParams, toneMap2);
    EXPECT_EQ(settings.mFog, 0u) << "the switches are left alone";
}

// The screen hands a level's committed scene values down and the sequences are built again with
// them: the fog's two vectors as given, the tone mapping's (bloom cut-off 0.7, least and most
// average luminance 0.05 and 8, burn-out 3) with (exposure 0.3, bloom factor 1.5) as the high
// pass's (0.7, 1.5) and the tone map's (0.3, 0.05, 8, 3).
TEST_F(GamePostEffectManager, TheScreenHandsTheLevelsCommittedValuesDown)
{
    mManager->fCreateViewportRows(*mScreen, 1);
    EXPECT_EQ(fPass(*fGameCam(0), tPostEffectManager::cPreAlphaStage, "Fog"), nullptr);
    const tVec4f fog[4] = {tVec4f(0.5f, 0.6f, 0.7f, 0.25f), tVec4f(10.0f, 90.0f, 0.0f, 0.5f),
                           tVec4f(0.1f, 0.2f, 0.3f, 1.0f), tVec4f(-2.0f, 8.0f, 0.0f, 0.4f)};
    mScreen->fPostEffects().fSetFog(fog);
    mScreen->fPostEffects().fSetDepthOfField(tVec4f(40.0f, 10.0f, 15.0f, 60.0f));
    mScreen->fPostEffects().fSetToneMapping(tVec4f(0.7f, 0.05f, 8.0f, 3.0f),
                                            Ekr::Math::tVec3f(0.3f, 1.5f, 0.0f));
    mScreen->fPostEffects().fCommitLightingAlt();
    EXPECT_EQ(fPass(*fGameCam(0), tPostEffectManager::cPreAlphaStage, "Fog"), nullptr)
        << "a spawned scene's values are not the level's";
    mScreen->fPostEffects().fCommitLighting();
    ASSERT_NE(fGameCam(0), nullptr);
    const tPostEffectPass* fogPass = fPass(*fGameCam(0), tPostEffectManager::cPreAlphaStage, "Fog");
    ASSERT_NE(fogPass, nullptr);
    EXPECT_EQ(fogPass->mMaterial->mFogColor, fog[0]);
    EXPECT_EQ(fogPass->mMaterial->mFogParams, fog[1]);
    EXPECT_EQ(fogPass->mMaterial->mVerticalFogColor, fog[2]);
    EXPECT_EQ(fogPass->mMaterial->mVerticalFogParams, fog[3]);
    EXPECT_NE(fPass(*fGameCam(0), tPostEffectManager::cPreAlphaStage, "DOF"), nullptr);
    const tPostEffectPass* toneMap = fPass(*fGameCam(0), tPostEffectManager::cPostAlphaStage, "Tone Map");
    ASSERT_NE(toneMap, nullptr);
    EXPECT_EQ(toneMap->mMaterial->mHdrParams, tVec4f(0.7f, 1.5f, 0.0f, 0.0f));
    EXPECT_EQ(toneMap->mMaterial->mToneMapParams, tVec4f(0.3f, 0.05f, 8.0f, 3.0f));
    Ekr::Gfx::tPostEffectSettings settings;
    mManager->fGetParams(settings);
    EXPECT_EQ(settings.mDofParams, tVec4f(40.0f, 10.0f, 15.0f, 60.0f));
}
// Script class "PostEffects": its functions set every row's look; saturation, contrast and
// exposure only the look in force (a reset brings back the row's own), depth of field and bloom
// the row's own look too. Without a manager they do nothing.
TEST_F(GamePostEffectManager, ThePostEffectsScriptClassSetsEveryRowsLook)
{
    mManager->fCreateViewportRows(*mScreen, 2);
    Ekr::tScriptVm& vm = Ekr::tScriptVm::fInstance();
    vm.fReset();
    Ekr::Math::fExportScriptInterface(vm);
    tGamePostEffectManager::fExportScriptInterface(vm, &mManager);
    ASSERT_TRUE(vm.fCompileAndRun("PostEffects.SetSaturation(Math.Vec3.Construct(0.5, 0.6, 0.7));"
                                  "PostEffects.SetContrast(Math.Vec3.Construct(2, 2, 2));"
                                  "PostEffects.SetExposure(Math.Vec3.Construct(3, 3, 3));"
                                  "PostEffects.SetDepthOfField(Math.Vec4.Construct(30, 10, 20, 100));"
                                  "PostEffects.SetBloom(Math.Vec3.Construct(4, 5, 6));",
                                  "effects.nut"));
    for (Ekr::u32 row = 0; row < 2; ++row)
    {
        EXPECT_EQ(mManager->fCurrentSaturation(row), Ekr::Math::tVec3f(0.5f, 0.6f, 0.7f)) << row;
        EXPECT_EQ(mManager->fCurrentContrast(row), Ekr::Math::tVec3f(2.0f, 2.0f, 2.0f)) << row;
        EXPECT_EQ(mManager->fCurrentExposure(row), Ekr::Math::tVec3f(3.0f, 3.0f, 3.0f)) << row;
        EXPECT_EQ(mManager->fCurrentDepthOfField(row), tVec4f(30.0f, 10.0f, 20.0f, 100.0f)) << row;
        EXPECT_EQ(mManager->fCurrentBloom(row), Ekr::Math::tVec3f(4.0f, 5.0f, 6.0f)) << row;
    }
    EXPECT_EQ(mManager->fCurrentSaturation(2), Ekr::Math::tVec3f(1.0f, 1.0f, 1.0f)) << "no such row";
    mManager->fResetViewportRows();
    EXPECT_EQ(mManager->fCurrentSaturation(1), Ekr::Math::tVec3f(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(mManager->fCurrentExposure(0), Ekr::Math::tVec3f(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(mManager->fCurrentDepthOfField(1), tVec4f(30.0f, 10.0f, 20.0f, 100.0f)) << "the row's own";
    EXPECT_EQ(mManager->fCurrentBloom(0), Ekr::Math::tVec3f(4.0f, 5.0f, 6.0f)) << "the row's own";

    tGamePostEffectManager::fExportScriptInterface(vm, nullptr);
    EXPECT_TRUE(
        vm.fCompileAndRun("PostEffects.SetDepthOfField(Math.Vec4.Construct(1, 2, 3, 4));", "none.nut"));
    EXPECT_EQ(mManager->fCurrentDepthOfField(0), tVec4f(30.0f, 10.0f, 20.0f, 100.0f));
    vm.fReset();
}
// The manager's two textures as loaded ones (a handle of their own).
struct tLoadedTextures
{
    tLoadedTextures()
    {
        mDamage.fSetPlatformHandle(new Ekr::Gfx::tTexturePlatformHandle());
        mOverlay.fSetPlatformHandle(new Ekr::Gfx::tTexturePlatformHandle());
    }
    Ekr::Gfx::tTextureReference mDamage;
    Ekr::Gfx::tTextureReference mOverlay;
};

// The pause-camera sequence needs the overlay texture, the film-grain one both; each row gets
// its own, the third none.
TEST_F(GamePostEffectManager, PauseAndFilmGrainSequencesComeWithTheirTextures)
{
    const auto fNamed = [&](Ekr::tStringPtr name) { return mManager->fFindSequence(name); };
    mManager->fCreateViewportRows(*mScreen, 1);
    EXPECT_NE(fGameCam(0), nullptr);
    EXPECT_EQ(fNamed(tGamePostEffectManager::fPauseCamSequenceName(0)), nullptr) << "no overlay yet";
    EXPECT_EQ(fNamed(tGamePostEffectManager::fFilmGrainSequenceName(0)), nullptr);

    const tLoadedTextures textures;
    mManager->fSetTextures(Ekr::Gfx::tTextureReference(), textures.mOverlay);
    mManager->fRebuildSequences(*mScreen);
    EXPECT_NE(fNamed(tGamePostEffectManager::fPauseCamSequenceName(0)), nullptr);
    EXPECT_EQ(fNamed(tGamePostEffectManager::fFilmGrainSequenceName(0)), nullptr) << "no damage texture";

    mManager->fSetTextures(textures.mDamage, textures.mOverlay, 16, 8);
    mManager->fSetFogParams(tVec4f(1, 1, 1, 1), tVec4f(0, 100, 0, 0), tVec4f(1, 1, 1, 1),
                            tVec4f(0, 100, 0, 0));
    mManager->fSetDofParams(tVec4f(12.0f, 20.0f, 30.0f, 150.0f));
    mManager->fCreateViewportRows(*mScreen, 3);
    for (Ekr::u32 row = 0; row < 2; ++row)
    {
        const tPostEffectSequence* pause = fNamed(tGamePostEffectManager::fPauseCamSequenceName(row));
        const tPostEffectSequence* film = fNamed(tGamePostEffectManager::fFilmGrainSequenceName(row));
        ASSERT_NE(pause, nullptr) << row;
        ASSERT_NE(film, nullptr) << row;
        // The pause camera: fog, no depth of field, its saturation pass last.
        EXPECT_NE(fPass(*pause, tPostEffectManager::cPreAlphaStage, "Fog"), nullptr);
        EXPECT_EQ(fPass(*pause, tPostEffectManager::cPreAlphaStage, "DOF"), nullptr);
        const tGamePostEffectManager::tRowPasses passes = mManager->fRowPasses(row);
        EXPECT_EQ((*passes.mPauseCam)[0].fCount(), 1u);
        EXPECT_EQ((*passes.mPauseCam)[1].fCount(), 0u);
        ASSERT_NE(passes.mPauseCamSaturation, nullptr);
        EXPECT_EQ(fPass(*pause, tPostEffectManager::cPostAlphaStage, "Saturation")->mMaterial.fGetRawPtr(),
                  passes.mPauseCamSaturation);
        // The film grain: depth of field, the saturation pass, the film grain's layers over its
        // result, then the damage texture (16 x 8) blended over that tinted by the health tint
        // (1.3, 1.3, 1.3) with no alpha until a health effect.
        EXPECT_EQ((*passes.mFilmGrain)[1].fCount(), 1u);
        const tPostEffectPass* saturation = fPass(*film, tPostEffectManager::cPostAlphaStage, "Saturation");
        const tPostEffectPass* layers = fPass(*film, tPostEffectManager::cPostAlphaStage, "FilmGrain");
        const tPostEffectPass* blend = fPass(*film, tPostEffectManager::cPostAlphaStage, "BlendSrc1Alpha 2");
        ASSERT_NE(saturation, nullptr);
        ASSERT_NE(layers, nullptr);
        ASSERT_NE(blend, nullptr);
        EXPECT_EQ(saturation->mMaterial.fGetRawPtr(), passes.mFilmGrainSaturation);
        EXPECT_EQ(layers->mMaterial.fGetRawPtr(), passes.mFilmGrainLayers);
        EXPECT_EQ(blend->mMaterial.fGetRawPtr(), passes.mDamageBlend);
        EXPECT_EQ(saturation + 1, layers);
        EXPECT_EQ(layers + 1, blend);
        EXPECT_EQ(layers->mMaterial->fInput(0).mTexture, &saturation->mTarget->fTexture(0))
            << "the layers go over the saturated picture";
        EXPECT_EQ(blend->mMaterial->fInput(0).mTexture, &layers->mTarget->fTexture(0));
        EXPECT_EQ(blend->mMaterial->mTint[0], tVec4f(1.3f, 1.3f, 1.3f, 0.0f));
        EXPECT_EQ(blend->mMaterial->fInput(1).mTexture->fPlatformHandle(),
                  textures.mDamage.fPlatformHandle());
        EXPECT_EQ(blend->mMaterial->fInput(1).mWidth, 16u);
        EXPECT_EQ(blend->mMaterial->fInput(1).mHeight, 8u);
    }
    EXPECT_TRUE(tGamePostEffectManager::fPauseCamSequenceName(2).fEmpty());
    EXPECT_TRUE(tGamePostEffectManager::fFilmGrainSequenceName(2).fEmpty());
    EXPECT_EQ(std::string(tGamePostEffectManager::fFilmGrainSequenceName(1).fCStr()), "postEffectFilmGrain1");
    EXPECT_EQ(std::string(tGamePostEffectManager::fPauseCamSequenceName(0).fCStr()), "postEffectPauseCam0");
}

// A look's film-grain record: made on first use, shared by the copies made after.
TEST(GamePostEffectsData, CopiesShareTheFilmGrainRecordMadeBeforeThem)
{
    tGamePostEffectsData look;
    EXPECT_EQ(look.fFilmGrain(), nullptr);
    const tGamePostEffectsData before = look;
    Ekr::Gfx::tPostEffectParams& grain = look.fFilmGrainOverride();
    EXPECT_EQ(&look.fFilmGrainOverride(), &grain) << "the same record again";
    EXPECT_TRUE(grain.mName.fEmpty());
    EXPECT_EQ(grain.fRefCount(), 1);
    const tGamePostEffectsData after = look;
    grain.mSaturation = Ekr::Math::tVec3f(0.25f, 0.5f, 0.75f);
    EXPECT_EQ(after.fFilmGrain(), &grain);
    EXPECT_EQ(after.fFilmGrain()->mSaturation, Ekr::Math::tVec3f(0.25f, 0.5f, 0.75f));
    EXPECT_EQ(before.fFilmGrain(), nullptr) << "copied before the first use";
    EXPECT_EQ(after.fRefCount(), 0) << "a copy's own count starts at 0";
    EXPECT_EQ(grain.fRefCount(), 2);
    tGamePostEffectsData& self = look;
    look = self;
    EXPECT_EQ(grain.fRefCount(), 2) << "assigning to itself";
    EXPECT_EQ(look.mDof, tVec4f(1, 1, 1, 1));
    EXPECT_EQ(look.mUnitTint, tVec4f(0, 0, 0, 0));
}

// The stack: the top look is in force; a look with film grain switches the row to the film
// look, one without clears it, a removal brings the one below back.
TEST_F(GamePostEffectManager, TheStackPutsItsTopLookInForce)
{
    const tLoadedTextures textures;
    mManager->fSetTextures(textures.mDamage, textures.mOverlay);
    mManager->fCreateViewportRows(*mScreen, 1);
    EXPECT_EQ(mManager->fStackDepth(0), 1u) << "the base look";
    EXPECT_FALSE(mManager->fIsViewportActive(0));
    Ekr::Gfx::tPostEffectMaterial* const pass = mManager->fRowPasses(0).mFilmGrainSaturation;
    ASSERT_NE(pass, nullptr);

    tGamePostEffectsData film;
    film.mSaturation = Ekr::Math::tVec3f(0.5f, 0.5f, 0.5f);
    film.fFilmGrainOverride().mName = Ekr::tStringPtr("bombcam");
    mManager->fAddPostEffectOverlay(film, 0);
    EXPECT_TRUE(mManager->fIsViewportActive(0));
    EXPECT_EQ(std::string(pass->mParams.mName.fCStr()), "bombcam");
    EXPECT_EQ(mManager->fCurrentSaturation(0), Ekr::Math::tVec3f(0.5f, 0.5f, 0.5f));

    tGamePostEffectsData plain;
    plain.mSaturation = Ekr::Math::tVec3f(2.0f, 2.0f, 2.0f);
    mManager->fAddPostEffectOverlay(plain, 0);
    EXPECT_FALSE(mManager->fIsViewportActive(0));
    EXPECT_TRUE(pass->mParams.mName.fEmpty()) << "cleared to the renderer's defaults";
    EXPECT_EQ(mManager->fStackDepth(0), 3u);

    mManager->fRemovePostEffectOverlay(0);
    EXPECT_TRUE(mManager->fIsViewportActive(0)) << "the film grain below applies again";
    EXPECT_EQ(std::string(pass->mParams.mName.fCStr()), "bombcam");
    mManager->fRemovePostEffectOverlay(0);
    mManager->fRemovePostEffectOverlay(0);
    EXPECT_EQ(mManager->fStackDepth(0), 0u);
    EXPECT_EQ(mManager->fCurrentSaturation(0), Ekr::Math::tVec3f(1.0f, 1.0f, 1.0f))
        << "the base, removed last";
    mManager->fResetViewportRows();
    EXPECT_EQ(mManager->fStackDepth(0), 1u);

    // Without the film-grain sequence the film grain has nowhere to go: not active.
    mManager->fSetTextures(Ekr::Gfx::tTextureReference(), Ekr::Gfx::tTextureReference());
    mManager->fCreateViewportRows(*mScreen, 1);
    mManager->fAddPostEffectOverlay(film, 0);
    EXPECT_FALSE(mManager->fIsViewportActive(0));
}

// The film-grain sequence's values, worked by hand from a look whose film grain has saturation
// 0 and exposure (2, 2, 2) under a look in force of saturation and exposure 1.
TEST_F(GamePostEffectManager, FadesHealthEffectsAndBoostsDriveTheFilmGrainSequence)
{
    const Ekr::tScopedDevVar live{"Renderer_PostEffects_FilmGrain_UseDevVarValues", "false"};
    const tLoadedTextures textures;
    mManager->fSetTextures(textures.mDamage, textures.mOverlay);
    mManager->fSetDofParams(tVec4f(12.0f, 20.0f, 30.0f, 150.0f));
    mManager->fCreateViewportRows(*mScreen, 1);
    const tGamePostEffectManager::tRowPasses passes = mManager->fRowPasses(0);
    ASSERT_NE(passes.mFilmGrainSaturation, nullptr);
    Ekr::Gfx::tPostEffectMaterial& film = *passes.mFilmGrainSaturation;
    Ekr::Gfx::tPostEffectMaterial& damage = *passes.mDamageBlend;
    tGamePostEffectsData look;
    Ekr::Gfx::tPostEffectParams& grain = look.fFilmGrainOverride();
    grain.mSaturation = Ekr::Math::tVec3f(0.0f, 0.0f, 0.0f);
    grain.mExposure = Ekr::Math::tVec3f(2.0f, 2.0f, 2.0f);
    mManager->fAddPostEffectOverlay(look, 0);
    // The plain case, blend 0: the film's own colours.
    mManager->fTick(0.1f, false);
    EXPECT_EQ(film.mSaturation, tVec4f(0, 0, 0, 1));
    EXPECT_EQ(film.mContrast, tVec4f(2, 2, 2, 1));
    EXPECT_EQ(damage.mTint[0].w, 0.0f);

    // A fade of 2 s: t = 0, then 0.25 after 0.5 s: colours a quarter of the way to the look in
    // force (saturation 0.25, exposure 2 - 0.25 = 1.75); after 2 s the plain case again.
    mManager->fStartFilmGrainFade(0, 2.0f);
    mManager->fTick(0.5f, false);
    EXPECT_EQ(film.mSaturation, tVec4f(0, 0, 0, 1));
    mManager->fTick(0.5f, false);
    EXPECT_EQ(film.mSaturation, tVec4f(0.25f, 0.25f, 0.25f, 1));
    EXPECT_EQ(film.mContrast, tVec4f(1.75f, 1.75f, 1.75f, 1));
    mManager->fTick(0.5f, false);
    mManager->fTick(0.5f, false);
    mManager->fTick(0.5f, false);
    EXPECT_EQ(film.mSaturation, tVec4f(0, 0, 0, 1));

    // Exposure boost 2 and film scale 1.5 multiply the film's exposure by 3; the pause camera's
    // exposure by the boost alone.
    mManager->fSetExposureBoost(0, 2.0f);
    mManager->fSetFilmExposureScale(0, 1.5f);
    mManager->fTick(0.1f, false);
    EXPECT_EQ(film.mContrast, tVec4f(6, 6, 6, 3));
    ASSERT_NE(passes.mPauseCamSaturation, nullptr);
    EXPECT_EQ(passes.mPauseCamSaturation->mContrast, tVec4f(2, 2, 2, 2));
    EXPECT_EQ(passes.mPauseCamSaturation->mSaturation, tVec4f(1, 1, 1, 1));
    mManager->fSetExposureBoost(0, 1.0f);
    mManager->fSetFilmExposureScale(0, 1.0f);

    // An intensity above 1: the full film look, no damage, active.
    mManager->fSetHealthEffect(0, 2.0f, 0.0f);
    EXPECT_TRUE(mManager->fIsViewportActive(0));
    mManager->fTick(0.1f, false);
    EXPECT_EQ(film.mSaturation, tVec4f(0, 0, 0, 1));
    EXPECT_EQ(damage.mTint[0].w, 0.0f);
    // Intensity 1 for 16 s with full smoothing: the smoothed value s is 1 - min(1, 1.5 r); the
    // colours sit s of the way to the look in force and the damage alpha (tint alpha 1) is 1 - s.
    {
        const Ekr::tScopedDevVar smooth{"Renderer_PostEffects_HealthEffect_PulseSmooth", "1"};
        mManager->fSetHealthEffect(0, 1.0f, 16.0f);
        EXPECT_TRUE(mManager->fIsViewportActive(0));
        for (int i = 0; i < 5; ++i)
        {
            mManager->fTick(0.1f, false);
            const Ekr::f32 s = film.mSaturation.x;
            EXPECT_GE(s, 0.0f);
            EXPECT_LE(s, 1.0f);
            EXPECT_NEAR(damage.mTint[0].w, 1.0f - s, 1e-6f);
            EXPECT_NEAR(film.mContrast.x, 2.0f - s, 1e-6f);
        }
    }
    // Cleared, and the film look's record removed: nothing runs. A fade runs for its time, one of
    // 0 s not at all.
    mManager->fClearHealthEffect(0);
    mManager->fRemovePostEffectOverlay(0);
    EXPECT_FALSE(mManager->fIsViewportActive(0));
    mManager->fStartFilmGrainFade(0, 0.0f);
    EXPECT_FALSE(mManager->fIsViewportActive(0)) << "a fade of 0 s does not run";
    mManager->fStartFilmGrainFade(0, 0.2f);
    EXPECT_TRUE(mManager->fIsViewportActive(0));
    mManager->fTick(0.1f, false);
    mManager->fTick(0.1f, false);
    EXPECT_FALSE(mManager->fIsViewportActive(0));
    EXPECT_FALSE(mManager->fIsViewportActive(1)) << "no such row";
    mManager->fSetHealthEffect(5, 1.0f, 16.0f);
    mManager->fTick(0.1f, false);
    EXPECT_EQ(damage.mTint[0].w, 0.0f);
    {
        // The override gives the damage its alpha without any health effect: 1 x 0.5.
        const Ekr::tScopedDevVar on{"Renderer_PostEffects_HealthEffect_OverrideOn", "true"};
        const Ekr::tScopedDevVar value{"Renderer_PostEffects_HealthEffect_OverrideValue", "0.5"};
        mManager->fTick(0.1f, false);
        EXPECT_EQ(damage.mTint[0], tVec4f(1.3f, 1.3f, 1.3f, 0.5f));
    }
    {
        // The front end's own film colours: saturation 1, exposure (1.4, 1.3, 1.24).
        mManager->mFrontEnd = 1;
        mManager->fTick(0.1f, false);
        EXPECT_EQ(film.mSaturation, tVec4f(1, 1, 1, 1));
        EXPECT_EQ(film.mContrast, tVec4f(1.4f, 1.3f, 1.24f, 1));
        mManager->mFrontEnd = 0;
    }
    // Paused, the film grain's depth of field is the pause camera's (30, 0, 20, 100).
    ASSERT_EQ((*passes.mFilmGrain)[1].fCount(), 1u);
    mManager->fTick(0.1f, true);
    EXPECT_EQ((*passes.mFilmGrain)[1][0]->mDofParams, tVec4f(30.0f, 0.0f, 20.0f, 100.0f));
    // Else the row's, which shows the level's (12, 20, 30, 150).
    mManager->fTick(0.1f, false);
    EXPECT_EQ((*passes.mFilmGrain)[1][0]->mDofParams, tVec4f(12.0f, 20.0f, 30.0f, 150.0f));
}

// The film grain's layers: drawn from the grain texture the look in force names by its key,
// with the flicker and offsets stepped on the saturation pass; a look naming no loaded texture
// draws none (flicker 0). A rebuild keeps the look's film grain.
TEST_F(GamePostEffectManager, TheFilmGrainLayersDrawTheGrainTextureTheLookNames)
{
    const tLoadedTextures textures;
    mManager->fSetTextures(textures.mDamage, textures.mOverlay);
    Ekr::Gfx::tTextureReference grainTexture;
    grainTexture.fSetPlatformHandle(new Ekr::Gfx::tTexturePlatformHandle());
    mManager->fAddFilmGrainTexture(Ekr::tStringPtr("bombcam"), grainTexture, 64, 32);
    mManager->fCreateViewportRows(*mScreen, 1);
    tGamePostEffectManager::tRowPasses passes = mManager->fRowPasses(0);
    ASSERT_NE(passes.mFilmGrainLayers, nullptr);
    mManager->fTick(0.1f, false);
    EXPECT_EQ(passes.mFilmGrainLayers->mFilmGrainFlicker, tVec4f(0, 0, 0, 0)) << "no grain texture yet";

    tGamePostEffectsData look;
    look.fFilmGrainOverride().mName = Ekr::tStringPtr("bombcam");
    mManager->fAddPostEffectOverlay(look, 0);
    const Ekr::Gfx::tPostEffectInput& grain = passes.mFilmGrainLayers->fInput(1);
    ASSERT_EQ(passes.mFilmGrainLayers->fInputCount(), 2u);
    EXPECT_EQ(grain.mTexture->fPlatformHandle(), grainTexture.fPlatformHandle());
    EXPECT_EQ(grain.mTexture->fFilterMode(), 1u);
    EXPECT_EQ(grain.mTexture->fAddressU(), 0u) << "grain textures wrap";
    EXPECT_EQ(grain.mWidth, 64u);
    EXPECT_EQ(grain.mHeight, 32u);
    for (int i = 0; i < 3; ++i)
    {
        mManager->fTick(0.1f, false);
        EXPECT_EQ(passes.mFilmGrainLayers->mFilmGrainFlicker, passes.mFilmGrainSaturation->mFilmGrainFlicker);
        EXPECT_EQ(passes.mFilmGrainLayers->mFilmGrainOffsets[0],
                  passes.mFilmGrainSaturation->mFilmGrainOffsets[0]);
        EXPECT_EQ(passes.mFilmGrainLayers->mFilmGrainOffsets[1],
                  passes.mFilmGrainSaturation->mFilmGrainOffsets[1]);
    }
    EXPECT_NE(passes.mFilmGrainLayers->mFilmGrainOffsets[1], tVec4f(0, 0, 0, 0)) << "the grain scrolls";
    EXPECT_EQ(passes.mFilmGrainLayers->mContrast, tVec4f(1, 1, 1, 1)) << "the exposure is the saturation's";

    // The scene's values handed down rebuild the sequences: the look's film grain stays.
    mManager->fSetDofParams(tVec4f(12.0f, 20.0f, 30.0f, 150.0f));
    mManager->fRebuildSequences(*mScreen);
    passes = mManager->fRowPasses(0);
    ASSERT_NE(passes.mFilmGrainSaturation, nullptr);
    EXPECT_EQ(std::string(passes.mFilmGrainSaturation->mParams.mName.fCStr()), "bombcam");
    EXPECT_TRUE(mManager->fIsViewportActive(0));
    EXPECT_EQ(passes.mFilmGrainLayers->fInput(1).mTexture->fPlatformHandle(), grainTexture.fPlatformHandle());
}

// A level without an environment of its own: the values the last one handed down are forgotten.
TEST_F(GamePostEffectManager, ForgettingTheScenesValuesLeavesTheirEffectsOut)
{
    mManager->fSetFogParams(tVec4f(1, 1, 1, 1), tVec4f(0, 100, 0, 0), tVec4f(1, 1, 1, 1),
                            tVec4f(0, 100, 0, 0));
    mManager->fSetDofParams(tVec4f(12.0f, 20.0f, 30.0f, 150.0f));
    mManager->fSetHdrParams(tVec4f(0.5f, 2.0f, 0.0f, 0.0f), tVec4f(0.25f, 0.0f, 100.0f, 4.0f));
    mManager->fCreateViewportRows(*mScreen, 1);
    ASSERT_NE(fPass(*fGameCam(0), tPostEffectManager::cPreAlphaStage, "Fog"), nullptr);
    mManager->fForgetSceneValues(*mScreen);
    ASSERT_NE(fGameCam(0), nullptr);
    EXPECT_EQ(fPass(*fGameCam(0), tPostEffectManager::cPreAlphaStage, "Fog"), nullptr);
    EXPECT_EQ(fPass(*fGameCam(0), tPostEffectManager::cPreAlphaStage, "DOF"), nullptr);
    EXPECT_EQ(fPass(*fGameCam(0), tPostEffectManager::cPostAlphaStage, "Tone Map"), nullptr);
    Ekr::Gfx::tPostEffectSettings settings;
    mManager->fGetParams(settings);
    EXPECT_EQ(settings.mToneMapParams, tVec4f(0.18f, 0.0f, 10000.0f, 1.0f)) << "the pass material's default";
    EXPECT_EQ(settings.mDofParams, tVec4f(30.0f, 30.0f, 0.05f, 0.01f));
}

// The record classes from script: a look's "FilmGrainOverride" is its own film-grain record
// (made on first read with the renderer's defaults, edited in place); a new film-grain record
// takes the dev values (grain flicker frequency 0.14, hairs scale 0.7).
TEST(GamePostEffectsData, ScriptMakesAndEditsLooksAndTheirFilmGrain)
{
    const Ekr::tScopedDevVar live{"Renderer_PostEffects_FilmGrain_UseDevVarValues", "false"};
    Ekr::tScriptVm& vm = Ekr::tScriptVm::fInstance();
    vm.fReset();
    Ekr::Math::fExportScriptInterface(vm);
    tGamePostEffectManager::fExportScriptInterface(vm, nullptr);
    ASSERT_TRUE(
        vm.fCompileAndRun("::look <- GamePostEffectsData();\n"
                          "look.Dof = Math.Vec4.Construct(5, 6, 7, 8);\n"
                          "look.Saturation = Math.Vec3.Construct(0.5, 0.5, 0.5);\n"
                          "local fg = look.FilmGrainOverride;\n"
                          "fg.TextureKey = \"bombcam\";\n"
                          "fg.GrainFreq = 2.5;\n"
                          "fg.SmudgeSpeed = Math.Vec2.Construct(1, 2);\n"
                          "fg.Exposure = Math.Vec3.Construct(3, 3, 3);\n"
                          "if (look.FilmGrainOverride.GrainFreq != 2.5) throw \"not the same record\";\n"
                          "if (look.FilmGrainOverride.TextureKey != \"bombcam\") throw \"key\";\n"
                          "if (look.UnitTint.w != 0) throw \"tint\";\n"
                          "::grain <- GamePostEffectsDataFilmGrain();\n"
                          "grain.HairsScale = 4.0;\n"
                          "::kept <- GamePostEffectsData().FilmGrainOverride;\n"
                          "kept.LinesScale = 0.5;",
                          "looks.nut"))
        << Ekr::tScriptVm::fLastCompileErrorMessage() << " at " << Ekr::tScriptVm::fLastCompileErrorColumn();
    {
        Ekr::tScriptObject object;
        ASSERT_TRUE(vm.fRootTable().fGetOwnSlot("look", object));
        const tGamePostEffectsData* look = Ekr::fScriptInstancePointer<tGamePostEffectsData>(object);
        ASSERT_NE(look, nullptr);
        EXPECT_EQ(look->mDof, tVec4f(5, 6, 7, 8));
        EXPECT_EQ(look->mSaturation, Ekr::Math::tVec3f(0.5f, 0.5f, 0.5f));
        ASSERT_NE(look->fFilmGrain(), nullptr);
        const Ekr::Gfx::tPostEffectParams& filmGrain = *look->fFilmGrain();
        EXPECT_EQ(std::string(filmGrain.mName.fCStr()), "bombcam");
        EXPECT_EQ(filmGrain.mLayers[Ekr::Gfx::tPostEffectParams::cGrain].mFlickerFreq, 2.5f);
        EXPECT_EQ(filmGrain.mLayers[Ekr::Gfx::tPostEffectParams::cSmudges].mSpeed, Ekr::Math::tVec2f(1, 2));
        EXPECT_EQ(filmGrain.mExposure, Ekr::Math::tVec3f(3, 3, 3));
        Ekr::tScriptObject made;
        ASSERT_TRUE(vm.fRootTable().fGetOwnSlot("grain", made));
        const Ekr::Gfx::tPostEffectParams* grain =
            Ekr::fScriptInstancePointer<Ekr::Gfx::tPostEffectParams>(made);
        ASSERT_NE(grain, nullptr);
        EXPECT_EQ(grain->mLayers[Ekr::Gfx::tPostEffectParams::cHairs].mFlickerScale, 4.0f);
        EXPECT_EQ(grain->mLayers[Ekr::Gfx::tPostEffectParams::cGrain].mFlickerFreq, 0.14f);
        EXPECT_TRUE(grain->mName.fEmpty());
        // A film-grain record kept by script outlives its look.
        EXPECT_EQ(filmGrain.fRefCount(), 1) << "the look's; the chunk's local is gone";
        Ekr::tScriptObject kept;
        ASSERT_TRUE(vm.fRootTable().fGetOwnSlot("kept", kept));
        const Ekr::Gfx::tPostEffectParams* orphan =
            Ekr::fScriptInstancePointer<Ekr::Gfx::tPostEffectParams>(kept);
        ASSERT_NE(orphan, nullptr);
        EXPECT_EQ(orphan->fRefCount(), 1) << "the script value's alone";
        EXPECT_EQ(orphan->mLayers[Ekr::Gfx::tPostEffectParams::cLines].mFlickerScale, 0.5f);
    }
    vm.fReset();
}

TEST_F(GamePostEffectManager, TheDevSwitchShowsTheDevLookOnEveryViewport)
{
    mManager->fCreateViewportRows(*mScreen, 1);
    tGamePostEffectsData look;
    look.mUnitTint = tVec4f(0.5f, 0.5f, 0.5f, 1.0f);
    mManager->fAddPostEffectOverlay(look, 0);
    EXPECT_EQ(mManager->fCurrentUnitTint(0), tVec4f(0.5f, 0.5f, 0.5f, 1.0f));
    const Ekr::tScopedDevVar dev{"Renderer_PostEffects_GameCam_UseDevMenuValues", "true"};
    EXPECT_EQ(mManager->fCurrentUnitTint(0), tVec4f(0, 0, 0, 0));
    EXPECT_EQ(mManager->fCurrentBloom(3), Ekr::Math::tVec3f(0.6f, 1.9f, 2.7f));
    EXPECT_EQ(mManager->fCurrentExposure(0), Ekr::Math::tVec3f(1, 1, 1));
}
// The health effect's flicker over many ticks, under a look in force of saturation 1 and a film
// look of saturation 0: at intensity 0 (period 2) the smoothed value tends to 1, so the damage
// alpha (1 - smoothed) tends to 0 and the colours to the look in force; at intensity 1 the damage
// strength averages the mean of min(1, 1.5 r) over r uniform in [0, 1): 1.5 (2/3)^2 / 2 + 1/3 =
// 2/3, which the smoothing keeps.
TEST_F(GamePostEffectManager, TheHealthEffectFlickersByItsIntensity)
{
    const Ekr::tScopedDevVar live{"Renderer_PostEffects_FilmGrain_UseDevVarValues", "false"};
    const tLoadedTextures textures;
    mManager->fSetTextures(textures.mDamage, textures.mOverlay);
    mManager->fCreateViewportRows(*mScreen, 1);
    const tGamePostEffectManager::tRowPasses passes = mManager->fRowPasses(0);
    ASSERT_NE(passes.mFilmGrainSaturation, nullptr);
    passes.mFilmGrainSaturation->mParams.mSaturation = Ekr::Math::tVec3f(0.0f, 0.0f, 0.0f);
    Ekr::Gfx::tPostEffectMaterial& damage = *passes.mDamageBlend;

    mManager->fSetHealthEffect(0, 0.0f, 2.0f);
    EXPECT_TRUE(mManager->fIsViewportActive(0));
    for (int i = 0; i < 100; ++i)
    {
        mManager->fTick(1.0f / 30.0f, false);
    }
    EXPECT_NEAR(damage.mTint[0].w, 0.0f, 1e-4f);
    EXPECT_NEAR(passes.mFilmGrainSaturation->mSaturation.x, 1.0f, 1e-4f);

    mManager->fSetHealthEffect(0, 1.0f, 16.0f);
    double sum = 0.0;
    const int ticks = 4000;
    for (int i = 0; i < ticks; ++i)
    {
        mManager->fTick(1.0f / 30.0f, false);
        sum += damage.mTint[0].w;
    }
    EXPECT_NEAR(sum / ticks, 2.0 / 3.0, 0.03);
}

} // namespace
} // namespace Gav
