#include "avuservices/log/logTypes.hpp"

#include <cstring>
#include <iterator>

namespace avuservices
{
namespace
{

const char* const kLevelNames[] = {"LogLevelBegin", "Debug",  "Info",       "Warning",
                                   "Error",         "Always", "LogLevelEnd"};
const char* const kCategoryNames[] = {
    "Core",       "HttpInternal",   "Event",         "Job",          "Task",      "Scheduler",
    "Test",       "Authentication", "Configuration", "Entity",       "Friend",    "Localization",
    "Profile",    "SocialFeed",     "OrviaWin",      "User",         "Websocket", "Http",
    "Connection", "Messaging",      "News",          "Notification", "Async",     "UserContent"};

// Index of the first equal name (case-sensitive), or 0.
template <size_t N>
uint32_t indexOfName(const char* const (&names)[N], const char* name) noexcept
{
    for (uint32_t i = 0; name && i < N; ++i)
        if (std::strcmp(name, names[i]) == 0)
            return i;
    return 0;
}

} // namespace

const char* getLogLevelName(LogLevel level) noexcept
{
    const auto index = static_cast<uint32_t>(level);
    return index < std::size(kLevelNames) ? kLevelNames[index] : "";
}

const char* getLogCategoryName(LogCategory category) noexcept
{
    const auto index = static_cast<uint32_t>(category);
    return index < std::size(kCategoryNames) ? kCategoryNames[index] : "";
}

LogLevel getLogLevelFromName(const char* name) noexcept
{
    return static_cast<LogLevel>(indexOfName(kLevelNames, name));
}

LogCategory getLogCategoryFromName(const char* name) noexcept
{
    return static_cast<LogCategory>(indexOfName(kCategoryNames, name));
}

} // namespace avuservices
