#include "nimbral/services/LatencyManager_Main.hpp"

#include "nimbral/core/Core.hpp"
#include "nimbral/core/CoreImplMain.hpp"
#include "nimbral/services/LatencyObject.hpp"
#include "nimbral/sonvel/LatencyEvent.hpp"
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
        manager = std::make_unique<LatencyManager_Main>();
        manager->SetEngine(&core->GetHolder().GetMain());
        manager->SetSessionClock([](void* user, S32) { return *static_cast<U32*>(user); }, &now);
        local.address.Set(IpAddress("127.0.0.2", 4000));
        manager->SetLocalPeer(&local);
    }
    void TearDown() override
    {
        manager.reset();
        core->GetHolder().GetMain().RemoveHandler(&reports);
        reports.Clear();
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

    Testing::CapturedLog log;
    Testing::RecordingHandler reports;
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
    ASSERT_EQ(manager->StartLatencyMetrics(3, reports.GetRefId()).GetCode(), EResult::NotImplemented);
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
    object::ObjectEvent event;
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

    EXPECT_EQ(manager->StartLatencyMetrics(3, 5).GetCode(), EResult::Failed);
    EXPECT_EQ(manager->GetLatencyHandler(), 5);
    EXPECT_EQ(manager->StopLatencyMetrics().GetCode(), EResult::Ok);
    EXPECT_EQ(manager->StopLatencyMetrics().GetCode(), EResult::Failed);

    LatencyManager_Main alone;
    EXPECT_EQ(alone.StartLatencyMetrics(3, 5).GetCode(), EResult::EngineNotCreated);
    EXPECT_EQ(alone.StopLatencyMetrics().GetCode(), EResult::EngineNotCreated);
}
} // namespace nimbral::sonvel::latency_test
