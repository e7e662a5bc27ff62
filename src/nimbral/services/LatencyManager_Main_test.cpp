#include "nimbral/services/LatencyManager_Main.hpp"

#include "nimbral/core/Core.hpp"
#include "nimbral/core/CoreImplMain.hpp"
#include "nimbral/services/LatencyEntryFunctions.hpp"
#include "nimbral/services/LatencyObject.hpp"
#include "nimbral/sonvel/events/LatencyEvent.hpp"
#include "nimbral/sonvel/events/ObjectObserverEvents.hpp"
#include "nimbral/testing/PeerManagerHost.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

namespace nimbral::sonvel::latency_test
{
namespace
{
using latency::LatencyObject;

class LatencyManagerTest : public Vorn::Testing::LeakChecked
{
protected:
    void SetUp() override
    {
        LeakChecked::SetUp();
        CoreSettings settings;
        settings.useNetworkThread = 0;
        settings.logOutput = log.output;
        settings.defaultLogLevel = 3;
        core = CreateCore();
        ASSERT_NE(core, nullptr);
        ASSERT_TRUE(core->Startup(settings).HasSucceeded());
        ASSERT_TRUE(core->GetHolder().GetMain().AddHandler(&reports).HasSucceeded());
        ASSERT_TRUE(core->GetHolder().GetMain().AddHandler(&requests).HasSucceeded());
        manager = std::make_unique<LatencyManager_Main>();
        manager->SetEngine(&core->GetHolder().GetMain());
        manager->SetRequestHandler(requests.GetRefId());
        ASSERT_EQ(manager->Register().GetCode(), EResult::Ok);
        manager->SetSessionClock([](void* user, S32) { return *static_cast<U32*>(user); }, &now);
        local.address.Set(IpAddress("127.0.0.2", 4000));
        manager->SetLocalPeer(&local);
    }
    void TearDown() override
    {
        manager.reset();
        core->GetHolder().GetMain().RemoveHandler(&reports);
        core->GetHolder().GetMain().RemoveHandler(&requests);
        reports.Clear();
        requests.Clear();
        core->Destroy();
        LeakChecked::TearDown();
    }
    // A probe as a replica answered it.
    static void Answered(LatencyObject& probe, U32 start, U32 send, U32 received, U32 delivered, const char* name)
    {
        probe.startTime.Set(start);
        probe.sendTime.Set(send);
        probe.replicaReceiveTime.Set(received);
        probe.replicaDeliverTime.Set(delivered);
        probe.replicaSendTime.Set(delivered + 5);
        probe.probeName.Set(name);
        probe.tag.Set(9);
    }
    const QOS::outEvent::LatencyEvent* Report(size_t index = 0)
    {
        size_t seen = 0;
        for (const Event* event : reports.events)
            if (IsA<QOS::outEvent::LatencyEvent>(*event) && seen++ == index)
                return static_cast<const QOS::outEvent::LatencyEvent*>(event);
        return nullptr;
    }

    // The n-th recorded request of the class (null: none).
    template <class T>
    const T* Request(size_t index = 0)
    {
        size_t seen = 0;
        for (const Event* event : requests.events)
            if (IsA<T>(*event) && seen++ == index)
                return static_cast<const T*>(event);
        return nullptr;
    }
    // The request handler's answer to the creation of the master latency object.
    void AnswerCreation(U64 key, S32 objectRefId, EResult::Code code = EResult::Ok)
    {
        object::resultEvent::Create answer(code, key);
        answer.objectRefId = objectRefId;
        answer.role = 0;
        answer.sessionRefId = 3;
        ObjectDescriptor descriptor;
        answer.descriptor.Set(descriptor);
        EXPECT_EQ(manager->OnEvent(answer).GetCode(), EResult::Ok);
    }

    Testing::CapturedLog log;
    Testing::RecordingHandler reports;
    // Where the manager's requests go.
    Testing::RecordingHandler requests;
    Core* core = nullptr;
    std::unique_ptr<LatencyManager_Main> manager;
    PeerDescriptor local;
    U32 now = 1000;
};
} // namespace

// A replica 30 ms behind (received 100, sent 130) is lifted to 130 and its delivery moves by 30
// (140 -> 170); from the start at 50 and now 200: latency 150, one way 120; a memento answer is
// type 77. The line begins "NIMBRAL_STATS Latency,, ".
TEST_F(LatencyManagerTest, AnAnsweredProbeIsReportedOnce)
{
    ASSERT_EQ(manager->StartLatencyMetrics(3, ByteVector(), reports.GetRefId()).GetCode(), EResult::Ok);
    LatencyObject probe;
    Answered(probe, 50, 130, 100, 140, "memento");
    probe.replyPeer->address.Set(IpAddress("127.0.0.3", 4001));
    now = 200;
    manager->HookReplicaMessageDelivered(probe, 3);
    const auto* report = Report();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->sample.kind, 77u);
    EXPECT_EQ(report->sample.time0, 50u);
    EXPECT_EQ(report->sample.latencyMs, 150u);
    EXPECT_EQ(report->sample.time1, 130u);
    EXPECT_EQ(report->sample.time2, 130u);
    EXPECT_EQ(report->sample.time3, 170u);
    EXPECT_EQ(report->sample.oneWaySessionTime, 120);
    EXPECT_EQ(report->sample.further, 145u);
    EXPECT_EQ(report->tag, 9u);
    EXPECT_TRUE(log.Contains("NIMBRAL_STATS Latency,, 50, 150, 130, 130, 170, 145, 120, 77, 127.0.0.3, 9"));

    // No send time: the serialisation is the start; a broadcast answer is type 83.
    LatencyObject message;
    Answered(message, 50, 0, 60, 70, "broadcast");
    manager->HookReplicaMessageDelivered(message, 3);
    ASSERT_NE(Report(1), nullptr);
    EXPECT_EQ(Report(1)->sample.kind, 83u);
    EXPECT_EQ(Report(1)->sample.time1, 50u);

    // A probe never started reports nothing.
    LatencyObject unstarted;
    Answered(unstarted, 0, 10, 20, 30, "memento");
    const size_t before = reports.events.size();
    manager->HookReplicaMessageDelivered(unstarted, 3);
    EXPECT_EQ(reports.events.size(), before);
    EXPECT_EQ(log.CountContaining("NIMBRAL_STATS Latency"), 2u);
}

// The replicas' answers: a memento answer stamps both deliveries; a broadcast answer names the
// replica's session peer id. The sampling hook starts one probe per request.
TEST_F(LatencyManagerTest, StagesStampTheProbe)
{
    LatencyObject sampled;
    manager->HookSampling(sampled, 3);
    EXPECT_EQ(sampled.startTime.Get(), 0u);
    manager->RequestLatencySample();
    EXPECT_TRUE(manager->IsLatencySampleRequested());
    manager->HookSampling(sampled, 3);
    EXPECT_FALSE(manager->IsLatencySampleRequested());
    EXPECT_EQ(sampled.startTime.Get(), 1000u);
    EXPECT_EQ(sampled.sendTime.Get(), 1000u);
    EXPECT_EQ(sampled.sessionRefId.Get(), 3u);
    now = 1010;
    manager->HookSerialize(sampled, 3);
    EXPECT_EQ(sampled.sendTime.Get(), 1010u);
    now = 1020;
    manager->HookDeserialize(sampled, 3);
    EXPECT_EQ(sampled.replicaReceiveTime.Get(), 1020u);

    now = 1030;
    LatencyObject answer;
    ASSERT_TRUE(manager->MakeMementoAnswer(sampled, 3, answer));
    EXPECT_STREQ(answer.probeName.Get().CStr(), "memento");
    EXPECT_EQ(answer.replicaDeliverTime.Get(), 1030u);
    EXPECT_EQ(answer.mementoDeliverTime.Get(), 1030u);
    EXPECT_EQ(answer.startTime.Get(), 1000u);
    LatencyObject broadcast;
    ASSERT_TRUE(manager->MakeBroadcastAnswer(sampled, 3, 2, broadcast));
    EXPECT_STREQ(broadcast.probeName.Get().CStr(), "broadcast");
    EXPECT_EQ(broadcast.replicaSessionPeerId.Get(), 2u);
    // Back at the master that started it, an assembled probe is the returning answer.
    now = 1040;
    manager->HookMessageAssembled(answer, 3);
    EXPECT_EQ(answer.returnReceiveTime.Get(), 1040u);

    // Any other container is left as it was by every hook.
    PeerDescriptor other;
    other.address.Set(IpAddress("10.0.0.1", 7));
    const Vorn::String before = other.ToString();
    manager->RequestLatencySample();
    manager->HookSampling(other, 3);
    manager->HookSerialize(other, 3);
    manager->HookDeserialize(other, 3);
    manager->HookMessageAssembled(other, 3);
    manager->HookSendReplicaMessage(other, 3);
    manager->HookSendMasterBroadcast(other, 3);
    manager->HookReplicaMessageDelivered(other, 3);
    EXPECT_FALSE(manager->MakeMementoAnswer(other, 3, answer));
    EXPECT_EQ(other.ToString(), before);
    EXPECT_TRUE(manager->IsLatencySampleRequested());
}

// The group is ready with the master and expected - 1 ready replicas; a lost master role empties
// the replicas. A second start while objects exist fails; without an engine every operation
// answers "Engine not created".
TEST_F(LatencyManagerTest, GroupReadinessAndStarts)
{
    auto* master = NewObject<LatencyObjectHandler>(0);
    manager->AddObjectHandler(3, 11, master);
    manager->SetMasterObject(11);
    object::outEvent::Ready event;
    master->OnReady(event);
    for (S32 peer : {1, 2})
    {
        event.peer = peer;
        master->OnReplicaResolved(event);
        master->OnResolvedReplicaReady(event);
    }
    EXPECT_FALSE(manager->IsLatencyGroupReady(3, 2));
    EXPECT_TRUE(manager->IsLatencyGroupReady(3, 3));
    EXPECT_FALSE(manager->IsLatencyGroupReady(3, 4));
    EXPECT_FALSE(manager->IsLatencyGroupReady(4, 3));
    master->OnMasterRoleLost(event);
    EXPECT_FALSE(manager->IsLatencyGroupReady(3, 3));
    EXPECT_TRUE(master->replicas.IsEmpty());

    EXPECT_EQ(manager->StartLatencyMetrics(3, ByteVector(), 5).GetCode(), EResult::Failed);
    EXPECT_EQ(manager->GetLatencyHandler(), 5);
    EXPECT_EQ(manager->StopLatencyMetrics().GetCode(), EResult::Ok);
    EXPECT_EQ(manager->StopLatencyMetrics().GetCode(), EResult::Failed);

    LatencyManager_Main alone;
    EXPECT_EQ(alone.StartLatencyMetrics(3, ByteVector(), 5).GetCode(), EResult::EngineNotCreated);
    EXPECT_EQ(alone.StopLatencyMetrics().GetCode(), EResult::EngineNotCreated);
}
// A start observes the latency group and asks for the master object (its descriptor: type
// "LatencyMetricsObject", group "LatencyMetricsGroup", value 1, the GUID given); a second start
// while the first is pending fails and leaves it. The positive answer makes it the master, set to
// every session peer, movable, and activated; a stop deletes it (flag set) and stops observing.
TEST_F(LatencyManagerTest, StartCreatesTheMasterObjectAndStopDeletesIt)
{
    ByteVector guid;
    for (U8 byte : {7, 8, 9})
        guid.PushBack(byte);
    EXPECT_EQ(manager->StartLatencyMetrics(3, guid, reports.GetRefId()).GetCode(), EResult::Ok);
    const auto* observe = Request<objectObserver::inEvent::AddGroupObserver>();
    ASSERT_NE(observe, nullptr);
    EXPECT_EQ(observe->sessionRefId, 3);
    EXPECT_EQ(observe->groupType, NameId("LatencyMetricsGroup"));
    EXPECT_EQ(observe->groupInstance, 1u);
    const auto* create = Request<object::inEvent::Create>();
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->sessionRefId, 3);
    EXPECT_EQ(create->role, 0u);
    EXPECT_EQ(create->GetReplyTo(), manager->GetRefId());
    ASSERT_NE(create->container, nullptr);
    const auto& descriptor = static_cast<const ObjectDescriptor&>(*create->container);
    EXPECT_EQ(descriptor.GetObjectType(), NameId("LatencyMetricsObject"));
    EXPECT_EQ(descriptor.GetGroup(), NameId("LatencyMetricsGroup"));
    EXPECT_EQ(descriptor.GetValue(), 1u);
    ASSERT_EQ(descriptor.GetGuid().GetCount(), 3u);
    EXPECT_EQ(descriptor.GetGuid().GetData()[2], 9);
    const U64 key = create->GetCookie();
    EXPECT_EQ(key, 1u);

    EXPECT_EQ(manager->StartLatencyMetrics(3, guid, reports.GetRefId()).GetCode(), EResult::Failed);
    EXPECT_EQ(manager->GetPendingCount(), 1u);
    EXPECT_EQ(requests.Count<object::inEvent::Create>(), 1u);

    AnswerCreation(key, 21);
    EXPECT_EQ(manager->GetPendingCount(), 0u);
    EXPECT_EQ(manager->GetMasterObject(), 21);
    ASSERT_NE(manager->FindObjectHandler(3, 21), nullptr);
    const auto* replication = Request<object::inEvent::SetReplicationMode>();
    ASSERT_NE(replication, nullptr);
    EXPECT_EQ(replication->objectRefId, 21);
    EXPECT_EQ(replication->mode.mode, ReplicationMode::EverySessionPeerMode());
    const auto* migration = Request<object::inEvent::SetMigrationMode>();
    ASSERT_NE(migration, nullptr);
    EXPECT_EQ(migration->mode.GetGiveMasterRole(), MigrationSettings::Active());
    EXPECT_TRUE(migration->mode.GetAutoAcceptGiveMasterRole());
    EXPECT_EQ(migration->mode.GetAcquireMasterRole(), MigrationSettings::Active());
    EXPECT_EQ(migration->mode.GetReplaceGoneMaster(), MigrationSettings::Active());
    EXPECT_FALSE(migration->mode.GetAutoAcceptReplaceGoneMasterStatus());
    ASSERT_NE(Request<object::inEvent::Activate>(), nullptr);
    EXPECT_EQ(Request<object::inEvent::Activate>()->objectRefId, 21);

    // Ready with no replica: a group of one.
    object::outEvent::Ready ready;
    manager->FindObjectHandler(3, 21)->OnReady(ready);
    EXPECT_TRUE(manager->IsLatencyGroupReady(3, 1));

    EXPECT_EQ(manager->StopLatencyMetrics().GetCode(), EResult::Ok);
    const auto* remove = Request<object::inEvent::Delete>();
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->objectRefId, 21);
    EXPECT_EQ(remove->flag, 1u);
    EXPECT_EQ(requests.Count<objectObserver::inEvent::RemoveGroupObserver>(), 1u);
    EXPECT_FALSE(manager->IsObserving());
    EXPECT_EQ(manager->GetMasterObject(), -1);
    EXPECT_EQ(manager->FindObjectHandler(3, 21), nullptr);
}

// A discovered latency object gets a local replica (role from the notice); a failed creation
// answer drops its handler; a gone object is deleted with its flag clear. With no request
// handler the creation post fails and nothing stays pending.
TEST_F(LatencyManagerTest, DiscoveredObjectsGetReplicasAndGoneOnesGo)
{
    objectObserver::outEvent::Discovered found;
    found.word = 1;
    found.sessionRefId = 4;
    found.descriptor.SetObjectType(NameId("LatencyMetricsObject"));
    EXPECT_EQ(manager->OnDiscovered(found).GetCode(), EResult::Ok);
    const auto* create = Request<object::inEvent::Create>();
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->role, 1u);
    EXPECT_EQ(create->sessionRefId, 4);
    object::resultEvent::Create answer(EResult::Ok, create->GetCookie());
    answer.objectRefId = 40;
    answer.role = 1;
    manager->OnCreateResult(answer);
    ASSERT_NE(manager->FindObjectHandler(4, 40), nullptr);
    // A replica is only activated.
    EXPECT_EQ(requests.Count<object::inEvent::SetReplicationMode>(), 0u);
    EXPECT_EQ(requests.Count<object::inEvent::Activate>(), 1u);
    EXPECT_EQ(manager->GetMasterObject(), -1);

    manager->OnDiscovered(found);
    object::resultEvent::Create refused(EResult::Failed, Request<object::inEvent::Create>(1)->GetCookie());
    manager->OnCreateResult(refused);
    EXPECT_EQ(manager->GetPendingCount(), 0u);

    objectObserver::outEvent::Gone gone;
    gone.sessionRefId = 4;
    gone.objectRefId = 40;
    EXPECT_EQ(manager->OnGone(gone).GetCode(), EResult::Ok);
    ASSERT_NE(Request<object::inEvent::Delete>(), nullptr);
    EXPECT_EQ(Request<object::inEvent::Delete>()->flag, 0u);
    EXPECT_EQ(manager->FindObjectHandler(4, 40), nullptr);

    manager->SetRequestHandler(-1);
    manager->OnDiscovered(found);
    EXPECT_EQ(manager->GetPendingCount(), 0u);
}

// The replicas' answers go back as replica messages of the object on the answer entry; a master
// broadcast probe starts at the session time with the tag after the reset.
TEST_F(LatencyManagerTest, AnswersAndProbesArePosted)
{
    LatencyObject delivered;
    delivered.startTime.Set(900);
    now = 950;
    manager->HookMementoDelivered(delivered, 0x30005);
    const auto* answer = Request<object::inEvent::SendReplicaMessage>();
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->objectRefId, 0x30005);
    EXPECT_EQ(answer->entryId, NameId("LatencyMetricsObjReplicaUnicast"));
    ASSERT_TRUE(answer->container.Get() && IsA<LatencyObject>(*answer->container.Get()));
    const auto& memento = static_cast<const LatencyObject&>(*answer->container.Get());
    EXPECT_STREQ(memento.probeName.Get().CStr(), "memento");
    EXPECT_EQ(memento.startTime.Get(), 900u);
    EXPECT_EQ(memento.mementoDeliverTime.Get(), 950u);
    manager->HookMasterBroadcastDelivered(delivered, 0x30005, 2);
    ASSERT_NE(Request<object::inEvent::SendReplicaMessage>(1), nullptr);
    const auto& broadcast = static_cast<const LatencyObject&>(*Request<object::inEvent::SendReplicaMessage>(1)->container.Get());
    EXPECT_STREQ(broadcast.probeName.Get().CStr(), "broadcast");
    EXPECT_EQ(broadcast.replicaSessionPeerId.Get(), 2u);
    // Any other container sends nothing.
    PeerDescriptor other;
    manager->HookMementoDelivered(other, 0x30005);
    manager->HookMasterBroadcastDelivered(other, 0x30005, 2);
    EXPECT_EQ(requests.Count<object::inEvent::SendReplicaMessage>(), 2u);

    EXPECT_EQ(manager->SendLatencyProbeBroadcast(3, 44).GetCode(), EResult::Ok);
    const auto* probe = Request<object::inEvent::SendMasterBroadcast>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->option, 3);
    EXPECT_EQ(probe->entryId, NameId("LatencyMetricsObjMasterBroadcast"));
    const auto& fresh = static_cast<const LatencyObject&>(*probe->container.Get());
    EXPECT_EQ(fresh.tag.Get(), 44u);
    EXPECT_EQ(fresh.startTime.Get(), 950u);
    EXPECT_EQ(fresh.originTime.Get(), 950u);
    EXPECT_EQ(fresh.sendTime.Get(), 0u);
    EXPECT_EQ(fresh.originPeer->address.Get().ToString(false), "127.0.0.2");
    EXPECT_EQ(manager->SendLatencyProbeUnicast(2, 0, 45).GetCode(), EResult::Ok);
    ASSERT_NE(Request<object::inEvent::SendMasterUnicast>(), nullptr);
    EXPECT_EQ(Request<object::inEvent::SendMasterUnicast>()->peer, 2);
}

// Without an engine the entry functions answer "Engine not created".
TEST(LatencyEntryFunctions, WithoutAnEngine)
{
    EXPECT_EQ(StartLatencyMetrics(3, ByteVector(), 5).GetCode(), EResult::EngineNotCreated);
    EXPECT_EQ(StopLatencyMetrics().GetCode(), EResult::EngineNotCreated);
    EXPECT_EQ(SendLatencyProbeBroadcast(0, 1).GetCode(), EResult::EngineNotCreated);
    EXPECT_EQ(SendLatencyProbeUnicast(1, 0, 1).GetCode(), EResult::EngineNotCreated);
    RequestLatencySample();
    EXPECT_FALSE(IsLatencySampleRequested());
    EXPECT_FALSE(IsLatencyGroupReady(3, 1));
    EXPECT_EQ(GetLatencyManager(), nullptr);
}
} // namespace nimbral::sonvel::latency_test
