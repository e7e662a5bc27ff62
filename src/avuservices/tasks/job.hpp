#pragma once
// A job serves one request in short slices on the scheduler's thread: it never blocks, it leaves
// the state Running to wait and is run again later. `StepSequenceJob` runs one step routine at a
// time and keeps running steps while the job stays Running.
#include "avuservices/memory/refCountedObject.hpp"
#include "avuservices/log/string.hpp"
#include <atomic>
#include <cstdint>
#include <functional>

namespace avuservices
{

class StringStream;

enum class JobState : uint32_t
{
    Initial = 0,
    Waiting = 1,
    Ready = 2,
    Running = 3,
    Complete = 4,
};

// "Unknown" (after a report) for a value outside the enumeration.
const char* getJobStateName(JobState state);

class Job : public RefCountedObject
{
public:
    // A new job holds one reference, owned by its creator.
    explicit Job(const String& description);
    ~Job() override;

    // What the scheduler calls for a run.
    virtual void execute() { executeStep(); }
    virtual void executeStep() = 0;
    // One Debug line with the printed form.
    virtual void print();
    // Withdraws the job; nothing for a plain job.
    virtual void cancel() {}

    // Reports an illegal transition, then stores the new state all the same.
    void setState(JobState state);
    static void validateTransition(JobState from, JobState to);

    JobState getState() const noexcept { return m_state; }
    const String& getDescription() const noexcept { return m_description; }
    uint64_t getWaitDelay() const noexcept { return m_waitDelay; }
    void setWaitDelay(uint64_t milliseconds) noexcept { m_waitDelay = milliseconds; }
    uint32_t getExecutionCount() const noexcept { return m_executionCount; }
    void countExecution() noexcept { ++m_executionCount; }
    uint64_t getDeadline() const noexcept { return m_deadline; }
    void setDeadline(uint64_t deadlineMs) noexcept { m_deadline = deadlineMs; }

    // The dump form: state and execution count (the description is not part of it).
    String toString() const;

    // A wake asked for while the job waits (or is about to): the scheduler ends the wait early.
    // Any thread may ask; the scheduler takes the request.
    void requestWake() noexcept { m_wakeRequested.store(true, std::memory_order_release); }
    bool takeWakeRequest() noexcept { return m_wakeRequested.exchange(false, std::memory_order_acq_rel); }

private:
    std::atomic<bool> m_wakeRequested{false};
    String m_description;
    JobState m_state = JobState::Initial;
    uint64_t m_waitDelay = 0;
    uint32_t m_executionCount = 0;
    uint64_t m_deadline = 0;
};

StringStream& operator<<(StringStream& stream, const Job& job);

struct Step
{
    std::function<void()> routine;
    uint32_t callCount = 0;
    uint64_t timeStampMs = 0;
    String description;

    // The report of the step: description, milliseconds since its time stamp and call count, each
    // between its own markers.
    String toString() const;
};

class StepSequenceJob : public Job
{
public:
    // A step that runs longer than this many milliseconds is reported.
    static constexpr uint64_t kToleratedStepMs = 5;

    explicit StepSequenceJob(const String& description);

    // Runs step after step while the job stays Running.
    void executeStep() override;
    // Run before each step attempt.
    virtual void beforeStep() {}

    // Replaces the current step; the state is unchanged.
    void setStep(std::function<void()> routine, const String& description);
    void setStep(const Step& step) { m_step = step; }
    const Step& getStep() const noexcept { return m_step; }

    // Binds a member routine of the concrete job.
    template <class T>
    void setStep(void (T::*routine)(), const String& description)
    {
        T* self = static_cast<T*>(this);
        setStep([self, routine]() { (self->*routine)(); }, description);
    }

private:
    Step m_step;
};

} // namespace avuservices
