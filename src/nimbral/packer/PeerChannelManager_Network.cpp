/*
 * Turns send requests into queued message fragments, and turns received messages and transmission
 * thresholds into events for the application's handlers. A send looks up the channel and protocol
 * entry, writes the message to a scratch buffer, cuts it into fragments and pushes these to the
 * shared part's queues. In the other direction a received message is posted as an event to the
 * handler stored in the channel's slot. SetCommon must come first: without a shared part, sends
 * and handler changes are refused.
 */
#include "nimbral/packer/PeerChannelManager_Network.hpp"

#include "nimbral/core/CoreImpl.hpp"
#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/sonvel/engine/SystemTime.hpp"
#include "nimbral/sonvel/events/PeerChannel.hpp"
#include "nimbral/stream/BitStream.hpp"

namespace nimbral::sonvel
{
namespace
{
template <class Build>
void ChannelLog(LogContext* log, Build build) noexcept
{
    WriteLogLine(log, LogChannel(LOG_PEERCHANNEL), LOG_INFO, build);
}

// An id may have no text; the empty string keeps a null pointer out of the log and error streams.
const char* Text(const NameId& id) noexcept
{
    return id.GetText() ? id.GetText() : "";
}
} // namespace

PeerChannelManager_Network::PeerChannelManager_Network(S32 sessionRefId, CoreImpl* core,
                                                       LogContext* log) noexcept
    : mSessionRefId(sessionRefId), mCore(core), mLog(log)
{
}

// Detaching comes first so that the shared part is not left with a receiver and listeners that no
// longer exist, as the main half may outlive this one.
PeerChannelManager_Network::~PeerChannelManager_Network()
{
    SetCommon(nullptr);
    mScratch.FreeStorage();
}

// Attaches this half to a shared part in three roles at once: receiver, threshold listener and
// queued listener. Null only detaches. Both halves' destructors come here, so either half may be
// destroyed first.
void PeerChannelManager_Network::SetCommon(PeerChannelManager_Common* common) noexcept
{
    // The old part is cleared only while this object is still its receiver. If another half has
    // taken over since, its three roles are left as they are.
    if (mCommon && mCommon->GetReceiver() == this)
    {
        mCommon->SetReceiver(nullptr);
        mCommon->SetThresholdListener(nullptr);
        mCommon->SetQueuedListener(nullptr);
    }
    mCommon = common;
    if (mCommon)
    {
        mCommon->SetReceiver(this);
        mCommon->SetThresholdListener(this);
        mCommon->SetQueuedListener(this);
    }
}

EResult PeerChannelManager_Network::NetInvoke(Event& event) noexcept
{
    namespace in = peerChannel::inEvent;
    const auto log = [&](const char* kind)
    {
        WriteLogLine(mLog, LogChannel(LOG_NETINVOKE), LOG_INFO,
                     [&](Vorn::String& line)
                     {
                         line << "PeerChannelManager_Network::NetInvoke - netEvent.IsA<peerChannel::inEvent::"
                              << kind << "> (Event " << event.GetType().GetName() << ")";
                     });
    };
    if (IsA<in::SendPeerBroadcastExclude>(event) || IsA<in::SendPeerBroadcast>(event) ||
        IsA<in::SendPeerUnicast>(event))
    {
        // The meaning of send.peer depends on the event: the peer to leave out for
        // SendPeerBroadcastExclude, the target for SendPeerUnicast. A plain broadcast does not
        // read it and passes -1, so that no peer is excluded.
        auto& send = static_cast<in::Send&>(event);
        // The pointer is borrowed from the event. The fragments hold copied bits, not the message,
        // so the event keeps its container after the send.
        DataContainer* message = send.container.Get();
        EResult result(EResult::Failed);
        if (!message)
            result.ErrorFeed() << "The request holds no message";
        else if (IsA<in::SendPeerBroadcastExclude>(event))
        {
            log("SendPeerBroadcastExclude");
            result = SendPeerBroadcast(send.peer, send.channelTypeId, send.protocolEntryId, *message);
        }
        else if (IsA<in::SendPeerBroadcast>(event))
        {
            log("SendPeerBroadcast");
            result = SendPeerBroadcast(-1, send.channelTypeId, send.protocolEntryId, *message);
        }
        else
        {
            log("SendPeerUnicast");
            result = SendPeerUnicast(send.peer, send.channelTypeId, send.protocolEntryId, *message);
        }
        LogRefusedSend(mLog, event, result);
        return result;
    }
    if (IsA<in::AddChannelHandler>(event))
    {
        log("AddChannelHandler");
        const auto& add = static_cast<const in::AddChannelHandler&>(event);
        return AddChannelHandler(add.channelTypeId, add.handlerRefId);
    }
    if (IsA<in::RemoveChannelHandler>(event))
    {
        log("RemoveChannelHandler");
        return RemoveChannelHandler(static_cast<const in::RemoveChannelHandler&>(event).channelTypeId);
    }
    WriteLogLine(mLog, LogChannel(LOG_NETINVOKE), LOG_INFO,
                 [&](Vorn::String& line)
                 {
                     line << "PeerChannelManager_Network::NetInvoke - Not Implemented (Event "
                          << event.GetType().GetName() << ")";
                 });
    // Reached by event types that none of the tests above matched, so a new request type needs its
    // own branch here as well as in the senders.
    return EResult::NotImplemented;
}

// The changed flags are cleared only if data was queued since the last update. The mark is lowered
// even without a shared part, so an old mark does not carry over to a part attached later.
EResult PeerChannelManager_Network::Update() noexcept
{
    if (mDataQueued && mCommon)
        mCommon->ClearChangedFlags();
    mDataQueued = false;
    return EResult::Ok;
}

EResult PeerChannelManager_Network::AddChannelHandler(const NameId& channelTypeId, S32 handler) noexcept
{
    if (handler == -1 || !mCommon)
        return EResult::Failed;
    const S32 slot = mCommon->FindSlot(channelTypeId.GetId());
    ChannelLog(mLog,
               [&](Vorn::String& line)
               {
                   line << "PeerChannelManager_Network::AddChannelHandler (ChannelTypeId "
                        << channelTypeId.GetId() << ")(ChannelIndex " << slot << ")";
               });
    // A slot holds one handler, with -1 for none. An occupied slot is refused rather than
    // overwritten, so replacing a handler takes a remove and then an add. The main half relies on
    // this refusal to release its surplus registration.
    if (slot < 0 || mCommon->GetSlot(U32(slot)).networkHandler != -1)
        return EResult::Failed;
    mCommon->GetSlot(U32(slot)).networkHandler = handler;
    return EResult::Ok;
}

EResult PeerChannelManager_Network::RemoveChannelHandler(const NameId& channelTypeId) noexcept
{
    if (!mCommon)
        return EResult::Failed;
    const S32 slot = mCommon->FindSlot(channelTypeId.GetId());
    ChannelLog(mLog,
               [&](Vorn::String& line)
               {
                   line << "PeerChannelManager_Network::RemoveChannelHandler (ChannelTypeId "
                        << channelTypeId.GetId() << ")(ChannelIndex " << slot << ")";
               });
    // Removing from an empty slot fails, so of two removals in a row the second gets Failed.
    if (slot < 0 || mCommon->GetSlot(U32(slot)).networkHandler == -1)
        return EResult::Failed;
    mCommon->GetSlot(U32(slot)).networkHandler = -1;
    return EResult::Ok;
}

EResult PeerChannelManager_Network::SendPeerUnicast(S32 target, const NameId& channelTypeId,
                                                    const NameId& entryId, DataContainer& message,
                                                    Vorn::Vector<MessageEntry>* made) noexcept
{
    ChannelLog(mLog,
               [&](Vorn::String& line)
               {
                   line << "PeerChannelManager_Network::SendPeerUnicast (PeerId " << target
                        << ")(ChannelTypeId " << Text(channelTypeId) << ")(ProtocolEntry " << Text(entryId)
                        << ")";
               });
    U32 slot = 0;
    U32 entry = 0;
    const EResult found = FindSendEntry(channelTypeId, entryId, EntryKind::PEER_UNICAST, slot, entry);
    if (found.HasFailed())
        return found;
    // A target with no exclusion marks the unicast; the broadcast below passes -1 as the target
    // and may name an excluded peer instead.
    return SendPeerMessage(slot, entry, message, target, -1, made);
}

EResult PeerChannelManager_Network::SendPeerBroadcast(S32 excluded, const NameId& channelTypeId,
                                                      const NameId& entryId, DataContainer& message,
                                                      Vorn::Vector<MessageEntry>* made) noexcept
{
    ChannelLog(mLog,
               [&](Vorn::String& line)
               {
                   line << "PeerChannelManager_Network::SendPeerBroadcast (ChannelTypeId "
                        << Text(channelTypeId) << ")(ProtocolEntry " << Text(entryId) << ")";
               });
    U32 slot = 0;
    U32 entry = 0;
    const EResult found = FindSendEntry(channelTypeId, entryId, EntryKind::PEER_BROADCAST, slot, entry);
    if (found.HasFailed())
        return found;
    return SendPeerMessage(slot, entry, message, -1, excluded, made);
}

// Turns the two ids into indexes and checks that the entry is of the kind the caller sends. The
// outputs are written only on success; on failure the result's error text names the first check
// that failed.
EResult PeerChannelManager_Network::FindSendEntry(const NameId& channelTypeId, const NameId& entryId,
                                                  U32 kind, U32& slot, U32& entry) const noexcept
{
    EResult refused(EResult::Failed);
    const S32 foundSlot = mCommon ? mCommon->FindSlot(channelTypeId.GetId()) : -1;
    // The entry is looked up only in a slot that was found, since the -1 of a failed search would
    // become a huge index as U32.
    const S32 foundEntry = foundSlot >= 0 ? mCommon->FindEntry(U32(foundSlot), entryId.GetId()) : -1;
    // The order of the tests matters: the last one dereferences the shared part and the entry,
    // which is valid only after the earlier ones have ruled out a missing part, slot or entry.
    if (!mCommon)
        refused.ErrorFeed() << "The session has no peer channels";
    else if (foundSlot < 0)
        refused.ErrorFeed() << "No channel type " << Text(channelTypeId) << " is registered";
    else if (foundEntry < 0)
        refused.ErrorFeed() << "The channel type has no protocol entry " << Text(entryId);
    else if (mCommon->GetEntry(U32(foundSlot), U32(foundEntry))->kind != kind)
        refused.ErrorFeed() << "The protocol entry is not a " << EntryKind::NameOf(kind) << " entry";
    else
    {
        slot = U32(foundSlot);
        entry = U32(foundEntry);
        return EResult::Ok;
    }
    return refused;
}

// Needs a shared part and valid indexes, which FindSendEntry has established for both callers. The
// message is written whole, then cut up, so size limits are checked before a fragment is queued.
EResult PeerChannelManager_Network::SendPeerMessage(U32 channel, U32 entryIndex, DataContainer& message,
                                                    S32 target, S32 excluded,
                                                    Vorn::Vector<MessageEntry>* made) noexcept
{
    const ProtocolEntry& entry = *mCommon->GetEntry(channel, entryIndex);
    ChannelLog(mLog,
               [&](Vorn::String& line)
               {
                   line << "PeerChannelManager_Network::SendPeerMessage (ChannelTypeId "
                        << Text(entry.protocolId) << ")(ChannelIndex " << channel << ")(ProtocolEntry "
                        << Text(entry.entryId) << ")(LocalPeerId " << mCommon->GetLocalPeerId()
                        << ")(TargetPeerId " << target << ")(ExcludePeerId " << excluded << ")";
               });
    // Picks the success answer in advance: OkAsync for a unicast, Ok for a broadcast. Another kind
    // of entry is refused here, before memory is used.
    const EResult answer = entry.kind == EntryKind::PEER_UNICAST     ? EResult(EResult::OkAsync)
                           : entry.kind == EntryKind::PEER_BROADCAST ? EResult(EResult::Ok)
                                                                     : EResult(EResult::Failed);
    if (answer.HasFailed())
        return answer;
    EResult refused(EResult::Failed);
    // The buffer grows to its full size on the first send and is reused by later ones, so it
    // allocates once. Its contents last only until the next send, which is why each fragment
    // copies its share.
    if (mScratch.Count() < PeerChannelManager_Common::REASSEMBLY_BYTES &&
        !mScratch.Resize(PeerChannelManager_Common::REASSEMBLY_BYTES))
    {
        refused.ErrorFeed() << "No memory to write the message";
        return refused;
    }
    // The stream's capacity sets the largest message that can be sent, whatever the transport.
    BitStream stream(PeerChannelManager_Common::REASSEMBLY_BYTES, mScratch.Data());
    if (SerializeDataContainer(message, stream).HasFailed())
    {
        refused.ErrorFeed() << "The message could not be written (at most "
                            << PeerChannelManager_Common::REASSEMBLY_BYTES << " bytes)";
        return refused;
    }
    const U32 sizeBits = stream.GetWritePosition();
    // Rounds up to whole bytes: 13 bits give (13 + 7) / 8 = 2 bytes.
    const U32 bytes = (sizeBits + 7) / 8;
    // Rounds up again, to whole fragments. With the 2048 bits named below as one fragment, that is
    // 256 bytes: a message of 5000 bits takes 625 bytes, and (625 + 255) / 256 gives 3 fragments.
    U32 fragments = (bytes + PeerChannelMessage::FRAGMENT_BYTES - 1) / PeerChannelMessage::FRAGMENT_BYTES;
    // A message that writes no bits still travels as one empty fragment, so the receiver can learn
    // of it.
    fragments = fragments ? fragments : 1;
    ChannelLog(mLog,
               [&](Vorn::String& line)
               {
                   line << "PeerChannelManager_Network::SendPeerMessage (MessageSizeInBits " << sizeBits
                        << ")(MessageSizeInBytes " << bytes << ")(FragmentCount " << fragments << ")";
               });
    // Only a message that fits in one fragment may go unreliably, since losing one piece would
    // make the others useless.
    if (entry.transport == Transport::UNRELIABLE && fragments > 1)
    {
        refused.ErrorFeed() << "An unreliable message holds at most 2048 bits";
        return refused;
    }
    // Read once before the loop, so that all fragments of a message carry the same time. Entries
    // that do not ask for a time carry 0.
    const U32 sessionTime = entry.sessionTime ? GetSessionTime() : 0;
    U32 remaining = sizeBits;
    for (U32 i = 0; i < fragments; ++i)
    {
        auto* fragment = NewObject<PeerChannelMessage>();
        if (!fragment)
        {
            refused.ErrorFeed() << "No memory for fragment " << i + 1 << " of " << fragments;
            return refused;
        }
        fragment->log = mLog;
        fragment->sessionRefId = mSessionRefId;
        fragment->channelTypeId = entry.protocolId;
        fragment->protocolEntryId = entry.entryId;
        fragment->messageTypeId = entry.messageTypeId;
        fragment->channelIndex = channel;
        fragment->entryIndex = entryIndex;
        fragment->transport = entry.transport;
        fragment->hasSessionTime = entry.sessionTime;
        fragment->sessionTime = sessionTime;
        fragment->localPeerId = mCommon->GetLocalPeerId();
        fragment->targetPeerId = target;
        fragment->excludedPeerId = excluded;
        fragment->stamp = mCommon->GetSessionStep();
        // Every fragment but the last is full. The 5000-bit message gives 2048, 2048 and 904 bits,
        // the last one filling 113 bytes.
        fragment->sizeBits =
            remaining < PeerChannelMessage::FRAGMENT_BITS ? remaining : PeerChannelMessage::FRAGMENT_BITS;
        fragment->size = (fragment->sizeBits + 7) / 8;
        // The offset is exact because the fragments before this one are full: the third piece of
        // the 625 bytes starts at 512 and copies the remaining 113.
        std::memcpy(fragment->bits, mScratch.Data() + i * PeerChannelMessage::FRAGMENT_BYTES, fragment->size);
        // A message in one piece is marked as last but not as fragmented; in a longer one all
        // pieces are marked fragmented and only the final one as last.
        if (i + 1 == fragments)
            fragment->flags |= PeerChannelMessage::FLAG_LAST;
        if (fragments > 1)
            fragment->flags |= PeerChannelMessage::FLAG_FRAGMENTED;
        remaining -= fragment->sizeBits;
        // A caller that asked for the list gets a reference of its own. It is taken before the
        // push, because after it the first reference belongs to the queue.
        if (made)
        {
            fragment->AddRef();
            made->PushBack(MessageEntry(fragment));
        }
        // The queues take over this reference.
        if (entry.kind == EntryKind::PEER_UNICAST)
            mCommon->PushUnicast(fragment);
        else
            mCommon->PushBroadcast(fragment);
    }
    return answer;
}

// Hands one complete received message to the channel's handler. The message is used up on every
// path: released if it cannot be delivered, otherwise moved into the event.
EResult PeerChannelManager_Network::OnPeerChannelMessage(S32 senderPeerId, U32 channelIndex, U32 entryIndex,
                                                         OwnedDataContainer& message,
                                                         U32 sessionTime) noexcept
{
    PeerChannelManager_Common::Slot& slot = mCommon->GetSlot(channelIndex);
    const ProtocolEntry& entry = *mCommon->GetEntry(channelIndex, entryIndex);
    const auto release = [&] { message.Reset(); };
    // A channel without a handler is no error: the message is dropped and the answer is Ok.
    if (slot.networkHandler == -1)
    {
        ChannelLog(mLog,
                   [&](Vorn::String& line)
                   {
                       line << "PeerChannelManager_Network::DeserializeMessage - Channel HandlerRefId is "
                               "invalid.(Sender PeerId "
                            << senderPeerId << ")(Channel index " << channelIndex << ")(Message index "
                            << entryIndex << ")";
                   });
        release();
        return EResult::Ok;
    }
    ChannelLog(mLog,
               [&](Vorn::String& line)
               {
                   line << "PeerChannelManager_Network::DeserializeMessage(Sender PeerId " << senderPeerId
                        << ")(Channel index " << channelIndex << ")(Message index " << entryIndex << ")";
               });
    // An entry that is not a unicast is reported as a broadcast.
    peerChannel::outEvent::Message* event = nullptr;
    if (entry.kind == EntryKind::PEER_UNICAST)
        event = NewObject<peerChannel::outEvent::PeerUnicast>();
    else
        event = NewObject<peerChannel::outEvent::PeerBroadcast>();
    if (!event)
    {
        release();
        return EResult::Failed;
    }
    // The event takes the message itself: it is a copy of its own class already.
    event->Init(mCore, mSessionRefId, senderPeerId, entry.protocolId, entry.entryId, sessionTime,
                {entry.protocolId.GetId(), entry.entryId.GetId()}, nullptr);
    // The container is moved after Init, which is given null for the message, so the data is not
    // copied a second time.
    event->container.Take(message);
    PostEvent(event, slot.networkHandler);
    return EResult::Ok;
}

EResult PeerChannelManager_Network::OnThresholdRaise(LogContext*, U32 peerId) noexcept
{
    return PostThreshold(true, peerId);
}

EResult PeerChannelManager_Network::OnThresholdClear(LogContext*, U32 peerId) noexcept
{
    return PostThreshold(false, peerId);
}

// Answers Ok in each case, also with no handler set or no memory for the event, so a lost notice
// does not show up as a failure in the code that reports the threshold.
EResult PeerChannelManager_Network::PostThreshold(bool raise, U32 peerId) noexcept
{
    if (mThresholdHandler == -1)
        return EResult::Ok;
    namespace out = peerChannel::outEvent;
    // The cast gives both branches of the conditional a common pointer type; without it the two
    // event classes would not combine.
    out::PeerNotice* event =
        raise ? static_cast<out::PeerNotice*>(NewObject<out::MessageTransmissionThresholdRaise>())
              : NewObject<out::MessageTransmissionThresholdClear>();
    if (event)
    {
        event->Init(mCore, mSessionRefId, S32(peerId));
        PostEvent(event, mThresholdHandler);
    }
    return EResult::Ok;
}

// A failed query gives 0, the same value that entries without a session time send, so the
// fragment's hasSessionTime flag is what tells whether a time was asked for.
U32 PeerChannelManager_Network::GetSessionTime() const noexcept
{
    U32 time = 0;
    return time::inFunc::GetSessionTimeInMs(U32(mSessionRefId), time).HasFailed() ? 0 : time;
}

// Takes the event over from the caller, who must not use it after this call.
EResult PeerChannelManager_Network::PostEvent(Event* event, S32 target) noexcept
{
    // Without a core there is nobody to pass the event to, so it is destroyed here, along with
    // what it holds, rather than leaked.
    if (!mCore)
    {
        Event::Destroy(event);
        return EResult::Failed;
    }
    // Ownership and sender are set before Invoke, because the event may already be handled and
    // gone when that call returns.
    event->SetCallerOwned(false);
    event->SetSender(mCore);
    return mCore->Invoke(event, target);
}
} // namespace nimbral::sonvel
