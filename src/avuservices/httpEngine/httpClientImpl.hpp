#pragma once
// The implementation of the public HTTP client: its own job manager (6 requests at once, queued
// apart from the library's service requests) and one set of traffic counters for all its jobs.
#include "avuservices/http/httpResponse.hpp"
#include "avuservices/http/httpTrafficStatistics.hpp"
#include "avuservices/http/jobSequence.hpp"
#include "avuservices/httpEngine/httpInternalClient.hpp"
#include "avuservices/log/logTypes.hpp"

#include <cstdint>

namespace avuservices
{

class HttpRequest;
class JobManager;

class HttpClientImpl : public RootObject, public HttpRequestSender
{
public:
    static constexpr uint16_t kMaxParallelRequests = 6;

    // Its jobs send through the internal client that `internalClient` finds at the time.
    explicit HttpClientImpl(HttpInternalClientSource internalClient);
    virtual ~HttpClientImpl();
    HttpClientImpl(const HttpClientImpl&) = delete;
    HttpClientImpl& operator=(const HttpClientImpl&) = delete;

    AsyncResult<HttpResponse> sendRequest(const HttpRequest& request) override;
    AsyncResult<HttpResponse> sendStreamRequest(const HttpRequest& request);
    // Every one of the client's request slots is taken: a request sent now is refused (code 7).
    bool isFull() const override;
    void resetStatistics();
    HttpTrafficStatistics* getStatistics() const noexcept { return m_statistics.get(); }

    // One Debug line with the request's log form (credentials masked) between marker lines.
    static void logRequest(const HttpRequest& request, LogCategory category, const String& title);
    static void logRequest(const char* method, const HttpRequest& request, LogCategory category,
                           const String& title);

private:
    HttpInternalClientSource m_internalClient;
    JobManager* m_jobManager;
    SmartPointer<HttpTrafficStatistics> m_statistics;
};

// A result already failed with the error, described by the operation and the URL.
AsyncResult<HttpResponse> makeFailedHttpResult(const char* operation, const HttpRequest& request,
                                               const ErrorDetails& error);

} // namespace avuservices
