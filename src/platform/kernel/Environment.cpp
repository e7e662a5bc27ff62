#include "platform/kernel/Environment.hpp"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace Platform
{
namespace
{
std::atomic<bool> gDevelopmentBuild{true};
} // namespace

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

bool fDevelopmentBuild() noexcept
{
    return gDevelopmentBuild.load(std::memory_order_acquire);
}

void fSetDevelopmentBuild(bool development) noexcept
{
    gDevelopmentBuild.store(development, std::memory_order_release);
}

bool fDevelopmentVariable(const char* name, std::string& value)
{
    if (!fDevelopmentBuild())
    {
        value.clear();
        return false;
    }
    return fEnvironmentVariable(name, value);
}
} // namespace Platform
