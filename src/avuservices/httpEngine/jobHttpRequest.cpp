/*
 * Carries one buffered request through two steps: sendRequest passes it to the internal client,
 * and reportOutcome runs when that call ends and completes the caller's result. The shared base
 * owns the request copy and the body streams, while the derived jobs differ in their texts, their
 * streams and whether they set a delay before the first step. Which streams exist decides how the
 * request is sent.
 */
#include "avuservices/httpEngine/jobHttpRequest.hpp"

#include "avuservices/httpEngine/httpInternalClient.hpp"
#include "avuservices/httpEngine/httpStream.hpp"
#include "avuservices/log/logMacros.hpp"

namespace avuservices
{
namespace
{

// The entries follow the order of the fields in Texts. Jobs keep a reference to their table, so it
// must outlive them, as this static one does.
const JobHttpRequest::Texts kGetTexts = {
    "JobGET::sendRequestGET",
    "JobGET::reportOutcome",
    "InstancesManager is null, call avuservices::initialize() first",
    "JobGET received HTTP response with status code: ",
    "HTTP Get failed: ",
    "HTTPClient::Get failed: ",
};
const JobHttpRequest::Texts kHeadTexts = {
    "JobHEAD::sendRequestHEAD",
    "JobHEAD::reportOutcome",
    "InstancesManager is Null, call avuservices::initialize() first",
    "JobHEAD received HTTP response with status code: ",
    "HTTP Head failed: ",
    "HTTPClient::Head failed: ",
};
const JobHttpRequest::Texts kPostTexts = {
    "JobPOST::sendRequestPOST",
    "JobPOST::reportOutcome",
    "InstancesManager is Null, call avuservices::initialize() first",
    "JobPOST received HTTP response with status code: ",
    "HTTP POST failed: ",
    "HTTPClient::POST failed: ",
};

// Copies the request as its concrete type, because the job sends it in a later step. For another
// method the result is null, which sendRequest reports as error 3.
HttpRequest* cloneWithBody(const HttpRequest& request)
{
    switch (request.getMethod())
    {
        case HttpMethod::Post:
            return AVU_NEW HttpPost(request.getUrl(), request.getHeader(), request.getBody());
        case HttpMethod::Put:
            return AVU_NEW HttpPut(request.getUrl(), request.getHeader(), request.getBody());
        case HttpMethod::Delete:
            return AVU_NEW HttpDelete(request.getUrl(), request.getHeader(), request.getBody());
        default:
            AVU_ASSERT(false, "We should not end up here.");
            return nullptr;
    }
}

} // namespace

// A null request is tolerated here: the reader and the internal result get empty strings, and the
// error comes when sendRequest runs.
JobHttpRequest::JobHttpRequest(const AsyncResult<HttpResponse>& result, HttpRequest* request,
                               HttpTrafficStatistics* statistics, HttpInternalClientSource internalClient,
                               const Texts& texts, bool sendsBody, bool receivesBody)
    : JobSequence<HttpResponse>(result), m_texts(texts), m_statistics(statistics),
      m_internalClient(internalClient), m_request(request),
      m_internalResult(request ? request->getUrl().toDisplayString() : String())
{
    if (sendsBody)
        m_bodyReader = AVU_NEW HTTPStringReader(request ? request->getBody() : String());
    if (receivesBody)
        m_bodyWriter = AVU_NEW HTTPStringWriter();
    // The transfer's end, not the next poll, hands the response on.
    wakeWhenWaitedCallEnds();
    setStep(&JobHttpRequest::sendRequest, String(texts.sendStep));
}

// The client receives plain pointers to the streams, so they are kept until the job itself goes,
// not dropped after sending.
JobHttpRequest::~JobHttpRequest()
{
    AVU_DELETE(m_request);
    AVU_DELETE(m_bodyWriter);
    AVU_DELETE(m_bodyReader);
}

void JobHttpRequest::sendRequest()
{
    // Looked up when the job runs, not when it is made, as the library may be initialised or shut
    // down in between.
    HttpInternalClient* client = m_internalClient ? m_internalClient() : nullptr;
    if (!client || !m_request)
    {
        AVU_LOG(Error, HttpInternal, m_texts.missingManager);
        completeJob(ErrorDetails(3, String(m_texts.missingManager), String(__FILE__), __LINE__));
        return;
    }
    // The reader is tested first: a POST job has both streams and would lose its body in the
    // second branch. A GET job has only the writer, a HEAD job neither.
    if (m_bodyReader)
        m_internalResult = client->sendRequest(*m_request, m_bodyReader, m_bodyWriter);
    else if (m_bodyWriter)
        m_internalResult = client->sendRequest(*m_request, m_bodyWriter);
    else
        m_internalResult = client->sendRequest(*m_request);
    waitAsync(m_internalResult, &JobHttpRequest::reportOutcome, m_texts.reportStep);
}

void JobHttpRequest::reportOutcome()
{
    if (m_internalResult.hasSucceeded())
    {
        const HttpInternalResponse& internal = m_internalResult.getResult();
        const String body = m_bodyWriter ? m_bodyWriter->getText() : String();
        HttpResponse response(internal.statusCode, internal.header, body);
        // Header and body bytes are counted separately, and only for a transfer that succeeded.
        if (m_statistics)
        {
            m_statistics->addBytes(HttpTrafficStatistics::Download, HttpTrafficStatistics::PlainHttp,
                                   HttpTrafficStatistics::HeaderBytes, internal.header.getByteSize());
            m_statistics->addBytes(HttpTrafficStatistics::Download, HttpTrafficStatistics::PlainHttp,
                                   HttpTrafficStatistics::BodyBytes, body.getLength());
        }
        AVU_LOG(Debug, HttpInternal, m_texts.received << internal.statusCode);
        completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__), response);
        return;
    }
    const ErrorDetails error = m_internalResult.getError();
    AVU_LOG(Debug, HttpInternal, m_texts.failedDebug << m_internalResult);
    AVU_LOG(Error, HttpInternal,
            m_texts.failedError << error << ". "
                                << "\n"
                                << "On request :" << (m_request ? m_request->toString() : String()));
    // Code and message pass on unchanged, while file and line now name this place.
    completeJob(ErrorDetails(error.code, error.message, String(__FILE__), __LINE__));
}

JobGET::JobGET(const AsyncResult<HttpResponse>& result, const HttpRequest& request,
               HttpTrafficStatistics* statistics, HttpInternalClientSource internalClient)
    : JobHttpRequest(result, AVU_NEW HttpGet(request), statistics, internalClient, kGetTexts, false, true)
{
    // The job starts out waiting, so its first step runs after the delay; JobHEAD sets no such
    // delay.
    setWaitDelay(kServiceStartDelayMs);
    setState(JobState::Waiting);
}

JobHEAD::JobHEAD(const AsyncResult<HttpResponse>& result, const HttpRequest& request,
                 HttpTrafficStatistics* statistics, HttpInternalClientSource internalClient)
    : JobHttpRequest(result, AVU_NEW HttpHead(request), statistics, internalClient, kHeadTexts, false, false)
{
}

// Both flags are true: the body goes out from a reader and the answer comes into a writer. PUT and
// DELETE share the POST texts, so their log lines say POST as well.
JobPOST::JobPOST(const AsyncResult<HttpResponse>& result, const HttpRequest& request,
                 HttpTrafficStatistics* statistics, HttpInternalClientSource internalClient)
    : JobHttpRequest(result, cloneWithBody(request), statistics, internalClient, kPostTexts, true, true)
{
    setWaitDelay(kServiceStartDelayMs);
    setState(JobState::Waiting);
}

} // namespace avuservices
