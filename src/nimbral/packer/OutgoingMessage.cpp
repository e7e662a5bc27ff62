#include "nimbral/packer/OutgoingMessage.hpp"

#include "nimbral/memory/AllocatorAccess.hpp"

namespace nimbral::sonvel
{
void OutgoingMessage::Release() noexcept
{
    if (mRefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // The block starts at the most derived object, wherever this base lies in it.
    void* block = dynamic_cast<void*>(this);
    this->~OutgoingMessage();
    Vorn::MemoryManager::Current().Free(Vorn::KIND_DELETE, block, GetAllocator(), 0, nullptr);
}
} // namespace nimbral::sonvel
