#pragma once

// The voice chat's capture devices: the base whose life cycle the device layer guards, and the
// test device that stands in for a microphone. The factory that makes a device owns it; a device
// is driven by the voice engine's thread.

#include "nimbral/base/Timer.hpp"
#include "nimbral/voice/AudioCommon.hpp"

namespace nimbral::sonvel::voice
{
class AudioCapture : public AudioLifeCycle
{
public:
    AudioCapture() noexcept;

    virtual EResult OnUpdate() noexcept { return EResult(EResult::Ok); }
    // Whether the device has what it captures with.
    virtual bool IsInitialised() const noexcept = 0;
    // Samples delivered into destination (maximum samples of room): 16-bit mono at 8000 Hz.
    virtual U32 ReadSamples(S16* destination, U32 maximum) noexcept = 0;
    virtual bool SetGain(U8 level) noexcept = 0;
    virtual bool IsTalking() const noexcept = 0;
    virtual bool HasSamples() const noexcept = 0;

protected:
    EResult OnStartup() noexcept override { return EResult(EResult::Ok); }
    EResult OnShutdown() noexcept override { return EResult(EResult::Ok); }
};

// The capture device of the test mode: every 80 ms a frame of 40 samples that all carry one value,
// climbing from 25 to 100 and starting again. After a pause it delivers one frame per read until
// it has caught up with the clock, as a microphone's buffer would: at most BACKLOG_FRAMES of them,
// the latest, however long nobody read it (the engine reads it only while its chatter has someone
// to talk to). Each frame delivered carries the next value, so a listener's check counts only what
// the way to it lost.
class AudioCaptureTest : public AudioCapture
{
public:
    static constexpr U32 FRAME = 40;
    static constexpr U32 PERIOD_MS = 80;
    static constexpr U32 BACKLOG_FRAMES = 8;

    explicit AudioCaptureTest(const MillisecondClock& clock) noexcept : mClock(clock) {}

    bool IsInitialised() const noexcept override { return true; }
    U32 ReadSamples(S16* destination, U32 maximum) noexcept override;
    bool SetGain(U8) noexcept override { return true; }
    bool IsTalking() const noexcept override { return true; }
    bool HasSamples() const noexcept override
    {
        return S32(mClock.GetElapsedMilliseconds() - mNextTime) > 0;
    }

protected:
    EResult OnInit(const AudioParams&) noexcept override;
    EResult OnFree() noexcept override { return EResult(EResult::Ok); }

private:
    const MillisecondClock& mClock;
    S16 mFrame[FRAME] = {};
    U16 mPattern = 25;
    U32 mNextTime = 0;
};
} // namespace nimbral::sonvel::voice
