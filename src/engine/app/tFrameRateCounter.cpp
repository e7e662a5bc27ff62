#include "engine/app/tFrameRateCounter.hpp"

#include <cmath>

namespace Ekr
{
tFrameRateCounter::tFrameRateCounter(f32 period, tStampSource now) : mNow(now), mPeriod(period)
{
    const Time::tStamp start = mNow();
    mPeriodStart = start;
    mWorkStart = start;
}

void tFrameRateCounter::fTick()
{
    ++mFrameCount;
    mWorkElapsed = Time::fStampDeltaSeconds(mWorkStart, mNow());
    mWorkMs = mWorkElapsed * 1000.0f;
    mPeriodElapsed = Time::fStampDeltaSeconds(mPeriodStart, mNow());
    if (mPeriodElapsed >= mPeriod)
    {
        const f32 frames = static_cast<f32>(mFrameCount);
        mFrameCount = 0;
        // Whole frames over the nominal period, not over the time that passed.
        mFramesPerSecond = frames / mPeriod;
        mAverageWorkMs = mWorkMs / frames;
        mWorkMs = 0.0f;
        // The time beyond the period counts towards the next one.
        const f32 carried =
            static_cast<f32>(std::fmod(static_cast<f64>(mPeriodElapsed), static_cast<f64>(mPeriod)));
        mPeriodStart = Time::fAddSeconds(mNow(), -carried);
        mPeriodElapsed = carried;
    }
}

void tFrameRateCounter::fResumeWork()
{
    const f32 seconds = mWorkMs / 1000.0f;
    mWorkStart = Time::fAddSeconds(mNow(), -seconds);
    mWorkElapsed = seconds;
}
} // namespace Ekr
