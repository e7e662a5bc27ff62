/*
 * Runs the controller against a recording engine and compares the requests it posts with the
 * expected ones. Requests show up in the record after Pump, while notices are handed straight to
 * the observer adapter through Deliver. The message factory entry and the library's engine
 * instance are shared beyond a single controller, so the fixture clears the entry before a test
 * and the last test puts the engine back.
 */
#include "game/multiplayer/tPeerChannelController.hpp"

#include "game/multiplayer/tNimbralMessage.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"
#include "nimbral/sonvel/engine/EngineQueries.hpp"
#include "nimbral/sonvel/engine/SEngineParamStartUp.hpp"
#include "nimbral/sonvel/events/PeerChannel.hpp"
#include "nimbral/sonvel/events/RegistryEvents.hpp"
#include "nimbral/testing/RecordingEngine.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace Gav
{
namespace
{
using nimbral::EResult;
using nimbral::NameId;
namespace registry = nimbral::sonvel::registry::inEvent;

// Starts as false, so a lookup that leaves the out parameter alone reads as no entry.
bool fHasMessageEntry()
{
    bool has = false;
    nimbral::HasFactoryEntry(nimbral::GetFactoryTypeId<tNimbralMessage>(), has);
    return has;
}

struct tChannelFixture : ::testing::Test
{
    // Removes an entry left by earlier code, so each test starts without one.
    tChannelFixture() { nimbral::UnregisterFactoryEntry(nimbral::GetFactoryTypeId<tNimbralMessage>()); }
    // Kept out of the constructor so that a test can prepare state first, as the registration test
    // does with the message entry. Init leads to the registration requests and Startup to the
    // adapter's id.
    void fStart()
    {
        mController.Init(mEngine.core, nullptr, nullptr, nullptr);
        nimbral::sonvel::engine::SEngineParamStartUp parameters;
        mController.Startup(&parameters);
    }
    // Also runs after a test that has already torn the controller down, so a second Teardown has
    // to be harmless.
    ~tChannelFixture() override { mController.Teardown(); }

    nimbral::Testing::RecordingEngine mEngine;
    tOZMNetwork mNetwork;
    // Declared last, so it is destroyed before the network and the engine it works with.
    tPeerChannelController mController{mNetwork};
};

TEST_F(tChannelFixture, RegistersTheChannelAndBothProtocolsAndSharesTheMessageEntry)
{
    // Another controller registered the message entry first: it is kept, not made again.
    ASSERT_GE(nimbral::RegisterDefaultEngineFactoryEntry<tNimbralMessage>().GetCode(), EResult::Ok);
    fStart();
    mEngine.Pump();
    // The numbers are the tag and user data of a request that expects no answer. The order matters
    // too, because the type has to come before its protocols.
    EXPECT_EQ(mEngine.requests, (std::vector<std::string>{"AddPeerChannelType -2/-1",
                                                          "AddPeerChannelProtocolEntry -2/-1",
                                                          "AddPeerChannelProtocolEntry -2/-1"}));
    const auto* type = mEngine.Request<registry::AddPeerChannelType>(0);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->channelTypeId, NameId("NimbralPeerChannel"));
    struct tEntry
    {
        const char* mKind;
        const char* mProtocol;
    };
    // Written out as literals instead of using the controller's constants, so a changed constant
    // fails the test.
    const tEntry expected[] = {{"PeerBroadcasr", "tNimbralMessage_Broadcast"},
                               {"PeerUnicast", "tNimbralMessage_Unicast"}};
    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(expected[i].mKind);
        // Request 0 is the channel type, so entry i is request 1 + i: the broadcast kind is 1 and
        // the unicast kind is 2.
        const auto* entry = mEngine.Request<registry::AddPeerChannelProtocolEntry>(1 + i);
        ASSERT_NE(entry, nullptr);
        // Mind the field names: protocolId carries the channel's name, while the protocol's own
        // name is in entryId.
        EXPECT_EQ(entry->protocolId, NameId("NimbralPeerChannel"));
        EXPECT_EQ(entry->kind, NameId(expected[i].mKind));
        EXPECT_EQ(entry->entryId, NameId(expected[i].mProtocol));
        EXPECT_EQ(entry->messageTypeId, NameId(tNimbralMessage::GetClassTypeName()));
        EXPECT_EQ(entry->transport, NameId("Reliable"));
    }

    // Only the channel's handler part takes events.
    EXPECT_EQ(mController.GetRefId(), -1);
    EXPECT_NE(mController.GetObserverAdapter().GetRefId(), -1);

    // Freed, the controller takes the shared entry away.
    EXPECT_TRUE(fHasMessageEntry());
    mController.Teardown();
    EXPECT_FALSE(fHasMessageEntry());
}

TEST_F(tChannelFixture, AttachesTheChannelToEachSessionItIsToldAbout)
{
    fStart();
    mEngine.Pump();
    // Drops the three registration requests, leaving just the handler requests to compare.
    mEngine.requests.clear();
    mController.GetSessionListener().OnSessionAdded(6);
    mController.GetSessionListener().OnSessionRemoved(6);
    mEngine.Pump();
    EXPECT_EQ(mEngine.requests,
              (std::vector<std::string>{"AddChannelHandler -2/-1", "RemoveChannelHandler -2/-1"}));
    const auto* added = mEngine.Last<nimbral::sonvel::peerChannel::inEvent::AddChannelHandler>();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->sessionRefId, 6);
    EXPECT_EQ(added->channelTypeId, NameId("NimbralPeerChannel"));
}

TEST_F(tChannelFixture, ForgedMessagesAreCountedAndHandedOverWithoutHarm)
{
    fStart();
    namespace out = nimbral::sonvel::peerChannel::outEvent;
    const NameId channel("NimbralPeerChannel");
    const NameId unicast("tNimbralMessage_Unicast");
    const nimbral::sonvel::MessageIdentifier id{channel.GetId(), unicast.GetId()};
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(156);
    for (int round = 0; round < 200; ++round)
    {
        // Lengths run from 0 to 63 bytes, so the message may be empty or cut off at any point.
        std::vector<Ekr::u8> bytes(random() % 64);
        for (Ekr::u8& byte : bytes)
        {
            byte = Ekr::u8(random());
        }
        const tNimbralMessage forged(bytes);
        out::PeerUnicast notice;
        // The peer ranges from -1 to 6, which includes a negative id. Rounds 0, 10, 20 and so on
        // up to 190 carry no message at all, 20 of the 200.
        notice.Init(nullptr, 4, Ekr::s32(random() % 8) - 1, channel, unicast, 0, id, round % 10 == 0 ? nullptr : &forged);
        mEngine.Deliver(notice, mController.GetObserverAdapter().GetRefId());
    }
    out::PeerBroadcast broadcast;
    broadcast.Init(nullptr, 4, 1, channel, unicast, 0, id, nullptr);
    mEngine.Deliver(broadcast, mController.GetObserverAdapter().GetRefId());
    ASSERT_EQ(mController.GetReceivedCounts().Count(), 1u);
    // 200 unicasts and one broadcast, the empty ones included. They share one identifier and
    // therefore one entry.
    EXPECT_EQ(mController.GetReceivedCounts().Begin()->second.count, 201u);
}

TEST_F(tChannelFixture, CountsOnlyTheSendsTheLibraryTook)
{
    fStart();
    nimbral::ResultRelayer relayer(*mEngine.core);
    const tNimbralMessage message(std::vector<Ekr::u8>{1, 0, 0, 0});
    EXPECT_GE(mController.fSendUnicast(message, relayer, 7, 2).GetCode(), EResult::Ok);
    EXPECT_GE(mController.fSendUnicast(message, relayer, 7, 3).GetCode(), EResult::Ok);
    // The send itself arms the relayer with the adapter; the test never calls Arm.
    EXPECT_EQ(relayer.GetTarget(), &mController.GetObserverAdapter());
    mEngine.Pump();
    const auto* sent = mEngine.Last<nimbral::sonvel::peerChannel::inEvent::SendPeerUnicast>();
    ASSERT_NE(sent, nullptr);
    // Last returns the second send, the one to machine 3.
    EXPECT_EQ(sent->peer, 3);
    EXPECT_EQ(sent->channelTypeId, NameId("NimbralPeerChannel"));
    EXPECT_EQ(sent->protocolEntryId, NameId("tNimbralMessage_Unicast"));
    ASSERT_EQ(mController.GetSentCounts().Count(), 1u);
    // Two machines, but the same kind of message, so one entry holds both sends.
    EXPECT_EQ(mController.GetSentCounts().Begin()->second.count, 2u);

    // Without the library's engine the send fails and is not counted.
    nimbral::sonvel::Engine* engine = nimbral::sonvel::GetEngineInstance();
    // Saved before the engine goes away, because the new one has to be given the same request
    // handler.
    const nimbral::S32 server = engine->GetRequestHandler();
    nimbral::SonvelDestroyEngine();
    EXPECT_LT(mController.fSendUnicast(message, relayer, 7, 2).GetCode(), 0);
    EXPECT_EQ(mController.GetSentCounts().Begin()->second.count, 2u);
    // The handler is set again and the engine recreated so that the fixture's teardown finds one.
    nimbral::sonvel::SetEngineRequestHandler(server);
    nimbral::SonvelCreateEngine(mEngine.core);
}
} // namespace
} // namespace Gav
