// Leaving and dissolving a session, and the session's part of the network update.
#include "nimbral/base/TextUtil.hpp"
#include "nimbral/session/Session.hpp"
#include "nimbral/session/SessionManager.hpp"

namespace nimbral::sonvel::session
{
EResult Session::OnLeave(const char* reasonText, const NameId& reasonId, S32 requester, U64 cookie) noexcept
{
    if (leaving)
    {
        Trace(
            [&](Vorn::String& line)
            {
                line << "(SRefId " << info.sessionRefId
                     << ") Session::OnLeave - Already leaving.(ResultCookie " << cookie << ").";
            });
        mManager.NotifyResult(S32(info.sessionRefId), EResult(EResult::Ok), requester, cookie);
        return EResult(EResult::OkAsync);
    }
    leaveResultHandlerId = requester;
    leaveResultCookie = cookie;
    Trace(
        [&](Vorn::String& line) {
            line << "(SRefId " << info.sessionRefId << ") Session::OnLeave. (ResultCookie " << cookie << ").";
        });
    Leave(reasonText, reasonId);
    return EResult(EResult::OkAsync);
}

EResult Session::OnLeaveReply(const char* reasonText, const NameId& reasonId) noexcept
{
    Trace([&](Vorn::String& line) { line << "(SRefId " << info.sessionRefId << ") Leaving session."; });
    // Peers are not told twice: a leave the game heard of (a dissolve, a lost host) told them.
    if (!leaveNotified)
        BroadcastLeaveMessage(reasonText, reasonId);
    ExitSession(reasonText, reasonId);
    return EResult(EResult::OkAsync);
}

EResult Session::OnDissolve(const char* reasonText, const NameId& reasonId, S32 requester,
                            U64 cookie) noexcept
{
    if (sessionState != SessionState_InSession)
    {
        mManager.NotifyResult(S32(info.sessionRefId), EResult(EResult::Failed), requester, cookie);
        return EResult(EResult::OkAsync);
    }
    // A client cannot end the session for everybody; the dispatcher answers the requester.
    if (!IsLocalHost())
        return EResult(EResult::Failed);
    Trace([&](Vorn::String& line) { line << "(SRefId " << info.sessionRefId << ") Dissolving session."; });
    BroadcastDissolveMessage(reasonText, reasonId);
    leaveResultHandlerId = requester;
    leaveResultCookie = cookie;
    Trace(
        [&](Vorn::String& line) {
            line << "(SRefId " << info.sessionRefId << ") Session::OnDissolve. (ResultCookie " << cookie
                 << ").";
        });
    Leave(reasonText, reasonId);
    return EResult(EResult::OkAsync);
}

void Session::Update(bool timeoutsEnabled) noexcept
{
    const U32 now = mManager.Now();
    if (exited)
    {
        Trace(
            [&](Vorn::String& line) {
                line << "(SRefId " << info.sessionRefId
                     << ") Leaving Session - Checking all peers disconnected..";
            });
        if (createdNotified)
        {
            NotifyDeleted(leaveResultHandlerId, leaveResultCookie);
            createdNotified = false;
            deletedNotified = false;
        }
        sessionState = SessionState_Idle;
        return;
    }
    if (!timeoutsEnabled || migrating)
        return;
    // Passed once now is beyond the deadline, on the wrapping clock.
    if (sessionState == SessionState_Joining && S32(now - joinDeadline) > 0)
    {
        Trace([&](Vorn::String& line)
              { line << "(SRefId " << info.sessionRefId << ") SessionJoin timeout."; });
        static const NameId timedOut("CONNECTION_TIMED_OUT");
        FailJoin("Connection timeout", timedOut);
    }
    else if (sessionState != SessionState_Joining)
        UpdateTickets(now);
}
} // namespace nimbral::sonvel::session
