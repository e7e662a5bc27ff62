/*
 * Runs two complete engine sides against each other over an emulated bad network and checks what
 * the stream packer delivers and reports. Each Side stacks a packer rig on a CountingPort on a
 * peer manager, and Tick moves both sides forward on one manual clock, so the time limits count
 * simulated milliseconds. ConnectAndJoin must come first: it connects the peer managers, starts
 * the rigs and joins the two sessions, which creates the numbered channels the tests push into.
 * One test follows messages from push to completion and arrival; the other compares the statistics
 * file with the packet lengths the port noted.
 */
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/services/StatsManager.hpp"
#include "nimbral/sonvel/events/StatsEvents.hpp"
#include "nimbral/stats/StatsFileWriter.hpp"
#include "nimbral/testing/NumberedChannel.hpp"
#include "nimbral/testing/PeerManagerHost.hpp"
#include "nimbral/transport/EmulatorEvents.hpp"

#include "vorn/files/DiskDevice.hpp"
#include "vorn/files/FileManager.hpp"
#include "vorn/startup/StartUp.hpp"
#include "vorn/system/CoreSystem.hpp"
#include "vorn/system/Random.hpp"
#include "vorn/testing/LeakChecked.hpp"
#include "support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace nimbral::sonvel
{
namespace
{
using Testing::ExchangeMessage;
using Testing::ManualClock;
using Testing::NumberedChannel;
using Testing::NumberedChannelFactory;
using Testing::PeerManagerHost;
using Testing::StreamPackerRig;

constexpr U64 kExchangeKey = 0x5E551011u;
constexpr U64 kExchangeApplication = 0x0102030405060708ull;
// At 20 messages a packet this takes at least 10000 / 20 = 500 packets each way, before anything
// is sent again. It also sizes each side's completions, so a message's number must stay below it.
constexpr U32 kMessageCount = 10000;
// Messages in one packet at most, so that the exchange takes hundreds of packets each way.
constexpr U32 kMessagesPerPacket = 20;

// The peer manager's port, with a relay in front of every slot that counts the reports each
// packet's slot receives.
class CountingPort : public PeerManagerPacketPort
{
public:
    // Given to the peer manager in place of the packer's slot, which it points to without owning.
    // Once the slot is released the pointer is null: a later report is still counted but goes no
    // further and is answered with Ok.
    class Relay : public TransmissionResultListener
    {
    public:
        EResult OnTransmissionResult(U32 status, U32 packetId) noexcept override
        {
            ++reports;
            return slot ? slot->OnTransmissionResult(status, packetId) : EResult::Ok;
        }
        TransmissionResultListener* slot = nullptr;
        int reports = 0;
    };

    using PeerManagerPacketPort::PeerManagerPacketPort;
    EResult SendPacket(PeerPacket* packet, TransmissionResultListener* slot,
                       S32 sessionRefId) noexcept override
    {
        // Relays are added one per packet and never removed, so relays[i] and bits[i] belong to
        // the same packet. They are held by unique_ptr because the peer manager is given a relay's
        // address, which must not move when the vector grows.
        relays.push_back(std::make_unique<Relay>());
        relays.back()->slot = slot;
        // Noted before the hand-over and whatever its result, so a packet whose sending fails has
        // an entry too.
        bits.push_back(packet->stream.GetWritePosition());
        return PeerManagerPacketPort::SendPacket(packet, relays.back().get(), sessionRefId);
    }
    // The peer manager was given the relay and not the slot, so the relay is what must be released
    // there. The loop goes on after a match because a slot used for several packets stands behind
    // several relays. Clearing the link stops a relay from calling a slot its owner has taken
    // back, and from matching again when the same slot serves a later packet.
    void ReleaseTransmissionSlot(TransmissionResultListener* slot) noexcept override
    {
        for (auto& relay : relays)
            if (relay->slot == slot)
            {
                PeerManagerPacketPort::ReleaseTransmissionSlot(relay.get());
                relay->slot = nullptr;
            }
    }
    std::vector<std::unique_ptr<Relay>> relays;
    // Each stream packet's length in bits as it was handed over.
    std::vector<U32> bits;
};

// A statistics manager whose records go straight to the statistics controller's file writer.
class WritingStats : public stats::StatsManager
{
public:
    WritingStats(const MillisecondClock& clock, StatsFileWriter& writer)
        : StatsManager(nullptr, &clock), writer(writer)
    {
        Init(nullptr, nullptr, nullptr);
        Startup(nullptr, nullptr);
        stats::inEvent::SetStatsHandler handler;
        handler.handlerRefId = 1;
        stats::inEvent::EnableDetailedStats detailed;
        detailed.enable = true;
        stats::inEvent::SetFilter filter;
        // Both record kinds are let through, though the test reads back only the rows that begin
        // with Packet.
        filter.filter = stats::STATS_FRAME | stats::STATS_PACKET;
        for (Event* event : std::initializer_list<Event*>{&handler, &detailed, &filter})
            NetInvoke(*event);
        Update(2);
    }
    // Torn down here and not left to the base class: during the base destructor a virtual call no
    // longer reaches this PostRecord, nor is the writer reference still there.
    ~WritingStats() override { Teardown(); }

protected:
    // Takes ownership of the event: the record is moved on to the writer at once, and the emptied
    // event is destroyed here since nothing queues it.
    EResult PostRecord(Event* event, S32) noexcept override
    {
        auto* record = static_cast<stats::outEvent::RecordEvent*>(event);
        writer.TakeDetailedStatistic(record->TakeRecord(), 0);
        Event::Destroy(event);
        return EResult::Ok;
    }

private:
    StatsFileWriter& writer;
};

// One engine's side: a peer manager on its own address and a stream packer above it.
struct Side
{
    Side(const char* address, U8 guid, ManualClock& clock)
        : host(Parameters(address, guid), clock, kExchangeApplication), port(host.Network()),
          channels(&rig.log, kMessageCount, kMessagesPerPacket)
    {
        rig.log.mLogger.SetGlobalLevel(1);
    }
    // The rig stops before the test gives up its own reference to each message. Both happen in the
    // body, while completions and failures still exist, because the messages were constructed with
    // them.
    ~Side()
    {
        rig.Stop();
        for (ExchangeMessage* message : messages)
            message->Release();
    }
    // Static because it supplies the host's constructor argument before any member exists. The
    // emulator has to be enabled here for the faults that ConnectAndJoin posts later.
    static engine::SEngineParamStartUp Parameters(const char* address, U8 guid)
    {
        auto parameters = PeerManagerHost::Parameters(address, guid);
        parameters.emulatorEnabled = true;
        parameters.emulatorPacketLimit = 512;
        return parameters;
    }

    // The declaration order matters: the port is built from the host's network half and the
    // channel factory from the rig's log, and destruction runs the other way, so each goes before
    // what it was built from.
    PeerManagerHost host;
    CountingPort port;
    StreamPackerRig rig;
    NumberedChannelFactory channels;
    // Parentheses and not braces: this makes 10000 zeroes, while braces would make a single
    // element of value 10000.
    std::vector<int> completions = std::vector<int>(kMessageCount);
    int failures = 0;
    std::vector<ExchangeMessage*> messages;
};

class StreamPackerExchangeTest : public Vorn::Testing::LeakChecked
{
protected:
    void SetUp() override
    {
        LeakChecked::SetUp();
        // A fixed seed makes the shared random generator start from the same state for each test.
        Vorn::CoreSystem::GetRandom()->Seed(97);
    }

    // The side's session, with the other side's peer discovered and connected.
    static void Join(Side& side, S32 session, S32 localPeer, Side& other, S32 otherSession, S32 otherPeer)
    {
        // The session must exist before a peer can be discovered in it, and the peer must be
        // discovered before it is reported connected. A failed assertion here leaves only Join, so
        // the caller has to check the outcome itself.
        ASSERT_EQ(side.rig.CreateSession(session).GetCode(), EResult::Ok);
        session::internal::inEvent::PeerDiscovered discovered;
        CopyableContainer<SecureKey> key;
        key.value.Set(kExchangeKey);
        session::SessionInfo summary;
        summary.SetLocalPeerId(localPeer);
        discovered.Init(nullptr, session, otherPeer, otherSession, other.host.Descriptor(), key, summary,
                        Vorn::Vector<U8>());
        ASSERT_EQ(side.rig.main.NetInvoke(discovered).GetCode(), EResult::Ok);
        side.rig.localPeerId = localPeer;
        side.rig.Notify<session::outEvent::PeerConnected>(session, otherPeer);
    }

    // One millisecond of both engines; they pack on every tenth network tick.
    void Tick(Side& a, Side& b)
    {
        // Both rigs get the same time before either host is pumped, so neither side sees the
        // other's clock ahead of its own.
        clock.now += 1;
        a.rig.clock.now = b.rig.clock.now = clock.now;
        a.host.Pump();
        b.host.Pump();
        if (clock.now % 10 == 0)
        {
            a.rig.network.Run();
            b.rig.network.Run();
        }
    }

    // Both sides over a lossy network, connected, each with its session joined to the other's.
    void ConnectAndJoin(Side& a, Side& b)
    {
        // The faults are posted before the peers reach for each other, so connecting has to
        // survive them as well. About one packet in ten is dropped, one in ten reordered and one
        // in twenty sent with a single extra copy, while a delay applies to every packet.
        for (Side* side : {&a, &b})
        {
            ASSERT_TRUE(side->host.Start());
            emulator::inEvent::DropSendPacket drop;
            drop.probability = 0.1f;
            emulator::inEvent::ReorderSendPacket reorder;
            reorder.probability = 0.1f;
            reorder.minDelay = 10;
            reorder.maxDelay = 50;
            emulator::inEvent::DuplicateSendPacket duplicate;
            duplicate.probability = 0.05f;
            duplicate.minCount = duplicate.maxCount = 1;
            emulator::inEvent::DelaySendPacket delay;
            delay.probability = 1.0f;
            delay.maxDelay = 50;
            for (Event* event : std::initializer_list<Event*>{&drop, &reorder, &duplicate, &delay})
                ASSERT_TRUE(side->host.PostToNetwork(*event).HasSucceeded());
        }
        const auto connected = [](Side& side, Side& other)
        {
            // The lookup may find no proxy yet, which counts as not connected. Both sides must use
            // the same key, here, in ReachPeer and in Join.
            PeerProxy* proxy = side.host.Network().FindPeerProxy(other.host.Descriptor(), kExchangeKey);
            return proxy && proxy->state == PeerProxyState_Connected;
        };
        ASSERT_EQ(a.host.Network().ReachPeer(b.host.Descriptor(), kExchangeKey, 1, false).GetCode(),
                  EResult::Ok);
        ASSERT_EQ(b.host.Network().ReachPeer(a.host.Descriptor(), kExchangeKey, 2, false).GetCode(),
                  EResult::Ok);
        for (U32 i = 0; i < 20000 && !(connected(a, b) && connected(b, a)); ++i)
            Tick(a, b);
        ASSERT_TRUE(connected(a, b) && connected(b, a));

        // Started only once both directions are connected. No tick follows in this function, so no
        // packing pass runs between here and its return.
        a.rig.Start(&a.port, &a.channels);
        b.rig.Start(&b.port, &b.channels);
        // Each side's session has another reference id on the other side.
        Join(a, 1, 10, b, 2, 20);
        // The mirror of the call before it: a knows its session as 1 and itself as peer 10, and
        // sees b as peer 20 in b's session 2.
        Join(b, 2, 20, a, 1, 10);
        ASSERT_NE(a.channels.channel, nullptr);
        ASSERT_NE(b.channels.channel, nullptr);
    }

    Vorn::StartUp vorn;
    // Starts 65536 ticks short of 2^32, so a longer run carries the time across the 32-bit
    // boundary.
    ManualClock clock{0xFFFF0000u};
};

TEST_F(StreamPackerExchangeTest, TenThousandMessagesEachWayThroughABadNetwork)
{
    Side a("127.0.0.2", 0xA1, clock);
    Side b("127.0.0.3", 0xB2, clock);
    ConnectAndJoin(a, b);
    // A fatal assertion inside ConnectAndJoin returns from that function only; without this check
    // the test would go on with channels that may be null.
    ASSERT_FALSE(HasFatalFailure());
    const auto tick = [&] { Tick(a, b); };

    // A producer that keeps a few hundred messages queued.
    const auto feed = [](Side& side)
    {
        NumberedChannel& channel = *side.channels.channel;
        while (side.messages.size() < kMessageCount && channel.history->GetQueuedCount() < 300)
        {
            auto* message =
                NewObject<ExchangeMessage>(U32(side.messages.size()), side.completions, side.failures);
            // The test's own reference, dropped in ~Side, keeps the message alive however early
            // the channel lets go of it.
            message->AddRef();
            side.messages.push_back(message);
            channel.Push(message);
        }
    };
    // Needs both ends: the sender's completion and the arrival at the other side. It stops at the
    // first message that lacks either.
    const auto done = [](Side& side, Side& other)
    {
        for (U32 i = 0; i < kMessageCount; ++i)
            if (side.completions[i] == 0 || other.channels.channel->received[i] == 0)
                return false;
        return true;
    };
    bool finished = false;
    for (U32 ms = 0; ms < 600000 && !finished; ++ms)
    {
        feed(a);
        feed(b);
        tick();
        // The scan can touch all 10000 messages in each direction, so it runs on one tick in a
        // hundred.
        if (ms % 100 == 0)
            finished = done(a, b) && done(b, a);
    }
    ASSERT_TRUE(finished);

    for (Side* side : {&a, &b})
    {
        // Every message completed once, with success, at its sender, and arrived.
        for (U32 i = 0; i < kMessageCount; ++i)
            ASSERT_EQ(side->completions[i], 1) << i;
        EXPECT_EQ(side->failures, 0);
        EXPECT_EQ(side->channels.channel->malformed, 0);
        // No slot heard of its packet twice.
        for (const auto& relay : side->port.relays)
            ASSERT_LE(relay->reports, 1);
        // The packer did send the same messages again: the network lost packets.
        EXPECT_GT(side->host.Network().GetLossCount(), 0u);
    }
}
TEST_F(StreamPackerExchangeTest, StatisticsFileHasARowPerStreamPacket)
{
    TestSupport::tTempFolder folder;
    Vorn::DiskDevice disk;
    Vorn::FileManager files;
    files.RegisterDevice(&disk);
    const std::string path = folder.fString() + "/net.csv";
    {
        StatsFileWriter writer(&files);
        ASSERT_TRUE(writer.SetFileName(path.c_str()));
        WritingStats statistics(clock, writer);
        Side a("127.0.0.2", 0xA1, clock);
        Side b("127.0.0.3", 0xB2, clock);
        ConnectAndJoin(a, b);
        ASSERT_FALSE(HasFatalFailure());
        // Set before the first tick after the rigs start, so that no packet is noted by the port
        // without also getting a row. The comparison by index further down depends on this.
        a.rig.network.SetStatistics(&statistics);
        // One frame per packing pass: the network update brackets its packets.
        for (U32 i = 0; i < 200; ++i)
        {
            // Ten messages on each of the 200 rounds make exactly 2000, well within the size of
            // completions.
            if (a.messages.size() < 2000)
                for (int k = 0; k < 10; ++k)
                {
                    auto* message =
                        NewObject<ExchangeMessage>(U32(a.messages.size()), a.completions, a.failures);
                    message->AddRef();
                    a.messages.push_back(message);
                    a.channels.channel->Push(message);
                }
            statistics.PostFrameBegin();
            // Ten consecutive milliseconds hold exactly one multiple of ten, so each frame
            // contains one network run.
            for (int t = 0; t < 10; ++t)
                Tick(a, b);
            statistics.PostFrameEnd(0, 0, 0, 0, 0, 0);
        }
        a.rig.network.SetStatistics(nullptr);
        ASSERT_GT(a.port.bits.size(), 10u);

        // Closed before it is read, so the comparison sees the complete file.
        writer.CloseFile();
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::vector<std::vector<std::string>> rows;
        std::string line;
        while (std::getline(text, line))
        {
            std::vector<std::string> fields;
            // The file is read in binary, so a carriage return stays at the end of a line and is
            // cut off here. Without one, find gives npos and substr keeps the whole line.
            std::stringstream split(line.substr(0, line.find('\r')));
            for (std::string field; std::getline(split, field, ',');)
                fields.push_back(field);
            if (!fields.empty() && fields[0] == "Packet")
                rows.push_back(fields);
        }
        // Packet,Id,FrameId,Type,PeerId,UDPHeader,UDPData,SonvelHeader,SonvelData,...
        ASSERT_EQ(rows.size(), a.port.bits.size());
        for (size_t i = 0; i < rows.size(); ++i)
        {
            // Fatal, because the checks below read fields up to index 8.
            ASSERT_GE(rows[i].size(), 9u);
            EXPECT_EQ(rows[i][3], "Stream");
            EXPECT_EQ(std::stoul(rows[i][7]) + std::stoul(rows[i][8]), a.port.bits[i]) << i;
            // The UDP column is in bits but counts whole bytes: a packet of 1001 bits gives 8 *
            // (1008 / 8) = 1008, while its two Sonvel columns must add up to 1001.
            EXPECT_EQ(std::stoul(rows[i][6]), 8 * ((a.port.bits[i] + 7) / 8)) << i;
        }
    }
    // The writer, the only user of the files object here, has already gone with the inner scope.
    files.UnregisterDevice(&disk);
}
} // namespace
} // namespace nimbral::sonvel
