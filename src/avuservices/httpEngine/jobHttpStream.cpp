#include "avuservices/httpEngine/jobHttpStream.hpp"

#include "avuservices/httpEngine/httpEngine.hpp"
#include "avuservices/httpEngine/httpInternalClient.hpp"
#include "avuservices/log/logMacros.hpp"

namespace avuservices
{
namespace
{

constexpr uint64_t kNotificationExpiryMs = 60000;

} // namespace

JobHttpStreamBase::JobHttpStreamBase(const AsyncResult<HttpResponse>& result,
                                     const HttpStreamContext& context, const char* name,
                                     HttpTrafficStatistics* statistics,
                                     HttpInternalClientSource internalClient)
    : JobSequence<HttpResponse>(result), m_streamContext(context), m_description(name), m_name(name),
      m_statistics(statistics), m_internalClient(internalClient),
      m_buffersLock(String(name) + String("::m_buffersLock"), 0x10000000), m_engineRequest(String(name)),
      m_notifications(AVU_NEW HttpStreamNotificationQueue(kNotificationExpiryMs)),
      m_waitStartMs(ClockSteady::getTimeMs())
{
    const SmartPointer<HttpStreamNotificationListener> listener = m_notifications->createListener();
    m_notificationListenerId = listener->getId();
    m_streamContext.setNotificationListener(listener);
    setWaitDelay(10);
    setState(JobState::Waiting);
    setStep(&JobHttpStreamBase::startStream, String("JobHttpStreamBase::startStream"));
}

JobHttpStreamBase::~JobHttpStreamBase()
{
    detachFromContext();
}

void JobHttpStreamBase::setHttpStream(HttpStream* stream, HttpBufferQueue* queue, uint32_t popDirection)
{
    m_httpStream = stream;
    m_queue = queue;
    m_popDirection = popDirection;
    // Buffers pushed before the request was sent go first, in their order; from now on the
    // caller's pushes reach this job directly.
    HttpStreamContext::State& state = m_streamContext.getState();
    std::lock_guard<std::mutex> guard(state.lock);
    for (const HttpBuffer& buffer : state.pending)
        pushBuffer(buffer);
    state.pending.clear();
    state.listener = this;
    state.used = true;
}

void JobHttpStreamBase::detachFromContext()
{
    HttpStreamContext::State& state = m_streamContext.getState();
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.listener == this)
        state.listener = nullptr;
}

void JobHttpStreamBase::wait(uint64_t delayMs)
{
    setWaitDelay(delayMs);
    setState(JobState::Waiting);
}

void JobHttpStreamBase::pushNotification(int32_t type)
{
    m_notifications->pushNotification(HttpStreamNotification(type));
}

void JobHttpStreamBase::pushBuffer(const HttpBuffer& buffer)
{
    ScopedCS lock(m_buffersLock);
    if (!m_acceptingBuffers)
    {
        AVU_LOG(Warning, HttpInternal, "Stream is finalizing, cannot push buffers anymore");
        return;
    }
    pushToStream(buffer);
}

HttpBuffer JobHttpStreamBase::popBuffer()
{
    ScopedCS lock(m_buffersLock);
    if (m_notifiedBuffers <= 0)
        AVU_LOG(Warning, HttpInternal, m_description << " popping buffer without notifications.");
    else
        --m_notifiedBuffers;
    const HttpBuffer buffer = popFromStream();
    if (m_statistics)
        m_statistics->addBytes(m_popDirection, HttpTrafficStatistics::StreamedHttp,
                               HttpTrafficStatistics::BodyBytes, static_cast<uint64_t>(buffer.processed));
    return buffer;
}

void JobHttpStreamBase::setHttpEngine(HTTPEngine* engine)
{
    m_httpEngine = engine;
    const HTTPEngineConfiguration* configuration = engine ? engine->getConfiguration() : nullptr;
    if (configuration)
        m_pauseTimeoutMs = configuration->timeoutMs > 1000 ? configuration->timeoutMs - 1000 : 0;
}

void JobHttpStreamBase::setHttpHandle(int32_t handle)
{
    m_httpHandle = handle;
    m_description = m_name + String::formatText(" #%d ", handle);
}

bool JobHttpStreamBase::isPauseTimedOut() const
{
    return ClockSteady::getTimeMs() - m_waitStartMs > m_pauseTimeoutMs;
}

void JobHttpStreamBase::startStream()
{
    AVU_ASSERT(m_httpStream != nullptr, "HttpStream not set, call setHttpStream in derived job!");
    HttpInternalClient* client = m_internalClient ? m_internalClient() : nullptr;
    if (!client || !m_httpStream)
    {
        reportError(3, String("InstancesManager is Null, call avuservices::initialize() first"), __FILE__,
                    __LINE__, true);
        return;
    }
    if (!launchRequest(*client))
    {
        if (!getJobResult().hasFailed() && !getJobResult().isCanceled())
            reportError(m_engineRequest.getError().code, m_name + String(" request failed to launch"),
                        __FILE__, __LINE__, true);
        return;
    }
    AVU_LOG(Debug, HttpInternal, m_name << " start streaming request #" << m_httpHandle);
    setStep(&JobHttpStreamBase::continueStreaming, String("JobHttpStreamBase::continueStreaming"));
    wait(50);
}

bool JobHttpStreamBase::moveOnWhenTransferEnded()
{
    if (!m_engineRequest.isFinal())
        return false;
    finalizeNotifications(false);
    setStep(&JobHttpStreamBase::waitForPopNotification, String("JobHttpStreamBase::waitForPopNotification"));
    wait(10);
    return true;
}

void JobHttpStreamBase::continueStreaming()
{
    if (moveOnWhenTransferEnded())
        return;
    checkForNotification();
    const bool waiting = m_httpStream->isWaiting();
    const bool paused = m_httpStream->isPaused();
    if (paused && waiting)
    {
        AVU_LOG(Debug, HttpInternal, m_description << "is waiting for a buffer");
        m_waitStartMs = ClockSteady::getTimeMs();
        pushNotification(HttpStreamNotification::WaitingForBuffer);
        setStep(&JobHttpStreamBase::waitForBuffer, String("JobHttpStreamBase::waitForBuffer"));
        wait(50);
    }
    else if (paused)
    {
        AVU_LOG(Debug, HttpInternal, m_description << "stream is paused, performing resume");
        if (m_httpEngine)
            m_httpEngine->resumeRequest(m_httpHandle);
        wait(40);
    }
    else
    {
        AVU_LOG(Debug, HttpInternal, m_description << "transfering data.");
        wait(20);
    }
}

void JobHttpStreamBase::waitForBuffer()
{
    if (moveOnWhenTransferEnded())
        return;
    if (isPauseTimedOut())
    {
        reportError(85,
                    m_description +
                        String("request timeout while on pause. Streaming context was expected a resume "
                               "attempt after a completed request."),
                    __FILE__, __LINE__, true);
        return;
    }
    if (m_httpStream->isWaiting())
    {
        AVU_LOG(Debug, HttpInternal, m_description << "waiting for resume.");
        checkForNotification();
        wait(40);
        return;
    }
    AVU_LOG(Debug, HttpInternal, m_description << "buffer received, resuming the stream.");
    if (m_httpEngine)
        m_httpEngine->resumeRequest(m_httpHandle);
    setStep(&JobHttpStreamBase::continueStreaming, String("JobHttpStreamBase::continueStreaming"));
    wait(20);
}

void JobHttpStreamBase::waitForPopNotification()
{
    if (m_notifications->hasPendingNotifications(m_notificationListenerId))
    {
        AVU_LOG(Debug, HttpInternal, m_description << "waiting for notification to be popped.");
        wait(50);
        return;
    }
    setStep(&JobHttpStreamBase::waitForCompletion, String("JobHttpStreamBase::waitForCompletion"));
    wait(20);
}

void JobHttpStreamBase::waitForCompletion()
{
    if (!areAllBuffersPopped())
    {
        AVU_LOG(Debug, HttpInternal, m_description << "waiting for notification to be popped.");
        wait(50);
        return;
    }
    setStep(&JobHttpStreamBase::onComplete, String("JobHttpStreamBase::onComplete"));
    wait(20);
}

void JobHttpStreamBase::onComplete()
{
    AVU_LOG(Debug, HttpInternal, m_description << "response received, request complete");
    m_streamContext.getState().complete.store(true);
    detachFromContext();
    if (!m_engineRequest.hasSucceeded())
    {
        const ErrorDetails error = m_engineRequest.getError();
        AVU_LOG(Error, HttpInternal, m_description << " failed: " << error);
        completeJob(ErrorDetails(error.code, error.message, String(__FILE__), __LINE__));
        return;
    }
    const int32_t status = m_engineRequest.getResult().statusCode;
    if (status != 200 && status != 202)
    {
        if (status < 200 || status > 299)
        {
            AVU_LOG(Debug, HttpInternal, m_description << "request failed. Status code: " << status);
            completeJob(getHttpStatusError(status));
            return;
        }
        AVU_LOG(Warning, HttpInternal,
                m_description << "received a unexpected SUCCESS status code: " << status);
    }
    completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__),
                buildResponse(m_engineRequest.getResult()));
}

void JobHttpStreamBase::checkForNotification()
{
    ScopedCS lock(m_buffersLock);
    const int32_t ready = static_cast<int32_t>(m_queue->getCompletedCount()) - m_notifiedBuffers;
    AVU_LOG(Debug, HttpInternal, m_description << "checkForNotification: " << ready << " buffers ready");
    for (int32_t i = 0; i < ready; ++i)
    {
        AVU_LOG(Debug, HttpInternal, m_description << "pushing buffer to pop notification");
        ++m_notifiedBuffers;
        pushNotification(HttpStreamNotification::BufferReady);
    }
}

void JobHttpStreamBase::finalizeNotifications(bool canceled)
{
    Deque<HttpBuffer> returned;
    {
        ScopedCS lock(m_buffersLock);
        const int64_t remaining = static_cast<int64_t>(m_queue->size()) - m_notifiedBuffers;
        AVU_LOG(Debug, HttpInternal,
                m_description << "finalize notifications: " << remaining << " buffers remain to be popped.");
        m_acceptingBuffers = false;
        for (int64_t i = 0; i < remaining; ++i)
        {
            AVU_LOG(Debug, HttpInternal, m_description << "pushing buffer to pop notification");
            ++m_notifiedBuffers;
            pushNotification(HttpStreamNotification::BufferReady);
        }
        if (canceled)
            for (HttpBuffer buffer = m_queue->pop(); !buffer.isNone(); buffer = m_queue->pop())
                returned.push_back(buffer);
    }
    if (returned.empty())
        return;
    // The caller takes its memory back through the context, front first.
    HttpStreamContext::State& state = m_streamContext.getState();
    std::lock_guard<std::mutex> guard(state.lock);
    for (const HttpBuffer& buffer : returned)
        state.pending.push_back(buffer);
}

bool JobHttpStreamBase::areAllBuffersPopped()
{
    ScopedCS lock(m_buffersLock);
    return m_queue->isEmpty();
}

bool JobHttpStreamBase::onCancel()
{
    m_streamContext.getState().canceled.store(true);
    finalizeNotifications(true);
    if (m_engineRequest.isProcessing())
        m_engineRequest.cancel();
    return true;
}

void JobHttpStreamBase::reportError(int32_t code, const String& message, const char* file, int line, bool log)
{
    if (log)
        AVU_LOG(Error, HttpInternal, message);
    if (m_engineRequest.isProcessing())
        m_engineRequest.cancel();
    completeJob(ErrorDetails(code, message, String(file), line));
}

JobHttpStreamGet::JobHttpStreamGet(const AsyncResult<HttpResponse>& result, const HttpStreamGet& request,
                                   HttpTrafficStatistics* statistics, HttpInternalClientSource internalClient)
    : JobHttpStreamBase(result, request.getStreamContext(), "HttpStreamGet", statistics, internalClient),
      m_request(request)
{
    setHttpStream(&m_writer, &m_writer.getQueue(), HttpTrafficStatistics::Download);
}

bool JobHttpStreamGet::launchRequest(HttpInternalClient& client)
{
    AVU_LOG(Debug, HttpInternal,
            "HttpStreamGet launching request to: " << m_request.getUrl().toDisplayString());
    m_engineRequest = client.sendStreamRequest(m_request, m_streamContext, nullptr, &m_writer);
    return !m_engineRequest.hasFailed() && !m_engineRequest.isCanceled();
}

void JobHttpStreamGet::checkForNotification()
{
    if (!m_sizeKnown)
    {
        HTTPClientRequestData* record = m_writer.getRequestData();
        const int32_t length = record ? record->contentLength.load() : -1;
        if (length < 0)
            return;
        m_streamContext.getState().totalSize.store(length);
        m_sizeKnown = true;
        pushNotification(HttpStreamNotification::SizeKnown);
    }
    JobHttpStreamBase::checkForNotification();
}

HttpResponse JobHttpStreamGet::buildResponse(const HttpInternalResponse& engineResponse)
{
    if (m_statistics)
        m_statistics->addBytes(HttpTrafficStatistics::Download, HttpTrafficStatistics::StreamedHttp,
                               HttpTrafficStatistics::HeaderBytes, engineResponse.header.getByteSize());
    return HttpResponse(engineResponse.statusCode, engineResponse.header, String());
}

JobHttpStreamUpload::JobHttpStreamUpload(const AsyncResult<HttpResponse>& result,
                                         const HttpStreamRequest& request, int32_t contentLength,
                                         HttpTrafficStatistics* statistics,
                                         HttpInternalClientSource internalClient)
    : JobHttpStreamBase(result, request.getStreamContext(), "HttpStreamUpload", statistics, internalClient),
      m_request(request.clone()), m_reader(contentLength), m_answerWriter(AVU_NEW HTTPStringWriter())
{
    setHttpStream(&m_reader, &m_reader.getQueue(), HttpTrafficStatistics::Upload);
}

JobHttpStreamUpload::~JobHttpStreamUpload()
{
    AVU_DELETE(m_answerWriter);
    AVU_DELETE(m_request);
}

bool JobHttpStreamUpload::launchRequest(HttpInternalClient& client)
{
    AVU_LOG(Debug, HttpInternal,
            "HttpStreamUpload launching request to : " << m_request->getUrl().toDisplayString());
    m_engineRequest = client.sendStreamRequest(*m_request, m_streamContext, &m_reader, m_answerWriter);
    return !m_engineRequest.hasFailed() && !m_engineRequest.isCanceled();
}

HttpResponse JobHttpStreamUpload::buildResponse(const HttpInternalResponse& engineResponse)
{
    const String body = m_answerWriter->getText();
    if (m_statistics)
    {
        m_statistics->addBytes(HttpTrafficStatistics::Download, HttpTrafficStatistics::StreamedHttp,
                               HttpTrafficStatistics::HeaderBytes, engineResponse.header.getByteSize());
        m_statistics->addBytes(HttpTrafficStatistics::Download, HttpTrafficStatistics::StreamedHttp,
                               HttpTrafficStatistics::BodyBytes, body.getLength());
    }
    return HttpResponse(engineResponse.statusCode, engineResponse.header, body);
}

} // namespace avuservices
