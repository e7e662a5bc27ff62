#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/protocol/ProtocolClasses.hpp"
#include "nimbral/protocol/SessionJoinMessages.hpp"
#include "nimbral/protocol/SessionTicketMessages.hpp"
#include "nimbral/services/StatsManager.hpp"
#include "nimbral/session/PeerManagerSessionLink.hpp"
#include "nimbral/session/SessionManager_Network.hpp"
#include "nimbral/sonvel/events/StatsEvents.hpp"
#include "nimbral/testing/CapturingLogContext.hpp"
#include "nimbral/testing/PeerManagerHost.hpp"
#include "nimbral/transport/Packets.hpp"
#include "nimbral/transport/PeerProxy.hpp"

#include "vorn/startup/StartUp.hpp"
#include "vorn/system/CoreSystem.hpp"
#include "vorn/system/Random.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace nimbral::sonvel::session
{
namespace
{
using Testing::ManualClock;
using Testing::PeerManagerHost;

constexpr U64 kRoutingKey = 0x5E55100u;

void RegisterProtocol(ObjectFactory& factory)
{
    RegisterSessionClasses(factory);
    RegisterSecureKeyClass(factory);
    RegisterPeerDescriptorClass(factory);
}

// Keeps the session messages a peer receives as text: class, reference id, reason and reason id.
class MessageRecorder : public PeerPacketHandler
{
public:
    MessageRecorder(PeerManager_Network& peers, ObjectFactory& factory) : mPeers(peers), mFactory(factory) {}
    EResult OnPacket(BasePacket* packet) noexcept override
    {
        auto* received = static_cast<PeerPacket*>(packet);
        DataContainer* message = nullptr;
        if (DeserializeObject(message, received->stream, mFactory).GetCode() >= EResult::Ok && message)
        {
            const std::string name = message->GetType().GetName();
            std::string text = name.substr(name.rfind(':') + 1);
            if (IsA<SessionRefIdBaseMessage>(*message))
                text +=
                    " " + std::to_string(static_cast<SessionRefIdBaseMessage&>(*message).sessionRefId.Get());
            if (IsA<SessionJoinRefuseMessage>(*message))
            {
                auto& refuse = static_cast<SessionJoinRefuseMessage&>(*message);
                text += std::string(" '") + refuse.reason.Get().CStr() + "' " +
                        std::to_string(refuse.reasonId.Get().GetId() == NameId("INVALID_SESSION_ID").GetId());
            }
            if (IsA<SessionRefuseTicketRequestMessage>(*message))
            {
                auto& refuse = static_cast<SessionRefuseTicketRequestMessage&>(*message);
                text += std::string(" '") + refuse.reason.Get().CStr() + "' " +
                        std::to_string(refuse.reasonId.Get().GetId() == NameId("INVALID_SESSION_ID").GetId());
            }
            if (IsA<SessionCloseTicketRequestMessage>(*message))
                text += " id " +
                        std::to_string(
                            static_cast<SessionCloseTicketRequestMessage&>(*message).sessionId.GetCount());
            messages.push_back(text);
            mFactory.Destroy(message);
        }
        mPeers.ReleasePacket(packet);
        return EResult::Ok;
    }
    std::vector<std::string> messages;

private:
    PeerManager_Network& mPeers;
    ObjectFactory& mFactory;
};

// A on 127.0.0.2 with a session manager taking session packets, B on 127.0.0.3 sending them and
// recording the answers.
class SessionRoutingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Vorn::CoreSystem::GetRandom()->Seed(99);
        log.mLogger.SetGlobalLevel(3);
        a = std::make_unique<PeerManagerHost>(PeerManagerHost::Parameters("127.0.0.2", 0xA1), clock);
        b = std::make_unique<PeerManagerHost>(PeerManagerHost::Parameters("127.0.0.3", 0xB2), clock);
        ASSERT_TRUE(a->Start());
        ASSERT_TRUE(b->Start());
        RegisterProtocol(a->Factory());
        RegisterProtocol(b->Factory());
        link = std::make_unique<PeerManagerSessionLink>(a->Network());
        sessions = std::make_unique<SessionManager_Network>(&log, clock, *link);
        ASSERT_EQ(sessions->AttachPeerManager(a->Network(), a->Factory()).GetCode(), EResult::Ok);
        recorder = std::make_unique<MessageRecorder>(b->Network(), b->Factory());
        ASSERT_EQ(b->Network().AddPacketHandler(EPacketType_SessionMessage, recorder.get()).GetCode(),
                  EResult::Ok);
        ASSERT_EQ(a->Network().ReachPeer(b->Descriptor(), kRoutingKey, 1, false).GetCode(), EResult::Ok);
        ASSERT_EQ(b->Network().ReachPeer(a->Descriptor(), kRoutingKey, 2, false).GetCode(), EResult::Ok);
        for (U32 i = 0; i < 20000 && !(Connected(*a, *b) && Connected(*b, *a)); ++i)
            Tick();
        ASSERT_TRUE(Connected(*a, *b) && Connected(*b, *a));
    }
    void TearDown() override
    {
        if (b)
            b->Network().RemovePacketHandler(EPacketType_SessionMessage);
        sessions.reset();
    }
    static bool Connected(PeerManagerHost& side, PeerManagerHost& other)
    {
        PeerProxy* proxy = side.Network().FindPeerProxy(other.Descriptor(), kRoutingKey);
        return proxy && proxy->state == PeerProxyState_Connected;
    }
    void Tick(U32 count = 1)
    {
        for (U32 i = 0; i < count; ++i)
        {
            clock.now += 1;
            a->Pump();
            b->Pump();
        }
    }
    // B sends one session packet to A, written by the writer, and both run for a while.
    template <class Write>
    void SendFromB(Write write)
    {
        const U16 connection = b->Network().GetConnectionId(a->Descriptor(), kRoutingKey);
        ASSERT_NE(connection, PeerManager_Network::NO_CONNECTION);
        PeerPacket* packet = nullptr;
        ASSERT_TRUE(b->Network().GetPacket(EPacketType_SessionMessage, connection, 0, packet) && packet);
        write(packet->stream);
        b->Network().SendPacket(nullptr, packet, 0);
        Tick(300);
    }
    void SendMessage(DataContainer& message)
    {
        SendFromB([&](BitStream& stream)
                  { ASSERT_EQ(SerializeObject(message, stream).GetCode(), EResult::Ok); });
    }
    bool Logged(const std::string& text) const
    {
        for (const auto& line : log.mLines)
            if (line.text.find(text) != std::string::npos)
                return true;
        return false;
    }

    Vorn::StartUp vorn;
    ManualClock clock{5000};
    Testing::CapturingLogContext log;
    std::unique_ptr<PeerManagerHost> a, b;
    std::unique_ptr<PeerManagerSessionLink> link;
    std::unique_ptr<SessionManager_Network> sessions;
    std::unique_ptr<MessageRecorder> recorder;
};

// Requests for sessions A does not have: dropped while A has no home session, refused through the
// home session once it has one; other messages for a missing session are only logged; a message
// for a present session reaches it. The home session takes reference id 0, the first created 1.
TEST_F(SessionRoutingTest, RequestsForMissingSessionsAreRefusedThroughTheHomeSession)
{
    const U8 unknownId[] = {0x09, 0x08};
    SessionJoinRequestMessage join;
    join.sessionId.Set(unknownId, sizeof(unknownId));
    join.peerSessionRefId.Set(4);
    EXPECT_EQ(sessions->GetHomeSessionRefId(), -1);
    SendMessage(join);
    EXPECT_TRUE(recorder->messages.empty());
    EXPECT_TRUE(
        Logged("SessionManager_Network::OnPacketReceived - (SessionJoinRequest) Session does not exist "
               "(SessionId 0908)"));

    ASSERT_NE(sessions->OnLocalPeerDescriptorUpdate(a->Descriptor()), nullptr);
    EXPECT_EQ(sessions->GetHomeSessionRefId(), 0);
    Session* created = sessions->CreateSession(-1, SessionDescriptor());
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetSessionRefId(), 1u);

    SendMessage(join);
    SessionReJoinRequestMessage rejoin;
    rejoin.sessionRefId.Set(77);
    rejoin.peerSessionRefId.Set(5);
    SendMessage(rejoin);
    SessionTicketRequestMessage ticket;
    ticket.sessionId.Set(unknownId, sizeof(unknownId));
    ticket.peerSessionRefId.Set(6);
    SendMessage(ticket);
    SessionReadyMessage readyMissing;
    readyMissing.sessionRefId.Set(50);
    SendMessage(readyMissing);
    SessionReadyMessage ready;
    ready.sessionRefId.Set(1);
    SendMessage(ready);

    const std::vector<std::string> expected = {
        "SessionJoinRefuseMessage 4 'Session does not exist.' 1",
        "SessionJoinRefuseMessage 5 'Session does not exist.' 1",
        "SessionRefuseTicketRequestMessage 6 'Session does not exist.' 1",
        "SessionCloseTicketRequestMessage 6 id 2",
    };
    EXPECT_EQ(recorder->messages, expected);
    EXPECT_TRUE(Logged("SessionManager_Network::OnPacketReceived - (SessionReJoinRequest) Session does not "
                       "exist (SessionRefId 77)"));
    EXPECT_TRUE(Logged("SessionManager_Network::OnPacketReceived - Session does not exist (SessionId )"
                       "(SessionRefId 50)(Message type nimbral::sonvel::session::SessionBaseMessage)"));
    EXPECT_TRUE(Logged("(SRefId 1) Ignored Ready message (SourcePeerDescriptorId "));

    // A second local descriptor makes a second home session; the first stays.
    ASSERT_NE(sessions->OnLocalPeerDescriptorUpdate(a->Descriptor()), nullptr);
    EXPECT_EQ(sessions->GetHomeSessionRefId(), 2);
    EXPECT_NE(sessions->FindSession(0), nullptr);
}

// Hostile session packets from a connected peer: random bits, messages cut short, a container that
// is no session message, forged reference ids and session ids. None harms the sessions (asan checks
// that nothing leaks or is read out of bounds), and a sound message still arrives after them.
TEST_F(SessionRoutingTest, HostilePacketsAreRefusedWithoutHarm)
{
    ASSERT_NE(sessions->OnLocalPeerDescriptorUpdate(a->Descriptor()), nullptr);
    Vorn::Random& random = *Vorn::CoreSystem::GetRandom();
    for (U32 round = 0; round < 40; ++round)
    {
        const U32 bytes = random.NextBelow(48);
        SendFromB(
            [&](BitStream& stream)
            {
                for (U32 i = 0; i < bytes; ++i)
                    stream.WriteU8(U8(random.Next()));
            });
    }
    // A join request cut at every length short of its end.
    const U8 id[] = {0x01};
    SessionJoinRequestMessage join;
    join.sessionId.Set(id, sizeof(id));
    join.peerSessionRefId.Set(3);
    U8 buffer[256] = {};
    BitStream whole(sizeof(buffer), buffer);
    ASSERT_EQ(SerializeObject(join, whole).GetCode(), EResult::Ok);
    const U32 bits = whole.GetWritePosition();
    for (U32 cut = 1; cut < bits; cut += 7)
        SendFromB([&](BitStream& stream) { stream.WriteBits(buffer, cut, false); });
    // A container of another kind, and messages naming forged sessions.
    SecureKey key;
    key.value.Set(0x1234);
    SendMessage(key);
    for (U32 forged : {127u, 128u, 0xFFFFFFFFu})
    {
        SessionLeaveMessage leave;
        leave.sessionRefId.Set(forged);
        SendMessage(leave);
    }
    EXPECT_EQ(sessions->GetSessions().Count(), 1u);
    EXPECT_NE(sessions->FindSession(0), nullptr);

    recorder->messages.clear();
    SendMessage(join);
    EXPECT_EQ(recorder->messages,
              std::vector<std::string>{"SessionJoinRefuseMessage 3 'Session does not exist.' 1"});
}

// The peer manager's reports keep A's shared record of B in step with A's connection: with three
// sessions of which one holds B's key, a discovery counts one use and a reach three more; a gone
// report marks the record, and a later discovery of the live record clears the mark without the
// reset line; an unreachable report marks the live record; reports about connections the peer
// manager does not know change nothing.
TEST_F(SessionRoutingTest, PeerReportsKeepTheSharedRecordInStep)
{
    const U16 connection = a->Network().GetConnectionId(b->Descriptor(), kRoutingKey);
    ASSERT_NE(connection, PeerManager_Network::NO_CONNECTION);
    sessions->OnPeerReached(connection, b->Descriptor());
    PeerInfo* record = SessionManager_Common::FindPeerInfo(sessions->GetLivePeers(), connection);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->refCount, 0);
    EXPECT_TRUE(record->IsConnected());
    EXPECT_EQ(record->secureKey.value.Get(), kRoutingKey);

    // Three sessions, one under the peer's key, which waits for the peer to connect.
    Session* waiting = nullptr;
    for (const U64 key : {kRoutingKey, kRoutingKey + 1, kRoutingKey + 2})
    {
        SessionDescriptor descriptor;
        descriptor.secureKey.Get().value.Set(key);
        Session* session = sessions->CreateSession(-1, descriptor);
        ASSERT_NE(session, nullptr);
        waiting = waiting ? waiting : session;
    }
    SessionPeer* member = waiting->AddSessionPeer(1, b->Descriptor());
    ASSERT_NE(member, nullptr);
    member->sessionStatus = ESessionStatus_WaitForPeerConnect;
    // A discovery reaches the sessions under the peer's key only: the waiting one holds the record.
    sessions->OnPeerDiscovered(connection, b->Descriptor());
    EXPECT_EQ(record->refCount, 1);
    EXPECT_EQ(member->peerInfo, record);
    EXPECT_EQ(member->sessionStatus, ESessionStatus_Connected);
    // A reach reaches every session; none waits for it, so each lets its hold go.
    sessions->OnPeerReached(connection, b->Descriptor());
    EXPECT_EQ(record->refCount, 1);

    sessions->OnPeerGone(connection, NameId("DROP"), "");
    EXPECT_TRUE(Logged("SessionManager_Network::OnPeerGone. (PeerDescriptorId " +
                       std::string(b->Descriptor().ToString().CStr())));
    EXPECT_NE(record->flags & PeerInfo::PEER_GONE, 0);
    EXPECT_FALSE(record->IsConnected());
    sessions->OnPeerDiscovered(connection, b->Descriptor());
    EXPECT_EQ(record->flags, 0);
    EXPECT_TRUE(record->IsConnected());
    EXPECT_EQ(record->refCount, 1);
    EXPECT_FALSE(Logged("Peer ConnectionId reset."));

    sessions->OnPeerUnreachable(connection);
    EXPECT_FALSE(record->IsConnected());
    const U32 live = sessions->GetLivePeers().count;
    sessions->OnPeerDiscovered(999, b->Descriptor());
    sessions->OnPeerReached(999, b->Descriptor());
    sessions->OnPeerUnreachable(999);
    EXPECT_EQ(sessions->GetLivePeers().count, live);
    EXPECT_FALSE(record->IsConnected());
}

// Player packets count in the packet statistics while those are on; session packets are not
// player packets.
TEST_F(SessionRoutingTest, PlayerPacketsCountInThePacketStatistics)
{
    stats::StatsManager statistics(nullptr, &clock);
    ASSERT_EQ(statistics.Init(nullptr, nullptr, nullptr).GetCode(), EResult::Ok);
    ASSERT_EQ(statistics.Startup(nullptr, nullptr).GetCode(), EResult::Ok);
    link->SetStatistics(&statistics);
    const U16 connection = a->Network().GetConnectionId(b->Descriptor(), kRoutingKey);
    SessionReadyMessage message;
    message.sessionRefId.Set(1);
    ASSERT_EQ(link->SendPlayerMessageOnConnection(connection, 1, message).GetCode(), EResult::Ok);
    EXPECT_EQ(statistics.GetState().GetPacketCounter(), 0u); // statistics off

    stats::inEvent::SetFilter filter;
    filter.filter = stats::STATS_PACKET;
    ASSERT_EQ(statistics.NetInvoke(filter).GetCode(), EResult::Ok);
    statistics.Update(2);
    ASSERT_TRUE(statistics.IsEnabled(stats::STATS_PACKET));
    ASSERT_EQ(link->SendPlayerMessageOnConnection(connection, 1, message).GetCode(), EResult::Ok);
    EXPECT_EQ(statistics.GetState().GetPacketCounter(), 1u);
    EXPECT_EQ(statistics.GetState().GetState(), stats::BandwidthStatsState::Initial); // begun and ended
    ASSERT_EQ(link->SendSessionMessageOnConnection(connection, 1, message).GetCode(), EResult::Ok);
    EXPECT_EQ(statistics.GetState().GetPacketCounter(), 1u);
    link->SetStatistics(nullptr);
    Tick(50);
}
} // namespace
} // namespace nimbral::sonvel::session
