#pragma once

// The log statement and the assertion check of the whole library.
//
// AVU_LOG(Level, Category, parts) builds the whole line "[AvuServices - <level>| <category>]: "
// + parts + "\n" and hands it to the library's event log, which filters it; while the library is
// not initialised the line is dropped. AVU_ASSERT(condition, parts) logs "AvuServices ASSERT: " +
// parts + the source position at Error in Core and reports the failure to the assertion handler;
// then the code after the check goes on. AVU_VERIFY(expression) is the check with the fixed
// message "Unexpected result (QK_VERIFY)".

#include "avuservices/log/assertion.hpp"
#include "avuservices/log/logTypes.hpp"
#include "avuservices/log/stringStream.hpp"

namespace avuservices
{

// Hands a finished line to the library's event log (`EventLog::findLibraryLog`); nothing without.
void output(LogLevel level, LogCategory category, const String& text, const String& file, int line);

} // namespace avuservices

#define AVU_LOG_AT(level, category, file, line, parts)                                                       \
    do                                                                                                       \
    {                                                                                                        \
        ::avuservices::StringStream avuLogStream_;                                                           \
        avuLogStream_ << "[AvuServices - " << ::avuservices::getLogLevelName(level) << "| "                  \
                      << ::avuservices::getLogCategoryName(category) << "]: " << parts << "\n";              \
        ::avuservices::output(level, category, avuLogStream_.getString(), ::avuservices::String(file),       \
                              line);                                                                         \
    } while (0)

#define AVU_LOG(level, category, parts)                                                                      \
    AVU_LOG_AT(::avuservices::LogLevel::level, ::avuservices::LogCategory::category, __FILE__, __LINE__,     \
               parts)

#define AVU_ASSERT(condition, parts)                                                                         \
    do                                                                                                       \
    {                                                                                                        \
        const bool conditionResult = static_cast<bool>(condition);                                           \
        if (!conditionResult)                                                                                \
        {                                                                                                    \
            AVU_LOG(Error, Core,                                                                             \
                    "AvuServices ASSERT: " << parts << " " << __FILE__ << ", line " << __LINE__);            \
            ::avuservices::raiseAssertFailure("conditionResult", __FILE__, __LINE__);                        \
        }                                                                                                    \
    } while (0)

#define AVU_VERIFY(expression) AVU_ASSERT(expression, "Unexpected result (QK_VERIFY)")
