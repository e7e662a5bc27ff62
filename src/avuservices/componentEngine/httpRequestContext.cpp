/*
 * Runs two state machines for one request: the context's, which the owner reads, and the internal
 * request's, whose current step the executor calls once per pass. In the context an error is
 * written before the state that announces it, because storing the state is what publishes it to
 * other threads. A bad state move is reported by assertion and still made, while cancel calls of
 * the wrong kind are refused. The executor holds a plain pointer and does not own its request.
 */
#include "avuservices/componentEngine/httpRequestContext.hpp"

#include "avuservices/log/logMacros.hpp"

namespace avuservices
{

namespace
{

const char* const kSynchronousCancelOnly =
    "setToCancel() method shall be used only for synchronous cancel, and should not follow a call to "
    "startCanceling()";
const char* const kAsynchronousCancelOnly =
    "endCanceling() method shall be used only for asynchronous cancel, and should follow a call to "
    "startCanceling()";

// Relies on the numeric order of the enum: Processing (1) to Error (7) is forward and passes,
// Success (6) to Processing (1) fails. Renumbering the states would change the rules. The three
// pairs below are the backward moves that pausing and resuming need.
bool isAllowedTransition(HttpRequestState from, HttpRequestState to)
{
    if (to >= from)
        return true;
    return (from == HttpRequestState::Paused && to == HttpRequestState::Processing) ||
           (from == HttpRequestState::Resuming &&
            (to == HttpRequestState::Paused || to == HttpRequestState::Processing));
}

ErrorDetails requestContextCancelError()
{
    return ErrorDetails(HttpRequestContext::kCanceledCode, String("Http request is canceled"));
}

} // namespace

HttpRequestContext::HttpRequestContext(const HttpRequestDescription& request,
                                       const HttpResponseDescription& response, bool streamFlag,
                                       const HttpStreamContext& streamContext, int32_t handle)
    : m_request(request), m_response(response), m_streamFlag(streamFlag), m_streamContext(streamContext),
      m_handle(handle)
{
}

String HttpRequestContext::getLogPrefix() const
{
    StringStream line;
    line << "[HttpHandle=" << m_handle << "] ";
    return line.getString();
}

void HttpRequestContext::setState(HttpRequestState state)
{
    const HttpRequestState from = getState();
    if (!isAllowedTransition(from, state))
    {
        AVU_ASSERT(false, "Invalid request state transition : " << static_cast<int32_t>(from) << " -> "
                                                                << static_cast<int32_t>(state));
    }
    // Release pairs with the acquire in getState: a thread that reads this state also sees what
    // was written before it, such as m_error.
    m_state.store(state, std::memory_order_release);
}

void HttpRequestContext::setToCancel()
{
    // An asynchronous cancel under way must finish through endCanceling; state and error stay as
    // startCanceling left them.
    if (getState() == HttpRequestState::Canceling)
    {
        AVU_LOG(Error, Http, getLogPrefix() << kSynchronousCancelOnly);
        AVU_ASSERT(false, kSynchronousCancelOnly);
        return;
    }
    // The error comes first, since an owner that sees Canceled may read it at once.
    m_error = requestContextCancelError();
    setState(HttpRequestState::Canceled);
}

void HttpRequestContext::startCanceling()
{
    // The cancel error is set at the start already, so endCanceling has just the state to move.
    m_error = requestContextCancelError();
    setState(HttpRequestState::Canceling);
}

void HttpRequestContext::endCanceling()
{
    // Refused in any other state, so a request that was never being canceled keeps its state and
    // error.
    if (getState() != HttpRequestState::Canceling)
    {
        AVU_LOG(Error, Http, getLogPrefix() << kAsynchronousCancelOnly);
        AVU_ASSERT(false, kAsynchronousCancelOnly);
        return;
    }
    setState(HttpRequestState::Canceled);
}

void HttpRequestContext::setToError(const ErrorDetails& error)
{
    m_error = error;
    setState(HttpRequestState::Error);
}

void HttpRequestInternal::cancel()
{
    AVU_LOG(Debug, Http,
            m_context->getLogPrefix() << "HttpRequestInternal canceling at step : " << m_stepName);
    cancelImpl();
}

// Shared by cancel, which logs first, and prepareCancel, which does not. The step name goes into
// the error message, so the request keeps saying where it stopped.
void HttpRequestInternal::cancelImpl()
{
    AVU_ASSERT(m_state == State::Processing, "Can't cancel, request is not processing");
    m_state = State::Canceled;
    StringStream message;
    message << "Canceled at step : " << m_stepName;
    m_error = ErrorDetails(HttpRequestContext::kCanceledCode, message.getString());
}

void HttpRequestInternal::setToSuccess()
{
    AVU_ASSERT(m_state == State::Processing, "Can't set to success, request is not processing");
    m_state = State::Success;
}

void HttpRequestInternal::setToError(const ErrorDetails& error)
{
    AVU_ASSERT(m_state == State::Processing, "Can't set to error, request is not processing");
    m_state = State::Error;
    m_error = error;
}

void HttpRequestInternal::executeStep()
{
    // No step is set until setStep is called.
    if (!m_step)
    {
        AVU_ASSERT(false, "No step to execute");
        return;
    }
    (this->*m_step)();
}

// Step and name belong together: the executor's log and the cancel error quote the name. A step of
// a derived class is stored as a base member pointer, so the object must really be of that class.
void HttpRequestInternal::setStep(Step step, const String& name)
{
    m_step = step;
    m_stepName = name;
}

void HttpRequestExecutor::setRequestInternal(HttpRequestInternal* request)
{
    AVU_ASSERT(m_requestInternal == nullptr,
               "HttpRequestExecutor request internal must be NULL to set a new one!");
    m_requestInternal = request;
    // The handle is copied, so getHandle does not touch the request later; null gives -1.
    m_handle = request ? request->getContext()->getHandle() : -1;
}

void HttpRequestExecutor::execute()
{
    if (!m_requestInternal)
    {
        AVU_ASSERT(false, "HttpRequestExecutor request internal is NULL!");
        return;
    }
    executeImpl();
}

void HttpRequestExecutor::executeImpl()
{
    AVU_LOG(Debug, Http,
            "[HttpHandle=" << m_handle
                           << "] HttpRequestInternal executing step : " << m_requestInternal->getStepName());
    m_requestInternal->executeStep();
}

void HttpRequestExecutor::cancel()
{
    // Unlike execute, canceling without a request does nothing and reports nothing.
    if (m_requestInternal)
        m_requestInternal->cancel();
}

void HttpRequestExecutor::setToError(const ErrorDetails& error)
{
    if (m_requestInternal)
        m_requestInternal->setToError(error);
}

HttpResponse HttpRequestContext::makeHttpResponse()
{
    String body;
    const SmartPointer<HttpEntity>& entity = m_response.body;
    // An empty, missing or streamed entity leaves the text empty, while status and headers are
    // still returned.
    if (entity && entity->getKind() == HttpEntity::Binary && entity->getSize() > 0)
    {
        HttpEntityBuffer whole;
        entity->getBuffer(whole, 0, static_cast<uint32_t>(entity->getSize()));
        if (whole.data)
            body = String(whole.data, whole.size);
    }
    return HttpResponse(m_response.statusCode, m_response.headers, body);
}

} // namespace avuservices
