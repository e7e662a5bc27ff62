#pragma once

// The stream packer's notices and requests. A posted event is cloned, and the clone belongs to the
// dispatcher that delivers it on the receiving half's thread.

#include "nimbral/sonvel/events/SessionProtocolEvents.hpp"

namespace nimbral::sonvel
{
class StreamContent;

namespace engine::outEvent
{
// A packing pass overran its time slice: how long it took, the slice, and whether it stopped early.
class StreamPackerTimeSliceExceeded : public nimbral::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(StreamPackerTimeSliceExceeded,
                         "nimbral::sonvel::engine::outEvent::StreamPackerTimeSliceExceeded", nimbral::Event)
    nimbral::Event* Clone() const noexcept override { return CloneWithoutRouting(*this); }
    U32 elapsedMs = 0;
    U32 timeSliceMs = 0;
    bool aborted = false;
};
} // namespace engine::outEvent

namespace streamPacker::inEvent
{
// The base of the stream packer's requests.
class Event : public nimbral::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Event, "nimbral::sonvel::streamPacker::inEvent::Event", nimbral::Event)
    nimbral::Event* Clone() const noexcept override { return CloneWithoutRouting(*this); }
    void Init(LogContext* context, S32 replyTo, U64 cookie) noexcept
    {
        S32 none = -1;
        InitSessionEvent(*this, context, none, -1, replyTo, cookie);
    }
};
} // namespace streamPacker::inEvent

namespace streamPacker::internal::inEvent
{
// A session's packets exist, with its voice element; the voice chat's chatter manager takes it.
class StreamCreated : public streamPacker::inEvent::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(StreamCreated, "nimbral::sonvel::streamPacker::internal::inEvent::StreamCreated",
                         streamPacker::inEvent::Event)
    nimbral::Event* Clone() const noexcept override { return CloneWithoutRouting(*this); }
    void Init(LogContext* context, S32 session, S32 replyTo, U64 cookie) noexcept
    {
        InitSessionEvent(*this, context, sessionRefId, session, replyTo, cookie);
    }
    S32 sessionRefId = -1;
    StreamContent* voiceElement = nullptr;
};
} // namespace streamPacker::internal::inEvent
} // namespace nimbral::sonvel
