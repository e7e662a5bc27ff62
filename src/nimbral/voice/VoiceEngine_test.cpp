/*
 * Drives a VoiceEngine from the test's thread and checks what its own thread answers through the
 * owner callbacks. Requests such as AddChatter are queued and answered later, so the recording
 * owners store the reports under a lock and let a test wait for them. Unregistering a voice packet
 * handler serves as a barrier: it comes back once the requests queued before it are handled, after
 * which the engine's state can be read. The counter test steps a fake clock to place the reports
 * exactly, while the playback test runs on real time.
 */
#include "nimbral/sonvel/events/VoiceChatEvents.hpp"
#include "nimbral/testing/CapturingLogContext.hpp"
#include "nimbral/voice/VoiceEngine.hpp"
#include "support/TestTime.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <utility>
#include <mutex>
#include <vector>

namespace nimbral::sonvel::voice
{
namespace
{
// The engine's reports, waited for from the test's thread.
class RecordingOwner : public VoiceEngineOwner
{
public:
    void PostChatterEvent(const VoiceChatterEvent& event) noexcept override
    {
        std::lock_guard lock(mLock);
        mEvents.push_back(event);
        mChanged.notify_all();
    }
    // The first report of the type for the chatter, waiting for it.
    VoiceChatterEvent WaitFor(S32 type, S32 chatterRefId)
    {
        // There is no timeout: a report that never comes hangs the test. Events are kept after a
        // match, so a second wait for the same type and chatter returns the first report again.
        std::unique_lock lock(mLock);
        VoiceChatterEvent found;
        mChanged.wait(lock,
                      [&]
                      {
                          for (const auto& event : mEvents)
                              if (event.type == type && event.chatterRefId == chatterRefId)
                              {
                                  found = event;
                                  return true;
                              }
                          return false;
                      });
        return found;
    }

private:
    std::mutex mLock;
    std::condition_variable mChanged;
    std::vector<VoiceChatterEvent> mEvents;
};

class VoiceEngineTest : public ::testing::Test
{
protected:
    void SetUp() override { log.mLogger.SetGlobalLevel(4); }
    // Turns the queued add into a blocking call that returns its result code. A second add of the
    // same identifier within a test would read the first one's result.
    S32 Add(S32 id, bool local, U8 index, const char* device)
    {
        engine.AddChatter(id, local, index, 0, Vorn::String(), Vorn::String(), Vorn::String(device));
        return owner.WaitFor(VoiceChatterEvent::ADD_CHATTER_RESULT, id).value;
    }

    // The engine is declared last and so destroyed first, while the log, clock and owner it was
    // given still exist.
    Testing::CapturingLogContext log;
    Timer clock;
    RecordingOwner owner;
    VoiceEngine engine{&log, clock};
};

TEST_F(VoiceEngineTest, LimitsAndChattersFollowStartUp)
{
    EXPECT_EQ(engine.GetMaxLocalChatters(), 0u);
    // Startup needs Initialize first, and the limits read 0 before start-up.
    EXPECT_EQ(engine.Startup().GetCode(), EResult::Failed);
    engine.Initialize(&owner);
    ASSERT_EQ(engine.Startup().GetCode(), EResult::Ok);
    EXPECT_EQ(engine.GetMaxLocalChatters(), 4u);
    EXPECT_EQ(engine.GetMaxRemoteChatters(), 32u);

    // With four local chatters at most, index 4 is refused while 0 and 1 are taken; the remote
    // chatter below uses index 0 as well without a clash.
    EXPECT_EQ(Add(0x30000, true, 4, "Test"), EResult::Failed);
    EXPECT_EQ(Add(0x30001, true, 0, "Test"), EResult::Ok);
    EXPECT_EQ(Add(0x30002, true, 1, "Mic.LoopbackCodec.Test"), EResult::Ok);
    EXPECT_EQ(Add(0x10003, false, 0, "Test"), EResult::Ok);
    // Removing an identifier that was never added is still answered with Ok.
    engine.RemoveChatter(0x7777);
    EXPECT_EQ(owner.WaitFor(VoiceChatterEvent::DELETE_CHATTER_RESULT, 0x7777).value, EResult::Ok);
    // The unregistering is answered once the thread has handled the queue before it.
    EXPECT_EQ(engine.UnregisterVoicePacketHandler(9).GetCode(), EResult::Ok);
    EXPECT_EQ(engine.FindEngineChatter(0x30000), nullptr);
    EXPECT_EQ(engine.GetLocalChatterCount(), 2u);
    EXPECT_EQ(engine.GetRemoteChatterCount(), 1u);
    // This device makes the chatter its own sender and receiver: each list holds one entry, the
    // chatter itself. The plain Test device of 0x30001 leaves the transmit list empty.
    const EngineChatter* loopback = engine.FindEngineChatter(0x30002);
    ASSERT_NE(loopback, nullptr);
    ASSERT_EQ(loopback->transmit.Count(), 1u);
    EXPECT_EQ(loopback->transmit[0], loopback);
    ASSERT_EQ(loopback->receive.Count(), 1u);
    EXPECT_EQ(loopback->receive[0], loopback);
    EXPECT_EQ(engine.FindEngineChatter(0x30001)->transmit.Count(), 0u);

    // A second link of one key keeps the first; voice from an unlinked controller is dropped.
    engine.LinkChatter(0x10003, 5, 2, 0);
    engine.LinkChatter(0x30001, 5, 2, 0);
    // Both links must be handled before the message goes in, so the test waits on the queue here.
    engine.UnregisterVoicePacketHandler(9);
    VoicePools pools;
    VoicePeerMessage* message = pools.AcquireMessage();
    ASSERT_NE(message, nullptr);
    // The message carries the same 5 and 2 as the links above, so it gets as far as the controller
    // lookup; the first data byte, 3, is the index that the log then names as not found.
    message->SetSessionRefId(5);
    message->SetSource(2);
    VoicePacket* packet = pools.AcquirePacket();
    ASSERT_NE(packet, nullptr);
    packet->data[0] = 3;
    packet->size = VoicePacket::BYTES;
    ASSERT_TRUE(message->AddPacket(packet));
    engine.VoiceMessageReceived(message);
    // Two more waits on the queue let the thread take the message before Shutdown; the log checks
    // below rely on it.
    engine.UnregisterVoicePacketHandler(9);
    engine.UnregisterVoicePacketHandler(9);
    EXPECT_EQ(engine.Shutdown().GetCode(), EResult::Ok);
    EXPECT_EQ(engine.GetMaxLocalChatters(), 0u);
    // The discarded message went back to its pool. The pool is local to this test and goes before
    // the fixture's engine does, so no message may still be out.
    EXPECT_EQ(pools.GetMessagesInUse(), 0u);
    EXPECT_EQ(engine.GetLocalChatterCount(), 0u);
    // 65539 is 0x10003 in decimal, the chatter linked first.
    EXPECT_TRUE(log.Contains("already linked to EngineChatter 65539"));
    EXPECT_TRUE(log.Contains("ControllerIndex(3) not found for Voice Packet - Discarding received message"));
}

TEST_F(VoiceEngineTest, UnregisteringWithoutAThreadAnswersAtOnce)
{
    engine.Initialize(&owner);
    engine.AddChatter(0x30001, true, 0, 0, Vorn::String(), Vorn::String(), Vorn::String("Test"));
    // No thread runs without Startup, so this call works off the queue itself; handler 3 was never
    // registered and the answer is still Ok.
    EXPECT_EQ(engine.UnregisterVoicePacketHandler(3).GetCode(), EResult::Ok);
    // The queue was handled here; without an audio system the chatter could not be added.
    EXPECT_EQ(owner.WaitFor(VoiceChatterEvent::ADD_CHATTER_RESULT, 0x30001).value, EResult::Failed);
}

TEST_F(VoiceEngineTest, OnlyVolumeCountersAndGainRequestsAreKept)
{
    voicechat::inEvent::SetPlaybackVolume volume;
    voicechat::inEvent::MuteLocalMic mute;
    EXPECT_EQ(engine.DispatchEvent(volume).GetCode(), EResult::Ok);
    // Muting is accepted with Ok but leaves no request behind, so the queue below holds the volume
    // event alone.
    EXPECT_EQ(engine.DispatchEvent(mute).GetCode(), EResult::Ok);
    Vorn::Vector<EngineRequest*> queued = engine.TakeRequests();
    ASSERT_EQ(queued.Count(), 1u);
    EXPECT_EQ(queued[0]->kind, EngineRequest::VOICE_CHAT_EVENT);
    EXPECT_TRUE(IsA<voicechat::inEvent::SetPlaybackVolume>(*queued[0]->event));
    VoiceEngineRequests::DeleteRequest(queued[0]);
}
} // namespace
} // namespace nimbral::sonvel::voice

namespace nimbral::sonvel::voice
{
namespace
{
// The value is atomic because the engine's thread reads it while the test sets it.
class SteppedClock : public MillisecondClock
{
public:
    U32 GetElapsedMilliseconds() const noexcept override { return now.load(); }
    std::atomic<U32> now{1000};
};

// The counter events the engine posts, waited for from the test's thread: for each, its target,
// whether it is a list, and its entries as (identifier hash, value; 0 for a list).
class CounterOwner : public VoiceEngineOwner
{
public:
    struct Posted
    {
        S32 target = -1;
        bool list = false;
        std::vector<std::pair<U32, U32>> entries;
    };
    void PostChatterEvent(const VoiceChatterEvent& event) noexcept override { chatters.PostChatterEvent(event); }
    // The event is copied into plain values, as the test reads them after this call has returned.
    // Anything that is not a list is read as single counter values.
    void PostCounterEvent(S32 target, Event& event) noexcept override
    {
        Posted posted;
        posted.target = target;
        posted.list = IsA<CounterListEvent>(event);
        if (posted.list)
        {
            const auto& list = static_cast<const CounterListEvent&>(event);
            for (U32 i = 0; i < list.GetCount(); ++i)
                posted.entries.emplace_back(list.At(i)->identifier.hash, 0);
        }
        else
        {
            const auto& data = static_cast<const CounterDataEvent&>(event);
            for (U32 i = 0; i < data.GetCount(); ++i)
                posted.entries.emplace_back(data.At(i)->identifier.hash,
                                            static_cast<const CounterDataSingle*>(data.At(i))->value);
        }
        std::lock_guard lock(mLock);
        mPosted.push_back(posted);
        mChanged.notify_all();
    }
    // The events posted so far, after waiting (at most 2 s) until there are at least `count`.
    std::vector<Posted> Await(size_t count)
    {
        // On timeout this returns what there is, so callers check the size. It returns as soon as
        // `count` is reached, so a surplus event shows only if it was posted by then.
        std::unique_lock lock(mLock);
        mChanged.wait_for(lock, std::chrono::seconds(2), [&] { return mPosted.size() >= count; });
        return mPosted;
    }
    RecordingOwner chatters;

private:
    std::mutex mLock;
    std::condition_variable mChanged;
    std::vector<Posted> mPosted;
};

U32 Hash(const char* name, U32 instance = 0)
{
    return CounterId::Of("VoiceEngine", name, instance).hash;
}

// EnableCounters {5 s, target 77} at 1000 ms: the list of the seven engine counters goes at once;
// values follow on the first pass after 6000 ms and after 11000 ms, and not between. Two seconds
// while on count from the planned 16000 ms. Two local chatters share one voice packet handler, whose
// three unsent messages are reported once. Period 0 sends a last list to 77, then nothing.
TEST(VoiceCountersTest, ReportsFollowThePeriodFromThePlannedTime)
{
    Testing::CapturingLogContext log;
    log.mLogger.SetGlobalLevel(0);
    SteppedClock clock;
    CounterOwner owner;
    VoicePools pools(&log);
    VoicePacketHandler handler(pools, &log);
    {
        VoiceEngine engine(&log, clock);
        ASSERT_EQ(engine.Initialize(&owner).GetCode(), EResult::Ok);
        ASSERT_EQ(engine.Startup().GetCode(), EResult::Ok);
        engine.RegisterVoicePacketHandler(1, &handler);
        for (S32 id : {0x30001, 0x30002})
        {
            // id & 3 gives the two chatters the indexes 1 and 2.
            engine.AddChatter(id, true, U8(id & 3), 0, Vorn::String(), Vorn::String(), Vorn::String("Test"));
            ASSERT_EQ(owner.chatters.WaitFor(VoiceChatterEvent::ADD_CHATTER_RESULT, id).value, EResult::Ok);
            engine.SelectActiveVoicePacketHandler(id, 1, 0);
        }
        // Reading the handler's count also clears it: the first value report carries 3, not 6 for
        // two chatters, and the next one 0.
        handler.AddNotSent(3);

        voicechat::inEvent::EnableCounters enable;
        enable.period = 5;
        enable.destination = 77;
        engine.DispatchEvent(enable);
        std::vector<CounterOwner::Posted> posted = owner.Await(1);
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_TRUE(posted[0].list);
        EXPECT_EQ(posted[0].target, 77);
        const std::vector<U32> listed = {Hash("GlobalPacketsReceived"), Hash("GlobalPacketsSent"),
                                         Hash("GlobalBytesReceived"),   Hash("GlobalBytesSent"),
                                         Hash("GlobalSamplesRecorded"), Hash("GlobalSamplesPlayed"),
                                         Hash("GlobalMessagesNotSent")};
        ASSERT_GE(posted[0].entries.size(), 7u);
        for (size_t i = 0; i < 7; ++i)
            EXPECT_EQ(posted[0].entries[i].first, listed[i]) << i;

        // The pause gives the engine's thread real time for a pass at the new clock value, so that
        // an event posted too early would be counted.
        const auto step = [&](U32 now, size_t expected)
        {
            clock.now = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return owner.Await(expected).size();
        };
        // A report is due only once the clock is past the planned time: 1000 + 5000 = 6000 is not
        // enough, 6001 is. The next is planned for 11000, not 11001.
        EXPECT_EQ(step(6000, 1), 1u);
        EXPECT_EQ(step(6001, 2), 2u);
        posted = owner.Await(2);
        ASSERT_FALSE(posted[1].list);
        const std::vector<U32> reported = {Hash("GlobalBytesReceived"),   Hash("GlobalBytesSent"),
                                           Hash("GlobalSamplesRecorded"), Hash("GlobalSamplesPlayed"),
                                           Hash("GlobalPacketsReceived"), Hash("GlobalPacketsSent"),
                                           Hash("GlobalMessagesNotSent")};
        ASSERT_GE(posted[1].entries.size(), 7u);
        for (size_t i = 0; i < 7; ++i)
            EXPECT_EQ(posted[1].entries[i].first, reported[i]) << i;
        EXPECT_EQ(posted[1].entries[6].second, 3u);
        EXPECT_EQ(step(11000, 2), 2u);
        EXPECT_EQ(step(11001, 3), 3u);
        EXPECT_EQ(owner.Await(3)[2].entries[6].second, 0u);

        // A new period sends a fresh list at once but keeps the plan of 11000 + 5000 = 16000; the
        // 2000 ms count from there, so 18000 is still quiet and 18001 reports.
        enable.period = 2;
        engine.DispatchEvent(enable);
        EXPECT_EQ(owner.Await(4).size(), 4u);
        EXPECT_EQ(step(16000, 4), 4u);
        EXPECT_EQ(step(16001, 5), 5u);
        EXPECT_EQ(step(18000, 5), 5u);
        EXPECT_EQ(step(18001, 6), 6u);

        // The last list goes to the earlier target 77, not to the -1 sent along with period 0.
        enable.period = 0;
        enable.destination = -1;
        engine.DispatchEvent(enable);
        posted = owner.Await(7);
        ASSERT_EQ(posted.size(), 7u);
        EXPECT_TRUE(posted[6].list);
        EXPECT_EQ(posted[6].target, 77);
        // This waits out the full 2 s for an eighth event that must not come.
        EXPECT_EQ(step(40000, 8), 7u);
        engine.UnregisterVoicePacketHandler(1);
        engine.Shutdown();
    }
}
// A local test chatter that plays its own voice back: what its playback reads counts as played.
TEST(VoiceCountersTest, PlayedSamplesAreCounted)
{
    Testing::CapturingLogContext log;
    log.mLogger.SetGlobalLevel(0);
    Timer clock;
    RecordingOwner owner;
    VoicePools pools(&log);
    VoicePacketHandler handler(pools, &log);
    VoiceEngine engine(&log, clock);
    ASSERT_EQ(engine.Initialize(&owner).GetCode(), EResult::Ok);
    ASSERT_EQ(engine.Startup().GetCode(), EResult::Ok);
    EXPECT_EQ(engine.GetGlobalSamplesPlayed(), 0u);
    // A chatter captures only while it is in a session.
    engine.RegisterVoicePacketHandler(1, &handler);
    engine.AddChatter(0x30001, true, 0, 0, Vorn::String(), Vorn::String(), Vorn::String("Mic.LoopbackCodec.Test"));
    ASSERT_EQ(owner.WaitFor(VoiceChatterEvent::ADD_CHATTER_RESULT, 0x30001).value, EResult::Ok);
    engine.SelectActiveVoicePacketHandler(0x30001, 1, 0);
    const auto end = TestSupport::fTestDeadline();
    // Capture and playback take real time, so the count is polled; past the deadline the loop ends
    // and the check below fails instead of the test hanging.
    while (engine.GetGlobalSamplesPlayed() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GT(engine.GetGlobalSamplesPlayed(), 0u);
    engine.UnregisterVoicePacketHandler(1);
    engine.Shutdown();
}
} // namespace
} // namespace nimbral::sonvel::voice
