#pragma once

// The network-thread heart of the traversal client: it owns the traversal socket, the login to the
// traversal server and one endpoint seek per remote client, and lends the session layer's socket to
// traversal traffic. Network thread only.

#include "nimbral/net/SocketScheduler.hpp"
#include "nimbral/punch/PunchClient.hpp"
#include "nimbral/punch/SeekEndpointStateMachine.hpp"
#include "nimbral/punch/TraversalLoginStateMachine.hpp"
#include "vorn/containers/Map.hpp"

namespace nimbral::punch
{
// The network-thread heart of the traversal client. It owns the traversal socket and the login to
// the traversal server, keeps the login alive and restores it when the server forgets the client,
// lends the session layer's socket ("Mpe") to traversal traffic through a registered packet
// handler, resolves that socket's public address, and keeps one endpoint seek per remote client.
// Server commands are taken only from the configured server's address, and relayed hole-punch
// requests only with this login's signature; probes and keep-alives of other clients from anywhere.
// What others can make it probe is bounded: a few addresses per seek, so many probes per second.
class NATTraversalEngine : public Handler,
                           public TimerClient,
                           public SocketListener,
                           public TraversalLoginSender,
                           public SeekEndpointSender
{
public:
    static constexpr U32 UNANSWERED_KEEP_ALIVES = 3;
    static constexpr U32 RELOGIN_SPACING_MS = 2000;
    static constexpr U32 LOGIN_REPEAT_MS = 1000;
    static constexpr U8 LOGIN_RETRIES = 3;
    static constexpr U32 PROBE_INTERVAL_MS = 500;
    static constexpr U32 ECHO_REPEAT_MS = 1000;
    static constexpr U32 RESOLVE_LIMIT_MS = 5000;
    static constexpr U32 CLEANUP_MS = 1000;
    static constexpr U32 RECEIVE_AREA = 2048;
    static constexpr U32 MIN_KEEP_ALIVE_MS = 8000;
    // Probe requests sent in one second at most, over every seek: room for a full session of
    // peers sought at once, a bound on what relayed requests can make this client send.
    static constexpr U32 PROBES_PER_SECOND = 256;

    explicit NATTraversalEngine(PunchHost& host) noexcept;
    ~NATTraversalEngine() override;

    // Opens and binds the traversal socket (any address, the port) and registers it.
    EResult Initialise(const IpAddress& server, U16 localPort) noexcept;
    EResult Start() noexcept;
    EResult Shutdown() noexcept;
    EResult Teardown() noexcept;

    EResult LoginServer(S32 requester, U64 cookie) noexcept;
    EResult Logout(S32 requester, U64 cookie) noexcept;
    EResult RegisterMpePacketHandler(S32 packetHandler, const IpAddress& local, const U8* bytes,
                                     U32 count) noexcept;
    EResult UnregisterMpePacketHandler(S32 packetHandler) noexcept;
    EResult ResolveMpePublicAddress(S32 requester, U64 cookie) noexcept;
    EResult PrepareNATTraversal(const Vorn::Vector<TraversalEndpoint>& endpoints, U32 lifetime, S32 requester,
                                U64 cookie) noexcept;
    // A traversal message from the traversal socket or handed over by the session layer.
    EResult ProcessTraversalServerCommand(const IpAddress& source, const U8* bytes, U32 count) noexcept;
    bool AddEndpointToSeek(const PunchGuid& target, const TraversalEndpoint& endpoint, U32 lifetime,
                           S32 requester, U64 cookie, bool relay) noexcept;
    bool CancelAllProbes() noexcept;

    // The periods of the parameters, raised to 8000 ms when smaller.
    void SetKeepAlivePeriods(U32 keepAlive, U32 probeKeepAlive) noexcept;
    void SetRelayedProbeLifetime(U32 milliseconds) noexcept { mRelayedLifetime = milliseconds; }
    void SetSeamlessRetryBounds(U32 minimum, U32 maximum) noexcept;

    EResult OnEvent(Event& event) noexcept override { return NetInvoke(event); }
    EResult NetInvoke(Event& event) noexcept;
    void OnTimer(const U32* idLocation) noexcept override;
    EResult OnRead(Socket& socket) noexcept override;
    EResult OnException(Socket&) noexcept override { return EResult::Ok; }
    EResult OnWrite(Socket&) noexcept override { return EResult::Ok; }

    void SendLoginCommand(const TraversalHeader& body) noexcept override;
    void SendProbeRequest(const PunchGuid& target, const IpAddress& address, U32 time) noexcept override;
    void SendClientKeepAlive(const PunchGuid& target, const IpAddress& address) noexcept override;
    void SendRelayHolePunchRequest(const PunchGuid& target) noexcept override;

    bool IsLoggedIn() const noexcept { return mLoggedIn; }
    bool IsStarted() const noexcept { return mStarted; }
    const PunchGuid& GetPunchGuid() const noexcept { return mPunchGuid; }
    U32 GetSignature() const noexcept { return mSignature; }
    const IpAddress& GetBoundAddress() const noexcept { return mBound; }
    const IpAddress& GetMpePublicAddress() const noexcept { return mMpePublic; }
    // The session socket's local address as registered (unset without a packet handler).
    const IpAddress& GetMpeLocalAddress() const noexcept { return mMpeLocal; }
    U32 GetUnansweredKeepAlives() const noexcept { return mUnansweredKeepAlives; }
    U32 GetKeepAlivePeriod() const noexcept { return mKeepAlivePeriod; }
    U32 GetProbeKeepAlivePeriod() const noexcept { return mProbeKeepAlivePeriod; }
    U32 GetReloginCount() const noexcept { return mReloginCount; }
    const SeekEndpointStateMachine* FindSeek(const PunchGuid& target) const noexcept;
    // Whether the seek of the GUID resolved the endpoint at the host of the address (ports not
    // compared); the resolved address, with its port, is handed back.
    bool GetResolvedEndpoint(const PunchGuid& target, const IpAddress& host,
                             IpAddress& resolved) const noexcept;
    // The seek's round trip (-1 without a seek at that host) and whether its probe sweeps are used
    // up (also without one).
    S32 GetRoundTrip(const PunchGuid& target, const IpAddress& host, bool& usedUp) const noexcept;
    // Logs every seek with its state, resolved address and candidates.
    void LogSeekEndpoints() const noexcept;
    U32 GetSeekCount() const noexcept { return mSeeks.Count(); }

private:
    enum ReloginCause
    {
        Relogin_Server,
        Relogin_KeepAlive,
        Relogin_SeamlessRetry,
    };
    EResult OnTraversalLoginStateMachineResult(const traversalLogin::TraversalLoginResult& result) noexcept;
    void Relogin(ReloginCause cause) noexcept;
    void StartLoginMachine(U32 kind) noexcept;
    void SendClientServerKeepAlive() noexcept;
    void SendEcho() noexcept;
    void ProcessResolveMpePublicAddressFailure() noexcept;
    void CompleteResolve(const IpAddress& address) noexcept;
    void HandleProbe(const TraversalHeader& header, const IpAddress& source, const U8* bytes) noexcept;
    void HandleRelay(const TraversalHeader& header, const U8* bytes) noexcept;
    void CleanupExhaustedEndpoints() noexcept;
    // Counts a probe against this second's budget; false when the budget is spent.
    bool TakeProbeBudget() noexcept;
    bool IsFromServer(const IpAddress& source) const noexcept;
    // Sends a message to the server on the traversal socket (only while started).
    void SendToServer(U8* message, U32 count) noexcept;
    void SendMpeToMpe(const IpAddress& destination, U8* message, U32 count) noexcept;
    void SendMpeToServer(U8* message, U32 count) noexcept;
    void StopTimers() noexcept;
    void ArmTimer(const U32& timer, U32 milliseconds) noexcept;
    void KillTimer(const U32& timer) noexcept;
    template <class Build>
    void Log(S32 level, Build build) const noexcept;

    PunchHost& mHost;
    bool mInitialised = false;
    bool mStarted = false;
    bool mLoginWanted = false;
    bool mLoggedIn = false;
    bool mServerSession = false;
    PunchGuid mPunchGuid;
    Socket* mSocket = nullptr;
    bool mSocketRegistered = false;
    IpAddress mBound;
    IpAddress mServer;
    U8 mReceive[RECEIVE_AREA];
    S32 mPacketHandler = -1;
    Vorn::Vector<U8> mRegistered;
    IpAddress mMpeLocal;
    IpAddress mMpePublic;
    S32 mResolveRequester = -1;
    U64 mResolveCookie = 0;
    TraversalLoginStateMachine* mLogin = nullptr;
    U32 mSignature = 0;
    S32 mLoginRequester = -1;
    U64 mLoginCookie = 0;
    bool mHasRelogged = false;
    U32 mLastRelogin = 0;
    U32 mReloginCount = 0;
    U32 mUnansweredKeepAlives = 0;
    U32 mSeamlessMin = 30000;
    U32 mSeamlessMax = 120000;
    Vorn::Map<PunchGuid, SeekEndpointStateMachine*> mSeeks;
    U32 mKeepAlivePeriod = 300000;
    U32 mProbeKeepAlivePeriod = 8000;
    U32 mRelayedLifetime = 60000;
    U32 mProbeSecondStart = 0;
    U32 mProbesThisSecond = 0;
    U32 mKeepAliveTimer;
    U32 mCleanupTimer;
    U32 mEchoTimer;
    U32 mResolveTimer;
    U32 mSeamlessTimer;
};
} // namespace nimbral::punch
