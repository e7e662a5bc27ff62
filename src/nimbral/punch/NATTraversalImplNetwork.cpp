#include "nimbral/punch/NATTraversalImplNetwork.hpp"

namespace nimbral::punch
{
NATTraversalImplNetwork::~NATTraversalImplNetwork()
{
    OnShutdown();
    OnLocalFree();
}

template <class Build>
void NATTraversalImplNetwork::Log(S32 level, Build build) const noexcept
{
    WriteLogLine(mHost.GetLogContext(), LogChannel(LOG_PUNCHTRAVERSAL), level, build);
}

EResult NATTraversalImplNetwork::OnLocalInit(const ClientParams& parameters) noexcept
{
    mParameters = parameters;
    const EResult result = mEngine.Initialise(parameters.traversalServer, parameters.traversalLocalPort);
    if (result.HasFailed())
        return result;
    mEngine.SetKeepAlivePeriods(parameters.keepAliveMs, parameters.probeKeepAliveMs);
    mEngine.SetRelayedProbeLifetime(parameters.probeLifetimeMs);
    return EResult::Ok;
}

EResult NATTraversalImplNetwork::OnStartup() noexcept
{
    if (mStarted)
        return EResult::Ok;
    if (GetRefId() == -1)
    {
        const EResult added = mHost.AddHandler(*this);
        if (added.HasFailed())
            return added;
    }
    mEngine.Start();
    mStarted = true;
    return EResult::Ok;
}

EResult NATTraversalImplNetwork::OnShutdown() noexcept
{
    if (!mStarted)
        return EResult::Ok;
    const EResult result = mEngine.Shutdown();
    if (result.HasFailed())
        return result;
    mStarted = false;
    if (GetRefId() != -1)
        mHost.RemoveHandler(*this);
    return EResult::Ok;
}

EResult NATTraversalImplNetwork::OnLocalFree() noexcept
{
    return mEngine.Teardown();
}

EResult NATTraversalImplNetwork::NetInvoke(Event& event) noexcept
{
    if (!mStarted)
        return EResult::Ok;
    const auto received = [&](const char* name)
    {
        Log(LOG_INFO, [&](Vorn::String& line)
            { line << "[[E_IN ]] Event(punch::inEvent::" << name << ", " << U64(uintptr_t(&event)) << ")"; });
    };
    const S32 requester = event.GetReplyTo();
    const U64 cookie = event.GetCookie();
    if (IsA<traversal::inEvent::ReceivePacket>(event))
    {
        received("ReceivePacket");
        const auto& packet = static_cast<const traversal::inEvent::ReceivePacket&>(event);
        mEngine.ProcessTraversalServerCommand(packet.source, packet.payload.Data(), packet.payload.Count());
        return EResult::Ok;
    }
    if (IsA<traversal::inEvent::ConnectEndPoints>(event))
    {
        received("ConnectEndPoints");
        const auto& connect = static_cast<const traversal::inEvent::ConnectEndPoints&>(event);
        const EResult result =
            mEngine.PrepareNATTraversal(connect.endpoints, connect.keepAliveMs, requester, cookie);
        if (result.HasFailed())
        {
            Log(LOG_INFO,
                [&](Vorn::String& line)
                {
                    line << "NATTraversalImplNetwork::OnConnectEndPoints: PrepareNATTraversal failed "
                         << result.GetErrorName();
                });
            return result;
        }
        return EResult::OkAsync;
    }
    if (IsA<traversal::inEvent::ResolvePublicAddress>(event))
    {
        received("ResolvePublicAddress");
        const EResult result = mEngine.ResolveMpePublicAddress(requester, cookie);
        if (result.HasFailed())
        {
            Log(LOG_INFO,
                [&](Vorn::String& line) {
                    line << "NATTraversalImplNetwork::OnResolvePublicAddress: failed "
                         << result.GetErrorName();
                });
            return result;
        }
        return EResult::OkAsync;
    }
    if (IsA<traversal::inEvent::RegisterPacketHandler>(event))
    {
        received("RegisterPacketHandler");
        const auto& registered = static_cast<const traversal::inEvent::RegisterPacketHandler&>(event);
        return mEngine.RegisterMpePacketHandler(registered.packetHandler, registered.localAddress,
                                                registered.header.Data(), registered.header.Count());
    }
    if (IsA<traversal::inEvent::UnregisterPacketHandler>(event))
    {
        received("UnregisterPacketHandler");
        return mEngine.UnregisterMpePacketHandler(
            static_cast<const traversal::inEvent::UnregisterPacketHandler&>(event).packetHandler);
    }
    if (IsA<traversal::inEvent::LoginServer>(event))
    {
        received("LoginServer");
        return mEngine.LoginServer(requester, cookie);
    }
    if (IsA<traversal::inEvent::LogoutServer>(event))
    {
        received("LogoutServer");
        const EResult result = mEngine.Logout(requester, cookie);
        // The logout answers with its own result event.
        return result.HasFailed() ? result : EResult(EResult::OkAsync);
    }
    // The game's resolve request reaches the traversal actor too.
    if (IsA<inEvent::ResolvePublicAddress>(event))
    {
        received("ResolvePublicAddress");
        const EResult result = mEngine.ResolveMpePublicAddress(requester, cookie);
        return result.HasFailed() ? result : EResult(EResult::OkAsync);
    }
    return EResult::NotImplemented;
}
} // namespace nimbral::punch
