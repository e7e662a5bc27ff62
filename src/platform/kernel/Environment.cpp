#include "platform/kernel/Environment.hpp"

#include <cstdlib>
#include <cstring>

namespace Platform
{
bool fEnvironmentVariable(const char* name, std::string& value)
{
    value.clear();
    const char* found = name != nullptr ? std::getenv(name) : nullptr;
    if (found == nullptr)
    {
        return false;
    }
    value = found;
    return true;
}

bool fSetEnvironmentVariable(const char* name, const char* value)
{
    if (name == nullptr || name[0] == 0 || std::strchr(name, '=') != nullptr)
    {
        return false;
    }
    return value != nullptr ? ::setenv(name, value, 1) == 0 : ::unsetenv(name) == 0;
}

void fSetGlDriverDefaults() noexcept
{
    // Mesa's software rasteriser (llvmpipe, up to at least 22.3) lets its worker threads signal a
    // frame's fence after the drawing thread, seeing the fence complete without taking its lock,
    // has freed it: the late unlock writes into freed memory and corrupts the C heap. Rasterising
    // on the drawing thread has no such race. Read when the driver's screen starts.
    ::setenv("LP_NUM_THREADS", "0", 0);
}
} // namespace Platform
