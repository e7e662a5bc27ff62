#pragma once

// A peer stream's 64 transmission slots, one per packet on its way, and the listener interface of
// those that put content into a packet. The stream owns its slots, which never move while the peer
// manager may hold their addresses; network thread only.

#include "nimbral/transport/PeerTransmissionAgent.hpp"

#include "vorn/containers/Vector.hpp"

namespace nimbral
{
class LogContext;
}

namespace nimbral::sonvel
{
class StreamPacketPort;

// What a transmission slot tells those that put content into its packet. The context is the
// calling thread's: its logger and clock.
class TransmissionListener
{
public:
    virtual ~TransmissionListener() = default;
    // The packet was delivered or lost (the slot's status says which).
    virtual EResult OnTransmissionComplete(LogContext* context) noexcept = 0;
    // The slot left one status for another that is not final.
    virtual EResult OnTransmissionStatusChanged(LogContext* context, U32 oldStatus,
                                                U32 newStatus) noexcept = 0;
};

// One packet of a peer stream on its way: the transmission id the stream gave it, the packet's id,
// its status and the listeners to tell, each once, in order of registration. The peer manager
// reports the packet's fate to it once.
class CTransmissionSlot : public TransmissionResultListener
{
public:
    enum Status : U32
    {
        STATUS_PACKING = 0,
        STATUS_SENT = 1,
        STATUS_DELIVERED = 2,
        STATUS_LOST = 3,
    };
    static constexpr U32 NEVER_OPENED = 0xFFFFFFFFu;

    // The packet was acknowledged (false) or given up (true): delivered or lost, then every
    // listener is told.
    void OnPacketResult(LogContext* context, bool failed) noexcept;
    // Statuses above 3 are ignored. 2 and 3 tell every listener that the packet is done; 1 tells
    // them of the change when it is one; 0 tells nobody.
    void SetStatus(LogContext* context, U32 status) noexcept;
    // Stores the status and tells nobody (an owner attaching a transmission while it packs).
    void MarkPacking() noexcept { mStatus = STATUS_PACKING; }

    // A listener is held at most once; removal keeps the order of the rest.
    void AddListener(TransmissionListener* listener) noexcept;
    void RemoveListener(TransmissionListener* listener) noexcept;
    const Vorn::Vector<TransmissionListener*>& GetListeners() const noexcept { return mListeners; }
    void ReleaseListeners() noexcept { mListeners.FreeStorage(); }

    U32 GetTransmissionId() const noexcept { return mTransmissionId; }
    U32 GetPacketId() const noexcept { return mPacketId; }
    U32 GetStatus() const noexcept { return mStatus; }
    void Open(U32 transmissionId, U32 packetId) noexcept
    {
        mTransmissionId = transmissionId;
        mPacketId = packetId;
    }
    // A packet that was never sent: id, packet id and status become 0.
    void Cancel() noexcept { mTransmissionId = mPacketId = mStatus = 0; }
    // The context reports from the peer manager are handled in.
    void SetContext(LogContext* context) noexcept { mContext = context; }

    // The peer manager's report: 0 confirmed, anything else lost. A report about another packet
    // than the slot's (a slot reused before a late report) is ignored.
    EResult OnTransmissionResult(U32 status, U32 packetId) noexcept override;

private:
    void FinalPass(LogContext* context) noexcept;
    void StatusPass(LogContext* context, U32 oldStatus, U32 newStatus) noexcept;

    U32 mTransmissionId = NEVER_OPENED;
    U32 mPacketId = 0;
    U32 mStatus = STATUS_PACKING;
    Vorn::Vector<TransmissionListener*> mListeners;
    LogContext* mContext = nullptr;
};

// A peer stream's 64 transmission slots: each packet sent to the peer opens the slot of the
// stream's running counter (modulo 64). The slots never move once made, since the peer manager
// holds them while their packets travel.
class TransmissionWindow
{
public:
    static constexpr U32 SLOT_COUNT = 64;

    TransmissionWindow() noexcept = default;
    ~TransmissionWindow() { Clear(); }
    TransmissionWindow(const TransmissionWindow&) = delete;
    TransmissionWindow& operator=(const TransmissionWindow&) = delete;

    // Exactly 64 new slots, the counter at 0; false when the slots cannot be made.
    bool Init(StreamPacketPort* port, LogContext* context) noexcept;
    // Every slot is handed to the port first, so that no report reaches it afterwards; then the
    // window holds no slots and no counter.
    void Clear() noexcept;

    // The next slot, opened for the packet with the status "sent" (null without slots).
    CTransmissionSlot* Open(LogContext* context, U32 packetId) noexcept;
    // Gives back the slot just opened: its fields become 0 and the counter steps back.
    void Cancel(CTransmissionSlot& slot) noexcept;
    // The slot of a transmission id (null without slots).
    CTransmissionSlot* GetSlot(U32 transmissionId) noexcept;
    // Takes the listener off every slot.
    void RemoveFromAll(TransmissionListener* listener) noexcept;

    U32 GetCounter() const noexcept { return mCounter; }
    U32 GetSlotCount() const noexcept { return mSlots.Count(); }
    bool HasSlots() const noexcept { return mSlots.Count() != 0; }
    CTransmissionSlot& GetSlotAt(U32 index) noexcept { return mSlots[index]; }

private:
    Vorn::Vector<CTransmissionSlot> mSlots;
    U32 mCounter = 0;
    StreamPacketPort* mPort = nullptr;
};
} // namespace nimbral::sonvel
