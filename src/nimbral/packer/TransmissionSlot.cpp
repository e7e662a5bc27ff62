/*
 * Tracks each packet's fate in a ring of slots and passes it to the listeners held there. The
 * window's counter picks a slot, which is marked sent; a later report with the same packet id
 * makes it delivered or lost and empties its listener list. Init must succeed before Open or
 * GetSlot yields a slot.
 */
#include "nimbral/packer/TransmissionSlot.hpp"

#include "nimbral/packer/StreamPacketPort.hpp"

namespace nimbral::sonvel
{
void CTransmissionSlot::OnPacketResult(LogContext* context, bool failed) noexcept
{
    mStatus = failed ? STATUS_LOST : STATUS_DELIVERED;
    FinalPass(context);
}

void CTransmissionSlot::SetStatus(LogContext* context, U32 status) noexcept
{
    if (status > STATUS_LOST)
        return;
    // The new status is stored before any pass, so a listener that reads the slot sees it. A
    // repeated final status still runs the pass, but reaches only listeners added since the last
    // one.
    const U32 old = mStatus;
    mStatus = status;
    if (status == STATUS_DELIVERED || status == STATUS_LOST)
        FinalPass(context);
    else if (status == STATUS_SENT && old != status)
        StatusPass(context, old, status);
}

void CTransmissionSlot::FinalPass(LogContext* context) noexcept
{
    // Each listener is told once, whether or not it takes itself off the list meanwhile.
    while (!mListeners.IsEmpty())
    {
        TransmissionListener* first = mListeners[0];
        first->OnTransmissionComplete(context);
        // The callback may have removed its own listener. With A and B held, if A leaves by itself
        // B is now at index 0, and erasing blindly would drop B untold.
        if (!mListeners.IsEmpty() && mListeners[0] == first)
            mListeners.EraseAt(0);
    }
}

// A listener that returns a negative code must already be off the list, otherwise the index stays
// on it and the loop never ends.
void CTransmissionSlot::StatusPass(LogContext* context, U32 oldStatus, U32 newStatus) noexcept
{
    // A listener that fails has taken itself off the list: the same index names the next one.
    for (U32 i = 0; i < mListeners.Count();)
        if (mListeners[i]->OnTransmissionStatusChanged(context, oldStatus, newStatus).GetCode() >= 0)
            ++i;
}

void CTransmissionSlot::AddListener(TransmissionListener* listener) noexcept
{
    for (TransmissionListener* held : mListeners)
        if (held == listener)
            return;
    mListeners.PushBack(listener);
}

void CTransmissionSlot::RemoveListener(TransmissionListener* listener) noexcept
{
    for (U32 i = 0; i < mListeners.Count(); ++i)
        if (mListeners[i] == listener)
        {
            mListeners.EraseAt(i);
            return;
        }
}

EResult CTransmissionSlot::OnTransmissionResult(U32 status, U32 packetId) noexcept
{
    if (packetId != mPacketId)
        return EResult::Failed;
    OnPacketResult(mContext, status != 0);
    return EResult::Ok;
}

bool TransmissionWindow::Init(StreamPacketPort* port, LogContext* context) noexcept
{
    // Runs while mPort is still the old port, the one that must release the old slots.
    Clear();
    mPort = port;
    mCounter = 0;
    if (!mSlots.Reserve(SLOT_COUNT, true) || !mSlots.Resize(SLOT_COUNT))
        return false;
    for (CTransmissionSlot& slot : mSlots)
        slot.SetContext(context);
    return true;
}

void TransmissionWindow::Clear() noexcept
{
    for (CTransmissionSlot& slot : mSlots)
    {
        if (mPort)
            mPort->ReleaseTransmissionSlot(&slot);
        slot.ReleaseListeners();
    }
    mSlots.FreeStorage();
    mCounter = 0;
}

CTransmissionSlot* TransmissionWindow::Open(LogContext* context, U32 packetId) noexcept
{
    if (mSlots.IsEmpty())
        return nullptr;
    ++mCounter;
    // The counter steps first, so the first packet gets id 1 in slot 1; id 64 lands in slot 0 and
    // id 65 reuses slot 1.
    CTransmissionSlot& slot = mSlots[mCounter % mSlots.Count()];
    slot.Open(mCounter, packetId);
    slot.SetStatus(context, CTransmissionSlot::STATUS_SENT);
    return &slot;
}

void TransmissionWindow::Cancel(CTransmissionSlot& slot) noexcept
{
    slot.Cancel();
    // The next Open then repeats this id and slot, which is right only if the cancelled slot was
    // the last one opened.
    --mCounter;
}

CTransmissionSlot* TransmissionWindow::GetSlot(U32 transmissionId) noexcept
{
    return mSlots.IsEmpty() ? nullptr : &mSlots[transmissionId % mSlots.Count()];
}

void TransmissionWindow::RemoveFromAll(TransmissionListener* listener) noexcept
{
    for (CTransmissionSlot& slot : mSlots)
        slot.RemoveListener(listener);
}
} // namespace nimbral::sonvel
