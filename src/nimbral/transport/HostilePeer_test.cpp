#include "nimbral/log/LogChannels.hpp"
#include "nimbral/testing/PeerManagerHost.hpp"

#include "vorn/startup/StartUp.hpp"
#include "vorn/system/CoreSystem.hpp"
#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

namespace nimbral::sonvel
{
namespace
{
using Testing::ManualClock;
using Testing::PeerManagerHost;

constexpr U64 kHostileKey = 0x0BADC0DEull;
constexpr U32 kHostileGroup = 3;
constexpr U64 kHostileApplication = 0x0102030405060708ull;

// The lines with which the receive path and the proxy handlers refuse a datagram.
const char* const kDropLines[] = {"Corrupted packet dropped",
                                  "Corrupted packet with invalid activation id dropped",
                                  "Cannot swap packet to type",
                                  "Can't find source connection",
                                  ": DROP  X- ",
                                  "Drops excess",
                                  ": INV  X- ",
                                  "Not deliverable.",
                                  "Too many peers waiting to connect",
                                  "No handler available to manage NatPacket, DROP",
                                  "Ping packet dropped",
                                  "Socket error detected on UDP ReceiveFrom"};

// Counts the drop lines a core writes, keeping no text.
class HostileLog
{
public:
    HostileLog() : output(CreateCallbackOutput(&Capture, this)) {}
    ~HostileLog() { output->Release(); }
    LogOutput* output;
    size_t drops = 0;

private:
    static void Capture(const LogRecord& record, void* self)
    {
        const char* text = record.text.CStr();
        for (const char* line : kDropLines)
            if (std::strstr(text, line))
            {
                ++static_cast<HostileLog*>(self)->drops;
                return;
            }
    }
};

class HostileSink : public PeerPacketHandler
{
public:
    explicit HostileSink(PeerManager_Network& manager) : manager(manager) {}
    EResult OnPacket(BasePacket* packet) noexcept override
    {
        U32 number = 0xFFFFFFFF;
        static_cast<PeerPacket*>(packet)->stream.ReadU32(number);
        numbers.push_back(number);
        manager.ReleasePacket(packet);
        return EResult::Ok;
    }
    PeerManager_Network& manager;
    std::vector<U32> numbers;
};

using Datagram = std::vector<U8>;

// A (127.0.0.2) and B (127.0.0.3) exchange numbered ordered packets while a stranger on 127.0.0.5
// sends A whatever it likes. Each stranger datagram is sent while B is held still, so that A's drop
// lines can be counted for that datagram alone.
class HostilePeerTest : public Vorn::Testing::LeakChecked
{
protected:
    void SetUp() override
    {
        LeakChecked::SetUp();
        Vorn::CoreSystem::GetRandom()->Seed(5);
        // A writes the refusal lines (peer manager at level 4, packet at 3) and nothing else.
        a = std::make_unique<PeerManagerHost>(PeerManagerHost::Parameters("127.0.0.2", 0xA1), clock,
                                              kHostileApplication, log.output, 1);
        a->GetCore().SetModuleLogLevel(LogChannel(LOG_PEERMANAGER), 4);
        a->GetCore().SetModuleLogLevel(LogChannel(LOG_PACKET), 3);
        b = std::make_unique<PeerManagerHost>(PeerManagerHost::Parameters("127.0.0.3", 0xB2), clock,
                                              kHostileApplication);
        ASSERT_TRUE(a->Start());
        ASSERT_TRUE(b->Start());
        ASSERT_TRUE(stranger.Open());
        ASSERT_TRUE(stranger.Bind(IpAddress("127.0.0.5", 0)));
        sinkA = std::make_unique<HostileSink>(a->Network());
        sinkB = std::make_unique<HostileSink>(b->Network());
        a->Network().AddPacketHandler(EPacketType_SessionMessage, sinkA.get());
        b->Network().AddPacketHandler(EPacketType_SessionMessage, sinkB.get());
        a->Network().ReachPeer(b->Descriptor(), kHostileKey, kHostileGroup, false);
        b->Network().ReachPeer(a->Descriptor(), kHostileKey, kHostileGroup, false);
        ASSERT_TRUE(Run(3000, [&] { return Connected(); }));
        baseBuffers = a->Network().GetBuffersInUse();
    }
    void TearDown() override
    {
        sinkA.reset();
        sinkB.reset();
        a.reset();
        b.reset();
        stranger.Close();
        LeakChecked::TearDown();
    }

    bool Connected()
    {
        PeerProxy* ab = a->Network().FindPeerProxy(b->Descriptor(), kHostileKey);
        PeerProxy* ba = b->Network().FindPeerProxy(a->Descriptor(), kHostileKey);
        return ab && ba && ab->state == PeerProxyState_Connected && ba->state == PeerProxyState_Connected;
    }
    void Feed()
    {
        const auto feed = [](PeerManagerHost& host, PeerManagerHost& peer, U32& sent)
        {
            const U16 connection = host.Network().GetConnectionId(peer.Descriptor(), kHostileKey);
            PeerProxy* proxy = host.Network().FindPeerProxy(peer.Descriptor(), kHostileKey);
            for (PeerPacket* packet = nullptr;
                 proxy && proxy->pending.Count() < 8 &&
                 host.Network().GetPacket(EPacketType_SessionMessage, connection, kHostileGroup, packet);
                 ++sent)
            {
                packet->stream.WriteU32(sent);
                host.Network().SendPacket(nullptr, packet, kHostileGroup);
            }
        };
        feed(*a, *b, sentA);
        feed(*b, *a, sentB);
    }
    template <class Condition>
    bool Run(U32 limitMs, Condition condition, bool feed = false)
    {
        for (U32 elapsed = 0; elapsed < limitMs; ++elapsed)
        {
            if (condition())
                return true;
            if (feed)
                Feed();
            clock.now += 1;
            a->Pump();
            b->Pump();
        }
        return condition();
    }
    // B's exchange goes on for a while; everything delivered so far is in order.
    void ExchangeAWhile()
    {
        Run(
            200, [] { return false; }, true);
        ExpectInOrder();
    }
    void ExpectInOrder()
    {
        ASSERT_TRUE(Connected());
        for (HostileSink* sink : {sinkA.get(), sinkB.get()})
            for (U32 i = 0; i < sink->numbers.size(); ++i)
                ASSERT_EQ(sink->numbers[i], i);
    }
    // Sends one datagram from the stranger while B is held still; true when A logged a refusal
    // for it and delivered nothing.
    bool Refused(const Datagram& datagram)
    {
        clock.now += 1;
        a->Pump(); // what B sent last
        const size_t drops = log.drops;
        const size_t delivered = sinkA->numbers.size();
        if (stranger.SendTo(a->Descriptor().address.Get(), datagram.data(), S32(datagram.size())) !=
            S32(datagram.size()))
            return false;
        clock.now += 1;
        a->Pump();
        return log.drops > drops && sinkA->numbers.size() == delivered;
    }
    // The datagrams B sends A, read raw from A's socket while A is held still.
    std::vector<Datagram> CaptureFromB(U32 count)
    {
        std::vector<Datagram> captured;
        Socket* socket = a->Network().GetSocketHolder()->GetRealSocket();
        for (U32 i = 0; i < 2000 && captured.size() < count; ++i)
        {
            Feed();
            clock.now += 1;
            b->Pump();
            U8 buffer[3000];
            for (;;)
            {
                bool readable = false; // a poll that times out leaves the flag as it was
                if (!socket->Select(&readable, nullptr, nullptr, 0) || !readable)
                    break;
                IpAddress from;
                const S32 size = socket->ReceiveFrom(from, buffer, sizeof(buffer));
                if (size > 0)
                    captured.emplace_back(buffer, buffer + size);
            }
        }
        return captured;
    }
    Datagram ContactFromStranger(U32 guid)
    {
        PeerDescriptor peer;
        peer.address.Set(stranger.GetIpAddress());
        const U8 bytes[4] = {U8(guid >> 24), U8(guid >> 16), U8(guid >> 8), U8(guid)};
        peer.peerGuid.Set(bytes, 4);
        return Testing::BuildContact(peer, kHostileKey, kHostileApplication);
    }
    static void Patch(Datagram& datagram, U32 position, U32 bits, U64 value)
    {
        for (U32 i = 0; i < bits; ++i)
        {
            const U32 bit = position + i;
            const U8 mask = U8(0x80 >> (bit % 8));
            const bool set = (value >> (bits - 1 - i)) & 1u;
            if (bit / 8 < datagram.size())
                datagram[bit / 8] = U8(set ? datagram[bit / 8] | mask : datagram[bit / 8] & ~mask);
        }
    }
    static U32 MutationCount()
    {
        const char* text = std::getenv("NIMBRAL_HOSTILE_MUTATIONS");
        return text ? U32(std::strtoul(text, nullptr, 10)) : 3000;
    }

    Vorn::StartUp vorn;
    ManualClock clock{0x80000000u};
    HostileLog log;
    std::unique_ptr<PeerManagerHost> a;
    std::unique_ptr<PeerManagerHost> b;
    std::unique_ptr<HostileSink> sinkA;
    std::unique_ptr<HostileSink> sinkB;
    Socket stranger{nullptr, Socket::UDP};
    U32 sentA = 0;
    U32 sentB = 0;
    U32 baseBuffers = 0;
};

TEST_F(HostilePeerTest, EveryHostileDatagramIsRefusedWithItsLineAndTheExchangeGoesOn)
{
    ExchangeAWhile();
    std::vector<Datagram> captures = CaptureFromB(40);
    ASSERT_GE(captures.size(), 20u);
    captures.push_back(ContactFromStranger(1));
    // A type-5 packet of B's: its header fields at their places (connection form, not routed).
    Datagram data;
    for (const Datagram& capture : captures)
        if (capture[0] >> 4 == EPacketType_SessionMessage)
            data = capture;
    ASSERT_FALSE(data.empty());
    const U32 bits = 8 * U32(data.size());

    std::vector<Datagram> hostile;
    // Cut headers: every prefix of a data packet and of a contact.
    for (const Datagram* whole : {&data, &captures.back()})
        for (size_t length = 1; length < whole->size(); ++length)
            hostile.emplace_back(whole->begin(), whole->begin() + length);
    // Lying lengths and padding: the two fields are the 24 bits before the content (at 245).
    for (U64 length : {U64(bits - 8), U64(bits + 8), U64(0), U64(0xFFFF), U64(bits - 1)})
    {
        Datagram lying = data;
        Patch(lying, 253, 16, length);
        hostile.push_back(lying);
    }
    for (U64 padding : {U64(1), U64(7), U64(8), U64(255)})
    {
        Datagram lying = data;
        Patch(lying, 245, 8, padding);
        hostile.push_back(lying);
    }
    // Region ends inside the clear prefix and past the datagram.
    for (U64 end : {U64(1), U64(63), U64(bits + 1), U64(0xFFFF)})
    {
        Datagram lying = data;
        Patch(lying, 36, 16, end);
        hostile.push_back(lying);
    }
    // Foreign ids: activation ids, connection id, the types nobody sends.
    for (U64 value : {U64(0), U64(1), U64(0xFFFF), U64(0x1234)})
    {
        Datagram foreign = data;
        Patch(foreign, 4, 16, value);
        hostile.push_back(foreign);
        foreign = data;
        Patch(foreign, 20, 16, value);
        hostile.push_back(foreign);
        foreign = data;
        Patch(foreign, 85, 16, value);
        hostile.push_back(foreign);
    }
    for (U64 type : {U64(0), U64(13), U64(14), U64(15)})
    {
        Datagram foreign = data;
        Patch(foreign, 0, 4, type);
        hostile.push_back(foreign);
    }
    // B's own packets, replayed from another address.
    hostile.insert(hostile.end(), captures.begin(), captures.end() - 1);
    // Oversized: 3001 bytes of junk, and a valid header followed by junk.
    hostile.emplace_back(3001, U8(0x5A));
    Datagram padded = data;
    padded.resize(3001, 0xA5);
    hostile.push_back(padded);

    U32 sinceExchange = 0;
    for (const Datagram& datagram : hostile)
    {
        ASSERT_TRUE(Refused(datagram))
            << "datagram of " << datagram.size() << " bytes, type " << (datagram[0] >> 4);
        if (++sinceExchange == 200)
        {
            sinceExchange = 0;
            ExchangeAWhile();
        }
    }
    ExchangeAWhile();

    // Ten thousand contacts of distinct peers: at most 256 proxies wait to connect.
    for (U32 guid = 100; guid < 10100; ++guid)
    {
        ASSERT_TRUE(Refused(ContactFromStranger(guid))) << guid;
        ASSERT_LE(a->Network().GetDiscoveredHalfOpenCount(), 256u);
        if (++sinceExchange == 500)
        {
            sinceExchange = 0;
            ExchangeAWhile();
        }
    }
    EXPECT_GE(a->Network().GetDiscoveredHalfOpenCount(), 200u);

    // Mutated captures: bits flipped, bytes overwritten, cut or lengthened.
    std::mt19937 random(95);
    const U32 mutations = MutationCount();
    for (U32 i = 0; i < mutations; ++i)
    {
        Datagram mutated = captures[random() % captures.size()];
        switch (random() % 4)
        {
            case 0:
                for (U32 flips = 1 + random() % 8; flips; --flips)
                {
                    const U32 bit = random() % (8 * U32(mutated.size()));
                    mutated[bit / 8] ^= U8(0x80 >> (bit % 8));
                }
                break;
            case 1:
                mutated[random() % mutated.size()] = U8(random());
                break;
            case 2:
                mutated.resize(1 + random() % mutated.size());
                break;
            default:
                mutated.resize(mutated.size() + 1 + random() % 64, U8(random()));
                break;
        }
        ASSERT_TRUE(Refused(mutated)) << "mutation " << i;
        ASSERT_LE(a->Network().GetDiscoveredHalfOpenCount(), 256u);
        if (++sinceExchange == 500)
        {
            sinceExchange = 0;
            ExchangeAWhile();
        }
    }

    // The exchange is unharmed: it finishes, in order, and A holds no more buffers than it did.
    const U32 targetA = sentA + 100;
    const U32 targetB = sentB + 100;
    ASSERT_TRUE(Run(
        20000, [&] { return sentA >= targetA && sentB >= targetB; }, true));
    ASSERT_TRUE(Run(20000, [&] { return sinkB->numbers.size() == sentA && sinkA->numbers.size() == sentB; }));
    ExpectInOrder();
    Run(15000, [] { return false; }); // the strangers' proxies time out
    EXPECT_EQ(a->Network().GetDiscoveredHalfOpenCount(), 0u);
    EXPECT_EQ(a->Network().GetConnectionCount(), 1u);
    EXPECT_LE(a->Network().GetBuffersInUse(), baseBuffers + 32);
}

// A spoofer that sees the session in clear: it keeps B's datagrams before A gets them (a sniffer
// on the path), hands A the genuine ones from B's own address and adds forged ones from that
// address too.
class SpoofingPeerTest : public HostilePeerTest
{
protected:
    // Header fields of a data packet of B's (connection form, not routed).
    static constexpr U32 SEND_ID_BIT = 101;
    static constexpr U32 CONFIRM_ID_BIT = 133;
    static constexpr U32 HISTORY_BIT = 165;

    // A datagram as B's socket sends it: A sees B's own address.
    void SendAsB(const Datagram& datagram)
    {
        Socket* socket = b->Network().GetSocketHolder()->GetRealSocket();
        ASSERT_EQ(socket->SendTo(a->Descriptor().address.Get(), datagram.data(), S32(datagram.size())),
                  S32(datagram.size()));
    }
    // B's next datagrams, given to A as they were sent; the last one of the type is kept.
    Datagram PassOn(U32 count, U32 type)
    {
        Datagram last;
        for (const Datagram& datagram : CaptureFromB(count))
        {
            SendAsB(datagram);
            if (datagram[0] >> 4 == type)
                last = datagram;
        }
        clock.now += 1;
        a->Pump();
        return last;
    }
    // An acknowledged packet of B's (the exchange itself sends ordered ones only).
    void SendStreamFromB()
    {
        const U16 connection = b->Network().GetConnectionId(a->Descriptor(), kHostileKey);
        PeerPacket* packet = nullptr;
        ASSERT_TRUE(b->Network().GetPacket(EPacketType_Stream, connection, kHostileGroup, packet));
        packet->stream.WriteU32(0x5EA3u);
        b->Network().SendPacket(nullptr, packet, kHostileGroup);
    }
    static U64 Field(const Datagram& datagram, U32 position, U32 bits)
    {
        U64 value = 0;
        for (U32 i = 0; i < bits; ++i)
        {
            const U32 bit = position + i;
            value = value << 1 | ((datagram[bit / 8] >> (7 - bit % 8)) & 1u);
        }
        return value;
    }
    PeerProxy* ProxyOfB() { return a->Network().FindPeerProxy(b->Descriptor(), kHostileKey); }
    PeerProxy* ProxyOfA() { return b->Network().FindPeerProxy(a->Descriptor(), kHostileKey); }
    // A datagram as A's socket sends it: B sees A's own address.
    void SendAsA(const Datagram& datagram)
    {
        Socket* socket = a->Network().GetSocketHolder()->GetRealSocket();
        ASSERT_EQ(socket->SendTo(b->Descriptor().address.Get(), datagram.data(), S32(datagram.size())),
                  S32(datagram.size()));
    }
    // B keeps sending; true once A delivered everything B sent and B everything A sent.
    bool ExchangeCompletes(U32 more, U32 limitMs)
    {
        const U32 targetA = sentA + more;
        const U32 targetB = sentB + more;
        return Run(
                   limitMs, [&] { return sentA >= targetA && sentB >= targetB; }, true) &&
               Run(limitMs, [&] { return sinkB->numbers.size() == sentA && sinkA->numbers.size() == sentB; });
    }
};

// A copy of B's latest reliable or acknowledged packet whose send id lies far ahead must not make
// every later packet of B's a duplicate.
TEST_F(SpoofingPeerTest, ASendIdFarAheadIsRefusedAndTheExchangeGoesOn)
{
    for (const U32 type : {U32(EPacketType_SessionMessage), U32(EPacketType_Stream)})
        for (const U64 raise : {U64(100000), U64(0x7FFFFFFF)})
        {
            SCOPED_TRACE(testing::Message() << "type " << type << " raised by " << raise);
            ExchangeAWhile();
            if (type == EPacketType_Stream)
                SendStreamFromB();
            Datagram copy = PassOn(40, type);
            ASSERT_FALSE(copy.empty());
            Patch(copy, SEND_ID_BIT, 32, U32(Field(copy, SEND_ID_BIT, 32) + raise));
            SendAsB(copy);
            ASSERT_TRUE(ExchangeCompletes(100, 20000));
            ExpectInOrder();
        }
}

// B's datagrams reach A only as copies whose acknowledgement bits were flipped: A must not take
// packets B never received for confirmed, nor let the copies keep B alive.
TEST_F(SpoofingPeerTest, FlippedAcknowledgementBitsLoseNothing)
{
    std::mt19937 random(139);
    ExchangeAWhile();
    // The data packets among the captures, the ones whose bits are flipped.
    U32 flipped = 0;
    for (U32 round = 0; round < 100; ++round)
    {
        for (Datagram datagram : CaptureFromB(20))
        {
            if (round % 2)
                SendAsB(datagram);
            const U32 type = datagram[0] >> 4;
            if (type == EPacketType_SessionMessage || type == EPacketType_Stream)
            {
                ++flipped;
                for (U32 flips = 1 + random() % 4; flips; --flips)
                {
                    const U32 bit = HISTORY_BIT + random() % 32;
                    datagram[bit / 8] ^= U8(0x80 >> (bit % 8));
                }
            }
            SendAsB(datagram);
        }
        clock.now += 1;
        a->Pump();
    }
    EXPECT_GT(flipped, 0u) << "B's exchange sends data packets to flip";
    ASSERT_TRUE(ExchangeCompletes(100, 20000));
    ExpectInOrder();
}

// Copies of B's packets, new ids beyond the window and old ones, keep B alive no longer than its
// own packets would: once B falls silent A gives it up after the connected time-out.
TEST_F(SpoofingPeerTest, SpoofedPacketsDoNotKeepASilentPeerAlive)
{
    ExchangeAWhile();
    const Datagram copy = PassOn(40, EPacketType_SessionMessage);
    ASSERT_FALSE(copy.empty());
    Datagram ahead = copy;
    Patch(ahead, SEND_ID_BIT, 32, U32(Field(copy, SEND_ID_BIT, 32) + 1000));
    const U32 timeout = a->Settings().peerConnectedTimeoutMs;
    const U32 start = clock.now;
    // B is held still from now on; only the spoofer speaks in its name.
    for (U32 elapsed = 0;
         elapsed < timeout + 1000 && ProxyOfB() && ProxyOfB()->state == PeerProxyState_Connected; ++elapsed)
    {
        if (elapsed % 20 == 0)
        {
            SendAsB(copy);
            SendAsB(ahead);
        }
        clock.now += 1;
        a->Pump();
    }
    ASSERT_TRUE(!ProxyOfB() || ProxyOfB()->state != PeerProxyState_Connected);
    EXPECT_GE(clock.now - start, timeout);
}

// System packets forged in B's name with B's ids: a contact of another relation from another
// address, a drop notice and a confirmation request whose numbers lie outside B's windows. None
// changes the relation.
TEST_F(SpoofingPeerTest, ForgedSystemPacketsChangeNothing)
{
    ExchangeAWhile();
    PassOn(10, EPacketType_SessionMessage);
    PeerProxy* proxy = ProxyOfB();
    ASSERT_NE(proxy, nullptr);
    const U16 ourAid = proxy->activationId;
    const U16 theirAid = proxy->remoteActivationId;
    const U32 unreliable = proxy->agent.GetHighestUnreliableReceived();
    const U32 highest = proxy->agent.GetHighestReceivedId();
    const auto system = [&](U8 type, U32 sendId, auto write)
    {
        return Testing::BuildPeerPacket(
            type, kHostileApplication,
            [&](PeerPacket& packet)
            {
                packet.sourceDescriptor.AssignFrom(b->Descriptor());
                packet.secureKey = kHostileKey;
                packet.sourceActivationId = theirAid;
                packet.destinationActivationId = ourAid;
                packet.sendId = sendId;
            },
            write);
    };
    const auto drop = [&](BitStream& stream)
    { return stream.WriteU32(GoneReason::Invalid().GetId()) && stream.WriteString("forged"); };
    const auto request = [&](U32 lastSent)
    {
        return [lastSent, highest](BitStream& stream)
        { return stream.WriteU32(highest) && stream.WriteU32(~0u) && stream.WriteU32(lastSent); };
    };
    struct Case
    {
        const char* name;
        Datagram datagram;
        bool fromStranger;
    };
    const Case cases[] = {
        {"drop ahead", system(EPacketType_Drop, unreliable + 100000, drop), false},
        {"drop behind", system(EPacketType_Drop, unreliable - 1, drop), false},
        {"drop repeated", system(EPacketType_Drop, unreliable, drop), false},
        {"request far ahead",
         system(EPacketType_ConfirmationRequest, unreliable + 1, request(highest + 100000)), false},
        {"request number ahead", system(EPacketType_ConfirmationRequest, unreliable + 5000, request(highest)),
         false},
        // A contact of a relation that starts over, from an address that is not B's.
        {"contact",
         Testing::BuildContact(b->Descriptor(), kHostileKey, kHostileApplication, U16(theirAid + 1)), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.datagram.empty());
        if (c.fromStranger)
            ASSERT_EQ(
                stranger.SendTo(a->Descriptor().address.Get(), c.datagram.data(), S32(c.datagram.size())),
                S32(c.datagram.size()));
        else
            SendAsB(c.datagram);
        clock.now += 1;
        a->Pump();
        ASSERT_EQ(ProxyOfB(), proxy);
        ASSERT_EQ(proxy->state, PeerProxyState_Connected);
        EXPECT_EQ(proxy->agent.GetHighestReceivedId(), highest);
        EXPECT_EQ(proxy->agent.GetHighestUnreliableReceived(), unreliable);
    }
    ASSERT_TRUE(ExchangeCompletes(100, 20000));
    ExpectInOrder();
}

// What one side knows of its relation with the other: a contact must change none of it.
struct RelationState
{
    U16 activationId;
    U16 remoteActivationId;
    U16 remoteConnectionId;
    U32 maximumPacketBits;
    bool operator==(const RelationState&) const = default;
};

RelationState StateOf(const PeerProxy& proxy)
{
    return {proxy.activationId, proxy.remoteActivationId, proxy.remoteConnectionId, proxy.maximumPacketBits};
}

// Copies of a member's contact changed in one field, sent once from the member's own address (as
// a spoofer next to it can): another descriptor address (127.0.0.3 made 127.0.0.11, one bit), an
// activation that starts over, another connection id, a tiny packet size. Neither side opens a
// second relation or changes the one it has, and the exchange goes on both ways.
TEST_F(SpoofingPeerTest, ChangedCopiesOfAMembersContactFromItsAddressChangeNothingOnEitherSide)
{
    ExchangeAWhile();
    PassOn(10, EPacketType_SessionMessage);
    ASSERT_TRUE(ProxyOfA() && ProxyOfB());
    const RelationState ofB = StateOf(*ProxyOfB());
    const RelationState ofA = StateOf(*ProxyOfA());
    // A contact in the sender's name with its activation and connection ids, addressed to the
    // receiver's activation (0: not known yet, as at joining).
    const auto contact = [&](const PeerDescriptor& sender, U16 aid, U16 to, U16 connection, U32 maximum)
    { return Testing::BuildContact(sender, kHostileKey, kHostileApplication, aid, connection, to, maximum); };
    PeerDescriptor moved;
    moved.AssignFrom(b->Descriptor());
    const IpAddress real = b->Descriptor().address.Get();
    ASSERT_EQ(real.ToString(false), Vorn::String("127.0.0.3"));
    moved.address.Set(IpAddress("127.0.0.11", real.GetPort()));
    const U16 aidB = ofB.remoteActivationId;
    const U16 aidA = ofA.remoteActivationId;
    const U32 size = ofB.maximumPacketBits;
    struct Case
    {
        const char* name;
        Datagram datagram;
        bool toB; // in A's name, from A's address
    };
    const Case cases[] = {
        {"descriptor address", contact(moved, aidB, 0, ofB.remoteConnectionId, size), false},
        {"activation", contact(b->Descriptor(), U16(aidB + 1), 0, ofB.remoteConnectionId, size), false},
        {"connection id", contact(b->Descriptor(), aidB, aidA, U16(ofB.remoteConnectionId + 1), size), false},
        {"packet size", contact(b->Descriptor(), aidB, aidA, ofB.remoteConnectionId, 64), false},
        {"A's activation at B", contact(a->Descriptor(), U16(aidA + 1), 0, ofA.remoteConnectionId, size),
         true},
        {"A's connection id at B",
         contact(a->Descriptor(), aidA, aidB, U16(ofA.remoteConnectionId + 1), size), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.datagram.empty());
        if (c.toB)
            SendAsA(c.datagram);
        else
            SendAsB(c.datagram);
        // Long enough for a second relation's contacts to reach the other side and be answered.
        Run(
            1000, [] { return false; }, true);
        ASSERT_TRUE(Connected());
        EXPECT_EQ(a->Network().GetConnectionCount(), 1u);
        EXPECT_EQ(b->Network().GetConnectionCount(), 1u);
        EXPECT_TRUE(StateOf(*ProxyOfB()) == ofB);
        EXPECT_TRUE(StateOf(*ProxyOfA()) == ofA);
        ASSERT_TRUE(ExchangeCompletes(50, 20000));
        ExpectInOrder();
    }
}

// A peer that really started over has left its old relation, which falls silent: once it has been
// silent past the inactivity threshold, a contact of the new activation ends it and the next one
// opens the new relation.
TEST_F(SpoofingPeerTest, AContactOfAnotherActivationEndsARelationThatFellSilent)
{
    ExchangeAWhile();
    PassOn(10, EPacketType_SessionMessage);
    const RelationState ofB = StateOf(*ProxyOfB());
    const U16 restarted = U16(ofB.remoteActivationId + 1);
    const Datagram contact = Testing::BuildContact(b->Descriptor(), kHostileKey, kHostileApplication,
                                                   restarted, ofB.remoteConnectionId);
    const U32 heard = ProxyOfB()->agent.GetLastReceiveTime();
    // B is held still: only A runs, until its relation has not heard B for the threshold.
    const U32 threshold = a->Settings().peerInactivityThresholdMs;
    ASSERT_LT(threshold + 10, a->Settings().peerConnectedTimeoutMs);
    while (clock.now - heard <= threshold)
    {
        clock.now += 10;
        a->Pump();
    }
    ASSERT_EQ(ProxyOfB()->state, PeerProxyState_Connected);
    SendAsB(contact);
    clock.now += 1;
    a->Pump();
    EXPECT_TRUE(!ProxyOfB() || ProxyOfB()->remoteActivationId != ofB.remoteActivationId);
    SendAsB(contact);
    clock.now += 1;
    a->Pump();
    ASSERT_NE(ProxyOfB(), nullptr);
    EXPECT_EQ(ProxyOfB()->remoteActivationId, restarted);
    EXPECT_EQ(ProxyOfB()->state, PeerProxyState_Reaching);
    EXPECT_EQ(a->Network().GetConnectionCount(), 1u);
}

// C relays for A in another routing group than B's. Routed packets that C makes up in B's name
// (with every id of B's in place) are refused; once B's connection is in C's group too, the same
// packet is B's through its relay and is delivered.
TEST_F(SpoofingPeerTest, ARelayCarriesOnlyTheSendersOfItsGroup)
{
    constexpr U32 kOtherGroup = 7;
    PeerManagerHost c(PeerManagerHost::Parameters("127.0.0.4", 0xC3), clock, kHostileApplication);
    ASSERT_TRUE(c.Start());
    a->Network().ReachPeer(c.Descriptor(), kHostileKey, kOtherGroup, false);
    c.Network().ReachPeer(a->Descriptor(), kHostileKey, kOtherGroup, false);
    const auto connected = [&]
    {
        PeerProxy* ac = a->Network().FindPeerProxy(c.Descriptor(), kHostileKey);
        PeerProxy* ca = c.Network().FindPeerProxy(a->Descriptor(), kHostileKey);
        return ac && ca && ac->state == PeerProxyState_Connected && ca->state == PeerProxyState_Connected;
    };
    for (U32 i = 0; i < 3000 && !connected(); ++i)
    {
        clock.now += 1;
        a->Pump();
        b->Pump();
        c.Pump();
    }
    ASSERT_TRUE(connected());
    const U16 toC = a->Network().GetConnectionId(c.Descriptor(), kHostileKey);
    a->Network().SetRoutingConnection(kOtherGroup, toC);
    ExchangeAWhile();
    PassOn(10, EPacketType_SessionMessage);

    const auto forged = [&]
    {
        PeerProxy* ofB = ProxyOfB();
        PeerProxy* ofC = a->Network().FindPeerProxy(c.Descriptor(), kHostileKey);
        return Testing::BuildPeerPacket(
            EPacketType_SessionMessage, kHostileApplication,
            [&](PeerPacket& packet)
            {
                // The hop's activation ids are C's, as a relay sets them.
                packet.sourceActivationId = ofC->remoteActivationId;
                packet.destinationActivationId = ofC->activationId;
                packet.connectionId = ofB->localConnectionId;
                packet.routed = true;
                packet.routingDestination.AssignFrom(a->Descriptor());
                packet.routingConnectionId = ofC->remoteConnectionId;
                packet.sendId = ofB->agent.GetHighestReceivedId() + 1;
                packet.confirmId = ofB->agent.GetNextConfirmId() - 1;
                packet.historyBits = ~0u;
                packet.orderNumber = ofB->orderWindow.GetNextExpected();
                packet.orderAssigned = true;
            },
            [](BitStream& stream) { return stream.WriteU32(0xF00Du); });
    };
    const auto delivered = [&] { return std::count(sinkA->numbers.begin(), sinkA->numbers.end(), 0xF00Du); };
    const auto fromC = [&](const Datagram& datagram)
    {
        Socket* socket = c.Network().GetSocketHolder()->GetRealSocket();
        ASSERT_EQ(socket->SendTo(a->Descriptor().address.Get(), datagram.data(), S32(datagram.size())),
                  S32(datagram.size()));
        clock.now += 1;
        a->Pump();
    };
    fromC(forged());
    EXPECT_EQ(delivered(), 0);
    EXPECT_TRUE(Connected());

    a->Network().FindConnection(ProxyOfB()->localConnectionId)->AddRoutingGroup(kOtherGroup);
    fromC(forged());
    EXPECT_EQ(delivered(), 1);
}
} // namespace
} // namespace nimbral::sonvel
