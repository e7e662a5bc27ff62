#pragma once

// Thread-local slots, as the thread registry keeps each thread's object and error code in them. Any
// thread may take and free slots (the taken mask is atomic); each thread reads and writes only its
// own values, which start out null. The slots hold pointers only, never owning what they point at.

#include "vorn/base/Types.hpp"

#include <atomic>

namespace Vorn
{
// Eight thread-local slots, each holding one pointer per thread. Take answers the lowest free slot
// (or -1 when all are taken); every thread's values start out null.
class TlsSlotManager
{
public:
    static constexpr S32 SLOT_COUNT = 8;
    // The calling thread's value array holds three words before the slot values.
    static constexpr S32 FIRST_VALUE = 3;

    TlsSlotManager() noexcept = default;
    TlsSlotManager(const TlsSlotManager&) = delete;
    TlsSlotManager& operator=(const TlsSlotManager&) = delete;

    S32 Take() noexcept;
    void Free(S32 slot) noexcept;
    bool IsTaken(S32 slot) const noexcept;

    // The calling thread's value array.
    static void** GetValues() noexcept;
    static void* GetValue(S32 slot) noexcept;
    // Sets the calling thread's value and answers the value array.
    static void** SetValue(S32 slot, void* value) noexcept;

private:
    std::atomic<U32> mTaken{0};
};

using ThreadLocalSlots = TlsSlotManager;
} // namespace Vorn
