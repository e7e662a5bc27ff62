#pragma once

// Frames per second and the average time per frame of one measured piece of work, over periods
// of a fixed length. The owner ticks it once per frame and resumes the work stopwatch when the
// measured work begins; whatever lies between a tick and the next resume is not counted.

#include "engine/base/core/Time.hpp"
#include "engine/base/core/Types.hpp"

namespace Ekr
{
class tFrameRateCounter
{
public:
    using tStampSource = Time::tStamp (*)();

    explicit tFrameRateCounter(f32 period, tStampSource now = &Time::fGetStamp);

    // Counts one frame; at the end of a period sets both results and carries the time that ran
    // over into the next period.
    void fTick();
    // The work stopwatch goes on from the time this period has measured so far.
    void fResumeWork();

    // Frames of the last period divided by the period; 0 before the first period ends.
    f32 mFramesPerSecond = 0.0f;
    // Measured milliseconds of the last period divided by its frames; 0 before the first ends.
    f32 mAverageWorkMs = 0.0f;

    f32 fPeriod() const noexcept { return mPeriod; }
    u32 fFrameCount() const noexcept { return mFrameCount; }
    f32 fPeriodElapsed() const noexcept { return mPeriodElapsed; }

private:
    tStampSource mNow;
    f32 mPeriod;
    u32 mFrameCount = 0;
    f32 mWorkMs = 0.0f;
    Time::tStamp mPeriodStart = 0;
    f32 mPeriodElapsed = 0.0f;
    Time::tStamp mWorkStart = 0;
    f32 mWorkElapsed = 0.0f;
};
} // namespace Ekr
