#include "nimbral/log/LogChannels.hpp"
#include "nimbral/testing/PeerManagerHost.hpp"

#include "vorn/startup/StartUp.hpp"
#include "vorn/system/CoreSystem.hpp"
#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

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
} // namespace
} // namespace nimbral::sonvel
