/*
 * Runs the voice engine's passes on their own thread, paced by a 20 ms grid. Run alternates one
 * pass with one AfterPass call, which turns the clock reading into a wait or an immediate next
 * pass and logs lateness. The timer is local to Run, so its counts need no lock and start afresh
 * with each thread start. Other threads steer the loop through two events, one ending it and one
 * cutting a wait short.
 */
#include "nimbral/voice/VoiceThread.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"

#include <thread>

namespace nimbral::sonvel::voice
{
namespace
{
constexpr const char* RUN = "VoiceEngine::VoiceThread::Run ";
}

void VoicePassTimer::Start(U32 now) noexcept
{
    // Strictly after now, even when now is a grid point: 5 gives 20, and 20 gives 40.
    mNext = (now / PERIOD + 1) * PERIOD;
    mMissed = 0;
    mLastLateness = 0;
    mToReport = 0;
}

S32 VoicePassTimer::AfterPass(U32 now) noexcept
{
    // Comes before this pass is judged, so a recovery is logged one pass after it was noted, even
    // if this pass is late again.
    if (mToReport > 0)
    {
        const U32 count = mToReport;
        WriteLogLine(mLog, LogChannel(LOG_VOICE), LOG_INFO, [count](Vorn::String& line)
                     { line << RUN << "VoiceThread missed " << count << " frames. All frames recovered."; });
        mToReport = 0;
    }
    S32 wait = -1;
    if (mNext >= now)
    {
        if (mMissed > 0)
        {
            mToReport = mMissed;
            mMissed = 0;
        }
        mLastLateness = 0;
        wait = S32(mNext - now);
    }
    else
    {
        const U32 lateness = now - mNext;
        if (lateness > SKIP_AFTER)
        {
            WriteLogLine(mLog, LogChannel(LOG_VOICE), LOG_INFO, [lateness](Vorn::String& line)
                         { line << RUN << "VoiceThread skipped " << lateness / PERIOD << " frames."; });
            mMissed = 0;
            mLastLateness = 0;
            // The step at the end adds a period, making the next point the first one after now:
            // 623 gives 620 here, then 640.
            mNext = (now / PERIOD) * PERIOD;
        }
        else
        {
            // Only growing lateness is logged; a pass no later than the previous one counts as
            // missed, so a long catch-up does not log at each pass.
            if (lateness > mLastLateness)
            {
                const U32 missed = mMissed;
                WriteLogLine(mLog, LogChannel(LOG_VOICE), LOG_INFO, [lateness, missed](Vorn::String& line)
                             {
                                 line << RUN << "VoiceThread busted its frame interval of " << PERIOD
                                      << "ms. Actual is " << lateness + PERIOD << "ms.";
                                 if (missed > 0)
                                     line << " Missed " << missed
                                          << " frames, without fully recovering from previous warning.";
                             });
                mMissed = 0;
            }
            else
                ++mMissed;
            mLastLateness = lateness;
        }
    }
    mNext += PERIOD;
    return wait;
}

VoiceThread::VoiceThread(LogContext* log, const MillisecondClock& clock, Passes& passes) noexcept
    : mLog(log), mClock(clock), mPasses(passes)
{
    SetName("SonvelVoiceEngine");
    SetStopOnDestroy(true);
}

VoiceThread::~VoiceThread()
{
    // Joins while the events still exist; the base destructor runs only after they are gone.
    Stop();
}

bool VoiceThread::StartPasses(S32 priority, U64 affinityMask) noexcept
{
    SetStartParameters(priority, 32768, affinityMask);
    mStop.Reset();
    if (!Vorn::Thread::Start())
    {
        WriteLogLine(mLog, LogChannel(LOG_VOICE), LOG_INFO, [](Vorn::String& line)
                     { line << "VoiceEngine::VoiceThread::Start failed to start thread."; });
        return false;
    }
    mRunning = true;
    return true;
}

void VoiceThread::Stop() noexcept
{
    if (!mRunning)
        return;
    // The stop is set first: a thread woken before it could clear the wake, see no stop and wait
    // again.
    mStop.Set();
    mWake.Set();
    WaitUntilFinished(-1);
    mStop.Reset();
    // A wake left set would cut short the first wait after a restart.
    mWake.Reset();
    mRunning = false;
}

void VoiceThread::Run()
{
    WriteLogLine(mLog, LogChannel(LOG_VOICE), LOG_INFO,
                 [](Vorn::String& line) { line << RUN << "Voice thread is running."; });
    VoicePassTimer timer(mLog);
    timer.Start(mClock.GetElapsedMilliseconds());
    while (!mStop.IsSet())
    {
        mPasses.RunPass();
        const S32 wait = timer.AfterPass(mClock.GetElapsedMilliseconds());
        if (wait >= 0)
        {
            if (mWake.Wait(wait))
                mWake.Reset();
        }
        else
            std::this_thread::yield();
    }
    mPasses.OnThreadEnd();
    WriteLogLine(mLog, LogChannel(LOG_VOICE), LOG_INFO,
                 [](Vorn::String& line) { line << RUN << "Voice thread is stopped."; });
}
} // namespace nimbral::sonvel::voice
