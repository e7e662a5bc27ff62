#pragma once
// The jobs of the public client's buffered requests: GET collects the answer body, HEAD has none,
// POST (also PUT and DELETE) sends the request body and collects the answer. Each hands its request
// to the internal client, waits for the engine's result and completes the caller's result with the
// response; HTTP statuses are not turned into errors here.
#include "avuservices/http/httpRequest.hpp"
#include "avuservices/http/httpTrafficStatistics.hpp"
#include "avuservices/httpEngine/httpInternalClient.hpp"
#include "avuservices/httpEngine/httpInternalResponse.hpp"
#include "avuservices/http/jobSequence.hpp"

namespace avuservices
{

class HTTPStringReader;
class HTTPStringWriter;

class JobHttpRequest : public JobSequence<HttpResponse>
{
public:
    ~JobHttpRequest() override;

    // The texts that name the job's steps and outcomes.
    struct Texts
    {
        const char* sendStep;
        const char* reportStep;
        const char* missingManager;
        const char* received;
        const char* failedDebug;
        const char* failedError;
    };

protected:
    // Takes over the request copy.
    JobHttpRequest(const AsyncResult<HttpResponse>& result, HttpRequest* request,
                   HttpTrafficStatistics* statistics, HttpInternalClientSource internalClient,
                   const Texts& texts, bool sendsBody, bool receivesBody);

private:
    void sendRequest();
    void reportOutcome();

    const Texts& m_texts;
    SmartPointer<HttpTrafficStatistics> m_statistics;
    HttpInternalClientSource m_internalClient;
    HttpRequest* m_request;
    HTTPStringReader* m_bodyReader = nullptr;
    HTTPStringWriter* m_bodyWriter = nullptr;
    AsyncResult<HttpInternalResponse> m_internalResult;
};

class JobGET final : public JobHttpRequest
{
public:
    JobGET(const AsyncResult<HttpResponse>& result, const HttpRequest& request,
           HttpTrafficStatistics* statistics, HttpInternalClientSource internalClient);
};

class JobHEAD final : public JobHttpRequest
{
public:
    JobHEAD(const AsyncResult<HttpResponse>& result, const HttpRequest& request,
            HttpTrafficStatistics* statistics, HttpInternalClientSource internalClient);
};

// POST, PUT and DELETE.
class JobPOST final : public JobHttpRequest
{
public:
    JobPOST(const AsyncResult<HttpResponse>& result, const HttpRequest& request,
            HttpTrafficStatistics* statistics, HttpInternalClientSource internalClient);
};

} // namespace avuservices
