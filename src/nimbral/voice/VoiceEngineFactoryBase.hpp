#pragma once

// Hands out the voice chat's capture devices, one per slot, and owns the devices it made. Used by
// the voice engine on its thread; the clock it passes on is the engine's.

#include "nimbral/voice/AudioCapture.hpp"

namespace nimbral::sonvel::voice
{
// Hands out the voice chat's capture devices, one per slot. The device named "Test" is the test
// device; any other name is the platform's to make (none here).
class VoiceEngineFactoryBase
{
public:
    static constexpr U32 DEVICE_COUNT = 4;

    VoiceEngineFactoryBase(LogContext* log, const MillisecondClock& clock) noexcept : mLog(log), mClock(clock)
    {
    }
    virtual ~VoiceEngineFactoryBase();
    VoiceEngineFactoryBase(const VoiceEngineFactoryBase&) = delete;
    VoiceEngineFactoryBase& operator=(const VoiceEngineFactoryBase&) = delete;

    // The slot's new device, owned by the factory until released; null for a slot of 4 or more, a
    // slot in use, or a name no device answers to.
    AudioCapture* AcquireLocalAudioDevice(U32 index, const char* name) noexcept;
    // Shuts the device down, frees it and empties the slot; Failed for an empty or unknown slot.
    EResult ReleaseLocalAudioDevice(U32 index) noexcept;
    AudioCapture* GetLocalAudioDevice(U32 index) const noexcept
    {
        return index < DEVICE_COUNT ? mDevices[index] : nullptr;
    }

protected:
    // The platform's device of that name (null: none).
    virtual AudioCapture* CreateCaptureDevice(const char*) noexcept { return nullptr; }

private:
    LogContext* mLog;
    const MillisecondClock& mClock;
    AudioCapture* mDevices[DEVICE_COUNT] = {};
};
} // namespace nimbral::sonvel::voice
