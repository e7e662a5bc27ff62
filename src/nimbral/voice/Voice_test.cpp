#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/testing/CapturingLogContext.hpp"
#include "nimbral/voice/VoiceActivityDetector.hpp"
#include "nimbral/voice/VoiceMessageQueue.hpp"
#include "nimbral/voice/VoiceRing.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace nimbral::sonvel::voice
{
namespace
{
class ManualClock : public MillisecondClock
{
public:
    U32 GetElapsedMilliseconds() const noexcept override { return now; }
    U32 now = 1000;
};

TEST(VoiceRingTest, FullRingRefusesAndWritesWrapAroundTheEnd)
{
    VoiceByteRing ring;
    std::vector<U8> bytes(421, 7);
    EXPECT_EQ(ring.Write(bytes.data(), 421), 420u);
    EXPECT_EQ(ring.Write(bytes.data(), 1), 0u);
    EXPECT_EQ(ring.GetRefusedWrites(), 1u);
    EXPECT_EQ(ring.Write(bytes.data(), 0), 0u);
    EXPECT_EQ(ring.GetRefusedWrites(), 1u);

    // A write from position 410: 10 bytes at the end, 5 at the start, read back in order; also with
    // the free-running counts about to wrap at 2^32.
    for (U32 start : {0u, 0xFFFFFFFFu - 409u})
    {
        VoiceByteRing wrap;
        wrap.SetCountsForTest(start);
        std::vector<U8> filler(410), out(410);
        wrap.Write(filler.data(), 410);
        wrap.Read(out.data(), 410);
        const U8 data[15] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        EXPECT_EQ(wrap.Write(data, 15), 15u);
        U8 back[15] = {};
        EXPECT_EQ(wrap.Read(back, 15), 15u);
        EXPECT_EQ(std::vector<U8>(back, back + 15), std::vector<U8>(data, data + 15));
        EXPECT_EQ(wrap.GetFill(), 0u);
    }
}

TEST(VoiceRingTest, TwoThreadsKeepEveryUnitInOrder)
{
    constexpr U32 TOTAL = 1000000;
    VoiceSampleRing samples;
    VoiceByteRing bytes;
    std::thread writer(
        [&]
        {
            U32 sentSamples = 0, sentBytes = 0;
            while (sentSamples < TOTAL || sentBytes < TOTAL)
            {
                const S16 s = S16(sentSamples);
                const U8 b = U8(sentBytes);
                if (sentSamples < TOTAL)
                    sentSamples += samples.Write(&s, 1);
                if (sentBytes < TOTAL)
                    sentBytes += bytes.Write(&b, 1);
            }
        });
    U32 gotSamples = 0, gotBytes = 0;
    bool ordered = true;
    while (gotSamples < TOTAL || gotBytes < TOTAL)
    {
        S16 s[64];
        U8 b[64];
        const U32 ns = samples.Read(s, 64);
        for (U32 i = 0; i < ns; ++i)
            ordered &= s[i] == S16(gotSamples + i);
        gotSamples += ns;
        const U32 nb = bytes.Read(b, 64);
        for (U32 i = 0; i < nb; ++i)
            ordered &= b[i] == U8(gotBytes + i);
        gotBytes += nb;
    }
    writer.join();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(samples.GetTotalWritten(), TOTAL);
}

TEST(VoiceMessageQueueTest, OverLimitPushClearsTheQueue)
{
    int released = 0;
    VoiceMessageQueue queue([](void*, void* count) noexcept { ++*static_cast<int*>(count); }, &released);
    std::vector<int> messages(258);
    for (U32 i = 0; i < 257; ++i)
        queue.VoiceMessageReceived(&messages[i]);
    EXPECT_EQ(queue.Count(), 257u);
    EXPECT_EQ(released, 0);
    queue.VoiceMessageReceived(&messages[257]);
    EXPECT_EQ(queue.Count(), 1u);
    EXPECT_EQ(released, 257);
    EXPECT_EQ(queue.Pop(), &messages[257]);
}

TEST(VoiceActivityDetectorTest, HistoryThresholdAndHangover)
{
    ManualClock clock;
    const std::vector<S16> quiet(40, 10), loud(40, 1000), edge(40, 1500), above(40, 1501);
    VoiceActivityDetector below(clock), detector(clock);
    for (int i = 0; i < 40; ++i)
    {
        EXPECT_FALSE(detector.IsVoice(loud.data(), 40)) << i;
        below.IsVoice(loud.data(), 40);
    }
    // History mean 10^6; a block of energy E is speech when E > 2 * (0.9e6 + 0.1 E), that is
    // E > 1.8e6 / 0.8 = 2.25e6: amplitude 1500 (2.25e6) is not, 1501 is.
    EXPECT_FALSE(below.IsVoice(edge.data(), 40));
    clock.now += 2000;
    EXPECT_TRUE(detector.IsVoice(above.data(), 40));
    clock.now += 150;
    EXPECT_TRUE(detector.IsVoice(quiet.data(), 40));
    clock.now += 50;
    EXPECT_FALSE(detector.IsVoice(quiet.data(), 40));
}

} // namespace
} // namespace nimbral::sonvel::voice
