#pragma once

// A peer-channel owner for exchanges through the stream packer: numbered messages queued in one
// message history per session, written as 32-bit numbers and counted where they arrive.
#include "nimbral/packer/CTransmissionHistoryMessage.hpp"
#include "nimbral/testing/StreamPackerRig.hpp"

#include <memory>
#include <vector>

namespace nimbral::Testing
{
// A numbered message; its sender counts its completions.
class ExchangeMessage : public sonvel::OutgoingMessage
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
// messages it writes as 32-bit numbers, at most perPacket a packet; it stops writing while 48
// packets of its are outstanding, so that no slot of the 64 is reused under them. It counts every
// number below the count it reads.
class NumberedChannel : public sonvel::StreamPackerElement, public sonvel::HistoryThresholdListener
{
public:
    NumberedChannel(LogContext* log, sonvel::TransmissionMessagePool& pool, U32 count, U32 perPacket)
        : log(log), pool(pool), perPacket(perPacket), received(count)
    {
    }
    ~NumberedChannel() override { Drop(); }

    void Push(ExchangeMessage* message) { history->PushMessage(sonvel::MessageEntry(message), true, true); }

    bool SerializeContent(const sonvel::PackContext& context, BitStream& writer) noexcept override
    {
        if (!history || !history->HasPendingData() || raised)
            return false;
        history->SortMessages();
        const U32 queued = history->GetQueuedCount();
        U32 count = context.budgetBits / 32;
        count = count < perPacket ? count : perPacket;
        count = count < queued ? count : queued;
        if (count == 0)
            return true;
        sonvel::CTransmissionMessage* transmission = history->AddTransmission(log, context.transmissionId);
        if (!transmission)
            return false;
        for (U32 i = 0; i < count; ++i)
        {
            sonvel::MessageEntry entry = history->GetMessageAt(queued - 1 - i);
            writer.WriteU32(static_cast<ExchangeMessage*>(entry.Get())->number);
            transmission->AddMessage(std::move(entry));
        }
        history->PopMessageCount(log, count);
        return history->HasPendingData() && !raised;
    }
    void DeserializeContent(const sonvel::UnpackContext& context, BitStream& reader) noexcept override
    {
        if (context.lengthBits % 32 != 0)
            ++malformed;
        for (U32 i = 0; i + 32 <= context.lengthBits; i += 32)
        {
            U32 number = 0;
            if (!reader.ReadU32(number) || number >= received.size())
                ++malformed;
            else
                ++received[number];
        }
    }
    void OnSessionPeerDiscovered(S32, S32 peer, const sonvel::PeerDescriptor&, U32, U32,
                                 sonvel::TransmissionWindow& window) noexcept override
    {
        Drop();
        history = std::make_unique<sonvel::CTransmissionHistoryMessage>(log, 0, &pool);
        history->Init(nullptr, this);
        history->SetWindow(&window);
        history->SetPeerId(U32(peer));
        history->SetTransmissionThreshold(48);
    }
    void OnSessionPeerGone(S32, S32, const sonvel::PeerDescriptor&, U32) noexcept override { Drop(); }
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
    sonvel::TransmissionMessagePool& pool;
    U32 perPacket;
    std::unique_ptr<sonvel::CTransmissionHistoryMessage> history;
    bool raised = false;
    std::vector<int> received;
    int malformed = 0;
};

// Numbered peer-channel owners, and object owners with nothing to send.
class NumberedChannelFactory : public sonvel::StreamElementFactory
{
public:
    NumberedChannelFactory(LogContext* log, U32 count, U32 perPacket)
        : log(log), count(count), perPacket(perPacket)
    {
    }
    sonvel::StreamPackerElement* CreateElement(sonvel::StreamElementKind kind, S32 session,
                                               bool) noexcept override
    {
        if (kind == sonvel::StreamElementKind::MainObject)
            return new TestOwner(kind, session);
        if (kind != sonvel::StreamElementKind::MainPeerChannel)
            return nullptr;
        channel = new NumberedChannel(log, pool, count, perPacket);
        return channel;
    }
    void DestroyElement(sonvel::StreamElementKind, sonvel::StreamPackerElement* element) noexcept override
    {
        if (element == channel)
            channel = nullptr;
        delete element;
    }
    LogContext* log;
    U32 count;
    U32 perPacket;
    sonvel::TransmissionMessagePool pool{"CTransmissionMessage.PeerChannel", 64, Vorn::ObjectPool::NO_LIMIT,
                                         0.0f};
    NumberedChannel* channel = nullptr;
};
} // namespace nimbral::Testing
