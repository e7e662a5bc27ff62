#include "platform/kernel/ComputerName.hpp"

#include <cstring>

#include <unistd.h>

namespace Platform
{
bool fComputerName(char* buffer, std::size_t size) noexcept
{
    if (buffer == nullptr || size == 0)
    {
        return false;
    }
    if (gethostname(buffer, size) != 0)
    {
        return false;
    }
    // A name that was cut need not be terminated.
    return std::memchr(buffer, 0, size) != nullptr;
}
} // namespace Platform
