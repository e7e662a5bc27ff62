#include "game/app/tGameApp.hpp"

#include "engine/audio/tAudioSystem.hpp"
#include "engine/script/tScriptTestVm_test.hpp"
#include "platform/sound/SoundEngine.hpp"

namespace Gav
{
namespace
{
class tGameAppScript : public Ekr::tScriptTestVm
{
protected:
    void SetUp() override
    {
        tScriptTestVm::SetUp();
        Ekr::tGameAppBase::fExportApplicationScript(fVm());
        Ekr::tGameAppBase::fExportGameAppBaseScript(fVm());
        mApp.fExportScriptInterface(fVm());
    }

    tGameApp mApp;
};

TEST_F(tGameAppScript, LevelRequestsAndTimedCallbacksReachTheApplication)
{
    ASSERT_TRUE(fRun("GameApp.LoadLevel(5, 2);"));
    EXPECT_TRUE(mApp.fLevelSwitchPending());
    EXPECT_EQ(mApp.fNextLevelLoadInfo().mMapType, -1) << "without level tables the record is the default one";
    mApp.fStartLevelLoadState();

    ASSERT_TRUE(fRun("GameApp.ReloadCurrentLevel();"));
    EXPECT_EQ(mApp.fNextLevelLoadInfo().mSkipBriefing, 1u);

    ASSERT_TRUE(fRun("GameApp.AddTimedCallback(3.0, function() { ::called <- true; });"));
    EXPECT_EQ(mApp.fTimedCallbackCount(), 1u);
    EXPECT_FALSE(fRun("GameApp.AddTimedCallback(3.0, 4);"));
    EXPECT_EQ(mApp.fTimedCallbackCount(), 1u);

    // An empty path keeps nothing.
    ASSERT_TRUE(fRun("::kept <- GameApp.AddLevelResource(\"\");"));
    EXPECT_EQ(mApp.fFlashRoots().fCount(), 0u);

    const Ekr::u32 before = mApp.fFrontEndRequests();
    ASSERT_TRUE(fRun("GameApp.loadFrontEnd();"));
    EXPECT_EQ(mApp.fFrontEndRequests(), before + 1);
    EXPECT_TRUE(mApp.fCheckForPlayerJoinInput());
}

TEST_F(tGameAppScript, SoundSettingsReachTheAudioSystemWhenThereIsOne)
{
    namespace Sound = Platform::Sound;
    Sound::Test::fReset();
    // Without an audio system the calls do nothing, and fail nothing.
    ASSERT_TRUE(fRun("GameApp.SetMusicVolume(0.5); GameApp.SetSfxVolume(0.5); GameApp.SetHUDVolume(0.5);"
                     "GameApp.SetListeningMode(1);"));
    EXPECT_EQ(Sound::Test::fCallCount(Sound::Test::eCall::cSetRtpcValue), 0u);

    Ekr::tAudioSystemPtr audio(new Ekr::tAudioSystem);
    ASSERT_TRUE(audio->fStartup(Ekr::tAudioSettings()));
    mApp.fAudio() = audio;
    ASSERT_TRUE(fRun("GameApp.SetMusicVolume(0.25); GameApp.SetSfxVolume(0.5); GameApp.SetHUDVolume(0.75);"));
    EXPECT_EQ(audio->fMusicVolume(), 0.25f);
    EXPECT_EQ(audio->fSfxVolume(), 0.5f);
    EXPECT_EQ(audio->fHudVolume(), 0.75f);
    // The first setting of each volume is its value at once: the next tick sends it (x 100).
    audio->fTick(0.0f);
    float value = 0.0f;
    ASSERT_TRUE(Sound::Test::fRtpcValue(Sound::fIdFromString("UI_VOLUME_CONTROL_HUD"),
                                        Sound::cGlobalGameObject, value));
    EXPECT_EQ(value, 75.0f);

    // Modes 0 to 2 reach the audio system; 3 and above, negative ones among them, are ignored.
    const struct
    {
        const char* mCall;
        Ekr::s32 mMode;
    } modes[] = {{"GameApp.SetListeningMode(2);", 2},
                 {"GameApp.SetListeningMode(3);", 2},
                 {"GameApp.SetListeningMode(-1);", 2},
                 {"GameApp.SetListeningMode(0);", 0}};
    for (const auto& mode : modes)
    {
        ASSERT_TRUE(fRun(mode.mCall));
        EXPECT_EQ(audio->fListeningMode(), mode.mMode) << mode.mCall;
    }
    EXPECT_FALSE(fRun("GameApp.SetMusicVolume.call(null, 0.5);"));
    EXPECT_NE(mLog.fText().find("'this' pointer is NULL!"), std::string::npos);

    mApp.fAudio().fRelease();
    Ekr::tAudioSystem::fInstance().fRelease();
    audio.fRelease();
    Sound::Test::fReset();
}
} // namespace
} // namespace Gav
