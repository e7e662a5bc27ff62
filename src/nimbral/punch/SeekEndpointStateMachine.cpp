#include "nimbral/punch/SeekEndpointStateMachine.hpp"

#include "nimbral/punch/PunchClient.hpp"
#include "nimbral/punch/TraversalMessage.hpp"

namespace nimbral::punch
{

SeekEndpointStateMachine::SeekEndpointStateMachine(PunchHost& host, SeekEndpointSender& sender) noexcept
    : PunchStateMachine(host, "SeekEndpoint", LOG_PUNCHTRAVERSAL), mSender(sender),
      mProbeTimer(NameId("ProbeTimeout").GetId()), mGlobalTimer(NameId("GlobalTimeout").GetId()),
      mKeepAliveTimer(NameId("ProbeKeepAliveTimeout").GetId()), mCreate("Create"), mDone("Done"),
      mFailed("Failed"), mInit("Init"), mProbe("Probe"), mTerminated("Terminated")
{
    using M = SeekEndpointStateMachine;
    for (const NameId* state : {&mCreate, &mDone, &mFailed, &mInit, &mProbe, &mTerminated})
        AddState(*state);
    SetInitialState(mCreate);
    Add<M, traversalProbe::EventInitialize>(mCreate, &M::Initialize, mInit);
    Add<M, traversalProbe::EventCommandProbeRequest>(mInit, &M::AddSender, mInit);
    Add<M, traversalProbe::EventStart>(mInit, &M::StartProbing, mProbe);
    Add<M, traversalProbe::EventCommandProbeRequest>(mProbe, &M::AddSender, mProbe);
    Add<M, traversalProbe::EventCommandProbeReply>(mProbe, &M::Connected, mDone);
    Add<M, traversalProbe::EventProbeTimeout>(mProbe, &M::Reprobe, mProbe);
    Add<M, traversalProbe::EventExtendLifetime>(mProbe, &M::ActionRefresh, mProbe);
    Add<M, traversalProbe::EventMaxProbeReached>(mProbe, &M::ActionTimeout, mFailed);
    Add<M, traversalProbe::EventGlobalTimeout>(mProbe, &M::Connected, mTerminated);
    Add<M, traversalProbe::EventSeamlessLogin>(mProbe, &M::RelayAgain, mProbe);
    Add<M, traversalProbe::EventGlobalTimeout>(mDone, &M::StopKeepAlive, mTerminated);
    Add<M, traversalProbe::EventCommandProbeRequest>(mDone, &M::ActionRefresh, mDone);
    Add<M, traversalProbe::EventCommandProbeReply>(mDone, &M::ActionRefresh, mDone);
    Add<M, traversalProbe::EventExtendLifetime>(mDone, &M::StartProbing, mProbe);
    Add<M, traversalProbe::EventGlobalTimeout>(mFailed, &M::NoAction, mTerminated);
    Add<M, traversalProbe::EventKeepAliveTimeout>(mDone, &M::SendKeepAlives, mDone);
    Add<M, traversalProbe::EventExtendLifetime>(mFailed, &M::StartProbing, mProbe);
    for (const NameId* state : {&mCreate, &mInit, &mProbe, &mDone, &mFailed})
        Add<M, traversalProbe::EventCancel>(*state, &M::CancelSeek, mTerminated);
    Add<M, traversalProbe::EventGlobalTimeout>(mTerminated, &M::NoAction, mTerminated);
}

bool SeekEndpointStateMachine::IsSameEndpoint(const TraversalEndpoint& a, const TraversalEndpoint& b) noexcept
{
    return a.punchGuid == b.punchGuid && TraversalMessage::SameAddress(a.publicAddress, b.publicAddress) &&
           TraversalMessage::SameAddress(a.localAddress, b.localAddress);
}

void SeekEndpointStateMachine::AddCandidate(const IpAddress& address) noexcept
{
    for (const ProbeCandidate& candidate : mCandidates)
        if (TraversalMessage::SameAddress(candidate.address, address))
            return;
    // Probe requests from anywhere add their senders: a seek probes only so many addresses.
    if (mCandidates.Count() >= MAX_CANDIDATES)
        return;
    ProbeCandidate candidate;
    candidate.address = address;
    mCandidates.PushBack(candidate);
}

EResult SeekEndpointStateMachine::Initialize(Event& event) noexcept
{
    const auto& init = static_cast<const traversalProbe::EventInitialize&>(event);
    mEndpoint = init.endpoint;
    mHandler = init.handler;
    mCookie = init.cookie;
    mRelay = init.relay != 0;
    mRelayCount = 0;
    mTarget.Parse(mEndpoint.punchGuid.CStr());
    for (const IpAddress* address : {&mEndpoint.localAddress, &mEndpoint.publicAddress})
        if (address->IsSet() && address->GetPort() != 0)
            AddCandidate(*address);
    if (init.probeInterval)
        mProbeInterval = init.probeInterval;
    // Taken as given: a lifetime of 0 means 11 probe intervals while probing, and ending at once
    // after connecting.
    mGlobalTimeout = init.globalTimeout;
    if (init.keepAlivePeriod)
        mKeepAlivePeriod = init.keepAlivePeriod;
    return EResult::Ok;
}

EResult SeekEndpointStateMachine::AddSender(Event& event) noexcept
{
    AddCandidate(static_cast<const traversalProbe::EventCommandProbeRequest&>(event).sender);
    return EResult::Ok;
}

void SeekEndpointStateMachine::TakeOver(const traversalProbe::EventExtendLifetime& extend) noexcept
{
    if (mHandler != -1 && extend.handler != -1)
    {
        Log(LOG_TRACE,
            [&](Vorn::String& line)
            {
                line << "Endpoint handler replaced: PunchGuid(" << mEndpoint.punchGuid << ") \""
                     << mEndpoint.natDescription << "\" ResolvedAddress(" << mResolved.ToString() << ").";
            });
        Log(LOG_INFO,
            [&](Vorn::String& line) {
                line << "[[E_OUT]] Traversal::EndpointHandlerReplacedEvent PunchGuid(" << mEndpoint.punchGuid
                     << ")";
            });
        Traversal::EndpointHandlerReplacedEvent replaced(EResult::Ok, mCookie);
        replaced.endpoint = mEndpoint;
        mHost.Deliver(replaced, mHandler);
    }
    if (extend.handler != -1)
    {
        mHandler = extend.handler;
        mCookie = extend.cookie;
    }
    if (extend.globalTimeout)
        mGlobalTimeout = extend.globalTimeout;
    mRelay = extend.relay != 0;
}

void SeekEndpointStateMachine::Sweep() noexcept
{
    ++mSweeps;
    StartTimer(mProbeTimer, mProbeInterval);
    const U32 now = mHost.GetClockMilliseconds();
    for (ProbeCandidate& candidate : mCandidates)
    {
        candidate.lastSend = now;
        mSender.SendProbeRequest(mTarget, candidate.address, now);
    }
}

void SeekEndpointStateMachine::Relay() noexcept
{
    mSender.SendRelayHolePunchRequest(mTarget);
}

EResult SeekEndpointStateMachine::StartProbing(Event& event) noexcept
{
    if (IsA<traversalProbe::EventExtendLifetime>(event))
        TakeOver(static_cast<const traversalProbe::EventExtendLifetime&>(event));
    mSweeps = 0;
    mRelayCount = 0;
    StartTimer(mGlobalTimer, GlobalTimeout());
    if (mRelay)
        Relay();
    Sweep();
    return EResult::Ok;
}

EResult SeekEndpointStateMachine::Reprobe(Event&) noexcept
{
    if (mRelay && mRelayCount < 3)
    {
        ++mRelayCount;
        Relay();
    }
    Sweep();
    return EResult::Ok;
}

EResult SeekEndpointStateMachine::RelayAgain(Event&) noexcept
{
    if (mRelay && mRelayCount < 6)
    {
        ++mRelayCount;
        Relay();
    }
    return EResult::Ok;
}

EResult SeekEndpointStateMachine::Connected(Event& event) noexcept
{
    if (!IsA<traversalProbe::EventCommandProbeReply>(event))
        return EResult::Ok;
    const auto& reply = static_cast<const traversalProbe::EventCommandProbeReply&>(event);
    StopTimer(mProbeTimer);
    const U32 now = mHost.GetClockMilliseconds();
    for (U32 i = 0; i < mCandidates.Count(); ++i)
    {
        ProbeCandidate& candidate = mCandidates[i];
        if (!TraversalMessage::SameAddress(candidate.address, reply.sender))
            continue;
        candidate.lastReceive = now;
        const U32 roundTrip = now - reply.sendTime;
        if (roundTrip < candidate.smallestRoundTrip)
            candidate.smallestRoundTrip = roundTrip;
        mChosen = S32(i);
        break;
    }
    if (mChosen >= 0)
    {
        mResolved = mCandidates[U32(mChosen)].address;
        mRoundTrip = mCandidates[U32(mChosen)].smallestRoundTrip;
    }
    if (mGlobalTimeout == 0)
        StartTimer(mGlobalTimer, 1);
    StartTimer(mKeepAliveTimer, mKeepAlivePeriod);
    ReportConnected();
    return EResult::Ok;
}

EResult SeekEndpointStateMachine::ActionRefresh(Event& event) noexcept
{
    if (IsA<traversalProbe::EventExtendLifetime>(event))
    {
        TakeOver(static_cast<const traversalProbe::EventExtendLifetime&>(event));
        mSweeps = 0;
        mRelayCount = 0;
        if (mResolved.IsSet())
            ReportConnected();
    }
    Log(LOG_TRACE,
        [&](Vorn::String& line)
        {
            line << "SeekEndpointStateMachine::ActionRefresh PunchGuid(" << mEndpoint.punchGuid
                 << ") globalTimeout=" << mGlobalTimeout << " ResolvedAddress(" << mResolved.ToString()
                 << ").";
        });
    StartTimer(mGlobalTimer, GlobalTimeout());
    return EResult::Ok;
}

EResult SeekEndpointStateMachine::ActionTimeout(Event&) noexcept
{
    Log(LOG_TRACE,
        [&](Vorn::String& line) { line << "SeekEndpointStateMachine::ActionTimeout (" << mHandler << ")"; });
    ReportFailure("Timeout");
    return EResult::Ok;
}

EResult SeekEndpointStateMachine::SendKeepAlives(Event&) noexcept
{
    const U32 now = mHost.GetClockMilliseconds();
    for (ProbeCandidate& candidate : mCandidates)
    {
        if (candidate.lastReceive == ~0u)
            continue;
        candidate.lastSend = now;
        mSender.SendClientKeepAlive(mTarget, candidate.address);
    }
    StartTimer(mKeepAliveTimer, mKeepAlivePeriod);
    return EResult::Ok;
}

EResult SeekEndpointStateMachine::StopKeepAlive(Event&) noexcept
{
    StopTimer(mKeepAliveTimer);
    return EResult::Ok;
}

EResult SeekEndpointStateMachine::CancelSeek(Event&) noexcept
{
    StopTimer(mProbeTimer);
    StopTimer(mGlobalTimer);
    StopTimer(mKeepAliveTimer);
    ReportFailure("Cancelled");
    return EResult::Ok;
}

EResult SeekEndpointStateMachine::NoAction(Event&) noexcept
{
    return EResult::Ok;
}

void SeekEndpointStateMachine::ReportConnected() noexcept
{
    if (mHandler == -1)
        return;
    Log(LOG_TRACE,
        [&](Vorn::String& line)
        {
            line << "Endpoint connected: PunchGuid(" << mEndpoint.punchGuid << ") \""
                 << mEndpoint.natDescription << "\" ResolvedAddress(" << mResolved.ToString() << ").";
        });
    Log(LOG_INFO, [&](Vorn::String& line)
        { line << "[[E_OUT]] Traversal::EndpointConnectedEvent PunchGuid(" << mEndpoint.punchGuid << ")"; });
    Traversal::EndpointConnectedEvent connected(EResult::Ok, mCookie);
    connected.endpoint = mEndpoint;
    connected.connectedAddress = mResolved;
    mHost.Deliver(connected, mHandler);
}

void SeekEndpointStateMachine::ReportFailure(const char* reason) noexcept
{
    if (mHandler == -1)
        return;
    Log(LOG_INFO,
        [&](Vorn::String& line)
        {
            line << "[[E_OUT]] Traversal::EndpointConnectedEvent PunchGuid(" << mEndpoint.punchGuid
                 << ") Result(" << reason << ")";
        });
    Traversal::EndpointConnectedEvent failed(EResult::Failed, mCookie);
    failed.endpoint = mEndpoint;
    mHost.Deliver(failed, mHandler);
}

void SeekEndpointStateMachine::OnTimerExhausted(U32 timer) noexcept
{
    if (timer == mProbeTimer)
    {
        Log(LOG_TRACE, [](Vorn::String& line) { line << "Probe timeout triggered."; });
        if (mSweeps < PROBE_SWEEP_LIMIT)
            Post(traversalProbe::EventProbeTimeout());
        else
            Post(traversalProbe::EventMaxProbeReached());
    }
    else if (timer == mGlobalTimer)
    {
        Log(LOG_TRACE, [](Vorn::String& line) { line << "Global timeout triggered."; });
        Post(traversalProbe::EventGlobalTimeout());
    }
    else if (timer == mKeepAliveTimer)
    {
        Log(LOG_TRACE, [](Vorn::String& line) { line << "Probe keep-alive timeout triggered."; });
        Post(traversalProbe::EventKeepAliveTimeout());
    }
}
} // namespace nimbral::punch
