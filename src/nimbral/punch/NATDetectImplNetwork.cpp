/*
 * Turns a request event into a run of the detection machine and steers its result to the
 * requester. OnLocalInit must have created the machine first, as requests get NotImplemented
 * without one. Each accepted request sends the initialise and start events and then sets the reply
 * target, while shutdown cancels a run that has not ended.
 */
#include "nimbral/punch/NATDetectImplNetwork.hpp"

#include "nimbral/punch/NATTraversalEngine.hpp"

namespace nimbral::punch
{
NATDetectImplNetwork::~NATDetectImplNetwork()
{
    OnShutdown();
    OnLocalFree();
}

EResult NATDetectImplNetwork::OnLocalInit(const ClientParams& parameters,
                                          const NATTraversalEngine* traversal) noexcept
{
    mParameters = parameters;
    mTraversal = traversal;
    if (!mMachine)
        mMachine = NewObject<DetectNatTypeStateMachine>(mHost);
    return mMachine ? EResult(EResult::Ok) : EResult(EResult::Failed);
}

EResult NATDetectImplNetwork::OnStartup() noexcept
{
    return GetRefId() == -1 ? mHost.AddHandler(*this) : EResult(EResult::Ok);
}

EResult NATDetectImplNetwork::OnShutdown() noexcept
{
    // After OnLocalFree there is no machine and this step is skipped. The cancel comes before the
    // actor gives up its handler registration.
    if (mMachine && !mMachine->IsTerminated())
    {
        detectNatType::EventCancel cancel;
        mMachine->ProcessEvent(cancel);
    }
    if (GetRefId() != -1)
        mHost.RemoveHandler(*this);
    return EResult::Ok;
}

EResult NATDetectImplNetwork::OnLocalFree() noexcept
{
    DeleteObject(mMachine);
    mMachine = nullptr;
    return EResult::Ok;
}

EResult NATDetectImplNetwork::NetInvoke(Event& event) noexcept
{
    if (!IsA<inEvent::DetermineNATType>(event) || !mMachine)
        return EResult::NotImplemented;
    WriteLogLine(mHost.GetLogContext(), LogChannel(LOG_PUNCHDETECT), LOG_INFO,
                 [&](Vorn::String& line) {
                     line << "[[E_IN ]] Event(punch::inEvent::DetermineNATType, " << U64(uintptr_t(&event))
                          << ")";
                 });
    detectNatType::EventInitialize init;
    init.localAddress = IpAddress("0.0.0.0", mParameters.detectionLocalPort);
    if (mTraversal && mTraversal->GetMpeLocalAddress().IsSet())
    {
        init.localAddress = mTraversal->GetMpeLocalAddress();
        init.localAddress.SetPort(mParameters.detectionLocalPort);
    }
    init.server1 = mParameters.detectionServer1;
    init.server2 = mParameters.detectionServer2;
    init.packetTimeout = PACKET_TIMEOUT_MS;
    init.globalTimeout = GLOBAL_TIMEOUT_MS;
    // Taken before the events: only a machine that was idle and still is afterwards counts as a
    // failed initialisation. If a detection was already under way, no failure is reported for this
    // request.
    const bool idle = mMachine->IsIdle();
    mMachine->ProcessEvent(init);
    detectNatType::EventStart start;
    mMachine->ProcessEvent(start);
    // Must come before ReportInitialisationFailure, which would otherwise have no target from this
    // request.
    mMachine->SetReplyTarget(event.GetReplyTo(), event.GetCookie());
    // A failed initialisation leaves the machine idle: the requester hears of it at once.
    if (idle && mMachine->IsIdle())
        mMachine->ReportInitialisationFailure(mMachine->GetLastInitResult());
    return EResult::OkAsync;
}
} // namespace nimbral::punch
