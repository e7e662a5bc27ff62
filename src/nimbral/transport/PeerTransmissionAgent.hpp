#pragma once

// Per peer: the numbering and confirmation of the packets sent to it and the acknowledgement state
// of what it sent, with the listener told of each packet's fate and what an agent asks of its
// owner. The proxy owns its agent, and the agent the packets awaiting confirmation; network thread
// only.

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
//
// Ids are in clear on the wire and an address can be spoofed, so the receive side takes an id only
// within what the peer can have sent: no sender runs more than a window of send ids ahead of the
// highest confirm id it heard from its peer, so a send id more than a window beyond the highest one
// received is forged and changes nothing; unreliable sequence numbers have a wider window of their
// own, since nothing paces them. Only an id taken refreshes the peer's last receive time.
class PeerTransmissionAgent
{
public:
    static constexpr U32 WINDOW_SIZE = 32;
    static constexpr U32 FIRST_SEND_ID = 33;
    // Unreliable packets a peer may have sent since the last one that arrived: far more than the
    // few it sends before its relation times out.
    static constexpr U32 UNRELIABLE_WINDOW = 1024;

    // What became of an id the peer sent.
    enum ReceiveVerdict : U8
    {
        RECEIVE_TAKEN = 0,    // new: it moved the receive state on
        RECEIVE_REPEATED = 1, // an unreliable sequence number equal to the last one, or a
                              // confirmation request's id that was already reached
        RECEIVE_OLD = 2,      // a duplicate or a late one
        RECEIVE_AHEAD = 3,    // beyond the window: forged
    };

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
    // Not full: the entry at the write position does not await confirmation, and the next send id
    // lies at most a window beyond the highest confirm id the peer reported (they differ only after
    // sends failed here). Raises and clears the window-full notice through the owner, once per
    // change.
    bool HasRoom() noexcept;
    // Files the packet under the next send id; false when the window is full.
    bool AddToWindow(U32 time, TransmissionResultListener* listener, PeerPacket* packet, U32 packetId,
                     U32& sendId) noexcept;
    // The next unreliable sequence number; records the send time of the type's family.
    U32 NextUnreliableId(U32 time, U32 type) noexcept;
    // Applies the peer's confirm id and its history: every unsettled id up to it is confirmed or
    // lost, newest first (ids more than 32 below it count as lost). False, changing nothing, for a
    // confirm id at or beyond the next send id.
    bool ConfirmManyTransmission(U32 confirmId, U32 historyBits, bool quiet) noexcept;
    // A send that failed here: the packet and every older unsettled one are lost. The peer heard
    // nothing of it, so the window the peer holds us to does not move.
    void ReportLostThrough(U32 sendId) noexcept;
    // Forgets the listener wherever the window holds it.
    void ClearResultListener(TransmissionResultListener* listener) noexcept;

    // Receive side.
    // A packet with a send id from the peer. Taken (and the last receive time refreshed) when it
    // lies above the highest received id and at most a window beyond it: the highest received id
    // moves up to it and marks it received. Old for a duplicate or late one, ahead beyond the
    // window; neither changes anything.
    ReceiveVerdict ReceiveSendId(U32 now, U32 sendId) noexcept;
    // An unreliable sequence number: taken when above the highest one received and within the
    // unreliable window (it becomes the highest), repeated when equal to it, old below it, ahead
    // beyond the window.
    ReceiveVerdict ReceiveUnreliableId(U32 sequence) noexcept;
    // A confirmation request's last sent id: ahead beyond the window (nothing changes); otherwise
    // the last receive time is refreshed when asked and the highest received id moves up to the id
    // (taken), marking it only when asked, or stays where it is when the id is not above it
    // (repeated).
    ReceiveVerdict ReceiveId(U32 now, U32 id, bool mark, bool refresh) noexcept;
    // Whether a send id of the peer's lies at most a window beyond the highest one received.
    bool IsWithinWindow(U32 id) const noexcept;

    // The last send of a packet type's family (contact, keep-alive, drop, confirmation request, and
    // one time for types 5, 6, 11 and 12); 0 for a type without one.
    U32 GetLastSendTime(U32 type) const noexcept;
    void SetLastSendTime(U32 type, U32 time) noexcept;
    // Milliseconds from that last send to now on the wrapping clock; a family never sent is as old
    // as can be (0xFFFFFFFF), whatever now reads.
    U32 GetSendAge(U32 type, U32 now) const noexcept;

    U32 GetNextSendId() const noexcept { return mNextSendId; }
    U32 GetLastSendId() const noexcept { return mLastSendId; }
    U32 GetNextConfirmId() const noexcept { return mNextConfirmId; }
    U32 GetOutstanding() const noexcept { return mOutstanding; }
    U32 GetHighestReceivedId() const noexcept { return mHighestReceivedId; }
    U32 GetHighestUnreliableReceived() const noexcept { return mHighestUnreliableReceived; }
    // The highest confirm id the peer reported.
    U32 GetPeerConfirmedId() const noexcept { return mPeerConfirmedId; }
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
    // Settles every unsettled id up to the confirm id by its history bit; the peer's own report
    // also moves the confirm id it holds us to.
    bool Settle(U32 confirmId, U32 historyBits, bool fromPeer) noexcept;

    TransmissionAgentOwner* mOwner;
    Entry mEntries[WINDOW_SIZE];
    U32 mWritePosition = 0;
    U32 mNextSendId = FIRST_SEND_ID;
    U32 mLastSendId = FIRST_SEND_ID - 1;
    U32 mOutstanding = 0;
    U32 mUnreliableCounter = 1;
    U16 mOrderCounter = 0;
    U32 mLastSendTimes[FAMILY_COUNT] = {};
    // Bit f set once family f was sent (a time of 0 is a time like any other).
    U32 mSentFamilies = 0;
    bool mWindowFull = false;

    U32 mNextConfirmId = FIRST_SEND_ID;
    U32 mPeerConfirmedId = FIRST_SEND_ID - 1;
    U32 mHighestReceivedId = FIRST_SEND_ID - 1;
    U32 mHistoryBits = 0xFFFFFFFFu;
    U32 mLastReceiveTime = 0;
    U32 mHighestUnreliableReceived = 0;
    bool mConfirmed = false;
};
} // namespace nimbral::sonvel
