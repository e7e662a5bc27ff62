#pragma once

// The engine's system and session time: the clock it reads (the core's unless one is installed),
// the requests that set a session's clock and the synchronous time functions. The installed clock
// is its installer's; the session time managers take requests on either thread.

#include "nimbral/base/EResult.hpp"
#include "nimbral/base/Timer.hpp"
#include "nimbral/events/Event.hpp"

namespace nimbral::sonvel::time
{
// The clock the engine's system time reads instead of the core's (null: the core's own clock).
void SetSystemClock(const MillisecondClock* clock) noexcept;

namespace inEvent
{
// The base of the time requests.
class Event : public nimbral::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Event, "nimbral::sonvel::time::inEvent::Event", nimbral::Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    // The session the request is about; all ones (-1) until set, which no session's table takes.
    U32 sessionRefId = 0xFFFFFFFFu;
};

// Sets a session's clock: the session time it had at the given system time. The session time
// managers take it on either thread.
class SetSessionTimeInMs : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(SetSessionTimeInMs, "nimbral::sonvel::time::inEvent::SetSessionTimeInMs", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    // The system time is the one read when the request was made (none: the session stays unset).
    void Init(LogContext* context, const U32* session, U32 systemTime, U32 sessionTime, S32 replyTo,
              U64 cookie) noexcept
    {
        SetRouting(context, replyTo, cookie);
        sessionRefId = session ? *session : 0xFFFFFFFFu;
        systemTimeMs = systemTime;
        sessionTimeMs = sessionTime;
    }
    U32 systemTimeMs = 0;
    U32 sessionTimeMs = 0;
};

// Sets the session's clock to the session time now: the engine's system time is read first, and
// its failure answered without posting.
EResult PostSetSessionTimeInMs(U32 sessionRefId, U32 sessionTimeMs, S32 resultHandlerRefId,
                               U64 userValue) noexcept;
} // namespace inEvent

// The time functions a session time manager answers at once (its OnSyncEvent): the function object
// carries its answer.
namespace inFunc
{
// The base of the time functions.
class Function : public nimbral::Function
{
public:
    NIMBRAL_DYNAMIC_TYPE(Function, "nimbral::sonvel::time::inFunc::Function", nimbral::Function)
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

// The returns of the time functions: the time written.
class FunctionReturn : public nimbral::FunctionReturn
{
public:
    NIMBRAL_DYNAMIC_TYPE(FunctionReturn, "nimbral::sonvel::time::inFunc::FunctionReturn",
                         nimbral::FunctionReturn)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    U32 value = 0;
};

class GetSystemTimeInMsReturn : public FunctionReturn
{
public:
    NIMBRAL_DYNAMIC_TYPE(GetSystemTimeInMsReturn, "nimbral::sonvel::time::inFunc::GetSystemTimeInMsReturn",
                         FunctionReturn)
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

class GetSessionTimeInMsReturn : public FunctionReturn
{
public:
    NIMBRAL_DYNAMIC_TYPE(GetSessionTimeInMsReturn, "nimbral::sonvel::time::inFunc::GetSessionTimeInMsReturn",
                         FunctionReturn)
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

class GetSystemTimeInMs : public Function
{
public:
    NIMBRAL_DYNAMIC_TYPE(GetSystemTimeInMs, "nimbral::sonvel::time::inFunc::GetSystemTimeInMs", Function)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    U32 value = 0;
};
// The free functions of the same names hide the classes; these names reach them.
using GetSystemTimeInMsFunction = class GetSystemTimeInMs;

class GetSessionTimeInMs : public Function
{
public:
    NIMBRAL_DYNAMIC_TYPE(GetSessionTimeInMs, "nimbral::sonvel::time::inFunc::GetSessionTimeInMs", Function)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    U32 sessionRefId = 0;
    U32 value = 0;
};
using GetSessionTimeInMsFunction = class GetSessionTimeInMs;

// The engine's system time in milliseconds; EngineNotCreated without an engine, and then the time
// is left as it was.
EResult GetSystemTimeInMs(U32& time) noexcept;
// The session's time in milliseconds as the main thread's copy of its clock reads it (0 for a
// session without a clock). EngineNotCreated until the engine's initialisation has completed; the
// time is written only when the answer is not a failure.
EResult GetSessionTimeInMs(U32 sessionRefId, U32& time) noexcept;
} // namespace inFunc
} // namespace nimbral::sonvel::time
