/*
 * Runs the audio system against banks written to a temporary folder and checks it through what the
 * sound engine's probe recorded: the calls in order, the values each game object holds and the
 * rendered samples. The usual path is settings, `fStartup`, an event posted on a source, `fTick`
 * to render, then `fTakeOutput` to read the result. The global instance, the bank manager and the
 * probe are shared by the whole process, so the fixtures empty them around each test. Counts of
 * calls hold only from the last `fClearCalls` or `fReset`.
 */
#include "engine/audio/tAudioSystem.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "platform/sound/SoundBankFile.hpp"
#include "platform/sound/SoundEngine.hpp"
#include "support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace Ekr
{
namespace
{
namespace Sound = Platform::Sound;
namespace Probe = Platform::Sound::Test;
using Probe::eCall;

// The bus the test events play on. The sound-effects volume parameter is tied to the same number
// in `fBankText`, which is how the volume reaches the tone.
constexpr u32 cSfxBus = 3;

// A falling ramp of period 100, so a sample's value tells its position: sample 0 is 8000, sample
// 50 is 0, sample 99 is -7840, and sample 100 is 8000 again. The tests compare rendered frames
// with it by index.
std::vector<std::int16_t> fTone()
{
    std::vector<std::int16_t> samples;
    for (int i = 0; i < 2000; ++i)
    {
        samples.push_back(std::int16_t(8000 - (i % 100) * 160));
    }
    return samples;
}

// Builds the bytes of a bank file as a string for `fWrite`. With `withEvent` false the bank holds
// only its id; with it true, it holds one tone, the event that plays it and the link from the
// volume parameter to the bus.
std::string fBankText(u32 bankId, bool withEvent)
{
    Sound::tBankFile bank;
    bank.mBankId = bankId;
    if (withEvent)
    {
        bank.mMedia.push_back({1, Sound::fEncodeWav(fTone(), 1)});
        // The 1 in the play action is the id given to the tone in `mMedia` just above; the two
        // must agree for the event to find its sound.
        bank.mEvents.push_back({Sound::fIdFromString("Play_Tone"), {{Sound::cActionPlay, 1, cSfxBus, 0}}});
        bank.mParameters.push_back({Sound::fIdFromString(tAudioSystem::cSfxVolume), cSfxBus});
    }
    const std::vector<u8> bytes = Sound::fWriteBankFile(bank);
    return std::string(bytes.begin(), bytes.end());
}

// Reduces the recorded calls to their kinds, in order and with repeats kept, so that a whole
// sequence can be compared in one step without the arguments.
std::vector<eCall> fCallKinds()
{
    std::vector<eCall> kinds;
    for (const Probe::tCall& call : Probe::fCalls())
    {
        kinds.push_back(call.mCall);
    }
    return kinds;
}

// Reads a game parameter at global scope. The probe's answer is not looked at: -1 is a value no
// test here expects, so a parameter that was never set shows up as a mismatch.
float fGlobalValue(const char* name)
{
    float value = -1.0f;
    Probe::fRtpcValue(Sound::fIdFromString(name), Sound::cGlobalGameObject, value);
    return value;
}

// Gives each test two banks on disk and settings that name them, but starts nothing: a test makes
// its own system, so it can first add a bank, inject a failure or turn audio off.
class AudioSystem : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Probe::fReset();
        // The files are written with lower-case names while the settings below ask for
        // "English(US)", "Init.bnk" and "MainBank.bnk", so the banks load only where names are
        // matched without regard to case.
        mTemp.fWrite("audio/english(us)/init.bnk", fBankText(1, false));
        mTemp.fWrite("audio/english(us)/mainbank.bnk", fBankText(2, true));
        mSettings.mBaseFolder = mTemp.fString() + "/audio/";
        const std::string banks = mTemp.fString() + "/audio/English(US)/";
        mSettings.mBanks = {{banks, "Init.bnk"}, {banks, "MainBank.bnk"}};
    }
    void TearDown() override
    {
        // The constructor made the system the global instance, so this reference keeps it alive
        // after the test's own pointer has gone. Dropping it stops the engine before the banks are
        // unloaded and the record is wiped.
        tAudioSystem::fInstance().fRelease();
        tSoundBankManager::fInstance().fUnloadAll();
        Probe::fReset();
    }

    TestSupport::tTempFolder mTemp{"gavrolt-audiosystem"};
    tAudioSettings mSettings;
};

// Compares the complete call sequences, so an added, dropped or moved engine call in start-up or
// shutdown fails here and the lists must change with it.
TEST_F(AudioSystem, StartsInOrderLoadsBanksAndStopsInReverse)
{
    {
        tAudioSystemPtr audio(new tAudioSystem(mSettings));
        ASSERT_TRUE(audio->fStartup(mSettings));
        // One object is registered although two sources are made: it is the master source, while
        // the global source uses `cNoGameObject`. The banks come last, after the codec and
        // plug-ins are registered.
        const std::vector<eCall> start = {eCall::cSetLocalOutput,
                                          eCall::cMemoryInit,
                                          eCall::cStreamGetDefaultSettings,
                                          eCall::cStreamCreate,
                                          eCall::cStreamGetDefaultDeviceSettings,
                                          eCall::cGetFileLocationResolver,
                                          eCall::cSetFileLocationResolver,
                                          eCall::cCreateDevice,
                                          eCall::cGetDefaultInitSettings,
                                          eCall::cGetDefaultPlatformInitSettings,
                                          eCall::cInit,
                                          eCall::cRegisterCodec,
                                          eCall::cMusicGetDefaultInitSettings,
                                          eCall::cMusicInit,
                                          eCall::cRegisterPlugin,
                                          eCall::cRegisterPlugin,
                                          eCall::cRegisterPlugin,
                                          eCall::cRegisterPlugin,
                                          eCall::cRegisterGameObj,
                                          eCall::cSetActiveListeners,
                                          eCall::cLoadBank,
                                          eCall::cLoadBank};
        EXPECT_EQ(fCallKinds(), start);
        const std::vector<Probe::tCall> calls = Probe::fCalls();
        // Indexes into the list above: 14 is the first of the four plug-in registrations and 16
        // the third, so both shift if a call is added before them.
        EXPECT_EQ(calls[14].mC, 118u);
        EXPECT_EQ(calls[16].mA, 2u) << "the source plug-in";
        EXPECT_EQ(Probe::fGameObjectName(audio->fMasterSource()->fGameObjectId()), "Master Source");
        EXPECT_EQ(audio->fGlobalSource()->fGameObjectId(), tAudioSource::cNoGameObject);
        ASSERT_EQ(audio->fStartupBanks().fCount(), 2u);
        EXPECT_TRUE(Probe::fIsBankLoaded(audio->fStartupBanks()[1]->fBankId()));

        // The music event reaches the output.
        EXPECT_EQ(audio->fMasterSource()->fAudioEvent("Play_Tone"), 1);
        // Each tick renders one buffer, so three ticks give three times `cDefaultFramesPerRender`
        // frames of two interleaved channels.
        for (int frame = 0; frame < 3; ++frame)
        {
            audio->fTick(1.0f / 60.0f);
        }
        const std::vector<std::int16_t> out = Sound::fTakeOutput();
        ASSERT_EQ(out.size(), 3u * 2u * Sound::cDefaultFramesPerRender);
        EXPECT_EQ(out[0], 8000);
        // The right channel of frame 150. The ramp repeats every 100 samples, so this is its
        // sample 50: 8000 - 50 * 160 = 0.
        EXPECT_EQ(out[2 * 150 + 1], 8000 - 50 * 160);
        Probe::fClearCalls();
        // Only drops the global reference; `audio` still holds the system, and its destructor runs
        // at the closing brace. The calls checked after the block are therefore those of the stop
        // alone.
        tAudioSystem::fInstance().fRelease();
    }
    EXPECT_EQ(tSoundBankManager::fInstance().fLoadedCount(), 0u) << "a later start loads its banks again";
    // Each layer ends before the one it stands on: objects, music, engine, file resolver and
    // device, streaming, and memory last. No bank call appears, though the manager no longer
    // counts any bank as loaded.
    EXPECT_EQ(
        fCallKinds(),
        (std::vector<eCall>{eCall::cUnregisterGameObj, eCall::cUnregisterAllGameObj, eCall::cMusicTerm,
                            eCall::cTerm, eCall::cGetFileLocationResolver, eCall::cSetFileLocationResolver,
                            eCall::cDestroyDevice, eCall::cStreamDestroy, eCall::cMemoryTerm}));
}

// Fails one start-up step at a time. Each pass resets the probe and makes a new system, and
// releases the global reference at its end so that the system is destroyed before the next pass.
TEST_F(AudioSystem, AFailedStepReturnsFalseAndLeavesNoSources)
{
    for (eCall failing : {eCall::cMemoryInit, eCall::cStreamCreate, eCall::cCreateDevice, eCall::cInit,
                          eCall::cRegisterCodec, eCall::cMusicInit})
    {
        Probe::fReset();
        Probe::fInjectFailure(failing, 1);
        tAudioSystemPtr audio(new tAudioSystem(mSettings));
        EXPECT_FALSE(audio->fStartup(mSettings)) << Probe::fCallName(failing);
        EXPECT_FALSE(audio->fMasterSource());
        EXPECT_FALSE(audio->fGlobalSource());
        // Drops the calls made by the failed start, so the counts below cover only the setters and
        // the tick, which have no source to act on.
        Probe::fClearCalls();
        audio->fSetSfxVolume(0.5f);
        audio->fSetListeningMode(1);
        audio->fSetSwitch("Group", "State");
        audio->fTick(0.1f);
        EXPECT_EQ(Probe::fCallCount(eCall::cSetRtpcValue), 0u);
        EXPECT_EQ(Probe::fCallCount(eCall::cSetSwitch), 0u);
        tAudioSystem::fInstance().fRelease();
    }
}

// Mode 1 sends the four limiter values at once, without a tick, at global scope. Mode 3 is
// remembered but sends no parameter.
TEST_F(AudioSystem, ListeningModesSetTheLimiterOrOnlyStore)
{
    tAudioSystemPtr audio(new tAudioSystem(mSettings));
    ASSERT_TRUE(audio->fStartup(mSettings));
    audio->fSetListeningMode(1);
    for (const char* name : {"Limiter_Threshold", "Limiter_Gain", "Limiter_Ratio", "Limiter_Release"})
    {
        EXPECT_EQ(fGlobalValue(name), 0.5f) << name;
    }
    Probe::fClearCalls();
    audio->fSetListeningMode(3);
    EXPECT_EQ(audio->fListeningMode(), 3);
    EXPECT_EQ(Probe::fCallCount(eCall::cSetRtpcValue), 0u);
}

// Follows a volume from the setter to the samples: 0 to 1 is sent as 0 to 100, moved a little each
// tick, and scales the bus the tone plays on.
TEST_F(AudioSystem, SfxVolumeGlidesAndHalvesItsBus)
{
    tAudioSystemPtr audio(new tAudioSystem(mSettings));
    ASSERT_TRUE(audio->fStartup(mSettings));
    // The first call starts at its target.
    audio->fSetSfxVolume(1.0f);
    audio->fTick(0.01f);
    EXPECT_EQ(fGlobalValue(tAudioSystem::cSfxVolume), 100.0f);
    // 50 units at 70 a second: about 0.71 s.
    audio->fSetSfxVolume(0.5f);
    for (int frame = 0; frame < 7; ++frame)
    {
        // Each step moves 0.1 s * 70 = 7 units: 93 after the first tick, 51 after the seventh.
        audio->fTick(0.1f);
        EXPECT_NEAR(fGlobalValue(tAudioSystem::cSfxVolume), 100.0f - 7.0f * (frame + 1), 1e-3f);
    }
    // A full step from 51 would reach 44, so the glide has to stop on its target; the comparison
    // with 50 is exact.
    audio->fTick(0.1f);
    EXPECT_EQ(fGlobalValue(tAudioSystem::cSfxVolume), 50.0f);
    // Throws away the buffers rendered during the glide, so the next output begins with the tone's
    // first sample.
    Sound::fTakeOutput();

    audio->fMasterSource()->fAudioEvent("Play_Tone");
    // A step of zero still renders a buffer but moves no ramp, so the volume stays at 50 for the
    // whole comparison.
    audio->fTick(0.0f);
    const std::vector<std::int16_t> out = Sound::fTakeOutput();
    const std::vector<std::int16_t> tone = fTone();
    for (std::size_t frame = 0; frame < Sound::cDefaultFramesPerRender; ++frame)
    {
        ASSERT_NEAR(out[frame * 2], tone[frame] / 2.0, 1.0) << frame;
    }
}

// Two players 100 m apart, a turret 3 m from the second one and a sound heard to 10 m: from the
// first player's ear alone it is silent; once both viewports listen it plays at the fall-off of
// 3 m, 0.7, panned to the middle (0.7 / sqrt 2 a side).
TEST_F(AudioSystem, ATurretBesideTheSecondPlayerIsHeardOnceBothViewportsListen)
{
    Sound::tBankFile placed;
    placed.mBankId = 3;
    placed.mMedia.push_back({1, Sound::fEncodeWav(fTone(), 1)});
    placed.mEvents.push_back(
        {Sound::fIdFromString("Play_Turret"), {{Sound::cActionPlay, 1, cSfxBus, 0, 10.0f}}});
    const std::vector<u8> bytes = Sound::fWriteBankFile(placed);
    mTemp.fWrite("audio/english(us)/turret.bnk", std::string(bytes.begin(), bytes.end()));
    // Has to come before `fStartup`, which loads the banks the settings list. Its id, 3, differs
    // from those of the two banks the fixture writes.
    mSettings.mBanks.push_back({mTemp.fString() + "/audio/English(US)/", "Turret.bnk"});
    tAudioSystemPtr audio(new tAudioSystem(mSettings));
    ASSERT_TRUE(audio->fStartup(mSettings));

    // No listener is added to the audio system; both ears are given straight to the sound engine,
    // as listeners 0 and 1, the bits the masks below name.
    Sound::tListenerPosition ear;
    ear.mFront.mZ = 1.0f;
    ear.mTop.mY = 1.0f;
    Sound::fSetListenerPosition(ear, 0);
    ear.mPosition.mZ = 100.0f;
    Sound::fSetListenerPosition(ear, 1);
    struct tProvider : tAudioPositionProvider
    {
        const Math::tMat3f& fAudioWorldMatrix() const override { return mMatrix; }
        Math::tMat3f mMatrix = Math::tMat3f::cIdentity;
    };
    tRefCounterPtr<tProvider> provider(new tProvider);
    // With z = 97 the turret is 97 m from the first ear, beyond the 10 m range, and 3 m from the
    // second. Its x is 0, so the axis flip does not change where it stands.
    provider->mMatrix.fSetTranslation(Math::tVec3f(0.0f, 0.0f, 97.0f));
    tAudioSourcePtr turret(new tAudioSource("Turret"));
    turret->fSetPositionProvider(tAudioPositionProviderPtr(provider.fGetRawPtr()));

    const std::vector<std::int16_t> tone = fTone();
    for (const u32 mask : {0x1u, 0x3u})
    {
        // The turret has no mask of its own, so it takes this one although it was made earlier.
        audio->fSetListenerMask(mask);
        Sound::fTakeOutput();
        turret->fAudioEvent("Play_Turret");
        audio->fTick(0.0f);
        const std::vector<std::int16_t> out = Sound::fTakeOutput();
        ASSERT_EQ(out.size(), 2u * Sound::cDefaultFramesPerRender);
        // The fall-off is 1 - 3 / 10 = 0.7, and the middle pan makes that about 0.495 a side: a
        // sample of 8000 comes out near 3960.
        const double gain = mask == 0x1u ? 0.0 : 0.7 / std::sqrt(2.0);
        // Steps of 50 land on the ramp's 8000 and 0 in turn, so the loud samples show the gain.
        for (std::size_t frame = 0; frame < Sound::cDefaultFramesPerRender; frame += 50)
        {
            ASSERT_NEAR(out[frame * 2], tone[frame] * gain, 2.0) << "mask " << mask << ", frame " << frame;
            ASSERT_NEAR(out[frame * 2 + 1], tone[frame] * gain, 2.0)
                << "mask " << mask << ", frame " << frame;
        }
        // Lets the tone play out, or its remainder would mix with the one the next pass starts.
        // The next pass discards this output before it posts.
        for (int i = 0; i < 3; ++i)
        {
            audio->fTick(0.0f); // the tone's rest
        }
    }
}

// Without a variable set, the flip negates x. The direction (0, 0, 2) is scaled to length 1, and a
// zero direction stays zero instead of being divided by its length.
TEST_F(AudioSystem, AxisFlipAndOrientation)
{
    const Math::tVec3f position(1.0f, 2.0f, 3.0f);
    const Math::tVec3f direction(0.0f, 0.0f, 2.0f);
    {
        const Sound::tSoundPosition flipped = tAudioSystem::fSoundPosition(position, direction);
        EXPECT_EQ(flipped.mPosition.mX, -1.0f);
        EXPECT_EQ(flipped.mPosition.mY, 2.0f);
        EXPECT_EQ(flipped.mOrientation.mZ, 1.0f);
        const Sound::tSoundPosition zero =
            tAudioSystem::fSoundPosition(position, Math::tVec3f(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(zero.mOrientation.mX, 0.0f);
        EXPECT_EQ(zero.mOrientation.mZ, 0.0f);
    }
    tScopedDevVar noFlip("Debug_Audio_FlipAxis", "0");
    const Sound::tSoundPosition plain =
        tAudioSystem::fSoundPosition(position, Math::tVec3f(3.0f, 4.0f, 0.0f));
    // With the flip off x keeps its sign. The direction (3, 4, 0) has length 5, which gives 0.6
    // and 0.8.
    EXPECT_EQ(plain.mPosition.mX, 1.0f);
    EXPECT_FLOAT_EQ(plain.mOrientation.mX, 0.6f);
    EXPECT_FLOAT_EQ(plain.mOrientation.mY, 0.8f);
}

// The variable is set before the system is made and outlives it, so the empty record at the end
// covers the constructor, the start, the setters and the stop.
TEST_F(AudioSystem, WithAudioOffStartupMakesBothSourcesAndNoCall)
{
    tScopedDevVar off("Debug_Audio_Disable", "true");
    {
        tAudioSystemPtr audio(new tAudioSystem(mSettings));
        EXPECT_TRUE(audio->fStartup(mSettings));
        EXPECT_TRUE(audio->fMasterSource());
        EXPECT_TRUE(audio->fGlobalSource());
        EXPECT_EQ(audio->fStartupBanks().fCount(), 0u);
        // The answer is 1, the same as for an event that started, so a caller cannot tell from it
        // that audio is off.
        EXPECT_EQ(audio->fMasterSource()->fAudioEvent("Play_Tone"), 1);
        audio->fSetSfxVolume(0.3f);
        audio->fTick(0.1f);
        audio->fSetState(tStringPtr("a"), tStringPtr("b"));
        EXPECT_EQ(audio->fIdFromName(tStringPtr("a")), 0u);
        tAudioSystem::fInstance().fRelease();
    }
    EXPECT_TRUE(Probe::fCalls().empty());
}

// Adds a started system, with the start's calls already cleared, for tests that look at single
// sources.
class AudioSources : public AudioSystem
{
protected:
    void SetUp() override
    {
        AudioSystem::SetUp();
        mAudio = new tAudioSystem(mSettings);
        ASSERT_TRUE(mAudio->fStartup(mSettings));
        Probe::fClearCalls();
    }
    void TearDown() override
    {
        // This reference goes before the base class drops the global one. Otherwise the system
        // would outlive the probe's reset and stop only when the fixture is destroyed, leaving its
        // calls on the record.
        mAudio.fRelease();
        AudioSystem::TearDown();
    }
    tAudioSystemPtr mAudio;
};

// An inactive source skips its own post but still hands the event to its event children, in the
// order they were added. `mB` of a recorded post is the game object it was made on.
TEST_F(AudioSources, InactiveSourcePostsOnItsChildrenOnly)
{
    tAudioSourcePtr parent(new tAudioSource("Parent"));
    tAudioSourcePtr first(new tAudioSource("First"));
    tAudioSourcePtr second(new tAudioSource("Second"));
    EXPECT_NE(first->fGameObjectId(), second->fGameObjectId());
    parent->fAddEventChild(first);
    parent->fAddEventChild(second);
    parent->fSetActive(false);
    Probe::fClearCalls();
    parent->fAudioEvent("Play_Tone");
    std::vector<u64> objects;
    for (const Probe::tCall& call : Probe::fCalls())
    {
        EXPECT_EQ(call.mCall, eCall::cPostEvent);
        objects.push_back(call.mB);
    }
    EXPECT_EQ(objects, (std::vector<u64>{first->fGameObjectId(), second->fGameObjectId()}));
}

// World sounds follow the viewports' listeners: with two, a turret beside the second player is
// placed from his listener too (the sound engine takes the nearest the mask names), with one
// again only from the first. A source given a mask of its own (a player's) keeps it.
TEST_F(AudioSources, WorldSourcesTakeEveryViewportsListenerAndGoBackToOne)
{
    // Made while the default mask is 1, so it starts on listener 0 alone and has to be moved by
    // the later mask changes.
    tAudioSourcePtr early(new tAudioSource("Turret"));
    tAudioSourcePtr player(new tAudioSource("Player"));
    player->fSetActiveListeners(1u << 1);
    tAudioSourcePtr gone(new tAudioSource("Gone"));
    EXPECT_EQ(Probe::fActiveListeners(early->fGameObjectId()), 1u);

    mAudio->fSetListenerMask(0x3u);
    tAudioSourcePtr late(new tAudioSource("Shot"));
    // A follower leaves while an older and a newer one remain. Both, and the one made next, must
    // still get every later mask.
    gone.fRelease();
    tAudioSourcePtr last(new tAudioSource("Last"));
    for (const u32 mask : {0x3u, 0x1u})
    {
        mAudio->fSetListenerMask(mask);
        for (const tAudioSourcePtr& world : {early, late, last})
        {
            EXPECT_EQ(Probe::fActiveListeners(world->fGameObjectId()), mask)
                << world->fSourceName() << ", viewports' mask " << mask;
        }
        EXPECT_EQ(Probe::fActiveListeners(mAudio->fMasterSource()->fGameObjectId()), mask);
        EXPECT_EQ(Probe::fActiveListeners(player->fGameObjectId()), 0x2u) << "viewports' mask " << mask;
    }
    // Made after the mask went back to 1, it shows that new sources take the current default and
    // not the widest one used.
    tAudioSourcePtr afterOne(new tAudioSource("AfterOne"));
    EXPECT_EQ(Probe::fActiveListeners(afterOne->fGameObjectId()), 1u);
}

// A null state sends 0 for the group, on the source and on its parameter children alike. The names
// are set as "Weapon" and "Gun" and looked up in lower case, so the ids must not depend on case.
TEST_F(AudioSources, NullStateResetsTheGroupOnParameterChildren)
{
    tAudioSourcePtr parent(new tAudioSource("Parent"));
    tAudioSourcePtr child(new tAudioSource("Child"));
    parent->fAddParamChild(child);
    parent->fSetSwitchByName("Weapon", "Gun");
    EXPECT_EQ(Probe::fSwitch(Sound::fIdFromString("weapon"), child->fGameObjectId()),
              Sound::fIdFromString("gun"));
    parent->fSetSwitchByName("Weapon", nullptr);
    EXPECT_EQ(Probe::fSwitch(Sound::fIdFromString("weapon"), parent->fGameObjectId()), 0u);
    EXPECT_EQ(Probe::fSwitch(Sound::fIdFromString("weapon"), child->fGameObjectId()), 0u);
}

// A second ramp of the same name changes the target of the existing record and leaves its current
// value alone. A first ramp has nothing to start from, so it begins at its target, 10.
TEST_F(AudioSources, RampsKeepOneRecordPerNameAndMoveAtTheirRate)
{
    tAudioSourcePtr source(new tAudioSource("Ramp"));
    const tStringPtr name("Engine_RPM");
    source->fRampParam(name, 10.0f, 70.0f);
    source->fRampParam(name, 30.0f, 70.0f);
    ASSERT_EQ(source->fRamps().fCount(), 1u);
    EXPECT_EQ(source->fRamps()[0].mCurrent, 10.0f);
    EXPECT_EQ(source->fRamps()[0].mTarget, 30.0f);
    // 10 + 70 * 0.1 = 17, and the update also sends that value to the sound engine, as the lookup
    // below shows. The later one-second step could cover 70 units but stops at 30.
    source->fUpdateRamps(0.1f);
    EXPECT_FLOAT_EQ(source->fRamps()[0].mCurrent, 17.0f);
    float value = 0.0f;
    ASSERT_TRUE(Probe::fRtpcValue(Sound::fIdFromString("engine_rpm"), source->fGameObjectId(), value));
    EXPECT_FLOAT_EQ(value, 17.0f);
    source->fUpdateRamps(1.0f);
    EXPECT_EQ(source->fRamps()[0].mCurrent, 30.0f);
}

// The orientation comes from the matrix's z axis; an axis of length zero has no direction and must
// arrive as zeros, not as the result of a division by zero.
TEST_F(AudioSources, ZeroLengthZAxisSendsZeroOrientation)
{
    struct tProvider : tAudioPositionProvider
    {
        const Math::tMat3f& fAudioWorldMatrix() const override { return mMatrix; }
        Math::tMat3f mMatrix = Math::tMat3f::cIdentity;
    };
    tRefCounterPtr<tProvider> provider(new tProvider);
    provider->mMatrix.fSetZAxis(Math::tVec3f(0.0f, 0.0f, 0.0f));
    provider->mMatrix.fSetTranslation(Math::tVec3f(4.0f, 5.0f, 6.0f));
    tAudioSourcePtr source(new tAudioSource("Mover"));
    // Setting the provider sends the position at once, so no tick or post is needed before it can
    // be read back.
    source->fSetPositionProvider(tAudioPositionProviderPtr(provider.fGetRawPtr()));
    Sound::tSoundPosition position;
    ASSERT_TRUE(Probe::fPosition(source->fGameObjectId(), position));
    EXPECT_EQ(position.mPosition.mX, -4.0f);
    EXPECT_EQ(position.mPosition.mZ, 6.0f);
    EXPECT_EQ(position.mOrientation.mX, 0.0f);
    EXPECT_EQ(position.mOrientation.mY, 0.0f);
    EXPECT_EQ(position.mOrientation.mZ, 0.0f);
}

// The frame's update sends nothing for a source that plays nothing (an unknown event starts no
// sound); a post starts the sound where the source stands, and from then on a move (and only a
// move) is sent.
TEST_F(AudioSources, PositionFollowsOnlyOnceASoundStartedAndOnlyWhenMoved)
{
    struct tProvider : tAudioPositionProvider
    {
        const Math::tMat3f& fAudioWorldMatrix() const override { return mMatrix; }
        Math::tMat3f mMatrix = Math::tMat3f::cIdentity;
    };
    tRefCounterPtr<tProvider> provider(new tProvider);
    provider->mMatrix.fSetTranslation(Math::tVec3f(0.0f, 0.0f, 1.0f));
    tAudioSourcePtr source(new tAudioSource("Walker"));
    source->fSetPositionProvider(tAudioPositionProviderPtr(provider.fGetRawPtr()));
    // Reads the position the sound engine last received, not the provider's matrix, so a move that
    // has not been sent still shows the old value.
    const auto sentZ = [&source]
    {
        Sound::tSoundPosition position;
        EXPECT_TRUE(Probe::fPosition(source->fGameObjectId(), position));
        return position.mPosition.mZ;
    };
    EXPECT_EQ(sentZ(), 1.0f);

    provider->mMatrix.fSetTranslation(Math::tVec3f(0.0f, 0.0f, 2.0f));
    EXPECT_EQ(source->fAudioEvent("Play_Unknown"), Sound::cFail);
    // Cleared after the failed post, so the count below covers only the think. The provider has
    // moved from 1 to 2 by then, yet nothing is sent.
    Probe::fClearCalls();
    source->fThinkST(0.1f);
    EXPECT_EQ(Probe::fCallCount(Probe::eCall::cSetPosition), 0u) << "it plays nothing";

    EXPECT_EQ(source->fAudioEvent("Play_Tone"), Sound::cSuccess);
    EXPECT_EQ(sentZ(), 2.0f) << "the post starts where the source stands";

    Probe::fClearCalls();
    source->fThinkST(0.1f);
    EXPECT_EQ(Probe::fCallCount(Probe::eCall::cSetPosition), 0u) << "it has not moved";
    provider->mMatrix.fSetTranslation(Math::tVec3f(0.0f, 0.0f, 3.0f));
    source->fThinkST(0.1f);
    EXPECT_EQ(Probe::fCallCount(Probe::eCall::cSetPosition), 1u);
    EXPECT_EQ(sentZ(), 3.0f);
}

// A child taken off one list still hears what the other list carries: events no longer reach it,
// switches still do; taking off a source that is not listed changes nothing.
TEST_F(AudioSources, ARemovedChildLeavesOnlyTheListItWasTakenFrom)
{
    tAudioSourcePtr parent(new tAudioSource("Parent"));
    tAudioSourcePtr first(new tAudioSource("First"));
    tAudioSourcePtr second(new tAudioSource("Second"));
    parent->fAddEventChild(first);
    parent->fAddEventChild(second);
    parent->fAddParamChild(first);
    EXPECT_TRUE(parent->fRemoveEventChild(first.fGetRawPtr()));
    EXPECT_FALSE(parent->fRemoveEventChild(first.fGetRawPtr()));
    EXPECT_FALSE(parent->fRemoveParamChild(second.fGetRawPtr()));
    EXPECT_FALSE(parent->fHasEventChild(first.fGetRawPtr()));
    EXPECT_TRUE(parent->fHasParamChild(first.fGetRawPtr()));
    Probe::fClearCalls();
    parent->fAudioEvent("Play_Tone");
    std::vector<u64> objects;
    // Collects the object of every recorded call whatever its kind, so the comparison also fails
    // if the post makes any further call. The active parent comes first, then the child still
    // listed.
    for (const Probe::tCall& call : Probe::fCalls())
    {
        objects.push_back(call.mB);
    }
    EXPECT_EQ(objects, (std::vector<u64>{parent->fGameObjectId(), second->fGameObjectId()}));
    parent->fSetSwitchByName("Weapon", "Gun");
    EXPECT_EQ(Probe::fSwitch(Sound::fIdFromString("weapon"), first->fGameObjectId()),
              Sound::fIdFromString("gun"));
}

// With Debug_Audio_Spam_HandleEvent on, every post of a source and of its event children is told
// with the source's name and the sound engine's answer: the bank's event starts a sound, an
// unknown one does not. Off, nothing is told.
TEST_F(AudioSources, PostsAreToldWithTheSourceAndWhetherTheyStarted)
{
    tAudioSourcePtr unit(new tAudioSource("TANK"));
    tAudioSourcePtr exhaust(new tAudioSource("Vehicle Exhaust"));
    unit->fAddEventChild(exhaust);
    // Started before the variable is set, so the first post also shows that nothing is logged
    // while it is off.
    tLogCapture log;
    unit->fAudioEvent("Play_Tone");
    EXPECT_EQ(log.fText(), "");
    tScopedDevVar tell("Debug_Audio_Spam_HandleEvent", "true");
    unit->fAudioEvent("Play_Tone");
    // A post by id carries no name, so its lines show the number without a name in brackets. It
    // reaches the event child just as a post by name does.
    unit->fPostEvent(0x12345678u);
    char tone[16];
    // Formats the id as the log does, with eight upper-case hex digits; with "0x" and the
    // terminator that takes 11 of the 16 characters.
    std::snprintf(tone, sizeof(tone), "0x%08X", Sound::fIdFromString("Play_Tone"));
    EXPECT_EQ(log.fText(), std::string("Sound event ") + tone + " (Play_Tone) on 'TANK': started\n" +
                               "Sound event " + tone + " (Play_Tone) on 'Vehicle Exhaust': started\n" +
                               "Sound event 0x12345678 on 'TANK': not started\n" +
                               "Sound event 0x12345678 on 'Vehicle Exhaust': not started\n");
}

TEST_F(AudioSources, WithAudioOffNothingIsCalledAndEverythingAnswersOne)
{
    // The fixture started the system with audio on. The variable is restored when the test ends,
    // before `TearDown`, so the engine is still stopped with real calls.
    tScopedDevVar off("Debug_Audio_Disable", "true");
    Probe::fClearCalls();
    {
        // Lives in an inner block so that its destruction, too, falls before the check that no
        // call was made. It gets an object id although nothing is registered.
        tAudioSourcePtr source(new tAudioSource("Silent"));
        EXPECT_NE(source->fGameObjectId(), tAudioSource::cNoGameObject);
        EXPECT_EQ(source->fPostEvent(5), 1);
        EXPECT_EQ(source->fSetSwitch(1, 2), 1);
        EXPECT_EQ(source->fSetAudioParam(1, 2.0f), 1);
        EXPECT_EQ(source->fPostTrigger(3), 1);
        EXPECT_EQ(source->fUpdatePosition(), 1);
        source->fRampParam(tStringPtr("x"), 1.0f, 1.0f);
        // With audio off a ramp is not even recorded, so none is waiting to be sent if audio comes
        // back on.
        EXPECT_EQ(source->fRamps().fCount(), 0u);
    }
    EXPECT_TRUE(Probe::fCalls().empty());
}
} // namespace
} // namespace Ekr
