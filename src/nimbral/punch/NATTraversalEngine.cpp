/*
 * Keeps a punch client logged in at the traversal server and runs one probe machine per remote
 * PunchGUID to find an address where that peer answers. Datagrams enter through
 * ProcessTraversalServerCommand, which checks them and hands them to the login machine, the public
 * address resolution or the probe machines. Login, logout, keep-alive and relay messages leave by
 * the engine's own socket; probes and echoes leave through a registered packet handler. mLoggedIn
 * and mSignature, set by a login result and cleared by logout or relogin, gate much of this
 * traffic. Initialise and Start come before a login, and Teardown releases the socket last.
 */
#include "nimbral/punch/NATTraversalEngine.hpp"

#include "nimbral/punch/TraversalMessage.hpp"

#include <cstring>

namespace nimbral::punch
{
namespace
{
// Used by Shutdown together with requester -1, for which Logout delivers no result, so this value
// reaches nobody.
constexpr U64 NO_COOKIE = ~0ull;
// Operation tags for the login machine's result. They let OnTraversalLoginStateMachineResult tell
// a login that somebody asked for, which must be answered, from one the engine began itself after
// losing the session.
constexpr U32 LOGIN_REQUESTED = 1;
constexpr U32 LOGIN_SEAMLESS = 2;
} // namespace

NATTraversalEngine::NATTraversalEngine(PunchHost& host) noexcept
    : mHost(host), mKeepAliveTimer(NameId("ClientServerKeepAlive").GetId()),
      mCleanupTimer(NameId("CleanupExhaustedEndpoints").GetId()),
      mEchoTimer(NameId("PublicAddressPacketTimeout").GetId()),
      mResolveTimer(NameId("ResolvedPublicAddressTimeout").GetId()),
      mSeamlessTimer(NameId("SeamlessLoginRetry").GetId())
{
    // Goes through the setter so that the limits it enforces hold from the start.
    SetSeamlessRetryBounds(30 * 1000, 120 * 1000);
}

NATTraversalEngine::~NATTraversalEngine()
{
    // The probes go first: each machine was created with this engine and is sent a cancel event,
    // so the engine's socket and packet handler should still be in place while that runs.
    CancelAllProbes();
    Teardown();
}

template <class Build>
void NATTraversalEngine::Log(S32 level, Build build) const noexcept
{
    WriteLogLine(mHost.GetLogContext(), LogChannel(LOG_PUNCHTRAVERSAL), level, build);
}

// Callers pass the id member itself, because its address goes to the timer actor and OnTimer later
// reads an id through a pointer. A delay of 0 becomes 1 ms. Without a timer actor nothing is
// armed.
void NATTraversalEngine::ArmTimer(const U32& timer, U32 milliseconds) noexcept
{
    if (TimerActor* timers = mHost.GetTimers())
        timers->SetTimer(this, &timer, milliseconds ? milliseconds : 1);
}

void NATTraversalEngine::KillTimer(const U32& timer) noexcept
{
    if (TimerActor* timers = mHost.GetTimers())
        timers->KillTimer(this, &timer);
}

void NATTraversalEngine::StopTimers() noexcept
{
    for (const U32* timer : {&mKeepAliveTimer, &mCleanupTimer, &mEchoTimer, &mResolveTimer, &mSeamlessTimer})
        KillTimer(*timer);
}

// New periods apply from the next arming on. A keep-alive timer already running keeps its old
// delay, and a probe receives its period once, when AddEndpointToSeek creates it.
void NATTraversalEngine::SetKeepAlivePeriods(U32 keepAlive, U32 probeKeepAlive) noexcept
{
    mKeepAlivePeriod = keepAlive < MIN_KEEP_ALIVE_MS ? MIN_KEEP_ALIVE_MS : keepAlive;
    mProbeKeepAlivePeriod = probeKeepAlive < MIN_KEEP_ALIVE_MS ? MIN_KEEP_ALIVE_MS : probeKeepAlive;
}

// Keeps 8000 <= mSeamlessMin <= mSeamlessMax. The random retry delay divides by mSeamlessMax -
// mSeamlessMin + 1, which would be zero for a maximum one below the minimum and would wrap for a
// lower one. For example, 5000 and 6000 become 8000 and 8000, a fixed delay.
void NATTraversalEngine::SetSeamlessRetryBounds(U32 minimum, U32 maximum) noexcept
{
    mSeamlessMin = minimum < 8000 ? 8000 : minimum;
    mSeamlessMax = maximum < mSeamlessMin ? mSeamlessMin : maximum;
}

// Every failure after a successful Open closes the socket but keeps the object, which the next
// call reuses. mInitialised becomes true only when all steps have succeeded.
EResult NATTraversalEngine::Initialise(const IpAddress& server, U16 localPort) noexcept
{
    if (!mSocket)
        mSocket = Socket::CreateSocket(mHost.GetLogContext(), Socket::UDP, 0, mHost.GetSocketObserver());
    IpAddress bind("0.0.0.0", localPort);
    mServer = server;
    if (!mSocket || !mSocket->Open())
        return EResult::OpenFailure;
    // Done before the scheduler learns of the socket: OnRead calls ReceiveFrom directly, and on a
    // blocking socket that call could hold up the thread when no datagram is waiting.
    if (!mSocket->SetBlocking(false))
    {
        mSocket->Close();
        return EResult::SetBlockingFailure;
    }
    if (!mSocket->Bind(bind))
    {
        mSocket->Close();
        return EResult::BindFailure;
    }
    // Read back after the bind, because with localPort 0 the system chooses the port and the GUID
    // needs the real one.
    mBound = mSocket->GetIpAddress();
    const U8 zero[4] = {0, 0, 0, 0};
    // A provisional identity: a successful login replaces it with one that includes the public
    // address the server reported.
    mPunchGuid = PunchGuid(mBound.GetPort(), zero, 0);
    Log(LOG_INFO, [&](Vorn::String& line)
        { line << "Bound to " << mBound.ToString() << " PunchGUID(" << mPunchGuid.ToString() << ")."; });
    Log(LOG_INFO, [&](Vorn::String& line) { line << "Using Server(" << mServer.ToString() << ")."; });
    if (SocketScheduler* scheduler = mHost.GetSocketScheduler())
    {
        scheduler->AddSocket(mSocket, this);
        // Remembered so that Teardown takes the socket out of the scheduler only if it was put in.
        mSocketRegistered = true;
    }
    mInitialised = true;
    return EResult::Ok;
}

// Must precede LoginServer: registering the handler gives the engine the RefId to which login
// results are addressed, and SendToServer drops every message until mStarted is true.
EResult NATTraversalEngine::Start() noexcept
{
    Log(LOG_INFO, [](Vorn::String& line) { line << "TraversalEngine starts."; });
    if (GetRefId() == -1)
        mHost.AddHandler(*this);
    ArmTimer(mCleanupTimer, CLEANUP_MS);
    mStarted = true;
    return EResult::Ok;
}

// Ends the session, the probes and the timers but keeps the socket, the server address and the
// packet handler, so Start can follow again. Teardown is what releases those.
EResult NATTraversalEngine::Shutdown() noexcept
{
    Log(LOG_INFO, [](Vorn::String& line) { line << "TraversalEngine shutdowns."; });
    if (mLogin)
    {
        // Has to run while mStarted is still true, or SendToServer would drop the logout message.
        // Requester -1 means that no ServerLogoutResult is delivered.
        const EResult logout = Logout(-1, NO_COOKIE);
        if (logout.HasFailed())
            return logout;
    }
    mStarted = false;
    // Cancelled before the handler is removed, while the engine is still registered with the host.
    CancelAllProbes();
    StopTimers();
    mUnansweredKeepAlives = 0;
    if (GetRefId() != -1)
        mHost.RemoveHandler(*this);
    return EResult::Ok;
}

EResult NATTraversalEngine::Teardown() noexcept
{
    mInitialised = false;
    DeleteObject(mLogin);
    mLogin = nullptr;
    if (mSocket)
    {
        // The scheduler must let go of the socket before it is closed and destroyed, or it would
        // be left with a pointer to a dead object.
        if (mSocketRegistered && mHost.GetSocketScheduler())
            mHost.GetSocketScheduler()->RemoveSocket(mSocket);
        mSocketRegistered = false;
        mSocket->Close();
        Socket::DestroySocket(mSocket);
        mSocket = nullptr;
    }
    mServer = IpAddress();
    mPacketHandler = -1;
    mRegistered.Clear();
    mLoggedIn = false;
    // Without this reset, the spacing in Relogin could hold back the first relogin of the next
    // session because of one from the last.
    mHasRelogged = false;
    mLastRelogin = 0;
    mSignature = 0;
    return EResult::Ok;
}

// Takes one datagram per call. The bytes lie in the shared mReceive area, which the next read
// overwrites, so whoever needs them longer must copy them. A count of 0 is ignored, and a socket
// error is only logged: the caller gets Ok in each case.
EResult NATTraversalEngine::OnRead(Socket& socket) noexcept
{
    IpAddress source;
    const S32 count = socket.ReceiveFrom(source, mReceive, S32(RECEIVE_AREA));
    if (count > 0)
        ProcessTraversalServerCommand(source, mReceive, U32(count));
    else if (count < 0)
        Log(LOG_TRACE, [&](Vorn::String& line)
            { line << "ReceiveFrom (socket error = " << socket.GetLastError() << ")."; });
    return EResult::Ok;
}

// Writes into the caller's buffer: the first two bytes become the size, and the next two are read
// as the command for the log. The message must therefore be writable and hold at least four bytes.
// Nothing is reported back when it is dropped.
void NATTraversalEngine::SendToServer(U8* message, U32 count) noexcept
{
    if (!mStarted || !mSocket)
        return;
    TraversalMessage::Write16(message, U16(count));
    const U16 command = TraversalMessage::Read16(message + 2);
    Log(LOG_INFO,
        [&](Vorn::String& line)
        {
            line << "[[M_OUT]] Command(" << TraversalHeader::GetCommandName(command) << ") from Client("
                 << mBound.ToString() << ") to Server(" << mServer.ToString() << ").";
        });
    mSocket->SendTo(mServer, message, S32(count));
}

// Sends to a peer through the packet handler, with the registered bytes in front of the message.
// The size field counts the message alone: with 4 registered bytes and a 42-byte message, 46 bytes
// leave and the field says 42. SendMpeToServer does both differently.
void NATTraversalEngine::SendMpeToMpe(const IpAddress& destination, U8* message, U32 count) noexcept
{
    if (mPacketHandler == -1)
    {
        Log(LOG_INFO,
            [](Vorn::String& line) { line << "NATTraversalEngine::SendMpeToMpe: Mpe handler not set."; });
        return;
    }
    TraversalMessage::Write16(message, U16(count));
    Log(LOG_INFO,
        [&](Vorn::String& line)
        {
            line << "[[M_OUT]] Command("
                 << TraversalHeader::GetCommandName(TraversalMessage::Read16(message + 2)) << ") from Mpe("
                 << mMpeLocal.ToString() << ") to Mpe(" << destination.ToString() << ").";
        });
    Traversal::SendRawPacketEvent send;
    send.destination = destination;
    // The prefix has to be complete before the first message byte, as the receiver gets one flat
    // run of bytes.
    for (U8 byte : mRegistered)
        send.bytes.PushBack(byte);
    for (U32 i = 0; i < count; ++i)
        send.bytes.PushBack(message[i]);
    const EResult delivered = mHost.Deliver(send, mPacketHandler);
    if (delivered.GetCode() < EResult::Ok)
        Log(LOG_INFO,
            [&](Vorn::String& line)
            {
                line << "NATTraversalEngine::SendMpeToMpe: Failed to invoke SendRawPacketEvent for packet "
                        "from Mpe("
                     << mMpeLocal.ToString() << ") to Mpe(" << destination.ToString()
                     << "). error:" << delivered.ToString();
            });
}

// Sends to the server through the packet handler, so that the server sees the address of the
// handler's socket and not that of the engine's own. This needs a login as well as a handler;
// otherwise the message is dropped with a log line.
void NATTraversalEngine::SendMpeToServer(U8* message, U32 count) noexcept
{
    const char* name = TraversalHeader::GetCommandName(TraversalMessage::Read16(message + 2));
    if (mPacketHandler == -1 || !mLoggedIn)
    {
        Log(LOG_INFO,
            [&](Vorn::String& line)
            {
                line << (mPacketHandler == -1
                             ? "TraversalEngine::SendMpeToServer: Mpe handler not set. Cannot send "
                               "Command("
                             : "TraversalEngine::SendMpeToServer: client is not logged in. Cannot "
                               "send Command(")
                     << name << ").";
            });
        return;
    }
    // Here the registered bytes follow the message and are counted: with 4 of them and a 42-byte
    // message, the field says 46.
    TraversalMessage::Write16(message, U16(count + mRegistered.Count()));
    // Overwrites whatever signature the caller wrote at offset 6, so the message carries the one
    // of the current login.
    TraversalMessage::Write32(message + 6, mSignature);
    Log(LOG_INFO,
        [&](Vorn::String& line)
        {
            line << "[[M_OUT]] Command(" << name << ") from Mpe(" << mMpeLocal.ToString() << ") to Server("
                 << mServer.ToString() << ").";
        });
    Traversal::SendRawPacketEvent send;
    send.destination = mServer;
    for (U32 i = 0; i < count; ++i)
        send.bytes.PushBack(message[i]);
    for (U8 byte : mRegistered)
        send.bytes.PushBack(byte);
    const EResult delivered = mHost.Deliver(send, mPacketHandler);
    if (delivered.GetCode() < EResult::Ok)
        Log(LOG_INFO,
            [&](Vorn::String& line)
            {
                line << "NATTraversalEngine::SendMpeToServer: Failed to invoke SendRawPacketEvent for packet "
                        "from "
                        "Mpe("
                     << mMpeLocal.ToString() << ") to Server(" << mServer.ToString()
                     << "). error:" << delivered.ToString();
            });
}

// The size written by the header is replaced by SendToServer, so the body's own size field does
// not matter.
void NATTraversalEngine::SendLoginCommand(const TraversalHeader& body) noexcept
{
    U8 message[TraversalHeader::Size];
    body.Write(message);
    SendToServer(message, TraversalHeader::Size);
}

// Counts probes in windows of one second for the whole engine, not per target. The first call at
// least 1000 ms after a window began opens a new one. The unsigned difference stays right across
// the clock's wrap: a start of 4294967000 and a now of 800 give 1096, which opens a new window.
bool NATTraversalEngine::TakeProbeBudget() noexcept
{
    const U32 now = mHost.GetClockMilliseconds();
    if (now - mProbeSecondStart >= 1000)
    {
        mProbeSecondStart = now;
        mProbesThisSecond = 0;
    }
    if (mProbesThisSecond >= PROBES_PER_SECOND)
        return false;
    ++mProbesThisSecond;
    return true;
}

// A request over the budget is dropped, not queued, and the caller isn't told. The time travels in
// the packet, and the peer's ProbeReply returns it unchanged, which lets the probe machine relate
// the reply to its request.
void NATTraversalEngine::SendProbeRequest(const PunchGuid& target, const IpAddress& address,
                                          U32 time) noexcept
{
    // Relayed requests name the addresses to probe: whatever arrives, this client probes only so
    // often.
    if (!TakeProbeBudget())
    {
        Log(LOG_TRACE,
            [&](Vorn::String& line)
            {
                line << "ProbeRequest to PunchGUID(" << target.ToString() << ") Address("
                     << address.ToString() << ") not sent: " << PROBES_PER_SECOND
                     << " probes were sent in this second.";
            });
        return;
    }
    U8 message[TraversalMessage::PROBE_SIZE];
    TraversalMessage::WriteProbe(message, TraversalHeader::ProbeRequest, mPunchGuid, target, time);
    Log(LOG_TRACE,
        [&](Vorn::String& line)
        {
            line << "Send ProbeRequest to PunchGUID(" << target.ToString() << ") Address("
                 << address.ToString() << ").";
        });
    SendMpeToMpe(address, message, TraversalMessage::PROBE_SIZE);
}

// The signature field is 0 and not mSignature: the session's signature, against which incoming
// relays are checked, does not go to the peer in this message.
void NATTraversalEngine::SendClientKeepAlive(const PunchGuid& target, const IpAddress& address) noexcept
{
    U8 message[TraversalHeader::Size];
    TraversalMessage::WriteHeader(message, U16(TraversalHeader::Size), TraversalHeader::KeepAlive,
                                  TraversalHeader::Ok, 0, mPunchGuid);
    Log(LOG_TRACE,
        [&](Vorn::String& line)
        {
            line << "Send Keep-Alive to PunchGUID(" << target.ToString() << ") Address(" << address.ToString()
                 << ").";
        });
    SendMpeToMpe(address, message, TraversalHeader::Size);
}

// Asks the server to have the target probe this client. The two Mpe addresses are what HandleRelay
// reads on the other side, so the peer can use the public one only if a resolve has filled
// mMpePublic before.
void NATTraversalEngine::SendRelayHolePunchRequest(const PunchGuid& target) noexcept
{
    if (!mLoggedIn)
        return;
    U8 message[TraversalMessage::RELAY_SIZE];
    TraversalMessage::WriteRelay(message, mSignature, mPunchGuid, target, mMpeLocal, mMpePublic, "");
    Log(LOG_TRACE, [&](Vorn::String& line)
        { line << "Send RelayHolePunchRequest to PunchGUID(" << target.ToString() << ")."; });
    SendToServer(message, TraversalMessage::RELAY_SIZE);
}

// Only one login machine may exist. It stays after a failed login too, so a requester must call
// Logout before asking again. OkAsync means that the outcome follows as a ServerLoginResult with
// this cookie.
EResult NATTraversalEngine::LoginServer(S32 requester, U64 cookie) noexcept
{
    if (mLogin)
    {
        Log(LOG_INFO,
            [](Vorn::String& line) { line << "NATTraversalEngine::LoginServer: Already logged in."; });
        return EResult::Failed;
    }
    mLogin = NewObject<TraversalLoginStateMachine>(mHost, *this);
    if (!mLogin)
        return EResult::Failed;
    // Stays true until Logout, through lost sessions and failed relogins; Relogin does nothing
    // without it.
    mLoginWanted = true;
    mLoginRequester = requester;
    mLoginCookie = cookie;
    StartLoginMachine(LOGIN_REQUESTED);
    // Armed without waiting for the login's outcome. Ticks that come before the first session send
    // nothing and arm the timer again.
    ArmTimer(mKeepAliveTimer, mKeepAlivePeriod);
    return EResult::OkAsync;
}

// Serves the first login and every relogin on the same machine; the kind in the cookie is what
// tells their results apart later.
void NATTraversalEngine::StartLoginMachine(U32 kind) noexcept
{
    // Set before the events, so that a result they bring about already has its target. The second
    // half of the cookie is 0, which the result handler checks.
    mLogin->SetResultTarget(GetRefId(), MakeCookie(kind, 0));
    traversalLogin::EventInitialize init;
    init.timeout = LOGIN_REPEAT_MS;
    init.loginRetries = LOGIN_RETRIES;
    init.challengeRetries = LOGIN_RETRIES;
    init.punchGuid = mPunchGuid;
    mLogin->ProcessEvent(init);
    traversalLogin::EventRepeatOnTimeout repeat;
    mLogin->ProcessEvent(repeat);
}

EResult NATTraversalEngine::NetInvoke(Event& event) noexcept
{
    Log(LOG_TRACE, [](Vorn::String& line)
        { line << "NATTraversalEngine::NetInvoke() received event type nimbral::Event"; });
    if (IsA<traversalLogin::TraversalLoginResult>(event))
        return OnTraversalLoginStateMachineResult(
            static_cast<const traversalLogin::TraversalLoginResult&>(event));
    return EResult::NotImplemented;
}

// Updates the session state first and then decides by the operation tag who is told: the requester
// of a login, or the engine's own probes after a seamless one.
EResult NATTraversalEngine::OnTraversalLoginStateMachineResult(
    const traversalLogin::TraversalLoginResult& result) noexcept
{
    EResult outcome = EResult::Ok;
    if (result.GetResult().HasFailed())
    {
        Log(LOG_INFO, [](Vorn::String& line)
            { line << "TraversalEngine::OnTraversalLoginStateMachineResult: login failed."; });
        mLoggedIn = false;
        mSignature = 0;
        outcome = EResult::Failed;
    }
    else
    {
        mLoggedIn = true;
        // Unlike mLoggedIn, this is not cleared by Relogin or by a failed login, only by Logout.
        // Keep-alives therefore go on while a relogin is under way.
        mServerSession = true;
        mSignature = result.signature;
        // From here on HandleProbe accepts only probes that name this GUID. If the public address
        // changed, peers still using the earlier value are rejected.
        mPunchGuid = TraversalMessage::WithPublicAddress(mPunchGuid, result.publicAddress);
        Log(LOG_INFO, [&](Vorn::String& line)
            { line << "Login succedded with PunchGUID(" << mPunchGuid.ToString() << ")."; });
    }
    // StartLoginMachine always sets 0 here. A result with other user data has updated the session
    // above but is announced to nobody.
    if (result.GetUserData() != 0)
        return EResult::Ok;
    if (result.GetOperationTag() == LOGIN_REQUESTED)
    {
        Log(LOG_INFO, [&](Vorn::String& line)
            { line << "[[E_OUT]] Traversal::ServerLoginResult PunchGUID(" << mPunchGuid.ToString() << ")"; });
        Traversal::ServerLoginResult login(outcome, mLoginCookie);
        login.punchGuid = mPunchGuid.ToString();
        mHost.Deliver(login, mLoginRequester);
    }
    else if (result.GetOperationTag() == LOGIN_SEAMLESS)
    {
        // Success restarts the probes; failure waits a random time before the next try. With
        // bounds of 30000 and 120000 the remainder by 90001 lies in 0 to 90000, so the delay lies
        // in 30000 to 120000 ms, and the added 1 makes the maximum itself reachable.
        if (mLoggedIn)
        {
            // Walks the map directly, so handling this event must not add or erase entries of
            // mSeeks.
            for (auto& entry : mSeeks)
            {
                Log(LOG_TRACE,
                    [&](Vorn::String& line) {
                        line << "Seamless login: restart probe PunchGUID(" << entry.first.ToString() << ").";
                    });
                traversalProbe::EventSeamlessLogin seamless;
                entry.second->ProcessEvent(seamless);
            }
        }
        else
            ArmTimer(mSeamlessTimer, mSeamlessMin + mHost.NextRandom() % (mSeamlessMax - mSeamlessMin + 1));
    }
    return EResult::Ok;
}

// Logs in again without the requester noticing. Callers are the keep-alive count, a server reply
// of InvalidPunchGuid and the seamless retry timer.
void NATTraversalEngine::Relogin(ReloginCause cause) noexcept
{
    // The first two causes need a live login, so further reports that arrive while a relogin runs
    // don't start another. The retry is exempt, because it runs after a failed relogin, when
    // mLoggedIn is false.
    if (!mLoginWanted || (cause != Relogin_SeamlessRetry && !mLoggedIn))
        return;
    const U32 now = mHost.GetClockMilliseconds();
    // Unsigned differences stay right across the clock's wrap.
    if (mHasRelogged && now - mLastRelogin < RELOGIN_SPACING_MS)
        return;
    mHasRelogged = true;
    mLastRelogin = now;
    ++mReloginCount;
    // Cleared before the new login begins: until its result arrives, echoes and relay requests are
    // held back and incoming relays are refused, since the old signature no longer counts.
    mLoggedIn = false;
    mSignature = 0;
    Log(LOG_WARNING,
        [](Vorn::String& line) { line << "Connection lost with Punch Server, try to relog in."; });
    if (!mLogin)
        mLogin = NewObject<TraversalLoginStateMachine>(mHost, *this);
    if (mLogin)
        StartLoginMachine(LOGIN_SEAMLESS);
    // A retry still pending would ask for one more login on top of the one just started.
    KillTimer(mSeamlessTimer);
}

// Each tick sends a keep-alive and counts it as unanswered, and an incoming KeepAlive sets the
// count back to 0. Were the limit 3, three unanswered ticks would send and the fourth would call
// Relogin instead.
void NATTraversalEngine::SendClientServerKeepAlive() noexcept
{
    if (!mServerSession)
        Log(LOG_INFO,
            [](Vorn::String& line)
            {
                line << "TraversalEngine::SendClientServerKeepAlive: client is not logged in. Cannot send "
                        "KeepAlive.";
            });
    else if (mUnansweredKeepAlives < UNANSWERED_KEEP_ALIVES)
    {
        ++mUnansweredKeepAlives;
        U8 message[TraversalHeader::Size];
        TraversalMessage::WriteHeader(message, U16(TraversalHeader::Size), TraversalHeader::KeepAlive,
                                      TraversalHeader::Ok, mSignature, mPunchGuid);
        SendToServer(message, TraversalHeader::Size);
    }
    else
    {
        Relogin(Relogin_KeepAlive);
        // Reset even if Relogin declined to act, so a full run of unanswered keep-alives is needed
        // before it is called from here again.
        mUnansweredKeepAlives = 0;
    }
    if (mLoginWanted && mServerSession)
    {
        // Keeps the session socket's mapping towards the server open.
        U8 echo[TraversalHeader::Size];
        TraversalMessage::WriteHeader(echo, U16(TraversalHeader::Size), TraversalHeader::Echo,
                                      TraversalHeader::Ok, mSignature, mPunchGuid);
        SendMpeToServer(echo, TraversalHeader::Size);
    }
    // Reached on every path, so the timer keeps going until Logout or StopTimers kills it.
    ArmTimer(mKeepAliveTimer, mKeepAlivePeriod);
}

// Ends the session at once, without waiting for an answer from the server. The message goes out
// whether or not a login had succeeded. Running probes are not touched.
EResult NATTraversalEngine::Logout(S32 requester, U64 cookie) noexcept
{
    if (mLogin)
    {
        traversalLogin::EventCancel cancel;
        mLogin->ProcessEvent(cancel);
        DeleteObject(mLogin);
        mLogin = nullptr;
    }
    // Must be built before mSignature is cleared below, because the header carries it to the
    // server.
    U8 message[TraversalHeader::Size];
    TraversalMessage::WriteHeader(message, U16(TraversalHeader::Size), TraversalHeader::Logout,
                                  TraversalHeader::Ok, mSignature, mPunchGuid);
    SendToServer(message, TraversalHeader::Size);
    // A seamless retry timer that is still armed may fire later; with this false, Relogin ignores
    // it.
    mLoginWanted = false;
    mServerSession = false;
    mLoggedIn = false;
    mSignature = 0;
    KillTimer(mKeepAliveTimer);
    if (requester != -1)
    {
        Log(LOG_INFO, [](Vorn::String& line) { line << "[[E_OUT]] Traversal::ServerLogoutResult"; });
        Traversal::ServerLogoutResult result(EResult::Ok, cookie);
        mHost.Deliver(result, requester);
    }
    return EResult::Ok;
}

// One packet handler at a time. A different one replaces the current one, but registering the same
// one again fails, so changing its address or bytes takes an unregister first.
EResult NATTraversalEngine::RegisterMpePacketHandler(S32 packetHandler, const IpAddress& local,
                                                     const U8* bytes, U32 count) noexcept
{
    if (packetHandler == -1 || packetHandler == mPacketHandler)
    {
        const EResult failed = EResult::Failed;
        Log(LOG_INFO, [&](Vorn::String& line)
            { line << "NATTraversalEngine::RegisterMpePacketHandler: " << failed.GetErrorName(); });
        return failed;
    }
    if (mPacketHandler != -1)
        UnregisterMpePacketHandler(mPacketHandler);
    Log(LOG_TRACE, [&](Vorn::String& line)
        { line << "Registering MPE packet handler RefId(" << packetHandler << ")."; });
    mPacketHandler = packetHandler;
    mMpeLocal = local;
    mRegistered.Clear();
    // The bytes are copied, so the caller may release its buffer afterwards. A null pointer gives
    // an empty list whatever the count.
    for (U32 i = 0; bytes && i < count; ++i)
        mRegistered.PushBack(bytes[i]);
    return EResult::Ok;
}

// The caller must name the handler in force. A handler that has already been replaced thus cannot
// remove its successor with a late call.
EResult NATTraversalEngine::UnregisterMpePacketHandler(S32 packetHandler) noexcept
{
    if (packetHandler == -1 || packetHandler != mPacketHandler)
    {
        const EResult failed = EResult::Failed;
        Log(LOG_INFO, [&](Vorn::String& line)
            { line << "NATTraversalEngine::UnregisterMpePacketHandler: " << failed.GetErrorName(); });
        return failed;
    }
    Log(LOG_TRACE, [&](Vorn::String& line)
        { line << "Unregistering MPE packet handler RefId(" << packetHandler << ")."; });
    mPacketHandler = -1;
    mMpeLocal = IpAddress();
    mRegistered.Clear();
    return EResult::Ok;
}

// Learns the public address of the packet handler's socket by sending echoes to the server. The
// echo timer repeats them, and the resolve timer ends the whole attempt. A refused call returns
// Failed and delivers no event.
EResult NATTraversalEngine::ResolveMpePublicAddress(S32 requester, U64 cookie) noexcept
{
    if (mPacketHandler == -1)
    {
        Log(LOG_TRACE, [](Vorn::String& line)
            { line << "ResolveMpePublicAddress error: Packet handler is not registered."; });
        return EResult::Failed;
    }
    // The stored requester doubles as the mark of a running resolve, and -1 means none. A caller
    // must therefore pass a real id, or its request would look as if it did not exist.
    if (mResolveRequester != -1)
    {
        Log(LOG_TRACE,
            [](Vorn::String& line)
            {
                line << "ResolveMpePublicAddress error: A previous fetch public address request is not "
                        "terminated.";
            });
        return EResult::Failed;
    }
    mResolveRequester = requester;
    mResolveCookie = cookie;
    ArmTimer(mResolveTimer, RESOLVE_LIMIT_MS);
    SendEcho();
    return EResult::Ok;
}

void NATTraversalEngine::SendEcho() noexcept
{
    U8 echo[TraversalHeader::Size];
    TraversalMessage::WriteHeader(echo, U16(TraversalHeader::Size), TraversalHeader::Echo,
                                  TraversalHeader::Ok, mSignature, mPunchGuid);
    SendMpeToServer(echo, TraversalHeader::Size);
    // Also armed while logged out: the echo goes out as soon as a login lets it.
    ArmTimer(mEchoTimer, ECHO_REPEAT_MS);
}

// Both timers must stop here: the echo timer would send on, and the resolve timer would report a
// failure after the success.
void NATTraversalEngine::CompleteResolve(const IpAddress& address) noexcept
{
    KillTimer(mEchoTimer);
    KillTimer(mResolveTimer);
    mMpePublic = address;
    Log(LOG_INFO,
        [&](Vorn::String& line) {
            line << "[[E_OUT]] Traversal::PublicAddressResolved mpePublicAddress(" << mMpePublic.ToString()
                 << ")";
        });
    Traversal::PublicAddressResolved resolved(EResult::Ok, mResolveCookie);
    resolved.address = mMpePublic;
    const S32 requester = mResolveRequester;
    // Cleared before the delivery, so that a new resolve started in response to it is not refused
    // as already running. The id is kept in a local for that reason.
    mResolveRequester = -1;
    mHost.Deliver(resolved, requester);
}

void NATTraversalEngine::ProcessResolveMpePublicAddressFailure() noexcept
{
    if (mResolveRequester == -1)
    {
        Log(LOG_TRACE,
            [](Vorn::String& line)
            {
                line << "NATTraversalEngine::ProcessResolveMpePublicAddressFailure, no result handler refId "
                        "defined.";
            });
        return;
    }
    Log(LOG_INFO,
        [](Vorn::String& line) { line << "Resolved public address failed. Server doesn't reply."; });
    KillTimer(mEchoTimer);
    KillTimer(mResolveTimer);
    // Replaces any address found earlier, so later relay requests do not name one that could not
    // be confirmed this time.
    mMpePublic = IpAddress("0.0.0.0", 0);
    Log(LOG_INFO,
        [&](Vorn::String& line)
        {
            line << "[[E_OUT]] Traversal::PublicAddressResolved failed mpePublicAddress("
                 << mMpePublic.ToString() << ")";
        });
    Traversal::PublicAddressResolved resolved(EResult::Failed, mResolveCookie);
    resolved.address = mMpePublic;
    const S32 requester = mResolveRequester;
    mResolveRequester = -1;
    mHost.Deliver(resolved, requester);
}

// Starts or extends a probe for every endpoint with a valid GUID. An invalid one does not stop the
// rest: with two bad entries out of five, the other three are still passed on, and the answer is
// Failed with the second error's name appended to its text. An empty list is Ok.
EResult NATTraversalEngine::PrepareNATTraversal(const Vorn::Vector<TraversalEndpoint>& endpoints,
                                                U32 lifetime, S32 requester, U64 cookie) noexcept
{
    if (mPacketHandler == -1)
    {
        const EResult failed = EResult::Failed;
        Log(LOG_INFO, [&](Vorn::String& line)
            { line << "NATTraversalEngine::PrepareNATTraversal: " << failed.GetErrorName(); });
        return failed;
    }
    if (endpoints.IsEmpty())
    {
        Log(LOG_INFO, [](Vorn::String& line)
            { line << "NATTraversalEngine::PrepareNATTraversal: no enpoints to prepare."; });
        return EResult::Ok;
    }
    EResult answer = EResult::Ok;
    for (const TraversalEndpoint& endpoint : endpoints)
    {
        PunchGuid target;
        if (!target.Parse(endpoint.punchGuid.CStr()) || !target.IsValid())
        {
            const EResult failed = EResult::Failed;
            Log(LOG_INFO, [&](Vorn::String& line)
                { line << "NATTraversalEngine::PrepareNATTraversal: " << failed.GetErrorName(); });
            if (answer.HasFailed())
                answer.ErrorFeed() << ", " << failed.GetErrorName();
            else
                answer = failed;
            continue;
        }
        Log(LOG_TRACE,
            [&](Vorn::String& line) { line << "PrepareNATTraversal for target = " << endpoint.ToString(); });
        // A relay travels through the server and carries the login's signature, so it is requested
        // only while logged in.
        AddEndpointToSeek(target, endpoint, lifetime, requester, cookie, mLoggedIn);
    }
    return answer;
}

// Keeps at most one probe machine per GUID. True means that a new one was created; false covers a
// refused endpoint as well as a running probe that was merely extended, so it is no sign of
// failure by itself.
bool NATTraversalEngine::AddEndpointToSeek(const PunchGuid& target, const TraversalEndpoint& endpoint,
                                           U32 lifetime, S32 requester, U64 cookie, bool relay) noexcept
{
    // An address needs both an IP and a port other than 0 to be probed. One usable address, public
    // or local, is enough.
    const auto usable = [](const IpAddress& address) { return address.IsSet() && address.GetPort() != 0; };
    if (mPacketHandler == -1 || (!usable(endpoint.publicAddress) && !usable(endpoint.localAddress)))
        return false;
    const Vorn::String text = target.ToString();
    auto found = mSeeks.Find(target);
    if (found != mSeeks.End())
    {
        SeekEndpointStateMachine* seek = found->second;
        // A finished probe can't be extended, and one for other addresses would look in the wrong
        // place, so either is deleted and a new machine is built below.
        if (seek->IsTerminated() || !SeekEndpointStateMachine::IsSameEndpoint(seek->GetEndpoint(), endpoint))
        {
            Log(LOG_INFO,
                [&](Vorn::String& line)
                {
                    line << "AddEndpointToSeek: A probe already exist for PunchGUID(" << text
                         << (seek->IsTerminated()
                                 ? ") but it is terminated, creating a new one."
                                 : ") but the endpoint is not the same, creating a new one.");
                });
            DeleteObject(seek);
            mSeeks.Erase(found);
        }
        else
        {
            Log(LOG_INFO,
                [&](Vorn::String& line)
                {
                    line << "AddEndpointToSeek (" << seek->GetCurrentStateName()
                         << "): A probe already exist for PunchGUID(" << text << ").";
                });
            // The running probe keeps its progress and is told the new handler, cookie and
            // lifetime instead of being started over.
            traversalProbe::EventExtendLifetime extend;
            extend.handler = requester;
            extend.cookie = cookie;
            extend.globalTimeout = lifetime;
            extend.relay = relay ? 1 : 0;
            seek->ProcessEvent(extend);
            return false;
        }
    }
    auto* seek = NewObject<SeekEndpointStateMachine>(mHost, *this);
    if (!seek)
        return false;
    // mSeeks owns its machines through plain pointers. A machine the map did not take would belong
    // to nobody, hence the delete. The insertion comes before the events, so the machine can
    // already be found by its GUID when it starts to act.
    if (!mSeeks.Insert(target, seek).second)
    {
        DeleteObject(seek);
        return false;
    }
    Log(LOG_INFO, [&](Vorn::String& line)
        { line << "AddEndpointToSeek: Creating a probe for PunchGUID(" << text << ")."; });
    traversalProbe::EventInitialize init;
    init.endpoint = endpoint;
    init.handler = requester;
    init.cookie = cookie;
    init.probeInterval = PROBE_INTERVAL_MS;
    init.probeLimit = 10;
    init.globalTimeout = lifetime;
    init.keepAlivePeriod = mProbeKeepAlivePeriod;
    init.relay = relay ? 1 : 0;
    seek->ProcessEvent(init);
    traversalProbe::EventStart start;
    seek->ProcessEvent(start);
    return true;
}

// Takes the first entry again on every pass rather than holding an iterator across the cancel
// event, whose effects could touch the map.
bool NATTraversalEngine::CancelAllProbes() noexcept
{
    while (!mSeeks.IsEmpty())
    {
        auto first = mSeeks.Begin();
        SeekEndpointStateMachine* seek = first->second;
        Log(LOG_TRACE,
            [&](Vorn::String& line) {
                line << "CancelAllProbes: Canceling probe with PunchGUID(" << first->first.ToString() << ").";
            });
        // The entry leaves the map before the cancel, so nothing that event sets off can find a
        // machine about to be deleted. The pointer was copied above because erasing ends the
        // iterator.
        mSeeks.Erase(first);
        traversalProbe::EventCancel cancel;
        seek->ProcessEvent(cancel);
        DeleteObject(seek);
    }
    return true;
}

// Terminated machines stay in the map until this timer-driven pass, so none is deleted from within
// its own event handling. Until then FindSeek still finds them, and a resolved address can still
// be read.
void NATTraversalEngine::CleanupExhaustedEndpoints() noexcept
{
    for (auto it = mSeeks.Begin(); it != mSeeks.End();)
    {
        if (it->second->IsTerminated())
        {
            DeleteObject(it->second);
            // Erase returns the following entry; advancing the erased iterator would not be valid.
            it = mSeeks.Erase(it);
        }
        else
            ++it;
    }
}

// The pointer is good only until the machine is cleaned up, replaced or cancelled, so use it at
// once and don't store it.
const SeekEndpointStateMachine* NATTraversalEngine::FindSeek(const PunchGuid& target) const noexcept
{
    const auto found = mSeeks.Find(target);
    return found == mSeeks.End() ? nullptr : found->second;
}

bool NATTraversalEngine::GetResolvedEndpoint(const PunchGuid& target, const IpAddress& host,
                                             IpAddress& resolved) const noexcept
{
    const SeekEndpointStateMachine* seek = FindSeek(target);
    if (!seek || !seek->GetResolvedAddress().IsSet() ||
        seek->GetResolvedAddress().GetIPv4() != host.GetIPv4())
        return false;
    resolved = seek->GetResolvedAddress();
    return true;
}

// Gives -1 with usedUp true when no probe for the target has resolved to this host's IP. Otherwise
// usedUp tells whether the probe has reached its limit of sweeps.
S32 NATTraversalEngine::GetRoundTrip(const PunchGuid& target, const IpAddress& host,
                                     bool& usedUp) const noexcept
{
    const SeekEndpointStateMachine* seek = FindSeek(target);
    if (!seek || seek->GetResolvedAddress().GetIPv4() != host.GetIPv4())
    {
        usedUp = true;
        return -1;
    }
    usedUp = seek->GetProbeSweeps() >= SeekEndpointStateMachine::PROBE_SWEEP_LIMIT;
    return S32(seek->GetRoundTrip());
}

void NATTraversalEngine::LogSeekEndpoints() const noexcept
{
    Log(LOG_TRACE, [](Vorn::String& line) { line << "NATTraversalEngine Seek Endpoint List:"; });
    for (const auto& entry : mSeeks)
    {
        const SeekEndpointStateMachine& seek = *entry.second;
        Log(LOG_TRACE,
            [&](Vorn::String& line)
            {
                line << "  PunchGuid(" << entry.first.ToString() << ") State(" << seek.GetCurrentStateName()
                     << ") ResolvedAddress("
                     << (seek.GetResolvedAddress().IsSet() ? seek.GetResolvedAddress().ToString()
                                                           : Vorn::String("NONE"))
                     << ")";
            });
        for (const auto& candidate : seek.GetCandidates())
            Log(LOG_TRACE,
                [&](Vorn::String& line)
                {
                    line << "  Address(" << candidate.address.ToString() << ") Rtt("
                         << S32(candidate.smallestRoundTrip) << ")";
                });
    }
}

// Finds the timer by the value of its id. Cleanup is armed again right here, the keep-alive and
// echo timers inside the methods they call, while the resolve and seamless timers are not renewed
// by their own branch.
void NATTraversalEngine::OnTimer(const U32* idLocation) noexcept
{
    const U32 timer = *idLocation;
    if (timer == mKeepAliveTimer)
    {
        Log(LOG_TRACE, [](Vorn::String& line) { line << "OnTimerExhausted: Client-server KeepAlive."; });
        SendClientServerKeepAlive();
    }
    else if (timer == mCleanupTimer)
    {
        Log(LOG_TRACE, [](Vorn::String& line) { line << "OnTimerExhausted: Cleanup endpoints."; });
        CleanupExhaustedEndpoints();
        ArmTimer(mCleanupTimer, CLEANUP_MS);
    }
    else if (timer == mEchoTimer)
    {
        // A tick that comes after the resolve has ended sends nothing, and as SendEcho is not
        // called, the timer is not armed again.
        if (mResolveRequester != -1)
        {
            Log(LOG_TRACE, [](Vorn::String& line) { line << "OnTimerExhausted: Echo packet timeout."; });
            SendEcho();
        }
    }
    else if (timer == mResolveTimer)
    {
        Log(LOG_TRACE,
            [](Vorn::String& line) { line << "OnTimerExhausted: Resolved public address timeout."; });
        ProcessResolveMpePublicAddressFailure();
    }
    else if (timer == mSeamlessTimer)
    {
        Log(LOG_TRACE, [](Vorn::String& line) { line << "OnTimerExhausted: Seamless login retry."; });
        Relogin(Relogin_SeamlessRetry);
    }
}

bool NATTraversalEngine::IsFromServer(const IpAddress& source) const noexcept
{
    return TraversalMessage::SameAddress(source, mServer);
}

// Checks a message in steps: a readable header, the sender for commands reserved to the server,
// then result code and length in each case. Failed is returned for an unreadable header or an
// unknown command, and otherwise only if the login machine returns it; messages rejected here
// count as handled and give Ok.
EResult NATTraversalEngine::ProcessTraversalServerCommand(const IpAddress& source, const U8* bytes,
                                                          U32 count) noexcept
{
    TraversalHeader header;
    if (!header.Read(bytes, count))
        return EResult::Failed;
    Log(LOG_INFO,
        [&](Vorn::String& line)
        {
            line << "[[M_IN ]] Command(" << TraversalHeader::GetCommandName(header.command) << ") ResultCode("
                 << TraversalHeader::GetResultName(header.result) << ") from address(" << source.ToString()
                 << ").";
        });
    const auto unsupported = [&]
    { Log(LOG_TRACE, [](Vorn::String& line) { line << "Rejecting command, unsupported result code."; }); };
    const bool fromServer = IsFromServer(source);
    const U16 command = header.command;
    // Probes come from peers and are left out on purpose of this list. KeepAlive is missing as
    // well, because peers send it too, so its case checks the sender itself.
    const bool serverCommand = command == TraversalHeader::ChallengeRequest ||
                               command == TraversalHeader::ChallengeResult ||
                               command == TraversalHeader::Logout || command == TraversalHeader::EchoReply ||
                               command == TraversalHeader::RelayHolePunchRequest;
    if (serverCommand && !fromServer)
    {
        // Only the traversal server may log this client in or out, tell its address or relay to it.
        Log(LOG_TRACE, [&](Vorn::String& line)
            { line << "Rejecting command, sender is not the traversal server: " << source.ToString(); });
        return EResult::Ok;
    }
    switch (command)
    {
        case TraversalHeader::ChallengeRequest:
        case TraversalHeader::ChallengeResult:
            if (!mLogin)
                return EResult::Ok;
            // An Ok challenge must have at least 30 bytes to reach the login machine; one of 29 is
            // ignored. A challenge with another result code is passed on at any length the header
            // could be read from.
            if (command == TraversalHeader::ChallengeRequest && header.result == TraversalHeader::Ok &&
                count < 30)
                return EResult::Ok;
            return mLogin->ReceiveMessage(header, bytes, count);
        case TraversalHeader::Logout:
            // Only logged, as Logout clears the session when it sends its message and does not
            // wait for this one.
            Log(LOG_INFO,
                [&](Vorn::String& line)
                {
                    line << "Logout for PunchGUID(" << header.sender.ToString() << ") ResultCode("
                         << TraversalHeader::GetResultName(header.result) << ").";
                });
            return EResult::Ok;
        case TraversalHeader::KeepAlive:
            mUnansweredKeepAlives = 0;
            // Without the sender check, a peer's keep-alive with this result code could make the
            // client log in again.
            if (header.result == TraversalHeader::InvalidPunchGuid && fromServer)
                Relogin(Relogin_Server);
            return EResult::Ok;
        case TraversalHeader::EchoReply:
            // The server does not accept this client's GUID, so the session must be renewed. The
            // spacing in Relogin keeps a run of such replies from starting a login each.
            if (header.result == TraversalHeader::InvalidPunchGuid)
                Relogin(Relogin_Server);
            else if (header.result == TraversalHeader::Ok)
            {
                // ReadAddress takes its bytes from behind the header without being told the count,
                // so the length has to be checked first.
                if (count < TraversalMessage::ADDRESS_SIZE)
                    return EResult::Ok;
                // Replies to the echoes of the keep-alive timer arrive here too. With no resolve
                // running they have served their purpose and are dropped.
                if (mResolveRequester != -1)
                    CompleteResolve(TraversalMessage::ReadAddress(bytes + TraversalHeader::Size));
                else
                    Log(LOG_TRACE, [](Vorn::String& line)
                        { line << "Rejecting command, no result handler refId defined."; });
            }
            else
                unsupported();
            return EResult::Ok;
        case TraversalHeader::ProbeRequest:
        case TraversalHeader::ProbeReply:
            if (header.result != TraversalHeader::Ok)
                unsupported();
            else if (count >= TraversalMessage::PROBE_SIZE)
                HandleProbe(header, source, bytes);
            return EResult::Ok;
        case TraversalHeader::RelayHolePunchRequest:
            // The order of this chain matters: result code, length and signature must all have
            // passed before HandleRelay reads the fixed offsets and acts on the addresses.
            if (header.result == TraversalHeader::InvalidPunchGuid)
                Relogin(Relogin_Server);
            else if (header.result == TraversalHeader::InvalidDestination)
                Log(LOG_INFO,
                    [](Vorn::String& line)
                    {
                        line << "Server reject Command(RelayHolePunchRequest), the destination PunchGuid is "
                                "invalid.";
                    });
            else if (header.result != TraversalHeader::Ok)
                unsupported();
            else if (count < TraversalMessage::RELAY_SIZE)
                return EResult::Ok;
            // A relay makes this client probe the addresses it names: it counts only when it carries
            // the signature the server gave this client at login.
            else if (!mLoggedIn || mSignature == 0 || header.signature != mSignature)
                Log(LOG_TRACE,
                    [&](Vorn::String& line)
                    {
                        line << "Rejecting Command(RelayHolePunchRequest), Signature(" << header.signature
                             << ") is not the one of this login.";
                    });
            else
                HandleRelay(header, bytes);
            return EResult::Ok;
        default:
            Log(LOG_TRACE,
                [&](Vorn::String& line) {
                    line << "Received an invalid message of size " << count << " from " << source.ToString();
                });
            return EResult::Failed;
    }
}

// The caller guarantees PROBE_SIZE bytes, so the target GUID and the time at offset 38 are read
// without another length check.
void NATTraversalEngine::HandleProbe(const TraversalHeader& header, const IpAddress& source,
                                     const U8* bytes) noexcept
{
    PunchGuid addressed;
    addressed.Read(bytes + TraversalHeader::Size, PunchGuid::WireSize);
    const U32 time = TraversalMessage::Read32(bytes + 38);
    const char* name = TraversalHeader::GetCommandName(header.command);
    // A probe must name this client as its target. This drops packets meant for another client
    // that reached this address, as well as those using a GUID from before a login changed it.
    if (addressed != mPunchGuid)
    {
        Log(LOG_TRACE,
            [&](Vorn::String& line)
            {
                line << "Rejecting Command(" << name << ") from PunchGUID(" << header.sender.ToString()
                     << "), Invalid PunchGUID.";
            });
        return;
    }
    Log(LOG_TRACE,
        [&](Vorn::String& line)
        {
            line << "Received " << name << " from PunchGUID(" << header.sender.ToString() << ") "
                 << source.ToString();
        });
    auto found = mSeeks.Find(header.sender);
    if (header.command == TraversalHeader::ProbeRequest)
    {
        // The machine learns the address the packet really came from, which may differ from those
        // the peer announced when a NAT lies between.
        if (found != mSeeks.End())
        {
            traversalProbe::EventCommandProbeRequest request;
            request.sender = source;
            found->second->ProcessEvent(request);
        }
        // The reply goes out whether or not a probe for the sender exists here, to the address the
        // request came from. The sender's time is returned unchanged, so the peer can compare it
        // with its own clock.
        if (mPacketHandler != -1)
        {
            U8 reply[TraversalMessage::PROBE_SIZE];
            TraversalMessage::WriteProbe(reply, TraversalHeader::ProbeReply, mPunchGuid, header.sender, time);
            Log(LOG_TRACE,
                [&](Vorn::String& line)
                {
                    line << "Send ProbeReply to PunchGUID(" << header.sender.ToString() << ") Address("
                         << source.ToString() << ").";
                });
            SendMpeToMpe(source, reply, TraversalMessage::PROBE_SIZE);
        }
        return;
    }
    // A reply without a machine belongs to a probe already cleaned up or cancelled, or to none at
    // all.
    if (found == mSeeks.End())
        return;
    traversalProbe::EventCommandProbeReply reply;
    reply.sender = source;
    reply.sendTime = time;
    found->second->ProcessEvent(reply);
}

// Turns a relayed request into a probe towards its sender. The local address lies at offset 38 and
// the public one at 44, both within the RELAY_SIZE bytes the caller has checked for.
void NATTraversalEngine::HandleRelay(const TraversalHeader& header, const U8* bytes) noexcept
{
    TraversalEndpoint endpoint;
    endpoint.punchGuid = header.sender.ToString();
    endpoint.localAddress = TraversalMessage::ReadAddress(bytes + 38);
    endpoint.publicAddress = TraversalMessage::ReadAddress(bytes + 44);
    endpoint.natDescription = TraversalMessage::ReadRelayNatText(bytes);
    Log(LOG_INFO,
        [&](Vorn::String& line)
        {
            line << "Hole punch request from Local(" << endpoint.localAddress.ToString() << ") Public("
                 << endpoint.publicAddress.ToString() << ") PunchGUID(" << endpoint.punchGuid << ").";
        });
    // Nobody here asked for this probe, so the handler is -1. The relay flag is false because the
    // other side has already asked: with true, the two clients could keep answering each other's
    // relays with new ones.
    AddEndpointToSeek(header.sender, endpoint, mRelayedLifetime, -1, MakeCookie(~0u, ~0u), false);
}
} // namespace nimbral::punch
