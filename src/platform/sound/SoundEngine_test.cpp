#include "platform/sound/SoundEngine.hpp"

#include "platform/sound/SoundBankFile.hpp"
#include "platform/sound/SoundTestSupport_test.hpp"
#include "support/TempFolder.hpp"
#include "support/TestTime.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <numeric>
#include <optional>
#include <random>
#include <thread>
#include <tuple>

namespace Platform::Sound
{
namespace
{
namespace Probe = Platform::Sound::Test;
using Probe::eCall;
using Testing::fStartForTests;
using Testing::tMemoryIo;

constexpr std::uint32_t cSfxBus = 7;
constexpr tGameObjectId cObject = 42;

// A bank with one medium of a known ramp, an event playing it, one stopping it and the SFX
// volume parameter on its bus.
tBankFile fTestBank(std::vector<std::int16_t>& samples)
{
    samples.clear();
    for (int i = 0; i < 1000; ++i)
    {
        samples.push_back(std::int16_t(i * 30 - 15000));
        samples.push_back(std::int16_t(-i * 7));
    }
    tBankFile bank;
    bank.mBankId = 123;
    bank.mMedia.push_back({5, fEncodeWav(samples, 2)});
    bank.mEvents.push_back({fIdFromString("Play_Beep"), {{cActionPlay, 5, cSfxBus, 0}}});
    bank.mEvents.push_back({fIdFromString("Stop_Beep"), {{cActionStop, 5, 0, 0}}});
    bank.mParameters.push_back({fIdFromString("UI_VOLUME_CONTROL_SFX"), cSfxBus});
    return bank;
}

class SoundEngine : public ::testing::Test
{
protected:
    void SetUp() override { Probe::fReset(); }
    void TearDown() override { Probe::fReset(); }

    bool fStart() { return fStartForTests(&mIo); }
    // Loads the test bank with an event "Loop_Beep" that plays its medium (`samples`) looped.
    static void fLoadTheLoopBank(std::vector<std::int16_t>& samples)
    {
        tBankFile bankFile = fTestBank(samples);
        bankFile.mEvents.push_back({fIdFromString("Loop_Beep"), {{cActionPlay, 5, cSfxBus, cActionLoop}}});
        const std::vector<std::uint8_t> bytes = fWriteBankFile(bankFile);
        tBankId bank = 0;
        ASSERT_EQ(fLoadBankFromMemory(bytes.data(), bytes.size(), bank), cSuccess);
    }
    // Starts the engine on SDL's disk device, writing what it plays to `mDiskFile`, and plays
    // the test bank's medium looped on `cObject` (`samples`); skips without SDL2.
    void fPlayALoopOnTheDiskDevice(std::vector<std::int16_t>& samples)
    {
        if (!fUseDeviceOutput(true, "disk"))
        {
            GTEST_SKIP() << "built without SDL2";
        }
        mDiskFolder.emplace("sound-device");
        mDiskFile = mDiskFolder->fPath() / "device.raw";
        ::setenv("SDL_DISKAUDIOFILE", mDiskFile.c_str(), 1);
        const bool started = fStart();
        ::unsetenv("SDL_DISKAUDIOFILE");
        ASSERT_TRUE(started);
        ASSERT_EQ(fDeviceOutputDriver(), "disk") << fDeviceOutputError();
        ASSERT_NO_FATAL_FAILURE(fLoadTheLoopBank(samples));
        ASSERT_EQ(fRegisterGameObj(cObject, "Looper", 1), cSuccess);
        ASSERT_NE(fPostEvent("Loop_Beep", cObject), cInvalidPlayingId);
        ASSERT_EQ(fRenderAudio(), cSuccess);
    }

    // What the disk device has played so far, in bytes.
    std::uintmax_t fDiskPlayedBytes() const
    {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(mDiskFile, error);
        return error ? std::uintmax_t(0) : size;
    }

    tMemoryIo mIo;
    std::optional<TestSupport::tTempFolder> mDiskFolder;
    std::filesystem::path mDiskFile;
};

TEST(SoundEngineIds, NamesHashWithFnv1OverLowerCase)
{
    // Values of an independent FNV-1 (32-bit) over the lower-cased bytes.
    EXPECT_EQ(fIdFromString(""), 0x811C9DC5u);
    EXPECT_EQ(fIdFromString("a"), 0x050C5D7Eu);
    EXPECT_EQ(fIdFromString("foobar"), 0x31F0B262u);
    EXPECT_EQ(fIdFromString("UI_VOLUME_CONTROL_SFX"), 0x66DCE5F2u);
    EXPECT_EQ(fIdFromString("FooBar"), fIdFromString("foobar"));
}

TEST_F(SoundEngine, MixesMediaSampleForSampleAndStopEndsIt)
{
    ASSERT_TRUE(fStart());
    std::vector<std::int16_t> samples;
    const std::vector<std::uint8_t> bytes = fWriteBankFile(fTestBank(samples));
    tBankId bank = 0;
    ASSERT_EQ(fLoadBankFromMemory(bytes.data(), bytes.size(), bank), cSuccess);
    EXPECT_EQ(bank, 123u);
    ASSERT_EQ(fRegisterGameObj(cObject, "Beeper", 1), cSuccess);

    // Nothing plays: silence of the default frame count.
    ASSERT_EQ(fRenderAudio(), cSuccess);
    EXPECT_EQ(fTakeOutput(), std::vector<std::int16_t>(2 * cDefaultFramesPerRender, 0));

    EXPECT_NE(fPostEvent("Play_Beep", cObject), cInvalidPlayingId);
    ASSERT_EQ(fRenderAudio(), cSuccess);
    ASSERT_EQ(fRenderAudio(), cSuccess);
    std::vector<std::int16_t> out = fTakeOutput();
    ASSERT_EQ(out.size(), 2u * 1600u);
    std::vector<std::int16_t> expected = samples;
    expected.resize(out.size(), 0);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(fActiveVoiceCount(), 0u);

    // A stop ends a voice at once.
    fPostEvent("Play_Beep", cObject);
    fRenderAudio(100);
    fPostEvent("Stop_Beep", cObject);
    fRenderAudio(100);
    out = fTakeOutput();
    EXPECT_EQ(std::vector<std::int16_t>(out.begin(), out.begin() + 200),
              std::vector<std::int16_t>(samples.begin(), samples.begin() + 200));
    EXPECT_EQ(std::vector<std::int16_t>(out.begin() + 200, out.end()), std::vector<std::int16_t>(200, 0));

    // Unknown events and unregistered objects play nothing.
    EXPECT_EQ(fPostEvent("Play_Nothing", cObject), cInvalidPlayingId);
    EXPECT_EQ(fPostEvent("Play_Beep", 99), cInvalidPlayingId);

    // The global scope plays what is posted on it (the menus' sounds), and its stop ends it.
    fTakeOutput();
    EXPECT_NE(fPostEvent("Play_Beep", cGlobalGameObject), cInvalidPlayingId);
    fRenderAudio(100);
    fPostEvent("Stop_Beep", cGlobalGameObject);
    fRenderAudio(100);
    out = fTakeOutput();
    EXPECT_EQ(std::vector<std::int16_t>(out.begin(), out.begin() + 200),
              std::vector<std::int16_t>(samples.begin(), samples.begin() + 200));
    EXPECT_EQ(std::vector<std::int16_t>(out.begin() + 200, out.end()), std::vector<std::int16_t>(200, 0));
}

// The output keeps the latest minute: renders that run past it (one mix ending past it, one
// longer than it all alone) leave the last minute of the looped medium in order, and what
// follows a take starts where it ended.
TEST_F(SoundEngine, TheOutputKeepsTheLatestMinuteInOrder)
{
    ASSERT_TRUE(fStart());
    std::vector<std::int16_t> samples;
    ASSERT_NO_FATAL_FAILURE(fLoadTheLoopBank(samples));
    ASSERT_NE(fPostEvent("Loop_Beep", cGlobalGameObject), cInvalidPlayingId);
    const std::size_t minute = std::size_t(cSampleRate) * 60;
    const std::size_t period = samples.size() / 2;
    // Each case: the frames rendered in one mix after another (no whole number of the loop's
    // 1,000 frames, so that a kept run out of place shows).
    const std::size_t second = cSampleRate;
    const std::vector<std::vector<std::size_t>> cases = {
        {50 * second + 333, 20 * second + 777}, {61 * second + 1}, {second + 5}};
    std::size_t mixed = 0;
    for (const std::vector<std::size_t>& renders : cases)
    {
        for (const std::size_t frames : renders)
        {
            ASSERT_EQ(fRenderAudio(std::uint32_t(frames)), cSuccess);
            mixed += frames;
        }
        const std::vector<std::int16_t> out = fTakeOutput();
        const std::size_t kept =
            std::min(std::accumulate(renders.begin(), renders.end(), std::size_t(0)), minute);
        ASSERT_EQ(out.size(), 2 * kept) << renders.front() << " frames first";
        // The first frame kept is the loop's frame at `mixed - kept`.
        std::size_t wrong = 0;
        for (std::size_t frame = 0; frame < kept; ++frame)
        {
            const std::size_t at = (mixed - kept + frame) % period;
            wrong += out[2 * frame] != samples[2 * at] || out[2 * frame + 1] != samples[2 * at + 1] ? 1 : 0;
        }
        EXPECT_EQ(wrong, 0u) << "frames out of place after " << renders.front() << " frames first";
    }
}

// A sound plays out after its object is unregistered; a loop of the object ends with it.
TEST_F(SoundEngine, AnUnregisteredObjectsSoundPlaysOutButItsLoopEnds)
{
    ASSERT_TRUE(fStart());
    std::vector<std::int16_t> samples;
    tBankFile file = fTestBank(samples);
    file.mEvents.push_back({fIdFromString("Loop_Beep"), {{cActionPlay, 5, cSfxBus, cActionLoop}}});
    const std::vector<std::uint8_t> bytes = fWriteBankFile(file);
    tBankId bank = 0;
    ASSERT_EQ(fLoadBankFromMemory(bytes.data(), bytes.size(), bank), cSuccess);
    ASSERT_EQ(fRegisterGameObj(cObject, "Beeper", 1), cSuccess);
    ASSERT_EQ(fRegisterGameObj(cObject + 1, "Looper", 1), cSuccess);
    EXPECT_NE(fPostEvent("Play_Beep", cObject), cInvalidPlayingId);
    EXPECT_NE(fPostEvent("Loop_Beep", cObject + 1), cInvalidPlayingId);
    ASSERT_EQ(fRenderAudio(100), cSuccess);
    EXPECT_EQ(fActiveVoiceCount(), 2u);
    EXPECT_EQ(fUnregisterGameObj(cObject), cSuccess);
    EXPECT_EQ(fUnregisterGameObj(cObject + 1), cSuccess);
    EXPECT_EQ(fActiveVoiceCount(), 1u);
    // The loop's first 100 frames mixed in with the beep's; then the beep alone, to its end.
    ASSERT_EQ(fRenderAudio(1000), cSuccess);
    const std::vector<std::int16_t> out = fTakeOutput();
    ASSERT_EQ(out.size(), 2u * 1100u);
    for (std::size_t at = 0; at < 200; ++at)
    {
        ASSERT_EQ(out[at], std::clamp(2 * samples[at], -32768, 32767)) << at;
    }
    EXPECT_EQ(std::vector<std::int16_t>(out.begin() + 200, out.begin() + 2000),
              std::vector<std::int16_t>(samples.begin() + 200, samples.end()));
    EXPECT_EQ(std::vector<std::int16_t>(out.begin() + 2000, out.end()), std::vector<std::int16_t>(200, 0));
    EXPECT_EQ(fActiveVoiceCount(), 0u);
}

// A sound that outlives its object no longer answers to the object's id: a later object of
// that id stops only its own voices, and the earlier sound plays on to its end.
TEST_F(SoundEngine, ASoundOutlivingItsObjectIsNotStoppedByALaterObjectOfItsId)
{
    ASSERT_TRUE(fStart());
    std::vector<std::int16_t> samples;
    const std::vector<std::uint8_t> bytes = fWriteBankFile(fTestBank(samples));
    tBankId bank = 0;
    ASSERT_EQ(fLoadBankFromMemory(bytes.data(), bytes.size(), bank), cSuccess);
    ASSERT_EQ(fRegisterGameObj(cObject, "Gone", 1), cSuccess);
    EXPECT_NE(fPostEvent("Play_Beep", cObject), cInvalidPlayingId);
    ASSERT_EQ(fRenderAudio(100), cSuccess);
    ASSERT_EQ(fUnregisterGameObj(cObject), cSuccess);
    ASSERT_EQ(fRegisterGameObj(cObject, "Newcomer", 1), cSuccess);
    EXPECT_NE(fPostEvent("Play_Beep", cObject), cInvalidPlayingId);
    EXPECT_EQ(fActiveVoiceCount(), 2u);
    EXPECT_NE(fPostEvent("Stop_Beep", cObject), cInvalidPlayingId);
    EXPECT_EQ(fActiveVoiceCount(), 1u);
    // The first beep's first 100 frames, then its other 900 alone, then silence.
    ASSERT_EQ(fRenderAudio(1000), cSuccess);
    const std::vector<std::int16_t> out = fTakeOutput();
    ASSERT_EQ(out.size(), 2u * 1100u);
    EXPECT_EQ(std::vector<std::int16_t>(out.begin(), out.begin() + 2000), samples);
    EXPECT_EQ(std::vector<std::int16_t>(out.begin() + 2000, out.end()), std::vector<std::int16_t>(200, 0));
    EXPECT_EQ(fActiveVoiceCount(), 0u);
}

TEST_F(SoundEngine, GameParameterScalesItsBus)
{
    ASSERT_TRUE(fStart());
    std::vector<std::int16_t> samples;
    const std::vector<std::uint8_t> bytes = fWriteBankFile(fTestBank(samples));
    tBankId bank = 0;
    ASSERT_EQ(fLoadBankFromMemory(bytes.data(), bytes.size(), bank), cSuccess);
    ASSERT_EQ(fRegisterGameObj(cObject, "Beeper", 1), cSuccess);
    ASSERT_EQ(fSetRtpcValue(fIdFromString("UI_VOLUME_CONTROL_SFX"), 50.0f, cGlobalGameObject), cSuccess);
    EXPECT_FLOAT_EQ(Probe::fBusGain(cSfxBus), 0.5f);
    EXPECT_FLOAT_EQ(Probe::fBusGain(cSfxBus + 1), 1.0f);
    fPostEvent("Play_Beep", cObject);
    fRenderAudio(1000);
    const std::vector<std::int16_t> out = fTakeOutput();
    ASSERT_EQ(out.size(), samples.size());
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        ASSERT_NEAR(out[i], samples[i] / 2.0, 1.0) << i;
    }
    // Values past the range clamp the gain.
    fSetRtpcValue(fIdFromString("UI_VOLUME_CONTROL_SFX"), 250.0f, cGlobalGameObject);
    EXPECT_FLOAT_EQ(Probe::fBusGain(cSfxBus), 1.0f);
}

// Asked for by the program, the mix also plays on an audio device; a device that does not open
// leaves the engine running into its output buffer.
TEST_F(SoundEngine, TheDeviceOutputNeverStopsTheEngine)
{
    const struct
    {
        const char* mDriver;
        bool mOpens;
    } cases[] = {{"no-such-driver", false}, {"dummy", true}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.mDriver);
        const bool built = fUseDeviceOutput(true, test.mDriver);
        ASSERT_TRUE(fStart());
        const bool opens = built && test.mOpens;
        EXPECT_EQ(fDeviceOutputDriver(), opens ? test.mDriver : "");
        EXPECT_EQ(fDeviceOutputError().empty(), opens || !built);
        ASSERT_EQ(fRenderAudio(), cSuccess);
        // On a device the first render fills its queue (60 ms); without one it mixes the
        // platform settings' count.
        if (opens)
        {
            EXPECT_GE(fTakeOutput().size(), 2u * cSampleRate * 60 / 1000);
        }
        else
        {
            EXPECT_EQ(fTakeOutput().size(), 2u * cDefaultFramesPerRender);
        }
        fTerm();
        EXPECT_EQ(fDeviceOutputDriver(), "");
        Probe::fReset();
    }
    // Not asked for, nothing opens.
    ASSERT_TRUE(fStart());
    EXPECT_EQ(fDeviceOutputDriver(), "");
    EXPECT_EQ(fDeviceOutputError(), "");
}

// On a device the mix follows the device's clock: rendered once a game frame, at 20, 60 or 90
// frames a second, a looped medium plays on without a gap or a skipped sample, and no more
// than 60 ms wait in the device's queue after any render.
TEST_F(SoundEngine, TheMixFollowsTheDevicesClockAtAnyFrameRate)
{
    std::vector<std::int16_t> samples;
    tBankFile file = fTestBank(samples);
    file.mEvents.push_back({fIdFromString("Loop_Beep"), {{cActionPlay, 5, cSfxBus, cActionLoop}}});
    const std::vector<std::uint8_t> bytes = fWriteBankFile(file);
    const std::uint32_t cQueue = cSampleRate * 60 / 1000;
    // Frames the device plays between two game frames: 1/20, 1/60 and about 1/90 s.
    for (const std::uint32_t step : {2400u, 800u, 533u})
    {
        SCOPED_TRACE(step);
        Probe::fReset();
        Probe::fUseTestDevice(true);
        ASSERT_TRUE(fStart());
        tBankId bank = 0;
        ASSERT_EQ(fLoadBankFromMemory(bytes.data(), bytes.size(), bank), cSuccess);
        ASSERT_EQ(fRegisterGameObj(cObject, "Looper", 1), cSuccess);
        ASSERT_NE(fPostEvent("Loop_Beep", cObject), cInvalidPlayingId);
        std::size_t mixed = 0;
        std::size_t played = 0;
        for (int frame = 0; frame < 60; ++frame)
        {
            ASSERT_EQ(fRenderAudio(), cSuccess);
            mixed += fTakeOutput().size() / 2;
            ASSERT_LE(mixed - played, cQueue) << frame;
            ASSERT_GE(mixed - played, step) << frame;
            Probe::fAdvanceTestDevice(step);
            played += step;
        }
        const std::vector<std::int16_t> heard = Probe::fTakeTestDevicePlayed();
        ASSERT_EQ(heard.size(), 2u * played);
        for (std::size_t at = 0; at < heard.size(); ++at)
        {
            ASSERT_EQ(heard[at], samples[at % samples.size()]) << at;
        }
    }
    // A device that runs dry plays silence: 100 ms between two renders outlast its queue.
    Probe::fAdvanceTestDevice(cSampleRate / 10);
    const std::vector<std::int16_t> dry = Probe::fTakeTestDevicePlayed();
    ASSERT_EQ(dry.size(), 2u * cSampleRate / 10);
    EXPECT_TRUE(
        std::all_of(dry.end() - 2 * 2000, dry.end(), [](std::int16_t sample) { return sample == 0; }));
}

// SDL's disk driver writes what the device plays into a file, at the device's pace: the medium's
// samples are there in order.
TEST_F(SoundEngine, TheDevicePlaysTheMediaSampleForSample)
{
    if (!fUseDeviceOutput(true, "disk"))
    {
        GTEST_SKIP() << "built without SDL2";
    }
    const TestSupport::tTempFolder temp("sound-device");
    const std::filesystem::path file = temp.fPath() / "device.raw";
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    const bool started = fStart();
    ::unsetenv("SDL_DISKAUDIOFILE");
    ASSERT_TRUE(started);
    ASSERT_EQ(fDeviceOutputDriver(), "disk") << fDeviceOutputError();
    std::vector<std::int16_t> samples;
    const std::vector<std::uint8_t> bytes = fWriteBankFile(fTestBank(samples));
    tBankId bank = 0;
    ASSERT_EQ(fLoadBankFromMemory(bytes.data(), bytes.size(), bank), cSuccess);
    ASSERT_EQ(fRegisterGameObj(cObject, "Beeper", 1), cSuccess);
    fPostEvent("Play_Beep", cObject);
    // One render of a twentieth of a second: the device starts on it and takes it in one piece.
    ASSERT_EQ(fRenderAudio(cSampleRate / 20), cSuccess);
    // A third of a second of output, well past the medium, before the device closes.
    const auto deadline = TestSupport::fTestDeadline();
    std::error_code error;
    while (std::filesystem::file_size(file, error) < 64 * 1024 && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    fTerm();
    const std::string played = temp.fRead("device.raw");
    std::vector<std::int16_t> out(played.size() / 2);
    std::memcpy(out.data(), played.data(), out.size() * 2);
    // Silence until the device takes the medium, then the medium, then silence.
    const auto first = std::find_if(out.begin(), out.end(), [](std::int16_t sample) { return sample != 0; });
    ASSERT_NE(first, out.end());
    const std::size_t at = std::size_t(first - out.begin());
    ASSERT_EQ(at % 2, 0u);
    ASSERT_GE(out.size() - at, samples.size() + 2000);
    EXPECT_EQ(std::vector<std::int16_t>(first, first + std::ptrdiff_t(samples.size())), samples);
    EXPECT_TRUE(std::all_of(first + std::ptrdiff_t(samples.size()), out.end(),
                            [](std::int16_t sample) { return sample == 0; }));
}

// A level load keeps the main thread from rendering for half a second while it registers and
// places objects one call after another: the mixer thread alone keeps SDL's disk device fed by
// its clock, and the looped medium comes out of the device without a hole or a jump, sample
// for sample, for as long as the load lasts and after: the mixer thread gets the engine
// between the load's calls.
TEST_F(SoundEngine, TheMixerKeepsTheDeviceFedWhileALoadHoldsTheMainThread)
{
    std::vector<std::int16_t> samples;
    fPlayALoopOnTheDiskDevice(samples);
    if (IsSkipped() || HasFatalFailure())
    {
        return;
    }
    const TestSupport::tTempFolder& temp = *mDiskFolder;
    // The load: objects registered, placed and let go again as fast as the engine takes them,
    // for half a second of the device's playing, without a render.
    const std::uint64_t bytesPerSecond = 4u * cSampleRate;
    const auto fPlayedBytes = [this] { return fDiskPlayedBytes(); };
    const auto deadline = TestSupport::fTestDeadline();
    const std::uintmax_t loadStart = fPlayedBytes();
    tGameObjectId next = 1000;
    while (fPlayedBytes() < loadStart + bytesPerSecond / 2 && std::chrono::steady_clock::now() < deadline)
    {
        for (int i = 0; i < 200; ++i, ++next)
        {
            fRegisterGameObj(next, "Loaded", 1);
            fSetPosition(next, tSoundPosition{});
            fUnregisterGameObj(next);
        }
    }
    // A tenth of a second more with the game rendering again, then the device closes.
    while (fPlayedBytes() < loadStart + bytesPerSecond * 6 / 10 &&
           std::chrono::steady_clock::now() < deadline)
    {
        ASSERT_EQ(fRenderAudio(), cSuccess);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    fTerm();
    const std::string played = temp.fRead("device.raw");
    std::vector<std::int16_t> out(played.size() / 2);
    std::memcpy(out.data(), played.data(), out.size() * 2);
    const auto first = std::find_if(out.begin(), out.end(), [](std::int16_t sample) { return sample != 0; });
    ASSERT_NE(first, out.end());
    const std::size_t at = std::size_t(first - out.begin());
    ASSERT_EQ(at % 2, 0u);
    ASSERT_GE(out.size(), loadStart / 2 + bytesPerSecond / 4) << "the device played through the load";
    // From the medium's start to the end of the load, every sample in its place.
    const std::size_t end = std::max<std::size_t>(at, loadStart / 2 + bytesPerSecond / 4);
    std::size_t wrong = 0;
    std::size_t firstWrong = end;
    for (std::size_t k = at; k < end; ++k)
    {
        if (out[k] != samples[(k - at) % samples.size()])
        {
            firstWrong = std::min(firstWrong, k);
            ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0u) << "from sample " << firstWrong << " of " << end << " (the medium from " << at
                         << ")";
}

// The mixer thread held off for 60 ms more than the queue it starts with (60 ms at a raised
// priority, 120 ms without: a busy machine does that to a thread), twice, while the game
// renders nothing: the first hold outlasts the device's queue and the device runs dry, the
// mixer finds it so and deepens the queue to half as much again as the hold-off (at most
// 250 ms), so that the second hold, as long, plays through. With the holes of silence left out, the
// looped medium comes out sample for sample (a hole is a pause, never a jump in the medium).
TEST_F(SoundEngine, AHeldOffMixerDeepensTheQueueToBridgeTheNextHoldOff)
{
    std::vector<std::int16_t> samples;
    fPlayALoopOnTheDiskDevice(samples);
    if (IsSkipped() || HasFatalFailure())
    {
        return;
    }
    const TestSupport::tTempFolder& temp = *mDiskFolder;
    const std::uint32_t startMs = Probe::fMixerRaised() ? 60 : 120;
    EXPECT_EQ(Probe::fDeviceQueueFrames(), cSampleRate * startMs / 1000);
    const std::chrono::milliseconds hold(startMs + 60);
    const std::uint64_t bytesPerSecond = 4u * cSampleRate;
    const auto fPlayedBytes = [this] { return fDiskPlayedBytes(); };
    const auto deadline = TestSupport::fTestDeadline();
    // Waits until the device has played `seconds` more.
    const auto fAwait = [&](double seconds)
    {
        const std::uintmax_t until = fPlayedBytes() + std::uintmax_t(seconds * double(bytesPerSecond));
        while (fPlayedBytes() < until && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    fAwait(0.1);
    Probe::fStallMixer(hold);
    fAwait(0.4);
    EXPECT_GE(Probe::fDeviceQueueFrames(), cSampleRate * std::uint32_t(hold.count()) / 1000) << "deepened";
    EXPECT_LE(Probe::fDeviceQueueFrames(), cSampleRate / 4);
    const std::size_t secondHold = std::size_t(fPlayedBytes() / 2);
    Probe::fStallMixer(hold);
    fAwait(0.4);
    fTerm();
    ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    const std::string played = temp.fRead("device.raw");
    std::vector<std::int16_t> out(played.size() / 2);
    std::memcpy(out.data(), played.data(), out.size() * 2);
    const auto first = std::find_if(out.begin(), out.end(), [](std::int16_t sample) { return sample != 0; });
    ASSERT_NE(first, out.end());
    const std::size_t at = std::size_t(first - out.begin());
    ASSERT_EQ(at % 2, 0u);
    ASSERT_GT(out.size(), secondHold + bytesPerSecond / 8);
    // Frames of silence (both channels 0, which no frame of the medium is) after the medium
    // started: where each run of them starts and how long it is; the rest is the medium.
    std::vector<std::pair<std::size_t, std::size_t>> holes;
    std::vector<std::int16_t> heard;
    for (std::size_t k = at; k + 1 < out.size(); k += 2)
    {
        if (out[k] == 0 && out[k + 1] == 0)
        {
            if (holes.empty() || holes.back().first + holes.back().second * 2 != k)
            {
                holes.emplace_back(k, 0);
            }
            ++holes.back().second;
            continue;
        }
        heard.push_back(out[k]);
        heard.push_back(out[k + 1]);
    }
    // The end of the file may be the device's silence after the engine stopped.
    if (!holes.empty() && holes.back().first + holes.back().second * 2 >= out.size() - 1)
    {
        holes.pop_back();
    }
    for (const auto& [start, frames] : holes)
    {
        EXPECT_LT(start, secondHold) << "a hole of " << frames << " frames at " << start
                                     << " (second hold-off from " << secondHold << ")";
    }
    std::size_t wrong = 0;
    for (std::size_t k = 0; k < heard.size(); ++k)
    {
        wrong += heard[k] != samples[k % samples.size()] ? 1 : 0;
    }
    EXPECT_EQ(wrong, 0u) << "of " << heard.size();
}

// The mixer thread, once its queue has grown to its most, faults in no page of memory as it
// plays on for a second while the game starts and ends sounds, changes a bus's volume and
// renders every frame: a page fault waits for the process's memory lock, which a level load's
// mappings hold for as long as a busy disk keeps them, and the device runs dry meanwhile. So the
// mixer keeps its output and working buffers in memory touched before, allocates nothing and
// frees nothing (what it lets go of goes back to the game's thread).
TEST_F(SoundEngine, TheMixerThreadFaultsInNoMemoryAsItPlaysOn)
{
    std::vector<std::int16_t> samples;
    fPlayALoopOnTheDiskDevice(samples);
    if (IsSkipped() || HasFatalFailure())
    {
        return;
    }
    const auto fPlayedBytes = [this] { return fDiskPlayedBytes(); };
    const auto deadline = TestSupport::fTestDeadline();
    // Plays `seconds` more of the device's, the game rendering a frame at a time and starting
    // and ending a short sound (21 ms of the medium) and setting the volume in each.
    float volume = 100.0f;
    const auto fPlay = [&](double seconds)
    {
        const std::uintmax_t until = fPlayedBytes() + std::uintmax_t(seconds * 4.0 * cSampleRate);
        while (fPlayedBytes() < until && std::chrono::steady_clock::now() < deadline)
        {
            fPostEvent("Play_Beep", cGlobalGameObject);
            fSetRtpcValue(fIdFromString("UI_VOLUME_CONTROL_SFX"), volume, cGlobalGameObject);
            volume = volume == 100.0f ? 90.0f : 100.0f;
            ASSERT_EQ(fRenderAudio(), cSuccess);
            std::this_thread::sleep_for(std::chrono::milliseconds(8));
        }
    };
    // A hold-off of 300 ms deepens the queue to its most (a quarter of a second): from then on
    // each mix is as long as any will be. The thread's first second and a half touches all the
    // stack it uses.
    fPlay(0.1);
    Probe::fStallMixer(std::chrono::milliseconds(300));
    fPlay(1.5);
    ASSERT_EQ(Probe::fDeviceQueueFrames(), cSampleRate / 4);
    const std::uint64_t before = Probe::fMixerPageFaults();
    // Its start touched its buffers: the probe reads the thread's own faults.
    EXPECT_GT(before, 0u);
    fPlay(1.0);
    const std::uint64_t after = Probe::fMixerPageFaults();
    ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    fTerm();
    EXPECT_EQ(after, before) << "pages the mixer thread faulted in over a second";
}

// The game's memory hooks, made slow: as when a level load's threads hold the program's heap,
// an allocation through the engine's pools takes 150 ms.
std::atomic<bool> gSlowHooks{false};
void* fSlowAllocate(std::size_t bytes)
{
    if (gSlowHooks)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    return std::malloc(bytes);
}
void fSlowFree(void* block)
{
    std::free(block);
}

// A level load on a busy machine, as a player meets it: eight threads of the test spin on every
// processor they get, and the game's thread loads each of the level's banks on the bank thread,
// starts and stops their sounds on objects it registers, places and lets go, sets the volume,
// takes pool memory through hooks that are slow (its heap held by the load) and unloads the
// banks again, rendering nothing. The looped medium playing since before the load comes out of
// SDL's disk device sample for sample in its place by the device's clock (no hole and no jump
// in its phase) through the load and after: the mixer never waits for the game's calls, and its
// queue outlasts the machine's hold-offs. The level's own media are silent, so that only the
// loop is heard.
TEST_F(SoundEngine, ALevelLoadOnABusyMachineLeavesNoHoleAndNoJump)
{
    if (!fUseDeviceOutput(true, "disk"))
    {
        GTEST_SKIP() << "built without SDL2";
    }
    const TestSupport::tTempFolder temp("sound-device");
    const std::filesystem::path file = temp.fPath() / "device.raw";
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    const bool started = fStart();
    ::unsetenv("SDL_DISKAUDIOFILE");
    ASSERT_TRUE(started);
    // The game's hooks in place of the start's.
    ASSERT_EQ(fMemoryInit(30, {&fSlowAllocate, &fSlowFree}), cSuccess);
    ASSERT_EQ(fDeviceOutputDriver(), "disk") << fDeviceOutputError();
    std::vector<std::int16_t> samples;
    tBankFile bankFile = fTestBank(samples);
    bankFile.mEvents.push_back({fIdFromString("Loop_Beep"), {{cActionPlay, 5, cSfxBus, cActionLoop}}});
    const std::vector<std::uint8_t> bytes = fWriteBankFile(bankFile);
    tBankId bank = 0;
    ASSERT_EQ(fLoadBankFromMemory(bytes.data(), bytes.size(), bank), cSuccess);
    ASSERT_EQ(fRegisterGameObj(cObject, "Looper", 1), cSuccess);
    ASSERT_NE(fPostEvent("Loop_Beep", cObject), cInvalidPlayingId);
    ASSERT_EQ(fRenderAudio(), cSuccess);
    const tPoolId pool = fCreatePool(1u << 20, 0, 0);
    ASSERT_NE(pool, cInvalidPool);
    // The level's banks: a second of silence each (decoding it is real work), an event starting
    // it on the SFX bus and one stopping it.
    for (std::uint32_t level = 0; level < 4; ++level)
    {
        tBankFile levelBank;
        levelBank.mBankId = 500 + level;
        levelBank.mMedia.push_back(
            {600 + level, fEncodeWav(std::vector<std::int16_t>(2 * cSampleRate, 0), 2)});
        levelBank.mEvents.push_back({700 + level, {{cActionPlay, 600 + level, cSfxBus, 0}}});
        levelBank.mEvents.push_back({800 + level, {{cActionStop, 600 + level, 0, 0}}});
        levelBank.mParameters.push_back({fIdFromString("UI_VOLUME_CONTROL_SFX"), cSfxBus});
        mIo.mFiles[u"level" + std::u16string(1, char16_t(u'0' + level)) + u".bnk"] =
            fWriteBankFile(levelBank);
    }
    const std::uint64_t bytesPerSecond = 4u * cSampleRate;
    const auto fPlayedBytes = [&]
    {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(file, error);
        return error ? std::uintmax_t(0) : size;
    };
    const auto deadline = TestSupport::fTestDeadline();
    std::atomic<bool> stop{false};
    std::vector<std::thread> busy;
    for (int i = 0; i < 8; ++i)
    {
        busy.emplace_back(
            [&stop]
            {
                volatile std::uint64_t spin = 0;
                while (!stop.load(std::memory_order_relaxed))
                {
                    spin = spin + 1;
                }
            });
    }
    const std::uintmax_t loadStart = fPlayedBytes();
    // Each bank's completion, awaited as the game awaits its level's banks.
    std::mutex doneMutex;
    std::condition_variable doneChanged;
    int done = 0;
    const tBankCallback fDone = [](tBankId, tResult, void* cookie)
    {
        auto& [mutex, changed, count] =
            *static_cast<std::tuple<std::mutex*, std::condition_variable*, int*>*>(cookie);
        {
            std::lock_guard lock(*mutex);
            ++*count;
        }
        changed->notify_all();
    };
    std::tuple<std::mutex*, std::condition_variable*, int*> cookie{&doneMutex, &doneChanged, &done};
    const auto fAwaitDone = [&](int count)
    {
        std::unique_lock lock(doneMutex);
        return doneChanged.wait_until(lock, deadline, [&] { return done >= count; });
    };
    tGameObjectId next = 1000;
    int jobs = 0;
    for (int round = 0;
         fPlayedBytes() < loadStart + bytesPerSecond && std::chrono::steady_clock::now() < deadline; ++round)
    {
        const std::uint32_t level = std::uint32_t(round % 4);
        tBankId levelBank = 0;
        ASSERT_EQ(fLoadBank(u"level" + std::u16string(1, char16_t(u'0' + level)) + u".bnk", fDone, &cookie,
                            levelBank),
                  cSuccess);
        ASSERT_TRUE(fAwaitDone(++jobs));
        for (int i = 0; i < 50; ++i, ++next)
        {
            fRegisterGameObj(next, "Loaded", 1);
            fSetPosition(next, tSoundPosition{});
            fPostEvent(700 + level, next);
            if (i % 2 == 0)
            {
                fPostEvent(800 + level, next);
            }
            fUnregisterGameObj(next);
        }
        fSetRtpcValue(fIdFromString("UI_VOLUME_CONTROL_SFX"), 100.0f, cGlobalGameObject);
        gSlowHooks = true;
        void* const block = fMalloc(pool, 4096);
        gSlowHooks = false;
        EXPECT_EQ(fFree(pool, block), cSuccess);
        ASSERT_EQ(fUnloadBank(500 + level, fDone, &cookie), cSuccess);
        ASSERT_TRUE(fAwaitDone(++jobs));
    }
    stop = true;
    for (std::thread& thread : busy)
    {
        thread.join();
    }
    // A fifth of a second more with the game rendering again, then the device closes.
    while (fPlayedBytes() < loadStart + bytesPerSecond * 12 / 10 &&
           std::chrono::steady_clock::now() < deadline)
    {
        ASSERT_EQ(fRenderAudio(), cSuccess);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    fTerm();
    const std::string played = temp.fRead("device.raw");
    std::vector<std::int16_t> out(played.size() / 2);
    std::memcpy(out.data(), played.data(), out.size() * 2);
    const auto first = std::find_if(out.begin(), out.end(), [](std::int16_t sample) { return sample != 0; });
    ASSERT_NE(first, out.end());
    const std::size_t at = std::size_t(first - out.begin());
    ASSERT_EQ(at % 2, 0u);
    const std::size_t end = loadStart / 2 + bytesPerSecond * 11 / 20;
    ASSERT_GE(out.size(), end) << "the device played through the load";
    // Every sample in its place from the medium's start to a tenth of a second after the load:
    // a hole of silence, or a jump of the medium, puts the rest out of place.
    std::size_t wrong = 0;
    std::size_t firstWrong = end;
    for (std::size_t k = at; k < end; ++k)
    {
        if (out[k] != samples[(k - at) % samples.size()])
        {
            firstWrong = std::min(firstWrong, k);
            ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0u) << "from sample " << firstWrong << " of " << end << " (the medium from " << at
                         << ", the load from " << loadStart / 2 << ")";
}

TEST_F(SoundEngine, EachStartCallFailsByInjectionAndIsRecordedInOrder)
{
    ASSERT_TRUE(fStart());
    const std::vector<eCall> order = {eCall::cSetLocalOutput,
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
                                      eCall::cMusicInit};
    std::vector<eCall> seen;
    for (const Probe::tCall& call : Probe::fCalls())
    {
        seen.push_back(call.mCall);
    }
    EXPECT_EQ(seen, order);
    for (eCall failing : {eCall::cMemoryInit, eCall::cStreamCreate, eCall::cCreateDevice, eCall::cInit,
                          eCall::cRegisterCodec, eCall::cMusicInit})
    {
        Probe::fReset();
        Probe::fInjectFailure(failing, 1);
        EXPECT_FALSE(fStart()) << Probe::fCallName(failing);
        EXPECT_EQ(Probe::fCalls().back().mCall, failing);
    }
}

// A long run posts without end: the record keeps only the latest calls (at most 65,536, the
// older half dropped when full), in order, while the counts stay exact.
TEST_F(SoundEngine, TheCallRecordStaysBoundedAndKeepsTheLatestCalls)
{
    ASSERT_TRUE(fStart());
    ASSERT_EQ(fRegisterGameObj(cObject, "Tower", 1), cSuccess);
    Probe::fClearCalls();
    constexpr std::uint32_t cTriggers = 200000;
    for (std::uint32_t i = 0; i < cTriggers; ++i)
    {
        fPostTrigger(i, cObject);
    }
    const std::vector<Probe::tCall> calls = Probe::fCalls();
    EXPECT_LE(calls.size(), std::size_t(65536));
    EXPECT_GE(calls.size(), std::size_t(32768));
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().mCall, eCall::cPostTrigger);
    EXPECT_EQ(calls.back().mA, cTriggers - 1);
    EXPECT_EQ(calls.front().mA, cTriggers - calls.size()) << "the latest, in order";
    EXPECT_EQ(Probe::fCallCount(eCall::cPostTrigger), cTriggers);
}

TEST_F(SoundEngine, KeepsObjectsListenersSwitchesStatesAndParameters)
{
    ASSERT_TRUE(fStart());
    ASSERT_EQ(fRegisterGameObj(cObject, "Tower", 1), cSuccess);
    EXPECT_EQ(Probe::fGameObjectName(cObject), "Tower");
    EXPECT_EQ(fSetActiveListeners(cObject, 3), cSuccess);
    EXPECT_EQ(Probe::fActiveListeners(cObject), 3u);
    EXPECT_EQ(fSetPosition(cObject, {{1, 2, 3}, {0, 0, 1}}), cSuccess);
    tSoundPosition position;
    ASSERT_TRUE(Probe::fPosition(cObject, position));
    EXPECT_EQ(position.mPosition.mY, 2.0f);
    EXPECT_EQ(fSetListenerPosition({{0, 0, 1}, {0, 1, 0}, {5, 6, 7}}, 1), cSuccess);
    tListenerPosition listener;
    ASSERT_TRUE(Probe::fListenerPosition(1, listener));
    EXPECT_EQ(listener.mPosition.mZ, 7.0f);
    EXPECT_EQ(fSetSwitch(10, 11, cObject), cSuccess);
    EXPECT_EQ(Probe::fSwitch(10, cObject), 11u);
    EXPECT_EQ(fSetState("Music", "Battle"), cSuccess);
    EXPECT_EQ(Probe::fState(fIdFromString("music")), fIdFromString("battle"));
    EXPECT_EQ(fSetRtpcValue(20, 3.0f, cObject), cSuccess);
    float value = 0;
    EXPECT_TRUE(Probe::fRtpcValue(20, cObject, value));
    EXPECT_FALSE(Probe::fRtpcValue(20, cGlobalGameObject, value));
    EXPECT_EQ(fPostTrigger(30, cObject), cSuccess);
    EXPECT_EQ(Probe::fTriggerCount(30), 1u);

    // An unregistered object takes nothing; the global object cannot be registered.
    EXPECT_EQ(fUnregisterGameObj(cObject), cSuccess);
    EXPECT_EQ(fSetPosition(cObject, {}), cFail);
    EXPECT_EQ(fSetRtpcValue(20, 1.0f, cObject), cFail);
    EXPECT_EQ(fRegisterGameObj(cGlobalGameObject, "x", 1), cFail);
}

TEST_F(SoundEngine, LoadsBanksThroughTheProgramsIoAndRefusesBadOnes)
{
    std::vector<std::int16_t> samples;
    mIo.mFiles[u"banks/123.bnk"] = fWriteBankFile(fTestBank(samples));
    std::vector<std::uint8_t> truncated = mIo.mFiles[u"banks/123.bnk"];
    truncated.resize(truncated.size() - 10);
    mIo.mFiles[u"banks/Cut.bnk"] = truncated;
    tBankId bank = 0;
    EXPECT_EQ(fLoadBank(u"banks/123.bnk", bank), cFail) << "no load before the engine starts";
    ASSERT_TRUE(fStart());
    EXPECT_EQ(fLoadBank(u"banks/123.bnk", bank), cSuccess);
    EXPECT_EQ(bank, 123u);
    EXPECT_TRUE(Probe::fIsBankLoaded(123));
    EXPECT_EQ(fLoadBank(u"banks/123.bnk", bank), cBankAlreadyLoaded);
    EXPECT_EQ(fLoadBank(u"banks/Missing.bnk", bank), cFileNotFound);
    EXPECT_EQ(fLoadBank(u"banks/Cut.bnk", bank), cInvalidFile);
    EXPECT_EQ(bank, fIdFromString("cut"));
    EXPECT_FALSE(Probe::fIsBankLoaded(bank));

    // Unloading stops the bank's voices.
    fRegisterGameObj(cObject, "Beeper", 1);
    fPostEvent("Play_Beep", cObject);
    EXPECT_EQ(fActiveVoiceCount(), 1u);
    EXPECT_EQ(fUnloadBank(123), cSuccess);
    EXPECT_EQ(fActiveVoiceCount(), 0u);
    EXPECT_EQ(fUnloadBank(123), cIdNotFound);

    Probe::fInjectFailure(eCall::cLoadBank, 1);
    EXPECT_EQ(fLoadBank(u"banks/123.bnk", bank), cFail);
    EXPECT_FALSE(Probe::fIsBankLoaded(123));
}

TEST_F(SoundEngine, AsyncBankCallbacksArriveOnTheBankThread)
{
    std::vector<std::int16_t> samples;
    mIo.mFiles[u"123.bnk"] = fWriteBankFile(fTestBank(samples));
    ASSERT_TRUE(fStart());
    struct tDone
    {
        std::mutex mMutex;
        std::condition_variable mChanged;
        std::vector<std::pair<tBankId, tResult>> mResults;
        std::thread::id mThread;
    } done;
    const auto callback = [](tBankId bank, tResult result, void* cookie)
    {
        auto& state = *static_cast<tDone*>(cookie);
        std::lock_guard lock(state.mMutex);
        state.mResults.emplace_back(bank, result);
        state.mThread = std::this_thread::get_id();
        state.mChanged.notify_all();
    };
    tBankId bank = 0;
    ASSERT_EQ(fLoadBank(u"123.bnk", callback, &done, bank), cSuccess);
    ASSERT_EQ(fLoadBank(u"missing.bnk", callback, &done, bank), cSuccess);
    ASSERT_EQ(fUnloadBank(123, callback, &done), cSuccess);
    std::unique_lock lock(done.mMutex);
    ASSERT_TRUE(done.mChanged.wait_until(lock, TestSupport::fTestDeadline(),
                                         [&] { return done.mResults.size() == 3; }));
    EXPECT_EQ(done.mResults[0], std::make_pair(tBankId(123), cSuccess));
    EXPECT_EQ(done.mResults[1].second, cFileNotFound);
    EXPECT_EQ(done.mResults[2], std::make_pair(tBankId(123), cSuccess));
    EXPECT_NE(done.mThread, std::this_thread::get_id());
    lock.unlock();
    EXPECT_FALSE(Probe::fIsBankLoaded(123));
}

// Placed sounds. A bank of one steady medium (16000 on the left, 8000 on the right: 12000 once
// folded to mono), looped as a placed sound of radius 20 and as one without a radius. Its
// samples out of a mix are the gains the mix played it at, times 12000.
constexpr float cRadius = 20.0f;
constexpr double cMono = 12000.0;

tBankFile fPlacedBank()
{
    std::vector<std::int16_t> samples;
    for (int i = 0; i < 4800; ++i)
    {
        samples.push_back(16000);
        samples.push_back(8000);
    }
    tBankFile bank;
    bank.mBankId = 321;
    bank.mMedia.push_back({9, fEncodeWav(samples, 2)});
    bank.mEvents.push_back({fIdFromString("Play_Placed"), {{cActionPlay, 9, cSfxBus, cActionLoop, cRadius}}});
    bank.mEvents.push_back({fIdFromString("Play_Flat"), {{cActionPlay, 9, cSfxBus, cActionLoop, 0.0f}}});
    bank.mEvents.push_back({fIdFromString("Stop_Placed"), {{cActionStop, 9, 0, 0, 0.0f}}});
    return bank;
}

class SoundEnginePlaced : public SoundEngine
{
protected:
    void SetUp() override
    {
        SoundEngine::SetUp();
        ASSERT_TRUE(fStart());
        const std::vector<std::uint8_t> bytes = fWriteBankFile(fPlacedBank());
        tBankId bank = 0;
        ASSERT_EQ(fLoadBankFromMemory(bytes.data(), bytes.size(), bank), cSuccess);
    }

    // Mixes `frames` and hands back what came out, left and right channels apart.
    static std::pair<std::vector<double>, std::vector<double>> fMix(std::uint32_t frames)
    {
        EXPECT_EQ(fRenderAudio(frames), cSuccess);
        const std::vector<std::int16_t> out = fTakeOutput();
        std::pair<std::vector<double>, std::vector<double>> channels;
        for (std::size_t at = 0; at + 1 < out.size(); at += 2)
        {
            channels.first.push_back(out[at]);
            channels.second.push_back(out[at + 1]);
        }
        return channels;
    }
};

// The law: x = the cosine of the angle between the source's direction and the listener's right
// (top x front in the sound engine's left-handed frame), d = its distance; left = f cos((x + 1)
// pi / 4), right = f sin((x + 1) pi / 4), f = 1 - d / 20 down to 0. The gains below were worked
// out by hand from each case's geometry.
TEST_F(SoundEnginePlaced, APlacedSoundIsPannedByItsDirectionAndFallsOffToItsRadius)
{
    const tListenerPosition cAhead = {{0, 0, 1}, {0, 1, 0}, {0, 0, 0}};
    // Facing +x from (10, 2, -3): its right is -z.
    const tListenerPosition cTurned = {{1, 0, 0}, {0, 1, 0}, {10, 2, -3}};
    const struct
    {
        const char* mWhat;
        tListenerPosition mListener;
        tVector mSource;
        double mLeft;
        double mRight;
    } cases[] = {
        {"right at 5", cAhead, {5, 0, 0}, 0.0, 0.75},
        {"left at 5", cAhead, {-5, 0, 0}, 0.75, 0.0},
        {"ahead at 10", cAhead, {0, 0, 10}, 0.353553, 0.353553},
        {"behind at 10 (as ahead)", cAhead, {0, 0, -10}, 0.353553, 0.353553},
        {"overhead at 10", cAhead, {0, 10, 0}, 0.353553, 0.353553},
        {"at the listener", cAhead, {0, 0, 0}, 0.707107, 0.707107},
        {"ahead and right, 45 degrees, at 10", cAhead, {7.0710678f, 0, 7.0710678f}, 0.114007, 0.486829},
        {"up and right, x 0.6, at 5", cAhead, {3, 4, 0}, 0.231763, 0.713292},
        {"at the radius", cAhead, {20, 0, 0}, 0.0, 0.0},
        {"beyond the radius", cAhead, {0, 0, 35}, 0.0, 0.0},
        {"turned: right at 8", cTurned, {10, 2, -11}, 0.0, 0.6},
        {"turned: ahead at 6", cTurned, {16, 2, -3}, 0.494975, 0.494975},
        {"turned: left and ahead, x -0.8, at 15", cTurned, {19, 2, 9}, 0.246922, 0.039109},
        {"turned: left of the first listener's frame is behind now", cTurned, {4, 2, -3}, 0.494975, 0.494975},
    };
    ASSERT_EQ(fRegisterGameObj(cObject, "Turret", 1), cSuccess);
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.mWhat);
        ASSERT_EQ(fSetListenerPosition(test.mListener, 0), cSuccess);
        ASSERT_EQ(fSetPosition(cObject, {test.mSource, {0, 0, 1}}), cSuccess);
        ASSERT_NE(fPostEvent("Play_Placed", cObject), cInvalidPlayingId);
        // A new voice starts at its gains: every frame of two mixes plays at them.
        for (int mix = 0; mix < 2; ++mix)
        {
            const auto [left, right] = fMix(300);
            ASSERT_EQ(left.size(), 300u);
            for (std::size_t frame = 0; frame < left.size(); ++frame)
            {
                ASSERT_NEAR(left[frame], cMono * test.mLeft, 1.5) << frame;
                ASSERT_NEAR(right[frame], cMono * test.mRight, 1.5) << frame;
            }
        }
        ASSERT_NE(fPostEvent("Stop_Placed", cObject), cInvalidPlayingId);
        ASSERT_EQ(fActiveVoiceCount(), 0u);
    }
    // A sound without a radius on the same placed object plays as it is, in stereo.
    ASSERT_NE(fPostEvent("Play_Flat", cObject), cInvalidPlayingId);
    const auto [left, right] = fMix(300);
    EXPECT_TRUE(std::all_of(left.begin(), left.end(), [](double sample) { return sample == 16000.0; }));
    EXPECT_TRUE(std::all_of(right.begin(), right.end(), [](double sample) { return sample == 8000.0; }));
}

// Which listener places a sound: the nearest of those its object's mask names that have a
// place (split screen). An object no listener hears (mask 0) is silent; one with no place, or
// whose listeners have none yet, is heard unpanned at full level; the global scope plays as
// it is. Listener 1 stands 100 east of listener 0, both facing +z.
TEST_F(SoundEnginePlaced, ASoundIsPlacedByTheNearestListenerItsObjectIsHeardBy)
{
    const struct
    {
        const char* mWhat;
        std::uint32_t mMask;
        bool mPlaced;
        tGameObjectId mObject;
        double mLeft;
        double mRight;
    } cases[] = {
        // 3 left of listener 1 (x -1): f = 1 - 3 / 20.
        {"both listeners: the second, nearer", 3, true, cObject, 0.85 * cMono, 0.0},
        {"the first alone: 97 away", 1, true, cObject, 0.0, 0.0},
        {"the second alone", 2, true, cObject, 0.85 * cMono, 0.0},
        {"heard by none", 0, true, cObject, 0.0, 0.0},
        {"a listener never placed", 4, true, cObject, cMono, cMono},
        {"no place", 3, false, cObject + 1, cMono, cMono},
        {"the global scope", 3, false, cGlobalGameObject, 16000.0, 8000.0},
    };
    ASSERT_EQ(fSetListenerPosition({{0, 0, 1}, {0, 1, 0}, {0, 0, 0}}, 0), cSuccess);
    ASSERT_EQ(fSetListenerPosition({{0, 0, 1}, {0, 1, 0}, {100, 0, 0}}, 1), cSuccess);
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.mWhat);
        if (test.mObject != cGlobalGameObject)
        {
            ASSERT_EQ(fRegisterGameObj(test.mObject, "Source", 1), cSuccess);
            ASSERT_EQ(fSetActiveListeners(test.mObject, test.mMask), cSuccess);
        }
        if (test.mPlaced)
        {
            ASSERT_EQ(fSetPosition(test.mObject, {{97, 0, 0}, {0, 0, 1}}), cSuccess);
        }
        ASSERT_NE(fPostEvent("Play_Placed", test.mObject), cInvalidPlayingId);
        const auto [left, right] = fMix(300);
        ASSERT_EQ(left.size(), 300u);
        for (std::size_t frame = 0; frame < left.size(); ++frame)
        {
            ASSERT_NEAR(left[frame], test.mLeft, 1.5) << frame;
            ASSERT_NEAR(right[frame], test.mRight, 1.5) << frame;
        }
        ASSERT_NE(fPostEvent("Stop_Placed", test.mObject), cInvalidPlayingId);
    }
}

// A source that moves, or jumps, is heard moving without a click: each mix takes its gains on a
// straight line from where they were to where the new place puts them, no steeper than from
// silence to full in 240 frames, so that two frames in a row never differ by more than 12000 /
// 240 = 50 (and 1 of rounding). A mix long enough ends on the gains of the place.
TEST_F(SoundEnginePlaced, AMovingSourceGlidesWithoutAClick)
{
    constexpr double cMostStep = cMono / 240.0 + 1.0;
    ASSERT_EQ(fSetListenerPosition({{0, 0, 1}, {0, 1, 0}, {0, 0, 0}}, 0), cSuccess);
    ASSERT_EQ(fRegisterGameObj(cObject, "Mover", 1), cSuccess);
    ASSERT_EQ(fSetPosition(cObject, {{0, 0, 10}, {0, 0, 1}}), cSuccess);
    ASSERT_NE(fPostEvent("Play_Placed", cObject), cInvalidPlayingId);
    const auto [startLeft, startRight] = fMix(480);
    double lastLeft = startLeft.back();
    double lastRight = startRight.back();
    ASSERT_NEAR(lastLeft, cMono * 0.353553, 1.5);
    const auto fCheck = [&](const std::vector<double>& left, const std::vector<double>& right)
    {
        for (std::size_t frame = 0; frame < left.size(); ++frame)
        {
            ASSERT_LE(std::abs(left[frame] - lastLeft), cMostStep) << frame;
            ASSERT_LE(std::abs(right[frame] - lastRight), cMostStep) << frame;
            lastLeft = left[frame];
            lastRight = right[frame];
        }
    };
    // Once round the listener at 10, in 48 steps of a mix of 480 frames (a 10 ms period): the
    // gains end each mix on the law's gains of that step's place.
    for (int step = 1; step <= 48; ++step)
    {
        SCOPED_TRACE(step);
        const double angle = 2.0 * 3.14159265358979 * step / 48.0;
        ASSERT_EQ(fSetPosition(cObject, {{float(10.0 * std::sin(angle)), 0.0f, float(10.0 * std::cos(angle))},
                                         {0, 0, 1}}),
                  cSuccess);
        const auto [left, right] = fMix(480);
        ASSERT_NO_FATAL_FAILURE(fCheck(left, right));
        const double pan = (std::sin(angle) + 1.0) * 3.14159265358979 / 4.0;
        ASSERT_NEAR(left.back(), cMono * 0.5 * std::cos(pan), 1.5);
        ASSERT_NEAR(right.back(), cMono * 0.5 * std::sin(pan), 1.5);
    }
    // A jump from ahead at 10 to hard right at 1 (right 0.95), heard through short mixes: the
    // glide spans them and ends on the new gains once 240 frames have passed at the most.
    ASSERT_EQ(fSetPosition(cObject, {{1, 0, 0}, {0, 0, 1}}), cSuccess);
    std::vector<double> left;
    std::vector<double> right;
    for (int mix = 0; mix < 4; ++mix)
    {
        const auto [l, r] = fMix(100);
        left.insert(left.end(), l.begin(), l.end());
        right.insert(right.end(), r.begin(), r.end());
    }
    ASSERT_NO_FATAL_FAILURE(fCheck(left, right));
    EXPECT_GT(std::abs(left[50] - left[0]), 1000.0) << "the gains are on their way within the first mix";
    EXPECT_NEAR(left[240], 0.0, 1.5);
    EXPECT_NEAR(right[240], cMono * 0.95, 1.5);
    EXPECT_NEAR(right.back(), cMono * 0.95, 1.5);
    // The listener turning round is a move too: facing -z, the source is on its left.
    ASSERT_EQ(fSetListenerPosition({{0, 0, -1}, {0, 1, 0}, {0, 0, 0}}, 0), cSuccess);
    const auto [turnedLeft, turnedRight] = fMix(2400);
    ASSERT_NO_FATAL_FAILURE(fCheck(turnedLeft, turnedRight));
    EXPECT_NEAR(turnedLeft.back(), cMono * 0.95, 1.5);
    EXPECT_NEAR(turnedRight.back(), 0.0, 1.5);
}

// A sound that outlives its object stays where the object last was, its last move taken with
// it: a later object of the same id placed elsewhere moves nothing of it.
TEST_F(SoundEnginePlaced, ASoundOutlivingItsObjectStaysWhereTheObjectLastWas)
{
    tBankFile file = fPlacedBank();
    file.mBankId = 322;
    file.mEvents = {{fIdFromString("Play_Placed_Once"), {{cActionPlay, 9, cSfxBus, 0, cRadius}}}};
    file.mMedia[0].mId = 10;
    file.mEvents[0].mActions[0].mMediaId = 10;
    const std::vector<std::uint8_t> bytes = fWriteBankFile(file);
    tBankId bank = 0;
    ASSERT_EQ(fLoadBankFromMemory(bytes.data(), bytes.size(), bank), cSuccess);
    ASSERT_EQ(fSetListenerPosition({{0, 0, 1}, {0, 1, 0}, {0, 0, 0}}, 0), cSuccess);
    ASSERT_EQ(fRegisterGameObj(cObject, "Shooter", 1), cSuccess);
    ASSERT_EQ(fSetPosition(cObject, {{0, 0, 10}, {0, 0, 1}}), cSuccess);
    ASSERT_NE(fPostEvent("Play_Placed_Once", cObject), cInvalidPlayingId);
    // Moved hard right at 5 and let go of before the mixer heard of the move.
    ASSERT_EQ(fSetPosition(cObject, {{5, 0, 0}, {0, 0, 1}}), cSuccess);
    ASSERT_EQ(fUnregisterGameObj(cObject), cSuccess);
    ASSERT_EQ(fRegisterGameObj(cObject, "Newcomer", 1), cSuccess);
    ASSERT_EQ(fSetPosition(cObject, {{-5, 0, 0}, {0, 0, 1}}), cSuccess);
    // 4800 frames of the medium: the first voice's glide to the right (240 frames at most), then
    // the right alone to its end.
    const auto [left, right] = fMix(4800);
    for (std::size_t frame = 240; frame < left.size(); ++frame)
    {
        ASSERT_NEAR(left[frame], 0.0, 1.5) << frame;
        ASSERT_NEAR(right[frame], cMono * 0.75, 1.5) << frame;
    }
    EXPECT_EQ(fActiveVoiceCount(), 0u);
}

// A frame of the game starts a placed sound and then moves the listener (a level's first frame:
// its script plays a sound, then the players' cameras, and their ears, come to the level), while
// SDL's disk device plays on and its mixer thread mixes several times before the frame's render
// (the game's thread held off by a busy machine). The sound is heard from the listener's new
// place from its first sample: the source 5 on the right of the listener as it was (right 0.75),
// on its left once it turned to face -z (left 0.75), never on the old side.
TEST_F(SoundEngine, ASoundAFrameStartsIsHeardFromWhereTheSameFrameMovesTheListener)
{
    if (!fUseDeviceOutput(true, "disk"))
    {
        GTEST_SKIP() << "built without SDL2";
    }
    const TestSupport::tTempFolder temp("sound-device");
    const std::filesystem::path file = temp.fPath() / "device.raw";
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    const bool started = fStart();
    ::unsetenv("SDL_DISKAUDIOFILE");
    ASSERT_TRUE(started);
    ASSERT_EQ(fDeviceOutputDriver(), "disk") << fDeviceOutputError();
    const std::vector<std::uint8_t> bytes = fWriteBankFile(fPlacedBank());
    tBankId bank = 0;
    ASSERT_EQ(fLoadBankFromMemory(bytes.data(), bytes.size(), bank), cSuccess);
    ASSERT_EQ(fSetListenerPosition({{0, 0, 1}, {0, 1, 0}, {0, 0, 0}}, 0), cSuccess);
    ASSERT_EQ(fRegisterGameObj(cObject, "Windmill", 1), cSuccess);
    ASSERT_EQ(fSetPosition(cObject, {{5, 0, 0}, {0, 0, 1}}), cSuccess);
    ASSERT_EQ(fRenderAudio(), cSuccess);
    const std::uint64_t bytesPerSecond = 4u * cSampleRate;
    const auto fPlayedBytes = [&]
    {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(file, error);
        return error ? std::uintmax_t(0) : size;
    };
    const auto deadline = TestSupport::fTestDeadline();
    const auto fAwait = [&](double seconds)
    {
        const std::uintmax_t until = fPlayedBytes() + std::uintmax_t(seconds * double(bytesPerSecond));
        while (fPlayedBytes() < until && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    // The frame: the sound starts, the device plays a tenth of a second (the mixer wakes every
    // 10 ms meanwhile), the listener turns, the frame renders.
    ASSERT_NE(fPostEvent("Play_Placed", cObject), cInvalidPlayingId);
    fAwait(0.1);
    ASSERT_EQ(fSetListenerPosition({{0, 0, -1}, {0, 1, 0}, {0, 0, 0}}, 0), cSuccess);
    ASSERT_EQ(fRenderAudio(), cSuccess);
    // A quarter of a second of the sound, rendering as a game does, then the device closes.
    const std::uintmax_t rendered = fPlayedBytes();
    while (fPlayedBytes() < rendered + bytesPerSecond / 2 && std::chrono::steady_clock::now() < deadline)
    {
        ASSERT_EQ(fRenderAudio(), cSuccess);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    fTerm();
    const std::string played = temp.fRead("device.raw");
    std::vector<std::int16_t> out(played.size() / 2);
    std::memcpy(out.data(), played.data(), out.size() * 2);
    const auto first = std::find_if(out.begin(), out.end(), [](std::int16_t sample) { return sample != 0; });
    ASSERT_NE(first, out.end());
    const std::size_t at = std::size_t(first - out.begin());
    ASSERT_EQ(at % 2, 0u);
    const std::size_t frames = cSampleRate / 4;
    ASSERT_GE(out.size(), at + 2 * frames);
    for (std::size_t frame = 0; frame < frames; ++frame)
    {
        ASSERT_NEAR(out[at + 2 * frame], cMono * 0.75, 1.5) << frame;
        ASSERT_NEAR(out[at + 2 * frame + 1], 0.0, 1.5) << frame;
    }
}

TEST(SoundBankFile, RefusesLyingAndTruncatedBanks)
{
    std::vector<std::int16_t> samples;
    const std::vector<std::uint8_t> good = fWriteBankFile(fTestBank(samples));
    tBankFile bank;
    std::string error;
    ASSERT_TRUE(fReadBankFile(good.data(), good.size(), bank, error));
    ASSERT_EQ(bank.mEvents.size(), 2u);
    EXPECT_EQ(bank.mMedia[0].mBytes, fEncodeWav(samples, 2));

    const auto patched = [&](std::size_t at, std::uint32_t value)
    {
        std::vector<std::uint8_t> bytes = good;
        std::memcpy(bytes.data() + at, &value, 4);
        return bytes;
    };
    const struct
    {
        const char* mWhat;
        std::vector<std::uint8_t> mBytes;
    } cases[] = {
        {"empty", {}},
        {"header only half", std::vector<std::uint8_t>(good.begin(), good.begin() + 12)},
        {"bad magic", patched(0, 0x4B4E4253u + 1)},
        {"version", patched(4, 9)},
        {"huge media count", patched(12, 0xFFFFFFFFu)},
        {"huge event count", patched(16, 0x10000000u)},
        {"huge parameter count", patched(20, 0xFFFFFFFFu)},
        {"medium offset past end", patched(28, 0xFFFFFFF0u)},
        {"medium size past end", patched(32, 0x7FFFFFFFu)},
        {"huge action count", patched(24 + 12 + 4, 0xFFFFFFFFu)},
        {"unknown action kind", patched(24 + 12 + 8, 9)},
        {"radius not a number", patched(24 + 12 + 8 + 16, 0x7FC00000u)},
        {"infinite radius", patched(24 + 12 + 8 + 16, 0x7F800000u)},
        {"negative radius", patched(24 + 12 + 8 + 16, 0xBF800000u)},
        {"truncated tables", std::vector<std::uint8_t>(good.begin(), good.begin() + 60)},
    };
    for (const auto& entry : cases)
    {
        EXPECT_FALSE(fReadBankFile(entry.mBytes.data(), entry.mBytes.size(), bank, error)) << entry.mWhat;
    }
}

// Banks of the first version, without radii, still read: their sounds have no place.
TEST(SoundBankFile, AFirstVersionBankReadsWithoutRadiiAndTheRadiusRoundTrips)
{
    const std::uint32_t words[] = {0x4B4E4253u, 1,           77, 0, 1,          0, fIdFromString("Play_Old"),
                                   1,           cActionPlay, 3,  2, cActionLoop};
    std::vector<std::uint8_t> bytes(sizeof(words));
    std::memcpy(bytes.data(), words, sizeof(words));
    tBankFile bank;
    std::string error;
    ASSERT_TRUE(fReadBankFile(bytes.data(), bytes.size(), bank, error)) << error;
    EXPECT_EQ(bank.mBankId, 77u);
    ASSERT_EQ(bank.mEvents.size(), 1u);
    ASSERT_EQ(bank.mEvents[0].mActions.size(), 1u);
    EXPECT_EQ(bank.mEvents[0].mActions[0].mBusId, 2u);
    EXPECT_EQ(bank.mEvents[0].mActions[0].mFlags, cActionLoop);
    EXPECT_EQ(bank.mEvents[0].mActions[0].mRadius, 0.0f);
    bytes.pop_back();
    EXPECT_FALSE(fReadBankFile(bytes.data(), bytes.size(), bank, error)) << "an action cut short";

    tBankFile placed = fPlacedBank();
    const std::vector<std::uint8_t> written = fWriteBankFile(placed);
    ASSERT_TRUE(fReadBankFile(written.data(), written.size(), bank, error)) << error;
    ASSERT_EQ(bank.mEvents.size(), 3u);
    EXPECT_EQ(bank.mEvents[0].mActions[0].mRadius, cRadius);
    EXPECT_EQ(bank.mEvents[1].mActions[0].mRadius, 0.0f);
}

TEST(SoundBankFile, WavDecoderTakesOnly16BitPcmAt48k)
{
    std::vector<std::int16_t> stereo;
    std::string error;
    const std::vector<std::uint8_t> mono = fEncodeWav({1, -2, 3}, 1);
    ASSERT_TRUE(fDecodeWav(mono.data(), mono.size(), stereo, error));
    EXPECT_EQ(stereo, (std::vector<std::int16_t>{1, 1, -2, -2, 3, 3}));
    std::vector<std::uint8_t> rate = mono;
    rate[24] = 0x44; // 48000 becomes 0xBB44
    EXPECT_FALSE(fDecodeWav(rate.data(), rate.size(), stereo, error));
    std::vector<std::uint8_t> longData = mono;
    longData[40] = 0xFF;
    EXPECT_FALSE(fDecodeWav(longData.data(), longData.size(), stereo, error));
    for (std::size_t size = 0; size < mono.size(); ++size)
    {
        fDecodeWav(mono.data(), size, stereo, error);
    }
}

TEST_F(SoundEngine, FuzzedBanksFailCleanly)
{
    ASSERT_TRUE(fStart());
    std::vector<std::int16_t> samples;
    const std::vector<std::uint8_t> good = fWriteBankFile(fTestBank(samples));
    std::mt19937 random(87);
    for (int round = 0; round < 400; ++round)
    {
        std::vector<std::uint8_t> bytes(good.begin(),
                                        good.begin() + std::ptrdiff_t(random() % (good.size() + 1)));
        for (int flips = 1 + int(random() % 6); flips > 0 && !bytes.empty(); --flips)
        {
            bytes[random() % bytes.size()] = std::uint8_t(random());
        }
        tBankId bank = 0;
        if (fLoadBankFromMemory(bytes.data(), bytes.size(), bank) == cSuccess)
        {
            fUnloadBank(bank);
        }
    }
}

TEST_F(SoundEngine, PoolsTakeTheirBlocksFromTheHooks)
{
    static std::atomic<int> allocations{0};
    tMemoryHooks hooks;
    hooks.mAllocate = [](std::size_t bytes) -> void*
    {
        ++allocations;
        return std::malloc(bytes);
    };
    hooks.mFree = [](void* block)
    {
        --allocations;
        std::free(block);
    };
    ASSERT_EQ(fMemoryInit(2, hooks), cSuccess);
    const tPoolId fixed = fCreatePool(1024, 256, cFixedBlockPool);
    const tPoolId plain = fCreatePool(100, 0, 0);
    ASSERT_NE(fixed, cInvalidPool);
    ASSERT_NE(plain, cInvalidPool);
    EXPECT_EQ(fCreatePool(100, 0, 0), cInvalidPool) << "two pools at most";
    EXPECT_EQ(fGetPoolAttributes(fixed) & cFixedBlockPool, cFixedBlockPool);
    EXPECT_EQ(fGetBlockSize(fixed), 256u);
    void* blocks[4];
    for (void*& block : blocks)
    {
        block = fGetBlock(fixed);
        ASSERT_NE(block, nullptr);
    }
    EXPECT_EQ(fGetBlock(fixed), nullptr) << "the pool is full";
    EXPECT_EQ(fReleaseBlock(fixed, blocks[0]), cSuccess);
    EXPECT_EQ(fReleaseBlock(plain, blocks[1]), cFail) << "a block goes back to its own pool";
    EXPECT_EQ(fMalloc(plain, 101), nullptr);
    void* small = fMalloc(plain, 60);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(fMalloc(plain, 60), nullptr);
    EXPECT_EQ(fFree(plain, small), cSuccess);
    EXPECT_EQ(allocations.load(), 3);
    EXPECT_EQ(fDestroyPool(fixed), cSuccess);
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(fCheckPoolId(fixed), cFail);
    EXPECT_EQ(fCheckPoolId(plain), cSuccess);
    fMalloc(plain, 10);
    fMemoryTerm();
    EXPECT_EQ(allocations.load(), 0);
}
} // namespace
} // namespace Platform::Sound
