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
    for (uint32_t i = 0; name && i < std::size(kLevelNames); ++i)
        if (std::strcmp(name, kLevelNames[i]) == 0)
            return static_cast<LogLevel>(i);
    return LogLevel::LogLevelBegin;
}

LogCategory getLogCategoryFromName(const char* name) noexcept
{
    for (uint32_t i = 0; name && i < std::size(kCategoryNames); ++i)
        if (std::strcmp(name, kCategoryNames[i]) == 0)
            return static_cast<LogCategory>(i);
    return LogCategory::Core;
}

} // namespace avuservices
