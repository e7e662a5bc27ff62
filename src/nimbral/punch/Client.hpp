#pragma once

#include "nimbral/core/Core.hpp"
#include "vorn/text/String.hpp"

namespace nimbral::punch
{
// The NAT-punch client's parameters; copied as a whole. The punch-side actors start with them.
class ClientParams : public IProductParamStartup
{
public:
    NIMBRAL_DYNAMIC_TYPE(ClientParams, "nimbral::punch::ClientParams", IProductParamStartup)

    Vorn::String serverAddress;
    U16 serverPort = 0;
    Vorn::String secondServerAddress;
    U16 secondServerPort = 0;
};

namespace inEvent
{
class Start : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Start, "nimbral::punch::inEvent::Start", Event)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    ClientParams parameters;
};

class Stop : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Stop, "nimbral::punch::inEvent::Stop", Event)
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

class DetermineNATType : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(DetermineNATType, "nimbral::punch::inEvent::DetermineNATType", Event)
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

class ResolvePublicAddress : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(ResolvePublicAddress, "nimbral::punch::inEvent::ResolvePublicAddress", Event)
    Event* Clone() const noexcept override { return CloneAs(*this); }
};
} // namespace inEvent

namespace Detect
{
// The base of the detection's results.
class ResultEvent : public nimbral::ResultEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(ResultEvent, "nimbral::punch::Detect::ResultEvent", nimbral::ResultEvent)
    using nimbral::ResultEvent::ResultEvent;
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

// The local NAT type and the public address seen from outside.
class DetermineNATTypeResult : public ResultEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(DetermineNATTypeResult, "nimbral::punch::Detect::DetermineNATTypeResult",
                         ResultEvent)
    using ResultEvent::ResultEvent;
    Event* Clone() const noexcept override { return CloneAs(*this); }
    // 0 "Unknown", 1 "Strict", 2 "Moderate", 3 "Open"; the detail text says why ("v(0)wk(o)ft(ei)mt(ei)").
    S32 natType = 0;
    Vorn::String detail;
    Vorn::String publicAddress;
};
} // namespace Detect

// The NAT-punch client of one core as its users see it: reference-counted, posting its requests
// to the handler that serves them on the network side.
class Client
{
public:
    Client(Core& core, S32 requestHandler) noexcept : mCore(core), mRequestHandler(requestHandler) {}
    // Ended by the last Release.
    ~Client() = default;
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    EResult Start(const ClientParams& parameters, S32 replyTo, U32 tag, U32 userData) noexcept;
    EResult Stop(S32 replyTo, U32 tag, U32 userData) noexcept;
    EResult DetermineNATType(S32 replyTo, U32 tag, U32 userData) noexcept;
    EResult ResolvePublicAddress(S32 replyTo, U32 tag, U32 userData) noexcept;

    void SetRequestHandler(S32 refId) noexcept { mRequestHandler = refId; }
    S32 GetRequestHandler() const noexcept { return mRequestHandler; }
    void AddRef() noexcept { ++mRefCount; }
    // The last release destroys the client.
    void Release() noexcept;

private:
    EResult Post(Event& event, S32 replyTo, U32 tag, U32 userData) noexcept;

    Core& mCore;
    S32 mRequestHandler;
    S32 mRefCount = 1;
};

// The client made last and not yet released; null when there is none.
Client* GetCurrentClient() noexcept;
// The handler that serves the requests of clients created from now on (-1: none).
void SetClientRequestHandler(S32 refId) noexcept;
} // namespace nimbral::punch

namespace nimbral
{
// A version other than 1.6 stops the process; null without a core.
punch::Client* PunchCreateClient(Core* core, const InterfaceVersion& version = InterfaceVersion()) noexcept;
} // namespace nimbral
