/*
 * Frees a message when the count before the decrement was one, the last reference.
 */
#include "nimbral/packer/OutgoingMessage.hpp"

#include "nimbral/memory/AllocatorAccess.hpp"

namespace nimbral::sonvel
{
void OutgoingMessage::Release() noexcept
{
    if (mRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        DeleteThroughBase(this);
}
} // namespace nimbral::sonvel
