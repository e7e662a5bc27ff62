#include "platform/kernel/Environment.hpp"

#include <cstdlib>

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
} // namespace Platform
