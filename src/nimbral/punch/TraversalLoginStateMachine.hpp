#pragma once

// The login to the traversal server, its events and result, and where its commands go. The
// traversal engine owns the machine; network thread only.

#include "nimbral/net/IpAddress.hpp"
#include "nimbral/punch/PunchStateMachine.hpp"
#include "nimbral/punch/TraversalHeader.hpp"

namespace nimbral::punch
{
namespace traversalLogin
{
class EventInitialize : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(EventInitialize, "nimbral::punch::traversalLogin::EventInitialize", Event)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    // 0 keeps the current value; retries of 0 mean 2.
    U32 timeout = 0;
    U8 loginRetries = 0;
    U8 challengeRetries = 0;
    PunchGuid punchGuid;
};
NIMBRAL_PUNCH_MACHINE_EVENT("traversalLogin", EventRepeatOnTimeout, Event)
NIMBRAL_PUNCH_MACHINE_EVENT("traversalLogin", EventReceiveChallengeRequest, Event)
NIMBRAL_PUNCH_MACHINE_EVENT("traversalLogin", EventReceiveChallengeSuccess, Event)
NIMBRAL_PUNCH_MACHINE_EVENT("traversalLogin", EventReceiveChallengeFailure, Event)
NIMBRAL_PUNCH_MACHINE_EVENT("traversalLogin", EventReceiveChallengeRestart, Event)
NIMBRAL_PUNCH_MACHINE_EVENT("traversalLogin", EventGlobalTimeout, Event)
NIMBRAL_PUNCH_MACHINE_EVENT("traversalLogin", EventCancel, Event)

// The outcome of one login attempt: the result with its text, the signature and the public
// address the server saw.
class TraversalLoginResult : public ResultEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(TraversalLoginResult, "nimbral::punch::traversalLogin::TraversalLoginResult",
                         ResultEvent)
    using ResultEvent::ResultEvent;
    Event* Clone() const noexcept override { return CloneAs(*this); }
    U32 signature = 0;
    IpAddress publicAddress;
};
} // namespace traversalLogin

// Where the login machine's commands go: the traversal engine frames them for the server.
class TraversalLoginSender
{
public:
    virtual ~TraversalLoginSender() = default;
    // A 24-byte body in host order.
    virtual void SendLoginCommand(const TraversalHeader& body) noexcept = 0;
};

// Logs in to the traversal server: "LoginRequest", the server's "ChallengeRequest" with the
// signature, "ChallengeRespond" with it, and the server's "ChallengeResult". Each wait is resent on
// its time-out a limited number of times; one TraversalLoginResult per attempt goes to the result
// reference (-1: none).
class TraversalLoginStateMachine : public PunchStateMachine
{
public:
    TraversalLoginStateMachine(PunchHost& host, TraversalLoginSender& sender) noexcept;

    // A server message: the header in host order, the bytes behind it as received. Failed below 24
    // bytes, for commands other than 101 and 103, and for a ChallengeRequest "OK" without a
    // signature or without its address (fewer than 30 bytes).
    EResult ReceiveMessage(const TraversalHeader& header, const U8* bytes, U32 count) noexcept;
    void OnTimerExhausted(U32 timer) noexcept override;

    void SetResultTarget(S32 refId, U64 cookie) noexcept
    {
        mResultRef = refId;
        mCookie = cookie;
    }
    U32 GetSignature() const noexcept { return mSignature; }
    const PunchGuid& GetPunchGuid() const noexcept { return mPunchGuid; }
    U32 GetTimeout() const noexcept { return mTimeout; }

private:
    EResult Initialize(Event& event) noexcept;
    EResult SendLoginRequest(Event& event) noexcept;
    EResult SendChallengeRespond(Event& event) noexcept;
    EResult FinishChallenge(Event& event) noexcept;
    EResult TimedOut(Event& event) noexcept;
    EResult Cancelled(Event& event) noexcept;
    EResult Finish(S32 code, const char* text) noexcept;
    void StopTimers() noexcept;
    void Send(U16 command) noexcept;
    void Post(Event&& event) noexcept { ProcessEvent(event); }

    TraversalLoginSender& mSender;
    U32 mSignature = 0;
    PunchGuid mPunchGuid;
    IpAddress mPublicAddress;
    S32 mResultRef = 0;
    U64 mCookie = ~0ull;
    U32 mTimeout = 15000;
    U8 mLoginRetries = 0;
    U8 mChallengeRetries = 0;
    U32 mLoginTimeout;
    U32 mChallengeTimeout;
    NameId mUnknown, mInit, mLogin, mChallenged, mTerminated;
};
} // namespace nimbral::punch
