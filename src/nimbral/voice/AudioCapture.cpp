#include "nimbral/voice/AudioCapture.hpp"

#include <cstring>

namespace nimbral::sonvel::voice
{
namespace
{
const AudioLifeCycle::Rules kCaptureRules = {"AudioCapture", LOG_INFO, true, false, false};
} // namespace

AudioCapture::AudioCapture() noexcept : AudioLifeCycle(kCaptureRules) {}

EResult AudioCaptureTest::OnInit(const AudioParams&) noexcept
{
    mNextTime = mClock.GetElapsedMilliseconds() + PERIOD_MS;
    return EResult(EResult::Ok);
}

U32 AudioCaptureTest::ReadSamples(S16* destination, U32 maximum) noexcept
{
    if (!HasSamples())
        return 0;
    // A backlog of seconds, replayed a frame a voice pass, would come four times faster than
    // speech and overrun every listener's reorder buffer.
    const U32 now = mClock.GetElapsedMilliseconds();
    if (now - mNextTime > BACKLOG_FRAMES * PERIOD_MS)
        mNextTime = now - BACKLOG_FRAMES * PERIOD_MS;
    mNextTime += PERIOD_MS;
    for (S16& sample : mFrame)
        sample = S16(mPattern);
    if (++mPattern > 100)
        mPattern = 25;
    if (!destination || maximum < FRAME)
        return 0;
    std::memcpy(destination, mFrame, sizeof(mFrame));
    return FRAME;
}
} // namespace nimbral::sonvel::voice
