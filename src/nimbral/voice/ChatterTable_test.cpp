#include "nimbral/data/FactoryEntry.hpp"
#include "nimbral/sonvel/events/VoiceChatEvents.hpp"
#include "nimbral/testing/CapturingLogContext.hpp"
#include "nimbral/voice/ChatterTable.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <algorithm>
#include <list>
#include <string>
#include <vector>

namespace nimbral::sonvel::voice
{
namespace
{
namespace out = voicechat::outEvent;

// The requests the table made and the notifications it posted, as short lines.
class TableRecorder : public VoiceEngineRequests, public ChatterEventSink
{
public:
    void PostChatterOutEvent(S32 handlerRefId, Event& event) noexcept override
    {
        std::string line = std::string(event.GetType().GetName()).substr(std::string("nimbral::sonvel::voicechat::outEvent::").size());
        line += " " + std::to_string(handlerRefId);
        if (IsA<out::RelationMuted>(event))
        {
            const auto& muted = static_cast<const out::RelationMuted&>(event);
            line += " " + std::to_string(muted.chatterId) + "/" + std::to_string(muted.localChatterId) + " " +
                    std::to_string(muted.remoteToLocalMuted) + std::to_string(muted.localToRemoteMuted);
        }
        events.push_back(line);
    }
    // The requests of one kind taken since the last call, as "local remote TX RX gain" for the
    // communication ones.
    std::vector<std::string> Take()
    {
        std::vector<std::string> lines;
        for (EngineRequest* request : TakeRequests())
        {
            std::string line = std::to_string(request->kind);
            if (request->kind == EngineRequest::ON_ENABLE_COMMUNICATION_WITH_CHATTER)
                line += " " + std::to_string(request->chatterRefId) + " " + std::to_string(request->otherChatterRefId) +
                        " " + std::to_string(request->transmit) + std::to_string(request->receive);
            else if (request->kind == EngineRequest::LINK_CHATTER || request->kind == EngineRequest::UNLINK_CHATTER)
                line += " " + std::to_string(request->sessionRefId) + "/" + std::to_string(request->sessionPeerId) +
                        "/" + std::to_string(request->controllerIndex);
            lines.push_back(line);
            DeleteRequest(request);
        }
        return lines;
    }
    std::vector<std::string> events;
};

class ChatterTableTest : public Vorn::Testing::LeakChecked
{
protected:
    void SetUp() override
    {
        // Logging fills the context's line pool, which lives until the fixture goes.
        log.mLogger.SetGlobalLevel(0);
        LeakChecked::SetUp();
    }
    void TearDown() override
    {
        table.Shutdown();
        recorder.Take();
        LeakChecked::TearDown();
    }
    const ChatterDescriptor& Descriptor(U64 value)
    {
        ChatterDescriptor& descriptor = descriptors.emplace_back();
        descriptor.value.Set(value);
        return descriptor;
    }
    U32 Local(U8 index, U64 value, S32 handler = 50)
    {
        U32 id = 0;
        EXPECT_EQ(table.CreateLocalChatter(id, Descriptor(value), Vorn::String("me"), index, Vorn::String(),
                                           Vorn::String(), handler)
                      .GetCode(),
                  EResult::Ok);
        table.ChatterAddedToEngine(*table.FindChatter(id));
        return id;
    }
    Chatter* Remote(S32 session, S32 peer, U64 value)
    {
        const ChatterDescriptor& descriptor = Descriptor(value);
        DiscoveredChatter found;
        found.descriptor = &descriptor;
        found.controllerIndex = 0;
        EXPECT_EQ(table.SessionChatterDiscovered(session, peer, found, table.GetSessionGUID(session)).GetCode(),
                  EResult::Ok);
        return table.FindChatterByDescriptor(descriptor);
    }
    void Session(S32 refId, const char* guid, S32 localPeer = 1)
    {
        VoiceSessionRecord session;
        session.sessionRefId = refId;
        session.localPeerId = localPeer;
        session.guid = Vorn::String(guid);
        table.AddSession(session);
    }

    FactoryEntry<ChatterDescriptor> filed;
    std::list<ChatterDescriptor> descriptors;
    Testing::CapturingLogContext log;
    TableRecorder recorder;
    ChatterTable table{&log, recorder, recorder};
};

TEST_F(ChatterTableTest, IdsComeFromOneCounterAndOneLocalChatterPerController)
{
    const U32 first = Local(0, 1);
    Session(7, "G7");
    Chatter* remote = Remote(7, 2, 100);
    ASSERT_NE(remote, nullptr);
    const U32 second = Local(1, 2);
    EXPECT_EQ(first, 0x30000u);
    EXPECT_EQ(remote->GetId(), 0x10001u);
    EXPECT_EQ(second, 0x30002u);
    EXPECT_TRUE(table.FindChatter(first)->IsLocal());
    EXPECT_FALSE(remote->IsLocal());
    EXPECT_EQ(remote->GetFlags() & (Chatter::MIC_MUTED | Chatter::SPEAKER_MUTED), 0x18);

    U32 refused = 0;
    EXPECT_EQ(table.CreateLocalChatter(refused, Descriptor(3), Vorn::String("again"), 1, Vorn::String(),
                                       Vorn::String(), 50)
                  .GetCode(),
              EResult::Failed);
    EXPECT_EQ(table.GetChatterCount(), 3u);
    // Only local chatters are deleted by request.
    EXPECT_EQ(table.DeleteLocalChatter(remote->GetId()).GetCode(), EResult::Failed);
}

TEST_F(ChatterTableTest, ARemoteChatterInTwoSessionsGoesWithItsLastReplica)
{
    Session(7, "G7");
    Session(8, "G8");
    Chatter* remote = Remote(7, 2, 100);
    EXPECT_EQ(Remote(8, 3, 100), remote);
    EXPECT_EQ(remote->GetSessionCount(), 2u);
    const ChatterDescriptor& descriptor = Descriptor(100);
    EXPECT_EQ(table.SessionChatterGone(7, descriptor).GetCode(), EResult::Ok);
    EXPECT_EQ(table.FindChatterByDescriptor(descriptor), remote);
    recorder.Take();
    EXPECT_EQ(table.SessionChatterGone(8, descriptor).GetCode(), EResult::Ok);
    EXPECT_EQ(table.FindChatterByDescriptor(descriptor), nullptr);
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"3 8/3/0", "1"}));
    // Seen twice in one session: the first replica stays, and the clash is logged.
    {
        Testing::CapturingLogContext seen;
        seen.mLogger.SetGlobalLevel(3);
        ChatterTable logged(&seen, recorder, recorder);
        VoiceSessionRecord session;
        session.sessionRefId = 7;
        logged.AddSession(session);
        DiscoveredChatter again;
        again.descriptor = &Descriptor(200);
        EXPECT_EQ(logged.SessionChatterDiscovered(7, 2, again, Vorn::String()).GetCode(), EResult::Ok);
        EXPECT_EQ(logged.SessionChatterDiscovered(7, 4, again, Vorn::String()).GetCode(), EResult::Failed);
        EXPECT_EQ(logged.GetChatterCount(), 1u);
        EXPECT_TRUE(seen.Contains("SessionChatter already exist, caused by a non unique ChatterDescriptor."));
        logged.Shutdown();
        recorder.Take();
    }
}

// A path opens only when both sides unmuted the relation, neither side's devices are muted and both
// are active in one session; a gain of 0 closes it like a mute; leaving the session closes all.
TEST_F(ChatterTableTest, PathsOpenOnlyWhenEveryRuleAllows)
{
    Session(7, "G7");
    const U32 localId = Local(0, 1);
    Chatter& local = *table.FindChatter(localId);
    Chatter& remote = *Remote(7, 2, 100);
    bool mute = false;
    F32 gain = 0;
    ASSERT_TRUE(local.GetRelation(remote.GetId(), mute, gain));
    EXPECT_TRUE(mute);
    EXPECT_EQ(gain, 1.0f);
    local.MuteLocalMic(false);
    local.MuteLocalSpeaker(false);
    remote.MuteLocalMic(false);
    remote.MuteLocalSpeaker(false);
    local.SetActiveSession(Vorn::String("G7"));
    remote.SetActiveSession(Vorn::String("G7"));
    local.MuteRelation(remote, false);
    recorder.Take();
    // Still muted on the other side.
    local.UpdateOneMuteRelation(remote);
    const std::string path = std::to_string(localId) + " " + std::to_string(remote.GetId()) + " ";
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"4 " + path + "00"}));
    // Both sides evaluate the pair after a relation change.
    remote.MuteRelation(local, false);
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"4 " + path + "11", "4 " + path + "11"}));

    // A gain of 0 on the local side silences what the local chatter hears, like a mute.
    local.SetRelationGain(remote, 0.0f);
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"4 " + path + "10"}));
    local.SetRelationGain(remote, 0.5f);
    recorder.Take();

    // Leaving the active session closes both directions; entering again reopens them.
    local.SetActiveSession(Vorn::String());
    std::vector<std::string> left = recorder.Take();
    EXPECT_EQ(left.front(), "3 7/1/0");
    EXPECT_NE(std::find(left.begin(), left.end(), "4 " + path + "00"), left.end());
    local.SetActiveSession(Vorn::String("G7"));
    std::vector<std::string> entered = recorder.Take();
    EXPECT_EQ(entered.front(), "2 7/1/0");
    EXPECT_EQ(entered.back(), "4 " + path + "11");
}

TEST_F(ChatterTableTest, GoneAndReadyEventsFollowTheSessionChatters)
{
    Session(7, "G7");
    table.SetDiscoveryHandler(60);
    const U32 localId = Local(0, 1);
    Chatter& remote = *Remote(7, 2, 100);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"ChatterDiscovered 60"}));
    // The replica's object is ready before anyone listens: the event follows the handler.
    remote.SessionChatterReady(7);
    EXPECT_EQ(recorder.events.size(), 1u);
    table.FindChatter(localId)->SessionChatterReady(7);
    EXPECT_EQ(recorder.events.back(), "ChatterReady 50");
    recorder.events.clear();
    table.RemoveSession(7);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"ChatterGone 50"}));
    EXPECT_EQ(table.GetChatterCount(), 1u);
    EXPECT_EQ(table.FindChatter(localId)->GetSessionCount(), 0u);
    EXPECT_EQ(table.DeleteLocalChatter(localId).GetCode(), EResult::Ok);
    EXPECT_EQ(table.GetChatterCount(), 0u);
}
} // namespace
} // namespace nimbral::sonvel::voice
