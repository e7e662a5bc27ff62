#include "nimbral/punch/TraversalLoginStateMachine.hpp"

#include "nimbral/punch/TraversalMessage.hpp"

namespace nimbral::punch
{

TraversalLoginStateMachine::TraversalLoginStateMachine(PunchHost& host, TraversalLoginSender& sender) noexcept
    : PunchStateMachine(host, "TraversalLogin", LOG_PUNCHTRAVERSAL), mSender(sender),
      mLoginTimeout(NameId("LoginTimeout").GetId()),
      mChallengeTimeout(NameId("ChallengeResponseTimeout").GetId()), mUnknown("Unknown"), mInit("Init"),
      mLogin("Login"), mChallenged("Challenged"), mTerminated("Terminated")
{
    using M = TraversalLoginStateMachine;
    for (const NameId* state : {&mUnknown, &mInit, &mLogin, &mChallenged, &mTerminated})
        AddState(*state);
    SetInitialState(mUnknown);
    Add<M, traversalLogin::EventInitialize>(mUnknown, &M::Initialize, mInit);
    Add<M, traversalLogin::EventInitialize>(mTerminated, &M::Initialize, mInit);
    Add<M, traversalLogin::EventRepeatOnTimeout>(mInit, &M::SendLoginRequest, mLogin);
    Add<M, traversalLogin::EventReceiveChallengeRequest>(mLogin, &M::SendChallengeRespond, mChallenged);
    Add<M, traversalLogin::EventReceiveChallengeSuccess>(mChallenged, &M::FinishChallenge, mTerminated);
    Add<M, traversalLogin::EventReceiveChallengeSuccess>(mLogin, &M::FinishChallenge, mTerminated);
    Add<M, traversalLogin::EventReceiveChallengeFailure>(mLogin, &M::FinishChallenge, mTerminated);
    Add<M, traversalLogin::EventReceiveChallengeFailure>(mChallenged, &M::FinishChallenge, mTerminated);
    Add<M, traversalLogin::EventReceiveChallengeRestart>(mChallenged, &M::SendLoginRequest, mLogin);
    Add<M, traversalLogin::EventGlobalTimeout>(mLogin, &M::TimedOut, mTerminated);
    Add<M, traversalLogin::EventGlobalTimeout>(mChallenged, &M::TimedOut, mTerminated);
    Add<M, traversalLogin::EventRepeatOnTimeout>(mLogin, &M::SendLoginRequest, mLogin);
    Add<M, traversalLogin::EventRepeatOnTimeout>(mChallenged, &M::SendChallengeRespond, mChallenged);
    for (const NameId* state : {&mUnknown, &mInit, &mLogin, &mChallenged})
        Add<M, traversalLogin::EventCancel>(*state, &M::Cancelled, mTerminated);
}

void TraversalLoginStateMachine::StopTimers() noexcept
{
    StopTimer(mLoginTimeout);
    StopTimer(mChallengeTimeout);
}

void TraversalLoginStateMachine::Send(U16 command) noexcept
{
    TraversalHeader body;
    body.command = command;
    body.signature = command == TraversalHeader::LoginRequest ? 0 : mSignature;
    body.sender = mPunchGuid;
    mSender.SendLoginCommand(body);
}

EResult TraversalLoginStateMachine::Initialize(Event& event) noexcept
{
    const auto& init = static_cast<const traversalLogin::EventInitialize&>(event);
    if (init.timeout)
        mTimeout = init.timeout;
    mPunchGuid = init.punchGuid;
    StopTimers();
    mLoginRetries = init.loginRetries ? init.loginRetries : 2;
    mChallengeRetries = init.challengeRetries ? init.challengeRetries : 2;
    return EResult::Ok;
}

EResult TraversalLoginStateMachine::SendLoginRequest(Event&) noexcept
{
    StopTimers();
    StartTimer(mLoginTimeout, mTimeout);
    mSignature = 0;
    Send(TraversalHeader::LoginRequest);
    return EResult::Ok;
}

EResult TraversalLoginStateMachine::SendChallengeRespond(Event&) noexcept
{
    StopTimers();
    StartTimer(mChallengeTimeout, mTimeout);
    Send(TraversalHeader::ChallengeRespond);
    return EResult::Ok;
}

EResult TraversalLoginStateMachine::FinishChallenge(Event& event) noexcept
{
    if (IsA<traversalLogin::EventReceiveChallengeSuccess>(event))
        return Finish(EResult::Ok, "Challenge successful.");
    if (IsA<traversalLogin::EventReceiveChallengeFailure>(event))
        return Finish(EResult::Failed, "Challenge failed.");
    return EResult::NotImplemented;
}

EResult TraversalLoginStateMachine::TimedOut(Event&) noexcept
{
    return Finish(EResult::Failed, "Request has timed out.");
}

EResult TraversalLoginStateMachine::Cancelled(Event&) noexcept
{
    return Finish(EResult::Failed, "Request was canceled.");
}

EResult TraversalLoginStateMachine::Finish(S32 code, const char* text) noexcept
{
    StopTimers();
    if (mResultRef != -1)
    {
        EResult outcome(code);
        outcome.ErrorFeed() << text;
        traversalLogin::TraversalLoginResult result(outcome, mCookie);
        result.signature = mSignature;
        result.publicAddress = mPublicAddress;
        mHost.Deliver(result, mResultRef);
    }
    return EResult::Ok;
}

EResult TraversalLoginStateMachine::ReceiveMessage(const TraversalHeader& header, const U8* bytes,
                                                   U32 count) noexcept
{
    if (!bytes || count < TraversalHeader::Size || header.length < TraversalHeader::Size)
        return EResult::Failed;
    Log(LOG_TRACE,
        [&](Vorn::String& line)
        {
            line << "TraversalLoginStateMachine::ReceiveMessage Command("
                 << TraversalHeader::GetCommandName(header.command) << ") ResultCode("
                 << TraversalHeader::GetResultName(header.result) << ") Signature(" << header.signature
                 << ").";
        });
    const auto unsupported = [&]
    { Log(LOG_TRACE, [](Vorn::String& line) { line << "Rejecting command, unsupported result code."; }); };
    if (header.command == TraversalHeader::ChallengeRequest)
    {
        switch (header.result)
        {
            case TraversalHeader::InvalidSignature:
                Post(traversalLogin::EventReceiveChallengeFailure());
                return EResult::Ok;
            case TraversalHeader::Ok:
                if (header.signature == 0)
                {
                    Post(traversalLogin::EventReceiveChallengeFailure());
                    return EResult::Failed;
                }
                // The address lies behind the header: a message that stops short carries none.
                if (count < 30 || header.length < 30)
                    return EResult::Failed;
                mSignature = header.signature;
                mPublicAddress = TraversalMessage::ReadAddress(bytes + TraversalHeader::Size);
                mPunchGuid = TraversalMessage::WithPublicAddress(mPunchGuid, mPublicAddress);
                Post(traversalLogin::EventReceiveChallengeRequest());
                return EResult::Ok;
            default:
                unsupported();
                return EResult::Ok;
        }
    }
    if (header.command == TraversalHeader::ChallengeResult)
    {
        switch (header.result)
        {
            case TraversalHeader::InvalidSignature:
                return EResult::Ok;
            case TraversalHeader::InvalidPunchGuid:
                Post(traversalLogin::EventReceiveChallengeRestart());
                return EResult::Ok;
            case TraversalHeader::AlreadyLogin:
            {
                mSignature = header.signature;
                mPunchGuid = TraversalMessage::WithPublicAddress(mPunchGuid, mPublicAddress);
                Log(LOG_TRACE,
                    [](Vorn::String& line) { line << "Received already login code (AlreadyLogin)."; });
                Post(traversalLogin::EventReceiveChallengeSuccess());
                return EResult::Ok;
            }
            case TraversalHeader::Ok:
                if (header.signature == 0 || (mSignature != 0 && mSignature != header.signature))
                    Post(traversalLogin::EventReceiveChallengeFailure());
                else
                    Post(traversalLogin::EventReceiveChallengeSuccess());
                return EResult::Ok;
            default:
                unsupported();
                return EResult::Ok;
        }
    }
    return EResult::Failed;
}

void TraversalLoginStateMachine::OnTimerExhausted(U32 timer) noexcept
{
    U8* retries = nullptr;
    if (timer == mLoginTimeout)
    {
        Log(LOG_TRACE, [](Vorn::String& line)
            { line << "TraversalLoginStateMachine::OnTimerExhausted: Login timeout."; });
        retries = &mLoginRetries;
    }
    else if (timer == mChallengeTimeout)
    {
        Log(LOG_TRACE, [](Vorn::String& line)
            { line << "TraversalLoginStateMachine::OnTimerExhausted: ChallengeResponse timeout."; });
        retries = &mChallengeRetries;
    }
    if (!retries)
        return;
    if (*retries > 0)
    {
        --*retries;
        Post(traversalLogin::EventRepeatOnTimeout());
    }
    else
        Post(traversalLogin::EventGlobalTimeout());
}
} // namespace nimbral::punch
