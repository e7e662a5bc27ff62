#include "engine/app/tFrameTimePanel.hpp"

#include "engine/base/text/tFixedString.hpp"

#include <cmath>

namespace Ekr
{
tFpsCounter::tFpsCounter(f32 period, tStampSource now) : mNow(now), mPeriod(period)
{
    const Time::tStamp start = mNow();
    mPeriodWatch.mStart = start;
    mLapWatch.mStart = start;
}

f32 tFpsCounter::fRead(tFrameStopwatch& watch) const
{
    if (watch.mRunning != 0)
    {
        watch.mElapsed = Time::fStampDeltaSeconds(watch.mStart, mNow());
    }
    return watch.mElapsed;
}

void tFpsCounter::fOnFrame()
{
    ++mFrameCount;
    mLapMs = fRead(mLapWatch) * 1000.0f;
    const f32 elapsed = fRead(mPeriodWatch);
    if (elapsed >= mPeriod)
    {
        const u32 frames = mFrameCount;
        mFrameCount = 0;
        // Whole frames over the nominal period, not over the time that passed.
        mFps = static_cast<f32>(frames) / mPeriod;
        mLogicMs = mLapMs / static_cast<f32>(frames);
        mLapMs = 0.0f;
        // The time beyond the period counts towards the next one.
        const f32 carried = std::fmod(elapsed, mPeriod);
        mPeriodWatch.mStart = Time::fAddSeconds(mNow(), -carried);
        mPeriodWatch.mElapsed = carried;
    }
}

void tFpsCounter::fResumeLap()
{
    mLapWatch.mStart = Time::fAddSeconds(mNow(), -mLapMs / 1000.0f);
    mLapWatch.mElapsed = mLapMs / 1000.0f;
}

tFrameTimePanel::tFrameTimePanel(tFpsCounter::tStampSource now) : mCounter(1.0f, now) {}

const std::string& tFrameTimePanel::fUpdate(f32 renderCpuSeconds, f32 waitForGpuSeconds)
{
    mCounter.fOnFrame();
    tFixedStringN<512> text;
    const auto number = [&text](f32 value) { text.fAppendFixed({value, '.', 2}); };
    text.fAppend("BUILD: PLAYTEST\n");
    text.fAppend("fps ");
    number(mCounter.fFps());
    text.fAppend("\nlogic = ");
    number(mCounter.fLogicMs());
    text.fAppend(" ms\nrender cpu = ");
    number(renderCpuSeconds * 1000.0f);
    text.fAppend(" ms\nwait for gpu = ");
    number(waitForGpuSeconds * 1000.0f);
    text.fAppend(" ms\n");
    mText.assign(text.fView());
    return mText;
}
} // namespace Ekr
