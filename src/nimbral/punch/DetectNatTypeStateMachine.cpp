/*
 * Finds out how a NAT filters and maps UDP traffic by running a table of states, most of which
 * send one kind of request and wait for a reply or a timeout. EventInitialize opens the socket and
 * EventStart sends the first packet; from then on OnRead and OnTimerExhausted turn datagrams and
 * timers into events, whose transitions send the next packet or end the run. mFiltering and
 * mMapping collect the findings and must be set before the event that leads to Finish, which
 * reports them. Each ending also stops the global timer and closes the socket.
 */
#include "nimbral/punch/DetectNatTypeStateMachine.hpp"

#include "nimbral/punch/Client.hpp"
#include "nimbral/punch/NatClassification.hpp"
#include "nimbral/punch/TraversalMessage.hpp"

namespace nimbral::punch
{

// Each Add names an event, the state it applies to, the action to run and the state that follows.
// When every packet is answered and the public address never changes, the run goes Filter1,
// Filter2, Map1, Map2, Terminated; Filter3 is tried only when Filter2 stays unanswered.
DetectNatTypeStateMachine::DetectNatTypeStateMachine(PunchHost& host) noexcept
    : PunchStateMachine(host, "DetectNatType", LOG_PUNCHDETECT),
      mSocket(Socket::CreateSocket(host.GetLogContext(), Socket::UDP, 0, host.GetSocketObserver())),
      mPacketTimer(NameId("PacketTimeout").GetId()), mGlobalTimer(NameId("GlobalTimeout").GetId()),
      mIdle("Idle"), mInit("Init"), mFilter1("Filter1"), mFilter2("Filter2"), mFilter3("Filter3"),
      mMap1("Map1"), mMap2("Map2"), mTerminated("Terminated")
{
    using M = DetectNatTypeStateMachine;
    for (const NameId* state :
         {&mIdle, &mInit, &mFilter1, &mFilter2, &mFilter3, &mMap1, &mMap2, &mTerminated})
        AddState(*state);
    SetInitialState(mIdle);
    Add<M, detectNatType::EventInitialize>(mIdle, &M::Initialize, mInit);
    Add<M, detectNatType::EventStart>(mInit, &M::SendFilter1, mFilter1);
    Add<M, detectNatType::EventReceiveCommandReply>(mFilter1, &M::SendFilter2, mFilter2);
    Add<M, detectNatType::EventResolved>(mFilter1, &M::Finish, mTerminated);
    Add<M, detectNatType::EventReceiveCommandReplyNextServer>(mFilter2, &M::SendMap1, mMap1);
    Add<M, detectNatType::EventReceiveCommandReplyNextPort>(mFilter3, &M::SendMap1, mMap1);
    Add<M, detectNatType::EventReceiveCommandReply>(mMap1, &M::SendMap2, mMap2);
    Add<M, detectNatType::EventResolved>(mMap1, &M::Finish, mTerminated);
    Add<M, detectNatType::EventReceiveCommandReply>(mMap2, &M::Finish, mTerminated);
    Add<M, detectNatType::EventPacketTimeout>(mFilter1, &M::SendFilter1, mFilter1);
    Add<M, detectNatType::EventPacketTimeout>(mFilter2, &M::SendFilter2, mFilter2);
    Add<M, detectNatType::EventPacketTimeout>(mFilter3, &M::SendFilter3, mFilter3);
    Add<M, detectNatType::EventPacketTimeout>(mMap1, &M::SendMap1, mMap1);
    Add<M, detectNatType::EventPacketTimeout>(mMap2, &M::SendMap2, mMap2);
    // Silence means different things. In Filter1, Map1 and Map2 it leaves nothing to work with and
    // the run is given up; in Filter2 and Filter3 it is itself a finding, that the NAT let no such
    // reply through, and the run goes on.
    Add<M, detectNatType::EventMaxPacketSent>(mFilter1, &M::Abort, mTerminated);
    Add<M, detectNatType::EventMaxPacketSent>(mFilter2, &M::SendFilter3, mFilter3);
    Add<M, detectNatType::EventMaxPacketSent>(mFilter3, &M::SendMap1, mMap1);
    Add<M, detectNatType::EventMaxPacketSent>(mMap1, &M::Abort, mTerminated);
    Add<M, detectNatType::EventMaxPacketSent>(mMap2, &M::Abort, mTerminated);
    // Idle and Init are left out, since the global timer first starts in SendFilter1.
    for (const NameId* state : {&mFilter1, &mFilter2, &mFilter3, &mMap1, &mMap2})
        Add<M, detectNatType::EventGlobalTimeout>(*state, &M::CancelDetection, mTerminated);
    for (const NameId* state : {&mIdle, &mInit, &mFilter1, &mFilter2, &mFilter3, &mMap1, &mMap2})
        Add<M, detectNatType::EventCancel>(*state, &M::CancelDetection, mTerminated);
}

DetectNatTypeStateMachine::~DetectNatTypeStateMachine()
{
    CloseSocket();
    Socket::DestroySocket(mSocket);
}

void DetectNatTypeStateMachine::CloseSocket() noexcept
{
    if (!mSocket)
        return;
    if (mRegistered && mHost.GetSocketScheduler())
        mHost.GetSocketScheduler()->RemoveSocket(mSocket);
    mRegistered = false;
    mSocket->Close();
}

EResult DetectNatTypeStateMachine::Initialize(Event& event) noexcept
{
    const auto& init = static_cast<const detectNatType::EventInitialize&>(event);
    mRetries = 0;
    mLocal = init.localAddress;
    mServer1 = init.server1;
    mServer2 = init.server2;
    if (init.packetTimeout)
        mPacketTimeout = init.packetTimeout;
    if (init.globalTimeout)
        mGlobalTimeout = init.globalTimeout;
    mInitResult = EResult::Ok;
    // The steps run in order and stop at the first that fails, whose code is kept for
    // GetLastInitResult. Non-blocking mode keeps OnRead from holding up the network thread.
    if (!mSocket || !mSocket->Open())
        mInitResult = EResult::OpenFailure;
    else if (!mSocket->SetBlocking(false))
        mInitResult = EResult::SetBlockingFailure;
    else if (!mSocket->Bind(mLocal))
        mInitResult = EResult::BindFailure;
    if (mInitResult.HasFailed())
    {
        if (mSocket)
            mSocket->Close();
        return mInitResult;
    }
    // A bind to port 0 lets the system choose, so the real port is read back; OnRead later
    // compares mLocal with the public address.
    mLocal.SetPort(mSocket->GetIpAddress().GetPort());
    Log(LOG_INFO, [&](Vorn::String& line) { line << "Bound to " << mLocal.ToString() << "."; });
    Log(LOG_INFO, [&](Vorn::String& line)
        { line << "Using Server1(" << mServer1.ToString() << ") Server2(" << mServer2.ToString() << ")."; });
    if (mHost.GetSocketScheduler())
    {
        mHost.GetSocketScheduler()->AddSocket(mSocket, this);
        mRegistered = true;
    }
    return EResult::Ok;
}

void DetectNatTypeStateMachine::Send(U16 kind, const IpAddress& destination) noexcept
{
    U8 request[TraversalMessage::DETECT_REQUEST_SIZE];
    TraversalMessage::WriteDetectRequest(request, kind, mSequence++);
    if (mSocket)
        mSocket->SendTo(destination, request, S32(sizeof(request)));
    // Started whatever became of the send, so a packet that could not be sent is treated like a
    // lost one and tried again.
    StartTimer(mPacketTimer, mPacketTimeout);
    Log(LOG_TRACE,
        [&](Vorn::String& line)
        {
            line << "Send Command(" << TraversalMessage::GetDetectKindName(kind) << ") to "
                 << destination.ToString() << ".";
        });
}

EResult DetectNatTypeStateMachine::SendFilter1(Event&) noexcept
{
    StartTimer(mGlobalTimer, mGlobalTimeout);
    Send(TraversalMessage::Detect_Reply, mServer1);
    return EResult::Ok;
}

EResult DetectNatTypeStateMachine::SendFilter2(Event&) noexcept
{
    Send(TraversalMessage::Detect_ReplyNextServer, mServer1);
    return EResult::Ok;
}

EResult DetectNatTypeStateMachine::SendFilter3(Event&) noexcept
{
    Send(TraversalMessage::Detect_ReplyNextPort, mServer1);
    return EResult::Ok;
}

// The event tells how the filtering tests ended: a reply from the next server gives EI, one from
// the next port EAD, and silence after Filter3 EAPD. A resend in Map1 comes with
// EventPacketTimeout, matches no branch and so keeps the value found before.
EResult DetectNatTypeStateMachine::SendMap1(Event& event) noexcept
{
    if (IsA<detectNatType::EventReceiveCommandReplyNextServer>(event))
        mFiltering = NatClassification::Behaviour_EI;
    else if (IsA<detectNatType::EventReceiveCommandReplyNextPort>(event))
        mFiltering = NatClassification::Behaviour_EAD;
    else if (IsA<detectNatType::EventMaxPacketSent>(event))
        mFiltering = NatClassification::Behaviour_EAPD;
    mMapping = NatClassification::Behaviour_EAPD;
    // Same server, next port: for port 4000 the packet goes to 4001. A NAT that maps by
    // destination port shows a new public address here.
    IpAddress nextPort = mServer1;
    nextPort.SetPort(U16(mServer1.GetPort() + 1));
    Send(TraversalMessage::Detect_Reply, nextPort);
    return EResult::Ok;
}

EResult DetectNatTypeStateMachine::SendMap2(Event&) noexcept
{
    // The public address stayed the same across two ports of server 1. The second server now tells
    // EI from EAD, and OnRead sets the final value from its reply.
    mMapping = NatClassification::Behaviour_EI;
    Send(TraversalMessage::Detect_Reply, mServer2);
    return EResult::Ok;
}

EResult DetectNatTypeStateMachine::Finish(Event&) noexcept
{
    StopTimer(mGlobalTimer);
    ReportSuccess();
    CloseSocket();
    return EResult::Ok;
}

EResult DetectNatTypeStateMachine::Abort(Event&) noexcept
{
    StopTimer(mGlobalTimer);
    ReportFailure();
    CloseSocket();
    return EResult::Ok;
}

// Unlike Finish and Abort, this can come while a packet is still awaited, so the packet timer is
// stopped as well.
EResult DetectNatTypeStateMachine::CancelDetection(Event&) noexcept
{
    StopTimer(mPacketTimer);
    StopTimer(mGlobalTimer);
    ReportFailure();
    CloseSocket();
    return EResult::Ok;
}

void DetectNatTypeStateMachine::ReportSuccess() noexcept
{
    const S32 type = NatClassification::GetNatType(mMapping, mFiltering);
    const Vorn::String detail = NatClassification::GetDetailText(mMapping, mFiltering);
    Log(LOG_TRACE,
        [&](Vorn::String& line)
        {
            line << "NAT type detected: NatType(" << NatClassification::GetTypeName(type)
                 << ") Detailed(F=" << NatClassification::GetBehaviourName(mFiltering)
                 << " M=" << NatClassification::GetBehaviourName(mMapping) << ") \"" << detail << "\".";
        });
    Detect::DetermineNATTypeResult result(EResult::Ok, mCookie);
    result.natType = type;
    result.detail = detail;
    mHost.Deliver(result, mReplyRef);
}

void DetectNatTypeStateMachine::ReportFailure() noexcept
{
    if (mReplyRef == -1)
        return;
    Detect::DetermineNATTypeResult result(EResult::Failed, mCookie);
    result.natType = NatClassification::Type_Unknown;
    result.detail = "v(0)wk(-)";
    mHost.Deliver(result, mReplyRef);
}

void DetectNatTypeStateMachine::SetReplyTarget(S32 refId, U64 cookie) noexcept
{
    mReplyRef = refId;
    mCookie = cookie;
    if (IsTerminated())
        ReportSuccess();
}

void DetectNatTypeStateMachine::ReportInitialisationFailure(const EResult& failure) noexcept
{
    if (mReplyRef == -1)
        return;
    Detect::DetermineNATTypeResult result(failure, mCookie);
    result.detail = "v(0)wk(-)";
    mHost.Deliver(result, mReplyRef);
}

// Ports are left out of the comparison, so that replies from server 1's next port pass too.
bool DetectNatTypeStateMachine::IsServer(const IpAddress& source) const noexcept
{
    return source.GetIPv4() == mServer1.GetIPv4() || source.GetIPv4() == mServer2.GetIPv4();
}

EResult DetectNatTypeStateMachine::OnRead(Socket& socket) noexcept
{
    if (!mRegistered)
        return EResult::Ok;
    U8 buffer[TraversalMessage::DETECT_REPLY_SIZE];
    IpAddress source;
    const S32 count = socket.ReceiveFrom(source, buffer, S32(sizeof(buffer)));
    // A failed read ends here, which also keeps a negative count from turning into a huge length
    // in the cast to U32 below: -1 would become 4294967295.
    if (count < 0)
    {
        Log(LOG_TRACE, [&](Vorn::String& line)
            { line << "ReceiveFrom (socket error = " << socket.GetLastError() << ")."; });
        return EResult::Ok;
    }
    U16 kind = 0;
    IpAddress publicAddress;
    // Only the two detection servers answer; a reply must hold the whole address.
    if (!IsServer(source) || !TraversalMessage::ReadDetectReply(buffer, U32(count), kind, publicAddress))
        return EResult::Ok;
    // Only a valid reply gets this far, so stray datagrams do not hold up the resending. Timer and
    // count are reset before an event is posted, since its transition may send the next packet and
    // start the timer anew.
    StopTimer(mPacketTimer);
    mRetries = 0;
    Log(LOG_TRACE,
        [&](Vorn::String& line)
        {
            line << "Receive Command(" << TraversalMessage::GetDetectKindName(kind) << ") LocalAddress("
                 << mLocal.ToString() << ") PublicAddress(" << publicAddress.ToString() << ").";
        });
    // Port 0 marks the address as not set yet. The first reply fixes the address that later ones
    // are compared with.
    if (mFirstPublic.GetPort() == 0)
        mFirstPublic = publicAddress;
    // The server sees the socket's own address, so nothing is translated and no further test is
    // needed.
    if (TraversalMessage::SameAddress(mFirstPublic, mLocal))
    {
        mFiltering = NatClassification::Behaviour_EI;
        mMapping = NatClassification::Behaviour_EI;
        Post(detectNatType::EventResolved());
        return EResult::Ok;
    }
    const bool differs = !TraversalMessage::SameAddress(publicAddress, mFirstPublic);
    switch (kind)
    {
        case TraversalMessage::Detect_Reply:
            // Say the first public port was 40000. An answer with 40001 in Map1 gives EAPD and
            // ends the run without asking the second server; with 40000 it goes on to Map2, where
            // 40000 gives EI and 40007 gives EAD.
            if (IsIn(mMap1) && differs)
            {
                mMapping = NatClassification::Behaviour_EAPD;
                Post(detectNatType::EventResolved());
                break;
            }
            if (IsIn(mMap2))
                mMapping = differs ? NatClassification::Behaviour_EAD : NatClassification::Behaviour_EI;
            {
                detectNatType::EventReceiveCommandReply reply;
                reply.publicAddress = publicAddress;
                Post(static_cast<detectNatType::EventReceiveCommandReply&&>(reply));
            }
            break;
        case TraversalMessage::Detect_ReplyNextPort:
        {
            detectNatType::EventReceiveCommandReplyNextPort reply;
            reply.publicAddress = publicAddress;
            Post(static_cast<detectNatType::EventReceiveCommandReplyNextPort&&>(reply));
            break;
        }
        case TraversalMessage::Detect_ReplyNextServer:
        {
            detectNatType::EventReceiveCommandReplyNextServer reply;
            reply.publicAddress = publicAddress;
            Post(static_cast<detectNatType::EventReceiveCommandReplyNextServer&&>(reply));
            break;
        }
        default:
            break;
    }
    return EResult::Ok;
}

void DetectNatTypeStateMachine::OnTimerExhausted(U32 timer) noexcept
{
    if (timer == mPacketTimer)
    {
        // Without a reply, a state sends its request three times: with the default of 2000, the
        // first two timeouts resend and the third, after 6000 in all, gives up. The count returns
        // to 0 for the next state.
        if (++mRetries >= 3)
        {
            Log(LOG_TRACE, [](Vorn::String& line) { line << "Max packet sent timeout triggered."; });
            mRetries = 0;
            Post(detectNatType::EventMaxPacketSent());
        }
        else
        {
            Log(LOG_TRACE, [](Vorn::String& line) { line << "Packet timeout triggered."; });
            Post(detectNatType::EventPacketTimeout());
        }
    }
    else if (timer == mGlobalTimer)
    {
        Log(LOG_TRACE, [](Vorn::String& line) { line << "Global timeout triggered."; });
        // With the default values, silence in both Filter2 and Filter3 uses up 12000 of the 15000
        // before Map1 begins.
        Post(detectNatType::EventGlobalTimeout());
    }
}
} // namespace nimbral::punch
