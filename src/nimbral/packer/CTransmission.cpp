#include "nimbral/packer/CTransmission.hpp"

namespace nimbral::sonvel
{
void CTransmission::Unlink() noexcept
{
    if (mPrevious)
        mPrevious->mNext = mNext;
    if (mNext)
        mNext->mPrevious = mPrevious;
}

void CTransmission::Terminate() noexcept
{
    mState = STATE_OUTSTANDING;
    if (mSlot)
    {
        mSlot->RemoveListener(this);
        mSlot = nullptr;
    }
    mTransmissionId = DETACHED_ID;
    if (mTerminationListener)
        mTerminationListener->OnTransmissionTerminate(this);
}

void CTransmission::AttachTo(CTransmissionSlot& slot) noexcept
{
    if (slot.GetTransmissionId() == CTransmissionSlot::NEVER_OPENED)
        return;
    mSlot = &slot;
    mTransmissionId = slot.GetTransmissionId();
    mState = STATE_OUTSTANDING;
    slot.AddListener(this);
    slot.MarkPacking();
}
} // namespace nimbral::sonvel
