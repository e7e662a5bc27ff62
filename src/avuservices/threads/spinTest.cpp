/*
 * Runs one step of a polling wait: log progress, sleep, measure the elapsed time, then tell the
 * caller whether to go on. The caller must set beginMs before the first step.
 */
#include "avuservices/threads/spinTest.hpp"

#include "avuservices/chrono/clockSteady.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/platform/threadId.hpp"

namespace avuservices
{

bool SpinTest::test(const char* file, int line, const char* condition)
{
    if (logPeriodMs != 0 && elapsedMs != 0 && elapsedMs % logPeriodMs == 0)
        AVU_LOG(Debug, Async,
                "SpinLocking " << elapsedMs << "/" << timeoutMs << " at <" << file << "," << line << ">");
    sleepMilliseconds(static_cast<uint32_t>(sleepMs));
    updateElapsed();
    // The limit itself still passes: with timeoutMs 100, an elapsed 100 goes on and 101 times out.
    if (timeoutMs == kNoTimeout || elapsedMs <= timeoutMs)
        return true;
    timedOut = true;
    switch (consequence)
    {
        case Assert:
            AVU_LOG(Error, Async,
                    "Timeout occurred waiting to satisfy " << condition << ", at <" << file << ", " << line
                                                           << ">");
            AVU_ASSERT(
                false,
                "Spinlock condition not satisfied: In spin test timeout occured with assert consequence");
            // True keeps the caller waiting, so its loop does not proceed on an unmet condition.
            return true;
        case Return:
            // A limit of 0 is a plain poll, so its expiry is not logged.
            if (timeoutMs != 0)
                AVU_LOG(Debug, Async,
                        "Timeout occurred waiting to satisfy " << condition << ", at <" << file << ", "
                                                               << line << ">");
            return false;
        default:
            AVU_ASSERT(false, "Undefined behavior for timeout consequence");
            return true;
    }
}

void SpinTest::updateElapsed()
{
    const uint64_t now = ClockSteady::getTimeMs();
    // Without this check the unsigned subtraction would wrap: a begin of 500 and a now of 400
    // would give a huge elapsed time and a false time-out.
    if (now < beginMs)
    {
        AVU_LOG(Warning, Async,
                "Time shifting detected. Spin duration set to 0. (spin begin time : "
                    << beginMs << ", current time : " << now << ")");
        elapsedMs = 0;
        return;
    }
    elapsedMs = now - beginMs;
}

uint64_t SpinTest::getRemainingTime()
{
    if (timeoutMs == kNoTimeout)
        return kNoTimeout;
    updateElapsed();
    return elapsedMs < timeoutMs ? timeoutMs - elapsedMs : 0;
}

} // namespace avuservices
