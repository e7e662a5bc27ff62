#pragma once
// The jobs of streamed requests. The caller feeds and drains the transfer through its stream
// context; the job hands the caller's buffers to the body stream, tells the caller (through
// notifications) when a buffer is ready or one is needed, resumes the transfer once a buffer
// arrives, fails a pause that lasts too long, and completes once every buffer was handed back.
#include "avuservices/http/httpStreamContext.hpp"
#include "avuservices/http/httpStreamRequest.hpp"
#include "avuservices/http/httpTrafficStatistics.hpp"
#include "avuservices/httpEngine/httpBinaryStreams.hpp"
#include "avuservices/httpEngine/httpInternalClient.hpp"
#include "avuservices/httpEngine/httpInternalResponse.hpp"
#include "avuservices/locks/criticalSection.hpp"
#include "avuservices/http/jobSequence.hpp"

namespace avuservices
{

class HttpInternalClient;
class HTTPStringWriter;

class JobHttpStreamBase : public JobSequence<HttpResponse>, public HttpStreamListener
{
public:
    ~JobHttpStreamBase() override;

    void pushBuffer(const HttpBuffer& buffer) override;
    HttpBuffer popBuffer() override;
    // The pause limit: one second before the engine's own inactivity time-out.
    void setHttpEngine(HTTPEngine* engine) override;
    void setHttpHandle(int32_t handle) override;

protected:
    JobHttpStreamBase(const AsyncResult<HttpResponse>& result, const HttpStreamContext& context,
                      const char* name, HttpTrafficStatistics* statistics,
                      HttpInternalClientSource internalClient);

    // The body stream and its buffers, given by the derived job's constructor.
    void setHttpStream(HttpStream* stream, HttpBufferQueue* queue, uint32_t popDirection);

    virtual bool launchRequest(HttpInternalClient& client) = 0;
    virtual void checkForNotification();
    virtual HttpResponse buildResponse(const HttpInternalResponse& engineResponse) = 0;
    virtual void pushToStream(const HttpBuffer& buffer) = 0;
    virtual HttpBuffer popFromStream() = 0;

    bool onCancel() override;
    void reportError(int32_t code, const String& message, const char* file, int line, bool log);
    void pushNotification(int32_t type);
    bool isPauseTimedOut() const;

    HttpStreamContext m_streamContext;
    String m_description;
    String m_name;
    SmartPointer<HttpTrafficStatistics> m_statistics;
    HttpInternalClientSource m_internalClient;
    CriticalSection m_buffersLock;
    AsyncResult<HttpInternalResponse> m_engineRequest;

private:
    void startStream();
    void continueStreaming();
    void waitForBuffer();
    void waitForPopNotification();
    void waitForCompletion();
    void onComplete();
    void finalizeNotifications(bool canceled);
    bool areAllBuffersPopped();
    void wait(uint64_t delayMs);
    // Once the transfer's result is final: notifications finalised, on to the wait for the pops.
    bool moveOnWhenTransferEnded();
    void detachFromContext();

    int32_t m_notifiedBuffers = 0;
    bool m_acceptingBuffers = true;
    HttpStream* m_httpStream = nullptr;
    HttpBufferQueue* m_queue = nullptr;
    uint32_t m_popDirection = 0;
    int32_t m_httpHandle = -1;
    HTTPEngine* m_httpEngine = nullptr;
    SmartPointer<HttpStreamNotificationQueue> m_notifications;
    uint32_t m_notificationListenerId = 0;
    uint64_t m_waitStartMs;
    uint64_t m_pauseTimeoutMs = UINT64_MAX;
};

class JobHttpStreamGet final : public JobHttpStreamBase
{
public:
    JobHttpStreamGet(const AsyncResult<HttpResponse>& result, const HttpStreamGet& request,
                     HttpTrafficStatistics* statistics, HttpInternalClientSource internalClient);

private:
    bool launchRequest(HttpInternalClient& client) override;
    void checkForNotification() override;
    HttpResponse buildResponse(const HttpInternalResponse& engineResponse) override;
    void pushToStream(const HttpBuffer& buffer) override { m_writer.pushBuffer(buffer); }
    HttpBuffer popFromStream() override { return m_writer.popBuffer(); }

    HttpStreamGet m_request;
    HTTPBinaryWriter m_writer;
    bool m_sizeKnown = false;
};

class JobHttpStreamUpload final : public JobHttpStreamBase
{
public:
    // POST or PUT.
    JobHttpStreamUpload(const AsyncResult<HttpResponse>& result, const HttpStreamRequest& request,
                        int32_t contentLength, HttpTrafficStatistics* statistics,
                        HttpInternalClientSource internalClient);
    ~JobHttpStreamUpload() override;

private:
    bool launchRequest(HttpInternalClient& client) override;
    HttpResponse buildResponse(const HttpInternalResponse& engineResponse) override;
    void pushToStream(const HttpBuffer& buffer) override { m_reader.pushBuffer(buffer); }
    HttpBuffer popFromStream() override { return m_reader.popBuffer(); }

    HttpRequest* m_request;
    HTTPBinaryReader m_reader;
    HTTPStringWriter* m_answerWriter;
};

} // namespace avuservices
