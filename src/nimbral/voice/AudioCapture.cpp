#include "nimbral/voice/AudioCapture.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/log/LogChannels.hpp"

#include <cstring>

namespace nimbral::sonvel::voice
{
void AudioCapture::Log(S32 level, const char* text) const noexcept
{
    WriteLogLine(mLog, LogChannel(LOG_VOICE), level, [text](Vorn::String& line) { line << text; });
}

EResult AudioCapture::Init(LogContext* log, const AudioCaptureParams& params) noexcept
{
    if (mInitialised)
        return EResult(EResult::Ok);
    mLog = log;
    Log(LOG_TRACE, "AudioCapture::Init()");
    const EResult result = OnInit(params);
    if (result.HasFailed())
        return result;
    mInitialised = true;
    return result;
}

EResult AudioCapture::Startup() noexcept
{
    if (mRunning)
        return EResult(EResult::Ok);
    Log(LOG_INFO, "AudioCapture::Startup()");
    const EResult result = OnStartup();
    if (result.HasFailed())
        return result;
    Log(LOG_INFO, "AudioCapture::Startup() running");
    mRunning = true;
    return result;
}

EResult AudioCapture::Shutdown() noexcept
{
    if (!mRunning)
        return EResult(EResult::Ok);
    mRunning = false;
    Log(LOG_TRACE, "AudioCapture::Shutdown()");
    return OnShutdown();
}

EResult AudioCapture::Free() noexcept
{
    if (!mInitialised)
        return EResult(EResult::Ok);
    mInitialised = false;
    Log(LOG_TRACE, "AudioCapture::Free()");
    const EResult result = OnFree();
    if (!result.HasFailed())
        mLog = nullptr;
    return result;
}

EResult TestAudioCapture::OnInit(const AudioCaptureParams&) noexcept
{
    mNextBlock = mClock.GetElapsedMilliseconds() + PERIOD_MS;
    return EResult(EResult::Ok);
}

U32 TestAudioCapture::ReadSamples(S16* destination, U32 capacity) noexcept
{
    if (!IsDataReady())
        return 0;
    mNextBlock += PERIOD_MS;
    for (S16& sample : mBlock)
        sample = mRamp;
    if (++mRamp > 100)
        mRamp = 25;
    if (!destination || capacity < BLOCK)
        return 0;
    std::memcpy(destination, mBlock, sizeof(mBlock));
    return BLOCK;
}
} // namespace nimbral::sonvel::voice
