#pragma once
// The component engine's transfers over libcurl's multi interface: one multi handle for the
// engine, one `HttpRequestCurl` per request. libcurl's own memory comes from the library's
// allocator.
#include "avuservices/componentEngine/curlInterface.hpp"
#include "avuservices/componentEngine/httpEngineImplementation.hpp"
#include "avuservices/componentEngine/httpRequestCurl.hpp"

namespace avuservices
{

class HttpEngineCurl final : public HttpEngineImplementation
{
public:
    // Takes ownership of the table (a new `CurlImpl` when none is given).
    explicit HttpEngineCurl(CurlInterface* curl = nullptr);
    ~HttpEngineCurl() override;

    HttpRequestInternal* createRequest(HttpRequestContextPtr context) override;
    void releaseRequest(HttpRequestInternal* request) override;
    HttpRequestExecutor* createExecutor() override;
    void releaseExecutor(HttpRequestExecutor* executor) override;
    bool initialize(const SmartPointer<HttpEngineConfig>& config) override;
    void shutdown() override;
    void beforeThreadStart(int32_t, ObjectThreadRoot*) override {}
    void afterThreadStart(int32_t affinityMask, ObjectThreadRoot* thread) override;
    void setComponents(HttpEngineComponentManager*) override {}
    void processRequests() override;

    void completeRequest(const CURLMsg& message);

    // libcurl's allocation functions: blocks of the library allocator behind a small header that
    // holds the usable size and the header's own length.
    static void* curlMalloc(size_t size);
    static void curlFree(void* pointer);
    static void* curlRealloc(void* pointer, size_t size);
    static char* curlStrdup(const char* text);
    static void* curlCalloc(size_t count, size_t size);

private:
    bool m_globalInitialized = false;
    SmartPointer<HttpEngineConfig> m_config;
    CURLM* m_multiHandle = nullptr;
    Map<CURL*, HttpRequestCurl*> m_requests;
    CurlInterface* m_curlImpl;
};

} // namespace avuservices
