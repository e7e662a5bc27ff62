#pragma once

// What the two session time managers share besides their tables: the checks and lines of a read of
// a missing clock, of a removal, and of their event entries.
//
// Functions that keep no state, called on each manager's thread.

#include "nimbral/base/EResult.hpp"
#include "nimbral/log/Logger.hpp"

namespace nimbral::sonvel::session::time_common
{
// The warning of a read of a session without a clock.
void LogTimerNotAvailable(LogContext* log, U32 sessionRefId) noexcept;
// Checks a removal and writes its line: Failed for an id of 128 or more (all ones included), Ok
// for an absent entry; true only when the entry is present and is to be removed.
bool BeginRemoval(LogContext* log, U32 sessionRefId, bool present, U32 tableSize, EResult& result) noexcept;
// The entry line of an event ("(Event ") or a function ("(Function ") on the netinvoke channel.
void LogInvoke(LogContext* log, const char* manager, const char* text, const void* object,
               bool function) noexcept;
} // namespace nimbral::sonvel::session::time_common
