/*
 * Deals out type numbers from a plain counter that starts at 0.
 */
#include "vorn/threads/Atomic.hpp"

namespace Vorn
{
static U32 sNextTypeNumber = 0;

U32 NextTypeNumber() noexcept
{
    return sNextTypeNumber++;
}
} // namespace Vorn
