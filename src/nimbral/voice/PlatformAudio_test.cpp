/*
 * Tests the platform devices with GoogleTest against voice devices that the tests add, feed and
 * advance themselves. Devices are added before Init, since that is when the classes list them.
 * Capture tests feed PCM bytes, wait until the delivery is idle and then read the ring; playback
 * tests call Update, advance the output and compare the mixed samples. Log lines are checked where
 * a call has no other visible result.
 */
#include "nimbral/testing/CapturingLogContext.hpp"
#include "nimbral/voice/PlatformAudio.hpp"
#include "platform/voice/VoiceDevices.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

#include <speex/speex_resampler.h>

#include <cmath>
#include <vector>

namespace nimbral::sonvel::voice
{
namespace
{
namespace pv = Platform::Voice;

// One object serves as both log and clock. Time stands still unless a test moves now, so the
// detector's time-dependent behaviour does not vary with the speed of the machine.
class PlatformLog : public Testing::CapturingLogContext, public MillisecondClock
{
public:
    PlatformLog() { mLogger.SetGlobalLevel(4); }
    U32 GetClockMilliseconds() noexcept override { return now; }
    U32 GetElapsedMilliseconds() const noexcept override { return now; }
    U32 now = 1000;
};

// The device list is shared by all tests, so it is emptied before and after each one; a leftover
// device could become the first and change what "Default" picks.
class PlatformAudioTest : public Vorn::Testing::LeakChecked
{
protected:
    void SetUp() override { pv::fResetDevices(); }
    void TearDown() override { pv::fResetDevices(); }
};

// Writes the low byte first, the order in which Process puts a sample together. The cast to U16
// makes the shift of negative values plain: -300 is 0xFED4 and gives D4, FE.
std::vector<U8> Pcm(const std::vector<S16>& samples)
{
    std::vector<U8> bytes(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i)
    {
        bytes[2 * i] = U8(U16(samples[i]) & 0xFF);
        bytes[2 * i + 1] = U8(U16(samples[i]) >> 8);
    }
    return bytes;
}

// A 440 Hz sine whose offset carries the phase from one buffer to the next. 1600 samples at 44100
// Hz hold about 15.96 cycles, so buffers that all began at zero would not join smoothly.
std::vector<S16> Tone(U32 count, U32 rate, double amplitude, U32 offset = 0)
{
    std::vector<S16> samples(count);
    for (U32 i = 0; i < count; ++i)
        samples[i] = S16(amplitude * std::sin(2 * M_PI * 440 * double(i + offset) / rate));
    return samples;
}

TEST_F(PlatformAudioTest, AMicrophoneIsChosenByItsWholeNameOrAsTheDefault)
{
    pv::fAddCaptureDevice("USB Mic", {});
    pv::fAddCaptureDevice("Headset Microphone", {});
    struct Case
    {
        const char* requested;
        const char* used;
    };
    // The requested text must contain the device's name, not the other way round: "Headset
    // Microphone (2)" finds its device, while the shorter "Headset" finds none.
    const Case cases[] = {
        {"Default", "USB Mic"},
        {"Headset Microphone (2)", "Headset Microphone"},
        {"Headset", ""},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        PlatformLog log;
        AudioCommon_Platform common;
        AudioCapture_Platform capture(&common, 1, c.requested, log);
        // Init succeeds and registers the capture even in the cases without a device; only
        // IsInitialised and the startup message differ.
        ASSERT_FALSE(capture.Init(&log, {}).HasFailed()) << c.requested;
        EXPECT_EQ(capture.GetDeviceInUse(), c.used) << c.requested;
        EXPECT_EQ(capture.IsInitialised(), *c.used != 0) << c.requested;
        EXPECT_EQ(common.GetCaptureDevice(1), &capture);
        capture.Startup();
        if (!*c.used)
        {
            EXPECT_TRUE(log.Contains("VoiceChatRecord: Cannot start, no input device initialized.")) << c.requested;
        }
        capture.Free();
        EXPECT_EQ(common.GetCaptureDevice(1), nullptr);
    }
}

// The hooks guard themselves too, for a caller that reaches them past the life cycle's flags.
class HookedCapture : public AudioCapture_Platform
{
public:
    using AudioCapture_Platform::AudioCapture_Platform;
    using AudioCapture_Platform::OnShutdown;
    using AudioCapture_Platform::OnStartup;
};

TEST_F(PlatformAudioTest, CapturedBuffersAreGainedResampledAndGatedIntoTheRing)
{
    // 44100 Hz differs from the 8000 Hz the ring holds, which sends every buffer through the
    // resampler.
    pv::fAddCaptureDevice("Mic", {44100, 16, 1});
    PlatformLog log;
    AudioCommon_Platform common;
    HookedCapture capture(&common, 0, "Default", log);
    ASSERT_FALSE(capture.Init(&log, {}).HasFailed());
    ASSERT_FALSE(capture.Startup().HasFailed());
    // Calls the hook directly to reach its own check for a capture that already runs.
    capture.OnStartup();
    EXPECT_TRUE(log.Contains("[VoiceChatRecord] Warning, already running."));

    // The same input straight through the library's resampler.
    int error = 0;
    // Must match the capture's channel count, rates and quality, as the samples are compared for
    // exact equality.
    SpeexResamplerState* reference = speex_resampler_init(1, 44100, 8000, 10, &error);
    ASSERT_NE(reference, nullptr);
    std::vector<S16> expected;
    U32 offset = 0;
    // 40 quiet buffers fill the detector's history and never talk; then loud ones do.
    for (U32 i = 0; i < 46; ++i)
    {
        const std::vector<S16> input = Tone(1600, 44100, i < 40 ? 20.0 : 12000.0, offset);
        offset += 1600;
        pv::fFeedCapture("Mic", Pcm(input));
        // Delivery need not be finished when the feed returns; without this wait IsTalking could
        // still describe the buffer before.
        pv::fWaitCaptureIdle("Mic");
        spx_uint32_t in = 1600, out = 1600;
        S16 produced[1600];
        // The reference gets the quiet buffers too, because they shape the filter state in which
        // the loud ones start. Their output is not added to expected, since the gate must keep it
        // out of the ring.
        speex_resampler_process_int(reference, 0, input.data(), &in, produced, &out);
        if (i < 40)
            EXPECT_FALSE(capture.IsTalking()) << i;
        else
        {
            EXPECT_TRUE(capture.IsTalking()) << i;
            expected.insert(expected.end(), produced, produced + out);
        }
    }
    speex_resampler_destroy(reference);
    std::vector<S16> read(4800);
    // Six loud buffers give about 1740 samples, well under the 4800 asked for, so one read empties
    // the ring and the vector shrinks to what was really read.
    read.resize(capture.ReadSamples(read.data(), 4800));
    EXPECT_EQ(read, expected);
    capture.Shutdown();
    EXPECT_TRUE(log.Contains("[VoiceChatRecord] Stopped"));
    // Shutdown has already cleared mRunning, so this second stop takes the early return and logs
    // the warning.
    capture.OnShutdown();
    EXPECT_TRUE(log.Contains("[VoiceChatRecord] Warning, already stopped."));
    capture.Free();
}

TEST_F(PlatformAudioTest, LongBuffersAreCutAndGainScalesTheSamples)
{
    pv::fAddCaptureDevice("Mic", {});
    PlatformLog log;
    // Without an audio system there is nothing to register with, and Init and Free skip that step.
    AudioCapture_Platform capture(nullptr, 0, "Mic", log);
    capture.Init(&log, {});
    capture.Startup();
    // Forty faint buffers give the detector a quiet history. They must leave nothing in the ring,
    // or the read below would return more than 1600.
    for (U32 i = 0; i < 40; ++i)
        pv::fFeedCapture("Mic", Pcm(std::vector<S16>(160, 10)));
    // 4000 bytes: only the first 1600 samples are taken.
    pv::fFeedCapture("Mic", Pcm(std::vector<S16>(2000, 1000)));
    pv::fWaitCaptureIdle("Mic");
    EXPECT_EQ(capture.ReadSamples(std::vector<S16>(4800).data(), 4800), 1600u);

    struct Gain
    {
        U8 level;
        U8 stored;
        float gain;
        S16 sample; // what 1000 becomes
    };
    // Level 200 is stored as 10, which shows the clamp. Level 2 gives 2 / 5 = 0.4.
    const Gain gains[] = {{5, 5, 1.0f, 1000}, {0, 0, 0.0f, 0}, {2, 2, 0.4f, 400}, {200, 10, 2.0f, 2000}};
    for (const Gain& g : gains)
    {
        capture.SetGain(g.level);
        EXPECT_EQ(capture.GetGainLevel(), g.stored);
        EXPECT_FLOAT_EQ(capture.GetGain(), g.gain);
    }
    // The loop ended on the highest level, so the gain is set again before the buffer whose first
    // sample must be 1000 * 0.4 = 400.
    capture.SetGain(2);
    log.now += 100; // within the hang-over of the loud buffer: gated in
    pv::fFeedCapture("Mic", Pcm(std::vector<S16>(160, 1000)));
    pv::fWaitCaptureIdle("Mic");
    S16 out[160] = {};
    ASSERT_EQ(capture.ReadSamples(out, 160), 160u);
    EXPECT_EQ(out[0], 400);
    capture.Free();
}

// A source that never runs dry and repeats one value, so a mixed sample can be worked out by hand.
// The 5 given to the base is the chatter number expected in the gain message further down.
class SteadySource : public AudioDevice
{
public:
    SteadySource() : AudioDevice(nullptr, 5, false) {}
    U32 GetSamples(S16* destination, U32 capacity) noexcept override
    {
        const U32 n = count < capacity ? count : capacity;
        for (U32 i = 0; i < n; ++i)
            destination[i] = value;
        return n;
    }
    bool IsTalking() const noexcept override { return true; }
    U32 count = 160;
    S16 value = 1000;

protected:
    EResult OnInit(const AudioParams&) noexcept override { return EResult(EResult::Ok); }
    EResult OnStartup() noexcept override { return EResult(EResult::Ok); }
    EResult OnShutdown() noexcept override { return EResult(EResult::Ok); }
    EResult OnFree() noexcept override { return EResult(EResult::Ok); }
};

TEST_F(PlatformAudioTest, ASpeakerIsChosenByNameAndItsVolumeFollowsTheLevel)
{
    pv::fAddPlaybackDevice("Speakers", "{speakers}");
    pv::fAddPlaybackDevice("Headset Earphone", "{headset}");
    struct Case
    {
        const char* requested;
        const char* endpoint; // null: none chosen
    };
    // A speaker is matched by the same rule as a microphone, but finding none makes Init fail.
    const Case cases[] = {
        {"Default", "{speakers}"},
        {"Headset Earphone (USB)", "{headset}"},
        {"Earphone", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases)
    {
        PlatformLog log;
        AudioPlayback_Platform playback(nullptr, 0, c.requested);
        const bool ok = !playback.Init(&log, {}).HasFailed();
        EXPECT_EQ(ok, c.endpoint != nullptr) << c.requested;
        if (ok)
        {
            EXPECT_STREQ(playback.GetOutputEndpointId(), c.endpoint);
        }
        else
        {
            EXPECT_TRUE(log.Contains("[VoiceChatPlayback] Failed to find device:")) << c.requested;
        }
        playback.Free();
    }

    PlatformLog log;
    AudioPlayback_Platform playback(nullptr, 0, "Default");
    ASSERT_FALSE(playback.Init(&log, {}).HasFailed());
    // Init itself sets level 5, so a fresh stream plays at 1.0 before any call from outside.
    EXPECT_FLOAT_EQ(pv::fGetVolume(playback.GetStream()), 1.0f);
    // Covers both slopes and the clamp: 3 gives 3 / 5, 6 is the first step above 1.0, and 200 ends
    // at the same 80.0 as level 80.
    const std::pair<U8, float> volumes[] = {{0, 0.0f}, {5, 1.0f}, {6, 1.0f + 79.0f / 75.0f}, {3, 0.6f}, {80, 80.0f}, {200, 80.0f}};
    for (const auto& [level, volume] : volumes)
    {
        playback.SetPlaybackVolume(level);
        EXPECT_FLOAT_EQ(pv::fGetVolume(playback.GetStream()), volume) << int(level);
    }
    playback.Free();
}

TEST_F(PlatformAudioTest, EndpointsComeAndGoThroughTheAudioSystem)
{
    pv::fAddPlaybackDevice("Headset", "{headset}");
    pv::fSetEndpointPresent("{headset}", false);
    PlatformLog log;
    AudioCommon_Platform common;
    // The audio system is initialised first because it does the listening; the playback device
    // learns of changes by being registered with it.
    ASSERT_FALSE(common.Init(&log, {}).HasFailed());
    EXPECT_FALSE(common.IsHeadSetPresent("{headset}"));
    EXPECT_TRUE(common.IsHeadSetPresent("{never named}"));
    AudioPlayback_Platform playback(&common, 2, "Headset");
    // Unplugged at start: initialised all the same, but absent.
    ASSERT_FALSE(playback.Init(&log, {}).HasFailed());
    EXPECT_FALSE(playback.IsDevicePresent());
    // Nothing is called on the playback itself: the notice goes to the audio system, which passes
    // it on to the registered device.
    pv::fSetEndpointPresent("{headset}", true);
    EXPECT_TRUE(playback.IsDevicePresent());
    pv::fSetEndpointPresent("{headset}", false);
    EXPECT_FALSE(playback.IsDevicePresent());
    playback.Free();
    common.Free();
    // No longer listening: the device's flag stays.
    pv::fSetEndpointPresent("{headset}", true);
    EXPECT_FALSE(playback.IsDevicePresent());
}

TEST_F(PlatformAudioTest, EachSourcePlaysOnItsOwnVoiceAtItsGainWithAtMost64BuffersOut)
{
    pv::fAddPlaybackDevice("Speakers", "{speakers}");
    PlatformLog log;
    AudioPlayback_Platform playback(nullptr, 0, "Default");
    ASSERT_FALSE(playback.Init(&log, {}).HasFailed());
    SteadySource a, b;
    b.value = -300;
    playback.EnablePlayback(&a, true, 0.5f);
    // Enabling a source again neither adds a second playable nor changes its gain: the count stays
    // at two, and the mix below still has a at 0.5.
    playback.EnablePlayback(&a, true, 1.0f);
    playback.EnablePlayback(&b, true, 1.0f);
    EXPECT_EQ(playback.GetPlayableCount(), 2u);
    playback.Update();
    EXPECT_EQ(playback.GetBuffersInUse(), 2u);
    // Advances 200 samples although each voice has only 160 queued. Both buffers therefore end and
    // return, and the last 40 samples are silence.
    pv::fAdvancePlayback(playback.GetStream(), 200);
    const std::vector<S16> played = pv::fTakePlayed(playback.GetStream());
    ASSERT_EQ(played.size(), 200u);
    // Source a adds 1000 * 0.5 = 500 and b adds -300 * 1.0, so the mix is 200.
    EXPECT_EQ(played[0], 500 - 300);
    EXPECT_EQ(played[159], 200);
    EXPECT_EQ(played[160], 0); // nothing queued after the first buffers
    EXPECT_EQ(playback.GetBuffersInUse(), 0u);

    // Without the speaker playing, buffers pile up to 64 and new samples are dropped.
    playback.EnablePlayback(&b, false, 1.0f);
    // With b disabled, each update queues one buffer of a. The first 64 fill the limit and the
    // last 6 only drop what they read.
    for (U32 i = 0; i < 70; ++i)
        playback.Update();
    EXPECT_EQ(playback.GetBuffersInUse(), 64u);
    playback.SetRelationGain(&a, 2.0f);
    EXPECT_TRUE(log.Contains("AudioPlayback::SetRelationGain - Audio device of a chatter 5 volume set to 2"));
    // Disabling hands every queued buffer back.
    playback.EnablePlayback(&a, false, 1.0f);
    // Destroying the voice ends its 64 queued buffers, and each one lowers the count through the
    // buffer-end callback.
    EXPECT_EQ(playback.GetBuffersInUse(), 0u);
    playback.Free();
}
} // namespace
} // namespace nimbral::sonvel::voice
