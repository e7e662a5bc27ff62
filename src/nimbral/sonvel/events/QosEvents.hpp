#pragma once

// The quality-of-service requests (pings, reply data) and their answers. Requests are posted from
// the game's thread (the controllers) to the engine, and answers and notifications come back to the
// game's handlers on that thread; an event built on the stack stays the caller's, and a queued
// clone belongs to the dispatcher that delivers it.

#include "nimbral/events/Handler.hpp"
#include "nimbral/protocol/PeerDescriptor.hpp"
#include "nimbral/sonvel/descriptors/OwnedDataContainer.hpp"
#include "vorn/containers/Vector.hpp"

namespace nimbral::sonvel
{
// The peers a multiple ping names: each a descriptor with the key of the relation. Copies hold
// copies of the descriptors.
class PingTargetList
{
public:
    PingTargetList() noexcept = default;
    PingTargetList(const PingTargetList& other) noexcept { CopyFrom(other); }
    PingTargetList& operator=(const PingTargetList& other) noexcept
    {
        if (this != &other)
        {
            Clear();
            CopyFrom(other);
        }
        return *this;
    }
    ~PingTargetList() { Clear(); }

    EResult Add(const PeerDescriptor& peer, U64 secureKey) noexcept;
    U32 Count() const noexcept { return mPeers.Count(); }
    // Copies the pair at the index; Failed, changing nothing, past the end.
    EResult Get(U32 index, PeerDescriptor& peer, U64& secureKey) const noexcept;
    void Clear() noexcept;

private:
    void CopyFrom(const PingTargetList& other) noexcept;

    Vorn::Vector<PeerDescriptor*> mPeers;
    Vorn::Vector<U64> mKeys;
};
} // namespace nimbral::sonvel

namespace nimbral::sonvel::QOS
{
namespace inEvent
{
class Event : public nimbral::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Event, "nimbral::sonvel::QOS::inEvent::Event", nimbral::Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void InitHeader(LogContext* context, S32 replyTo, U64 cookie) noexcept
    {
        SetRouting(context, replyTo, cookie);
    }
};

// Measures the round trip to a peer; a time-out of 0 takes the engine's (5000 ms). The reply goes to
// the QOS handler, carrying this request's cookie.
class Ping : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Ping, "nimbral::sonvel::QOS::inEvent::Ping", Event)
    Ping() noexcept = default;
    Ping(const Ping& other) noexcept : Event(other), secureKey(other.secureKey), timeoutMs(other.timeoutMs)
    {
        peer.AssignFrom(other.peer);
    }
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, const PeerDescriptor& target, U64 key, U32 timeout, S32 replyTo,
              U64 cookie) noexcept
    {
        InitHeader(context, replyTo, cookie);
        peer.AssignFrom(target);
        secureKey = key;
        timeoutMs = timeout;
    }
    PeerDescriptor peer;
    U64 secureKey = 0;
    U32 timeoutMs = 0;
};

class PingMultiple : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(PingMultiple, "nimbral::sonvel::QOS::inEvent::PingMultiple", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, const PingTargetList& peers, U32 timeout, S32 replyTo, U64 cookie) noexcept
    {
        InitHeader(context, replyTo, cookie);
        targets = peers;
        timeoutMs = timeout;
    }
    PingTargetList targets;
    U32 timeoutMs = 0;
};

// The data this peer's ping replies carry (none when empty); at most 100 bytes once written.
class SetPingReplyUserData : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(SetPingReplyUserData, "nimbral::sonvel::QOS::inEvent::SetPingReplyUserData", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, const DataContainer* data, S32 replyTo, U64 cookie) noexcept
    {
        InitHeader(context, replyTo, cookie);
        userData.SetCopyOf(data);
    }
    OwnedDataContainer userData;
};

class SetQOSHandler : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(SetQOSHandler, "nimbral::sonvel::QOS::inEvent::SetQOSHandler", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, S32 handler, S32 replyTo, U64 cookie) noexcept
    {
        InitHeader(context, replyTo, cookie);
        handlerRefId = handler;
    }
    S32 handlerRefId = -1;
};

// Posting functions: each builds its request, posts it with the result handler and the
// 64-bit user value its answer carries back, and answers the posting's result (EngineNotCreated without an
// engine). `handlerRefId` -1 clears the handler.
EResult PostPing(const PeerDescriptor& peer, U64 secureKey, U32 timeoutMs, S32 resultHandlerRefId,
                 U64 userValue) noexcept;
EResult PostPingMultiple(const PingTargetList& targets, U32 timeoutMs, S32 resultHandlerRefId,
                         U64 userValue) noexcept;
EResult PostSetQOSHandler(S32 handlerRefId, S32 resultHandlerRefId, U64 userValue) noexcept;
// A copy of the data goes with every later ping reply of this peer; null sends none. Failed,
// posting nothing, when the data's class cannot be copied.
EResult PostSetPingReplyUserData(const DataContainer* data, S32 resultHandlerRefId, U64 userValue) noexcept;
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

// The answer to a ping: the round trip in milliseconds (-1 when the request timed out, -2 when it
// could not be issued), the sessions the peer hosts and the data its replies carry. The cookie is
// the request's.
class PingReply : public Event
{
public:
    static constexpr U32 MAX_SESSION_IDS = 32;
    static constexpr S32 TIMED_OUT = -1;
    static constexpr S32 NOT_ISSUED = -2;

    NIMBRAL_DYNAMIC_TYPE(PingReply, "nimbral::sonvel::QOS::outEvent::PingReply", Event)
    PingReply() noexcept = default;
    PingReply(const PingReply& other) noexcept
        : Event(other), roundTripTime(other.roundTripTime), sessionCount(other.sessionCount),
          userData(other.userData)
    {
        peer.AssignFrom(other.peer);
        for (U32 i = 0; i < sessionCount; ++i)
            sessionIds[i] = other.sessionIds[i];
    }
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    // The reply to the ping whose cookie is given: the first `count` session ids (at most 32) and a
    // copy of the data, of its own class, in the holder (none when it cannot be made).
    void Init(LogContext* context, const PeerDescriptor& pinged, S32 roundTrip, U32 count,
              const ByteVector* ids, const DataContainer* data, U64 cookie) noexcept
    {
        SetRouting(context, -1, cookie);
        peer.AssignFrom(pinged);
        roundTripTime = roundTrip;
        sessionCount = count < MAX_SESSION_IDS ? count : MAX_SESSION_IDS;
        for (U32 i = 0; i < MAX_SESSION_IDS; ++i)
            sessionIds[i] = i < sessionCount ? ids[i] : ByteVector();
        userData.SetCopyOf(data);
    }
    PeerDescriptor peer;
    S32 roundTripTime = TIMED_OUT;
    U32 sessionCount = 0;
    ByteVector sessionIds[MAX_SESSION_IDS];
    OwnedDataContainer userData;
};
} // namespace outEvent
} // namespace nimbral::sonvel::QOS
