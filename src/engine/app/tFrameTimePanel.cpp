#include "engine/app/tFrameTimePanel.hpp"

#include "engine/base/text/tFixedString.hpp"

namespace Ekr
{
tFrameTimePanel::tFrameTimePanel(tFrameRateCounter::tStampSource now) : mCounter(1.0f, now) {}

const std::string& tFrameTimePanel::fUpdate(f32 renderCpuSeconds, f32 waitForGpuSeconds)
{
    mCounter.fTick();
    tFixedStringN<512> text;
    const auto number = [&text](f32 value) { text.fAppendFixed({value, '.', 2}); };
    text.fAppend("BUILD: PLAYTEST\n");
    text.fAppend("fps ");
    number(mCounter.mFramesPerSecond);
    text.fAppend("\nlogic = ");
    number(mCounter.mAverageWorkMs);
    text.fAppend(" ms\nrender cpu = ");
    number(renderCpuSeconds * 1000.0f);
    text.fAppend(" ms\nwait for gpu = ");
    number(waitForGpuSeconds * 1000.0f);
    text.fAppend(" ms\n");
    mText.assign(text.fView());
    return mText;
}
} // namespace Ekr
