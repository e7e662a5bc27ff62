#pragma once

// One destination peer's touched bits of a replicated object's memento, and the transmissions that
// carried them. The history owns its transmissions and its bit sets; network thread only.

#include "nimbral/data/TouchedMask.hpp"
#include "nimbral/packer/CTransmissionHistory.hpp"

#include "vorn/memory/TypedPool.hpp"

namespace nimbral::sonvel
{
class CTransmissionHistoryTouchedBits;

// The touched bits of a memento that one packet carried to one peer, and the touched-bit size when
// it carried one. In independent mode each packet is settled alone; in delta mode a newer packet
// repeats what is unconfirmed, so its fate settles the older ones too.
class CTransmissionTouchedBits : public CTransmission
{
public:
    NIMBRAL_DYNAMIC_TYPE(CTransmissionTouchedBits, "nimbral::sonvel::CTransmissionTouchedBits", CTransmission)

    EResult OnTransmissionComplete(LogContext* context) noexcept override;
    EResult OnTransmissionStatusChanged(LogContext* context, U32 oldStatus, U32 newStatus) noexcept override;
    EResult ProcessDeltaResult(LogContext* context, U32 transmissionId, U32 status) noexcept;
    EResult ProcessIndependentResult(LogContext* context, U32 transmissionId, U32 status) noexcept;
    // Every older transmission whose superseded set has this one's size takes this one's bits.
    void MarkSupersededInOlder() noexcept;
    void CheckForTouchedBitSizeRecentTransmissions(LogContext* context) noexcept;

    const TouchedMask& GetBits() const noexcept { return mBits; }
    const TouchedMask& GetAcknowledgedByNewer() const noexcept { return mAcknowledgedByNewer; }
    const TouchedMask& GetSupersededByNewer() const noexcept { return mSupersededByNewer; }
    bool CarriesSize() const noexcept { return mCarriesSize; }
    U32 GetSize() const noexcept { return mSize; }

private:
    friend class CTransmissionHistoryTouchedBits;
    CTransmissionHistoryTouchedBits* GetTouchedHistory() const noexcept;
    CTransmissionTouchedBits* Older() const noexcept { return static_cast<CTransmissionTouchedBits*>(mNext); }

    bool mCarriesSize = false;
    TouchedMask mBits{32, false};
    TouchedMask mAcknowledgedByNewer{32, false};
    TouchedMask mSupersededByNewer{32, false};
    bool mIndependent = false;
    U32 mSize = 0;
    Vorn::String mObjectName;
};

using TransmissionTouchedBitsPool = Vorn::TypedPool<CTransmissionTouchedBits>;

// One destination peer's touched bits of a replicated object's memento: those not sent yet, those
// sent and not confirmed, and the memento's touched-bit size, which the peer must have confirmed
// (and any packet of the history must have reached it, giving it a baseline) before partial states
// are sent: until then every send is a full state.
//
// An owner's pass for the peer: GetTouchedBitsToSend; write the size while it is unconfirmed, the
// bits and the touched fields; then AddTransmission with the packet's transmission id and store
// the send time.
class CTransmissionHistoryTouchedBits : public CTransmissionHistory
{
public:
    NIMBRAL_DYNAMIC_TYPE(CTransmissionHistoryTouchedBits, "nimbral::sonvel::CTransmissionHistoryTouchedBits",
                         CTransmissionHistory)

    CTransmissionHistoryTouchedBits(LogContext* ownerContext, bool independent,
                                    TransmissionTouchedBitsPool* pool,
                                    const Vorn::String& objectName) noexcept;

    // A new memento layout of the size (1 to 128; 0 changes nothing): every pending bit as the fill
    // says, the size unconfirmed again.
    void SetTouchedBitSize(U32 size, bool fill) noexcept;
    TouchedMask GetTouchedBitsToSend() noexcept;
    // Null when the pool is empty or 255 transmissions are outstanding.
    CTransmissionTouchedBits* AddTransmission(LogContext* context, U32 transmissionId) noexcept;
    void SetTouchedBitSizeTransmitted(U32 size) noexcept;
    // Marks fields touched for every peer's next send.
    void Touch(U32 bit) noexcept { mPending.Set(bit, true); }

    bool HasPendingData() const noexcept override { return !mPending.IsAllClear(); }
    void Reset() noexcept override { mPending.SetAll(true); }
    TransmissionTouchedBitsPool* GetPool() const noexcept { return mPool; }
    void Shutdown() noexcept override;
    EResult OnTransmissionTerminate(CTransmission* transmission) noexcept override;

    const TouchedMask& GetPendingBits() const noexcept { return mPending; }
    const TouchedMask& GetInFlightBits() const noexcept { return mInFlight; }
    U32 GetSizeToSend() const noexcept { return mSizeToSend; }
    bool IsSizeKnown() const noexcept { return mSizeKnown; }
    CTransmissionTouchedBits* GetSizeCarrier() const noexcept { return mSizeCarrier; }
    void SetLastSendTime(U32 time) noexcept { mLastSendTime = time; }
    U32 GetLastSendTime() const noexcept { return mLastSendTime; }

private:
    friend class CTransmissionTouchedBits;
    template <class Build>
    void Log(LogContext* context, Build build) const noexcept;

    TransmissionTouchedBitsPool* mPool;
    TouchedMask mPending{32, false};
    U32 mSizeToSend = 0;
    bool mSizeKnown = false;
    bool mIndependent;
    TouchedMask mInFlight{32, false};
    U32 mLastSendTime = 0;
    Vorn::String mObjectName;
    CTransmissionTouchedBits* mSizeCarrier = nullptr;
};
} // namespace nimbral::sonvel
