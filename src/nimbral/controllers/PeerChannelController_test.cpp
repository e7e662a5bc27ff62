/*
 * Runs a peer channel controller against a recording engine and checks what it posts, what it
 * counts and which notices reach the derived class. Each test builds a PeerChannelScope, which
 * initialises and starts the controller on the recorder's core. Requests are compared after Pump,
 * while Deliver plays an engine event into the observer adapter by its reference id. The sent and
 * received counts are maps keyed by the first number of a message's identifier.
 */
#include "nimbral/controllers/PeerChannelController.hpp"
#include "nimbral/sonvel/descriptors/DefaultPlayer.hpp"
#include "nimbral/sonvel/engine/SEngineParamStartUp.hpp"
#include "nimbral/testing/RecordingEngine.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <string>
#include <vector>

namespace nimbral
{
namespace
{
using PeerChannelControllerTest = Vorn::Testing::LeakChecked;
using Testing::RecordingEngine;

// Notes the threshold notices that reach the game's operations.
class PeerChannelTestController : public DefaultPeerChannelController
{
public:
    // Kept in order of arrival and compared whole, so a notice that came twice or out of turn
    // would fail the test.
    std::vector<std::string> notices;

protected:
    EResult OnMessageTransmissionThresholdClear(
        const sonvel::peerChannel::outEvent::MessageTransmissionThresholdClear&) noexcept override
    {
        notices.push_back("clear");
        return EResult::Ok;
    }
    EResult OnMessageTransmissionThresholdRaise(
        const sonvel::peerChannel::outEvent::MessageTransmissionThresholdRaise&) noexcept override
    {
        notices.push_back("raise");
        return EResult::Ok;
    }
};

struct PeerChannelScope
{
    PeerChannelScope()
    {
        // Init has to hand over the core before Startup, which needs it to register.
        controller.Init(engine.core, nullptr, nullptr, nullptr);
        sonvel::engine::SEngineParamStartUp parameters;
        controller.Startup(&parameters);
    }
    // Runs before the members are destroyed, so the engine and its core still exist. It also
    // follows the explicit Teardown of the last test, so a second Teardown has to be tolerated.
    ~PeerChannelScope() { controller.Teardown(); }
    // Declared before the controller and therefore destroyed after it.
    RecordingEngine engine;
    PeerChannelTestController controller;
};

TEST_F(PeerChannelControllerTest, OnlyPostingsTheEngineTookCountAsSent)
{
    PeerChannelScope scope;
    // The player's class is registered before it travels as message data; the checks after Pump
    // read it back as a DefaultPlayer.
    RegisterDefaultEngineFactoryEntry<DefaultPlayer>();
    ResultRelayer relayer(*scope.engine.core);
    DefaultPlayer data;
    data.name.Set("hello");
    EXPECT_GE(scope.controller.SendPeerUnicast(relayer, 7, 3, 100, {5, 50}, &data).GetCode(), EResult::Ok);
    EXPECT_GE(scope.controller.SendPeerBroadcast(relayer, 7, 100, {5, 51}, nullptr).GetCode(), EResult::Ok);
    EXPECT_GE(scope.controller.SendPeerBroadcastExclude(relayer, 7, 3, 101, {6, 60}, nullptr).GetCode(),
              EResult::Ok);
    // The relayer is armed with the adapter and not with the controller, so results of sends reach
    // the adapter first.
    EXPECT_EQ(relayer.GetTarget(), &scope.controller.GetObserverAdapter());
    scope.engine.Pump();
    EXPECT_EQ(scope.engine.requests, (std::vector<std::string>{"SendPeerUnicast 0/0", "SendPeerBroadcast 0/0",
                                                               "SendPeerBroadcastExclude 0/0"}));
    auto* unicast = scope.engine.Last<sonvel::peerChannel::inEvent::SendPeerUnicast>();
    // The assertion stops the test before the next line would dereference a missing container.
    ASSERT_NE(unicast->container.Get(), nullptr);
    EXPECT_TRUE(static_cast<DefaultPlayer*>(unicast->container.Get())->name.Get() == "hello");
    EXPECT_EQ(scope.engine.Last<sonvel::peerChannel::inEvent::SendPeerBroadcastExclude>()->peer, 3);

    // The engine is gone: the send is refused and the counts stay.
    sonvel::Engine* engine = sonvel::GetEngineInstance();
    // Read while the engine still exists, because the pointer is dead after the destroy call and
    // the same handler must be put back for the new engine.
    const S32 server = engine->GetRequestHandler();
    SonvelDestroyEngine();
    EXPECT_EQ(scope.controller.SendPeerUnicast(relayer, 7, 3, 100, {5, 52}, nullptr).GetCode(),
              EResult::Failed);
    // The handler is named before the engine is created, the same order as in the set-up of the
    // other controller tests.
    sonvel::SetEngineRequestHandler(server);
    SonvelCreateEngine(scope.engine.core);

    const auto& sent = scope.controller.GetSentCounts();
    // Three sends were taken: {5, 50}, {5, 51} and {6, 60}. That gives key 5 a count of 2 and key
    // 6 a count of 1, and the refused {5, 52} adds nothing. The second number stays 50, from the
    // first posting under the key.
    ASSERT_EQ(sent.Count(), 2u);
    EXPECT_EQ(sent.Find(5)->second.count, 2u);
    EXPECT_EQ(sent.Find(5)->second.second, 50u);
    EXPECT_EQ(sent.Find(6)->second.count, 1u);
}

// Attaching names the controller's adapter as the channel's handler.
TEST_F(PeerChannelControllerTest, AttachAndDetachNameTheAdapter)
{
    PeerChannelScope scope;
    ResultRelayer relayer(*scope.engine.core);
    EXPECT_GE(scope.controller.AttachChannel(relayer, 7, NameId("Chat")).GetCode(), EResult::Ok);
    EXPECT_GE(scope.controller.DetachChannel(relayer, 7, NameId("Chat")).GetCode(), EResult::Ok);
    scope.engine.Pump();
    EXPECT_EQ(scope.engine.requests,
              (std::vector<std::string>{"AddChannelHandler 0/0", "RemoveChannelHandler 0/0"}));
    auto* attach = scope.engine.Last<sonvel::peerChannel::inEvent::AddChannelHandler>();
    ASSERT_NE(attach, nullptr);
    // The caller passes no handler to AttachChannel, so this id can only have been filled in by
    // the controller.
    EXPECT_EQ(attach->handlerRefId, scope.controller.GetObserverAdapter().GetRefId());
    EXPECT_EQ(attach->channelTypeId, NameId("Chat"));
    auto* detach = scope.engine.Last<sonvel::peerChannel::inEvent::RemoveChannelHandler>();
    ASSERT_NE(detach, nullptr);
    EXPECT_EQ(detach->sessionRefId, 7);
    EXPECT_EQ(detach->handlerRefId, scope.controller.GetObserverAdapter().GetRefId());
}

TEST_F(PeerChannelControllerTest, ReceivedMessagesAreCountedThroughTheAdapter)
{
    PeerChannelScope scope;
    const S32 adapter = scope.controller.GetObserverAdapter().GetRefId();
    ASSERT_NE(adapter, -1);
    sonvel::peerChannel::outEvent::PeerBroadcast first;
    // A broadcast and a unicast share the first number 9, which shows that both kinds are counted
    // in one entry.
    first.identifier = {9, 90};
    sonvel::peerChannel::outEvent::PeerUnicast second;
    second.identifier = {9, 91};
    sonvel::peerChannel::outEvent::PeerUnicast other;
    other.identifier = {4, 40};
    scope.engine.Deliver(first, adapter);
    scope.engine.Deliver(second, adapter);
    scope.engine.Deliver(other, adapter);
    const auto& received = scope.controller.GetReceivedCounts();
    ASSERT_EQ(received.Count(), 2u);
    // {9, 90} and {9, 91} make a count of 2, and the second number stays at the 90 that came
    // first.
    EXPECT_EQ(received.Find(9)->second.count, 2u);
    EXPECT_EQ(received.Find(9)->second.second, 90u);
    EXPECT_EQ(received.Find(4)->second.count, 1u);

    // Threshold notices: the adapter hands both to the game; the controller only the clear one.
    sonvel::peerChannel::outEvent::MessageTransmissionThresholdRaise raise;
    sonvel::peerChannel::outEvent::MessageTransmissionThresholdClear clear;
    scope.engine.Deliver(raise, adapter);
    // Answered with Ok but not passed on: the single "raise" in the list came from the delivery
    // through the adapter one line earlier.
    EXPECT_EQ(scope.controller.OnEvent(raise).GetCode(), EResult::Ok);
    EXPECT_EQ(scope.controller.OnEvent(clear).GetCode(), EResult::Ok);
    EXPECT_EQ(scope.controller.notices, (std::vector<std::string>{"raise", "clear"}));
    ResultEvent result(EResult::Ok, 0);
    EXPECT_EQ(scope.controller.OnEvent(result).GetCode(), EResult::Ok);
    // Messages are counted on the adapter's path, so the controller itself declines one that is
    // handed to it directly.
    EXPECT_EQ(scope.controller.OnEvent(first).GetCode(), EResult::NotImplemented);

    // An adapter that no controller has bound has nowhere to pass the message and must report a
    // failure.
    sonvel::PeerChannelObserverAdapter unbound;
    EXPECT_EQ(unbound.OnEvent(first).GetCode(), EResult::Failed);

    EXPECT_EQ(scope.controller.Teardown().GetCode(), EResult::Ok);
    EXPECT_EQ(scope.controller.GetObserverAdapter().GetRefId(), -1);
}
} // namespace
} // namespace nimbral
