// Leaving and dissolving a session, and the session's part of the network update.
#include "nimbral/base/TextUtil.hpp"
#include "nimbral/session/Session.hpp"
#include "nimbral/session/SessionManager.hpp"

namespace nimbral::sonvel::session
{
// The return value says only that the request was taken: every path gives OkAsync, and the real
// outcome travels to the requester with its cookie, either through NotifyResult or through the
// stored pair that Update uses at the end.
EResult Session::OnLeave(const char* reasonText, const NameId& reasonId, S32 requester, U64 cookie) noexcept
{
    // A repeated leave is answered with Ok at once and returns before the stored requester is
    // overwritten, so the first caller still gets its own answer.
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
    // Stored before Leave runs, because Update hands this pair to NotifyDeleted once the session
    // has exited.
    leaveResultHandlerId = requester;
    leaveResultCookie = cookie;
    Trace(
        [&](Vorn::String& line) {
            line << "(SRefId " << info.sessionRefId << ") Session::OnLeave. (ResultCookie " << cookie << ").";
        });
    if (migrating)
    {
        Trace(
            [&](Vorn::String& line) {
                line << "(SRefId " << info.sessionRefId << ") Session::OnLeave - Terminating host migration.";
            });
        NotifyHostMigrationTerminated();
    }
    // A secede or transfer that has not ended fails: the session is left instead.
    if (hostTransferPending || seceding)
    {
        Trace(
            [&](Vorn::String& line) {
                line << "(SRefId " << info.sessionRefId
                     << ") Session::OnLeave - TransferHost or Separate failure.";
            });
        // This answer goes to whoever asked for the secede or transfer, with that request's
        // cookie, and not to the requester of the leave.
        mManager.NotifyResult(S32(info.sessionRefId), EResult(EResult::Failed), pendingResultHandlerId,
                              pendingResultCookie);
        // Both operations share this one pair. With -1 in place, a later NotifyResult for it would
        // only be traced, so the same request is not answered twice.
        pendingResultHandlerId = -1;
        pendingResultCookie = ~0ull;
        hostTransferPending = false;
        seceding = false;
    }
    Leave(reasonText, reasonId);
    return EResult(EResult::OkAsync);
}

// Both refusals post LeavingOrMigrating and still return OkAsync, so the caller must wait for the
// posted result. An accepted request gets no result here; its requester is kept until the
// operation ends.
EResult Session::OnSecede(const char* reasonText, const NameId& reasonId, S32 requester, U64 cookie) noexcept
{
    const auto refuse = [&](const char* text)
    {
        Trace([&](Vorn::String& line) { line << "(SRefId " << info.sessionRefId << ") " << text; });
        mManager.NotifyResult(S32(info.sessionRefId), EResult(EResult::LeavingOrMigrating), requester,
                              cookie);
        return EResult(EResult::OkAsync);
    };
    if (sessionState == SessionState_Leaving)
        return refuse("Ignored secede. Leaving or host migration. ");
    if (seceding)
        return refuse("Ignored secede. Already seceding. ");
    Trace(
        [&](Vorn::String& line) {
            line << "(SRefId " << info.sessionRefId << ") Session::OnSecede. (ResultCookie " << cookie
                 << ").";
        });
    BroadcastLeaveMessage(reasonText, reasonId);
    // The flag and the requester are set before the migration starts, so that an OnLeave arriving
    // before it ends can find them and answer Failed.
    seceding = true;
    pendingResultHandlerId = requester;
    pendingResultCookie = cookie;
    // The local peer, the only candidate, elects itself at once.
    OnHostMigrationStart(info.localPeerId, true, true, true, reasonText, reasonId);
    return EResult(EResult::OkAsync);
}

// Does not migrate by itself: it packs the request into an event and gives it to the manager,
// which owns it afterwards. If the event cannot be allocated, nothing is posted and the caller is
// not told.
void Session::StartHostMigration(bool exclusive, bool electImmediately, const char* reasonText,
                                 const NameId& reasonId) noexcept
{
    if (auto* start = NewObject<internal::inEvent::HostMigrationStart>())
    {
        start->sessionRefId = S32(info.sessionRefId);
        start->firstFlag = exclusive;
        start->secondFlag = electImmediately;
        // A null reason becomes an empty text, and of the reason id only its number travels.
        start->text = Vorn::String(reasonText ? reasonText : "");
        start->value = S32(reasonId.GetId());
        mManager.PostNetworkEvent(start);
    }
}

// The closing step of a leave. Peers are told before ExitSession, while the session has not yet
// been exited.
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
    // The failure is posted here, so OkAsync is returned; returning Failed as well would have the
    // dispatcher answer the same request again.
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

// Each call does one kind of work: finish an exited session, advance a migration, or else watch
// the join deadline or the tickets. While a join is pending and in time, tickets are not updated.
void Session::Update(bool timeoutsEnabled) noexcept
{
    // Read once, so that all checks below use the same time. For the join, a deadline of
    // 0xFFFFFFF0 and a now of 0x10 differ by 32, which is positive, so the deadline has passed
    // although now is the smaller number.
    const U32 now = mManager.Now();
    if (exited)
    {
        Trace(
            [&](Vorn::String& line) {
                line << "(SRefId " << info.sessionRefId
                     << ") Leaving Session - Checking all peers disconnected..";
            });
        // Deletion is reported only if creation was. Clearing the flag keeps later updates of a
        // still exited session from reporting it again.
        if (createdNotified)
        {
            NotifyDeleted(leaveResultHandlerId, leaveResultCookie);
            createdNotified = false;
            deletedNotified = false;
        }
        sessionState = SessionState_Idle;
        return;
    }
    if (UpdateHostMigration(now, timeoutsEnabled))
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
