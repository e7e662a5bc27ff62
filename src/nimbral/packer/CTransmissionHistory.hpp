#pragma once

// A sender's record, for one destination peer, of the packets that carry its content and are not
// settled yet, with the listener interfaces of its owner. It owns its outstanding transmissions and
// listens to slots it does not own; network thread only.

#include "nimbral/packer/CTransmission.hpp"

#include "vorn/text/String.hpp"

namespace nimbral::sonvel
{
// The owner's interfaces: told when a packet of the history's completed, and when the number of
// outstanding transmissions reaches the raise threshold or falls back to the clear threshold.
class HistoryNotificationListener
{
public:
    virtual ~HistoryNotificationListener() = default;
    virtual void OnHistoryChanged(LogContext* context) noexcept = 0;
};

class HistoryThresholdListener
{
public:
    virtual ~HistoryThresholdListener() = default;
    virtual EResult OnThresholdRaise(LogContext* ownerContext, U32 peerId) noexcept = 0;
    virtual EResult OnThresholdClear(LogContext* ownerContext, U32 peerId) noexcept = 0;
};

// A sender's record, for one destination peer, of the packets that carry its content and are not
// settled yet. It listens to the slot of each such packet (before the packet's own transmission,
// so its owner hears of a change first) and keeps the list of its outstanding transmissions,
// newest first. At most 255 are outstanding: the count is 8 bits.
class CTransmissionHistory : public TransmissionListener,
                             public TransmissionTerminationListener,
                             public TypedObject
{
public:
    NIMBRAL_DYNAMIC_TYPE(CTransmissionHistory, "nimbral::sonvel::CTransmissionHistory", void)

    static constexpr U8 FLAG_BASELINE = 1;
    static constexpr U8 FLAG_CHANGED = 2;
    static constexpr U8 FLAG_THRESHOLD = 4;
    static constexpr U32 MAX_OUTSTANDING = 255;

    explicit CTransmissionHistory(LogContext* ownerContext) noexcept : mOwnerContext(ownerContext) {}
    CTransmissionHistory(const CTransmissionHistory&) = delete;
    CTransmissionHistory& operator=(const CTransmissionHistory&) = delete;

    // Clears the baseline flag, keeps the listeners, forgets the window and resets the content;
    // the owner stores the window afterwards.
    void Init(HistoryNotificationListener* notification, HistoryThresholdListener* threshold) noexcept;
    // Raise at n, clear at n - 5 (at n itself for n of 5 or less).
    void SetTransmissionThreshold(U8 n) noexcept;

    EResult OnTransmissionComplete(LogContext* context) noexcept override;
    EResult OnTransmissionStatusChanged(LogContext*, U32, U32) noexcept override { return EResult::Ok; }

    // Leaves every slot, forgets the window and the threshold listener.
    virtual void Shutdown() noexcept;
    virtual void Reset() noexcept {}
    void ClearChangedFlag() noexcept { mFlags &= U8(~FLAG_CHANGED); }
    bool IsIdle() const noexcept { return !HasPendingData(); }
    virtual bool HasPendingData() const noexcept = 0;
    virtual Vorn::String Describe() const noexcept { return Vorn::String(); }
    // Tells the threshold listener once per crossing; the listener's answer, else Ok.
    EResult RaiseThreshold() noexcept;
    EResult ClearThreshold() noexcept;

    void SetWindow(TransmissionWindow* window) noexcept { mWindow = window; }
    TransmissionWindow* GetWindow() const noexcept { return mWindow; }
    void SetPeerId(U32 peerId) noexcept { mPeerId = peerId; }
    U32 GetPeerId() const noexcept { return mPeerId; }
    U8 GetFlags() const noexcept { return mFlags; }
    U32 GetTransmissionCount() const noexcept { return mCount; }
    U8 GetRaiseThreshold() const noexcept { return mRaise; }
    U8 GetClearThreshold() const noexcept { return mClear; }
    CTransmission* GetNewestTransmission() const noexcept { return mNewest; }
    LogContext* GetOwnerContext() const noexcept { return mOwnerContext; }
    void SetBaseline() noexcept { mFlags |= FLAG_BASELINE; }

protected:
    virtual void OnInitHistory() noexcept {}
    // Registers this history and the transmission with the window's slot for the id.
    void Attach(CTransmission& transmission, U32 transmissionId) noexcept;
    // Files a new transmission at the head and raises the threshold when it is reached.
    void Link(CTransmission& transmission) noexcept;
    // Takes a terminated transmission off the list and clears the threshold when it is reached;
    // the caller gives its block back.
    void Detach(CTransmission& transmission) noexcept;
    // Terminates every outstanding transmission, newest first.
    void TerminateAll() noexcept;

    TransmissionWindow* mWindow = nullptr;
    HistoryNotificationListener* mNotification = nullptr;
    HistoryThresholdListener* mThreshold = nullptr;
    U8 mFlags = 0;
    U8 mCount = 0;
    U8 mRaise = 255;
    U8 mClear = 255;
    U32 mPeerId = 0;
    LogContext* mOwnerContext;
    CTransmission* mNewest = nullptr;
};
} // namespace nimbral::sonvel
