#pragma once

// The log lines of the object managers and replication agents, and the details they print. Helpers
// over the caller's log context, called on the thread that logs.

#include "nimbral/base/EResult.hpp"
#include "nimbral/base/NameId.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/protocol/Identifiers.hpp"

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

// The details of a trace line: the object's GUID, or a text and the object reference id.
inline Vorn::String NetworkGuidDetails(const ObjectGUID& guid) noexcept
{
    Vorn::String text;
    text << ": (GUID " << guid.ToString() << ") ";
    return text;
}

inline Vorn::String NetworkHandleDetails(const char* what, S32 handle) noexcept
{
    Vorn::String text;
    text << ": " << what << "(ObjectRefId " << U32(handle) << ")";
    return text;
}

// The id of a protocol entry's name as messages carry it.
inline U32 NetworkEntryHash(const char* name) noexcept
{
    return NameId(name, false, false).GetId();
}

inline const char* TrueFalse(bool value) noexcept
{
    return value ? "True" : "False";
}

inline const char* NameText(const NameId& name) noexcept
{
    return name.GetText() ? name.GetText() : "";
}
} // namespace nimbral::sonvel
