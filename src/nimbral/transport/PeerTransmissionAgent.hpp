#pragma once

#include "nimbral/transport/Packets.hpp"

namespace nimbral::sonvel
{
class PeerTransmissionAgent;

// Learns what became of a packet it sent: 0 confirmed, 1 lost, 2 never sent.
class TransmissionResultListener
{
public:
    virtual ~TransmissionResultListener() = default;
    virtual EResult OnTransmissionResult(U32 status, U32 packetId) noexcept = 0;
};

// What an agent asks of the peer manager that owns it.
class TransmissionAgentOwner
{
public:
    virtual ~TransmissionAgentOwner() = default;
    // A held packet's fate, once the peer's acknowledgement state settled it.
    virtual void OnTransmissionResult(bool lost, U32 packetId, PeerTransmissionAgent& agent,
                                      TransmissionResultListener* listener, PeerPacket* packet) noexcept = 0;
    // The window filled up (true) or has room again (false).
    virtual void OnTransmissionWindowFull(bool full) noexcept = 0;
    virtual void ReleaseHeldPacket(PeerPacket* packet) noexcept = 0;
};

// Per peer: numbers the packets sent to it and holds those awaiting confirmation in a window of 32,
// keeps the acknowledgement state of what the peer sent (the highest send id received and a
// 32-bit history), and turns the peer's acknowledgement state into confirmations and losses.
//
// Send ids, sequence numbers and confirm ids count modulo 2^32 and are compared as such: an id is
// above another when it lies less than half the range ahead of it.
class PeerTransmissionAgent
{
public:
    static constexpr U32 WINDOW_SIZE = 32;
    static constexpr U32 FIRST_SEND_ID = 33;

    enum EntryState : U8
    {
        ENTRY_FREE = 0,
        ENTRY_LOST = 1,
        ENTRY_AWAITING = 2,
    };
    struct Entry
    {
        U32 packetId = 0;
        U32 sendId = 0;
        EntryState state = ENTRY_FREE;
        TransmissionResultListener* listener = nullptr;
        PeerPacket* packet = nullptr;
    };

    PeerTransmissionAgent(TransmissionAgentOwner* owner, U32 now) noexcept;
    // Releases the packets still held.
    ~PeerTransmissionAgent();
    PeerTransmissionAgent(const PeerTransmissionAgent&) = delete;
    PeerTransmissionAgent& operator=(const PeerTransmissionAgent&) = delete;

    // Starts the relation over: the window emptied (its packets released, nobody told), the
    // sequence state back to its first values; the last-send times stay.
    void Reset(U32 now) noexcept;

    // Send side.
    // Not full: the entry at the write position does not await confirmation. Raises and clears the
    // window-full notice through the owner, once per change.
    bool HasRoom() noexcept;
    // Files the packet under the next send id; false when the window is full.
    bool AddToWindow(U32 time, TransmissionResultListener* listener, PeerPacket* packet, U32 packetId,
                     U32& sendId) noexcept;
    // The next unreliable sequence number; records the send time of the type's family.
    U32 NextUnreliableId(U32 time, U32 type) noexcept;
    // Applies a confirm id and its history: every unsettled id up to it is confirmed or lost,
    // newest first (ids more than 32 below it count as lost). False, changing nothing, for a
    // confirm id at or beyond the next send id.
    bool ConfirmManyTransmission(U32 confirmId, U32 historyBits, bool quiet) noexcept;
    // Forgets the listener wherever the window holds it.
    void ClearResultListener(TransmissionResultListener* listener) noexcept;

    // Receive side.
    // A packet with a send id from the peer: false for a duplicate or late one; a new one moves the
    // highest received id up to it (in one step, whatever the distance) and marks it received.
    bool ReceiveSendId(U32 now, U32 sendId) noexcept;
    // An unreliable sequence number: accepted unless below the highest one received.
    bool ReceiveUnreliableId(U32 sequence) noexcept;
    // Moves the highest received id up to the id, marking it only when asked; false when the id is
    // not above it.
    bool ReceiveId(U32 now, U32 id, bool mark) noexcept;
    void Touch(U32 now) noexcept { mLastReceiveTime = now; }

    // The last send of a packet type's family (contact, keep-alive, drop, confirmation request, and
    // one time for types 5, 6, 11 and 12); 0 for a type without one.
    U32 GetLastSendTime(U32 type) const noexcept;
    void SetLastSendTime(U32 type, U32 time) noexcept;

    U32 GetNextSendId() const noexcept { return mNextSendId; }
    U32 GetLastSendId() const noexcept { return mLastSendId; }
    U32 GetNextConfirmId() const noexcept { return mNextConfirmId; }
    U32 GetOutstanding() const noexcept { return mOutstanding; }
    U32 GetHighestReceivedId() const noexcept { return mHighestReceivedId; }
    U32 GetHistoryBits() const noexcept { return mHistoryBits; }
    U32 GetLastReceiveTime() const noexcept { return mLastReceiveTime; }
    bool IsConfirmed() const noexcept { return mConfirmed; }
    bool IsWindowFull() const noexcept { return mWindowFull; }
    U16 NextOrderNumber() noexcept { return mOrderCounter++; }
    const Entry& GetEntry(U32 index) const noexcept { return mEntries[index % WINDOW_SIZE]; }

    // True when a lies ahead of b on the 32-bit counter.
    static bool IsAfter(U32 a, U32 b) noexcept { return S32(a - b) > 0; }

private:
    enum Family
    {
        FAMILY_CONTACT,
        FAMILY_KEEP_ALIVE,
        FAMILY_DROP,
        FAMILY_CONFIRMATION,
        FAMILY_DATA,
        FAMILY_COUNT,
        FAMILY_NONE,
    };
    static Family FamilyOf(U32 type) noexcept;
    void ReleaseHeld() noexcept;
    void Shift(U32 id, bool mark) noexcept;

    TransmissionAgentOwner* mOwner;
    Entry mEntries[WINDOW_SIZE];
    U32 mWritePosition = 0;
    U32 mNextSendId = FIRST_SEND_ID;
    U32 mLastSendId = FIRST_SEND_ID - 1;
    U32 mOutstanding = 0;
    U32 mUnreliableCounter = 1;
    U16 mOrderCounter = 0;
    U32 mLastSendTimes[FAMILY_COUNT] = {};
    bool mWindowFull = false;

    U32 mNextConfirmId = FIRST_SEND_ID;
    U32 mHighestReceivedId = FIRST_SEND_ID - 1;
    U32 mHistoryBits = 0xFFFFFFFFu;
    U32 mLastReceiveTime = 0;
    U32 mHighestUnreliableReceived = 0;
    bool mConfirmed = false;
};
} // namespace nimbral::sonvel
