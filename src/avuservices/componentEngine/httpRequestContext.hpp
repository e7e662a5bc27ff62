#pragma once
// One request as the component engine, its components and the request's owner see it: what was
// asked, what came back, how far the transfer went, its handle, its state and its error. Every
// state change goes through `setState`, which checks the transition and stores the new state.
#include "avuservices/http/httpBinaryEntity.hpp"
#include "avuservices/http/httpHeader.hpp"
#include "avuservices/http/httpMethod.hpp"
#include "avuservices/http/httpResponse.hpp"
#include "avuservices/http/httpStreamContext.hpp"
#include "avuservices/http/urlInfo.hpp"
#include "avuservices/memory/smartPointer.hpp"
#include "avuservices/tasks/asyncResult.hpp"

#include <atomic>
#include <cstdint>

namespace avuservices
{

enum class HttpRequestState : int32_t
{
    Created = 0,
    Processing = 1,
    Paused = 2,
    Resuming = 3,
    Canceling = 4,
    Canceled = 5,
    Success = 6,
    Error = 7,
};

struct HttpRequestDescription
{
    HttpMethod method = HttpMethod::Get;
    URLInfo url;
    HttpHeader headers;
    SmartPointer<HttpEntity> body;
};

struct HttpResponseDescription
{
    HttpResponseDescription() : body(AVU_NEW HttpBinaryEntity()) {}

    int32_t statusCode = 0;
    HttpHeader headers;
    SmartPointer<HttpEntity> body;
};

// Bytes handed to the transfer and body bytes stored from it; either growing counts as progress.
struct HttpProgress
{
    uint32_t bytesSent = 0;
    uint32_t bytesReceived = 0;
};

class HttpRequestContext : public RefCountedObject
{
public:
    static constexpr int32_t kCanceledCode = 0xFFFE;

    HttpRequestContext(const HttpRequestDescription& request, const HttpResponseDescription& response,
                       bool streamFlag, const HttpStreamContext& streamContext, int32_t handle);

    // Any forward move or staying put is accepted, and backwards only Paused -> Processing and
    // Resuming -> Paused or Processing; other moves are reported and stored all the same.
    void setState(HttpRequestState state);
    // Synchronous cancel: Canceled with the cancel error (refused while an asynchronous one runs).
    void setToCancel();
    void startCanceling();
    void endCanceling();
    void setToError(const ErrorDetails& error);
    void setToPause() { setState(HttpRequestState::Paused); }
    void setToProcessing() { setState(HttpRequestState::Processing); }
    void setToResume() { setState(HttpRequestState::Resuming); }

    // The owner may read the state from any thread; once it reads a final state, the error and the
    // response written before it are complete.
    HttpRequestState getState() const noexcept { return m_state.load(std::memory_order_acquire); }
    bool isFinal() const noexcept
    {
        const HttpRequestState state = getState();
        return state == HttpRequestState::Canceled || state == HttpRequestState::Success ||
               state == HttpRequestState::Error;
    }
    int32_t getHandle() const noexcept { return m_handle; }
    const ErrorDetails& getError() const noexcept { return m_error; }
    bool isStream() const noexcept { return m_streamFlag; }
    HttpRequestDescription& getRequest() noexcept { return m_request; }
    HttpResponseDescription& getResponse() noexcept { return m_response; }
    HttpHeader getResponseHeaders() const { return m_response.headers; }
    HttpStreamContext& getStreamContext() noexcept { return m_streamContext; }
    HttpProgress& getProgress() noexcept { return m_progress; }

    // The answer as the library's requests see it: status, a copy of the headers, and the body as
    // text when the response entity is a binary one (a streamed body stays with the caller).
    HttpResponse makeHttpResponse();

    // The text every line about this request starts with: "[HttpHandle=<handle>] ".
    String getLogPrefix() const;

private:
    HttpRequestDescription m_request;
    HttpResponseDescription m_response;
    bool m_streamFlag;
    HttpStreamContext m_streamContext;
    HttpProgress m_progress;
    int32_t m_handle;
    std::atomic<HttpRequestState> m_state{HttpRequestState::Created};
    ErrorDetails m_error{-1, String("No error has been set yet")};
};

// The implementation's side of a request: a step machine with its own state and error.
class HttpRequestInternal : public RootObject
{
public:
    enum class State : int32_t
    {
        Processing = 0,
        Canceled = 1,
        Success = 2,
        Error = 3,
    };
    using Step = void (HttpRequestInternal::*)();

    explicit HttpRequestInternal(const SmartPointer<HttpRequestContext>& context) : m_context(context) {}
    virtual ~HttpRequestInternal() = default;

    SmartPointer<HttpRequestContext> getContext() const { return m_context; }
    State getState() const noexcept { return m_state; }
    const ErrorDetails& getError() const noexcept { return m_error; }
    const String& getStepName() const noexcept { return m_stepName; }

    void cancel();
    void setToSuccess();
    void setToError(const ErrorDetails& error);
    void executeStep();
    void setStep(Step step, const String& name);
    // Moves the request to Canceled (see `cancel`), without the log line.
    virtual void prepareCancel() { cancelImpl(); }

protected:
    virtual void cancelImpl();

private:
    SmartPointer<HttpRequestContext> m_context;
    State m_state = State::Processing;
    Step m_step = nullptr;
    String m_stepName;
    ErrorDetails m_error{-1, String("N/A")};
};

// Runs the current step of one internal request once per pass.
class HttpRequestExecutor : public RootObject
{
public:
    virtual ~HttpRequestExecutor() = default;

    // Replacing one already set is reported (and done).
    void setRequestInternal(HttpRequestInternal* request);
    HttpRequestInternal* getRequestInternal() const noexcept { return m_requestInternal; }
    // The handle of the request it was given (kept after that request was released).
    int32_t getHandle() const noexcept { return m_handle; }
    void execute();
    void cancel();
    void setToError(const ErrorDetails& error);

protected:
    // Logs the step and runs it once.
    virtual void executeImpl();

private:
    HttpRequestInternal* m_requestInternal = nullptr;
    int32_t m_handle = -1;
};

} // namespace avuservices
