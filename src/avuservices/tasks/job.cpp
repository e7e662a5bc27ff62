#include "avuservices/tasks/job.hpp"

#include "avuservices/chrono/clockSteady.hpp"
#include "avuservices/log/logMacros.hpp"

#include <cstdio>

namespace avuservices
{

namespace
{
constexpr const char* kStateNames[] = {"Initial", "Waiting", "Ready", "Running", "Complete"};

// Allowed transitions, indexed [from][to].
constexpr bool kAllowed[5][5] = {
    {false, true, true, false, false},  // Initial
    {false, true, true, false, false},  // Waiting
    {false, true, false, true, true},   // Ready
    {false, true, false, false, true},  // Running
    {false, false, false, false, false} // Complete
};

bool isKnown(JobState state)
{
    return static_cast<uint32_t>(state) < 5;
}
} // namespace

const char* getJobStateName(JobState state)
{
    if (!isKnown(state))
    {
        AVU_ASSERT(false, "Invalid job state");
        return "Unknown";
    }
    return kStateNames[static_cast<uint32_t>(state)];
}

Job::Job(const String& description) : m_description(description)
{
    addReference();
}

Job::~Job() = default;

String Job::toString() const
{
    StringStream stream;
    stream << "\n>>>> Job [BEGIN] <<<<\n"
           << "\n---- State [BEGIN] ----\n"
           << getJobStateName(m_state) << "\n---- State [END] ----\n"
           << "\n---- Execution Count [BEGIN] ----\n"
           << m_executionCount << "\n---- Execution Count [END] ----\n"
           << "\n>>>> Job [END] <<<<\n";
    return stream.getString();
}

StringStream& operator<<(StringStream& stream, const Job& job)
{
    return stream << job.toString();
}

void Job::print()
{
    AVU_LOG(Debug, Job, toString());
}

void Job::validateTransition(JobState from, JobState to)
{
    if (isKnown(from) && isKnown(to) && kAllowed[static_cast<uint32_t>(from)][static_cast<uint32_t>(to)])
        return;
    AVU_LOG(Error, Job, "Illegal transition from " << getJobStateName(from) << " to " << getJobStateName(to));
    AVU_ASSERT(false, "Illegal job state transition");
}

void Job::setState(JobState state)
{
    validateTransition(m_state, state);
    AVU_LOG(Debug, Job, "Transitioning to " << getJobStateName(state) << ": " << toString());
    m_state = state;
}

String Step::toString() const
{
    StringStream stream;
    stream << "\n>>>> Current step [BEGIN] <<<<\n";
    stream << "\n---- Description [BEGIN] ----\n" << description << "\n---- Description [END] ----\n";
    stream << "\n---- Duration [BEGIN] ----\n"
           << (ClockSteady::getTimeMs() - timeStampMs) << "\n---- Duration [END] ----\n";
    stream << "\n---- Execution Count [BEGIN] ----\n" << callCount << "\n---- Execution Count [END] ----\n";
    stream << "\n>>>> Current step [END] <<<<\n";
    return stream.getString();
}

StepSequenceJob::StepSequenceJob(const String& description) : Job(description)
{
    m_step.timeStampMs = ClockSteady::getTimeMs();
}

void StepSequenceJob::setStep(std::function<void()> routine, const String& description)
{
    m_step.routine = std::move(routine);
    m_step.callCount = 0;
    m_step.timeStampMs = ClockSteady::getTimeMs();
    m_step.description = description;
}

void StepSequenceJob::executeStep()
{
    if (getExecutionCount() == 0)
        print();
    do
    {
        beforeStep();
        if (getState() == JobState::Running)
        {
            const uint64_t started = ClockSteady::getTimeMs();
            const String description = m_step.description;
            ++m_step.callCount;
            // The routine may replace the step: run a copy so that the callable outlives the call.
            std::function<void()> routine = m_step.routine;
            if (routine)
                routine();
            else
            {
                // Without a routine the job could never leave Running: end it.
                AVU_ASSERT(false, "Job step without routine: " << description);
                setState(JobState::Complete);
            }
            const uint64_t elapsed = ClockSteady::getTimeMs() - started;
            if (elapsed > kToleratedStepMs)
            {
                char text[512];
                std::snprintf(text, sizeof text,
                              "A job step took longer than tolerate value (%llu ms.). %s took %llu ms.",
                              static_cast<unsigned long long>(kToleratedStepMs), description.getUtf8(),
                              static_cast<unsigned long long>(elapsed));
                AVU_LOG(Warning, Job, text);
            }
        }
        print();
    } while (getState() == JobState::Running);
}

} // namespace avuservices
