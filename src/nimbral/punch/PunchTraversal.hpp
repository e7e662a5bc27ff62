#pragma once

// The peer manager's link to the traversal module: log-in, the local peer's public address, one
// probe per peer and the module's datagrams over the peer manager's socket. It owns its probes and
// adapter; network thread only.

#include "nimbral/events/Handler.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/protocol/PeerDescriptor.hpp"
#include "nimbral/punch/PunchTraversalAdapter.hpp"
#include "nimbral/punch/TraversalEndpoint.hpp"
#include "nimbral/transport/NatTraversal.hpp"
#include "vorn/containers/Map.hpp"

namespace nimbral::punch
{

// The peer manager's link to the traversal module: it logs in at start-up (out at shut-down),
// resolves the local peer's public address (each settled answer handed out once), keeps one probe
// per peer identity (the module connects to the peer's endpoint; the probe is completed with the
// address the endpoint answered at, the empty address when it could not be reached) and carries the
// module's datagrams over the peer manager's socket through its adapter. Request ids of the
// resolutions and probes count from 1. Without a punch client a probe waits for CompleteProbe.
class PunchTraversal : public Handler, public sonvel::NatTraversal
{
public:
    enum ELoginState : S32
    {
        Login_NotStarted = 0,
        Login_LoggingIn = 1,
        Login_LoggedIn = 2,
        Login_Failed = 3,
    };
    enum EResolveState : S32
    {
        Resolve_Idle = 0,
        Resolve_Resolving = 1,
        Resolve_Resolved = 2,
        Resolve_Failed = 3,
    };
    static constexpr U64 INVALID_REQUEST_ID = ~0ull;
    static constexpr U32 DEFAULT_KEEP_ALIVE_MS = 1000;

    explicit PunchTraversal(LogContext* log) noexcept : mLog(log) {}
    ~PunchTraversal() override;
    PunchTraversal(const PunchTraversal&) = delete;
    PunchTraversal& operator=(const PunchTraversal&) = delete;

    // The port its datagrams go through, the core its handlers live on and the client (one
    // reference is taken until OnLocalFree).
    EResult OnLocalInit(NatPacketPort* port, CoreImpl* core, PunchClient* client) noexcept;
    EResult OnLocalFree() noexcept;
    // Logs in and starts the adapter (a refusal of either is only logged); Ok.
    EResult OnStartup(U64 value, U16 port) noexcept override;
    // Stops the adapter, logs out, forgets every probe; Ok, also a second time.
    EResult OnShutdown() noexcept override;
    // True once the question is settled: the address then holds the public address, or the empty
    // address when none could be had; false while the answer is pending.
    bool ResolvePublicAddress(IpAddress& address) noexcept override;

    // A probe for the peer (Ok and nothing more when it has one); Failed when the module refuses.
    EResult StartProbePeer(const sonvel::PeerDescriptor& peer, U32 keepAliveMs) noexcept;
    EResult StartProbePeer(const sonvel::PeerDescriptor& peer) noexcept override
    {
        return StartProbePeer(peer, DEFAULT_KEEP_ALIVE_MS);
    }
    // Completes the peer's probe with the address it answered at; Failed without a probe.
    EResult CompleteProbe(const sonvel::PeerDescriptor& peer, const IpAddress& preferred) noexcept;
    // Forgets the peer's probe; Failed when it has none.
    EResult StopProbePeer(const sonvel::PeerDescriptor& peer) noexcept override;
    U32 GetProbeCount() const noexcept { return mProbes.Count(); }
    // The address and completed flag start empty and false. A peer without a probe is Failed with
    // completed set, so that the caller stops waiting; a completed probe sets completed and gives its
    // address.
    EResult GetPreferredAddress(IpAddress& address, const sonvel::PeerDescriptor& peer,
                                bool& completed) const noexcept override;

    EResult OnEvent(Event& event) noexcept override;

    S32 GetLoginState() const noexcept { return mLoginState; }
    S32 GetResolveState() const noexcept { return mResolveState; }
    const Vorn::String& GetPunchGuid() const noexcept override { return mPunchGuid; }
    PunchTraversalAdapter& GetAdapter() noexcept { return mAdapter; }

private:
    struct Probe
    {
        U64 requestId = INVALID_REQUEST_ID;
        TraversalEndpoint endpoint;
        IpAddress preferred;
        bool completed = false;
    };
    template <class Build>
    void Trace(Build build) const noexcept;
    U64 NextRequestId() noexcept { return U64(mNextRequestId++); }

    LogContext* mLog;
    CoreImpl* mCore = nullptr;
    PunchClient* mClient = nullptr;
    U32 mNextRequestId = 1;
    S32 mLoginState = Login_NotStarted;
    S32 mResolveState = Resolve_Idle;
    Vorn::String mPunchGuid;
    IpAddress mPublicAddress;
    U64 mResolveRequestId = INVALID_REQUEST_ID;
    Vorn::Map<sonvel::PeerIdentity, Probe> mProbes;
    PunchTraversalAdapter mAdapter;
};
} // namespace nimbral::punch
