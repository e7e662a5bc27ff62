/*
 * Slot numbers come from a compare-and-swap loop on each manager's own mask, while the values live
 * in one thread-local array that every manager in the thread shares.
 */
#include "vorn/threads/TlsSlotManager.hpp"

namespace Vorn
{
namespace
{
thread_local void* tValues[TlsSlotManager::FIRST_VALUE + TlsSlotManager::SLOT_COUNT] = {};

bool ValidSlot(S32 slot)
{
    return slot >= 0 && slot < TlsSlotManager::SLOT_COUNT;
}
} // namespace

S32 TlsSlotManager::Take() noexcept
{
    U32 taken = mTaken.load(std::memory_order_relaxed);
    for (;;)
    {
        S32 slot = 0;
        while (slot < SLOT_COUNT && (taken & (1u << slot)))
            ++slot;
        if (slot == SLOT_COUNT)
            return -1;
        // A failed exchange reloads taken, so the search starts again on current bits. With taken
        // 0b0101, slot 1 is free and 0b0111 is stored.
        if (mTaken.compare_exchange_weak(taken, taken | (1u << slot), std::memory_order_acq_rel))
            return slot;
    }
}

void TlsSlotManager::Free(S32 slot) noexcept
{
    // An out-of-range slot, such as the -1 of a failed Take, must not reach the shift.
    if (ValidSlot(slot))
        mTaken.fetch_and(~(1u << slot), std::memory_order_acq_rel);
}

bool TlsSlotManager::IsTaken(S32 slot) const noexcept
{
    return ValidSlot(slot) && (mTaken.load(std::memory_order_acquire) & (1u << slot));
}

void** TlsSlotManager::GetValues() noexcept
{
    return tValues;
}

void* TlsSlotManager::GetValue(S32 slot) noexcept
{
    return ValidSlot(slot) ? tValues[FIRST_VALUE + slot] : nullptr;
}

void** TlsSlotManager::SetValue(S32 slot, void* value) noexcept
{
    if (ValidSlot(slot))
        tValues[FIRST_VALUE + slot] = value;
    return tValues;
}
} // namespace Vorn
