#include "nimbral/packer/CTransmissionHistory.hpp"

namespace nimbral::sonvel
{
void CTransmissionHistory::Init(HistoryNotificationListener* notification,
                                HistoryThresholdListener* threshold) noexcept
{
    OnInitHistory();
    mFlags &= U8(~FLAG_BASELINE);
    mNotification = notification;
    mThreshold = threshold;
    mWindow = nullptr;
    Reset();
}

void CTransmissionHistory::SetTransmissionThreshold(U8 n) noexcept
{
    mRaise = n;
    mClear = n > 5 ? U8(n - 5) : n;
}

EResult CTransmissionHistory::OnTransmissionComplete(LogContext* context) noexcept
{
    mFlags |= FLAG_CHANGED;
    if (mNotification)
        mNotification->OnHistoryChanged(context);
    return EResult::Ok;
}

void CTransmissionHistory::Shutdown() noexcept
{
    if (mWindow)
        mWindow->RemoveFromAll(this);
    mWindow = nullptr;
    mThreshold = nullptr;
}

EResult CTransmissionHistory::RaiseThreshold() noexcept
{
    if (mFlags & FLAG_THRESHOLD)
        return EResult::Ok;
    mFlags |= FLAG_THRESHOLD;
    return mThreshold ? mThreshold->OnThresholdRaise(mOwnerContext, mPeerId) : EResult(EResult::Ok);
}

EResult CTransmissionHistory::ClearThreshold() noexcept
{
    if (!(mFlags & FLAG_THRESHOLD))
        return EResult::Ok;
    mFlags &= U8(~FLAG_THRESHOLD);
    return mThreshold ? mThreshold->OnThresholdClear(mOwnerContext, mPeerId) : EResult(EResult::Ok);
}

void CTransmissionHistory::Attach(CTransmission& transmission, U32 transmissionId) noexcept
{
    transmission.mAddedForId = transmissionId;
    CTransmissionSlot* slot = mWindow ? mWindow->GetSlot(transmissionId) : nullptr;
    if (!slot)
        return;
    slot->AddListener(this);
    transmission.AttachTo(*slot);
}

void CTransmissionHistory::Link(CTransmission& transmission) noexcept
{
    transmission.mHistory = this;
    transmission.mTerminationListener = this;
    transmission.mNext = mNewest;
    transmission.mPrevious = nullptr;
    if (mNewest)
        mNewest->mPrevious = &transmission;
    mNewest = &transmission;
    ++mCount;
    if (mCount >= mRaise && !(mFlags & FLAG_THRESHOLD))
        RaiseThreshold();
}

void CTransmissionHistory::Detach(CTransmission& transmission) noexcept
{
    if (mNewest == &transmission)
        mNewest = transmission.mNext;
    transmission.Unlink();
    if (mCount != 0)
        --mCount;
    if (mCount <= mClear && (mFlags & FLAG_THRESHOLD))
        ClearThreshold();
}

void CTransmissionHistory::TerminateAll() noexcept
{
    for (CTransmission* transmission = mNewest; transmission;)
    {
        CTransmission* next = transmission->mNext;
        transmission->Terminate();
        transmission = next;
    }
    mNewest = nullptr;
}
} // namespace nimbral::sonvel
