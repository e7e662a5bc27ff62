#include "nimbral/packer/CTransmissionHistoryMessage.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/testing/PeerManagerHost.hpp"
#include "nimbral/testing/StreamPackerRig.hpp"
#include "nimbral/transport/EmulatorEvents.hpp"

#include "vorn/startup/StartUp.hpp"
#include "vorn/system/CoreSystem.hpp"
#include "vorn/system/Random.hpp"
#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace nimbral::sonvel
{
namespace
{
using Testing::ManualClock;
using Testing::PeerManagerHost;
using Testing::StreamPackerRig;

constexpr U64 kExchangeKey = 0x5E551011u;
constexpr U64 kExchangeApplication = 0x0102030405060708ull;
constexpr U32 kMessageCount = 10000;
// Messages in one packet at most, so that the exchange takes hundreds of packets each way.
constexpr U32 kMessagesPerPacket = 20;

// A numbered message; its sender counts its completions.
class ExchangeMessage : public OutgoingMessage
{
public:
    ExchangeMessage(U32 number, std::vector<int>& completions, int& failures)
        : number(number), completions(completions), failures(failures)
    {
        size = 4;
    }
    void Complete(const EResult& result) noexcept override
    {
        OutgoingMessage::Complete(result);
        ++completions[number];
        failures += result.HasFailed();
    }
    U32 number;
    std::vector<int>& completions;
    int& failures;
};

// The peer-channel owner of one session: one message history for its one remote peer, whose
// messages it writes as 32-bit numbers, at most kMessagesPerPacket a packet; it stops writing
// while 48 packets of its are outstanding, so that no slot of the 64 is reused under them. It
// counts every number it reads.
class NumberedChannel : public StreamPackerElement, public HistoryThresholdListener
{
public:
    NumberedChannel(LogContext* log, TransmissionMessagePool& pool) : log(log), pool(pool) {}
    ~NumberedChannel() override { Drop(); }

    void Push(ExchangeMessage* message) { history->PushMessage(MessageEntry(message), true, true); }

    bool SerializeContent(const PackContext& context, BitStream& writer) noexcept override
    {
        if (!history || !history->HasPendingData() || raised)
            return false;
        history->SortMessages();
        const U32 queued = history->GetQueuedCount();
        U32 count = context.budgetBits / 32;
        count = count < kMessagesPerPacket ? count : kMessagesPerPacket;
        count = count < queued ? count : queued;
        if (count == 0)
            return true;
        CTransmissionMessage* transmission = history->AddTransmission(log, context.transmissionId);
        if (!transmission)
            return false;
        for (U32 i = 0; i < count; ++i)
        {
            MessageEntry entry = history->GetMessageAt(queued - 1 - i);
            writer.WriteU32(static_cast<ExchangeMessage*>(entry.Get())->number);
            transmission->AddMessage(std::move(entry));
        }
        history->PopMessageCount(log, count);
        return history->HasPendingData() && !raised;
    }
    void DeserializeContent(const UnpackContext& context, BitStream& reader) noexcept override
    {
        if (context.lengthBits % 32 != 0)
            ++malformed;
        for (U32 i = 0; i + 32 <= context.lengthBits; i += 32)
        {
            U32 number = 0;
            if (!reader.ReadU32(number) || number >= kMessageCount)
                ++malformed;
            else
                ++received[number];
        }
    }
    void OnSessionPeerDiscovered(S32, S32 peer, const PeerDescriptor&, U32, U32,
                                 TransmissionWindow& window) noexcept override
    {
        Drop();
        history = std::make_unique<CTransmissionHistoryMessage>(log, 0, &pool);
        history->Init(nullptr, this);
        history->SetWindow(&window);
        history->SetPeerId(U32(peer));
        history->SetTransmissionThreshold(48);
    }
    void OnSessionPeerGone(S32, S32, const PeerDescriptor&, U32) noexcept override { Drop(); }
    EResult OnThresholdRaise(LogContext*, U32) noexcept override
    {
        raised = true;
        return EResult::Ok;
    }
    EResult OnThresholdClear(LogContext*, U32) noexcept override
    {
        raised = false;
        return EResult::Ok;
    }

    void Drop()
    {
        if (history)
            history->Shutdown();
        history.reset();
    }

    LogContext* log;
    TransmissionMessagePool& pool;
    std::unique_ptr<CTransmissionHistoryMessage> history;
    bool raised = false;
    std::vector<int> received = std::vector<int>(kMessageCount);
    int malformed = 0;
};

class NumberedChannelFactory : public StreamElementFactory
{
public:
    explicit NumberedChannelFactory(LogContext* log) : log(log) {}
    // The object owner has nothing to send.
    StreamPackerElement* CreateElement(StreamElementKind kind, S32 session, bool) noexcept override
    {
        if (kind == StreamElementKind::MainObject)
            return new Testing::TestOwner(kind, session);
        if (kind != StreamElementKind::MainPeerChannel)
            return nullptr;
        channel = new NumberedChannel(log, pool);
        return channel;
    }
    void DestroyElement(StreamElementKind, StreamPackerElement* element) noexcept override
    {
        if (element == channel)
            channel = nullptr;
        delete element;
    }
    LogContext* log;
    TransmissionMessagePool pool{"CTransmissionMessage.PeerChannel", 64, Vorn::ObjectPool::NO_LIMIT, 0.0f};
    NumberedChannel* channel = nullptr;
};

// The peer manager's port, with a relay in front of every slot that counts the reports each
// packet's slot receives.
class CountingPort : public PeerManagerPacketPort
{
public:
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
        relays.push_back(std::make_unique<Relay>());
        relays.back()->slot = slot;
        return PeerManagerPacketPort::SendPacket(packet, relays.back().get(), sessionRefId);
    }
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
};

// One engine's side: a peer manager on its own address and a stream packer above it.
struct Side
{
    Side(const char* address, U8 guid, ManualClock& clock)
        : host(Parameters(address, guid), clock, kExchangeApplication), port(host.Network()),
          channels(&rig.log)
    {
        rig.log.mLogger.SetGlobalLevel(1);
    }
    ~Side()
    {
        rig.Stop();
        for (ExchangeMessage* message : messages)
            message->Release();
    }
    static engine::SEngineParamStartUp Parameters(const char* address, U8 guid)
    {
        auto parameters = PeerManagerHost::Parameters(address, guid);
        parameters.emulatorEnabled = true;
        parameters.emulatorPacketLimit = 512;
        return parameters;
    }

    PeerManagerHost host;
    CountingPort port;
    StreamPackerRig rig;
    NumberedChannelFactory channels;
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
        Vorn::CoreSystem::GetRandom()->Seed(97);
    }

    // The side's session, with the other side's peer discovered and connected.
    static void Join(Side& side, S32 session, S32 localPeer, Side& other, S32 otherSession, S32 otherPeer)
    {
        ASSERT_EQ(side.rig.CreateSession(session).GetCode(), EResult::Ok);
        session::internal::inEvent::PeerDiscovered discovered;
        discovered.sessionRefId = session;
        discovered.peerId = otherPeer;
        discovered.remoteSessionRefId = otherSession;
        discovered.peer = other.host.Descriptor();
        discovered.secureKey = kExchangeKey;
        discovered.localPeerId = localPeer;
        ASSERT_EQ(side.rig.main.NetInvoke(discovered).GetCode(), EResult::Ok);
        side.rig.localPeerId = localPeer;
        side.rig.Notify<session::outEvent::PeerConnected>(session, otherPeer);
    }

    Vorn::StartUp vorn;
    ManualClock clock{0xFFFF0000u};
};

TEST_F(StreamPackerExchangeTest, TenThousandMessagesEachWayThroughABadNetwork)
{
    Side a("127.0.0.2", 0xA1, clock);
    Side b("127.0.0.3", 0xB2, clock);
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
    const auto tick = [&]
    {
        clock.now += 1;
        a.rig.clock.now = b.rig.clock.now = clock.now;
        a.host.Pump();
        b.host.Pump();
        // The engine packs on every tenth network tick.
        if (clock.now % 10 == 0)
        {
            a.rig.network.Run();
            b.rig.network.Run();
        }
    };
    const auto connected = [](Side& side, Side& other)
    {
        PeerProxy* proxy = side.host.Network().FindPeerProxy(other.host.Descriptor(), kExchangeKey);
        return proxy && proxy->state == PeerProxyState_Connected;
    };
    ASSERT_EQ(a.host.Network().ReachPeer(b.host.Descriptor(), kExchangeKey, 1, false).GetCode(), EResult::Ok);
    ASSERT_EQ(b.host.Network().ReachPeer(a.host.Descriptor(), kExchangeKey, 2, false).GetCode(), EResult::Ok);
    for (U32 i = 0; i < 20000 && !(connected(a, b) && connected(b, a)); ++i)
        tick();
    ASSERT_TRUE(connected(a, b) && connected(b, a));

    a.rig.Start(&a.port, &a.channels);
    b.rig.Start(&b.port, &b.channels);
    // Each side's session has another reference id on the other side.
    Join(a, 1, 10, b, 2, 20);
    Join(b, 2, 20, a, 1, 10);
    ASSERT_NE(a.channels.channel, nullptr);
    ASSERT_NE(b.channels.channel, nullptr);

    // A producer that keeps a few hundred messages queued.
    const auto feed = [](Side& side)
    {
        NumberedChannel& channel = *side.channels.channel;
        while (side.messages.size() < kMessageCount && channel.history->GetQueuedCount() < 300)
        {
            auto* message =
                NewObject<ExchangeMessage>(U32(side.messages.size()), side.completions, side.failures);
            message->AddRef();
            side.messages.push_back(message);
            channel.Push(message);
        }
    };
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
} // namespace
} // namespace nimbral::sonvel
