/*
 * Runs script lines against the exported audio classes and checks what reached the sound engine
 * through its test probe. SetUp starts the engine on an in-memory file layer, exports both
 * interfaces and publishes one system and one source as the script globals "audio" and "source".
 * The test then compares ids and counts seen by the engine with those the script asked for.
 */
#include "engine/audio/tAudioSystem.hpp"

#include "engine/script/tScriptTestVm_test.hpp"
#include "platform/sound/SoundEngine.hpp"
#include "platform/sound/SoundTestSupport_test.hpp"

namespace Ekr
{
namespace
{
namespace Sound = Platform::Sound;
namespace Probe = Platform::Sound::Test;

class AudioScript : public tScriptTestVm
{
protected:
    void SetUp() override
    {
        tScriptTestVm::SetUp();
        Probe::fReset();
        ASSERT_TRUE(Sound::Testing::fStartForTests(&mIo));
        tAudioSystem::fExportScriptInterface(fVm());
        tAudioSource::fExportScriptInterface(fVm());
        mAudio = new tAudioSystem;
        mSource = new tAudioSource("Scripted");
        // The classes must be exported before their instances are placed in the root table under
        // the names the scripts use.
        fVm().fRootTable().fSetInstance("audio", mAudio.fGetRawPtr());
        fVm().fRootTable().fSetInstance("source", mSource.fGetRawPtr());
    }
    void TearDown() override
    {
        // The audio objects are released before the probe is reset and the base class takes the
        // script machine down.
        mSource.fRelease();
        tAudioSystem::fInstance().fRelease();
        mAudio.fRelease();
        Probe::fReset();
        tScriptTestVm::TearDown();
    }

    Sound::Testing::tMemoryIo mIo;
    tAudioSystemPtr mAudio;
    tAudioSourcePtr mSource;
};

TEST_F(AudioScript, ScriptsReachStatesSwitchesEventsAndParameters)
{
    EXPECT_TRUE(fRun("audio.SetState(\"Music\", \"Battle\");"));
    // The script passes capitalised names and the check uses lower-case ones, so names must map to
    // ids without regard to case.
    EXPECT_EQ(Probe::fState(Sound::fIdFromString("music")), Sound::fIdFromString("battle"));
    EXPECT_TRUE(
        fRun("source.SetSwitch(5, 6); source.SetAudioParam(\"Speed\", 2.5); source.AudioEvent(\"Play_X\");"));
    EXPECT_EQ(Probe::fSwitch(5, mSource->fGameObjectId()), 6u);
    float value = 0.0f;
    EXPECT_TRUE(Probe::fRtpcValue(Sound::fIdFromString("speed"), mSource->fGameObjectId(), value));
    EXPECT_EQ(value, 2.5f);
    EXPECT_EQ(Probe::fCallCount(Probe::eCall::cPostEvent), 1u);
    // Calling the method with a null 'this' must fail as a script error with a log message,
    // without reaching the engine.
    EXPECT_FALSE(fRun("AudioSystem.SetState.call(null, \"a\", \"b\");"));
    EXPECT_NE(mLog.fText().find("'this' pointer is NULL!"), std::string::npos);
}
} // namespace
} // namespace Ekr
