#pragma once
// The engine over libcurl: one multi handle per engine, one DNS cache shared by every engine of
// the process, an inactivity time-out per transfer, and completion of each scheduled request's
// result with status, headers and an error record. `update` runs one pass; whoever owns the engine
// calls it repeatedly.
#include "avuservices/httpEngine/httpEngine.hpp"
#include "avuservices/locks/criticalSection.hpp"

#include <curl/curl.h>

namespace avuservices
{

class HttpCurlRequest;

class HTTPEngineCurlBase : public HTTPEngine
{
public:
    HTTPEngineCurlBase();
    ~HTTPEngineCurlBase() override;

    // The process-wide locks; made once before any engine exists (again after `freeSharedLocks`).
    static void createSharedLocks();
    static void freeSharedLocks();

    void initialize() override;
    int32_t createStreamUploadRequest(const HttpRequest& request, HTTPReader* source,
                                      HTTPWriter* sink) override;
    int32_t createStreamDownloadRequest(const HttpRequest& request, HTTPWriter* sink) override;
    int32_t createRequest(const HttpRequest& request) override;
    AsyncResult<HttpInternalResponse> scheduleRequest(int32_t handle, uintptr_t callerWord) override;
    void releaseRequest(int32_t handle) override;
    void cancelRequest(int32_t handle) override;
    void pauseRequest(int32_t handle) override;
    void resumeRequest(int32_t handle) override;
    int32_t getDownloadProgress(const AsyncResultBase& result, uint64_t& transferred,
                                uint64_t& total) override;
    int32_t getUploadProgress(const AsyncResultBase& result, uint64_t& transferred, uint64_t& total) override;
    bool setMaxSendSpeed(const AsyncResultBase& result, uint64_t bytesPerSecond) override;
    bool setMaxRecvSpeed(const AsyncResultBase& result, uint64_t bytesPerSecond) override;
    void update() override;

    static size_t writeCallback(char* data, size_t size, size_t count, void* sink);
    static size_t readCallback(char* data, size_t size, size_t count, void* source);
    static int seekCallback(void* source, curl_off_t offset, int origin);

protected:
    enum class Kind
    {
        Plain,
        Download,
        Upload
    };
    int32_t create(Kind kind, const HttpRequest& request, HTTPReader* source, HTTPWriter* sink);
    void completeRequest(CURL* easy, const ErrorDetails& error);
    // Completes the transfer of `handle` with `error` when it is still running.
    void failRequest(int32_t handle, const ErrorDetails& error);
    // Completes every transfer still running with `error` (no thread is left to run them).
    void failUnfinishedRequests(const ErrorDetails& error);
    HTTPClientRequestData* findRecord(CURL* easy);
    HttpCurlRequest* findRequest(int32_t handle);
    int32_t readProgress(const AsyncResultBase& result, CURLINFO totalInfo, CURLINFO doneInfo,
                         uint64_t& transferred, uint64_t& total);
    bool setSpeed(const AsyncResultBase& result, CURLoption option, uint64_t bytesPerSecond);
    void resumePass();
    void completionPass();
    void timeoutPass();

    CriticalSection m_engineRequestLock;
    CriticalSection m_curlOperationLock;
    Map<int32_t, HttpCurlRequest*> m_requests;
    int32_t m_nextHandle = 0;
    int m_runningTransfers = 0;
    CURLM* m_multi = nullptr;
};

} // namespace avuservices
