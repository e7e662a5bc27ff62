#include "engine/app/tFrameRateCounter.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
f32 gSeconds = 0.0f;
Time::tStamp fClock()
{
    return Time::fAddSeconds(Time::tStamp(1) << 32, gSeconds);
}

tFrameRateCounter fCounterAt(f32 seconds)
{
    gSeconds = seconds;
    return tFrameRateCounter(1.0f, &fClock);
}

void fTickAt(tFrameRateCounter& counter, f32 seconds)
{
    gSeconds = seconds;
    counter.fTick();
}

TEST(FrameRateCounter, FirstPeriodEndsAtTheFirstTickAtOrAfterItsLength)
{
    tFrameRateCounter counter = fCounterAt(0.0f);
    fTickAt(counter, 0.25f);
    fTickAt(counter, 0.5f);
    fTickAt(counter, 0.999f);
    EXPECT_EQ(counter.mFramesPerSecond, 0.0f) << "nothing before the period ends";
    EXPECT_EQ(counter.mAverageWorkMs, 0.0f);
    fTickAt(counter, 1.125f);
    EXPECT_FLOAT_EQ(counter.mFramesPerSecond, 4.0f) << "the tick that ends the period counts";
    EXPECT_EQ(counter.fFrameCount(), 0u);
    EXPECT_NEAR(counter.fPeriodElapsed(), 0.125f, 1e-4f) << "the overshoot starts the next period";
    // So the next period ends at 2.0 s, not at 2.125 s.
    fTickAt(counter, 1.99f);
    EXPECT_EQ(counter.fFrameCount(), 1u);
    fTickAt(counter, 2.01f);
    EXPECT_FLOAT_EQ(counter.mFramesPerSecond, 2.0f);
}

TEST(FrameRateCounter, LongTickCarriesTheRemainderOfThePeriod)
{
    tFrameRateCounter counter = fCounterAt(0.0f);
    fTickAt(counter, 0.5f);
    fTickAt(counter, 2.5f);
    EXPECT_FLOAT_EQ(counter.mFramesPerSecond, 2.0f) << "frames of the whole stretch over the 1 s period";
    EXPECT_NEAR(counter.fPeriodElapsed(), 0.5f, 1e-4f);
    fTickAt(counter, 2.9f);
    EXPECT_EQ(counter.fFrameCount(), 1u) << "the period that started at 2.0 s has not ended";
    fTickAt(counter, 3.0f);
    EXPECT_FLOAT_EQ(counter.mFramesPerSecond, 2.0f);
}

TEST(FrameRateCounter, WorkTimeCountsOnlyFromEachResumeToTheNextTick)
{
    tFrameRateCounter counter = fCounterAt(0.0f);
    // Frames at 0.5 and 1.0 s; the measured work starts 0.1 s before each.
    for (const f32 frame : {0.5f, 1.0f})
    {
        gSeconds = frame - 0.1f;
        counter.fResumeWork();
        fTickAt(counter, frame);
    }
    EXPECT_FLOAT_EQ(counter.mFramesPerSecond, 2.0f);
    EXPECT_NEAR(counter.mAverageWorkMs, 100.0f, 0.05f) << "0.2 s of work over two frames";
}
} // namespace
} // namespace Ekr
