/*
 * Numbers the packets sent to one peer, holds them until their fate is known, and tracks which of
 * the peer's ids have arrived. AddToWindow files a packet in a ring slot fixed by its send id;
 * Settle later finds it there and hands it to the owner as received or lost. The receive functions
 * move the highest id and its history bits forward, the same form of state that
 * ConfirmManyTransmission takes from the other side. Ids wrap, so they are compared through
 * IsAfter, not with plain less-than.
 */
#include "nimbral/transport/PeerTransmissionAgent.hpp"

namespace nimbral::sonvel
{
PeerTransmissionAgent::PeerTransmissionAgent(TransmissionAgentOwner* owner, U32 now) noexcept : mOwner(owner)
{
    Reset(now);
}

PeerTransmissionAgent::~PeerTransmissionAgent()
{
    ReleaseHeld();
}

void PeerTransmissionAgent::ReleaseHeld() noexcept
{
    for (Entry& entry : mEntries)
    {
        if (entry.packet && mOwner)
            mOwner->ReleaseHeldPacket(entry.packet);
        entry = Entry();
    }
}

// The window-full flag is kept, so after a full window is reset the next HasRoom tells the owner
// that there is room again.
void PeerTransmissionAgent::Reset(U32 now) noexcept
{
    ReleaseHeld();
    mWritePosition = 0;
    mNextSendId = FIRST_SEND_ID;
    mLastSendId = FIRST_SEND_ID - 1;
    mOutstanding = 0;
    mUnreliableCounter = 1;
    mOrderCounter = 0;
    mNextConfirmId = FIRST_SEND_ID;
    mPeerConfirmedId = FIRST_SEND_ID - 1;
    mHighestReceivedId = FIRST_SEND_ID - 1;
    // Bit k stands for the highest received id minus k. The 32 bits here cover ids 1 to 32, which
    // come before the first real id, and are set so that none of them looks missing.
    mHistoryBits = 0xFFFFFFFFu;
    mHighestUnreliableReceived = 0;
    mLastReceiveTime = now;
}

PeerTransmissionAgent::Family PeerTransmissionAgent::FamilyOf(U32 type) noexcept
{
    switch (type)
    {
        case EPacketType_Contact:
            return FAMILY_CONTACT;
        case EPacketType_KeepAlive:
            return FAMILY_KEEP_ALIVE;
        case EPacketType_Drop:
            return FAMILY_DROP;
        case EPacketType_ConfirmationRequest:
            return FAMILY_CONFIRMATION;
        case EPacketType_SessionMessage:
        case EPacketType_Stream:
        case EPacketType_PlayerManager:
        case EPacketType_Ack:
            return FAMILY_DATA;
        default:
            return FAMILY_NONE;
    }
}

U32 PeerTransmissionAgent::GetLastSendTime(U32 type) const noexcept
{
    const Family family = FamilyOf(type);
    return family == FAMILY_NONE ? 0 : mLastSendTimes[family];
}

void PeerTransmissionAgent::SetLastSendTime(U32 type, U32 time) noexcept
{
    const Family family = FamilyOf(type);
    if (family != FAMILY_NONE)
    {
        mLastSendTimes[family] = time;
        mSentFamilies |= 1u << family;
    }
}

U32 PeerTransmissionAgent::GetSendAge(U32 type, U32 now) const noexcept
{
    const Family family = FamilyOf(type);
    if (family == FAMILY_NONE || (mSentFamilies & (1u << family)) == 0)
        return 0xFFFFFFFFu;
    // Unsigned subtraction holds across the clock's wrap: sent at 0xFFFFFFF0 and read at 0x10
    // gives 32.
    return now - mLastSendTimes[family];
}

bool PeerTransmissionAgent::HasRoom() noexcept
{
    // With nothing confirmed, ids 33 to 64 fit; then the next id is 65, and 65 - 32 = 33 exceeds
    // the window. After local failures the slots are free again, but the second test still holds
    // the sender back.
    const bool full =
        mEntries[mWritePosition].state == ENTRY_AWAITING || mNextSendId - mPeerConfirmedId > WINDOW_SIZE;
    if (full != mWindowFull)
    {
        // Stored before the notice goes out, so a HasRoom call made from within it does not raise
        // the same change twice.
        mWindowFull = full;
        if (mOwner)
            mOwner->OnTransmissionWindowFull(full);
    }
    return !full;
}

// On false nothing is filed, sendId is left untouched and the packet stays with the caller.
bool PeerTransmissionAgent::AddToWindow(U32 time, TransmissionResultListener* listener, PeerPacket* packet,
                                        U32 packetId, U32& sendId) noexcept
{
    if (!HasRoom())
        return false;
    if (packet)
        SetLastSendTime(packet->type, time);
    sendId = mNextSendId;
    mLastSendId = mNextSendId;
    ++mNextSendId;
    Entry& entry = mEntries[mWritePosition];
    entry.packetId = packetId;
    entry.sendId = sendId;
    entry.state = ENTRY_AWAITING;
    entry.listener = listener;
    entry.packet = packet;
    // Position and send id advance together, so an id sits in slot (id - 33) % 32, where Settle
    // looks for it: ids 33 and 65 share slot 0. This also holds when the id wraps, since 2^32 is a
    // multiple of 32.
    mWritePosition = (mWritePosition + 1) % WINDOW_SIZE;
    ++mOutstanding;
    return true;
}

U32 PeerTransmissionAgent::NextUnreliableId(U32 time, U32 type) noexcept
{
    SetLastSendTime(type, time);
    return mUnreliableCounter++;
}

bool PeerTransmissionAgent::ConfirmManyTransmission(U32 confirmId, U32 historyBits, bool) noexcept
{
    return Settle(confirmId, historyBits, true);
}

void PeerTransmissionAgent::ReportLostThrough(U32 sendId) noexcept
{
    // An empty history makes every unsettled id up to this one lost.
    Settle(sendId, 0, false);
}

bool PeerTransmissionAgent::Settle(U32 confirmId, U32 historyBits, bool fromPeer) noexcept
{
    if (!IsAfter(mNextSendId, confirmId))
        return false; // from the future
    // Done before the return below, because ids already settled as lost here can still be covered
    // by a later report from the peer, and that report must reopen the window.
    if (fromPeer && IsAfter(confirmId, mPeerConfirmedId))
        mPeerConfirmedId = confirmId;
    if (IsAfter(mNextConfirmId, confirmId))
        return true; // nothing new
    // Every id from the next one to confirm up to the confirm id is settled now; the results go
    // out after the window is updated, since a lost packet may be sent again at once.
    struct Result
    {
        bool lost;
        Entry entry;
    };
    // Cannot overflow: each of the 32 slots holds one id and stops awaiting once it is matched.
    Result results[WINDOW_SIZE + 1];
    U32 resultCount = 0;
    const U32 span = confirmId - mNextConfirmId;
    for (U32 k = 0; k <= span; ++k)
    {
        const U32 id = confirmId - k;
        // With next id to confirm 37, confirm id 40 and history 1011 in binary, 40, 39 and 37 are
        // received and 38 is lost. The k < 32 test also keeps the shift within the width of the
        // type.
        const bool received = k < 32 && ((historyBits >> k) & 1u) != 0;
        Entry& entry = mEntries[(id - FIRST_SEND_ID) % WINDOW_SIZE];
        if (entry.state != ENTRY_AWAITING || entry.sendId != id)
            continue; // no longer in the ring
        if (resultCount < WINDOW_SIZE + 1)
            results[resultCount++] = {!received, entry};
        // The copy in results now carries the packet to the owner; a pointer left here would be
        // released a second time by ReleaseHeld.
        entry.packet = nullptr;
        entry.listener = nullptr;
        entry.state = received ? ENTRY_FREE : ENTRY_LOST;
        if (received)
            mConfirmed = true;
        --mOutstanding;
    }
    mNextConfirmId = confirmId + 1;
    for (U32 i = 0; i < resultCount; ++i)
    {
        const Entry& entry = results[i].entry;
        if (mOwner)
            mOwner->OnTransmissionResult(results[i].lost, entry.packetId, *this, entry.listener,
                                         entry.packet);
    }
    return true;
}

void PeerTransmissionAgent::ClearResultListener(TransmissionResultListener* listener) noexcept
{
    for (Entry& entry : mEntries)
        if (entry.listener == listener)
            entry.listener = nullptr;
}

void PeerTransmissionAgent::Shift(U32 id, bool mark) noexcept
{
    // The id must lie after the highest one, which the callers check first. From highest 32 with
    // all bits set, taking 35 shifts by 3 and gives 0xFFFFFFF9: 33 and 34 are missing. A shift of
    // 32 or more is undefined, hence the separate case.
    const U32 distance = id - mHighestReceivedId;
    mHistoryBits = distance >= 32 ? 0 : mHistoryBits << distance;
    if (mark)
        mHistoryBits |= 1u;
    mHighestReceivedId = id;
}

bool PeerTransmissionAgent::IsWithinWindow(U32 id) const noexcept
{
    // Older ids pass through the first test; for them the subtraction would wrap to a huge
    // distance.
    return !IsAfter(id, mHighestReceivedId) || id - mHighestReceivedId <= WINDOW_SIZE;
}

PeerTransmissionAgent::ReceiveVerdict PeerTransmissionAgent::ReceiveSendId(U32 now, U32 sendId) noexcept
{
    // A late id does not fill its gap: if 34 arrived before 33, the bit of 33 stays clear and the
    // peer will count it as lost.
    if (!IsAfter(sendId, mHighestReceivedId))
        return RECEIVE_OLD;
    if (!IsWithinWindow(sendId))
        return RECEIVE_AHEAD;
    mLastReceiveTime = now;
    Shift(sendId, true);
    return RECEIVE_TAKEN;
}

PeerTransmissionAgent::ReceiveVerdict PeerTransmissionAgent::ReceiveUnreliableId(U32 sequence) noexcept
{
    // The highest value starts at 0 and senders count from 1, so the first packet is new and a 0
    // at the start counts as repeated.
    if (sequence == mHighestUnreliableReceived)
        return RECEIVE_REPEATED;
    if (!IsAfter(sequence, mHighestUnreliableReceived))
        return RECEIVE_OLD;
    if (sequence - mHighestUnreliableReceived > UNRELIABLE_WINDOW)
        return RECEIVE_AHEAD;
    mHighestUnreliableReceived = sequence;
    return RECEIVE_TAKEN;
}

PeerTransmissionAgent::ReceiveVerdict PeerTransmissionAgent::ReceiveId(U32 now, U32 id, bool mark,
                                                                       bool refresh) noexcept
{
    if (!IsWithinWindow(id))
        return RECEIVE_AHEAD;
    // Unlike in ReceiveSendId, an id that was already reached refreshes the time too.
    if (refresh)
        mLastReceiveTime = now;
    if (!IsAfter(id, mHighestReceivedId))
        return RECEIVE_REPEATED;
    // Without the mark the id's own bit stays clear: moving from 36 to 40 leaves 37 to 40 all
    // shown as missing.
    Shift(id, mark);
    return RECEIVE_TAKEN;
}
} // namespace nimbral::sonvel
