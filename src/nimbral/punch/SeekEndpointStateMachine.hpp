#pragma once

// The search for a direct path to one remote client, its events, and what it asks the traversal
// engine to send. The engine owns its seeks; network thread only.

#include "nimbral/punch/PunchStateMachine.hpp"
#include "nimbral/punch/TraversalEndpoint.hpp"
#include "nimbral/punch/PunchGuid.hpp"
#include "vorn/containers/Vector.hpp"

namespace nimbral::punch
{
namespace traversalProbe
{
class EventInitialize : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(EventInitialize, "nimbral::punch::traversalProbe::EventInitialize", Event)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    TraversalEndpoint endpoint;
    S32 handler = -1;
    U64 cookie = 0;
    // 0 keeps the machine's value, except for the global time-out, where 0 means 11 probe intervals.
    U32 probeInterval = 0;
    U32 probeLimit = 10;
    U32 globalTimeout = 0;
    U32 keepAlivePeriod = 0;
    U8 relay = 0;
};

class EventExtendLifetime : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(EventExtendLifetime, "nimbral::punch::traversalProbe::EventExtendLifetime", Event)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    // -1 keeps the current handler.
    S32 handler = -1;
    U64 cookie = 0;
    U32 globalTimeout = 0;
    U8 relay = 0;
};

class EventBaseCommand : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(EventBaseCommand, "nimbral::punch::traversalProbe::EventBaseCommand", Event)
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

class EventCommandProbeRequest : public EventBaseCommand
{
public:
    NIMBRAL_DYNAMIC_TYPE(EventCommandProbeRequest, "nimbral::punch::traversalProbe::EventCommandProbeRequest",
                         EventBaseCommand)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    IpAddress sender;
};

class EventCommandProbeReply : public EventCommandProbeRequest
{
public:
    NIMBRAL_DYNAMIC_TYPE(EventCommandProbeReply, "nimbral::punch::traversalProbe::EventCommandProbeReply",
                         EventCommandProbeRequest)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    U32 sendTime = 0;
};

NIMBRAL_PUNCH_MACHINE_EVENT("traversalProbe", EventStart, Event)
NIMBRAL_PUNCH_MACHINE_EVENT("traversalProbe", EventProbeTimeout, Event)
NIMBRAL_PUNCH_MACHINE_EVENT("traversalProbe", EventKeepAliveTimeout, Event)
NIMBRAL_PUNCH_MACHINE_EVENT("traversalProbe", EventGlobalTimeout, Event)
NIMBRAL_PUNCH_MACHINE_EVENT("traversalProbe", EventMaxProbeReached, Event)
NIMBRAL_PUNCH_MACHINE_EVENT("traversalProbe", EventSeamlessLogin, Event)
NIMBRAL_PUNCH_MACHINE_EVENT("traversalProbe", EventCancel, Event)
} // namespace traversalProbe

// What a seek asks the traversal engine to send for it.
class SeekEndpointSender
{
public:
    virtual ~SeekEndpointSender() = default;
    virtual void SendProbeRequest(const PunchGuid& target, const IpAddress& address, U32 time) noexcept = 0;
    virtual void SendClientKeepAlive(const PunchGuid& target, const IpAddress& address) noexcept = 0;
    virtual void SendRelayHolePunchRequest(const PunchGuid& target) noexcept = 0;
};

// The search for a direct path to one remote client: probe sweeps to each of its candidate
// addresses (its local and public ones, and every address it probed us from), optionally relayed
// hole-punch requests through the traversal server, the endpoint declared connected at the first
// probe reply, then keep-alives while traffic keeps the connection alive.
class SeekEndpointStateMachine : public PunchStateMachine
{
public:
    struct ProbeCandidate
    {
        IpAddress address;
        U32 lastSend = ~0u;
        U32 lastReceive = ~0u;
        U32 smallestRoundTrip = ~0u;
    };
    static constexpr U8 PROBE_SWEEP_LIMIT = 10;
    // Addresses one seek probes at most: the endpoint's local and public ones and a few that the
    // remote client's probe requests came from.
    static constexpr U32 MAX_CANDIDATES = 4;

    SeekEndpointStateMachine(PunchHost& host, SeekEndpointSender& sender) noexcept;

    void OnTimerExhausted(U32 timer) noexcept override;
    bool IsTerminated() const noexcept { return IsIn(mTerminated); }
    // The same remote client at the same addresses.
    static bool IsSameEndpoint(const TraversalEndpoint& a, const TraversalEndpoint& b) noexcept;

    const TraversalEndpoint& GetEndpoint() const noexcept { return mEndpoint; }
    const PunchGuid& GetTarget() const noexcept { return mTarget; }
    const Vorn::Vector<ProbeCandidate>& GetCandidates() const noexcept { return mCandidates; }
    const IpAddress& GetResolvedAddress() const noexcept { return mResolved; }
    U32 GetRoundTrip() const noexcept { return mRoundTrip; }
    U8 GetProbeSweeps() const noexcept { return mSweeps; }
    U32 GetRelayCount() const noexcept { return mRelayCount; }
    S32 GetHandler() const noexcept { return mHandler; }

private:
    EResult Initialize(Event& event) noexcept;
    EResult AddSender(Event& event) noexcept;
    EResult StartProbing(Event& event) noexcept;
    EResult Reprobe(Event& event) noexcept;
    EResult RelayAgain(Event& event) noexcept;
    EResult Connected(Event& event) noexcept;
    EResult ActionRefresh(Event& event) noexcept;
    EResult ActionTimeout(Event& event) noexcept;
    EResult SendKeepAlives(Event& event) noexcept;
    EResult StopKeepAlive(Event& event) noexcept;
    EResult CancelSeek(Event& event) noexcept;
    EResult NoAction(Event& event) noexcept;

    void AddCandidate(const IpAddress& address) noexcept;
    // Hands the earlier requester over and takes the event's requester, lifetime and relay flag.
    void TakeOver(const traversalProbe::EventExtendLifetime& extend) noexcept;
    void Sweep() noexcept;
    void Relay() noexcept;
    U32 GlobalTimeout() const noexcept { return mGlobalTimeout ? mGlobalTimeout : 11 * mProbeInterval; }
    void ReportConnected() noexcept;
    void ReportFailure(const char* reason) noexcept;
    void Post(Event&& event) noexcept { ProcessEvent(event); }

    SeekEndpointSender& mSender;
    PunchGuid mTarget;
    TraversalEndpoint mEndpoint;
    U32 mProbeInterval = 1000;
    U32 mGlobalTimeout = 60000;
    bool mRelay = false;
    U32 mRelayCount = 0;
    U32 mKeepAlivePeriod = 15000;
    Vorn::Vector<ProbeCandidate> mCandidates;
    U8 mSweeps = 0;
    S32 mChosen = -1;
    IpAddress mResolved;
    U32 mRoundTrip = ~0u;
    S32 mHandler = 0;
    U64 mCookie = ~0ull;
    U32 mProbeTimer;
    U32 mGlobalTimer;
    U32 mKeepAliveTimer;
    NameId mCreate, mDone, mFailed, mInit, mProbe, mTerminated;
};
} // namespace nimbral::punch
