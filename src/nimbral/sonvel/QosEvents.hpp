#pragma once

#include "nimbral/events/Handler.hpp"
#include "nimbral/net/IpAddress.hpp"
#include "vorn/containers/Vector.hpp"
#include "vorn/text/String.hpp"

namespace nimbral::sonvel::QOS
{
namespace inEvent
{
class Ping : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Ping, "nimbral::sonvel::QOS::inEvent::Ping", Event)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    IpAddress peer;
    U32 option = 0;
};

class PingMultiple : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(PingMultiple, "nimbral::sonvel::QOS::inEvent::PingMultiple", Event)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    Vorn::Vector<IpAddress> peers;
    U32 option = 0;
};

class SetQOSHandler : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(SetQOSHandler, "nimbral::sonvel::QOS::inEvent::SetQOSHandler", Event)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    S32 handlerRefId = -1;
};

// Posting functions: each builds its request, posts it with `replyTo` as result handler and the
// given tag and user data, and answers the posting's result (EngineNotCreated without an engine).
// `handlerRefId` -1 clears the handler.
EResult PostPing(const IpAddress& peer, U32 option, S32 replyTo, U32 tag, U32 userData) noexcept;
EResult PostPingMultiple(const Vorn::Vector<IpAddress>& peers, U32 option, S32 replyTo, U32 tag,
                         U32 userData) noexcept;
EResult PostSetQOSHandler(S32 handlerRefId, S32 replyTo, U32 tag, U32 userData) noexcept;
} // namespace inEvent

namespace outEvent
{
// The family of the quality-of-service notices.
class Event : public nimbral::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Event, "nimbral::sonvel::QOS::outEvent::Event", nimbral::Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

// The answer to a ping: one value for every key it lists.
class PingReply : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(PingReply, "nimbral::sonvel::QOS::outEvent::PingReply", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    Vorn::Vector<Vorn::String> keys;
    S32 value = 0;
};
} // namespace outEvent
} // namespace nimbral::sonvel::QOS
