#include "nimbral/session/SessionTimeCommon.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/log/LogChannels.hpp"

#include <cstdint>

namespace nimbral::sonvel::session::time_common
{
void LogTimerNotAvailable(LogContext* log, U32 sessionRefId) noexcept
{
    WriteLogLine(log, LogChannel(LOG_TIMER), LOG_WARNING,
                 [&](Vorn::String& line)
                 {
                     line << "[SRefId " << sessionRefId
                          << "] - SessionTimeManager_Common::GetSessionTimeInMs - Timer not available.";
                 });
}

bool BeginRemoval(LogContext* log, U32 sessionRefId, bool present, U32 tableSize, EResult& result) noexcept
{
    const char* text = "] - SessionTimeManager_Common::RemoveSessionTime.";
    S32 level = LOG_INFO;
    result = EResult(EResult::Ok);
    if (sessionRefId >= tableSize)
    {
        text = "] - SessionTimeManager_Common::RemoveSessionTime - Invalid SessionRefId";
        result = EResult(EResult::Failed);
    }
    else if (!present)
    {
        text = "] - SessionTimeManager_Common::RemoveSessionTime - Not found.";
        level = LOG_WARNING;
    }
    WriteLogLine(log, LogChannel(LOG_TIMER), level,
                 [&](Vorn::String& line) { line << "[SRefId " << sessionRefId << text; });
    return sessionRefId < tableSize && present;
}

void LogInvoke(LogContext* log, const char* manager, const char* text, const void* object,
               bool function) noexcept
{
    WriteLogLine(log, LogChannel(LOG_NETINVOKE), LOG_INFO,
                 [&](Vorn::String& line)
                 {
                     line << manager << "::NetInvoke - " << text << (function ? "(Function " : "(Event ")
                          << U64(reinterpret_cast<uintptr_t>(object)) << ")";
                 });
}
} // namespace nimbral::sonvel::session::time_common
