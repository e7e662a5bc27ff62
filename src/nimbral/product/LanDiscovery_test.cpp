// LAN discovery between engines of one process on loopback addresses: the host's sockets on
// 127.0.0.1, the searchers' on further loopback addresses, every matchmaking socket on one free
// port and every discovery socket on a free one, in loopback mode. Some tests speak to an engine
// through a plain socket of their own, with datagrams built here bit by bit.
#include "nimbral/product/ProductSonvelImpl_Main.hpp"

#include "nimbral/core/Core.hpp"
#include "nimbral/net/Socket.hpp"
#include "nimbral/protocol/LanManagerPacketHeader.hpp"
#include "nimbral/sonvel/engine/EngineAccess.hpp"
#include "nimbral/sonvel/engine/EngineQueries.hpp"
#include "nimbral/sonvel/events/SessionEvents.hpp"
#include "nimbral/sonvel/events/SessionProtocolEvents.hpp"
#include "nimbral/stream/BitStream.hpp"
#include "nimbral/testing/EngineSlots.hpp"
#include "nimbral/testing/LoopbackPorts.hpp"

#include "vorn/startup/StartUp.hpp"
#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace nimbral::sonvel
{
namespace
{
constexpr U64 APP_ID = 0x0102030405060708ull;

U32 Crc(const char* name)
{
    return U32(crc32(0, reinterpret_cast<const Bytef*>(name), uInt(std::strlen(name))));
}

// One engine of the process, in its own engine slot, started with LAN discovery in loopback mode.
struct LanEngine : Testing::SlotEngine
{
    Testing::CapturedLog log;

    LanManager_Network& Lan() { return product->GetNetwork().GetLanManager(); }
    std::vector<const lan::outEvent::DiscoveredSession*> Found() const
    {
        std::vector<const lan::outEvent::DiscoveredSession*> found;
        for (const Event* event : answers.events)
            if (IsA<lan::outEvent::DiscoveredSession>(*event))
                found.push_back(static_cast<const lan::outEvent::DiscoveredSession*>(event));
        return found;
    }
};

class LanDiscoveryTest : public Vorn::Testing::LeakChecked, public Testing::EngineSlots<LanEngine>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AttachEngineThreadBinding().HasSucceeded());
        ProductSonvelImpl_Main::UseAsEngineHalf();
        lanPort = Testing::LoopbackPorts::FreeOnAll({"127.0.0.1", "127.0.0.2", "127.0.0.3"});
        ASSERT_NE(lanPort, 0);
    }
    void TearDown() override
    {
        StopAll();
        SetEngineHalfFactory(nullptr);
        SetCurrentEngineInstance(0);
        DetachEngineThreadBinding();
    }

    // Where an engine's requests go: to 127.0.0.1 (the loopback mode), to the broadcast address,
    // or to both.
    enum class Reach
    {
        Loopback,
        Broadcast,
        BroadcastAndThisMachine,
    };

    // Starts an engine whose sockets bind the address; Failed when its start fails.
    LanEngine* Start(const char* address, U64 applicationId = APP_ID, U16 port = 0,
                     Reach reach = Reach::Loopback)
    {
        CoreSettings settings;
        settings.useNetworkThread = 0;
        settings.defaultLogLevel = 3;
        LanEngine* raw =
            Open(settings, [](LanEngine& engine, CoreSettings& own) { own.logOutput = engine.log.output; });
        if (!raw)
            return nullptr;
        engine::SEngineParamInit init;
        if (SonvelInitEngine(init, -1, 0).HasFailed())
            return nullptr;
        engine::SEngineParamStartUp parameters =
            Testing::PeerManagerHost::Parameters(address, U8(0xC0 + raw->slot));
        parameters.regulatorEnabled = false;
        parameters.lanEnabled = true;
        parameters.lanLoopback = reach == Reach::Loopback;
        parameters.lanSearchesThisMachineToo = reach == Reach::BroadcastAndThisMachine;
        parameters.lanPort = port ? port : lanPort;
        parameters.lanDiscoveryPort = 0;
        DefaultApplicationDescriptor application;
        application.applicationId.Set(applicationId);
        if (SonvelStartEngine(parameters, application, raw->answers.GetRefId(), 1).HasFailed() ||
            !Started(*raw))
            return nullptr;
        return raw;
    }
    // A session the engine hosts; the session's reference id, -1 when the create failed.
    S32 Host(LanEngine& engine, const std::vector<U8>& id, bool discoverable = true)
    {
        engine.Select();
        session::inEvent::Create create;
        create.descriptor.name.Set("lan");
        create.descriptor.sessionId.Set(id.data(), U32(id.size()));
        create.descriptor.lanDiscoverable.Set(discoverable);
        create.sessionHandlerRefId = engine.answers.GetRefId();
        engine.answers.Clear();
        GetEngineInstance()->Post(create, engine.answers.GetRefId(), 7);
        if (!PumpUntil([&] { return engine.Count<session::resultEvent::Create>() == 1; }))
            return -1;
        const auto& created = static_cast<const session::resultEvent::Create&>(*engine.answers.events.back());
        const S32 ref = created.GetResult().HasSucceeded() ? created.sessionRefId : -1;
        // The LAN half hears of the session through the network dispatcher.
        PumpUntil([&] { return engine.Lan().GetSessions().Contains(ref); });
        engine.answers.Clear();
        return ref;
    }
    void Discover(LanEngine& engine, U32 requestId)
    {
        engine.Select();
        ASSERT_EQ(lan::inEvent::SetLanDiscoveryHandler(engine.answers.GetRefId(), -1, 0).GetCode(),
                  EResult::OkAsync);
        ASSERT_TRUE(
            PumpUntil([&] { return engine.Lan().GetDiscoveryHandler() == engine.answers.GetRefId(); }));
        engine.Select();
        ASSERT_EQ(lan::inEvent::RequestLanDiscovery(requestId, engine.answers.GetRefId(), 0).GetCode(),
                  EResult::OkAsync);
    }

    std::vector<std::unique_ptr<LanEngine>> engines;
    U16 lanPort = 0;
    Vorn::StartUp vorn;
};

// A plain UDP socket of the test on a loopback address, for datagrams built by hand.
class RawSocket
{
public:
    explicit RawSocket(const char* address, U16 port = 0)
    {
        mSocket = Socket::CreateSocket(nullptr, Socket::UDP, 0, nullptr);
        mSocket->EnableLoopbackFilter(false);
        mOpen = mSocket->Open() && mSocket->Bind(IpAddress(address, port)) && mSocket->SetBlocking(false);
    }
    ~RawSocket()
    {
        mSocket->Close();
        Socket::DestroySocket(mSocket);
    }
    bool IsOpen() const { return mOpen; }
    U16 Port() const { return mSocket->GetIpAddress().GetPort(); }
    void Send(const std::vector<U8>& bytes, U16 port, const char* address = "127.0.0.1")
    {
        mSocket->SendTo(IpAddress(address, port), bytes.data(), S32(bytes.size()));
    }
    // The datagrams waiting now.
    std::vector<std::vector<U8>> Receive()
    {
        std::vector<std::vector<U8>> datagrams;
        std::vector<U8> buffer(65536);
        bool readable = true;
        while (mSocket->Select(&readable, nullptr, nullptr, 0) && readable)
        {
            IpAddress source;
            const S32 got = mSocket->ReceiveFrom(source, buffer.data(), S32(buffer.size()));
            if (got <= 0)
                break;
            datagrams.emplace_back(buffer.begin(), buffer.begin() + got);
        }
        return datagrams;
    }

private:
    Socket* mSocket = nullptr;
    bool mOpen = false;
};

// A payload built bit by bit, most significant bit first, sent behind a LAN header.
struct Payload
{
    Payload() : stream(sizeof(buffer), buffer) {}
    std::vector<U8> Datagram(U64 applicationId = APP_ID, S32 sizeLie = 0)
    {
        U8 out[9000] = {};
        BitStream writer(sizeof(out), out);
        LanManagerPacketHeader header(U32(S32(208 + stream.GetWritePosition()) + sizeLie), applicationId);
        header.NetSerialize(nullptr, writer);
        writer.WriteBitStream(stream);
        return std::vector<U8>(out, out + (writer.GetWritePosition() + 7) / 8);
    }
    U8 buffer[8192] = {};
    BitStream stream;
};

// The test's own factory for the descriptors it writes and reads.
struct Factory
{
    Factory()
    {
        RegisterDefaultFactoryEntry<DefaultApplicationDescriptor>(factory);
        RegisterDefaultFactoryEntry<PeerDescriptor>(factory);
        RegisterDefaultFactoryEntry<SessionDescriptor>(factory);
        RegisterDefaultFactoryEntry<SecureKey>(factory);
    }
    ObjectFactory factory;
};

// A request as a peer of 127.0.0.9 would send it.
void WriteRequest(Payload& payload, U32 requestId, U16 replyPort, U64 applicationId = APP_ID)
{
    payload.stream.WriteBit(true);
    payload.stream.WriteCompressedU32(requestId);
    DefaultApplicationDescriptor application;
    application.applicationId.Set(applicationId);
    LanManager_Network::WriteLanObject(payload.stream, application);
    PeerDescriptor requester;
    requester.address.Set(IpAddress("127.0.0.9", 4000));
    const U8 guid[] = {9, 9};
    requester.peerGuid.Set(guid, 2);
    LanManager_Network::WriteLanObject(payload.stream, requester);
    const U8 port[2] = {U8(replyPort >> 8), U8(replyPort)};
    payload.stream.WriteCompressed(port, 2, true);
    SecureKey key;
    LanManager_Network::WriteLanObject(payload.stream, key);
}

// A reply to the request naming the session of one id byte, hosted on the address (port 4000)
// under the GUID.
std::vector<U8> Reply(U32 requestId, const char* hostAddress, U8 sessionByte, const std::vector<U8>& guid)
{
    Payload payload;
    payload.stream.WriteBit(false);
    payload.stream.WriteCompressedU32(requestId);
    SessionDescriptor session;
    session.sessionId.Set(&sessionByte, 1);
    LanManager_Network::WriteLanObject(payload.stream, session);
    PeerDescriptor host;
    host.address.Set(IpAddress(hostAddress, 4000));
    if (!guid.empty())
        host.peerGuid.Set(guid.data(), U32(guid.size()));
    LanManager_Network::WriteLanObject(payload.stream, host);
    return payload.Datagram();
}

// The searcher hears the host's session once per request, with the host's descriptor and the
// request's id; a second request brings it again; an engine of another application, which also
// searches, hears nothing, and the host does not answer it. The host's own search reaches its own
// matchmaking socket and is dropped as its own.
TEST_F(LanDiscoveryTest, SearcherHearsTheHostOncePerRequestAndOtherApplicationsNothing)
{
    LanEngine* host = Start("127.0.0.1");
    ASSERT_NE(host, nullptr);
    LanEngine* searcher = Start("127.0.0.2");
    ASSERT_NE(searcher, nullptr);
    LanEngine* stranger = Start("127.0.0.3", APP_ID + 1);
    ASSERT_NE(stranger, nullptr);
    EXPECT_TRUE(host->log.Contains("Discovery socket port = "));
    EXPECT_NE(searcher->Lan().GetDiscoveryPort(), 0);
    EXPECT_FALSE(host->Lan().GetDiscoverySocket()->IsLoopbackFilterOn());
    EXPECT_FALSE(host->Lan().GetMatchmakingSocket()->IsLoopbackFilterOn());
    const std::vector<U8> id = {0x5A, 0x01};
    ASSERT_GE(Host(*host, id), 0);

    for (U32 request : {11u, 12u})
    {
        searcher->answers.Clear();
        ASSERT_NO_FATAL_FAILURE(Discover(*searcher, request));
        ASSERT_TRUE(PumpUntil([&] { return searcher->Found().size() == 1; }));
        PumpFor(100);
        const auto found = searcher->Found();
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0]->requestId, request);
        EXPECT_EQ(found[0]->sessionKey.Count(), 2u);
        EXPECT_EQ(found[0]->sessionKey[0], 0x5A);
        ASSERT_NE(found[0]->data.Get(), nullptr);
        EXPECT_TRUE(IsA<SessionDescriptor>(*found[0]->data.Get()));
        EXPECT_TRUE(found[0]->hostPeerDescriptor.IsSamePeer(
            host->product->GetNetwork().GetPeerManager().GetLocalPeerDescriptor()));
    }

    ASSERT_NO_FATAL_FAILURE(Discover(*stranger, 3));
    ASSERT_NO_FATAL_FAILURE(Discover(*host, 4));
    PumpFor(300);
    EXPECT_TRUE(stranger->Found().empty());
    EXPECT_TRUE(host->Found().empty());
    EXPECT_TRUE(host->log.Contains("LanManager_Network dropping request because it is coming from ourself."));
    EXPECT_FALSE(host->log.Contains("HandlePacket - Request (RequestId 3)"));
}

// Two peers of one machine on one further loopback address, their matchmaking sockets sharing its
// LAN port (as two window games that searched from there): the searches go to 127.0.0.1, where
// neither listens, so the first is found only once it hosts a discoverable session, when it takes
// them there too and answers from its own address. A session nobody may discover opens nothing (and
// a peer hosting on 127.0.0.1 itself keeps the searches: the next test's host).
TEST_F(LanDiscoveryTest, AHostOnAnotherLoopbackAddressHearsSearchesTo127001WhileItHosts)
{
    LanEngine* host = Start("127.0.0.2");
    ASSERT_NE(host, nullptr);
    LanEngine* searcher = Start("127.0.0.2");
    ASSERT_NE(searcher, nullptr);
    LanEngine* hidden = Start("127.0.0.3");
    ASSERT_NE(hidden, nullptr);
    ASSERT_NO_FATAL_FAILURE(Discover(*searcher, 21));
    PumpFor(300);
    EXPECT_TRUE(searcher->Found().empty()) << "nothing is hosted";
    EXPECT_EQ(host->Lan().GetLoopbackListener(), nullptr);

    ASSERT_GE(Host(*hidden, {0x5A, 0x03}, false), 0);
    ASSERT_GE(Host(*host, {0x5A, 0x02}), 0);
    ASSERT_TRUE(PumpUntil([&] { return host->Lan().GetLoopbackListener() != nullptr; }));
    EXPECT_EQ(hidden->Lan().GetLoopbackListener(), nullptr);
    EXPECT_EQ(searcher->Lan().GetLoopbackListener(), nullptr);
    searcher->answers.Clear();
    ASSERT_NO_FATAL_FAILURE(Discover(*searcher, 22));
    ASSERT_TRUE(PumpUntil([&] { return searcher->Found().size() == 1; }));
    PumpFor(100);
    const auto found = searcher->Found();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->requestId, 22u);
    ASSERT_EQ(found[0]->sessionKey.Count(), 2u);
    EXPECT_EQ(found[0]->sessionKey[1], 0x02);
    EXPECT_TRUE(found[0]->hostPeerDescriptor.IsSamePeer(
        host->product->GetNetwork().GetPeerManager().GetLocalPeerDescriptor()));
}

// The request as it leaves the searcher, read back bit by bit: the header's size, kind bit 1, id 5
// in 8 bits (1 1 1 1 0101), the application descriptor (type id, then its 64-bit id), the
// searcher's peer descriptor, its discovery port and a zero secure key.
TEST_F(LanDiscoveryTest, RequestBitsOnTheWire)
{
    RawSocket catcher("127.0.0.1", lanPort);
    ASSERT_TRUE(catcher.IsOpen());
    LanEngine* searcher = Start("127.0.0.2");
    ASSERT_NE(searcher, nullptr);
    searcher->Select();
    searcher->product->GetNetwork().GetLanManager().BroadcastLanDiscovery(5);
    std::vector<std::vector<U8>> got;
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            for (auto& datagram : catcher.Receive())
                got.push_back(datagram);
            return !got.empty();
        },
        2000));
    std::vector<U8>& datagram = got[0];
    ASSERT_GT(datagram.size(), 26u);
    BitStream reader(U32(datagram.size()), U32(datagram.size() * 8), datagram.data());
    LanManagerPacketHeader header;
    ASSERT_EQ(header.NetDeserialize(nullptr, U32(datagram.size()), APP_ID, reader).GetCode(), EResult::Ok);
    // Kind 1, then id 5 as 1111 0101.
    bool kind = false;
    ASSERT_TRUE(reader.ReadBit(kind));
    EXPECT_TRUE(kind);
    U8 id = 0;
    ASSERT_TRUE(reader.ReadU8(id));
    EXPECT_EQ(id, 0xF5);
    U32 typeId = 0;
    ASSERT_TRUE(reader.ReadU32(typeId));
    EXPECT_EQ(typeId, Crc("nimbral::sonvel::DefaultApplicationDescriptor"));
    U64 applicationId = 0;
    ASSERT_TRUE(reader.ReadU64(applicationId));
    EXPECT_EQ(applicationId, APP_ID);
    Factory own;
    DataContainer* peer = nullptr;
    ASSERT_EQ(LanManager_Network::ReadLanObject(reader, own.factory, peer).GetCode(), EResult::Ok);
    ASSERT_TRUE(IsA<PeerDescriptor>(*peer));
    EXPECT_TRUE(static_cast<PeerDescriptor*>(peer)->IsSamePeer(
        searcher->product->GetNetwork().GetPeerManager().GetLocalPeerDescriptor()));
    own.factory.Destroy(peer);
    U8 port[2] = {};
    ASSERT_TRUE(reader.ReadCompressed(port, 2, true));
    EXPECT_EQ(U16(port[0] << 8 | port[1]), searcher->Lan().GetDiscoveryPort());
    ASSERT_TRUE(reader.ReadU32(typeId));
    EXPECT_EQ(typeId, Crc("nimbral::sonvel::SecureKey"));
    U64 key = 1;
    ASSERT_TRUE(reader.ReadU64(key));
    EXPECT_EQ(key, 0u);
    EXPECT_EQ((header.GetPacketSizeInBits() + 7) / 8, datagram.size());
    EXPECT_EQ(reader.GetReadPosition(), header.GetPacketSizeInBits());
}

// A host of three sessions, one of them not LAN-discoverable, answers a hand-made request (id with
// a non-zero top byte: 33 bits) with two datagrams, each kind bit 0 and the id, then a session and
// the host's descriptor. While one session migrates only the other answers; a request from another
// application or with the host's own identity gets nothing.
TEST_F(LanDiscoveryTest, HostAnswersOncePerDiscoverableSession)
{
    LanEngine* host = Start("127.0.0.1");
    ASSERT_NE(host, nullptr);
    const S32 first = Host(*host, {1});
    const S32 second = Host(*host, {2});
    ASSERT_GE(Host(*host, {3}, false), 0);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    RawSocket requester("127.0.0.2");
    ASSERT_TRUE(requester.IsOpen());
    Factory own;
    const auto ask = [&](U32 requestId, U64 applicationId = APP_ID)
    {
        Payload request;
        WriteRequest(request, requestId, requester.Port(), applicationId);
        requester.Send(request.Datagram(), lanPort);
        std::vector<std::vector<U8>> replies;
        PumpUntil(
            [&]
            {
                for (auto& datagram : requester.Receive())
                    replies.push_back(datagram);
                return replies.size() >= 2;
            },
            300);
        PumpFor(50);
        for (auto& datagram : requester.Receive())
            replies.push_back(datagram);
        return replies;
    };
    const U32 id = 0x01000007;
    auto replies = ask(id);
    ASSERT_EQ(replies.size(), 2u);
    std::vector<U8> sessions;
    for (auto& reply : replies)
    {
        BitStream reader(U32(reply.size()), U32(reply.size() * 8), reply.data());
        LanManagerPacketHeader header;
        ASSERT_EQ(header.NetDeserialize(nullptr, U32(reply.size()), APP_ID, reader).GetCode(), EResult::Ok);
        // The datagram is the packet's bits in whole bytes, the last byte's unused bits zero.
        const U32 bits = header.GetPacketSizeInBits();
        ASSERT_EQ((bits + 7) / 8, reply.size());
        EXPECT_EQ(reply.back() & (0xFF >> ((bits - 1) % 8 + 1)), 0);
        // Kind 0, then 0 (a non-zero first byte) and the four bytes in full.
        bool bit = true;
        ASSERT_TRUE(reader.ReadBit(bit));
        EXPECT_FALSE(bit);
        ASSERT_TRUE(reader.ReadBit(bit));
        EXPECT_FALSE(bit);
        U32 read = 0;
        ASSERT_TRUE(reader.ReadU32(read));
        EXPECT_EQ(read, id);
        DataContainer* session = nullptr;
        DataContainer* peer = nullptr;
        ASSERT_EQ(LanManager_Network::ReadLanObject(reader, own.factory, session).GetCode(), EResult::Ok);
        ASSERT_EQ(LanManager_Network::ReadLanObject(reader, own.factory, peer).GetCode(), EResult::Ok);
        ASSERT_TRUE(IsA<SessionDescriptor>(*session));
        sessions.push_back(static_cast<SessionDescriptor*>(session)->sessionId.GetData()[0]);
        EXPECT_TRUE(static_cast<PeerDescriptor*>(peer)->IsSamePeer(
            host->product->GetNetwork().GetPeerManager().GetLocalPeerDescriptor()));
        own.factory.Destroy(session);
        own.factory.Destroy(peer);
    }
    EXPECT_EQ(sessions, (std::vector<U8>{1, 2}));

    host->Select();
    session::outEvent::HostMigrationStart migrating;
    migrating.sessionRefId = first;
    host->Lan().OnEvent(migrating);
    EXPECT_EQ(ask(8).size(), 1u);
    session::outEvent::HostMigrationEnd ended;
    ended.sessionRefId = first;
    ended.hostPeerId = host->Lan().GetSessions().Find(first)->second->localPeerId;
    host->Lan().OnEvent(ended);
    EXPECT_EQ(ask(9).size(), 2u);
    EXPECT_TRUE(ask(10, APP_ID + 1).empty());
    // A left session is no longer announced, and neither is a deleted one.
    session::internal::outEvent::Leave leave;
    leave.sessionRefId = first;
    host->Lan().OnEvent(leave);
    EXPECT_FALSE(host->Lan().GetSessions().Contains(first));
    EXPECT_EQ(ask(11).size(), 1u);
    session::internal::inEvent::SessionDeleted deletedSession;
    deletedSession.sessionRefId = second;
    host->Lan().OnEvent(deletedSession);
    EXPECT_TRUE(ask(12).empty());
}

// Replies forged to the searcher's discovery socket, for its request and naming their sender as
// host: one for a session the searcher is itself in gives no event ("Session exist"), one for
// another session gives one; hostile datagrams (cut
// headers, lying sizes, unknown and wrong-kind objects, cut objects, random bytes behind a valid
// header, a flood) are dropped and discovery still works after them.
TEST_F(LanDiscoveryTest, ForgedRepliesAndHostileDatagramsAreDropped)
{
    LanEngine* host = Start("127.0.0.1");
    ASSERT_NE(host, nullptr);
    LanEngine* searcher = Start("127.0.0.2");
    ASSERT_NE(searcher, nullptr);
    ASSERT_GE(Host(*searcher, {0x77}), 0);
    ASSERT_NO_FATAL_FAILURE(Discover(*searcher, 1));
    PumpFor(100);
    searcher->answers.Clear();
    RawSocket forger("127.0.0.3");
    ASSERT_TRUE(forger.IsOpen());
    const U16 discovery = searcher->Lan().GetDiscoveryPort();
    const auto reply = [](U8 sessionByte) { return Reply(1, "127.0.0.3", sessionByte, {}); };
    forger.Send(reply(0x77), discovery, "127.0.0.2");
    PumpFor(100);
    EXPECT_TRUE(searcher->Found().empty());
    EXPECT_TRUE(searcher->log.Contains(
        "LanManager_Network::HandlePacket - Session exist(RequestId 1)(SessionId 77)"));
    forger.Send(reply(0x78), discovery, "127.0.0.2");
    ASSERT_TRUE(PumpUntil([&] { return searcher->Found().size() == 1; }, 1000));
    EXPECT_EQ(searcher->Found()[0]->requestId, 1u);
    searcher->answers.Clear();

    std::vector<std::vector<U8>> hostile;
    const std::vector<U8> good = reply(0x79);
    hostile.push_back(std::vector<U8>(good.begin(), good.begin() + 25));
    for (S32 lie : {-9, -1, 1, 8, 9000})
    {
        Payload payload;
        payload.stream.WriteBit(false);
        payload.stream.WriteCompressedU32(1);
        hostile.push_back(payload.Datagram(APP_ID, lie));
    }
    {
        // Kind bit only, then objects of unknown type, of a kind not expected, and a cut object.
        Payload unknown;
        unknown.stream.WriteBit(false);
        unknown.stream.WriteCompressedU32(2);
        unknown.stream.WriteU32(0xDEADBEEF);
        hostile.push_back(unknown.Datagram());
        Payload wrongKind;
        wrongKind.stream.WriteBit(false);
        wrongKind.stream.WriteCompressedU32(3);
        SecureKey key;
        LanManager_Network::WriteLanObject(wrongKind.stream, key);
        LanManager_Network::WriteLanObject(wrongKind.stream, key);
        hostile.push_back(wrongKind.Datagram());
        Payload empty;
        hostile.push_back(empty.Datagram());
        for (size_t cut = good.size() - 1; cut > 26; cut -= 3)
        {
            // A cut datagram with its header's size mended, so that only the payload is short.
            std::vector<U8> shortened(good.begin(), good.begin() + cut);
            const U32 bits = U32(cut * 8);
            shortened[24] = U8(bits >> 8);
            shortened[25] = U8(bits);
            hostile.push_back(shortened);
        }
    }
    std::mt19937 random(108);
    for (int i = 0; i < 300; ++i)
    {
        std::vector<U8> bytes = good;
        for (size_t b = 26; b < bytes.size(); ++b)
            if (random() % 4 == 0)
                bytes[b] = U8(random());
        hostile.push_back(bytes);
    }
    for (int i = 0; i < 2000; ++i)
        hostile.push_back(std::vector<U8>(1 + random() % 64, U8(random())));
    for (const auto& datagram : hostile)
    {
        forger.Send(datagram, discovery, "127.0.0.2");
        forger.Send(datagram, lanPort, "127.0.0.1");
    }
    PumpFor(300);
    // Random bytes may still form valid replies: each event then carries a session descriptor.
    for (const auto* found : searcher->Found())
        EXPECT_TRUE(found->data.Get() && IsA<SessionDescriptor>(*found->data.Get()));
    searcher->answers.Clear();

    ASSERT_GE(Host(*host, {0x42}), 0);
    ASSERT_NO_FATAL_FAILURE(Discover(*searcher, 30));
    EXPECT_TRUE(PumpUntil(
        [&]
        {
            for (const auto* found : searcher->Found())
                if (found->requestId == 30 && found->sessionKey[0] == 0x42)
                    return true;
            return false;
        }));
}

// Anyone can send to the searcher's discovery socket. Replies are taken only for a request the
// searcher sent, only from the host they name (its address may differ in the port only), and only
// once per host and session for that request; a flood of mutated replies plants no session that
// points anywhere but at its sender.
TEST_F(LanDiscoveryTest, RepliesAreTakenOnlyForWaitingRequestsFromTheHostsTheyName)
{
    LanEngine* searcher = Start("127.0.0.2");
    ASSERT_NE(searcher, nullptr);
    ASSERT_NO_FATAL_FAILURE(Discover(*searcher, 40));
    PumpFor(100);
    searcher->answers.Clear();
    RawSocket forger("127.0.0.3");
    ASSERT_TRUE(forger.IsOpen());
    const U16 discovery = searcher->Lan().GetDiscoveryPort();
    const auto reply = [](U32 requestId, const char* hostAddress, U8 sessionByte)
    { return Reply(requestId, hostAddress, sessionByte, {3}); };
    struct Case
    {
        const char* name;
        std::vector<U8> datagram;
        size_t found;
    };
    const Case cases[] = {
        {"a request never sent", reply(41, "127.0.0.3", 1), 0},
        {"a host that is not the sender", reply(40, "127.0.0.4", 2), 0},
        {"a host elsewhere", reply(40, "10.1.2.3", 3), 0},
        {"the sender as host", reply(40, "127.0.0.3", 4), 1},
        {"the same host and session again", reply(40, "127.0.0.3", 4), 1},
        {"another session of that host", reply(40, "127.0.0.3", 5), 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        forger.Send(c.datagram, discovery, "127.0.0.2");
        PumpFor(50);
        EXPECT_EQ(searcher->Found().size(), c.found);
    }
    for (const auto* found : searcher->Found())
    {
        EXPECT_EQ(found->requestId, 40u);
        EXPECT_EQ(found->hostPeerDescriptor.address.Get().GetIPv4(), IpAddress("127.0.0.3", 0).GetIPv4());
    }
    searcher->answers.Clear();

    // Mutants of a good reply: whatever reads, names the sender and is new for the request. The
    // mutants left whole (no byte drawn, or each drawn byte its old value) reach the searcher as
    // the good reply, for a session it has not heard of.
    const std::vector<U8> good = reply(40, "127.0.0.3", 6);
    std::mt19937 random(139);
    U32 whole = 0;
    for (int i = 0; i < 2000; ++i)
    {
        std::vector<U8> bytes = good;
        for (size_t b = 26; b < bytes.size(); ++b)
            if (random() % 8 == 0)
                bytes[b] = U8(random());
        whole += bytes == good ? 1 : 0;
        forger.Send(bytes, discovery, "127.0.0.2");
        if (i % 100 == 0)
            PumpFor(5);
    }
    PumpFor(300);
    std::vector<std::vector<U8>> seen;
    for (const auto* found : searcher->Found())
    {
        EXPECT_EQ(found->requestId, 40u);
        EXPECT_EQ(found->hostPeerDescriptor.address.Get().GetIPv4(), IpAddress("127.0.0.3", 0).GetIPv4());
        const ByteVectorMember& guid = found->hostPeerDescriptor.peerGuid;
        std::vector<U8> key{U8(guid.GetCount())};
        key.insert(key.end(), guid.GetData(), guid.GetData() + guid.GetCount());
        key.push_back(U8(found->sessionKey.Count()));
        key.insert(key.end(), found->sessionKey.begin(), found->sessionKey.end());
        const U16 port = found->hostPeerDescriptor.address.Get().GetPort();
        key.push_back(U8(port >> 8));
        key.push_back(U8(port));
        EXPECT_EQ(std::count(seen.begin(), seen.end(), key), 0);
        seen.push_back(key);
    }
    EXPECT_LE(searcher->Found().size(), size_t(LanManager_Network::REPLIES_PER_SEARCH));
    ASSERT_GT(whole, 0u);
    const std::vector<U8> goodKey = {1, 3, 1, 6, U8(4000 >> 8), U8(4000 & 0xFF)};
    EXPECT_EQ(std::count(seen.begin(), seen.end(), goodKey), 1)
        << "the good reply among " << whole << " whole";
}

// A search of the local network and of this machine sends its request to the broadcast address
// and to 127.0.0.1 (a broadcast from a loopback address stays on the loopback), and takes replies
// from 127.0.0.1. A host whose matchmaking socket takes the LAN port on every address hears the
// broadcast (and may hear the request to 127.0.0.1 too: the system hands it to one of the sockets
// on every address, the searcher's own among them) and is heard once; a host in the loopback mode,
// which no broadcast reaches, is heard through the request to 127.0.0.1.
TEST_F(LanDiscoveryTest, ASearchOfThisMachineTooHearsLoopbackAndBroadcastHostsOnceEach)
{
    LanEngine* searcher = Start("127.0.0.2", APP_ID, 0, Reach::BroadcastAndThisMachine);
    ASSERT_NE(searcher, nullptr);
    LanEngine* everywhere = Start("127.0.0.1", APP_ID, 0, Reach::Broadcast);
    ASSERT_NE(everywhere, nullptr);
    EXPECT_FALSE(searcher->Lan().GetDiscoverySocket()->IsLoopbackFilterOn());
    EXPECT_TRUE(everywhere->Lan().GetDiscoverySocket()->IsLoopbackFilterOn());
    ASSERT_GE(Host(*everywhere, {0xA1}), 0);

    const auto sessions = [&]
    {
        std::vector<U8> bytes;
        for (const lan::outEvent::DiscoveredSession* found : searcher->Found())
            bytes.push_back(found->sessionKey.Count() == 1 ? found->sessionKey[0] : 0);
        std::sort(bytes.begin(), bytes.end());
        return bytes;
    };
    ASSERT_NO_FATAL_FAILURE(Discover(*searcher, 21));
    ASSERT_TRUE(PumpUntil([&] { return !searcher->Found().empty(); }));
    PumpFor(200);
    EXPECT_EQ(sessions(), std::vector<U8>({0xA1}));
    EXPECT_TRUE(
        searcher->log.Contains("BroadcastLanDiscovery - SendTo (RequestId 21)(IPAddress 255.255.255.255:"));
    EXPECT_TRUE(searcher->log.Contains("BroadcastLanDiscovery - SendTo (RequestId 21)(IPAddress 127.0.0.1:"));

    LanEngine* loopbackOnly = Start("127.0.0.1");
    ASSERT_NE(loopbackOnly, nullptr);
    ASSERT_GE(Host(*loopbackOnly, {0xB2}), 0);
    searcher->answers.Clear();
    ASSERT_NO_FATAL_FAILURE(Discover(*searcher, 22));
    ASSERT_TRUE(PumpUntil([&] { return searcher->Found().size() >= 2; }));
    PumpFor(200);
    EXPECT_EQ(sessions(), std::vector<U8>({0xA1, 0xB2}));
    EXPECT_EQ(loopbackOnly->log.CountContaining("HandlePacket - Request (RequestId 22)"), 1u);
}

// The requests' answers: DiscoverSession without a discovery handler fails; with one it is Ok.
// Session ids are 8 bytes that grow; a ResultEvent sent to the network half is taken.
TEST_F(LanDiscoveryTest, RequestAnswersAndSessionIds)
{
    LanEngine* searcher = Start("127.0.0.2");
    ASSERT_NE(searcher, nullptr);
    searcher->Select();
    ASSERT_EQ(lan::inEvent::RequestLanDiscovery(1, searcher->answers.GetRefId(), 0).GetCode(),
              EResult::OkAsync);
    ASSERT_TRUE(PumpUntil([&] { return !searcher->answers.events.empty(); }));
    EXPECT_EQ(static_cast<const ResultEvent&>(*searcher->answers.events[0]).GetResult().GetCode(),
              EResult::Failed);

    searcher->Select();
    Vorn::Vector<U8> firstId;
    Vorn::Vector<U8> secondId;
    ASSERT_EQ(SonvelGenerateSessionId(firstId).GetCode(), EResult::Ok);
    ASSERT_EQ(SonvelGenerateSessionId(secondId).GetCode(), EResult::Ok);
    ASSERT_EQ(firstId.Count(), 8u);
    ASSERT_EQ(secondId.Count(), 8u);
    const auto value = [](const Vorn::Vector<U8>& bytes)
    {
        U64 v = 0;
        for (U32 i = 0; i < bytes.Count(); ++i)
            v = (v << 8) | bytes[i];
        return v;
    };
    EXPECT_LT(value(firstId), value(secondId));

    ResultEvent answer(EResult(EResult::Ok), 0);
    EXPECT_EQ(searcher->Lan().OnEvent(answer).GetCode(), EResult::Ok);
    lan::inEvent::SetDiscoveryHandler unknown;
    EXPECT_EQ(searcher->Lan().OnEvent(unknown).GetCode(), EResult::Ok);
    session::inEvent::Create notLan;
    EXPECT_EQ(searcher->Lan().OnEvent(notLan).GetCode(), EResult::NotImplemented);
}

// The start-up defaults a game gets: the matchmaking socket on 6200 asking for address reuse, the
// discovery socket on 6300, LAN discovery off and broadcasting (not loopback) once it is on.
// Checked on the parameters, without binding those ports.
TEST(LanDefaultsTest, MatchmakingOn6200WithReuseAndDiscoveryOn6300)
{
    const engine::SEngineParamStartUp defaults;
    EXPECT_EQ(defaults.lanPort, 6200);
    EXPECT_TRUE(defaults.lanReuseAddress);
    EXPECT_EQ(defaults.lanDiscoveryPort, 6300);
    EXPECT_FALSE(defaults.lanEnabled);
    EXPECT_FALSE(defaults.lanLoopback);
}
} // namespace
} // namespace nimbral::sonvel
