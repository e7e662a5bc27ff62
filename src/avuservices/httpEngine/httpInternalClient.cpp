/*
 * Turns an HttpRequest into an engine transfer and hands back its asynchronous result. The public
 * overloads differ only in the reader and writer they pass to HttpInternalClientImpl::sendRequest,
 * which creates a handle, schedules it and releases it if scheduling fails. Local failures come
 * back as an already completed result, so callers handle them like a failed transfer. The engine
 * belongs to the module's factory; the client merely borrows it and holds the module while it
 * lives.
 */
#include "avuservices/httpEngine/httpInternalClient.hpp"

#include "avuservices/http/httpRequest.hpp"
#include "avuservices/http/httpStreamContext.hpp"
#include "avuservices/httpEngine/httpCurlRequest.hpp"
#include "avuservices/httpEngine/httpEngine.hpp"
#include "avuservices/httpEngine/httpEngineFactory.hpp"
#include "avuservices/httpEngine/httpModule.hpp"
#include "avuservices/log/logMacros.hpp"

namespace avuservices
{
namespace
{

// Makes a result that has already failed, for requests that never reach the engine. The code and
// message passed in become its error.
AsyncResult<HttpInternalResponse> failedResult(int32_t code, const char* message)
{
    AsyncResult<HttpInternalResponse> result(String("Local failure"));
    result.registerCallContext();
    result.setToComplete(ErrorDetails(code, String(message), String(__FILE__), __LINE__));
    return result;
}

} // namespace

AsyncResult<HttpInternalResponse> HttpInternalClientImpl::sendRequest(const HttpRequest& request,
                                                                      HTTPReader* source, HTTPWriter* sink,
                                                                      bool stream, int32_t* handleOut)
{
    // Set first, so that every early return below leaves -1 and the caller can tell that no handle
    // was created.
    if (handleOut)
        *handleOut = -1;
    AVU_LOG(Debug, HttpInternal, (stream ? "HTTP Request Stream " : "HTTP Request : ") << request);
    // A line break in a header would let the caller add lines of its own: nothing is sent.
    if (hasLineBreak(request.getHeader()))
    {
        AVU_LOG(Error, HttpInternal, "HTTP request refused: a header holds a line break.");
        return failedResult(82, "HTTP request header holds a line break.");
    }
    if (!m_engine)
        return failedResult(82, "Failed to create request (invalid URL?)");
    int32_t handle;
    // A source decides first: a request with both streams is an upload that also gets the sink,
    // which may be null. A sink alone makes a download, and with neither the engine is given just
    // the request.
    if (source)
        handle = m_engine->createStreamUploadRequest(request, source, sink);
    else if (sink)
        handle = m_engine->createStreamDownloadRequest(request, sink);
    else
        handle = m_engine->createRequest(request);
    if (handle == -1)
        return failedResult(82, "Failed to create request (invalid URL?)");
    if (handleOut)
        *handleOut = handle;
    AVU_LOG(Debug, HttpInternal, "HTTP Scheduling request #" << handle);
    AsyncResult<HttpInternalResponse> result = m_engine->scheduleRequest(handle, 0);
    // The caller gets no chance to release a request that was never scheduled, so its handle is
    // given back here. The handle stays in handleOut, which is why callers must check the result
    // too.
    if (result.hasFailed() || result.isCanceled())
    {
        AVU_LOG(Error, HttpInternal,
                "Failed to schedule Http request #" << handle << " : " << result.getError());
        m_engine->releaseRequest(handle);
    }
    return result;
}

HttpInternalClient::HttpInternalClient(uint32_t engineId) : m_module(HTTPModule::getInstance())
{
    HTTPEngine* engine = m_module->getFactory() ? m_module->getFactory()->getEngine(engineId) : nullptr;
    // A null engine is still passed on after the assertion; sendRequest then answers with code 82,
    // and the progress calls with UnknownResult.
    AVU_ASSERT(engine != nullptr, "NULL pointer unexpected");
    m_impl = AVU_NEW HttpInternalClientImpl(engine);
}

HttpInternalClient::~HttpInternalClient()
{
    // The implementation holds an engine pointer from the module's factory, so it goes first and
    // the module is let go last.
    AVU_DELETE(m_impl);
    m_module->release();
}

AsyncResult<HttpInternalResponse> HttpInternalClient::sendRequest(const HttpRequest& request)
{
    return m_impl->sendRequest(request, nullptr, nullptr);
}

AsyncResult<HttpInternalResponse> HttpInternalClient::sendRequest(const HttpRequest& request,
                                                                  HTTPWriter* sink)
{
    return m_impl->sendRequest(request, nullptr, sink);
}

AsyncResult<HttpInternalResponse> HttpInternalClient::sendRequest(const HttpRequest& request,
                                                                  HTTPReader* source, HTTPWriter* sink)
{
    return m_impl->sendRequest(request, source, sink);
}

AsyncResult<HttpInternalResponse> HttpInternalClient::sendStreamRequest(const HttpRequest& request,
                                                                        HttpStreamContext& context,
                                                                        HTTPReader* source, HTTPWriter* sink)
{
    AVU_ASSERT(sink != nullptr, "Writer can't be null");
    int32_t handle = -1;
    AsyncResult<HttpInternalResponse> result = m_impl->sendRequest(request, source, sink, true, &handle);
    // Both checks are needed: the handle is -1 when creation was refused, but after a failed
    // scheduling it is a number already released, which the listener must not receive.
    if (handle < 0 || result.hasFailed() || result.isCanceled())
        return result;
    HttpStreamContext::State& state = context.getState();
    // The lock covers the null check and both setters, so code that takes the same lock never sees
    // the engine set without its handle. Without a listener the request simply runs on.
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.listener)
    {
        state.listener->setHttpEngine(m_impl->getEngine());
        state.listener->setHttpHandle(handle);
    }
    return result;
}

int32_t HttpInternalClient::getDownloadProgress(const AsyncResultBase& result, uint64_t& transferred,
                                                uint64_t& total)
{
    // With no engine the two counters are left as the caller set them, so the return value has to
    // be checked before they are used.
    return m_impl->getEngine() ? m_impl->getEngine()->getDownloadProgress(result, transferred, total)
                               : HTTPEngine::UnknownResult;
}

int32_t HttpInternalClient::getUploadProgress(const AsyncResultBase& result, uint64_t& transferred,
                                              uint64_t& total)
{
    return m_impl->getEngine() ? m_impl->getEngine()->getUploadProgress(result, transferred, total)
                               : HTTPEngine::UnknownResult;
}

} // namespace avuservices
