/*
 * Gives new chatter descriptors a value from the steady clock's tick count.
 */
#include "nimbral/protocol/PlayerDescriptor.hpp"

#include <chrono>

namespace nimbral::sonvel
{
U64 GenerateChatterDescriptorValue() noexcept
{
    return U64(std::chrono::steady_clock::now().time_since_epoch().count());
}
} // namespace nimbral::sonvel
