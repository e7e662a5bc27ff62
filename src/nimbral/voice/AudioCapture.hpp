#pragma once

// The voice chat's capture devices: the base that guards each step's hooks so that each runs once,
// and the test device that stands in for a microphone. The factory that makes a device owns it; a
// device is used by one thread at a time, the voice engine's.

#include "nimbral/base/EResult.hpp"
#include "nimbral/base/Timer.hpp"
#include "nimbral/log/Logger.hpp"

namespace nimbral::sonvel::voice
{
// What a capture device is opened with.
struct AudioCaptureParams
{
    U32 sampleRate = 16000;
    U32 channels = 1;
};

// The base of the voice chat's capture devices: Init, Startup, Shutdown and Free guard the
// device's hooks so that each runs once per step whatever the caller repeats; a failing hook
// leaves the flags as they were.
class AudioCapture
{
public:
    virtual ~AudioCapture() = default;

    EResult Init(LogContext* log, const AudioCaptureParams& params) noexcept;
    EResult Startup() noexcept;
    EResult Shutdown() noexcept;
    EResult Free() noexcept;

    virtual bool IsAvailable() const noexcept = 0;
    // Samples delivered into destination (capacity samples of room).
    virtual U32 ReadSamples(S16* destination, U32 capacity) noexcept = 0;
    virtual bool SetGainLevel(U32 level) noexcept = 0;
    virtual bool IsVoiceActive() const noexcept = 0;
    virtual bool IsDataReady() const noexcept = 0;

    bool IsInitialised() const noexcept { return mInitialised; }
    bool IsRunning() const noexcept { return mRunning; }

protected:
    virtual EResult OnInit(const AudioCaptureParams& params) noexcept = 0;
    virtual EResult OnStartup() noexcept = 0;
    virtual EResult OnShutdown() noexcept = 0;
    virtual EResult OnFree() noexcept = 0;

private:
    void Log(S32 level, const char* text) const noexcept;

    LogContext* mLog = nullptr;
    bool mInitialised = false;
    bool mRunning = false;
};

// The capture device that stands in for a microphone: every 80 ms a block of 40 samples holding
// one value that climbs from 25 to 100 and starts again. After a pause it delivers one block per
// read until it has caught up with the clock.
class TestAudioCapture : public AudioCapture
{
public:
    static constexpr U32 BLOCK = 40;
    static constexpr U32 PERIOD_MS = 80;

    explicit TestAudioCapture(const MillisecondClock& clock) noexcept : mClock(clock) {}

    bool IsAvailable() const noexcept override { return true; }
    U32 ReadSamples(S16* destination, U32 capacity) noexcept override;
    bool SetGainLevel(U32) noexcept override { return true; }
    bool IsVoiceActive() const noexcept override { return true; }
    bool IsDataReady() const noexcept override
    {
        return S32(mClock.GetElapsedMilliseconds() - mNextBlock) > 0;
    }

protected:
    EResult OnInit(const AudioCaptureParams&) noexcept override;
    EResult OnStartup() noexcept override { return EResult(EResult::Ok); }
    EResult OnShutdown() noexcept override { return EResult(EResult::Ok); }
    EResult OnFree() noexcept override { return EResult(EResult::Ok); }

private:
    const MillisecondClock& mClock;
    S16 mBlock[BLOCK] = {};
    S16 mRamp = 25;
    U32 mNextBlock = 0;
};
} // namespace nimbral::sonvel::voice
