#include "nimbral/sonvel/VoiceChatEvents.hpp"
#include "nimbral/testing/CapturingLogContext.hpp"
#include "nimbral/voice/VoiceEngine.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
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
    S32 Add(S32 id, bool local, U8 index, const char* device)
    {
        engine.AddChatter(id, local, index, 0, Vorn::String(), Vorn::String(), Vorn::String(device));
        return owner.WaitFor(VoiceChatterEvent::ADD_CHATTER_RESULT, id).value;
    }

    Testing::CapturingLogContext log;
    Timer clock;
    RecordingOwner owner;
    VoiceEngine engine{&log, clock};
};

TEST_F(VoiceEngineTest, LimitsAndChattersFollowStartUp)
{
    EXPECT_EQ(engine.GetMaxLocalChatters(), 0u);
    EXPECT_EQ(engine.Startup().GetCode(), EResult::Failed);
    engine.Initialize(&owner);
    ASSERT_EQ(engine.Startup().GetCode(), EResult::Ok);
    EXPECT_EQ(engine.GetMaxLocalChatters(), 4u);
    EXPECT_EQ(engine.GetMaxRemoteChatters(), 32u);

    EXPECT_EQ(Add(0x30000, true, 4, "Test"), EResult::Failed);
    EXPECT_EQ(Add(0x30001, true, 0, "Test"), EResult::Ok);
    EXPECT_EQ(Add(0x30002, true, 1, "Mic.LoopbackCodec.Test"), EResult::Ok);
    EXPECT_EQ(Add(0x10003, false, 0, "Test"), EResult::Ok);
    engine.RemoveChatter(0x7777);
    EXPECT_EQ(owner.WaitFor(VoiceChatterEvent::DELETE_CHATTER_RESULT, 0x7777).value, EResult::Ok);
    // The unregistering is answered once the thread has handled the queue before it.
    EXPECT_EQ(engine.UnregisterVoicePacketHandler(9).GetCode(), EResult::Ok);
    EXPECT_EQ(engine.FindEngineChatter(0x30000), nullptr);
    EXPECT_EQ(engine.GetLocalChatterCount(), 2u);
    EXPECT_EQ(engine.GetRemoteChatterCount(), 1u);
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
    engine.UnregisterVoicePacketHandler(9);
    VoicePools pools;
    VoicePeerMessage* message = pools.AcquireMessage();
    ASSERT_NE(message, nullptr);
    message->SetSessionRefId(5);
    message->SetSource(2);
    VoicePacket* packet = pools.AcquirePacket();
    ASSERT_NE(packet, nullptr);
    packet->data[0] = 3;
    packet->size = VoicePacket::BYTES;
    ASSERT_TRUE(message->AddPacket(packet));
    engine.VoiceMessageReceived(message);
    engine.UnregisterVoicePacketHandler(9);
    engine.UnregisterVoicePacketHandler(9);
    EXPECT_EQ(engine.Shutdown().GetCode(), EResult::Ok);
    EXPECT_EQ(engine.GetMaxLocalChatters(), 0u);
    EXPECT_EQ(pools.GetMessagesInUse(), 0u);
    EXPECT_EQ(engine.GetLocalChatterCount(), 0u);
    EXPECT_TRUE(log.Contains("already linked to EngineChatter 65539"));
    EXPECT_TRUE(log.Contains("ControllerIndex(3) not found for Voice Packet - Discarding received message"));
}

TEST_F(VoiceEngineTest, UnregisteringWithoutAThreadAnswersAtOnce)
{
    engine.Initialize(&owner);
    engine.AddChatter(0x30001, true, 0, 0, Vorn::String(), Vorn::String(), Vorn::String("Test"));
    EXPECT_EQ(engine.UnregisterVoicePacketHandler(3).GetCode(), EResult::Ok);
    // The queue was handled here; without an audio system the chatter could not be added.
    EXPECT_EQ(owner.WaitFor(VoiceChatterEvent::ADD_CHATTER_RESULT, 0x30001).value, EResult::Failed);
}

TEST_F(VoiceEngineTest, OnlyVolumeCountersAndGainRequestsAreKept)
{
    voicechat::inEvent::SetPlaybackVolume volume;
    voicechat::inEvent::MuteLocalMic mute;
    EXPECT_EQ(engine.DispatchEvent(volume).GetCode(), EResult::Ok);
    EXPECT_EQ(engine.DispatchEvent(mute).GetCode(), EResult::Ok);
    Vorn::Vector<EngineRequest*> queued = engine.TakeRequests();
    ASSERT_EQ(queued.Count(), 1u);
    EXPECT_EQ(queued[0]->kind, EngineRequest::VOICE_CHAT_EVENT);
    EXPECT_TRUE(IsA<voicechat::inEvent::SetPlaybackVolume>(*queued[0]->event));
    VoiceEngineRequests::DeleteRequest(queued[0]);
}
} // namespace
} // namespace nimbral::sonvel::voice
