/*
 * Applies settings events to the emulator and checks what then reaches a second loopback socket.
 * Send numbers its datagrams and passes them through the emulator, which wraps sender; Drain reads
 * receiver directly, so the indexes it returns show losses, copies and order. A datagram held back
 * goes out only after the test has moved the manual clock and then called Update. The corruption
 * test runs the other way, from receiver to the emulator's reading side.
 */
#include "nimbral/transport/UDPEmulator_Network.hpp"

#include "nimbral/testing/CapturingLogContext.hpp"
#include "nimbral/testing/PeerManagerHost.hpp"
#include "nimbral/transport/EmulatorEvents.hpp"

#include "vorn/startup/StartUp.hpp"
#include "vorn/system/CoreSystem.hpp"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace nimbral::sonvel
{
namespace
{
// An emulator in front of a socket on 127.0.0.2 that sends to a socket on 127.0.0.3, on a clock the
// test moves, with the shared generator seeded.
class UDPEmulatorTest : public ::testing::Test
{
protected:
    UDPEmulatorTest()
        : sender(nullptr, Socket::UDP), receiver(nullptr, Socket::UDP), emulator(&log, clock, 32)
    {
        // A fixed seed makes the random decisions repeat from run to run, which the tests with
        // partial probabilities or count ranges rely on. The vorn member must already be built
        // here, since it starts the library.
        Vorn::CoreSystem::GetRandom()->Seed(20240611);
        log.mLogger.SetGlobalLevel(3);
        for (Socket* socket : {&sender, &receiver})
            EXPECT_TRUE(socket->Open());
        // Port 0 lets the system pick a free port, so the tests need no fixed one; Send asks
        // receiver for the address it got.
        EXPECT_TRUE(sender.Bind(IpAddress("127.0.0.2", 0)));
        EXPECT_TRUE(receiver.Bind(IpAddress("127.0.0.3", 0)));
        emulator.SetInnerSocket(&sender);
    }

    // Sends count datagrams, each starting with its index.
    void Send(U32 count, U32 size = 16, U32 first = 0)
    {
        std::vector<U8> data(size, 0x11);
        for (U32 i = first; i < first + count; ++i)
        {
            // The index goes in low byte first, so size must be at least 2: index 300 becomes 44
            // and 1, and Drain rebuilds 44 + 256.
            data[0] = U8(i);
            data[1] = U8(i >> 8);
            // The full size is expected even for a datagram that the emulator drops or holds back:
            // the caller can't tell from the result.
            EXPECT_EQ(emulator.SendTo(receiver.GetIpAddress(), data.data(), S32(size)), S32(size));
        }
    }
    // The indexes of what arrived, in arrival order.
    std::vector<U32> Drain()
    {
        std::vector<U32> indexes;
        // Has room for the largest datagram sent here, 3001 bytes.
        U8 buffer[4000];
        for (;;)
        {
            bool readable = false;
            // With a timeout of 0 this only collects what has already arrived, and an empty socket
            // ends the loop instead of blocking the test.
            if (!receiver.Select(&readable, nullptr, nullptr, 0) || !readable)
                return indexes;
            IpAddress from;
            if (receiver.ReceiveFrom(from, buffer, sizeof(buffer)) > 1)
                indexes.push_back(U32(buffer[0]) | U32(buffer[1]) << 8);
        }
    }
    template <class T>
    void Apply(T event)
    {
        // The event is a copy, so a test can change one field of its own and apply it again.
        EXPECT_EQ(emulator.NetInvoke(event).GetCode(), EResult::Ok);
    }
    bool Logged(const char* start)
    {
        // Searching backwards from position 0 can only match at the start of the line, which makes
        // this a prefix test.
        for (const auto& line : log.mLines)
            if (line.text.rfind(start, 0) == 0)
                return true;
        return false;
    }

    // Members are built in this order and destroyed in reverse: the library starts before anything
    // uses it, and the emulator, which refers to the log, the clock and sender, goes first.
    Vorn::StartUp vorn;
    Testing::ManualClock clock{5000};
    Testing::CapturingLogContext log;
    Socket sender;
    Socket receiver;
    UDPEmulator_Network emulator;
};

TEST_F(UDPEmulatorTest, PresetsAndClampedProbabilities)
{
    emulator::inEvent::ApplyEmulatorPreset preset;
    preset.presetIndex = 1;
    Apply(preset);
    EXPECT_FLOAT_EQ(emulator.GetDropProbability(), 0.02f);
    EXPECT_FLOAT_EQ(emulator.GetDelayProbability(), 1.0f);
    EXPECT_EQ(emulator.GetDelayMin(), 50u);
    EXPECT_EQ(emulator.GetDelayRange(), 100u); // 50 to 149 ms
    EXPECT_FLOAT_EQ(emulator.GetDuplicateProbability(), 0.01f);
    EXPECT_EQ(emulator.GetDuplicateMinCount(), 1u);
    EXPECT_EQ(emulator.GetDuplicateCountRange(), 1u); // exactly one extra copy
    EXPECT_FLOAT_EQ(emulator.GetReorderProbability(), 0.01f);
    EXPECT_EQ(emulator.GetReorderMinDelay(), 25u);
    EXPECT_EQ(emulator.GetReorderDelayRange(), 25u);
    // One index on each side of the valid 0 to 2; the settings of preset 1 must survive both.
    for (S32 index : {3, -1})
    {
        preset.presetIndex = index;
        Apply(preset);
        EXPECT_FLOAT_EQ(emulator.GetDropProbability(), 0.02f);
    }

    emulator::inEvent::DropSendPacket drop;
    drop.probability = 1.5f;
    Apply(drop);
    // The preset left delay, duplication and reordering switched on. They are cleared one by one,
    // or the counts below would depend on them.
    emulator::inEvent::DelaySendPacket noDelay;
    Apply(noDelay);
    emulator::inEvent::DuplicateSendPacket noDuplicates;
    Apply(noDuplicates);
    emulator::inEvent::ReorderSendPacket noReorder;
    Apply(noReorder);
    EXPECT_FLOAT_EQ(emulator.GetDropProbability(), 1.0f);
    Send(20);
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(emulator.GetStatistics().droppedPackets, 20u);
    drop.probability = -0.5f;
    Apply(drop);
    EXPECT_FLOAT_EQ(emulator.GetDropProbability(), 0.0f);
    // The clock has not moved, so five arrivals also show that no delay is left from the preset.
    Send(5);
    EXPECT_EQ(Drain().size(), 5u);
}

TEST_F(UDPEmulatorTest, DuplicateCounts)
{
    emulator::inEvent::DuplicateSendPacket duplicate;
    duplicate.probability = 1.0f;
    // The maximum is exclusive: 1 to 3 gives one or two extra copies, so two or three arrivals of
    // each index.
    duplicate.minCount = 1;
    duplicate.maxCount = 3;
    Apply(duplicate);
    Send(50);
    std::map<U32, U32> copies;
    for (U32 index : Drain())
        ++copies[index];
    ASSERT_EQ(copies.size(), 50u);
    std::map<U32, U32> histogram;
    for (const auto& entry : copies)
        ++histogram[entry.second];
    // Must come before the lookups below, because operator[] adds a missing key and would change
    // the size.
    EXPECT_EQ(histogram.size(), 2u); // two and three copies both occur
    EXPECT_GT(histogram[2], 0u);
    EXPECT_GT(histogram[3], 0u);
    // An index that arrived twice had one extra copy, one that arrived three times had two.
    const U32 extraCopies = histogram[2] + 2 * histogram[3];
    EXPECT_EQ(emulator.GetStatistics().duplicatedPackets, extraCopies);

    duplicate.minCount = 3;
    duplicate.maxCount = 1; // no range: always 3 + 1
    Apply(duplicate);
    Send(10, 16, 100);
    copies.clear();
    for (U32 index : Drain())
        ++copies[index];
    for (U32 i = 100; i < 110; ++i)
        EXPECT_EQ(copies[i], 4u);
    EXPECT_EQ(emulator.GetStatistics().duplicatedPackets, extraCopies + 30u);
}

TEST_F(UDPEmulatorTest, AFullPoolDiscardsFromTheBufferBeingAppended)
{
    emulator::inEvent::DelaySendPacket delay;
    delay.probability = 1.0f;
    delay.minDelay = delay.maxDelay = 100;
    Apply(delay);
    log.mLines.clear();
    Send(33); // the 33rd pushes out the newest waiting one
    EXPECT_EQ(emulator.GetDelayedCount(), 32u);
    EXPECT_EQ(emulator.GetStatistics().droppedPackets, 1u);
    EXPECT_FALSE(Logged("Packet dropped."));
    EXPECT_TRUE(Drain().empty());
    clock.now += 100;
    emulator.Update();
    std::vector<U32> expected;
    // Indexes 0 to 32 were sent. When 32 came, the newest one waiting was 31, so that is the gap.
    for (U32 i = 0; i < 33; ++i)
        if (i != 31)
            expected.push_back(i);
    EXPECT_EQ(Drain(), expected);

    // With the oldest given up instead.
    delay.dropOldestWhenFull = true;
    Apply(delay);
    Send(33, 16, 200);
    clock.now += 100;
    emulator.Update();
    expected.clear();
    // Of 200 to 232 the oldest, 200, made room for the last.
    for (U32 i = 201; i < 233; ++i)
        expected.push_back(i);
    EXPECT_EQ(Drain(), expected);
}

TEST_F(UDPEmulatorTest, AFullOtherBufferLetsThePoolGrow)
{
    emulator::inEvent::ReorderSendPacket reorder;
    reorder.probability = 1.0f;
    reorder.minDelay = reorder.maxDelay = 30;
    Apply(reorder);
    emulator::inEvent::DelaySendPacket delay;
    delay.probability = 1.0f;
    delay.minDelay = delay.maxDelay = 100;
    Apply(delay);
    Send(32); // chosen for reordering, so never delayed
    EXPECT_EQ(emulator.GetReorderedCount(), 32u);
    EXPECT_EQ(emulator.GetDelayedCount(), 0u);
    reorder.probability = 0.0f;
    Apply(reorder);
    // The pool's 32 packets all wait in the reorder buffer, and the delay buffer has none of its
    // own to give up. The datagram is still held and nothing is dropped.
    Send(1, 16, 40);
    EXPECT_EQ(emulator.GetDelayedCount(), 1u);
    EXPECT_EQ(emulator.GetReorderedCount(), 32u);
    EXPECT_EQ(emulator.GetStatistics().droppedPackets, 0u);
    // Passes both the 30 ms and the 100 ms delay, so one Update empties both buffers.
    clock.now += 100;
    emulator.Update();
    EXPECT_EQ(Drain().size(), 33u);
}

TEST_F(UDPEmulatorTest, OversizedDatagramsBypassTheBuffers)
{
    emulator::inEvent::DelaySendPacket delay;
    delay.probability = 1.0f;
    delay.minDelay = delay.maxDelay = 100;
    Apply(delay);
    // The checks below go by position, so lines logged while applying the event must not come
    // first.
    log.mLines.clear();
    Send(1, 3001);
    EXPECT_EQ(Drain(), std::vector<U32>({0}));
    ASSERT_GE(log.mLines.size(), 2u);
    EXPECT_EQ(log.mLines[0].text, "Packet buffer size (3001) exceeded limit (3000)");
    EXPECT_EQ(log.mLines[1].text.rfind("Packet delayed. Old time (", 0), 0u);
}

// Delayed datagrams go out once their delay has passed, also where their release time lies past
// the clock's wrap and now does not (sent 64 ms before it with 100 ms of delay).
TEST_F(UDPEmulatorTest, DelayedDatagramsWaitTheirDelayAcrossTheClockWrap)
{
    emulator::inEvent::DelaySendPacket delay;
    delay.probability = 1.0f;
    delay.minDelay = delay.maxDelay = 100;
    Apply(delay);
    // This is 64 ms before the wrap, so the release time is 36. After 1 ms the clock reads
    // 0xFFFFFFC1, which a plain comparison would take as past 36; after 99 ms it reads 35.
    const U32 start = 0xFFFFFFC0u;
    clock.now = start;
    Send(2);
    for (const U32 elapsed : {1u, 99u})
    {
        clock.now = start + elapsed;
        emulator.Update();
        EXPECT_TRUE(Drain().empty()) << elapsed;
    }
    clock.now = start + 100;
    emulator.Update();
    EXPECT_EQ(Drain(), std::vector<U32>({0, 1}));
}

TEST_F(UDPEmulatorTest, HalfDelayedPacketsKeepTheirOrder)
{
    emulator::inEvent::DelaySendPacket delay;
    delay.probability = 0.5f;
    delay.minDelay = delay.maxDelay = 50;
    Apply(delay);
    Send(30); // within the pool's 32
    clock.now += 50;
    emulator.Update();
    // Sending order must hold although only about half are chosen for delay: one that is not
    // chosen may not overtake those already waiting.
    std::vector<U32> expected;
    for (U32 i = 0; i < 30; ++i)
        expected.push_back(i);
    EXPECT_EQ(Drain(), expected);
}

TEST_F(UDPEmulatorTest, AnOverfullWindowDropsItsExcessShareNext)
{
    emulator::inEvent::UploadBandwidth upload;
    upload.bitsPerSecond = 6400;
    Apply(upload);
    Send(14, 100);
    clock.now += 1000;
    emulator.Update(); // fewer than 15 sent: the window goes on
    EXPECT_FLOAT_EQ(emulator.GetBandwidthDropProbability(), 0.0f);
    // Brings the window to 16 datagrams without moving the clock: 12800 bits in one second against
    // 6400 allowed. The excess, 6400 of 12800, gives 0.5.
    Send(2, 100);
    emulator.Update(); // 16 x 800 bits offered where 6400 were allowed
    EXPECT_FLOAT_EQ(emulator.GetBandwidthDropProbability(), 0.5f);
}

TEST_F(UDPEmulatorTest, CorruptedDatagramsKeepTheirLength)
{
    emulator::inEvent::CorruptReceivedPacket corrupt;
    corrupt.probability = 1.0f;
    Apply(corrupt);
    const U8 data[7] = {1, 2, 3, 4, 5, 6, 7};
    ASSERT_EQ(receiver.SendTo(sender.GetIpAddress(), data, 7), 7);
    bool readable = false;
    ASSERT_TRUE(emulator.Select(&readable, nullptr, nullptr, 100));
    ASSERT_TRUE(readable);
    U8 buffer[64] = {};
    IpAddress from;
    ASSERT_EQ(emulator.ReceiveFrom(from, buffer, sizeof(buffer)), 7);
    for (U32 i = 0; i < 7; ++i)
        EXPECT_EQ(buffer[i], 0xAA);
    // The byte after the datagram is untouched, so corruption stops at the received length.
    EXPECT_EQ(buffer[7], 0);
    EXPECT_EQ(emulator.GetStatistics().receivedPackets, 1u);
}
} // namespace
} // namespace nimbral::sonvel
