#pragma once

// Levels and categories of the library's log lines, with their fixed names.

#include <cstdint>

namespace avuservices
{

enum class LogLevel : int32_t
{
    LogLevelBegin = 0,
    Debug = 1,
    Info = 2,
    Warning = 3,
    Error = 4,
    Always = 5,
    LogLevelEnd = 6,
};

enum class LogCategory : int32_t
{
    Core,
    HttpInternal,
    Event,
    Job,
    Task,
    Scheduler,
    Test,
    Authentication,
    Configuration,
    Entity,
    Friend,
    Localization,
    Profile,
    SocialFeed,
    OrviaWin,
    User,
    Websocket,
    Http,
    Connection,
    Messaging,
    News,
    Notification,
    Async,
    UserContent,
    LogCategory_End,
    LogCategory_Begin = Core,
};

// Empty text for a value outside the table.
const char* getLogLevelName(LogLevel level) noexcept;
const char* getLogCategoryName(LogCategory category) noexcept;
// Case-sensitive; an unknown name gives LogLevelBegin / Core.
LogLevel getLogLevelFromName(const char* name) noexcept;
LogCategory getLogCategoryFromName(const char* name) noexcept;

} // namespace avuservices
