/*
 * Sends and receives typed channel messages for the peers of one session. Outgoing messages wait
 * in a stream per peer, and SerializeContent writes them into a packet section, handing the
 * reliable ones to a transmission that settles them later. DeserializeContent reads such a
 * section; ordered records pass through the peer's receive window and its fragment queue, are
 * joined in a shared scratch buffer and reach the receiver through Deliver. Both need
 * OnPeerDiscovered first, which fills the peer's slot. Records name channels and entries by index,
 * so both ends must use the same channel table.
 */
#include "nimbral/packer/PeerChannelManager_Common.hpp"

#include "nimbral/data/DataContainer.hpp"
#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/packer/StreamContent.hpp"
#include "nimbral/sonvel/events/PeerChannel.hpp"
#include "nimbral/stream/BitStream.hpp"

#include <cstring>
#include <new>

namespace nimbral::sonvel
{
namespace
{
template <class Build>
void ChannelLog(LogContext* log, S32 level, Build build) noexcept
{
    WriteLogLine(log, LogChannel(LOG_PEERCHANNEL), level, build);
}

// The sizes of the compressed forms.
U32 CompressedU32Bits(U32 value) noexcept
{
    // HeaderBits budgets with these sizes, so they must agree with what the stream's compressed
    // writes really take. A value of 300 is above 0xFF and within 0xFFFF, hence 19 bits.
    return value <= 0xF ? 8 : value <= 0xFF ? 12 : value <= 0xFFFF ? 19 : value <= 0xFFFFFF ? 26 : 33;
}

U32 CompressedU16Bits(U16 value) noexcept
{
    // The 16-bit form has its own steps: 20 takes 10 bits and 300 takes 17.
    return value <= 0xF ? 6 : value <= 0xFF ? 10 : 17;
}

U32 Bytes(U32 bits) noexcept
{
    // Rounds up to whole bytes: 9 bits need 2 bytes, 0 bits need none.
    return (bits + 7) / 8;
}
} // namespace

void PeerChannelMessage::Complete(const EResult& result) noexcept
{
    OutgoingMessage::Complete(result);
    // The result is stored for the sender in any case; the warning is kept for failed messages
    // whose transport is not unreliable, as those are the ones expected to arrive.
    if (!result.HasFailed() || transport == Transport::UNRELIABLE)
        return;
    ChannelLog(log, LOG_WARNING,
               [&](Vorn::String& line)
               {
                   line << "PeerChannelMessage - Reliable message dropped (SessionRefId " << sessionRefId
                        << ")(TargetPeerId " << targetPeerId << ")(ChannelTypeId "
                        << (channelTypeId.GetText() ? channelTypeId.GetText() : "") << ")(ProtocolEntry "
                        << (protocolEntryId.GetText() ? protocolEntryId.GetText() : "") << ")(SizeInBits "
                        << sizeBits << ") " << result.ToString();
               });
}

void LogRefusedSend(LogContext* log, const Event& request, const EResult& result) noexcept
{
    namespace in = peerChannel::inEvent;
    // Besides filtering what is logged, this test is what permits the cast below: just the three
    // send events are read as in::Send.
    if (!result.HasFailed() || !(IsA<in::SendPeerUnicast>(request) || IsA<in::SendPeerBroadcast>(request) ||
                                 IsA<in::SendPeerBroadcastExclude>(request)))
        return;
    const auto& send = static_cast<const in::Send&>(request);
    ChannelLog(log, LOG_WARNING,
               [&](Vorn::String& line)
               {
                   line << "PeerChannel - Send refused, message dropped (Event "
                        << request.GetType().GetName() << ")(SessionRefId " << send.sessionRefId
                        << ")(PeerId " << send.peer << ")(ChannelTypeId "
                        << (send.channelTypeId.GetText() ? send.channelTypeId.GetText() : "")
                        << ")(ProtocolEntry "
                        << (send.protocolEntryId.GetText() ? send.protocolEntryId.GetText() : "") << ") "
                        << result.ToString();
               });
}

// Fragments the window lets go return to the owner's pool through the callback, so the owner must
// outlive this state.
PeerChannelManager_Common::ReceiveState::ReceiveState(PeerChannelManager_Common& owner) noexcept
    : window(WINDOW_SLOTS, 1, AHEAD_LIMIT, &PeerChannelManager_Common::ReleaseFromWindow, &owner)
{
}

PeerChannelManager_Common::PeerChannelManager_Common(S32 sessionRefId, const PeerChannelTypes* channels,
                                                     U32 maxPeers, ObjectFactory* factory,
                                                     LogContext* log) noexcept
    : mSessionRefId(sessionRefId), mMaxPeers(maxPeers), mFactory(factory), mLog(log),
      mTransmissions("CTransmissionMessage.PeerChannel", 32, 1000, 0.0f),
      mFragments("OrderedMessage", 128, Vorn::ObjectPool::NO_LIMIT, 0.0f)
{
    const U32 count = channels ? channels->Count() : 0;
    mChannelIndexWidth = IndexWidth(count);
    U32 entries = 0;
    if (mSlots.Resize(count) && mFirstPrototype.Resize(count))
        for (U32 i = 0; i < count; ++i)
        {
            // The slot points into the caller's table without copying it, so the table must live
            // as long as the manager.
            mSlots[i].type = &(*channels)[i];
            mSlots[i].entryIndexWidth = IndexWidth((*channels)[i].entries.Count());
            // A running total lays the prototypes of all channels out in one array. Channels with
            // 3, 2 and 4 entries start at 0, 3 and 5, so entry 1 of the third channel lies at
            // index 6 of 9.
            mFirstPrototype[i] = entries;
            entries += (*channels)[i].entries.Count();
        }
    // With mFirstPrototype emptied, GetPrototype refuses every channel and does not index an array
    // that has no room.
    if (!mPrototypes.Resize(entries))
        mFirstPrototype.FreeStorage();
    mPeers.Resize(maxPeers);
}

PeerChannelManager_Common::~PeerChannelManager_Common()
{
    // Peers go first: their histories and receive states give transmissions and fragments back to
    // the pools, which are members and still exist while this body runs.
    for (U32 i = 0; i < mPeers.Count(); ++i)
        OnPeerGone(S32(i));
    for (Prototype& prototype : mPrototypes)
        if (prototype.made)
            prototype.factory->Destroy(prototype.made);
    mPrototypes.FreeStorage();
    mFirstPrototype.FreeStorage();
    mPeers.FreeStorage();
    mSlots.FreeStorage();
    mScratch.FreeStorage();
}

bool PeerChannelManager_Common::WriteField(BitStream& writer, U32 value, U32 bits) noexcept
{
    return writer.WriteBitField(value, bits);
}

bool PeerChannelManager_Common::ReadField(BitStream& reader, U32& value, U32 bits) noexcept
{
    return reader.ReadBitField(value, bits);
}

bool PeerChannelManager_Common::WriteCompressedU16(BitStream& writer, U16 value) noexcept
{
    return writer.WriteCompressedU16(value);
}

bool PeerChannelManager_Common::ReadCompressedU16(BitStream& reader, U16& value) noexcept
{
    return reader.ReadCompressedU16(value);
}

U32 PeerChannelManager_Common::IndexWidth(U32 count) noexcept
{
    // The width must hold the highest index, count - 1. For 5 entries n is 4 and two halvings give
    // 3 bits; 8 entries also need 3 and 9 need 4. Counts of 0 and 1 still take one bit.
    U32 n = count > 0 ? count - 1 : 0;
    U32 bits = 1;
    while (n >>= 1)
        ++bits;
    return bits;
}

// The result is the index written into records, or -1 when no channel has the hash; the first
// match wins.
S32 PeerChannelManager_Common::FindSlot(U32 channelTypeHash) const noexcept
{
    for (U32 i = 0; i < mSlots.Count(); ++i)
        if (mSlots[i].type->channelTypeId.GetId() == channelTypeHash)
            return S32(i);
    return -1;
}

S32 PeerChannelManager_Common::FindEntry(U32 slot, U32 entryHash) const noexcept
{
    // Lets a caller pass on the slot it found: -1 turned into unsigned is past the end and gives
    // -1 again.
    if (slot >= mSlots.Count())
        return -1;
    const ProtocolEntries& entries = mSlots[slot].type->entries;
    for (U32 i = 0; i < entries.Count(); ++i)
        if (entries[i].entryId.GetId() == entryHash)
            return S32(i);
    return -1;
}

// --- Peers ---------------------------------------------------------------------------------------

void PeerChannelManager_Common::OnPeerDiscovered(S32 peerId, U32 sessionStep, U32 service,
                                                 TransmissionWindow& window) noexcept
{
    // A negative id becomes a large unsigned number, so one comparison refuses both ends of the
    // range. A peer that already has a stream keeps it, with its queue and sequence numbers.
    if (U32(peerId) >= mPeers.Count() || mPeers[peerId].stream)
        return;
    ChannelLog(mLog, LOG_INFO,
               [&](Vorn::String& line)
               {
                   line << "PeerChannelManager_Common::OnSessionPeerDiscovered (SessionRefId "
                        << mSessionRefId << ")(SessionPeerId " << peerId << ")(SessionStep " << sessionStep
                        << ")(Service " << service << ")";
               });
    mSessionStep = sessionStep;
    // The session step becomes the history's minimum stamp, so a message stamped with an earlier
    // step completes with Failed when pushed.
    auto* stream = NewObject<CTransmissionHistoryMessage>(mLog, sessionStep, &mTransmissions);
    auto* receive = NewObject<ReceiveState>(*this);
    // The slot gets both objects or neither, so a discovered peer can both send and receive.
    if (!stream || !receive)
    {
        DeleteObject(stream);
        DeleteObject(receive);
        return;
    }
    stream->Init(nullptr, mThresholdListener);
    stream->SetWindow(&window);
    stream->SetPeerId(U32(peerId));
    stream->SetTransmissionThreshold(DEFAULT_THRESHOLD);
    // The stream reports queued messages to this manager, and OnMessageQueued passes them on to
    // the manager's own listener, if one is set.
    stream->SetQueuedListener(this);
    Peer& peer = mPeers[peerId];
    peer.stream = stream;
    peer.receive = receive;
    // Messages for a peer with service 0 can be queued, but SerializeContent writes nothing while
    // ready is false.
    peer.ready = service != 0;
}

void PeerChannelManager_Common::OnPeerGone(S32 peerId) noexcept
{
    if (U32(peerId) >= mPeers.Count())
        return;
    Peer& peer = mPeers[peerId];
    ReleaseReceiveState(peer);
    if (peer.stream)
    {
        // Shutdown must come before the deletion: it completes the queued messages with
        // MessageNotSent and ends the outstanding transmissions, whereas the destructor merely
        // releases the queue.
        peer.stream->Shutdown();
        DeleteObject(peer.stream);
        peer.stream = nullptr;
    }
    peer.ready = false;
}

CTransmissionHistoryMessage* PeerChannelManager_Common::GetStream(S32 peerId) const noexcept
{
    return U32(peerId) < mPeers.Count() ? mPeers[peerId].stream : nullptr;
}

bool PeerChannelManager_Common::HasReceiveState(S32 peerId) const noexcept
{
    return U32(peerId) < mPeers.Count() && mPeers[peerId].receive;
}

void PeerChannelManager_Common::ReleaseReceiveState(Peer& peer) noexcept
{
    if (!peer.receive)
        return;
    // Clearing the window releases the fragments still waiting in it through ReleaseFromWindow.
    // Those in the queue have already left the window and are released one by one below.
    peer.receive->window.Clear();
    for (ReceivedFragment* fragment : peer.receive->queue)
        ReleaseFragment(fragment);
    peer.receive->queue.FreeStorage();
    DeleteObject(peer.receive);
    // DeserializeMessage and Reassemble compare this pointer after a delivery to notice that the
    // state has ended.
    peer.receive = nullptr;
}

void PeerChannelManager_Common::ReleaseFragment(ReceivedFragment* fragment) noexcept
{
    mFragments.Release(fragment);
}

void PeerChannelManager_Common::ReleaseFromWindow(ReceivedFragment* fragment, void* owner) noexcept
{
    static_cast<PeerChannelManager_Common*>(owner)->ReleaseFragment(fragment);
}

void PeerChannelManager_Common::ClearChangedFlags() noexcept
{
    for (Peer& peer : mPeers)
        if (peer.stream && (peer.stream->GetFlags() & CTransmissionHistory::FLAG_CHANGED))
            peer.stream->ClearChangedFlag();
}

void PeerChannelManager_Common::OnMessageQueued(LogContext* ownerContext, U32 peerId) noexcept
{
    if (mQueuedListener)
        mQueuedListener->OnMessageQueued(ownerContext, peerId);
}

// --- Sending -------------------------------------------------------------------------------------

void PeerChannelManager_Common::PushUnicast(PeerChannelMessage* message) noexcept
{
    const S32 target = message->targetPeerId;
    const ProtocolEntry* entry = GetEntry(message->channelIndex, message->entryIndex);
    // The caller's reference goes to the queue (or is dropped with a refusal): a shared count
    // touched once less is a locked instruction less per message.
    MessageEntry held(message);
    // The unsigned comparison refuses negative targets as well. Since held owns the caller's
    // reference from here on, an early return drops it after the message has completed.
    if (U32(target) >= mMaxPeers || !entry)
    {
        message->Complete(EResult::Failed);
        return;
    }
    CTransmissionHistoryMessage* stream = GetStream(target);
    if (!stream)
    {
        message->Complete(EResult::TargetPeerNotPresent);
        return;
    }
    // Just ordered messages draw a sequence number. One given to an unordered message would leave
    // a gap that the receiver's window waits on, because unordered records do not pass through it.
    stream->PushMessage(std::move(held), IsOrdered(*entry, message->IsFragmented()), true);
}

void PeerChannelManager_Common::PushBroadcast(PeerChannelMessage* message) noexcept
{
    // Keeps the message alive throughout the loop, whatever the queues do with their own
    // references.
    const MessageEntry held(message);
    const ProtocolEntry* entry = GetEntry(message->channelIndex, message->entryIndex);
    if (!entry)
    {
        message->Complete(EResult::Failed);
        return;
    }
    const bool ordered = IsOrdered(*entry, message->IsFragmented());
    bool pushed = false;
    for (U32 i = 0; i < mPeers.Count(); ++i)
        if (mPeers[i].stream && S32(i) != message->excludedPeerId)
        {
            // Each queue needs its own reference. A new message queued for two peers counts 3 here
            // and 2 once held is gone. The sequence number belongs to the queue's entry, since the
            // same message may get a different one for each peer.
            message->AddRef();
            mPeers[i].stream->PushMessage(MessageEntry(message), ordered, true);
            pushed = true;
        }
    // With no peer to send to nobody else would complete the message, and a broadcast that reaches
    // no one counts as a success.
    if (!pushed)
        message->Complete(EResult::Ok);
}

U32 PeerChannelManager_Common::HeaderBits(const PeerChannelMessage& message, U16 sequence) const noexcept
{
    const ProtocolEntry* entry = GetEntry(message.channelIndex, message.entryIndex);
    // Must add up exactly the fields SerializeContent writes before the payload; the two single
    // bits are the fragmented and last marks. With index widths 3 and 2, a size of 100 bits, no
    // session time and sequence 20, the header takes 3 + 2 + 1 + 12 + 1 + 10 = 29 bits. The
    // indexes must be valid, which the push methods check through GetEntry.
    U32 bits = mChannelIndexWidth + mSlots[message.channelIndex].entryIndexWidth + 1 +
               CompressedU32Bits(message.sizeBits) + 1;
    if (entry->sessionTime)
        bits += CompressedU32Bits(message.sessionTime);
    if (IsOrdered(*entry, message.IsFragmented()))
        bits += CompressedU16Bits(sequence);
    return bits;
}

bool PeerChannelManager_Common::SerializeContent(const PackContext& context, BitStream& writer) noexcept
{
    const S32 peerId = context.sessionPeerId;
    CTransmissionHistoryMessage* stream = GetStream(peerId);
    if (!stream)
        return false;
    if (!mPeers[peerId].ready)
    {
        ChannelLog(mLog, LOG_INFO,
                   [&](Vorn::String& line)
                   {
                       line << "PeerChannelManager_Network::SerializeContent - Not ready to send reliable "
                               "transmission(SenderPeerId "
                            << peerId << ")";
                   });
        return false;
    }
    if (!stream->HasPendingData())
        return false;
    // The section opens with a 9-bit record count, so a smaller budget cannot hold even that.
    if (context.budgetBits <= 9 - 1)
    {
        ChannelLog(
            mLog, LOG_INFO,
            [&](Vorn::String& line)
            {
                line << "PeerChannelManager_Network::SerializeContent - No space for header(SenderPeerId "
                     << peerId << ")";
            });
        return false;
    }
    stream->SortMessages();
    const U32 start = writer.GetWritePosition();
    // A placeholder for the record count, which is known only after the loop. Nine bits hold at
    // most 511, so MAX_RECORDS must not exceed that.
    if (!WriteField(writer, 0, 9))
        return false;
    U32 budget = context.budgetBits - 9;
    const U32 queued = stream->GetQueuedCount();
    U32 written = 0;
    bool full = false;
    bool askedTransmission = false;
    CTransmissionMessage* transmission = nullptr;
    while (written < MAX_RECORDS && written < queued)
    {
        // Sending starts at the queue's end: with 5 queued, the indexes run 4, 3, 2 and so on.
        // Entries taken out on the way leave empty places, so the remaining indexes hold until
        // PopMessageCount.
        const U32 index = queued - 1 - written;
        const MessageEntry& held = stream->PeekMessageAt(index);
        auto& message = *static_cast<PeerChannelMessage*>(held.Get());
        // The queued fragments were written long ago and lie apart: the next one's fields and
        // first bits are fetched while this one is written.
        if (index > 0)
            if (const auto* next =
                    static_cast<const PeerChannelMessage*>(stream->PeekMessageAt(index - 1).Get()))
            {
                __builtin_prefetch(&next->channelIndex);
                __builtin_prefetch(next->bits);
                __builtin_prefetch(next->bits + 64);
            }
        const ProtocolEntry& entry = *GetEntry(message.channelIndex, message.entryIndex);
        const U32 total = HeaderBits(message, held.sequence) + message.sizeBits;
        // A record must leave at least one bit of the budget: with 100 bits left, 99 fit and 100
        // do not. The loop stops here and does not try a smaller message further on, which keeps
        // the send order.
        if (total >= budget)
        {
            full = true;
            break;
        }
        const bool reliable = entry.transport != Transport::UNRELIABLE;
        // The transmission is requested at the first reliable record that fits, so a packet of
        // unreliable records alone takes none from the pool.
        if (reliable && !askedTransmission)
        {
            askedTransmission = true;
            transmission = stream->AddTransmission(mLog, context.transmissionId);
        }
        // Without a transmission a reliable record could be neither resent nor reported.
        if (reliable && !transmission)
            break;
        budget -= total;
        const bool ordered = IsOrdered(entry, message.IsFragmented());
        // DeserializeMessage reads the fields in this same order, so the two must change together,
        // along with HeaderBits.
        WriteField(writer, message.channelIndex, mChannelIndexWidth);
        WriteField(writer, message.entryIndex, mSlots[message.channelIndex].entryIndexWidth);
        if (entry.sessionTime)
            writer.WriteCompressedU32(message.sessionTime);
        // Comes before the sequence number because the reader needs this bit to tell whether a
        // sequence number follows.
        writer.WriteBit(message.IsFragmented());
        if (ordered)
            WriteCompressedU16(writer, held.sequence);
        writer.WriteCompressedU32(message.sizeBits);
        writer.WriteBit(message.IsLast());
        writer.WriteBits(message.bits, message.sizeBits, false);
        ChannelLog(mLog, LOG_INFO,
                   [&](Vorn::String& line)
                   {
                       line << "PeerChannelManager_Network::SerializeContent (SenderPeerId " << peerId
                            << ")(GroupIndex " << message.channelIndex << ")(EventIndex "
                            << message.entryIndex << ")(SizeInBits " << message.sizeBits
                            << ")(FragmentPart 0)(FragmentCount 0)";
                   });
        // The reference moves from the queue to the transmission without touching the count, and
        // the message completes when the transmission settles.
        if (reliable)
            transmission->AddMessage(stream->TakeMessageAt(index));
        else
            // Sent once and forgotten.
            message.Complete(EResult::Ok);
        ++written;
    }
    // Removes the written places in one step, both the emptied ones and the unreliable messages,
    // whose queue references are dropped here.
    stream->PopMessageCount(mLog, written);
    if (written == 0)
    {
        // Takes the placeholder back, so a packet gets no section with zero records. The result
        // tells the caller whether messages are still waiting.
        writer.SetWritePosition(start);
        return full || stream->HasPendingData();
    }
    const U32 end = writer.GetWritePosition();
    // Goes back to fill in the real count, then returns to the end so that whatever follows does
    // not overwrite the records.
    writer.SetWritePosition(start);
    WriteField(writer, written, 9);
    writer.SetWritePosition(end);
    return full;
}

// --- Receiving -----------------------------------------------------------------------------------

bool PeerChannelManager_Common::DeserializeContent(const UnpackContext& context, BitStream& reader) noexcept
{
    // The end comes from the section's length and not from its records, so a record that cannot be
    // read does not disturb what follows the section.
    const U32 end = reader.GetReadPosition() + context.lengthBits;
    U32 count = 0;
    // A count of zero is treated as a failed read; SerializeContent leaves no such section behind.
    bool read = ReadField(reader, count, 9) && count > 0;
    bool invalid = false;
    for (U32 i = 0; read && i < count; ++i)
        if (DeserializeMessage(context.sessionPeerId, reader, invalid).HasFailed())
        {
            read = false;
            // The packet is acknowledged all the same: these records are lost, and said so.
            ChannelLog(mLog, LOG_WARNING,
                       [&](Vorn::String& line)
                       {
                           line << "PeerChannelManager_Network::DeserializeMessage - Record refused, rest of "
                                   "the section skipped (SessionRefId "
                                << mSessionRefId << ")(SenderPeerId " << context.sessionPeerId << ")(Record "
                                << i + 1 << "/" << count << ")";
                       });
        }
    // Invalid means more than an unreadable record: a sequence too far ahead, a full reassembly
    // buffer or a queue that could not grow. The peer's ordering can't be resumed after that, so
    // its receive state goes and the caller is told to drop the sender.
    if (invalid)
    {
        ChannelLog(mLog, LOG_WARNING,
                   [&](Vorn::String& line)
                   {
                       line << "PeerChannelManager_Network::DeserializeMessage - Invalid records, peer "
                               "dropped (SessionRefId "
                            << mSessionRefId << ")(SenderPeerId " << context.sessionPeerId << ")";
                   });
        if (U32(context.sessionPeerId) < mPeers.Count())
            ReleaseReceiveState(mPeers[context.sessionPeerId]);
        if (context.dropSender)
            *context.dropSender = true;
    }
    // A failed record ends the section: the rest is skipped.
    reader.SetReadPosition(end);
    return read;
}

EResult PeerChannelManager_Common::DeserializeMessage(S32 sender, BitStream& reader, bool& invalid) noexcept
{
    U32 channel = 0;
    U32 entryIndex = 0;
    // Each index is tested against its table, since a width can hold more than the count: 3 bits
    // reach 7 where 5 channels exist. The channel is tested before its slot supplies the next
    // width.
    if (!ReadField(reader, channel, mChannelIndexWidth) || channel >= mSlots.Count() ||
        !ReadField(reader, entryIndex, mSlots[channel].entryIndexWidth) ||
        entryIndex >= mSlots[channel].type->entries.Count())
        return EResult::Failed;
    const ProtocolEntry& entry = mSlots[channel].type->entries[entryIndex];
    U32 sessionTime = 0;
    bool fragmented = false;
    U16 sequence = 0;
    U32 sizeBits = 0;
    bool last = false;
    if ((entry.sessionTime && !reader.ReadCompressedU32(sessionTime)) || !reader.ReadBit(fragmented))
        return EResult::Failed;
    const bool ordered = IsOrdered(entry, fragmented);
    if ((ordered && !ReadCompressedU16(reader, sequence)) || !reader.ReadCompressedU32(sizeBits))
        return EResult::Failed;
    // A record holds one fragment at most: a larger size is refused before any payload is read.
    if (sizeBits > PeerChannelMessage::FRAGMENT_BITS || !reader.ReadBit(last))
        return EResult::Failed;
    const U32 payloadAt = reader.GetReadPosition();
    if (reader.GetUnreadBits() < sizeBits)
        return EResult::Failed;
    ChannelLog(mLog, LOG_INFO,
               [&](Vorn::String& line)
               {
                   line << "PeerChannelManager_Network::DeserializeMessage (SenderPeerId " << sender
                        << ")(TransportMode " << U32(entry.transport) << ")(ChannelIndex " << channel
                        << ")(MessageIndex " << entryIndex << ")(MessageSizeInBits " << sizeBits
                        << ")(MessageSizeInBytes " << Bytes(sizeBits)
                        << ")(MessageId 0)(FragmentPart 1)(FragmentCount 1)";
               });
    // Null for unordered records and for senders without a receive state; the ordered path below
    // then finds no room to order the record.
    ReceiveState* receive = ordered && U32(sender) < mPeers.Count() ? mPeers[sender].receive : nullptr;
    // A whole message that is next in order with nothing before it waiting (most records) is read
    // by its receiver straight from the packet, through a view that ends with its bits: no copy of
    // its bits, no fragment, no reassembly buffer.
    if (receive && !fragmented && last && receive->queue.IsEmpty() && receive->window.PassNext(sequence))
    {
        const U32 payloadEnd = payloadAt + sizeBits;
        // The reader is moved past the payload before the delivery, so the next record starts in
        // the right place however much the receiver reads. A payload of 20 bits at position 70
        // gives a view of 12 bytes that ends at bit 90.
        reader.SetReadPosition(payloadEnd);
        BitStream bits(Bytes(payloadEnd), payloadEnd, const_cast<U8*>(reader.GetData()));
        bits.SetReadPosition(payloadAt);
        const EResult delivered = Deliver(sender, channel, entryIndex, bits, sessionTime);
        // The delivery may have ended the peer's receive state; early records this one completed
        // are delivered behind it.
        if (mPeers[sender].receive != receive || receive->window.GetReadyCount() == 0)
            return delivered;
        // Records this one released are handled even when its own delivery failed, and that
        // failure is then what gets reported.
        const EResult rest = TakeReady(*receive, sender, invalid);
        return delivered.HasFailed() ? delivered : rest;
    }
    // The size check above guarantees that the payload fits this buffer.
    U8 payload[PeerChannelMessage::FRAGMENT_BYTES];
    if (!reader.ReadBits(payload, sizeBits, false))
        return EResult::Failed;
    if (!ordered)
        return Deliver(sender, channel, entryIndex, payload, sizeBits, sessionTime);

    ReceivedFragment* fragment = receive ? mFragments.Acquire() : nullptr;
    if (!fragment)
    {
        ChannelLog(mLog, LOG_WARNING,
                   [&](Vorn::String& line)
                   {
                       line << "PeerChannelManager_Network::DeserializeMessage - No room to order the record"
                            << (fragmented ? ", fragment dropped" : ", delivered out of order")
                            << " (SessionRefId " << mSessionRefId << ")(SenderPeerId " << sender
                            << ")(ChannelIndex " << channel << ")(MessageIndex " << entryIndex << ")";
                   });
        // A whole record is still of use out of order, while a lone fragment is not. Either way
        // Failed ends the section in DeserializeContent.
        if (!fragmented)
            Deliver(sender, channel, entryIndex, payload, sizeBits, sessionTime);
        return EResult::Failed;
    }
    fragment->flags =
        U8((last ? ReceivedFragment::FLAG_LAST : 0) | (fragmented ? ReceivedFragment::FLAG_FRAGMENTED : 0));
    fragment->channelIndex = channel;
    fragment->entryIndex = entryIndex;
    fragment->sizeBits = sizeBits;
    fragment->sessionTime = sessionTime;
    fragment->senderPeerId = sender;
    std::memcpy(fragment->payload, payload, Bytes(sizeBits));
    // A fragment the window accepts belongs to the window until Take hands it out; in the two
    // refused cases it is still held here and must be released.
    switch (receive->window.Push(sequence, fragment))
    {
        case ReceiveWindow<ReceivedFragment*>::BEHIND:
            // Handed out before: a copy that came round again.
            ReleaseFragment(fragment);
            return EResult::Ok;
        case ReceiveWindow<ReceivedFragment*>::TOO_FAR_AHEAD:
            ReleaseFragment(fragment);
            // Unlike a failed record, this ends the peer's receive state and asks for the sender
            // to be dropped.
            invalid = true;
            return EResult::Failed;
        default:
            break;
    }
    return TakeReady(*receive, sender, invalid);
}

EResult PeerChannelManager_Common::TakeReady(ReceiveState& receive, S32 sender, bool& invalid) noexcept
{
    for (ReceivedFragment* ready = nullptr; receive.window.Take(ready);)
    {
        if (!receive.queue.PushBack(ready))
        {
            // Taken from the window but not in the queue, the fragment has no other holder left to
            // release it.
            ReleaseFragment(ready);
            invalid = true;
            return EResult::Failed;
        }
        receive.queuedBytes += Bytes(ready->sizeBits);
    }
    // Limits what a peer can pile up without finishing a message, and keeps the joined bits within
    // the scratch buffer. Bytes are rounded up per fragment, so the sum is never too low: three
    // fragments of 9 bits count 6 bytes and join into 27 bits, or 4 bytes.
    if (receive.queuedBytes > REASSEMBLY_BYTES)
    {
        invalid = true;
        return EResult::Failed;
    }
    return Reassemble(sender, invalid);
}

U8* PeerChannelManager_Common::Scratch() noexcept
{
    // Allocated at the first reassembly and then kept for all peers, so what it holds lasts just
    // until the next message is joined.
    if (mScratch.Count() < REASSEMBLY_BYTES && !mScratch.Resize(REASSEMBLY_BYTES))
        return nullptr;
    return mScratch.Data();
}

EResult PeerChannelManager_Common::Reassemble(S32 sender, bool& invalid) noexcept
{
    ReceiveState& receive = *mPeers[sender].receive;
    Vorn::Vector<ReceivedFragment*>& queue = receive.queue;
    S32 lastComplete = -1;
    // Searches from the back for the last fragment that ends a message. If the second and fourth
    // of five fragments carry the mark, two messages are delivered and the fifth fragment waits
    // for the rest of its message.
    for (S32 i = S32(queue.Count()) - 1; i >= 0 && lastComplete < 0; --i)
        if (queue[i]->flags & ReceivedFragment::FLAG_LAST)
            lastComplete = i;
    if (lastComplete < 0)
        return EResult::Ok;
    U8* scratch = Scratch();
    if (!scratch)
        return EResult::Failed;
    BitStream joined(REASSEMBLY_BYTES, scratch);
    EResult result = EResult::Ok;
    U32 taken = 0;
    // A failed delivery stops the loop after the message's last fragment has been counted as
    // taken, so that message is not tried again; complete messages behind it stay queued.
    for (S32 i = 0; i <= lastComplete && result.GetCode() >= 1; ++i)
    {
        ReceivedFragment* fragment = queue[i];
        // Never past the buffer (the queue's byte count keeps it so).
        if (!joined.WriteBits(fragment->payload, fragment->sizeBits, false))
        {
            invalid = true;
            return EResult::Failed;
        }
        if (fragment->flags & ReceivedFragment::FLAG_LAST)
        {
            // The message is described by its last fragment's channel, entry and session time; the
            // earlier fragments add just their bits.
            result = Deliver(sender, fragment->channelIndex, fragment->entryIndex, scratch,
                             joined.GetWritePosition(), fragment->sessionTime);
            // The next message is joined from the start of the same buffer.
            joined.SetWritePosition(0);
        }
        receive.queuedBytes -= Bytes(fragment->sizeBits);
        ReleaseFragment(fragment);
        ++taken;
    }
    // The delivery may have ended the peer's receive state.
    if (mPeers[sender].receive == &receive)
        queue.Erase(queue.begin(), queue.begin() + taken);
    return result;
}

const PeerChannelManager_Common::Prototype*
PeerChannelManager_Common::GetPrototype(U32 channel, U32 entry, const ProtocolEntry& record) noexcept
{
    // Also catches the emptied mFirstPrototype the constructor leaves when there was no room for
    // the prototypes.
    if (channel >= mFirstPrototype.Count() || mFirstPrototype[channel] + entry >= mPrototypes.Count())
        return nullptr;
    Prototype& prototype = mPrototypes[mFirstPrototype[channel] + entry];
    if (prototype.made)
        return &prototype;
    // Made at the first message of its kind. If this fails nothing is stored, so the next such
    // message tries again.
    ObjectFactory* factory = mFactory ? mFactory : ObjectFactory::GetCurrent();
    TypedObject* made = factory ? factory->Create(record.messageTypeId.GetId()) : nullptr;
    if (!made)
        return nullptr;
    DataClassCopies::CopyFunction copy = nullptr;
    DataClassCopies::DeleteFunction destroy = nullptr;
    // A prototype is of use only as a data container with known copy and delete functions;
    // anything else goes straight back to its factory.
    if (!IsA<DataContainer>(*made) ||
        !DataClassCopies::Find(static_cast<DataContainer&>(*made), copy, destroy))
    {
        factory->Destroy(made);
        return nullptr;
    }
    // The factory is stored with the object because the current one may be another by the time the
    // destructor runs. The array is sized once in the constructor, so the returned pointer stays
    // valid.
    prototype = {static_cast<DataContainer*>(made), factory, copy, destroy};
    return &prototype;
}

EResult PeerChannelManager_Common::Deliver(S32 sender, U32 channel, U32 entryIndex, const U8* bits,
                                           U32 sizeBits, U32 sessionTime) noexcept
{
    // The stream ends at the message's own size, not at the end of the buffer, which for the
    // scratch buffer may hold bits of an earlier message behind it.
    BitStream reader(Bytes(sizeBits), sizeBits, const_cast<U8*>(bits));
    return Deliver(sender, channel, entryIndex, reader, sessionTime);
}

EResult PeerChannelManager_Common::Deliver(S32 sender, U32 channel, U32 entryIndex, BitStream& reader,
                                           U32 sessionTime) noexcept
{
    const ProtocolEntry* entry = GetEntry(channel, entryIndex);
    const Prototype* prototype = entry ? GetPrototype(channel, entryIndex, *entry) : nullptr;
    if (!prototype)
        return EResult::Failed;
    OwnedDataContainer message;
    // The record is read into a fresh copy, so the prototype stays as it was made and no field
    // value carries over from one message to the next.
    message.Adopt(prototype->copy(*prototype->made), prototype->copy, prototype->destroy);
    if (message.IsEmpty())
        return EResult::Failed;
    // Without a receiver the message is dropped with Ok whether or not it could be read, so the
    // rest of the section is still processed. With one, unreadable content gives Failed.
    if (DeserializeDataContainer(*message.Get(), reader).HasFailed() || !mReceiver)
    {
        message.Reset();
        if (mReceiver)
            return EResult::Failed;
        ChannelLog(
            mLog, LOG_WARNING,
            [&](Vorn::String& line)
            {
                line << "PeerChannelManager_Network::DeserializeMessage - No receiver, message dropped "
                        "(SessionRefId "
                     << mSessionRefId << ")(SenderPeerId " << sender << ")(ChannelIndex " << channel
                     << ")(MessageIndex " << entryIndex << ")";
            });
        return EResult::Ok;
    }
    // The receiver may end the sender's receive state during this call, so nothing of the peer is
    // used after it here.
    const EResult result = mReceiver->OnPeerChannelMessage(sender, channel, entryIndex, message, sessionTime);
    return result;
}
} // namespace nimbral::sonvel
