/*
 * Watches one engine transfer and passes its outcome to the caller's result. The first step waits
 * until the engine's result is no longer processing; the second turns success, cancellation or
 * failure into the job's completion and releases the engine's record. A cancel before that
 * completion releases the record itself, and a null record pointer marks it as already given back.
 */
#include "avuservices/httpEngine/jobHttpScheduleRequest.hpp"

#include "avuservices/httpEngine/httpEngine.hpp"
#include "avuservices/log/logMacros.hpp"

namespace avuservices
{

JobHttpScheduleRequest::JobHttpScheduleRequest(HTTPClientRequestData* requestData,
                                               const AsyncResult<HttpInternalResponse>& result)
    : JobSequence<HttpInternalResponse>(result), m_requestData(requestData)
{
    setStep(&JobHttpScheduleRequest::waitRequestCompletion,
            String("JobHttpScheduleRequest::waitRequestCompletion"));
}

void JobHttpScheduleRequest::waitRequestCompletion()
{
    if (m_requestData->result.isProcessing())
    {
        AVU_LOG(Debug, HttpInternal,
                "JobHttpScheduleRequest::waitRequestCompletion " << m_requestData->result);
        // The poll is the longest wait: the transfer's end wakes the job at once.
        setWaitDelay(m_requestData->result.wakeOnCompletion(this) ? kPollMs : 0);
        // When no wake-up could be registered the delay is 0, so the next run looks at the result
        // again at once.
        setState(JobState::Waiting);
        return;
    }
    setStep(&JobHttpScheduleRequest::onRequestCompletion,
            String("JobHttpScheduleRequest::onRequestCompletion"));
}

void JobHttpScheduleRequest::onRequestCompletion()
{
    AVU_LOG(Debug, HttpInternal,
            "Calling completion on  user callcontext. Our internal async is: " << m_requestData->result);
    HTTPEngine* engine = m_requestData->engine;
    AVU_ASSERT(engine != nullptr, "NULL pointer unexpected. HTTP engine should not be NULL");
    // This refers into the engine's record, so it must not be used after releaseRequest. Status,
    // header and handle are copied out before that call for the same reason.
    const AsyncResult<HttpInternalResponse>& engineResult = m_requestData->result;
    if (!engine)
    {
        // Nothing can be asked of a missing engine: the request fails.
        completeJob(ErrorDetails(82, String("HTTP engine is missing."), String(__FILE__), __LINE__));
        return;
    }
    const int32_t handle = m_requestData->handle;
    switch (engineResult.getState())
    {
        case AsyncResultBase::CallSuccess:
        {
            HttpInternalResponse response;
            response.setStatusAndHeader(m_requestData->response.statusCode, m_requestData->response.header);
            completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__), response);
            break;
        }
        case AsyncResultBase::CallCancelled:
            // The flag keeps the engine from being told twice, and also makes a later cancel
            // return at once.
            if (!m_cancelSent)
            {
                m_cancelSent = true;
                engine->cancelRequest(handle);
            }
            completeJob(ErrorDetails(ERROR_CODE_CANCELLED, String("Http request is canceled"),
                                     String(__FILE__), __LINE__));
            break;
        default:
        {
            const ErrorDetails error = engineResult.getError();
            completeJob(ErrorDetails(error.code, error.message, String(__FILE__), __LINE__));
            break;
        }
    }
    // The record belongs to the engine and is gone after this.
    engine->releaseRequest(handle);
    m_requestData = nullptr;
}

// Cancels in the engine first, then releases the record by its handle, and last lets the base
// class cancel the job. A second call does nothing. Once the completion step has released the
// record the pointer is null, and the engine is left alone.
void JobHttpScheduleRequest::cancel()
{
    if (m_cancelSent)
        return;
    m_cancelSent = true;
    AVU_LOG(Debug, HttpInternal, "JobHttpScheduleRequest::cancel " << getJobResult());
    if (m_requestData && m_requestData->engine)
    {
        HTTPEngine* engine = m_requestData->engine;
        const int32_t handle = m_requestData->handle;
        engine->cancelRequest(handle);
        engine->releaseRequest(handle);
        m_requestData = nullptr;
    }
    JobSequence<HttpInternalResponse>::cancel();
}

} // namespace avuservices
