#pragma once

// The frame-time panel at the top of the statistics overlay: the build kind, frames per second
// and the average logic time of the last whole second, and the screen's render and GPU-wait
// times of the frame, as text for the development font.

#include "engine/app/tFrameRateCounter.hpp"
#include "engine/base/core/Time.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/ui/canvas/tText.hpp"

#include <string>

namespace Ekr
{
class tFrameTimePanel
{
public:
    static constexpr f32 cWrapWidth = 400.0f;

    explicit tFrameTimePanel(tFrameRateCounter::tStampSource now = &Time::fGetStamp);

    // Counts the frame and builds the text from the screen's render-cpu and wait-for-gpu
    // seconds of the frame.
    const std::string& fUpdate(f32 renderCpuSeconds, f32 waitForGpuSeconds);
    // Sets the text on the panel's canvas text and returns its height in pixels.
    f32 fHeight(Gui::tText& text) const { return text.fSetText(mText, cWrapWidth); }
    void fDraw(Gui::tText& text, f32 x, f32 y) const { text.fSetPosition(Math::tVec3f(x, y, 0.0f)); }
    // At the end of every render step.
    void fEndFrame() { mCounter.fResumeWork(); }

    const std::string& fText() const noexcept { return mText; }
    const tFrameRateCounter& fCounter() const noexcept { return mCounter; }

private:
    // The logic time of a frame runs from the end of one render step to the start of the next.
    tFrameRateCounter mCounter;
    std::string mText;
};
} // namespace Ekr
