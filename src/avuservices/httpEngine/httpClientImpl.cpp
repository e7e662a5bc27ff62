#include "avuservices/httpEngine/httpClientImpl.hpp"

#include "avuservices/http/httpRequest.hpp"
#include "avuservices/http/httpStreamRequest.hpp"
#include "avuservices/httpEngine/jobHttpRequest.hpp"
#include "avuservices/httpEngine/jobHttpStream.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/tasks/jobManager.hpp"

namespace avuservices
{

AsyncResult<HttpResponse> makeFailedHttpResult(const char* operation, const HttpRequest& request,
                                               const ErrorDetails& error)
{
    AsyncResult<HttpResponse> result(String(operation) + request.getUrl().toDisplayString());
    result.registerCallContext();
    result.setToComplete(error);
    return result;
}

HttpClientImpl::HttpClientImpl(HttpInternalClientSource internalClient)
    : m_internalClient(internalClient), m_jobManager(AVU_NEW JobManager(kMaxParallelRequests)),
      m_statistics(AVU_NEW HttpTrafficStatistics())
{
}

HttpClientImpl::~HttpClientImpl()
{
    m_statistics.reset();
    AVU_DELETE(m_jobManager);
}

bool HttpClientImpl::isFull() const
{
    return m_jobManager->isFull();
}

void HttpClientImpl::resetStatistics()
{
    m_statistics.reset(AVU_NEW HttpTrafficStatistics());
}

AsyncResult<HttpResponse> HttpClientImpl::sendRequest(const HttpRequest& request)
{
    if (request.isStream())
        return sendStreamRequest(request);
    AsyncResult<HttpResponse> result(String(getMethodText(request.getMethod())) + String(" at ") +
                                     request.getUrl().toDisplayString());
    Job* job;
    switch (request.getMethod())
    {
        case HttpMethod::Get:
            job = AVU_NEW JobGET(result, request, m_statistics.get(), m_internalClient);
            break;
        case HttpMethod::Head:
            job = AVU_NEW JobHEAD(result, request, m_statistics.get(), m_internalClient);
            break;
        default:
            job = AVU_NEW JobPOST(result, request, m_statistics.get(), m_internalClient);
            break;
    }
    m_statistics->addRequest(1, HttpTrafficStatistics::PlainHttp);
    launchAsyncJob(*m_jobManager, result, job);
    return result;
}

AsyncResult<HttpResponse> HttpClientImpl::sendStreamRequest(const HttpRequest& request)
{
    const auto* streamRequest = dynamic_cast<const HttpStreamRequest*>(&request);
    const HttpMethod method = request.getMethod();
    if (!streamRequest ||
        (method != HttpMethod::Get && method != HttpMethod::Post && method != HttpMethod::Put))
    {
        AVU_ASSERT(false, "Unsupported HTTP method!");
        return makeFailedHttpResult(
            "avuservices::HttpClient::sendStreamRequest", request,
            ErrorDetails(82, String("Unsupported HTTP method!"), String(__FILE__), __LINE__));
    }
    HttpStreamContext::State& state = streamRequest->getStreamContext().getState();
    bool used;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        used = state.used || state.listener != nullptr;
    }
    if (used)
    {
        AVU_LOG(Warning, Http, "Cannot send stream request: HTTP stream context is already used.");
        return makeFailedHttpResult(
            "avuservices::HttpClient::sendStreamRequest", request,
            ErrorDetails(86, String("HTTP stream context is already used"), String(__FILE__), __LINE__));
    }
    if (method != HttpMethod::Get && state.totalSize.load() == 0)
    {
        AVU_LOG(Warning, Http, "Cannot send upload stream request: Content-Length is zero.");
        return makeFailedHttpResult(
            "avuservices::HttpClient::sendStreamRequest", request,
            ErrorDetails(87, String("HTTP stream Content-Length is zero"), String(__FILE__), __LINE__));
    }
    AsyncResult<HttpResponse> result(String(getMethodText(method)) + String(" at ") +
                                     request.getUrl().toDisplayString());
    Job* job;
    if (method == HttpMethod::Get)
        job = AVU_NEW JobHttpStreamGet(result, static_cast<const HttpStreamGet&>(request), m_statistics.get(),
                                       m_internalClient);
    else
        job = AVU_NEW JobHttpStreamUpload(result, *streamRequest, state.totalSize.load(), m_statistics.get(),
                                          m_internalClient);
    m_statistics->addRequest(1, HttpTrafficStatistics::StreamedHttp);
    logRequest(request, LogCategory::Http, String("Stream request"));
    launchAsyncJob(*m_jobManager, result, job);
    return result;
}

void HttpClientImpl::logRequest(const HttpRequest& request, LogCategory category, const String& title)
{
    AVU_LOG_AT(LogLevel::Debug, category, __FILE__, __LINE__,
               "Performing the request with the following parameters:"
                   << "\n>>>> " << title << " Http request"
                   << " [BEGIN] <<<<\n"
                   << request.toString() << "\n>>>> " << title << "Http request"
                   << " [END] <<<<\n");
}

void HttpClientImpl::logRequest(const char*, const HttpRequest& request, LogCategory category,
                                const String& title)
{
    logRequest(request, category, title);
}

} // namespace avuservices
