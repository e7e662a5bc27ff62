/*
 * Runs the life cycle that audio objects share and keeps the audio system's device slots. A life
 * cycle call checks its flag, logs the step and then calls the derived class's hook; when the flag
 * shows the work is already done it answers Ok without the hook. The slots hold borrowed pointers
 * under one lock: unregistering empties a slot and deletes nothing.
 */
#include "nimbral/voice/AudioCommon.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/voice/AudioPlayback.hpp"

#include <cstring>

namespace nimbral::sonvel::voice
{
void AudioLifeCycle::Log(S32 level, const char* text) const noexcept
{
    WriteLogLine(mLog, LogChannel(LOG_VOICE), level, [text](Vorn::String& line) { line << text; });
}

namespace
{
void LogStep(LogContext* log, S32 level, const char* name, const char* step) noexcept
{
    WriteLogLine(log, LogChannel(LOG_VOICE), level, [name, step](Vorn::String& line) { line << name << step; });
}
} // namespace

EResult AudioLifeCycle::Init(LogContext* log, const AudioParams& params) noexcept
{
    // A repeated Init answers Ok but ignores its arguments, so the first logger and parameters
    // stay in use.
    if (mInitialised)
        return EResult(EResult::Ok);
    // Kept even when the hook fails.
    mLog = log;
    LogStep(mLog, LOG_TRACE, mRules.name, "::Init()");
    const EResult result = OnInit(params);
    if (!result.HasFailed())
        mInitialised = true;
    return result;
}

EResult AudioLifeCycle::Startup() noexcept
{
    if (mStarted)
        return EResult(EResult::Ok);
    if (mRules.startupNeedsInit && !mInitialised)
        return EResult(EResult::Failed);
    LogStep(mLog, mRules.startupLevel, mRules.name, "::Startup()");
    const EResult result = OnStartup();
    // mStarted is still false here, so a failed Startup can be tried again.
    if (result.HasFailed())
        return result;
    if (mRules.startupLogsRunning)
        LogStep(mLog, mRules.startupLevel, mRules.name, "::Startup() running");
    mStarted = true;
    return result;
}

EResult AudioLifeCycle::Shutdown() noexcept
{
    if (!mStarted)
        return EResult(EResult::Ok);
    // Cleared first, so the object counts as stopped even when the hook fails, and a second
    // Shutdown does not run the hook again.
    mStarted = false;
    LogStep(mLog, LOG_TRACE, mRules.name, "::Shutdown()");
    return OnShutdown();
}

EResult AudioLifeCycle::Free() noexcept
{
    if (!mInitialised)
        return EResult(EResult::Ok);
    mInitialised = false;
    // Has to come before mLog is cleared: AudioPlayback destroys its playables here, and the test
    // device logs a summary for each.
    BeforeFree();
    LogStep(mLog, LOG_TRACE, mRules.name, "::Free()");
    const EResult result = OnFree();
    // Without the rule, a failed hook leaves the logger in place, although the object no longer
    // counts as initialised.
    if (!result.HasFailed() || mRules.freeAlwaysClearsLog)
        mLog = nullptr;
    return result;
}

namespace
{
// The life cycle keeps a reference to its rules, not a copy, so these tables must outlive the
// objects that use them. This one makes Startup before Init fail; the device table lets it run.
const AudioLifeCycle::Rules kCommonRules = {"AudioCommon", LOG_TRACE, false, true, false};
const AudioLifeCycle::Rules kDeviceRules = {"AudioDevice", LOG_TRACE, false, false, true};
} // namespace

AudioCommon::AudioCommon() noexcept : AudioLifeCycle(kCommonRules) {}

bool AudioCommon::RegisterCaptureDevice(S32 controllerIndex, AudioCapture* device) noexcept
{
    // The index is signed, so -1 is refused here before it can reach the array; 0 to 3 pass.
    if (controllerIndex < 0 || controllerIndex >= S32(SLOTS))
        return false;
    std::lock_guard lock(mSlotsLock);
    // Replaces whatever the slot held; the earlier device is neither told nor freed.
    mCapture[controllerIndex] = device;
    return true;
}

bool AudioCommon::UnregisterCaptureDevice(S32 controllerIndex, AudioCapture*) noexcept
{
    if (controllerIndex < 0 || controllerIndex >= S32(SLOTS))
        return false;
    std::lock_guard lock(mSlotsLock);
    // The index alone picks the slot; the device argument is not compared with what is registered
    // there.
    mCapture[controllerIndex] = nullptr;
    return true;
}

bool AudioCommon::RegisterPlaybackDevice(S32 controllerIndex, AudioPlayback* device) noexcept
{
    if (controllerIndex < 0 || controllerIndex >= S32(SLOTS))
        return false;
    std::lock_guard lock(mSlotsLock);
    mPlayback[controllerIndex] = device;
    return true;
}

bool AudioCommon::UnregisterPlaybackDevice(S32 controllerIndex, AudioPlayback*) noexcept
{
    if (controllerIndex < 0 || controllerIndex >= S32(SLOTS))
        return false;
    std::lock_guard lock(mSlotsLock);
    mPlayback[controllerIndex] = nullptr;
    return true;
}

AudioCapture* AudioCommon::GetCaptureDevice(U32 controllerIndex) const noexcept
{
    std::lock_guard lock(mSlotsLock);
    // The index is unsigned here, so a negative number converted by the caller becomes a huge one
    // and answers null.
    return controllerIndex < SLOTS ? mCapture[controllerIndex] : nullptr;
}

AudioPlayback* AudioCommon::GetPlaybackDevice(U32 controllerIndex) const noexcept
{
    std::lock_guard lock(mSlotsLock);
    return controllerIndex < SLOTS ? mPlayback[controllerIndex] : nullptr;
}

EResult AudioCommon::Update() noexcept
{
    if (!HasInitialised() || !HasStarted())
        return EResult(EResult::Failed);
    return OnUpdate();
}

void AudioCommon::OnEndpointStateChanged(const char* endpointId, bool active) noexcept
{
    Log(LOG_INFO, "AudioCommon::OnDeviceStateChanged");
    if (!endpointId || !*endpointId)
        return;
    // Held through SetDevicePresent, so the device cannot be unregistered halfway. The mutex is
    // not recursive: SetDevicePresent must not call back into the registration or lookup methods.
    std::lock_guard lock(mSlotsLock);
    for (AudioPlayback* device : mPlayback)
        if (device && std::strcmp(device->GetOutputEndpointId(), endpointId) == 0)
        {
            device->SetDevicePresent(active);
            return;
        }
}

AudioDevice::AudioDevice(AudioCommon* common, U32 chatterRefId, bool isLocal) noexcept
    : AudioLifeCycle(kDeviceRules), mChatterRefId(chatterRefId), mIsLocal(isLocal), mCommon(common)
{
}
} // namespace nimbral::sonvel::voice
