#include "nimbral/core/Core.hpp"
#include "nimbral/core/CoreImplMain.hpp"
#include "nimbral/punch/Client.hpp"
#include "nimbral/punch/ProductPunchClientImpl_Main.hpp"
#include "nimbral/punch/PunchClient.hpp"
#include "nimbral/testing/PeerManagerHost.hpp"

#include "support/PunchServers.hpp"
#include "support/TestTime.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace nimbral::punch
{
namespace
{
const char* const VALID_GUID = "0000.0000.0001.0C02-057100CB:C350";

// A core without its network thread, driven by the test, with the servers on loopback.
class PunchProductTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(traversalServer.fOpen("127.0.0.4"));
        ASSERT_TRUE(detection.fOpen("127.0.0.6", "127.0.0.7"));
        CoreSettings settings;
        settings.useNetworkThread = 0;
        core = CreateCore();
        ASSERT_TRUE(core->Startup(settings).HasSucceeded());
        core->AddHandler(&results, __FILE__, __LINE__);
        client = PunchCreateClient(core);
        ASSERT_NE(client, nullptr);
        parameters.traversalServer = IpAddress(traversalServer.fIp().c_str(), traversalServer.fPort());
        parameters.detectionServer1 = IpAddress(detection.fIp(0).c_str(), detection.fPort(0));
        parameters.detectionServer2 = IpAddress(detection.fIp(2).c_str(), detection.fPort(2));
        parameters.keepAliveMs = 5000;
        parameters.probeKeepAliveMs = 9000;
    }
    void TearDown() override
    {
        if (client)
        {
            client->Stop(results.GetRefId(), 99, 0);
            RunUntil([&] { return !client->GetProduct()->IsBusy(); });
            client->Release();
        }
        core->RemoveHandler(&results);
        core->Destroy();
    }
    // Pumps the core and the servers until the condition holds or the test's time runs out.
    template <class Condition>
    bool RunUntil(Condition condition)
    {
        const auto end = TestSupport::fTestDeadline();
        while (!condition() && std::chrono::steady_clock::now() < end)
        {
            traversalServer.fPoll();
            detection.fPoll();
            core->Update();
            core->NetworkUpdate(3);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return condition();
    }
    // The result event with the operation tag, once it has arrived.
    const ResultEvent* ResultOf(U32 tag)
    {
        for (const Event* event : results.events)
            if (IsA<ResultEvent>(*event) && event->GetOperationTag() == tag)
                return static_cast<const ResultEvent*>(event);
        return nullptr;
    }
    bool Start()
    {
        if (client->Start(parameters, results.GetRefId(), 1, 0).HasFailed())
            return false;
        return RunUntil([&] { return ResultOf(1) != nullptr; }) && ResultOf(1)->GetResult().GetCode() > 0;
    }

    TestSupport::tTraversalServer traversalServer;
    TestSupport::tDetectionServers detection;
    Testing::RecordingHandler results;
    Core* core = nullptr;
    Client* client = nullptr;
    ClientParams parameters;
};

// Requests before the start fail; the start answers Ok once both network steps ran and raises the
// keep-alive period 5000 to 8000 (9000 stays); a second start fails; the traversal client logs in
// through the traversal actor and the detection answers (the servers see the client at the
// detection socket's address); after the stop requests fail again and a second stop answers Ok.
TEST_F(PunchProductTest, StartRequestsStop)
{
    EXPECT_EQ(client->DetermineNATType(results.GetRefId(), 2, 0).GetCode(), EResult::Failed);
    EXPECT_EQ(client->ResolvePublicAddress(results.GetRefId(), 2, 0).GetCode(), EResult::Failed);
    EXPECT_EQ(client->CreateTraversalClient(), nullptr);
    EXPECT_EQ(client->Stop(results.GetRefId(), 3, 0).GetCode(), EResult::Ok);
    ASSERT_TRUE(Start());
    EXPECT_EQ(client->Start(parameters, results.GetRefId(), 1, 0).GetCode(), EResult::Failed);
    NATTraversalEngine& engine = client->GetProduct()->GetNetwork().GetTraversal()->GetEngine();
    EXPECT_EQ(engine.GetKeepAlivePeriod(), 8000u);
    EXPECT_EQ(engine.GetProbeKeepAlivePeriod(), 9000u);

    PunchClient* traversal = client->CreateTraversalClient();
    ASSERT_NE(traversal, nullptr);
    ASSERT_GE(traversal->LoginServer(0, results.GetRefId(), 4).GetCode(), 0);
    ASSERT_TRUE(RunUntil([&] { return results.Count<Traversal::ServerLoginResult>() == 1; }));
    EXPECT_TRUE(engine.IsLoggedIn());

    ASSERT_GE(client->DetermineNATType(results.GetRefId(), 5, 0).GetCode(), 0);
    ASSERT_TRUE(RunUntil([&] { return results.Count<Detect::DetermineNATTypeResult>() == 1; }));
    EXPECT_FALSE(detection.mRequests.empty());

    ASSERT_GE(client->Stop(results.GetRefId(), 6, 0).GetCode(), 0);
    ASSERT_TRUE(RunUntil([&] { return ResultOf(6) != nullptr; }));
    EXPECT_GT(ResultOf(6)->GetResult().GetCode(), 0);
    EXPECT_EQ(traversalServer.fCount(104), 1u);
    EXPECT_EQ(client->DetermineNATType(results.GetRefId(), 7, 0).GetCode(), EResult::Failed);
    EXPECT_EQ(traversal->LoginServer(0, results.GetRefId(), 8).GetCode() >= 0, true);
    EXPECT_EQ(client->Stop(results.GetRefId(), 9, 0).GetCode(), EResult::Ok);
    traversal->Release();
}

// The main half's product steps: a start step that is not a ProductPunchClientImplMainStartupEvent
// is refused, a stop before any start answers Ok, another kind is not implemented; the client's
// start goes through the core's step handler and succeeds.
TEST_F(PunchProductTest, ProductStepsOfTheMainHalf)
{
    CoreImplMain& main = core->GetHolder().GetMain();
    ProductPunchClientImpl_Main& product = *client->GetProduct();
    core::internal::ProductImplMainStep plainStart(PRODUCT_STEP_STARTUP, &product);
    EXPECT_EQ(product.OnMainStep(main, plainStart).GetCode(), EResult::Failed);
    core::internal::ProductImplMainStep stop(PRODUCT_STEP_SHUTDOWN, &product);
    EXPECT_EQ(product.OnMainStep(main, stop).GetCode(), EResult::Ok);
    core::internal::ProductImplMainStep other(PRODUCT_STEP_TEARDOWN, &product);
    EXPECT_EQ(product.OnMainStep(main, other).GetCode(), EResult::NotImplemented);
    ASSERT_TRUE(Start());
    EXPECT_NE(product.GetTraversalHandler(), -1);
}

// A traversal server address that cannot be bound to fails the start with the engine's error.
TEST_F(PunchProductTest, FailedStartAnswersTheError)
{
    TestSupport::tUdpSocket taken;
    ASSERT_TRUE(taken.fOpen("0.0.0.0", 0));
    parameters.traversalLocalPort = taken.fPort();
    ASSERT_GE(client->Start(parameters, results.GetRefId(), 1, 0).GetCode(), 0);
    ASSERT_TRUE(RunUntil([&] { return ResultOf(1) != nullptr; }));
    EXPECT_EQ(ResultOf(1)->GetResult().GetCode(), EResult::BindFailure);
    EXPECT_EQ(client->DetermineNATType(results.GetRefId(), 2, 0).GetCode(), EResult::Failed);
}

// The traversal client's checks: what is refused posts nothing.
TEST(PunchClientChecksTest, MalformedRequestsAreRefused)
{
    CoreSettings settings;
    settings.useNetworkThread = 0;
    Core* core = CreateCore();
    ASSERT_TRUE(core->Startup(settings).HasSucceeded());
    Testing::RecordingHandler module;
    core->AddHandler(&module, __FILE__, __LINE__);
    PunchClient* client = CreatePunchClient(core, module.GetRefId());

    Vorn::Vector<TraversalEndpoint> endpoints;
    EXPECT_EQ(client->ConnectEndPoints(endpoints, 0, -1, 0).GetCode(), EResult::Failed);
    TraversalEndpoint endpoint;
    for (const char* guid : {"0000.0000.0001.0C02-057100CB:C35", "0000.0000.0001.0C02-057100C:BC350"})
    {
        endpoint.punchGuid = guid;
        endpoints.Clear();
        endpoints.PushBack(endpoint);
        EXPECT_EQ(client->ConnectEndPoints(endpoints, 0, -1, 0).GetCode(), EResult::Failed) << guid;
    }
    endpoints.Clear();
    endpoint.punchGuid = VALID_GUID;
    for (int i = 0; i < 17; ++i)
        endpoints.PushBack(endpoint);
    EXPECT_GE(client->ConnectEndPoints(endpoints, 0, -1, 0).GetCode(), 0);

    const IpAddress local("127.0.0.2", 3074);
    std::vector<U8> bytes(2001, 1);
    struct Case
    {
        const U8* data;
        U32 count;
        bool accepted;
    };
    for (const Case& c : {Case{bytes.data(), 500, true}, Case{bytes.data(), 501, false},
                          Case{nullptr, 0, true}, Case{bytes.data(), 0, false}, Case{nullptr, 3, false}})
        EXPECT_EQ(client->RegisterPacketHandler(7, local, c.data, c.count, -1, 0).GetCode() >= 0, c.accepted)
            << c.count;
    EXPECT_EQ(client->RegisterPacketHandler(7, IpAddress("0.0.0.0", 3074), bytes.data(), 4, -1, 0).GetCode(),
              EResult::Failed);
    EXPECT_EQ(client->RegisterPacketHandler(7, IpAddress("127.0.0.2", 0), bytes.data(), 4, -1, 0).GetCode(),
              EResult::Failed);
    for (const Case& c :
         {Case{bytes.data(), 2000, true}, Case{bytes.data(), 2001, false}, Case{bytes.data(), 0, false}})
        EXPECT_EQ(client->ReceivePacket(local, c.data, c.count, -1, 0).GetCode() >= 0, c.accepted) << c.count;
    core->Update();
    size_t connects = 0, registers = 0, receives = 0;
    for (const Event* event : module.events)
    {
        if (IsA<traversal::inEvent::ConnectEndPoints>(*event))
        {
            ++connects;
            EXPECT_EQ(static_cast<const traversal::inEvent::ConnectEndPoints*>(event)->endpoints.Count(),
                      17u);
        }
        registers += IsA<traversal::inEvent::RegisterPacketHandler>(*event);
        receives += IsA<traversal::inEvent::ReceivePacket>(*event);
    }
    EXPECT_EQ(connects, 1u);
    EXPECT_EQ(registers, 2u);
    EXPECT_EQ(receives, 1u);
    client->Release();
    core->RemoveHandler(&module);
    core->Destroy();
}
} // namespace
} // namespace nimbral::punch
