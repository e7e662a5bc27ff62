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
} // namespace Platform
