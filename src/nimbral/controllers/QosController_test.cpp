/*
 * Checks the ping and NAT controllers against a handler that stands in for both the engine and the
 * punch client. QosScope builds a core, registers the recorder and points both request handlers at
 * it, so each request becomes one line of text once the core is updated. Answers are then played
 * in by calling OnEvent directly, and the stored values are compared.
 */
#include "nimbral/controllers/QosController.hpp"
#include "nimbral/sonvel/engine/Engine.hpp"
#include "nimbral/sonvel/engine/SEngineParamStartUp.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <string>

namespace nimbral
{
namespace
{
using QosControllerTest = Vorn::Testing::LeakChecked;

// Plays the engine and the punch client: records each request with the ids and cookie it carries.
class QosRecorder : public Handler
{
public:
    EResult OnEvent(Event& event) noexcept override
    {
        std::string line = event.GetType().GetEntry(event.GetType().GetDepth() - 1).GetText();
        // Keeps the text after the last colon, so "a::B" becomes "B". A name without a colon stays
        // whole, because npos + 1 wraps to 0.
        line = line.substr(line.rfind(':') + 1);
        if (IsA<sonvel::QOS::inEvent::SetQOSHandler>(event))
            qosHandler = static_cast<sonvel::QOS::inEvent::SetQOSHandler&>(event).handlerRefId;
        if (IsA<sonvel::QOS::inEvent::PingMultiple>(event))
            line += " peers=" +
                    std::to_string(static_cast<sonvel::QOS::inEvent::PingMultiple&>(event).targets.Count());
        // Any reply id other than -1 is written as "relayer", and the tag and user data follow as
        // in 5/6.
        line += " reply=" + std::string(event.GetReplyTo() == -1 ? "none" : "relayer") + " " +
                std::to_string(event.GetOperationTag()) + "/" + std::to_string(event.GetUserData());
        requests.push_back(line);
        return EResult::Ok;
    }
    S32 qosHandler = -1;
    std::vector<std::string> requests;
};

struct QosScope
{
    QosScope() : core(CreateCore())
    {
        CoreSettings settings;
        settings.useNetworkThread = 0;
        core->Startup(settings);
        core->AddHandler(&engine, __FILE__, __LINE__);
        // The recorder has an id to give only after AddHandler, and the handler is named before
        // the engine is created.
        sonvel::SetEngineRequestHandler(engine.GetRefId());
        SonvelCreateEngine(core);
        punch::SetClientRequestHandler(engine.GetRefId());
        client = PunchCreateClient(core);
    }
    ~QosScope()
    {
        // Undoes the set-up backwards: the client and the engine go while the core and the
        // recorder still exist, the handler ids are reset, and the core goes last.
        client->Release();
        SonvelDestroyEngine();
        sonvel::SetEngineRequestHandler(-1);
        punch::SetClientRequestHandler(-1);
        core->RemoveHandler(&engine);
        core->Destroy();
    }
    QosRecorder engine;
    Core* core;
    punch::Client* client;
};

TEST_F(QosControllerTest, QosRegistersPingsAndKeepsOneValuePerKey)
{
    QosScope scope;
    QosController qos;
    qos.Init(scope.core, nullptr, nullptr, nullptr);
    sonvel::engine::SEngineParamStartUp parameters;
    ASSERT_EQ(qos.Startup(&parameters).GetCode(), EResult::Ok);
    ResultRelayer relayer(*scope.core);
    sonvel::PeerDescriptor peer;
    peer.address.Set(IpAddress("10.0.0.2", 7000));
    EXPECT_GE(qos.Ping(relayer, 0, peer, 5, 6, 1).GetCode(), EResult::Ok);
    sonvel::PingTargetList targets;
    targets.Add(peer, 0);
    peer.address.Set(IpAddress("10.0.0.3", 7000));
    targets.Add(peer, 0);
    EXPECT_GE(qos.PingMultiple(relayer, targets, 7, 8, 0).GetCode(), EResult::Ok);
    // The handler request posted by Startup comes first in the list, ahead of the two pings.
    scope.core->Update();
    EXPECT_EQ(scope.engine.requests,
              (std::vector<std::string>{"SetQOSHandler reply=none 0/0", "Ping reply=relayer 5/6",
                                        "PingMultiple peers=2 reply=relayer 7/8"}));
    EXPECT_EQ(relayer.GetTarget(), &qos);
    // The engine must have been told the id the controller really holds, otherwise replies would
    // go elsewhere.
    EXPECT_EQ(scope.engine.qosHandler, qos.GetRefId());
    EXPECT_NE(qos.GetRefId(), -1);

    // Two sessions listed alike count once; a later reply replaces the value.
    sonvel::QOS::outEvent::PingReply reply;
    reply.sessionIds[0].PushBack(0xA0);
    // Both ids hold the single byte A0, so the two listed sessions fall on the same key.
    reply.sessionIds[1].PushBack(0xA0);
    reply.sessionCount = 2;
    reply.roundTripTime = 35;
    EXPECT_EQ(qos.OnEvent(reply).GetCode(), EResult::Ok);
    reply.sessionIds[0].Clear();
    reply.sessionIds[0].PushBack(0xB1);
    // The second id still holds A0 from before. The count of 1 keeps it from being read; otherwise
    // the entry for A0 would change from 35 to 12.
    reply.sessionCount = 1;
    reply.roundTripTime = 12;
    qos.OnEvent(reply);
    // Two keys remain, A0 with 35 from the first reply and B1 with 12 from the second.
    ASSERT_EQ(qos.GetReplies().Count(), 2u);
    EXPECT_EQ(qos.GetReplies().Find(Vorn::String("A0"))->second, 35);
    EXPECT_EQ(qos.GetReplies().Find(Vorn::String("B1"))->second, 12);

    // Shutting down clears the replies and gives up the reference id.
    EXPECT_EQ(qos.Teardown().GetCode(), EResult::Ok);
    EXPECT_EQ(qos.GetReplies().Count(), 0u);
    EXPECT_EQ(qos.GetRefId(), -1);
}

TEST_F(QosControllerTest, NatKeepsTheLastGoodResult)
{
    QosScope scope;
    // Never registered with a core, so the relayer calls it as it is; being declared first, it
    // outlives the relayer.
    NatController nat;
    ResultRelayer relayer(*scope.core);
    EXPECT_EQ(nat.DetermineNATType(relayer).GetCode(), EResult::Failed); // no punch client yet
    nat.SetPunchClient(scope.client);
    EXPECT_GE(nat.DetermineNATType(relayer).GetCode(), EResult::Ok);
    EXPECT_GE(nat.ResolvePublicAddress(relayer, 3, 4).GetCode(), EResult::Ok);
    scope.core->Update();
    // The NAT type query takes no tag and is posted with zeros, while the address query carries
    // the caller's 3 and 4.
    EXPECT_EQ(scope.engine.requests, (std::vector<std::string>{"DetermineNATType reply=relayer 0/0",
                                                               "ResolvePublicAddress reply=relayer 3/4"}));

    punch::Detect::DetermineNATTypeResult good(EResult::Ok, 0);
    good.natType = 3;
    good.publicAddress = Vorn::String("203.0.113.7");
    EXPECT_EQ(nat.OnEvent(good).GetCode(), EResult::Ok);
    // Carries a negative code together with a different type and address, neither of which may
    // replace the good values.
    punch::Detect::DetermineNATTypeResult failed(-999976, 0);
    failed.natType = 1;
    failed.publicAddress = Vorn::String("0.0.0.0");
    EXPECT_EQ(nat.OnEvent(failed).GetCode(), EResult::Ok);
    EXPECT_EQ(nat.GetNATType(), 3);
    EXPECT_TRUE(nat.GetPublicAddress() == "203.0.113.7");

    // Two failures with the same code differ only in their cookie: the reserved pair gets the code
    // back, the ordinary tag gets Ok.
    ResultEvent untagged(-999976, MakeCookie(U32(-2), U32(-1)));
    EXPECT_EQ(nat.OnEvent(untagged).GetCode(), -999976);
    ResultEvent tagged(-999976, MakeCookie(1, 0));
    EXPECT_EQ(nat.OnEvent(tagged).GetCode(), EResult::Ok);
    // Neither a NAT answer nor a result, so the controller declines it.
    Event plain;
    EXPECT_EQ(nat.OnEvent(plain).GetCode(), EResult::NotImplemented);
}
} // namespace
} // namespace nimbral
