#include "nimbral/punch/PunchClient.hpp"

#include "nimbral/memory/AllocatorAccess.hpp"

namespace nimbral::punch
{
PunchClient* CreatePunchClient(Core* core, S32 traversalHandler) noexcept
{
    return core ? NewObject<PunchClient>(*core, traversalHandler) : nullptr;
}

void PunchClient::Release() noexcept
{
    if (mRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        DeleteObject(this);
}

EResult PunchClient::Post(Event& request, S32 resultHandler, U64 requestId) noexcept
{
    if (mTraversalHandler == -1)
        return EResult::Failed;
    request.SetReplyTo(resultHandler);
    request.SetCookie(requestId);
    return mCore.GetHolder().Invoke(&request, mTraversalHandler);
}

bool PunchClient::IsUsable(const IpAddress& address) noexcept
{
    return address.IsSet() && address.GetPort() != 0;
}

EResult PunchClient::LoginServer(S32 value, S32 resultHandler, U64 requestId) noexcept
{
    traversal::inEvent::LoginServer request;
    request.value = value;
    return Post(request, resultHandler, requestId);
}

EResult PunchClient::LogoutServer(S32 resultHandler, U64 requestId) noexcept
{
    traversal::inEvent::LogoutServer request;
    return Post(request, resultHandler, requestId);
}

EResult PunchClient::ResolvePublicAddress(S32 resultHandler, U64 requestId) noexcept
{
    traversal::inEvent::ResolvePublicAddress request;
    return Post(request, resultHandler, requestId);
}

EResult PunchClient::ConnectEndPoints(const Vorn::Vector<TraversalEndpoint>& endpoints, U32 keepAliveMs,
                                      S32 resultHandler, U64 requestId) noexcept
{
    if (endpoints.IsEmpty())
        return EResult::Failed;
    for (const TraversalEndpoint& endpoint : endpoints)
        if (!TraversalEndpoint::IsPunchGuid(endpoint.punchGuid))
            return EResult::Failed;
    traversal::inEvent::ConnectEndPoints request;
    request.endpoints = endpoints;
    request.keepAliveMs = keepAliveMs;
    return Post(request, resultHandler, requestId);
}

EResult PunchClient::RegisterPacketHandler(S32 packetHandler, const IpAddress& localAddress, const U8* header,
                                           U32 count, S32 receiveHandler, U64 requestId) noexcept
{
    // Either 1 to 500 bytes, or none at all.
    if (packetHandler == -1 || !IsUsable(localAddress) || (header == nullptr) != (count == 0) ||
        count > MAX_HEADER_BYTES)
        return EResult::Failed;
    traversal::inEvent::RegisterPacketHandler request;
    request.packetHandler = packetHandler;
    request.localAddress = localAddress;
    for (U32 i = 0; i < count; ++i)
        request.header.PushBack(header[i]);
    request.receiveHandler = receiveHandler;
    return Post(request, receiveHandler, requestId);
}

EResult PunchClient::UnregisterPacketHandler(S32 packetHandler, S32 resultHandler, U64 requestId) noexcept
{
    if (packetHandler == -1)
        return EResult::Failed;
    traversal::inEvent::UnregisterPacketHandler request;
    request.packetHandler = packetHandler;
    return Post(request, resultHandler, requestId);
}

EResult PunchClient::ReceivePacket(const IpAddress& source, const U8* payload, U32 count, S32 resultHandler,
                                   U64 requestId) noexcept
{
    if (!IsUsable(source) || !payload || count == 0 || count > MAX_PAYLOAD_BYTES)
        return EResult::Failed;
    traversal::inEvent::ReceivePacket request;
    request.source = source;
    for (U32 i = 0; i < count; ++i)
        request.payload.PushBack(payload[i]);
    return Post(request, resultHandler, requestId);
}
} // namespace nimbral::punch
