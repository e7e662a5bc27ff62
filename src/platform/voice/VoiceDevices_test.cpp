#include "platform/voice/VoiceDevices.hpp"

#include "support/TestTime.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

namespace Platform::Voice
{
namespace
{
// The machine's devices on SDL's disk driver: microphones read a file, speakers write one, so
// that what went through SDL can be checked sample by sample without sound hardware.
class SystemDevices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fResetDevices();
        if (!fSystemDevicesBuilt())
            GTEST_SKIP() << "built without SDL2";
        char pattern[] = "/tmp/gav_voice_disk_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        mDirectory = pattern;
        mInput = mDirectory / "in.raw";
        mOutput = mDirectory / "out.raw";
        ::setenv("SDL_DISKAUDIOFILEIN", mInput.c_str(), 1);
        ::setenv("SDL_DISKAUDIOFILE", mOutput.c_str(), 1);
    }

    void TearDown() override
    {
        fResetDevices();
        if (!mDirectory.empty())
        {
            std::error_code ignored;
            std::filesystem::remove_all(mDirectory, ignored);
        }
    }

    // Starts the disk driver's devices; the test is skipped where this SDL has no disk driver.
    void Start()
    {
        std::string error;
        if (!fAddSystemDevices("disk", error))
            GTEST_SKIP() << "SDL's disk audio driver does not start: " << error;
    }

    // Polls until `done` holds or the test's deadline passes.
    template <class Done>
    static bool WaitFor(Done done)
    {
        const auto until = TestSupport::fTestDeadline();
        while (!done())
        {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    std::filesystem::path mDirectory;
    std::filesystem::path mInput;
    std::filesystem::path mOutput;
};

struct Captured
{
    std::mutex lock;
    std::vector<std::uint8_t> bytes;
    std::size_t buffers = 0;
};

void OnCaptured(void* context, const std::uint8_t* data, std::size_t bytes)
{
    auto* captured = static_cast<Captured*>(context);
    std::lock_guard guard(captured->lock);
    captured->bytes.insert(captured->bytes.end(), data, data + bytes);
    ++captured->buffers;
}

struct Ended
{
    std::mutex lock;
    std::vector<std::size_t> order;
};

void OnEnded(void* owner, void* bufferContext)
{
    auto* ended = static_cast<Ended*>(owner);
    std::lock_guard guard(ended->lock);
    ended->order.push_back(*static_cast<const std::size_t*>(bufferContext));
}

std::int16_t SampleAt(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    return std::int16_t(std::uint16_t(bytes[offset] | bytes[offset + 1] << 8));
}

// A test speaker mixes its voices' samples into 16 bits: sums past either end are held at it. A
// submit of nothing queues nothing.
TEST(TestSpeakers, MixedVoicesAreClampedToSixteenBits)
{
    fResetDevices();
    fAddPlaybackDevice("Test speaker", "test-endpoint");
    PlaybackStream* stream = fOpenPlayback(0, nullptr, nullptr);
    ASSERT_NE(stream, nullptr);
    const std::vector<std::int16_t> first = {30000, -30000, 100, 20000, 32767};
    const std::vector<std::int16_t> second = {30000, -30000, 100, -5000, 1};
    PlaybackVoice* a = fCreateVoice(stream);
    PlaybackVoice* b = fCreateVoice(stream);
    // No voice, no samples or none of them: nothing is queued.
    EXPECT_FALSE(fSubmit(nullptr, first.data(), first.size(), nullptr));
    EXPECT_FALSE(fSubmit(a, nullptr, first.size(), nullptr));
    EXPECT_FALSE(fSubmit(a, first.data(), 0, nullptr));
    EXPECT_EQ(fQueuedBuffers(a), 0u);
    ASSERT_TRUE(fSubmit(a, first.data(), first.size(), nullptr));
    ASSERT_TRUE(fSubmit(b, second.data(), second.size(), nullptr));
    fAdvancePlayback(stream, first.size());
    EXPECT_EQ(fTakePlayed(stream), (std::vector<std::int16_t>{32767, -32768, 200, 15000, 32767}));
    fDestroyVoice(a);
    fDestroyVoice(b);
    fClosePlayback(stream);
    fResetDevices();
}

TEST_F(SystemDevices, MicrophoneDeliversTheFileWholeAndInOrderThenSilence)
{
    // A numbered pattern of 4000 samples (never zero), 16-bit little-endian.
    constexpr std::size_t kSamples = 4000;
    {
        std::ofstream file(mInput, std::ios::binary);
        for (std::size_t i = 0; i < kSamples; ++i)
        {
            const std::uint16_t value = std::uint16_t(i + 1);
            file.put(char(value & 0xff)).put(char(value >> 8));
        }
    }
    Start();
    if (IsSkipped())
        return;
    const std::vector<std::string> names = fCaptureDeviceNames();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "Default");
    // Nothing fed to a machine's microphone reaches it, and waiting for it returns at once.
    fFeedCapture("Default", std::vector<std::uint8_t>(64, 0x7f));
    fWaitCaptureIdle("Default");

    Captured captured;
    CaptureStream* stream = fOpenCapture("Default", &OnCaptured, &captured);
    ASSERT_NE(stream, nullptr);
    const CaptureFormat format = fCaptureFormat(stream);
    EXPECT_EQ(format.bitsPerSample, 16);
    ASSERT_GE(format.channels, 1);
    const std::size_t frameBytes = 2u * format.channels;
    // Opened but not started: nothing arrives before the start (and nothing of the file is read
    // before it: the samples below begin with the file's first).
    {
        std::lock_guard guard(captured.lock);
        EXPECT_EQ(captured.buffers, 0u);
    }

    fStartCapture(stream);
    // The whole file and at least 500 samples of what follows it.
    const bool filled = WaitFor(
        [&]
        {
            std::lock_guard guard(captured.lock);
            return captured.bytes.size() >= (kSamples + 500) * frameBytes;
        });
    fStopCapture(stream);
    std::size_t buffersAtStop;
    {
        std::lock_guard guard(captured.lock);
        buffersAtStop = captured.buffers;
    }
    // The close ends the device's thread: whatever it delivered after the stop has arrived.
    fCloseCapture(stream);
    ASSERT_TRUE(filled);
    EXPECT_EQ(captured.buffers, buffersAtStop) << "a buffer arrived after the stop";

    // Sample i is i + 1 with no gap or repeat, then silence once the file is read.
    const std::size_t frames = captured.bytes.size() / frameBytes;
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < frames; ++i)
    {
        const std::int16_t expected = i < kSamples ? std::int16_t(i + 1) : std::int16_t(0);
        if (SampleAt(captured.bytes, i * frameBytes) != expected && wrong++ == 0)
            ADD_FAILURE() << "sample " << i << " is " << SampleAt(captured.bytes, i * frameBytes) << ", not "
                          << expected;
    }
    EXPECT_EQ(wrong, 0u);
}

TEST_F(SystemDevices, SpeakerPlaysQueuedBuffersWithoutGapsOnItsOwnClock)
{
    Start();
    if (IsSkipped())
        return;
    const std::vector<PlaybackDeviceInfo> devices = fPlaybackDevices();
    ASSERT_FALSE(devices.empty());
    EXPECT_EQ(devices.front().displayName, "Default");
    EXPECT_EQ(devices.front().endpointId, "Default");

    // Eight 20 ms buffers numbering the samples 1 to 1280 across them.
    constexpr std::size_t kBuffers = 8;
    constexpr std::size_t kPerBuffer = 160;
    std::vector<std::int16_t> samples(kBuffers * kPerBuffer);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::int16_t(i + 1);
    std::size_t contexts[kBuffers];
    // The device plays from the moment the stream opens, and the buffers go in one at a time: a
    // test thread that loses its processor between two submits lets the device play out what is
    // queued and then silence, as a device does when data comes late. The mixer takes a buffer
    // from the queue under the lock a submit takes, so a buffer still queued after the next one's
    // submit was still playing then: silence between the two is the mixer's gap. Where it was
    // gone, silence may come between them, and only there.
    bool mayPause[kBuffers] = {};
    Ended ended;
    PlaybackStream* stream = fOpenPlayback(0, &OnEnded, &ended);
    ASSERT_NE(stream, nullptr);
    PlaybackVoice* voice = fCreateVoice(stream);
    ASSERT_NE(voice, nullptr);
    for (std::size_t b = 0; b < kBuffers; ++b)
    {
        contexts[b] = b;
        ASSERT_TRUE(fSubmit(voice, samples.data() + b * kPerBuffer, kPerBuffer, &contexts[b]));
        mayPause[b] = b > 0 && fQueuedBuffers(voice) < 2;
    }
    const bool played = WaitFor(
        [&]
        {
            std::lock_guard guard(ended.lock);
            return ended.order.size() == kBuffers;
        });
    // The machine's speaker keeps its own clock: the test clock and the played list are not its.
    fAdvancePlayback(stream, 160);
    EXPECT_TRUE(fTakePlayed(stream).empty());
    fDestroyVoice(voice);
    fClosePlayback(stream);
    ASSERT_TRUE(played);
    EXPECT_EQ(ended.order, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7}));

    // What SDL wrote: silence until the first buffer, then each buffer's samples unbroken, with
    // silence between two only where the first was played out before the second came, then
    // silence. No sample of the pattern is 0.
    std::ifstream file(mOutput, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                          std::istreambuf_iterator<char>()};
    const std::size_t frames = bytes.size() / 2;
    std::size_t at = 0;
    std::size_t wrong = 0;
    for (std::size_t b = 0; b < kBuffers; ++b)
    {
        if (b == 0 || mayPause[b])
            while (at < frames && SampleAt(bytes, at * 2) == 0)
                ++at;
        ASSERT_GE(frames - at, kPerBuffer) << "buffer " << b << " did not reach the file whole";
        for (std::size_t i = 0; i < kPerBuffer; ++i, ++at)
        {
            const std::int16_t expected = samples[b * kPerBuffer + i];
            if (SampleAt(bytes, at * 2) != expected && wrong++ == 0)
                ADD_FAILURE() << "played sample " << i << " of buffer " << b << " is "
                              << SampleAt(bytes, at * 2) << ", not " << expected
                              << (b > 0 && !mayPause[b] && i == 0 ? " (the buffer before it was still queued)"
                                                                  : "");
        }
    }
    for (; at < frames; ++at)
        if (SampleAt(bytes, at * 2) != 0 && wrong++ == 0)
            ADD_FAILURE() << "sample " << at << " after the last buffer is " << SampleAt(bytes, at * 2);
    EXPECT_EQ(wrong, 0u);
}
} // namespace
} // namespace Platform::Voice
