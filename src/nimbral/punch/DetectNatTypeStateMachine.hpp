#pragma once

// The NAT type detection: datagrams exchanged between a socket of its own and two detection
// servers, and its events. The machine owns its socket and timers; network thread only.

#include "nimbral/net/SocketScheduler.hpp"
#include "nimbral/punch/PunchStateMachine.hpp"

namespace nimbral::punch
{
namespace detectNatType
{
class EventInitialize : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(EventInitialize, "nimbral::punch::detectNatType::EventInitialize", Event)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    IpAddress localAddress;
    IpAddress server1;
    IpAddress server2;
    // 0 keeps the current value.
    U32 packetTimeout = 0;
    U32 globalTimeout = 0;
};

class EventBaseReceiveCommand : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(EventBaseReceiveCommand, "nimbral::punch::detectNatType::EventBaseReceiveCommand",
                         Event)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    IpAddress publicAddress;
};

NIMBRAL_PUNCH_MACHINE_EVENT("detectNatType", EventStart, Event)
NIMBRAL_PUNCH_MACHINE_EVENT("detectNatType", EventPacketTimeout, Event)
NIMBRAL_PUNCH_MACHINE_EVENT("detectNatType", EventGlobalTimeout, Event)
NIMBRAL_PUNCH_MACHINE_EVENT("detectNatType", EventMaxPacketSent, Event)
NIMBRAL_PUNCH_MACHINE_EVENT("detectNatType", EventResolved, Event)
NIMBRAL_PUNCH_MACHINE_EVENT("detectNatType", EventCancel, Event)
NIMBRAL_PUNCH_MACHINE_EVENT("detectNatType", EventReceiveCommandReply, EventBaseReceiveCommand)
NIMBRAL_PUNCH_MACHINE_EVENT("detectNatType", EventReceiveCommandReplyNextPort, EventBaseReceiveCommand)
NIMBRAL_PUNCH_MACHINE_EVENT("detectNatType", EventReceiveCommandReplyNextServer, EventBaseReceiveCommand)
} // namespace detectNatType

// Finds how the NAT in front of this machine filters (Filter1 to Filter3) and maps (Map1, Map2)
// UDP traffic, with datagrams exchanged between a socket of its own and two detection servers, and
// answers the latest requester with the NAT type and its detail text. Replies are taken only from
// the two servers' addresses (server 1 also at its next port).
class DetectNatTypeStateMachine : public PunchStateMachine, public SocketListener
{
public:
    explicit DetectNatTypeStateMachine(PunchHost& host) noexcept;
    ~DetectNatTypeStateMachine() override;

    void OnTimerExhausted(U32 timer) noexcept override;
    EResult OnRead(Socket& socket) noexcept override;
    EResult OnException(Socket&) noexcept override { return EResult::Ok; }
    EResult OnWrite(Socket&) noexcept override { return EResult::Ok; }

    // The latest requester; a finished machine reports its stored result to it at once.
    void SetReplyTarget(S32 refId, U64 cookie) noexcept;
    // A failed initialisation answers the requester with Failed (it would otherwise wait for ever).
    void ReportInitialisationFailure(const EResult& failure) noexcept;
    bool IsTerminated() const noexcept { return IsIn(mTerminated); }
    bool IsIdle() const noexcept { return IsIn(mIdle); }
    const IpAddress& GetLocalAddress() const noexcept { return mLocal; }
    S32 GetMapping() const noexcept { return mMapping; }
    S32 GetFiltering() const noexcept { return mFiltering; }
    EResult GetLastInitResult() const noexcept { return mInitResult; }

private:
    EResult Initialize(Event& event) noexcept;
    EResult SendFilter1(Event& event) noexcept;
    EResult SendFilter2(Event& event) noexcept;
    EResult SendFilter3(Event& event) noexcept;
    EResult SendMap1(Event& event) noexcept;
    EResult SendMap2(Event& event) noexcept;
    EResult Finish(Event& event) noexcept;
    EResult Abort(Event& event) noexcept;
    EResult CancelDetection(Event& event) noexcept;

    void Send(U16 kind, const IpAddress& destination) noexcept;
    void ReportSuccess() noexcept;
    void ReportFailure() noexcept;
    void CloseSocket() noexcept;
    bool IsServer(const IpAddress& source) const noexcept;
    void Post(Event&& event) noexcept { ProcessEvent(event); }

    Socket* mSocket = nullptr;
    IpAddress mLocal;
    IpAddress mServer1;
    IpAddress mServer2;
    U32 mPacketTimeout = 2000;
    U32 mGlobalTimeout = 15000;
    U8 mSequence = 0;
    U8 mRetries = 0;
    bool mRegistered = false;
    IpAddress mFirstPublic;
    S32 mFiltering = 0;
    S32 mMapping = 0;
    S32 mReplyRef = 0;
    U64 mCookie = ~0ull;
    EResult mInitResult = EResult::Ok;
    U32 mPacketTimer;
    U32 mGlobalTimer;
    NameId mIdle, mInit, mFilter1, mFilter2, mFilter3, mMap1, mMap2, mTerminated;
};
} // namespace nimbral::punch
