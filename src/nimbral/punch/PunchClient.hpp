#pragma once

// The traversal module as its users see it: its requests, the events it answers with, and the
// client that checks each request and posts it to the module's handler.
//
// Requests come from the thread that drives the punch client; posted events belong to the
// dispatcher that delivers them.

#include "nimbral/core/Core.hpp"
#include "nimbral/punch/TraversalEndpoint.hpp"
#include "vorn/containers/Vector.hpp"

#include <atomic>

namespace nimbral::punch
{
namespace Traversal
{
// The base of the traversal module's results.
class ResultEvent : public nimbral::ResultEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(ResultEvent, "nimbral::punch::Traversal::ResultEvent", nimbral::ResultEvent)
    using nimbral::ResultEvent::ResultEvent;
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

// The base of what the traversal module asks of the session layer.
class OutEvent : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(OutEvent, "nimbral::punch::Traversal::OutEvent", Event)
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

// A request id travels as the request's cookie and comes back as its result's.
class ServerLoginResult : public ResultEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(ServerLoginResult, "nimbral::punch::Traversal::ServerLoginResult", ResultEvent)
    using ResultEvent::ResultEvent;
    Event* Clone() const noexcept override { return CloneAs(*this); }
    Vorn::String punchGuid;
};

class ServerLogoutResult : public ResultEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(ServerLogoutResult, "nimbral::punch::Traversal::ServerLogoutResult", ResultEvent)
    using ResultEvent::ResultEvent;
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

class PublicAddressResolved : public ResultEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(PublicAddressResolved, "nimbral::punch::Traversal::PublicAddressResolved",
                         ResultEvent)
    using ResultEvent::ResultEvent;
    Event* Clone() const noexcept override { return CloneAs(*this); }
    IpAddress address;
};

// The outcome of one endpoint of a connect request: where it answered.
class EndpointConnectedEvent : public ResultEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(EndpointConnectedEvent, "nimbral::punch::Traversal::EndpointConnectedEvent",
                         ResultEvent)
    using ResultEvent::ResultEvent;
    Event* Clone() const noexcept override { return CloneAs(*this); }
    TraversalEndpoint endpoint;
    IpAddress connectedAddress;
};

// Told to a requester whose seek a later request took over.
class EndpointHandlerReplacedEvent : public ResultEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(EndpointHandlerReplacedEvent,
                         "nimbral::punch::Traversal::EndpointHandlerReplacedEvent", ResultEvent)
    using ResultEvent::ResultEvent;
    Event* Clone() const noexcept override { return CloneAs(*this); }
    TraversalEndpoint endpoint;
};

// A datagram the module wants sent: the registered header, then its payload.
class SendRawPacketEvent : public OutEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(SendRawPacketEvent, "nimbral::punch::Traversal::SendRawPacketEvent", OutEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    IpAddress destination;
    Vorn::Vector<U8> bytes;
};
} // namespace Traversal

namespace traversal::inEvent
{
class LoginServer : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(LoginServer, "nimbral::punch::traversal::inEvent::LoginServer", Event)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    S32 value = 0;
};

class LogoutServer : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(LogoutServer, "nimbral::punch::traversal::inEvent::LogoutServer", Event)
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

class ResolvePublicAddress : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(ResolvePublicAddress, "nimbral::punch::traversal::inEvent::ResolvePublicAddress",
                         Event)
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

class ConnectEndPoints : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(ConnectEndPoints, "nimbral::punch::traversal::inEvent::ConnectEndPoints", Event)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    Vorn::Vector<TraversalEndpoint> endpoints;
    U32 keepAliveMs = 0;
};

class RegisterPacketHandler : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(RegisterPacketHandler, "nimbral::punch::traversal::inEvent::RegisterPacketHandler",
                         Event)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    S32 packetHandler = -1;
    IpAddress localAddress;
    Vorn::Vector<U8> header;
    S32 receiveHandler = -1;
};

class UnregisterPacketHandler : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(UnregisterPacketHandler,
                         "nimbral::punch::traversal::inEvent::UnregisterPacketHandler", Event)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    S32 packetHandler = -1;
};

class ReceivePacket : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(ReceivePacket, "nimbral::punch::traversal::inEvent::ReceivePacket", Event)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    IpAddress source;
    Vorn::Vector<U8> payload;
};
} // namespace traversal::inEvent

// The traversal module's client: reference-counted, shared by its users. Each request is checked
// (Failed at once when it is malformed or no module handler is set) and posted to the module's
// handler with the request id as its cookie; the post's result is the answer.
class PunchClient
{
public:
    static constexpr U32 MAX_HEADER_BYTES = 500;
    static constexpr U32 MAX_PAYLOAD_BYTES = 2000;

    PunchClient(Core& core, S32 traversalHandler) noexcept : mCore(core), mTraversalHandler(traversalHandler)
    {
    }
    PunchClient(const PunchClient&) = delete;
    PunchClient& operator=(const PunchClient&) = delete;

    EResult LoginServer(S32 value, S32 resultHandler, U64 requestId) noexcept;
    EResult LogoutServer(S32 resultHandler, U64 requestId) noexcept;
    EResult ResolvePublicAddress(S32 resultHandler, U64 requestId) noexcept;
    // Every endpoint's punch GUID must have the punch GUID form.
    EResult ConnectEndPoints(const Vorn::Vector<TraversalEndpoint>& endpoints, U32 keepAliveMs,
                             S32 resultHandler, U64 requestId) noexcept;
    // The header (1 to 500 bytes, or none with a count of 0) goes in front of every datagram the module sends
    // from then on.
    EResult RegisterPacketHandler(S32 packetHandler, const IpAddress& localAddress, const U8* header,
                                  U32 count, S32 receiveHandler, U64 requestId) noexcept;
    EResult UnregisterPacketHandler(S32 packetHandler, S32 resultHandler, U64 requestId) noexcept;
    // A payload of 1 to 2000 bytes from a set address and port.
    EResult ReceivePacket(const IpAddress& source, const U8* payload, U32 count, S32 resultHandler,
                          U64 requestId) noexcept;

    void SetTraversalHandler(S32 refId) noexcept { mTraversalHandler = refId; }
    void AddRef() noexcept { mRefCount.fetch_add(1, std::memory_order_relaxed); }
    // The last release destroys the client.
    void Release() noexcept;

private:
    EResult Post(Event& request, S32 resultHandler, U64 requestId) noexcept;
    static bool IsUsable(const IpAddress& address) noexcept;

    Core& mCore;
    S32 mTraversalHandler;
    // Taken and dropped by the game's thread and the network thread.
    std::atomic<S32> mRefCount{1};
};

// A client of the core posting to the handler (null without a core); its one reference is the
// caller's.
PunchClient* CreatePunchClient(Core* core, S32 traversalHandler) noexcept;
} // namespace nimbral::punch
