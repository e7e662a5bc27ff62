/*
 * Carries voice messages between the engines and the network stream. Outgoing, QueueVoiceMessage
 * copies a bit stream into pooled packets on a locked newest-first list; Update moves that list
 * into the network side's pending list, grouped by target, where messages expire or are packed by
 * SerializeContent. Incoming, DeserializeContent rebuilds a message from its block and Deliver
 * gives it to the first engine. A message has one owner at a time and ends by going back to the
 * pool with its packets. The outgoing and engine lists have a lock each; the pending list has
 * none, so calls that touch it must not overlap.
 */
#include "nimbral/voice/VoicePacketHandler.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/events/Event.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/services/StatsManager.hpp"
#include "nimbral/stream/BitStream.hpp"

#include <cstring>

namespace nimbral::sonvel::voice
{
namespace
{
// The log context doubles as the clock. Without one every time is 0, so ages are 0 too and no
// message expires.
U32 NowMs(LogContext* log) noexcept
{
    return log ? log->GetClockMilliseconds() : 0;
}

template <class Build>
void LogVoice(LogContext* log, S32 level, Build build) noexcept
{
    WriteLogLine(log, LogChannel(LOG_VOICE), level, build);
}
} // namespace

// A message owns the packets added to it, so whoever releases the message need not release them
// one by one.
VoicePeerMessage::~VoicePeerMessage()
{
    for (VoicePacket* packet : mPackets)
        mPools->ReleasePacket(packet);
}

// On false the packet still belongs to the caller, who must release it. The size counts a full
// packet each time, whatever packet->size says.
bool VoicePeerMessage::AddPacket(VoicePacket* packet) noexcept
{
    if (!mPackets.PushBack(packet))
        return false;
    mSize += VoicePacket::BYTES;
    return true;
}

VoicePools::VoicePools(LogContext* log) noexcept
    : mLog(log), mPacketInfo(PACKET_WARNING, "VoicePacket"), mMessages("VoicePeerMessage", MESSAGE_GROWTH, Vorn::ObjectPool::NO_LIMIT, 0.0f),
      mPackets("VoicePacket", PACKET_GROWTH, Vorn::ObjectPool::NO_LIMIT, 0.0f)
{
}

VoicePeerMessage* VoicePools::AcquireMessage() noexcept
{
    return mMessages.Acquire(this);
}

void VoicePools::ReleaseMessage(VoicePeerMessage* message) noexcept
{
    mMessages.Release(message);
}

VoicePacket* VoicePools::AcquirePacket() noexcept
{
    VoicePacket* packet = mPackets.Acquire();
    if (packet)
        mPacketInfo.CheckThreshold(mLog, mPackets.GetInUseCount());
    return packet;
}

void VoicePools::ReleasePacket(VoicePacket* packet) noexcept
{
    mPackets.Release(packet);
}

// Frees what TakeOutgoing never fetched. No lock is taken, so no other thread may still be using
// the handler.
VoicePacketHandler::~VoicePacketHandler()
{
    VoicePeerMessage* message = mOutgoing;
    while (message)
    {
        VoicePeerMessage* next = message->next;
        mPools.ReleaseMessage(message);
        message = next;
    }
}

void VoicePacketHandler::RegisterEngine(VoiceMessageSink* engine, U32 packetBytes) noexcept
{
    if (!engine)
        return;
    {
        // An engine already known returns from this block with the packet size unchanged. The two
        // locks are taken one after the other, never together.
        std::lock_guard lock(mEnginesLock);
        for (VoiceMessageSink* known : mEngines)
            if (known == engine)
                return;
        if (!mEngines.PushBack(engine))
            return;
        mReleased = false;
    }
    std::lock_guard lock(mOutgoingLock);
    // While this is 0 QueueVoiceMessage drops everything; with several engines the last one newly
    // registered decides.
    mPacketBytes = packetBytes;
}

void VoicePacketHandler::UnregisterEngine(VoiceMessageSink* engine) noexcept
{
    std::lock_guard lock(mEnginesLock);
    for (U32 i = 0; i < mEngines.Count(); ++i)
        if (mEngines[i] == engine)
        {
            mEngines.EraseAt(i);
            // Set only when the last engine leaves, so an empty engine list alone does not mean
            // released; registering an engine clears it again.
            if (mEngines.Count() == 0)
                mReleased = true;
            return;
        }
}

bool VoicePacketHandler::HasEngines() const noexcept
{
    std::lock_guard lock(mEnginesLock);
    return !mEngines.IsEmpty();
}

bool VoicePacketHandler::IsReleased() const noexcept
{
    std::lock_guard lock(mEnginesLock);
    return mReleased;
}

// Copies the stream, so the caller keeps its buffer. The outgoing lock is held throughout, and
// after the call at most OUTGOING_LIMIT messages wait.
void VoicePacketHandler::QueueVoiceMessage(S32 source, S32 target, U64 platformId, const BitStream& packets) noexcept
{
    std::lock_guard lock(mOutgoingLock);
    if (mPacketBytes == 0)
        return;
    VoicePeerMessage* message = mPools.AcquireMessage();
    if (!message)
        return;
    message->SetSource(source);
    message->SetTarget(target);
    message->SetPlatformId(platformId);
    // Whole packets only: a trailing part of one is not sent.
    const U32 bytes = (packets.GetWritePosition() + 7) / 8;
    const U32 count = bytes / VoicePacket::BYTES;
    const U8* data = packets.GetData();
    for (U32 i = 0; i < count && data; ++i)
    {
        VoicePacket* packet = mPools.AcquirePacket();
        if (!packet)
        {
            LogVoice(mLog, LOG_INFO, [](Vorn::String& line)
                     { line << "VoicePacket pool is full, dropping rest of transmitting voice stream."; });
            // Only this stream is cut short: the packets already added are still queued below.
            break;
        }
        std::memcpy(packet->data, data + i * VoicePacket::BYTES, VoicePacket::BYTES);
        packet->size = U8(VoicePacket::BYTES);
        if (!message->AddPacket(packet))
        {
            mPools.ReleasePacket(packet);
            break;
        }
    }
    // Expiry is measured from here, the moment of queueing, and not from when the network side
    // picks the message up.
    message->SetTimestamp(NowMs(mLog));
    message->next = mOutgoing;
    mOutgoing = message;
    if (++mOutgoingCount <= OUTGOING_LIMIT)
        return;
    LogVoice(mLog, LOG_INFO,
             [](Vorn::String& line)
             {
                 line << "Popping older voice messages from main thread (" << OUTGOING_LIMIT
                      << ") possible messages at max";
             });
    // The oldest is the last of the newest-first list.
    VoicePeerMessage** link = &mOutgoing;
    // The loop stops at the link that points to the last message, so that the list can be cut
    // there after the release.
    while ((*link)->next)
        link = &(*link)->next;
    mPools.ReleaseMessage(*link);
    *link = nullptr;
    --mOutgoingCount;
}

// Reading resets the count, so each unsent message is reported once and a second reader gets 0.
U32 VoicePacketHandler::TakeNotSentCount() noexcept
{
    std::lock_guard lock(mOutgoingLock);
    const U32 count = mNotSent;
    mNotSent = 0;
    return count;
}

U32 VoicePacketHandler::GetOutgoingCount() const noexcept
{
    std::lock_guard lock(mOutgoingLock);
    return mOutgoingCount;
}

// The caller takes over the whole list, newest first, and must file or release every message in
// it.
VoicePeerMessage* VoicePacketHandler::TakeOutgoing() noexcept
{
    std::lock_guard lock(mOutgoingLock);
    VoicePeerMessage* list = mOutgoing;
    mOutgoing = nullptr;
    mOutgoingCount = 0;
    return list;
}

void VoicePacketHandler::AddNotSent(U32 count) noexcept
{
    std::lock_guard lock(mOutgoingLock);
    mNotSent += count;
}

// Takes over the message in either case. The lock is held across the engine's call, so
// UnregisterEngine cannot return while a message is being handed to that engine.
void VoicePacketHandler::Deliver(VoicePeerMessage* message) noexcept
{
    std::lock_guard lock(mEnginesLock);
    LogVoice(mLog, LOG_TRACE,
             [message](Vorn::String& line)
             {
                 line << "Deserializing voice message : target (" << message->GetTarget() << ") source ("
                      << message->GetSource() << ") size (" << message->GetSize() << ")";
             });
    if (mEngines.Count() == 0)
    {
        LogVoice(mLog, LOG_INFO,
                 [](Vorn::String& line)
                 {
                     line << "VoicePacketHandler_Network::DeserializeContent - No handlers for voice messages, "
                             "deleting voice message";
                 });
        mPools.ReleaseMessage(message);
        return;
    }
    // The engine owns what it is given: one owner, so only the first engine receives.
    mEngines[0]->VoiceMessageReceived(message);
}

VoicePacketHandler_Network::VoicePacketHandler_Network(VoicePools& pools, LogContext* log) noexcept
    : mPools(pools), mLog(log), mHandler(pools, log)
{
}

VoicePacketHandler_Network::~VoicePacketHandler_Network()
{
    ReleaseList(mPending);
}

void VoicePacketHandler_Network::ReleaseList(VoicePeerMessage* list) noexcept
{
    while (list)
    {
        VoicePeerMessage* next = list->next;
        mPools.ReleaseMessage(list);
        list = next;
    }
}

U32 VoicePacketHandler_Network::GetPendingCount() const noexcept
{
    U32 count = 0;
    for (const VoicePeerMessage* m = mPending; m; m = m->next)
        ++count;
    return count;
}

// Inserts after the messages with the same or a lower target: into targets 2, 5, 5 a new 5 goes
// last and a 3 goes after the 2. SerializeContent depends on each target's messages lying
// together, oldest first.
void VoicePacketHandler_Network::File(VoicePeerMessage* message) noexcept
{
    VoicePeerMessage** link = &mPending;
    while (*link && (*link)->GetTarget() <= message->GetTarget())
        link = &(*link)->next;
    message->next = *link;
    *link = message;
}

void VoicePacketHandler_Network::FlushOutgoing() noexcept
{
    // Newest first as taken: reversed, the oldest is filed first.
    VoicePeerMessage* taken = mHandler.TakeOutgoing();
    VoicePeerMessage* oldestFirst = nullptr;
    while (taken)
    {
        VoicePeerMessage* next = taken->next;
        taken->next = oldestFirst;
        oldestFirst = taken;
        taken = next;
    }
    while (oldestFirst)
    {
        VoicePeerMessage* next = oldestFirst->next;
        File(oldestFirst);
        oldestFirst = next;
    }
    if (!mPending)
        return;
    const U32 now = NowMs(mLog);
    U32 expired = 0;
    VoicePeerMessage** link = &mPending;
    while (*link)
    {
        VoicePeerMessage* message = *link;
        // Unsigned subtraction stays right when the millisecond clock wraps: stamped at 0xFFFFFFF0
        // and seen at 0x10, a message is 32 ms old. An age equal to the threshold is kept.
        const U32 delta = now - message->GetTimestamp();
        if (delta <= mExpiryMs)
        {
            link = &message->next;
            continue;
        }
        WriteLogLine(mLog, LogChannel(LOG_VOICE), LOG_INFO,
                     [&](Vorn::String& line)
                     {
                         line << "Expiring message towards SessionPeerId(" << message->GetTarget()
                              << ") is too old. current time(" << now << "), message timestamp("
                              << message->GetTimestamp() << ") delta(" << delta << "), threshold(" << mExpiryMs
                              << ")";
                     });
        *link = message->next;
        // link stays put after a removal, since it already leads to the following message.
        mPools.ReleaseMessage(message);
        ++expired;
    }
    if (expired)
        mHandler.AddNotSent(expired);
}

// Asks for one header and all of the peer's waiting voice, even when that exceeds available, which
// only has to hold the header. 80 bytes of voice make 8 * (16 + 80) = 768 bits.
U32 VoicePacketHandler_Network::GetPendingBits(S32 peer, U32 available) const noexcept
{
    if (available < HEADER_BITS)
        return 0;
    U64 bytes = 0;
    bool any = false;
    for (const VoicePeerMessage* m = mPending; m; m = m->next)
        if (m->GetTarget() == peer)
        {
            any = true;
            bytes += m->GetSize();
        }
    if (!any)
        return 0;
    const U64 bits = 8 * (16 + bytes);
    // The sum is 64-bit and capped here instead of wrapping in the 32-bit result.
    return bits > 0xFFFFFFFFu ? 0xFFFFFFFFu : U32(bits);
}

void VoicePacketHandler_Network::ReserveBits(S32 peer, U32 available, U32& usedBits) noexcept
{
    usedBits = GetPendingBits(peer, available);
}

EResult VoicePacketHandler_Network::Update() noexcept
{
    FlushOutgoing();
    return EResult::Ok;
}

EResult VoicePacketHandler_Network::OnEvent(Event& event) noexcept
{
    WriteLogLine(mLog, LogChannel(LOG_NETINVOKE), LOG_INFO,
                 [&event](Vorn::String& line)
                 {
                     line << "VoicePacketHandler_Network::NetInvoke - Not Implemented (Event "
                          << event.GetType().GetName() << ")";
                 });
    return EResult::NotImplemented;
}

// Packs the peer's waiting messages into one block under a single header. Nothing is written when
// not even one packet was packed, and the messages taken are released whether or not all their
// voice went out.
bool VoicePacketHandler_Network::SerializeContent(const PackContext& context, BitStream& writer) noexcept
{
    const S32 peer = context.sessionPeerId;
    VoicePeerMessage** first = &mPending;
    while (*first && (*first)->GetTarget() != peer)
        first = &(*first)->next;
    if (!*first)
        return false;
    if (context.budgetBits <= HEADER_BITS)
        return true;

    // The header holds the size of the voice, which is known only after packing, so packets are
    // gathered here first and copied behind it.
    U8 scratchBytes[SCRATCH_BYTES];
    BitStream scratch(SCRATCH_BYTES, scratchBytes);
    const U32 budget = context.budgetBits - HEADER_BITS;
    const U32 room = budget < scratch.GetCapacityBits() ? budget : scratch.GetCapacityBits();
    bool more = false;
    U32 packed = 0;
    S32 headerTarget = (*first)->GetTarget();
    U64 headerPlatform = (*first)->GetPlatformId();
    const S32 firstSource = (*first)->GetSource();
    VoicePeerMessage* taken = nullptr;
    VoicePeerMessage** takenTail = &taken;
    while (*first && (*first)->GetTarget() == peer)
    {
        VoicePeerMessage* message = *first;
        // Only whole packets are sent. A message of five packets with room for three writes three,
        // as limit becomes 3 * BYTES; with room for none it stays pending for a later call.
        const U32 units = (room - scratch.GetWritePosition()) / VoicePacket::BITS;
        if (units == 0)
        {
            more = true;
            break;
        }
        const U32 limit = message->GetSize() < VoicePacket::BYTES * units ? message->GetSize()
                                                                           : VoicePacket::BYTES * units;
        for (U32 i = 0, bytes = 0; i < message->GetPacketCount() && bytes < limit; ++i, bytes += VoicePacket::BYTES)
            scratch.WriteBits(message->GetPacket(i).data, VoicePacket::BITS);
        // The first message packed sets the target and platform id for the whole block; the
        // platform ids of later messages are not written.
        if (packed++ == 0)
        {
            headerTarget = message->GetTarget();
            headerPlatform = message->GetPlatformId();
        }
        // Taken out whether or not every packet fitted: what did not is lost with it.
        *first = message->next;
        message->next = nullptr;
        *takenTail = message;
        takenTail = &message->next;
        if (!*first || (*first)->GetTarget() != peer || scratch.GetWritePosition() == room)
            break;
    }

    const U32 bits = scratch.GetWritePosition();
    if (bits != 0)
    {
        const U32 size = (bits + 7) / 8;
        // DeserializeContent reads these fields in the same order: target, platform id, size, then
        // the packets.
        writer.WriteU32(U32(headerTarget));
        writer.WriteU64(headerPlatform);
        writer.WriteU32(size);
        writer.WriteBitStream(scratch);
        if (mStats && mStats->IsEnabled(stats::STATS_VOICE))
        {
            mStats->PostVoiceChatBegin(HEADER_BITS);
            mStats->PostVoiceChatEnd(HEADER_BITS + bits);
        }
        WriteLogLine(mLog, LogChannel(LOG_VOICE), LOG_TRACE,
                     [&](Vorn::String& line)
                     {
                         line << "Serializing voice message: Target(" << headerTarget << ") Source(" << firstSource
                              << ") Count(" << packed << ") Size(" << size << ")";
                     });
    }
    else
    {
        WriteLogLine(mLog, LogChannel(LOG_VOICE), LOG_INFO,
                     [&](Vorn::String& line)
                     {
                         line << "WARNING : did not serialize any voice data for target (" << headerTarget
                              << ") source (" << firstSource << ") was given bit budget of (" << budget << ")";
                     });
    }
    ReleaseList(taken);
    return more;
}

void VoicePacketHandler_Network::DeserializeContent(const UnpackContext& context, BitStream& reader) noexcept
{
    U32 target = 0;
    U64 platformId = 0;
    U32 size = 0;
    // The length is checked first, which also keeps the subtraction of HEADER_BITS below from
    // wrapping.
    if (context.lengthBits < HEADER_BITS || !reader.ReadU32(target) || !reader.ReadU64(platformId) ||
        !reader.ReadU32(size))
        return;
    // The count is checked against the block's own bits before anything is taken from a pool: a
    // lying size cannot grow the pools, and a message that cannot be read whole is not delivered.
    const U64 packets = (U64(size) + VoicePacket::BYTES - 1) / VoicePacket::BYTES;
    if (packets * VoicePacket::BITS > context.lengthBits - HEADER_BITS ||
        packets * VoicePacket::BITS > reader.GetUnreadBits())
    {
        WriteLogLine(mLog, LogChannel(LOG_VOICE), LOG_INFO,
                     [&](Vorn::String& line)
                     {
                         line << "Refusing voice message from SessionPeerId(" << context.sessionPeerId
                              << "): size (" << size << ") exceeds its block";
                     });
        return;
    }
    VoicePeerMessage* message = mPools.AcquireMessage();
    if (!message)
        return;
    // The sender is taken from the session's context, since the block does not carry it.
    message->SetSource(context.sessionPeerId);
    message->SetSessionRefId(context.sessionRefId);
    message->SetTarget(S32(target));
    message->SetPlatformId(platformId);
    for (U64 i = 0; i < packets; ++i)
    {
        VoicePacket* packet = mPools.AcquirePacket();
        if (!packet)
        {
            WriteLogLine(mLog, LogChannel(LOG_VOICE), LOG_INFO,
                         [](Vorn::String& line)
                         { line << "VoicePacket pool is full, dropping rest of receiving voice stream."; });
            // Unlike a failed read, an empty pool does not discard the message: what was read so
            // far is delivered.
            break;
        }
        if (!reader.ReadBits(packet->data, VoicePacket::BITS) || !message->AddPacket(packet))
        {
            // This packet never joined the message, so it is released on its own.
            mPools.ReleasePacket(packet);
            mPools.ReleaseMessage(message);
            return;
        }
        packet->size = U8(VoicePacket::BYTES);
    }
    mHandler.Deliver(message);
}
// Makes elements for voice streams only; null stands for another kind or a failed allocation. What
// is made here is to be given back through DestroyElement, which accepts null.
StreamPackerElement* VoiceSessionElements::CreateElement(StreamElementKind kind, S32, bool) noexcept
{
    if (kind != StreamElementKind::Voice)
        return nullptr;
    VoicePacketHandler_Network* element = NewObject<VoicePacketHandler_Network>(mPools, mLog);
    if (element)
        element->SetExpiryThreshold(mExpiryMs);
    return element;
}

void VoiceSessionElements::DestroyElement(StreamElementKind, StreamPackerElement* element) noexcept
{
    if (element)
        DeleteThroughBase(element);
}
} // namespace nimbral::sonvel::voice
