#pragma once

#include "nimbral/base/EResult.hpp"
#include "nimbral/base/NameId.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"

namespace nimbral::sonvel
{
// A line of the object managers on the "netobject" channel, at the normal level unless given.
template <class Build>
inline void ObjectLog(LogContext* engine, Build build, S32 level = LOG_INFO) noexcept
{
    WriteLogLine(engine, LogChannel(LOG_NETOBJECT), level, build);
}

// A line of the replication agents on the "netagent" channel, at the normal level unless given.
template <class Build>
inline void AgentLog(LogContext* engine, Build build, S32 level = LOG_INFO) noexcept
{
    WriteLogLine(engine, LogChannel(LOG_NETAGENT), level, build);
}

// Logs the result's text and answers it.
inline EResult LogFailure(LogContext* engine, S32 code = EResult::Failed) noexcept
{
    const EResult failed(code);
    ObjectLog(engine, [&](Vorn::String& line) { line << failed.ToString(); });
    return failed;
}

inline const char* NameText(const NameId& name) noexcept
{
    return name.GetText() ? name.GetText() : "";
}
} // namespace nimbral::sonvel
