#pragma once

// The application's switches of the instance's event log; without an instance each only reports
// the missing instance.

#include "avuservices/log/logTypes.hpp"

#include <cstdint>

namespace avuservices
{

class LoggingHelper
{
public:
    // false: minimum level Warning. true: minimum level Debug, then the chatty task categories
    // (Scheduler, Task, Job, HttpInternal, Async) are switched off.
    static void enableLogs(bool enabled);
    static void enableCategory(LogCategory category, int32_t mode);
    static void removeCategory(LogCategory category, int32_t exclusive);
    static void enableRawOutput(bool enabled);
};

} // namespace avuservices
