#include "nimbral/objects/Agent.hpp"

#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/objects/AgentObserverImplementation.hpp"
#include "nimbral/objects/NetObject.hpp"
#include "nimbral/objects/ObjectGroupObservers.hpp"
#include "nimbral/objects/ObjectObserverImplementation.hpp"
#include "nimbral/packer/TransmissionSlot.hpp"
#include "nimbral/sonvel/events/ObjectEvents.hpp"
#include "nimbral/testing/CapturingLogContext.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace nimbral::sonvel
{
namespace
{
constexpr U32 AGENT_PEERS = 4;

// A history that holds data while told so.
class TestHistory : public CTransmissionHistory
{
public:
    using CTransmissionHistory::CTransmissionHistory;
    bool HasPendingData() const noexcept override { return pending; }
    void MarkChanged() noexcept { mFlags |= FLAG_CHANGED; }
    EResult OnTransmissionTerminate(CTransmission*) noexcept override { return EResult::Ok; }
    bool pending = false;
};

class TestAgent : public Agent
{
public:
    using Agent::Agent;
    bool IsSerializationNeeded(LogContext*, U32) noexcept override { return false; }
    bool IsSerializationPeriodValid(LogContext*, U32, const U8*, F32, F32, bool, bool) noexcept override
    {
        return true;
    }
    void NetSerialize(LogContext*, void*, U32, BitStream&) noexcept override {}
    EResult NetDeserialize(LogContext*, void*, U32, BitStream&) noexcept override { return EResult::Ok; }
    TestHistory* History(U32 peer) const noexcept { return static_cast<TestHistory*>(GetPeerRecord(peer)); }
    U32 made = 0;

protected:
    CTransmissionHistory* CreatePeerRecord(LogContext* engine, U32) noexcept override
    {
        ++made;
        return NewObject<TestHistory>(engine);
    }
};

// Counts what reaches the object manager's side.
class CountingObserver : public ObjectObserverInterface
{
public:
    void OnAdd(LogContext*, NetObject&) noexcept override { ++added; }
    void OnRemove(LogContext*, NetObject&) noexcept override { ++removed; }
    void Touch(LogContext*, NetObject&) noexcept override { ++synchronizes; }
    void EnqueueForUpdate(LogContext*, NetObject&) noexcept override { ++updates; }
    void OnRequestSerialize(LogContext*, NetObject&, U32 peer, bool force) noexcept override
    {
        serializes.push_back(peer);
        forced += force;
    }
    void OnClearSerialize(LogContext*, NetObject&, U32 peer) noexcept override { cleared.push_back(peer); }
    U32 added = 0, removed = 0, synchronizes = 0, updates = 0, forced = 0;
    std::vector<U32> serializes, cleared;
};

class AgentEventPoster : public ObjectEventPoster
{
public:
    EResult PostEvent(Event& event, S32 target) noexcept override
    {
        posted.emplace_back(event.Clone(), target);
        return EResult::Ok;
    }
    ~AgentEventPoster() override { Clear(); }
    void Clear()
    {
        for (auto& [event, target] : posted)
            DeleteObject(event);
        posted.clear();
    }
    std::vector<std::pair<Event*, S32>> posted;
};

class AgentTest : public Vorn::Testing::LeakChecked
{
protected:
    void SetUp() override
    {
        LeakChecked::SetUp();
        log = std::make_unique<Testing::CapturingLogContext>();
        log->mLogger.SetGlobalLevel(LOG_TRACE);
        ObjectDescriptor descriptor;
        const U8 guid = 0x5C;
        descriptor.SetGuid(&guid, 1);
        const SessionPeerId local(0);
        object = std::make_unique<NetObject>(descriptor, ObjectPeerRoles(local, local, local), AGENT_PEERS);
        object->handlerRefId = 77;
        object->objectRefId = 12;
        agent = std::make_unique<TestAgent>(*object);
        agent->Initialize(log.get());
    }
    void TearDown() override
    {
        agent->Release(log.get());
        agent.reset();
        object.reset();
        log.reset();
        poster.Clear();
        LeakChecked::TearDown();
    }
    void Attach() { object->AttachObserver(log.get(), &observer, &poster); }

    std::unique_ptr<Testing::CapturingLogContext> log;
    std::unique_ptr<NetObject> object;
    std::unique_ptr<TestAgent> agent;
    CountingObserver observer;
    AgentEventPoster poster;
    TransmissionWindow window;
};
} // namespace

// The table has one slot per session peer; a second discovery keeps the first history and logs;
// removing a peer without a history changes nothing; a history without a window is never used.
TEST_F(AgentTest, PeerRecordsComeAndGoOncePerPeer)
{
    EXPECT_EQ(agent->GetPeerSlotCount(), AGENT_PEERS);
    agent->OnSessionPeerDiscovered(log.get(), 0, 1, 0, &window);
    CTransmissionHistory* first = agent->GetPeerRecord(1);
    ASSERT_NE(first, nullptr);
    agent->OnSessionPeerDiscovered(log.get(), 0, 1, 0, &window);
    EXPECT_EQ(agent->GetPeerRecord(1), first);
    EXPECT_EQ(agent->GetPeerRecordCount(), 1u);
    EXPECT_EQ(agent->made, 1u);
    EXPECT_EQ(log->Count("Agent::OnSessionPeerDiscovered - Connection already there"), 1u);

    agent->OnSessionPeerRemoved(log.get(), 0, 2);
    EXPECT_EQ(agent->GetPeerRecordCount(), 1u);
    agent->OnSessionPeerDiscovered(log.get(), 0, 2, 0, nullptr);
    EXPECT_EQ(agent->GetPeerRecordCount(), 2u);
    EXPECT_NE(agent->GetPeerRecord(2), nullptr);
    EXPECT_EQ(agent->UsePeerRecord(2), nullptr);
    EXPECT_EQ(agent->UsePeerRecord(1), first);
    EXPECT_EQ(first->GetPeerId(), 1u);
    // A peer index past the table is no peer of the session.
    agent->OnSessionPeerDiscovered(log.get(), 0, AGENT_PEERS, 0, &window);
    EXPECT_EQ(agent->GetPeerRecordCount(), 2u);

    agent->OnSessionPeerRemoved(log.get(), 0, 1);
    EXPECT_EQ(agent->GetPeerRecord(1), nullptr);
    EXPECT_EQ(agent->GetPeerRecordCount(), 1u);
}

// Attaching tells the manager once and fires both latches; ten more requests of each kind before
// the object's passes give no further call, and a request after a pass cleared its latch does.
TEST_F(AgentTest, LatchesTurnManyRequestsIntoOneCall)
{
    Attach();
    EXPECT_EQ(observer.added, 1u);
    EXPECT_EQ(observer.synchronizes, 1u);
    EXPECT_EQ(observer.updates, 1u);
    object->GetAgentObserver()->ClearUpdateLatch();
    object->GetAgentObserver()->ClearSynchronizeLatch();
    for (int i = 0; i < 10; ++i)
    {
        agent->RequestUpdate(log.get());
        object->GetObserverPort().OnSynchronizeRequested(log.get());
    }
    EXPECT_EQ(observer.updates, 2u);
    EXPECT_EQ(observer.synchronizes, 2u);
    EXPECT_TRUE(agent->IsUpdatePending());
    object->GetAgentObserver()->ClearUpdateLatch();
    object->GetObserverPort().OnUpdateRequested(log.get());
    EXPECT_EQ(observer.updates, 3u);
    EXPECT_TRUE(log->Contains("AgentObserverImplementation::OnUpdateRequested 5C"));

    object->DetachObserver(log.get());
    EXPECT_EQ(observer.removed, 1u);
    // Without an observer the port drops every request.
    object->GetObserverPort().RequestSynchronize(log.get());
    EXPECT_FALSE(object->GetObserverPort().RequestSerialize(log.get(), 1));
    EXPECT_EQ(observer.synchronizes, 3u - 1u);
}

// One outstanding serialize request per peer: the second logs "Bit Set" and calls nothing until
// the bit is cleared; peers at 128 and beyond are refused.
TEST_F(AgentTest, SerializeRequestsWaitForTheirBit)
{
    Attach();
    AgentObserverImplementation& agentObserver = *object->GetAgentObserver();
    EXPECT_TRUE(agentObserver.RequestSerialize(log.get(), 3, true));
    EXPECT_FALSE(agentObserver.RequestSerialize(log.get(), 3));
    EXPECT_EQ(observer.serializes, std::vector<U32>{3});
    EXPECT_EQ(observer.forced, 1u);
    EXPECT_EQ(log->Count("AgentObserverImplementation::RequestSerialize Bit Set5C to 3"), 1u);
    EXPECT_FALSE(agentObserver.IsSerializeRequested(2));

    EXPECT_FALSE(agentObserver.ClearSerializeRequest(log.get(), 2));
    EXPECT_TRUE(agentObserver.ClearSerializeRequest(log.get(), 3));
    EXPECT_EQ(observer.cleared, std::vector<U32>{3});
    EXPECT_TRUE(agentObserver.RequestSerialize(log.get(), 3));
    EXPECT_EQ(observer.serializes, (std::vector<U32>{3, 3}));

    EXPECT_TRUE(agentObserver.RequestSerialize(log.get(), 127));
    EXPECT_FALSE(agentObserver.RequestSerialize(log.get(), 128));
    EXPECT_EQ(observer.serializes.size(), 3u);
}

// The flush pass runs only after an update request: a changed history holding data then asks for
// serialization to its peer, one without data or unchanged does not.
TEST_F(AgentTest, UpdateFlushesOnlyWhenPending)
{
    Attach();
    for (U32 peer = 1; peer <= 3; ++peer)
        agent->OnSessionPeerDiscovered(log.get(), 0, peer, 0, &window);
    agent->History(1)->MarkChanged();
    agent->History(1)->pending = true;
    agent->History(2)->MarkChanged();
    agent->History(3)->pending = true;

    agent->Update(log.get());
    EXPECT_TRUE(observer.serializes.empty());
    EXPECT_NE(agent->History(1)->GetFlags() & CTransmissionHistory::FLAG_CHANGED, 0);

    agent->RequestUpdate(log.get());
    agent->Update(log.get());
    EXPECT_EQ(observer.serializes, std::vector<U32>{1});
    EXPECT_FALSE(agent->IsUpdatePending());
    EXPECT_EQ(agent->History(1)->GetFlags() & CTransmissionHistory::FLAG_CHANGED, 0);
}

// A history that settles a transmission (here with data left to send, as after a loss) tells its
// agent: the agent asks for an update pass itself, and that pass asks for serialization to the peer.
TEST_F(AgentTest, SettledTransmissionBringsTheHistoryBackToSerialization)
{
    Attach();
    object->GetAgentObserver()->ClearUpdateLatch();
    const U32 updates = observer.updates;
    agent->OnSessionPeerDiscovered(log.get(), 0, 2, 0, &window);
    agent->History(2)->pending = true;
    agent->History(2)->OnTransmissionComplete(log.get());
    EXPECT_TRUE(agent->IsUpdatePending());
    EXPECT_EQ(observer.updates, updates + 1);
    agent->Update(log.get());
    EXPECT_EQ(observer.serializes, std::vector<U32>{2});
}

// Threshold crossings reach the object's handler as object events, the memento ones with their
// entry; the base agent tells nobody.
TEST_F(AgentTest, ThresholdsPostObjectEvents)
{
    EXPECT_EQ(agent->OnThresholdRaise(log.get(), 1).GetCode(), EResult::Ok);
    Attach();
    EXPECT_TRUE(poster.posted.empty());
    AgentObserverPort& port = object->GetObserverPort();
    port.OnMessageTransmissionThresholdRaise(log.get(), 2);
    port.OnMementoTransmissionThresholdClear(log.get(), 3, 0xBEEF);
    ASSERT_EQ(poster.posted.size(), 2u);
    ASSERT_TRUE(IsA<object::outEvent::MessageTransmissionThresholdRaise>(*poster.posted[0].first));
    const auto* raise =
        static_cast<object::outEvent::MessageTransmissionThresholdRaise*>(poster.posted[0].first);
    EXPECT_EQ(raise->peer, 2);
    EXPECT_EQ(raise->objectRefId, 12);
    EXPECT_EQ(poster.posted[0].second, 77);
    ASSERT_TRUE(IsA<object::outEvent::MementoTransmissionThresholdClear>(*poster.posted[1].first));
    const auto* clear =
        static_cast<object::outEvent::MementoTransmissionThresholdClear*>(poster.posted[1].first);
    EXPECT_EQ(clear->entryId.GetId(), 0xBEEFu);
    EXPECT_TRUE(log->Contains("[[E_OUT]] object::outEvent::MessageTransmissionThresholdRaise: (GUID 5C) "));
}
} // namespace nimbral::sonvel
