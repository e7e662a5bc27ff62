#pragma once

// What the network side's session clocks tell the main thread's copies: each change with the system
// time at which it was measured, so that both copies head for the same target.
//
// Posted by the network half; the clone belongs to the dispatcher that delivers it on the main
// thread.

#include "nimbral/events/Event.hpp"

namespace nimbral::sonvel::session_time::internal::inEvent
{
// The base of the internal clock events.
class Event : public nimbral::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Event, "nimbral::sonvel::session_time::internal::inEvent::Event", nimbral::Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class SetSessionTimeInMs : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(SetSessionTimeInMs,
                         "nimbral::sonvel::session_time::internal::inEvent::SetSessionTimeInMs", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    U32 sessionRefId = 0;
    U32 systemTimeMs = 0;
    U32 sessionTimeMs = 0;
};

class RemoveSessionTime : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(RemoveSessionTime,
                         "nimbral::sonvel::session_time::internal::inEvent::RemoveSessionTime", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    U32 sessionRefId = 0;
};
} // namespace nimbral::sonvel::session_time::internal::inEvent
