#pragma once

// The frame-time panel at the top of the statistics overlay: the build kind, frames per second
// and the average logic time of the last whole second, and the screen's render and GPU-wait
// times of the frame, as text for the development font.

#include "engine/base/core/Time.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/gfx/canvas/tCanvas.hpp"

#include <string>

namespace Ekr
{
// A stopwatch over the high-resolution counter, brought up to date when read.
struct tFrameStopwatch
{
    Time::tStamp mStart = 0;
    f32 mElapsed = 0.0f;
    u32 mRunning = 1;
};

// Frames per second over periods of a fixed length, and the logic time of the frames: the time
// from the end of one render step to the start of the next.
class tFpsCounter
{
public:
    using tStampSource = Time::tStamp (*)();

    explicit tFpsCounter(f32 period = 1.0f, tStampSource now = &Time::fGetStamp);

    // Once per rendered frame, at the start of its render step.
    void fOnFrame();
    // When a frame's render step ends: the logic stopwatch goes on from the time it holds.
    void fResumeLap();

    f32 fFps() const noexcept { return mFps; }
    f32 fLogicMs() const noexcept { return mLogicMs; }
    u32 fFrameCount() const noexcept { return mFrameCount; }

private:
    f32 fRead(tFrameStopwatch& watch) const;

    tStampSource mNow;
    f32 mPeriod;
    u32 mFrameCount = 0;
    f32 mFps = 0.0f;
    f32 mLogicMs = 0.0f;
    f32 mLapMs = 0.0f;
    tFrameStopwatch mPeriodWatch;
    tFrameStopwatch mLapWatch;
};

class tFrameTimePanel
{
public:
    static constexpr f32 cWrapWidth = 400.0f;

    explicit tFrameTimePanel(tFpsCounter::tStampSource now = &Time::fGetStamp);

    // Counts the frame and builds the text from the screen's render-cpu and wait-for-gpu
    // seconds of the frame.
    const std::string& fUpdate(f32 renderCpuSeconds, f32 waitForGpuSeconds);
    // Sets the text on the panel's canvas text and returns its height in pixels.
    f32 fHeight(Gui::tText& text) const { return text.fSetText(mText, cWrapWidth); }
    void fDraw(Gui::tText& text, f32 x, f32 y) const { text.fSetPosition(Math::tVec3f(x, y, 0.0f)); }
    // At the end of every render step.
    void fEndFrame() { mCounter.fResumeLap(); }

    const std::string& fText() const noexcept { return mText; }
    const tFpsCounter& fCounter() const noexcept { return mCounter; }

private:
    tFpsCounter mCounter;
    std::string mText;
};
} // namespace Ekr
