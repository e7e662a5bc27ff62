/*
 * Fills a buffer from the kernel's random generator with one getrandom call.
 */
#include "nimbral/platform/Random.hpp"

#include <sys/random.h>

namespace nimbral::platform
{
bool FillRandomBytes(void* bytes, size_t count) noexcept
{
    return getrandom(bytes, count, 0) == ssize_t(count);
}
} // namespace nimbral::platform
