#pragma once

// Entry points of the library: start-up, the two-step shutdown and the instance-wide settings.

#include "avuservices/core/settings.hpp"
#include "avuservices/log/logTypes.hpp"
#include "avuservices/types/dateTime.hpp"
#include "avuservices/log/string.hpp"

#include <cstdint>

namespace avuservices
{

enum InitializeResult : int32_t
{
    InitializeSuccess = 0,
    InitializeInvalidApplicationId = 1,
    InitializeInvalidBuildId = 2,
    InitializeInvalidEnvironment = 3,
};

// Validates the settings and creates (or takes one more reference on) the instance.
int32_t initialize(const ApplicationSettings& application, const SystemSettings& system);
// Cancels all jobs when the last reference is being released.
void uninitializeStart();
// Called until it returns true; each successful initialize needs one true result.
bool uninitializeComplete();
// Runs the scheduler on the calling thread (timeout UINT64_MAX: no deadline); nothing without an
// instance.
void dispatch(uint64_t timeoutMs, bool loop);
// One pass on the calling thread, only when no library thread dispatches.
void dispatchWhenExternal(uint64_t timeoutMs);
// Holds the scheduler's execution lock on the calling thread (no job step runs meanwhile) and
// releases one such hold; nothing without an instance.
void enterExecutionLock();
void leaveExecutionLock();

String getApplicationId();
String getLocaleCode();
void setLocaleCode(const String& code);
void setMinimumLogLevel(LogLevel level);
// The server clock's reading as a UTC date and time; all fields 0 without an instance.
DateTime getServerDateTime();

} // namespace avuservices
