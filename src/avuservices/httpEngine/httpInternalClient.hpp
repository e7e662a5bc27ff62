#pragma once
// The library's one internal HTTP client: bound to one engine of the factory, it creates and
// schedules engine requests and returns their results.
#include "avuservices/httpEngine/httpInternalResponse.hpp"
#include "avuservices/memory/rootObject.hpp"
#include "avuservices/tasks/asyncResult.hpp"

#include <cstdint>

namespace avuservices
{

class HTTPEngine;
class HTTPModule;
class HttpStreamContext;
class HttpRequest;
class HTTPReader;
class HTTPWriter;

class HttpInternalClientImpl final : public RootObject
{
public:
    explicit HttpInternalClientImpl(HTTPEngine* engine) : m_engine(engine) {}

    // HEAD (no body stream), GET (answer writer), POST/PUT/DELETE (upload reader and answer writer).
    // `handle` receives the engine's handle of the transfer (-1 when none was made).
    AsyncResult<HttpInternalResponse> sendRequest(const HttpRequest& request, HTTPReader* source,
                                                  HTTPWriter* sink, bool stream = false,
                                                  int32_t* handle = nullptr);
    HTTPEngine* getEngine() const noexcept { return m_engine; }

private:
    HTTPEngine* m_engine;
};

class HttpInternalClient;

// Where the public client's jobs find the library's internal client when they send (null without
// an initialised library). The facade hands it to the HTTP client it makes.
using HttpInternalClientSource = HttpInternalClient* (*)();

class HttpInternalClient final : public RootObject
{
public:
    explicit HttpInternalClient(uint32_t engineId);
    ~HttpInternalClient();
    HttpInternalClient(const HttpInternalClient&) = delete;
    HttpInternalClient& operator=(const HttpInternalClient&) = delete;

    AsyncResult<HttpInternalResponse> sendRequest(const HttpRequest& request);
    AsyncResult<HttpInternalResponse> sendRequest(const HttpRequest& request, HTTPWriter* sink);
    AsyncResult<HttpInternalResponse> sendRequest(const HttpRequest& request, HTTPReader* source,
                                                  HTTPWriter* sink);
    // A streamed transfer: download into the sink, or (with a source) upload from it. The context's
    // listener is told the engine and the transfer's handle.
    AsyncResult<HttpInternalResponse> sendStreamRequest(const HttpRequest& request,
                                                        HttpStreamContext& context, HTTPReader* source,
                                                        HTTPWriter* sink);
    int32_t getDownloadProgress(const AsyncResultBase& result, uint64_t& transferred, uint64_t& total);
    int32_t getUploadProgress(const AsyncResultBase& result, uint64_t& transferred, uint64_t& total);
    HTTPEngine* getEngine() const noexcept { return m_impl ? m_impl->getEngine() : nullptr; }

private:
    HTTPModule* m_module;
    HttpInternalClientImpl* m_impl = nullptr;
};

} // namespace avuservices
