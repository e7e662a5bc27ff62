#pragma once

// What one packet carried for one history, which learns the packet's fate, and the owner told when
// it ends. Transmissions belong to the history that made them and are kept on its list until
// settled; network thread only.

#include "nimbral/packer/TransmissionSlot.hpp"
#include "nimbral/types/DynamicType.hpp"

namespace nimbral::sonvel
{
class CTransmission;
class CTransmissionHistory;

// The owner of a transmission, told when the transmission ends for any reason.
class TransmissionTerminationListener
{
public:
    virtual ~TransmissionTerminationListener() = default;
    virtual EResult OnTransmissionTerminate(CTransmission* transmission) noexcept = 0;
};

// What one packet carried for one history: attached to the packet's slot, it learns the packet's
// fate and acts on its content. Outstanding transmissions of a history form a list, newest first.
class CTransmission : public TransmissionListener, public TypedObject
{
public:
    NIMBRAL_DYNAMIC_TYPE(CTransmission, "nimbral::sonvel::CTransmission", void)

    static constexpr U32 DETACHED_ID = 0xFFFFFFFFu;
    // The state while outstanding and after termination; otherwise the slot status it completed with.
    static constexpr U32 STATE_OUTSTANDING = 4;

    CTransmission() noexcept = default;
    CTransmission(const CTransmission&) = delete;
    CTransmission& operator=(const CTransmission&) = delete;

    EResult OnTransmissionStatusChanged(LogContext*, U32, U32) noexcept override { return EResult::Ok; }
    bool IsAttached() const noexcept { return mSlot != nullptr; }
    virtual void SetResult(const EResult&) noexcept {}
    // Joins the newer and the older neighbour to each other; its own links stay as they are.
    void Unlink() noexcept;
    // Leaves the slot and tells the owner, which unlinks it and gives its block back: nothing of
    // the transmission may be touched afterwards.
    void Terminate() noexcept;

    // Registers with the slot when the slot was ever opened, and marks the slot as being packed.
    void AttachTo(CTransmissionSlot& slot) noexcept;

    CTransmissionSlot* GetSlot() const noexcept { return mSlot; }
    U32 GetTransmissionId() const noexcept { return mTransmissionId; }
    // The id of the packet the history added it for: unlike the attached id it outlives
    // termination (the owner is told after the transmission has left its slot) and a transmission
    // that found no open slot.
    U32 GetAddedForId() const noexcept { return mAddedForId; }
    U32 GetState() const noexcept { return mState; }
    CTransmissionHistory* GetHistory() const noexcept { return mHistory; }
    CTransmission* GetNext() const noexcept { return mNext; }
    CTransmission* GetPrevious() const noexcept { return mPrevious; }

protected:
    friend class CTransmissionHistory;
    // The slot was reused for a newer packet before this one's fate was known.
    bool IsStale() const noexcept { return mSlot && mSlot->GetTransmissionId() != mTransmissionId; }

    CTransmissionSlot* mSlot = nullptr;
    U32 mTransmissionId = DETACHED_ID;
    U32 mAddedForId = DETACHED_ID;
    U32 mState = STATE_OUTSTANDING;
    CTransmissionHistory* mHistory = nullptr;
    TransmissionTerminationListener* mTerminationListener = nullptr;
    CTransmission* mNext = nullptr;
    CTransmission* mPrevious = nullptr;
};
} // namespace nimbral::sonvel
