#pragma once
// The interface of an HTTP engine: requests are created from library requests (with optional body
// streams), scheduled (which returns the result the engine completes), paused, resumed, cancelled
// and released by handle, and advanced by `update`.
#include "avuservices/httpEngine/httpClientRequestData.hpp"
#include "avuservices/httpEngine/httpEngineConfiguration.hpp"
#include "avuservices/memory/containers.hpp"

namespace avuservices
{

class HttpRequest;
class HTTPReader;
class HTTPWriter;

class HTTPEngine : public RootObject
{
public:
    // Answers of the progress readers.
    enum Progress : int32_t
    {
        NoBytes = 0,
        SomeBytes = 1,
        UnknownResult = 2,
    };

    HTTPEngine();
    virtual ~HTTPEngine();
    HTTPEngine(const HTTPEngine&) = delete;
    HTTPEngine& operator=(const HTTPEngine&) = delete;

    virtual void initialize() = 0;
    // Stops whatever runs `update` for good and waits for it (the library's shutdown calls it
    // before the scheduler goes); nothing by default.
    virtual void stop() {}
    virtual int32_t createStreamUploadRequest(const HttpRequest& request, HTTPReader* source,
                                              HTTPWriter* sink) = 0;
    virtual int32_t createStreamDownloadRequest(const HttpRequest& request, HTTPWriter* sink) = 0;
    virtual int32_t createRequest(const HttpRequest& request) = 0;
    virtual AsyncResult<HttpInternalResponse> scheduleRequest(int32_t handle, uintptr_t callerWord) = 0;
    virtual void releaseRequest(int32_t handle) = 0;
    virtual void cancelRequest(int32_t handle) = 0;
    virtual void pauseRequest(int32_t handle) = 0;
    virtual void resumeRequest(int32_t handle) = 0;
    virtual int32_t getDownloadProgress(const AsyncResultBase& result, uint64_t& transferred,
                                        uint64_t& total) = 0;
    virtual int32_t getUploadProgress(const AsyncResultBase& result, uint64_t& transferred,
                                      uint64_t& total) = 0;
    // Forwards to the configuration; false without one.
    virtual bool setOption(int32_t option, const void* value);
    HTTPEngineConfiguration* getConfiguration() const noexcept { return m_configuration; }
    virtual bool setMaxSendSpeed(const AsyncResultBase&, uint64_t) { return false; }
    virtual bool setMaxRecvSpeed(const AsyncResultBase&, uint64_t) { return false; }
    virtual void update() = 0;

    const String& getUserAgent() const noexcept { return m_userAgent; }

protected:
    Vector<HTTPClientRequestData*> m_requestData;
    HTTPEngineConfiguration* m_configuration = nullptr;
    String m_userAgent;
};

} // namespace avuservices
