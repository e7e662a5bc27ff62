#include "nimbral/punch/PunchTraversal.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/core/CoreImpl.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/punch/PunchClient.hpp"

namespace nimbral::punch
{
PunchTraversal::~PunchTraversal()
{
    mProbes.Clear();
}

template <class Build>
void PunchTraversal::Trace(Build build) const noexcept
{
    WriteLogLine(mLog, LogChannel(LOG_PEERMANAGER), LOG_INFO, build);
}

EResult PunchTraversal::OnLocalInit(NatPacketPort* port, CoreImpl* core, PunchClient* client) noexcept
{
    mCore = core;
    mClient = client;
    if (mClient)
        mClient->AddRef();
    mAdapter.Attach(port, core, client, mLog);
    return EResult::Ok;
}

EResult PunchTraversal::OnLocalFree() noexcept
{
    mAdapter.Attach(nullptr, nullptr, nullptr, mLog);
    if (mClient)
        mClient->Release();
    mClient = nullptr;
    mCore = nullptr;
    return EResult::Ok;
}

EResult PunchTraversal::OnStartup(U64 value, U16 port) noexcept
{
    Trace([](Vorn::String& line) { line << "PunchTraversal::OnStartup() startup initiated."; });
    mResolveState = Resolve_Idle;
    mLoginState = Login_LoggingIn;
    if (mCore && GetRefId() == -1)
        mCore->AddHandler(this, __FILE__, __LINE__);
    const EResult login = mClient ? mClient->LoginServer(2000, GetRefId(), 0) : EResult(EResult::Failed);
    if (login.GetCode() <= 0)
        Trace([&](Vorn::String& line)
              { line << "PunchTraversal::OnStartup() failed to login to server. " << login.GetErrorName(); });
    const EResult adapter = mAdapter.OnStartup(value, port);
    if (adapter.GetCode() <= 0)
        Trace(
            [&](Vorn::String& line)
            { line << "PunchTraversal::OnStartup() failed to start up travesal adapter. " << adapter.GetErrorName(); });
    return EResult::Ok;
}

EResult PunchTraversal::OnShutdown() noexcept
{
    Trace([](Vorn::String& line) { line << "PunchTraversal::OnShutdown() shutdown initiated."; });
    const EResult adapter = mAdapter.OnShutdown();
    if (adapter.GetCode() <= 0)
        Trace([&](Vorn::String& line)
              {
                  line << "PunchTraversal::OnShutdown() failed to shutdown traversal adapter. "
                       << adapter.GetErrorName();
              });
    const EResult logout = mClient ? mClient->LogoutServer(-1, 0) : EResult(EResult::Failed);
    if (logout.GetCode() <= 0)
        Trace([&](Vorn::String& line)
              { line << "PunchTraversal::OnShutdown() failed to logout from server. " << logout.GetErrorName(); });
    if (mCore && GetRefId() != -1)
        mCore->RemoveHandler(this);
    mProbes.Clear();
    mResolveState = Resolve_Idle;
    mLoginState = Login_NotStarted;
    return EResult::Ok;
}

bool PunchTraversal::ResolvePublicAddress(IpAddress& address) noexcept
{
    address = IpAddress();
    const auto said = [&](const char* text)
    { Trace([&](Vorn::String& line) { line << "PunchTraversal::ResolvePublicAddress() " << text; }); };
    switch (mLoginState)
    {
        case Login_NotStarted:
            said("login not started.");
            return true;
        case Login_LoggingIn:
            said("wait for login.");
            return false;
        case Login_Failed:
            said("login has failed.");
            return true;
        default:
            break;
    }
    if (mResolveState == Resolve_Resolving)
    {
        said("resolving public address.");
        return false;
    }
    if (mResolveState == Resolve_Failed)
    {
        said("resolve public address has failed.");
        return true;
    }
    if (mResolveState == Resolve_Resolved && mResolveRequestId != INVALID_REQUEST_ID)
    {
        // Each settled answer is handed out once.
        mResolveRequestId = INVALID_REQUEST_ID;
        address = mPublicAddress;
        return true;
    }
    mResolveRequestId = NextRequestId();
    mPublicAddress = IpAddress();
    const EResult sent = mClient ? mClient->ResolvePublicAddress(GetRefId(), mResolveRequestId)
                                 : EResult(EResult::Failed);
    if (sent.HasFailed())
    {
        mResolveRequestId = INVALID_REQUEST_ID;
        mResolveState = Resolve_Failed;
        return true;
    }
    mResolveState = Resolve_Resolving;
    return false;
}

EResult PunchTraversal::StartProbePeer(const sonvel::PeerDescriptor& peer, U32 keepAliveMs) noexcept
{
    const sonvel::PeerIdentity key(peer);
    if (mProbes.Contains(key))
        return EResult::Ok;
    Probe probe;
    probe.endpoint.punchGuid = peer.punchGuid.Get();
    probe.endpoint.publicAddress = peer.address.Get();
    probe.endpoint.localAddress = peer.localAddress.Get();
    probe.endpoint.natDescription = peer.natDescription.Get();
    if (mClient)
    {
        probe.requestId = NextRequestId();
        Vorn::Vector<TraversalEndpoint> endpoints;
        endpoints.PushBack(probe.endpoint);
        const EResult sent = mClient->ConnectEndPoints(endpoints, keepAliveMs, GetRefId(), probe.requestId);
        if (sent.HasFailed())
        {
            Trace(
                [&](Vorn::String& line)
                {
                    line << "PunchTraversal::StartProbePeer() failed for " << key.ToString()
                         << " with following error: " << sent.ToString();
                });
            return EResult::Failed;
        }
    }
    Probe* kept = mProbes.FindOrInsert(key);
    if (!kept)
        return EResult::Failed;
    *kept = probe;
    Trace(
        [&](Vorn::String& line)
        {
            line << "PunchTraversal::StartProbePeer() " << key.ToString() << " keepAlive(" << keepAliveMs
                 << "ms) ProbeMapSize(" << mProbes.Count() << ").";
        });
    return EResult::Ok;
}

EResult PunchTraversal::CompleteProbe(const sonvel::PeerDescriptor& peer, const IpAddress& preferred) noexcept
{
    const auto found = mProbes.Find(sonvel::PeerIdentity(peer));
    if (found == mProbes.End())
        return EResult::Failed;
    found->second.completed = true;
    found->second.preferred = preferred;
    return EResult::Ok;
}

EResult PunchTraversal::StopProbePeer(const sonvel::PeerDescriptor& peer) noexcept
{
    const sonvel::PeerIdentity key(peer);
    if (!mProbes.Contains(key))
    {
        Trace([&](Vorn::String& line)
              { line << "PunchTraversal::StopProbePeer() Must call StartProbePeer for " << key.ToString(); });
        return EResult::Failed;
    }
    mProbes.EraseKey(key);
    Trace(
        [&](Vorn::String& line)
        {
            line << "PunchTraversal::StopProbePeer() probe remove for " << key.ToString() << " ProbeMapSize("
                 << mProbes.Count() << ").";
        });
    return EResult::Ok;
}

EResult PunchTraversal::GetPreferredAddress(IpAddress& address, const sonvel::PeerDescriptor& peer,
                                            bool& completed) const noexcept
{
    completed = false;
    address = IpAddress();
    const sonvel::PeerIdentity key(peer);
    const auto found = mProbes.Find(key);
    if (found == mProbes.End())
    {
        Trace([&](Vorn::String& line)
              { line << "PunchTraversal::GetPreferredAddress() cannot find probe for " << key.ToString(); });
        completed = true;
        return EResult::Failed;
    }
    if (found->second.completed)
    {
        completed = true;
        address = found->second.preferred;
    }
    Trace(
        [&](Vorn::String& line)
        {
            line << "PunchTraversal::GetPreferredAddress() for " << key.ToString() << " ProbeMapSize("
                 << mProbes.Count() << "). outOperationCompleted=" << U32(completed ? 1 : 0);
        });
    return EResult::Ok;
}

EResult PunchTraversal::OnEvent(Event& event) noexcept
{
    if (IsA<Traversal::EndpointConnectedEvent>(event))
    {
        const auto& connected = static_cast<const Traversal::EndpointConnectedEvent&>(event);
        for (auto& entry : mProbes)
        {
            Probe& probe = entry.second;
            if (probe.requestId != connected.GetCookie())
                continue;
            if (connected.GetResult().GetCode() > 0)
            {
                probe.preferred = connected.connectedAddress;
                Trace([&](Vorn::String& line)
                      { line << "PunchTraversal::OnEndpointConnectedEvent() succeed " << connected.endpoint.ToString(); });
            }
            else
                Trace(
                    [&](Vorn::String& line)
                    {
                        line << "PunchTraversal::OnEndpointConnectedEvent() failed " << connected.endpoint.ToString()
                             << " with error: " << connected.GetResult().ToString();
                    });
            probe.completed = true;
            break;
        }
        return EResult::Ok;
    }
    if (IsA<Traversal::PublicAddressResolved>(event))
    {
        const auto& resolved = static_cast<const Traversal::PublicAddressResolved&>(event);
        mPublicAddress = resolved.GetResult().GetCode() > 0 ? resolved.address : IpAddress();
        mResolveState = Resolve_Resolved;
        return EResult::Ok;
    }
    if (IsA<Traversal::ServerLoginResult>(event))
    {
        const auto& login = static_cast<const Traversal::ServerLoginResult&>(event);
        mPunchGuid = login.punchGuid;
        mLoginState = login.GetResult().GetCode() > 0 ? Login_LoggedIn : Login_Failed;
        return EResult::Ok;
    }
    if (IsA<Traversal::ServerLogoutResult>(event))
    {
        mLoginState = Login_NotStarted;
        return EResult::Ok;
    }
    if (IsA<ResultEvent>(event))
    {
        const EResult& result = static_cast<const ResultEvent&>(event).GetResult();
        return result.HasFailed() ? result : EResult(EResult::Ok);
    }
    return EResult::NotImplemented;
}
} // namespace nimbral::punch
