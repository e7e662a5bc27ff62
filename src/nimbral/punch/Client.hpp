#pragma once

// The NAT-punch client's parameters and its start, stop and detection requests with their results.
// Requests are posted from the game's thread (the controllers) to the engine, and answers and
// notifications come back to the game's handlers on that thread; an event built on the stack stays
// the caller's, and a queued clone belongs to the dispatcher that delivers it.

#include "nimbral/core/Core.hpp"
#include "nimbral/net/IpAddress.hpp"
#include "vorn/text/String.hpp"

namespace nimbral::punch
{
// The NAT-punch client's parameters; copied as a whole. The punch-side actors start with them.
class ClientParams : public IProductParamStartup
{
public:
    NIMBRAL_DYNAMIC_TYPE(ClientParams, "nimbral::punch::ClientParams", IProductParamStartup)

    // Port of the detection socket (0: any), the two detection servers ("detectUrl1", "detectUrl2").
    U16 detectionLocalPort = 0;
    IpAddress detectionServer1;
    IpAddress detectionServer2;
    // Port of the traversal socket (0: any) and the traversal server ("traversalUrl").
    U16 traversalLocalPort = 0;
    IpAddress traversalServer;
    // Lifetime of the seeks other clients ask for through the server's relay.
    U32 probeLifetimeMs = 30000;
    // Raised to 8000 when smaller.
    U32 keepAliveMs = 8000;
    U32 probeKeepAliveMs = 8000;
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

class ProductPunchClientImpl_Main;
class PunchClient;

// The NAT-punch client of one core as its users see it: reference-counted. With a product (the
// client PunchCreateClient makes when no request handler is set) start and stop run the product's
// steps, a detection request goes to the detection actor and a resolve to the traversal actor,
// and requests fail while those are not started. Without one every request goes to the request
// handler. Start and stop follow a start state (0 idle, 1 start being posted, 2 started, 3 stop
// being posted, 4 failed, which is final) kept under the client's own lock.
class Client
{
public:
    enum StartState : S32
    {
        Start_Idle = 0,
        Start_Posting = 1,
        Start_Started = 2,
        Start_Stopping = 3,
        Start_Failed = 4,
    };

    Client(Core& core, S32 requestHandler, ProductPunchClientImpl_Main* product = nullptr) noexcept
        : mCore(core), mRequestHandler(requestHandler), mProduct(product)
    {
    }
    // Ended by the last Release, after the stop has been answered.
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    EResult Start(const ClientParams& parameters, S32 replyTo, U32 tag, U32 userData) noexcept;
    EResult Stop(S32 replyTo, U32 tag, U32 userData) noexcept;
    EResult DetermineNATType(S32 replyTo, U32 tag, U32 userData) noexcept;
    EResult ResolvePublicAddress(S32 replyTo, U32 tag, U32 userData) noexcept;

    // A traversal client for the session layer, posting to the traversal actor (null before the
    // product has started or without a product); its one reference is the caller's.
    PunchClient* CreateTraversalClient() noexcept;
    ProductPunchClientImpl_Main* GetProduct() const noexcept { return mProduct; }
    S32 GetStartState() noexcept;

    void SetRequestHandler(S32 refId) noexcept { mRequestHandler = refId; }
    S32 GetRequestHandler() const noexcept { return mRequestHandler; }
    void AddRef() noexcept { ++mRefCount; }
    // The last release destroys the client.
    void Release() noexcept;

private:
    EResult Post(Event& event, S32 replyTo, U32 tag, U32 userData) noexcept;

    // The product's actor for the request, or the request handler without a product.
    S32 TargetOf(bool detection) const noexcept;

    Core& mCore;
    S32 mRequestHandler;
    ProductPunchClientImpl_Main* mProduct;
    S32 mRefCount = 1;
    Vorn::CriticalSection mStateLock;
    S32 mStartState = Start_Idle;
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
