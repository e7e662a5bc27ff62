#pragma once
// The handle a request returns at once. All copies share one state: the caller polls, waits on or
// cancels it while the job that serves the request completes it from the scheduler's thread.
#include "avuservices/locks/criticalSection.hpp"
#include "avuservices/memory/smartPointer.hpp"
#include "avuservices/tasks/job.hpp"

#include <atomic>
#include <cstdint>

namespace avuservices
{

constexpr int32_t ERROR_CODE_CANCELLED = 0xFFFE;

struct ErrorDetails
{
    ErrorDetails() = default;
    ErrorDetails(int32_t errorCode, const String& errorMessage, const String& sourceFile = String(),
                 int32_t sourceLine = -1)
        : code(errorCode), message(errorMessage), file(sourceFile), line(sourceLine)
    {
    }
    int32_t code = -1;
    String message = "N/A";
    String file;
    int32_t line = -1;

    // "Error Details Filename: <file> (Line #<line>), " when a file is known, then
    // "Error Details: <message> [0x<code>]".
    String toString() const;
};

StringStream& operator<<(StringStream& stream, const ErrorDetails& details);

class AsyncResultBase
{
public:
    enum State : uint32_t
    {
        Available = 0,
        CallInProgress = 1,
        CallSuccess = 2,
        CallFailure = 3,
        CallCancelled = 4,
    };

    // Waits of this many milliseconds have no limit.
    static constexpr uint64_t kNoTimeout = UINT64_MAX;

    class Internal final : public RefCountedObject
    {
    public:
        explicit Internal(const String& description);
        ~Internal() override;

        // With the lock held: the final state by the code, job released. Gives back the job that
        // waits for the call, to be woken once the lock is let go.
        [[nodiscard]] SmartPointer<Job> setToComplete(const ErrorDetails& error);
        bool wait(uint64_t timeoutMs);
        static const char* getStateName(State state);

        String description;
        std::atomic<State> m_state{Available};
        uint32_t callId = 0;
        SmartPointer<Job> m_job;
        // The job to wake when the call ends (one at a time; held until then).
        SmartPointer<Job> m_waiter;
        ErrorDetails m_error;
        CriticalSection m_mutex;
    };

    explicit AsyncResultBase(const String& description);
    AsyncResultBase(const AsyncResultBase& other) = default;
    AsyncResultBase& operator=(const AsyncResultBase& other) = default;
    virtual ~AsyncResultBase() = default;

    bool isProcessing() const noexcept { return getState() == CallInProgress; }
    bool hasSucceeded() const noexcept { return getState() == CallSuccess; }
    bool hasFailed() const noexcept { return getState() == CallFailure; }
    bool isCanceled() const noexcept { return getState() == CallCancelled; }
    bool isFinal() const noexcept;
    State getState() const noexcept { return m_internal->m_state.load(std::memory_order_acquire); }
    ErrorDetails getError() const;
    const String& getDescription() const noexcept { return m_internal->description; }
    uint32_t getCallId() const;

    // Gives the call the next id of the process and marks it in progress.
    void registerCallContext();
    // Attaches the job (one reference) and registers the call when that has not happened.
    void startTask(Job* job);
    void setToComplete(const ErrorDetails& error);
    void cancel();
    // True when the call has reached a final state (kNoTimeout: no limit, 0: one poll).
    bool wait(uint64_t timeoutMs);
    // Has the scheduler wake the job as soon as the call in progress ends, so that a job polling
    // this call runs again before its wait delay is over. False, registering nothing, when the
    // call has already ended: the job need not wait at all.
    bool wakeOnCompletion(Job* job);

    // Two handles on the same call.
    bool sharesStateWith(const AsyncResultBase& other) const noexcept
    {
        return m_internal == other.m_internal;
    }
    Internal* getInternal() const noexcept { return m_internal.get(); }

    String toString() const;

private:
    SmartPointer<Internal> m_internal;
};

StringStream& operator<<(StringStream& stream, const AsyncResultBase& result);

template <class T>
class ResultHolder final : public RefCountedObject
{
public:
    T value{};
};

template <class T>
class AsyncResult : public AsyncResultBase
{
public:
    explicit AsyncResult(const String& description)
        : AsyncResultBase(description), m_holder(AVU_NEW ResultHolder<T>)
    {
    }
    // The value the job writes before it completes the call.
    T& getResult() const noexcept { return m_holder->value; }

private:
    SmartPointer<ResultHolder<T>> m_holder;
};

// A call that completes without a value.
template <>
class AsyncResult<void> : public AsyncResultBase
{
public:
    explicit AsyncResult(const String& description) : AsyncResultBase(description) {}
};

// The form in which a job holds the result it completes.
template <class T>
class JobAsyncResult : public AsyncResult<T>
{
public:
    using AsyncResult<T>::AsyncResult;
    JobAsyncResult(const AsyncResult<T>& result) : AsyncResult<T>(result) {}
};

} // namespace avuservices
