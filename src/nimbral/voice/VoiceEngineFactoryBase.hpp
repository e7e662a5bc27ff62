#pragma once

// Makes the chatters' voice devices and owns them with their capture, playback and codec: one
// local device per controller index 0 to 3 and one remote device per remote chatter. Used by the
// voice engine on its thread; the clock it passes to the test devices is the engine's.

#include "nimbral/voice/VoiceDevices.hpp"
#include "vorn/containers/Vector.hpp"

namespace nimbral::sonvel::voice
{
// A chatter's device texts: the capture and playback device names, and the device text whose
// suffixes choose the test devices ("Test" at the end) and the loopbacks (".LoopbackRaw",
// ".LoopbackCodec").
struct VoiceDeviceTexts
{
    const char* capture = "Default";
    const char* playback = "Default";
    const char* device = "";
};

class VoiceEngineFactoryBase
{
public:
    static constexpr U32 DEVICE_COUNT = AudioCommon::SLOTS;

    VoiceEngineFactoryBase(LogContext* log, const MillisecondClock& clock, AudioCommon* common) noexcept
        : mLog(log), mClock(clock), mCommon(common)
    {
    }
    virtual ~VoiceEngineFactoryBase();
    VoiceEngineFactoryBase(const VoiceEngineFactoryBase&) = delete;
    VoiceEngineFactoryBase& operator=(const VoiceEngineFactoryBase&) = delete;

    // The slot's new device, not yet initialised; null for an index of 4 or more, a slot in use, a
    // chatter that has a device, or a platform that cannot make the parts.
    LocalAudioDevice* AcquireLocalAudioDevice(U32 index, U32 chatterRefId, const VoiceDeviceTexts& texts) noexcept;
    RemoteAudioDevice* AcquireRemoteAudioDevice(U32 chatterRefId, const char* deviceText) noexcept;
    // Shuts the device down, frees it and deletes it with its parts; Failed for none.
    EResult ReleaseLocalAudioDevice(U32 index) noexcept;
    EResult ReleaseRemoteAudioDevice(U32 chatterRefId) noexcept;

    LocalAudioDevice* GetLocalAudioDevice(U32 index) const noexcept
    {
        return index < DEVICE_COUNT ? mLocal[index].device : nullptr;
    }
    RemoteAudioDevice* GetRemoteAudioDevice(U32 chatterRefId) const noexcept;

protected:
    AudioCommon* GetAudioCommon() const noexcept { return mCommon; }
    const MillisecondClock& GetClock() const noexcept { return mClock; }
    // The platform's parts (null: none). The codecs default to Speex.
    virtual AudioCapture* CreateCaptureDevice(U32, const char*) noexcept { return nullptr; }
    virtual AudioPlayback* CreatePlaybackDevice(U32, const char*) noexcept { return nullptr; }
    virtual AudioEncode* CreateEncoder() noexcept;
    virtual AudioDecode* CreateDecoder() noexcept;

private:
    struct Local
    {
        LocalAudioDevice* device = nullptr;
        AudioEncode* encoder = nullptr;
        AudioDecode* loopbackDecoder = nullptr;
        AudioCapture* capture = nullptr;
        AudioPlayback* playback = nullptr;
    };
    struct Remote
    {
        RemoteAudioDevice* device;
        AudioDecode* decoder;
    };
    bool HasChatter(U32 chatterRefId) const noexcept;
    static void DeleteParts(Local& local) noexcept;

    LogContext* mLog;
    const MillisecondClock& mClock;
    AudioCommon* mCommon;
    Local mLocal[DEVICE_COUNT];
    Vorn::Vector<Remote> mRemote;
};
} // namespace nimbral::sonvel::voice
