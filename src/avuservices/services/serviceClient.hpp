#pragma once

// The service clients a facade hands out. Each is created on first use and lives until the facade
// is invalidated or deleted; each holds its facade, seen as the `ServiceHub` through which it
// reaches the user's other clients, and what the facade handed it when it was made.

#include "avuservices/httpEngine/httpInternalClient.hpp"
#include "avuservices/memory/rootObject.hpp"
#include "avuservices/log/string.hpp"

#include <functional>

namespace avuservices
{

class ServiceHub;

class ServiceClient : public RootObject
{
public:
    explicit ServiceClient(ServiceHub* facade) : m_facade(facade) {}
    ServiceClient(const ServiceClient&) = delete;
    ServiceClient& operator=(const ServiceClient&) = delete;
    virtual ~ServiceClient() = default;

    ServiceHub* getFacade() const noexcept { return m_facade; }

private:
    ServiceHub* m_facade;
};

class WebSocketClient;

class HttpClientImpl;
class HttpRequest;
class HttpResponse;
template <class T>
class AsyncResult;

// The application's own HTTP requests, through the library's engine (not bound to a facade).
class HttpClient final : public ServiceClient
{
public:
    // Its requests go through the internal client that `internalClient` finds when they are sent.
    explicit HttpClient(HttpInternalClientSource internalClient);
    ~HttpClient() override;

    AsyncResult<HttpResponse> sendRequest(const HttpRequest& request);
    void resetStatistics();
    HttpClientImpl* getImplementation() const noexcept { return m_impl; }
    // Installs the implementation (owned from then on) in the facade's client.
    static void replaceImplementation(ServiceHub& facade, HttpClientImpl* impl);

private:
    HttpClientImpl* m_impl;
};

// The implementation of the facade's HTTP client as it stands at each call (null once the client
// or its implementation is gone): where the library's own requests go.
std::function<HttpClientImpl*()> facadeHttpClient(ServiceHub& facade);

} // namespace avuservices
