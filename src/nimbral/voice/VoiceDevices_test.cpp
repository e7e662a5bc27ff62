#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/testing/CapturingLogContext.hpp"
#include "nimbral/voice/NullAudioCodec.hpp"
#include "nimbral/voice/VoiceEngineFactoryBase.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nimbral::sonvel::voice
{
namespace
{
class DeviceLog : public Testing::CapturingLogContext, public MillisecondClock
{
public:
    DeviceLog() { mLogger.SetGlobalLevel(4); }
    U32 GetClockMilliseconds() noexcept override { return now; }
    U32 GetElapsedMilliseconds() const noexcept override { return now; }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const Captured& line : mLines)
            texts.push_back(line.text);
        return texts;
    }
    U32 now = 1000;
};

class TestCommon : public AudioCommon
{
public:
    U32 GetVoicePacketSize() const noexcept override { return 22; }
    U32 GetBytesPerSample() const noexcept override { return 2; }
    int inits = 0, updates = 0;
    bool failInit = false;

protected:
    EResult OnInit(const AudioParams&) noexcept override
    {
        ++inits;
        return EResult(failInit ? EResult::Failed : EResult::Ok);
    }
    EResult OnStartup() noexcept override { return EResult(EResult::Ok); }
    EResult OnUpdate() noexcept override
    {
        ++updates;
        return EResult(EResult::Ok);
    }
    EResult OnShutdown() noexcept override { return EResult(EResult::Ok); }
    EResult OnFree() noexcept override { return EResult(EResult::Ok); }
};

// A playback device on a named endpoint, whose presence the audio system's notices set.
class EndpointPlayback : public AudioPlaybackTest
{
public:
    explicit EndpointPlayback(const char* id) : id(id) {}
    const char* GetOutputEndpointId() const noexcept override { return id; }
    void SetDevicePresent(bool value) noexcept override { present = value; }
    bool IsDevicePresent() const noexcept override { return present; }
    const char* id;
    bool present = true;
};

class VoiceDevicesTest : public Vorn::Testing::LeakChecked
{
};

TEST_F(VoiceDevicesTest, LifeCyclesGuardTheirHooks)
{
    DeviceLog log;
    TestCommon common;
    // The audio system will not start before Init, nor update before both.
    EXPECT_TRUE(common.Startup().HasFailed());
    EXPECT_TRUE(common.Update().HasFailed());
    EXPECT_EQ(common.Free().GetCode(), EResult::Ok);
    common.failInit = true;
    EXPECT_TRUE(common.Init(&log, {}).HasFailed());
    EXPECT_EQ(common.GetLog(), &log); // kept after a failed Init
    common.failInit = false;
    EXPECT_FALSE(common.Init(&log, {}).HasFailed());
    EXPECT_FALSE(common.Init(&log, {}).HasFailed());
    EXPECT_EQ(common.inits, 2);
    EXPECT_TRUE(common.Update().HasFailed());
    EXPECT_FALSE(common.Startup().HasFailed());
    EXPECT_FALSE(common.Update().HasFailed());
    EXPECT_EQ(common.updates, 1);
    common.Shutdown();
    common.Shutdown();
    common.Free();
    EXPECT_EQ(common.GetLog(), nullptr);
    EXPECT_EQ(log.Count("AudioCommon::Init()"), 2u);
    EXPECT_EQ(log.Count("AudioCommon::Shutdown()"), 1u);

    // A capture device's Startup runs its hook without Init; once initialised it logs its
    // running line too.
    AudioCaptureTest bare(log);
    EXPECT_FALSE(bare.Startup().HasFailed());
    EXPECT_TRUE(bare.HasStarted());
    AudioCaptureTest capture(log);
    capture.Init(&log, {});
    capture.Startup();
    EXPECT_TRUE(log.Contains("AudioCapture::Startup() running"));
}

TEST_F(VoiceDevicesTest, RegistrationAndEndpointNoticesReachTheLowestMatchingPlayback)
{
    DeviceLog log;
    TestCommon common;
    common.Init(&log, {});
    EndpointPlayback a("{headset}"), b("{headset}"), c("{speakers}");
    AudioCaptureTest capture(log);
    for (S32 bad : {-1, 4})
    {
        EXPECT_FALSE(common.RegisterCaptureDevice(bad, &capture));
        EXPECT_FALSE(common.RegisterPlaybackDevice(bad, &a));
        EXPECT_FALSE(common.UnregisterPlaybackDevice(bad, &a));
    }
    EXPECT_TRUE(common.RegisterPlaybackDevice(2, &b));
    EXPECT_TRUE(common.RegisterPlaybackDevice(1, &a));
    EXPECT_TRUE(common.RegisterPlaybackDevice(3, &c));
    common.OnEndpointStateChanged("{headset}", false);
    EXPECT_FALSE(a.present);
    EXPECT_TRUE(b.present);
    common.OnEndpointStateChanged("{unknown}", false);
    common.OnEndpointStateChanged("", false);
    EXPECT_TRUE(c.present);
    // Unregistration empties the slot whatever device it names.
    EXPECT_TRUE(common.UnregisterPlaybackDevice(1, &c));
    EXPECT_EQ(common.GetPlaybackDevice(1), nullptr);
    common.OnEndpointStateChanged("{headset}", false);
    EXPECT_FALSE(b.present);
    common.Free();
}

class FailingCapture : public AudioCaptureTest
{
public:
    using AudioCaptureTest::AudioCaptureTest;
    int startups = 0, shutdowns = 0;
    bool fail = false;

protected:
    EResult OnStartup() noexcept override
    {
        ++startups;
        return EResult(fail ? EResult::Failed : EResult::Ok);
    }
    EResult OnShutdown() noexcept override
    {
        ++shutdowns;
        return EResult(EResult::Ok);
    }
};

TEST_F(VoiceDevicesTest, ACaptureRunsEachHookOnceAndAFailedStartLeavesItStopped)
{
    DeviceLog clock;
    FailingCapture capture(clock);
    capture.fail = true;
    EXPECT_TRUE(capture.Init(nullptr, {}).GetCode() == EResult::Ok);
    EXPECT_TRUE(capture.Startup().HasFailed());
    EXPECT_FALSE(capture.HasStarted());
    capture.Shutdown();
    EXPECT_EQ(capture.shutdowns, 0);
    capture.fail = false;
    capture.Startup();
    capture.Startup();
    EXPECT_EQ(capture.startups, 2);
    capture.Shutdown();
    capture.Shutdown();
    EXPECT_EQ(capture.shutdowns, 1);
    EXPECT_FALSE(capture.Free().HasFailed());
    EXPECT_FALSE(capture.HasInitialised());
}

// Also where the first frame falls due past the clock's wrap (from 64 ms before it).
TEST_F(VoiceDevicesTest, TheTestCaptureDeliversANumberedFrameEvery80Ms)
{
    for (const U32 start : {1000u, 0xFFFFFFC0u})
    {
        DeviceLog clock;
        clock.now = start;
        AudioCaptureTest capture(clock);
        capture.Init(nullptr, {});
        S16 frame[40] = {};
        EXPECT_EQ(capture.ReadSamples(frame, 40), 0u) << start;
        clock.now += 80;
        EXPECT_EQ(capture.ReadSamples(frame, 40), 0u) << start << ": due only after its period";
        clock.now += 1;
        EXPECT_EQ(capture.ReadSamples(frame, 40), 40u) << start;
        EXPECT_EQ(frame[39], 25);
        // After a pause of three periods, one frame per read until caught up.
        clock.now += 240;
        U32 frames = 0;
        while (capture.ReadSamples(frame, 40) == 40)
            ++frames;
        EXPECT_EQ(frames, 3u);
        EXPECT_EQ(frame[0], 28);
        // Too small a destination takes the frame away all the same.
        clock.now += 80;
        EXPECT_EQ(capture.ReadSamples(frame, 39), 0u);
        EXPECT_EQ(capture.ReadSamples(frame, 40), 0u);
        // The pattern runs to 100 and starts again at 25.
        for (U32 i = 0; i < 71; ++i)
        {
            clock.now += 81;
            capture.ReadSamples(frame, 40);
        }
        EXPECT_EQ(frame[0], 100);
        clock.now += 81;
        capture.ReadSamples(frame, 40);
        EXPECT_EQ(frame[0], 25);
    }
}

// A source that hands the checker whatever the test puts in front of it.
class ScriptedSource : public AudioDevice
{
public:
    ScriptedSource() : AudioDevice(nullptr, 9, false) {}
    U32 GetSamples(S16* destination, U32 capacity) noexcept override
    {
        const U32 n = U32(next.size()) < capacity ? U32(next.size()) : capacity;
        std::copy(next.begin(), next.begin() + n, destination);
        next.clear();
        return n;
    }
    bool IsTalking() const noexcept override { return false; }
    std::vector<S16> next;

protected:
    EResult OnInit(const AudioParams&) noexcept override { return EResult(EResult::Ok); }
    EResult OnStartup() noexcept override { return EResult(EResult::Ok); }
    EResult OnShutdown() noexcept override { return EResult(EResult::Ok); }
    EResult OnFree() noexcept override { return EResult(EResult::Ok); }
};

TEST_F(VoiceDevicesTest, TheTestPlaybackMarksEachReadOfThePattern)
{
    DeviceLog log;
    AudioPlaybackTest playback;
    playback.Init(&log, {});
    ScriptedSource source;
    playback.EnablePlayback(&source, true, 1.0f);
    playback.EnablePlayback(&source, true, 1.0f);
    EXPECT_EQ(playback.GetPlayableCount(), 1u);
    struct Step
    {
        std::vector<S16> samples;
        const char* entry;
    };
    std::vector<S16> bent(40, 28);
    bent[7] = 3;
    const Step steps[] = {
        {std::vector<S16>(40, 25), "|25(25)   "},
        {std::vector<S16>(40, 26), "|26(26)   "},
        {std::vector<S16>(40, 28), "|28(27) D "}, // 27 dropped: expect 29 next
        {std::vector<S16>(40, 29), "|29(29)   "},
        {std::vector<S16>(40, 0), "|0(30)   M"},
        {std::vector<S16>(40, 29), "|29(30) O "},
        {bent, "|28(30) OC"},
    };
    std::string expected;
    for (const Step& step : steps)
    {
        source.next = step.samples;
        playback.Update();
        expected += step.entry;
    }
    const AudioPlaybackTest::Checker* checker = playback.GetChecker(&source);
    ASSERT_NE(checker, nullptr);
    EXPECT_EQ(std::string(checker->line.CStr()), expected);
    EXPECT_EQ(checker->dropped, 1u);
    EXPECT_EQ(checker->missing, 1u);
    EXPECT_EQ(checker->outOfOrder, 2u);
    EXPECT_EQ(checker->corruption, 1u);
    // Six reads of a frame (and one with none), kept as the voice's totals too.
    EXPECT_EQ(checker->heardTotal, 6u);
    EXPECT_EQ(checker->corruptionTotal + checker->outOfOrderTotal + checker->missingTotal + checker->droppedTotal,
              5u);
    // The 101st entry writes the report and starts a fresh line.
    for (U32 i = checker->entries; i < 101; ++i)
    {
        source.next.assign(40, S16(checker->expected));
        playback.Update();
    }
    EXPECT_EQ(checker->entries, 0u);
    EXPECT_TRUE(log.Contains("AudioPlaybackTest corruption(1) outOfOrder(2) missing(1) dropped(1)"));
    playback.SetRelationGain(nullptr, 0.5f);
    EXPECT_TRUE(log.Contains("AudioPlayback::SetRelationGain - Audio device of a chatter 0 is not in playables."));
    playback.Free();
    EXPECT_EQ(playback.GetPlayableCount(), 0u);
    // The voice's end sums up all of it: 6 and 94 more reads of the pattern, the faults of the
    // first seven.
    EXPECT_TRUE(log.Contains("AudioPlaybackTest: a voice's playback ends: 100 reads of the pattern heard; "
                             "corruption(1) outOfOrder(2) missing(1) dropped(1)"));
}

std::vector<U8> DevicePackets(std::initializer_list<U8> ids, U8 controller = 0)
{
    std::vector<U8> bytes;
    for (U8 id : ids)
    {
        bytes.push_back(controller);
        bytes.push_back(id);
        for (U32 i = 0; i < 20; ++i)
            bytes.push_back(U8(id + i));
    }
    return bytes;
}

TEST_F(VoiceDevicesTest, ARemoteDeviceTakesWholePacketsAndTalksAfterFiveQuickArrivals)
{
    DeviceLog log;
    TestCommon common;
    NullAudioDecode decoder;
    RemoteAudioDevice device(&common, 12, &decoder);
    ASSERT_FALSE(device.Init(&log, {}).HasFailed());
    // 45 bytes: wrong, cut to two packets; 21 bytes: cut to nothing and dropped.
    std::vector<U8> bytes = DevicePackets({1, 2, 3});
    EXPECT_TRUE(device.ReceivePacket(bytes.data(), 45));
    EXPECT_TRUE(log.Contains("RemoteAudioDevice::ReceivePacket packetSize(45) is wrong"));
    EXPECT_EQ(decoder.GetReorderBuffer().GetWriteIndex(), 2u);
    EXPECT_FALSE(device.ReceivePacket(bytes.data(), 21));
    EXPECT_TRUE(log.Contains("RemoteAudioDevice::ReceivePacket packet dropped packetSize(0)"));

    // After a silence, six packets 20 ms apart: talking with the sixth.
    RemoteAudioDevice timed(&common, 13, &decoder);
    timed.Init(&log, {});
    log.now = 10000;
    const std::vector<U8> one = DevicePackets({9});
    for (int i = 1; i <= 6; ++i)
    {
        timed.ReceivePacket(one.data(), 22);
        EXPECT_EQ(timed.IsTalking(), i == 6) << i;
        log.now += 20;
    }
    log.now += 280;
    timed.ReceivePacket(one.data(), 22); // 300 ms after the last: the run stays
    EXPECT_TRUE(timed.IsTalking());
    log.now += 501;
    EXPECT_FALSE(timed.IsTalking());
    timed.ReceivePacket(one.data(), 22);
    EXPECT_FALSE(timed.IsTalking());

    // One frame decoded a pass; a capacity below it takes nothing.
    NullAudioDecode playing;
    RemoteAudioDevice player(&common, 14, &playing);
    player.Init(&log, {});
    const std::vector<U8> six = DevicePackets({1, 2, 3, 4, 5, 6});
    player.ReceivePacket(six.data(), U32(six.size()));
    player.UpdateDecode();
    S16 out[16];
    EXPECT_EQ(player.GetSamples(out, 9), 0u);
    ASSERT_EQ(player.GetSamples(out, 16), 10u);
    EXPECT_EQ(U8(out[0]), 1); // little-endian bytes of frame 1: 1, 2
    EXPECT_EQ(player.GetCounters().Get(0), 10u);
    EXPECT_EQ(player.GetCounters().Get(1), 120u);
    device.Free();
    timed.Free();
    player.Free();
}

// A platform with a microphone called "Mic" and any speaker.
class MicFactory : public VoiceEngineFactoryBase
{
public:
    using VoiceEngineFactoryBase::VoiceEngineFactoryBase;

protected:
    AudioCapture* CreateCaptureDevice(U32, const char* name) noexcept override
    {
        return name && std::string(name) == "Mic" ? NewObject<FailingCapture>(clock) : nullptr;
    }
    AudioPlayback* CreatePlaybackDevice(U32, const char*) noexcept override { return NewObject<AudioPlaybackTest>(); }
    DeviceLog clock;
};

TEST_F(VoiceDevicesTest, TheFactoryBuildsTestDevicesAndLoopbacksFromTheDeviceText)
{
    DeviceLog log;
    TestCommon common;
    VoiceEngineFactoryBase factory(&log, log, &common);
    VoiceDeviceTexts test;
    test.device = "Headset.LoopbackRaw.LoopbackCodec Test";
    LocalAudioDevice* local = factory.AcquireLocalAudioDevice(0, 7, test);
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->GetLoopbackType(), LoopbackType::Codec);
    EXPECT_NE(dynamic_cast<AudioCaptureTest*>(local->GetCapture()), nullptr);
    EXPECT_TRUE(log.Contains("VoiceEngineFactoryBase::AcquireLocalAudioDevice() ***TEST***."));
    EXPECT_TRUE(log.Contains("VoiceEngineFactoryBase::AcquireLocalAudioDevice() LoopbackRaw."));
    EXPECT_TRUE(log.Contains("VoiceEngineFactoryBase::AcquireLocalAudioDevice() LoopbackCodec."));
    // Refused: the slot in use, an index of 4, a chatter that has a device; a text that holds
    // "Test" without ending in it asks the platform, which has nothing here.
    EXPECT_EQ(factory.AcquireLocalAudioDevice(0, 8, test), nullptr);
    EXPECT_EQ(factory.AcquireLocalAudioDevice(4, 8, test), nullptr);
    EXPECT_EQ(factory.AcquireLocalAudioDevice(1, 7, test), nullptr);
    EXPECT_EQ(factory.AcquireRemoteAudioDevice(7, "Test"), nullptr);
    VoiceDeviceTexts other;
    other.device = "Test.LoopbackRaw";
    EXPECT_EQ(factory.AcquireLocalAudioDevice(1, 8, other), nullptr);
    RemoteAudioDevice* remote = factory.AcquireRemoteAudioDevice(20, "Test");
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(factory.GetRemoteAudioDevice(20), remote);
    ASSERT_FALSE(local->Init(&log, {}).HasFailed());
    local->Startup();
    EXPECT_EQ(factory.ReleaseLocalAudioDevice(0).GetCode(), EResult::Ok);
    EXPECT_EQ(factory.ReleaseLocalAudioDevice(0).GetCode(), EResult::Failed);
    EXPECT_EQ(factory.ReleaseRemoteAudioDevice(21).GetCode(), EResult::Failed);

    // Other texts take the platform's parts and the Speex codecs; a part it cannot make refuses
    // the device and leaves nothing behind.
    MicFactory platform(&log, log, &common);
    VoiceDeviceTexts speaker;
    speaker.capture = "Speaker";
    EXPECT_EQ(platform.AcquireLocalAudioDevice(1, 30, speaker), nullptr);
    VoiceDeviceTexts mic;
    mic.capture = "Mic";
    LocalAudioDevice* own = platform.AcquireLocalAudioDevice(3, 30, mic);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(dynamic_cast<FailingCapture*>(own->GetCapture()), nullptr);
    EXPECT_EQ(own->GetLoopbackType(), LoopbackType::None);
    // What is left is freed with the factories (the leak check).
}

// The test capture through a local device with the null codec: packets numbered from 1, at most
// ten a pass, and a Codec loopback that plays the pattern back through the whole path.
TEST_F(VoiceDevicesTest, ALocalDevicePacksFramesAndLoopsThemBack)
{
    DeviceLog log;
    TestCommon common;
    VoiceEngineFactoryBase factory(&log, log, &common);
    VoiceDeviceTexts texts;
    texts.device = ".LoopbackCodec Test";
    LocalAudioDevice* device = factory.AcquireLocalAudioDevice(2, 7, texts);
    ASSERT_NE(device, nullptr);
    ASSERT_FALSE(device->Init(&log, {}).HasFailed());
    ASSERT_FALSE(device->Startup().HasFailed());
    ASSERT_NE(device->GetLoopbackDevice(), nullptr);
    device->GetPlayback()->EnablePlayback(device, true, 1.0f);

    U8 buffer[220];
    std::vector<U32> sequence;
    // A pass with nothing queued still hands the loopback a packet of size 0.
    EXPECT_EQ(device->GetPackets(buffer, 220), 0u);
    // The voice thread's 20 ms passes; every fourth finds a 40-sample test frame, which the null
    // codec cuts into four 10-sample frames, played back one a pass.
    for (U32 pass = 0; pass < 300; ++pass)
    {
        log.now += 20;
        device->UpdateCapture();
        const U32 written = device->GetPackets(buffer, 220);
        ASSERT_EQ(written % 22, 0u);
        for (U32 at = 0; at < written; at += 22)
        {
            EXPECT_EQ(buffer[at], 2);
            sequence.push_back(buffer[at + 1]);
        }
        device->GetPlayback()->Update();
    }
    ASSERT_GT(sequence.size(), 256u); // the ids wrap from 255 to 0
    for (U32 i = 0; i < sequence.size(); ++i)
        EXPECT_EQ(sequence[i], (i + 1) % 256);
    const auto* checker = static_cast<AudioPlaybackTest*>(device->GetPlayback())->GetChecker(device);
    ASSERT_NE(checker, nullptr);
    EXPECT_EQ(checker->corruption, 0u) << checker->line.CStr();
    EXPECT_EQ(checker->outOfOrder, 0u);
    EXPECT_EQ(checker->missing, 0u);
    EXPECT_NE(checker->entries, 0u);
    EXPECT_EQ(device->GetCounters().Get(1), 20u * sequence.size());

    // Eleven queued frames: ten leave in one pass, the eleventh waits.
    for (U32 i = 0; i < 3; ++i)
    {
        log.now += 81;
        device->UpdateCapture();
    }
    EXPECT_EQ(device->GetPackets(buffer, 220), 220u);
    EXPECT_EQ(device->GetPackets(buffer, 220), 44u);
    factory.ReleaseLocalAudioDevice(2);
}
} // namespace
} // namespace nimbral::sonvel::voice
