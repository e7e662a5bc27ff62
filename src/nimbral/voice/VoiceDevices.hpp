#pragma once

// The chatters' voice devices. A remote device takes a remote chatter's voice packets, puts their
// frames back in order through its decoder and decodes one frame per voice-thread pass for the
// listeners' playback; a local device joins a local chatter's capture, playback and encoder and
// turns captured samples into voice packets, optionally looping them back to its own playback.
// Both run on the voice thread; they use their capture, playback and codec but do not own them.

#include "nimbral/voice/AudioCapture.hpp"
#include "nimbral/voice/AudioCodec.hpp"
#include "nimbral/voice/AudioPlayback.hpp"

namespace nimbral::sonvel::voice
{
// What a device's counters are flushed into.
class VoiceCounterSink
{
public:
    virtual ~VoiceCounterSink() = default;
    virtual void Add(const char* group, const char* name, U32 id, U32 value) noexcept = 0;
};

// Two named accumulators of a device, group "VoiceEngine", with the chatter's id.
class VoiceDeviceCounters
{
public:
    VoiceDeviceCounters(const char* first, const char* second) noexcept : mNames{first, second} {}
    void Enable(bool enable) noexcept;
    void Add(U32 which, U32 value) noexcept { mValues[which] += value; }
    U32 Get(U32 which) const noexcept { return mValues[which]; }
    const char* GetName(U32 which) const noexcept { return mNames[which]; }
    // Logs each value while the device is started, hands both to the sink and zeroes them.
    void Flush(LogContext* log, bool started, U32 id, VoiceCounterSink& sink) noexcept;

private:
    const char* mNames[2];
    U32 mValues[2] = {};
    bool mEnabled = false;
};

class RemoteAudioDevice : public AudioDevice
{
public:
    static constexpr U32 DECODE_BYTES = 3200;

    RemoteAudioDevice(AudioCommon* common, U32 chatterRefId, AudioDecode* decoder) noexcept;

    // One or more whole voice packets; false when the buffer was dropped.
    bool ReceivePacket(const U8* buffer, U32 size) noexcept;
    // Decodes at most one frame for this pass.
    void UpdateDecode() noexcept;
    U32 GetSamples(S16* destination, U32 capacity) noexcept override;
    // Once five arrivals in a row have each come within 50 ms of the one before, until 500 ms
    // after the last.
    bool IsTalking() const noexcept override;
    void EnableCounters(bool enable) noexcept override { mCounters.Enable(enable); }
    void FlushCounters(VoiceCounterSink& sink) noexcept;
    const VoiceDeviceCounters& GetCounters() const noexcept { return mCounters; }

protected:
    EResult OnInit(const AudioParams& params) noexcept override;
    EResult OnStartup() noexcept override { return EResult(EResult::Ok); }
    EResult OnShutdown() noexcept override { return EResult(EResult::Ok); }
    EResult OnFree() noexcept override;

private:
    U32 Now() const noexcept;
    U32 BytesPerSample() const noexcept;

    AudioDecode* mDecoder;
    U32 mLastArrival = 0;
    U32 mArrivalRun = 0;
    U32 mDecoded = 0;
    S16 mDecodeBuffer[DECODE_BYTES / 2] = {};
    VoiceDeviceCounters mCounters{"RemotePlaybackSamples", "RemoteDecodedBytes"};
};

enum class LoopbackType : U32
{
    None = 0,
    Raw = 1,
    Codec = 2,
};

class LocalAudioDevice : public AudioDevice
{
public:
    static constexpr U32 CAPTURE_BYTES = 3200;

    LocalAudioDevice(AudioCommon* common, U32 chatterRefId, U8 controllerIndex, AudioCapture* capture,
                     AudioPlayback* playback, AudioEncode* encoder) noexcept;
    ~LocalAudioDevice() override;

    void SetLoopbackType(LoopbackType type) noexcept { mLoopbackType = type; }
    LoopbackType GetLoopbackType() const noexcept { return mLoopbackType; }
    // The decoder of a Codec loopback; the factory's.
    void SetLoopbackDecoder(AudioDecode* decoder) noexcept { mLoopbackDecoder = decoder; }
    RemoteAudioDevice* GetLoopbackDevice() const noexcept { return mLoopbackDevice; }

    // Reads the capture and encodes it; the samples read.
    U32 UpdateCapture() noexcept;
    // Queued frames as voice packets (controller index, sequence id, frame) into buffer; the bytes
    // written. Frames that do not fit wait for the next pass.
    U32 GetPackets(U8* buffer, U32 capacity) noexcept;
    U32 GetSamples(S16* destination, U32 capacity) noexcept override;
    bool IsTalking() const noexcept override;
    void EnableCounters(bool enable) noexcept override { mCounters.Enable(enable); }
    void FlushCounters(VoiceCounterSink& sink) noexcept;
    const VoiceDeviceCounters& GetCounters() const noexcept { return mCounters; }
    U8 GetControllerIndex() const noexcept { return mControllerIndex; }
    AudioCapture* GetCapture() const noexcept { return mCapture; }
    AudioPlayback* GetPlayback() const noexcept { return mPlayback; }

protected:
    EResult OnInit(const AudioParams& params) noexcept override;
    EResult OnStartup() noexcept override;
    EResult OnShutdown() noexcept override;
    EResult OnFree() noexcept override;

private:
    U32 BytesPerSample() const noexcept;
    void DestroyLoopbackDevice() noexcept;

    AudioPlayback* mPlayback;
    AudioCapture* mCapture;
    AudioEncode* mEncoder;
    U8 mControllerIndex;
    U32 mSamplesCaptured = 0;
    S16 mCaptureBuffer[CAPTURE_BYTES / 2] = {};
    U32 mLoopbackCount = 0;
    S16 mLoopbackBuffer[CAPTURE_BYTES / 2] = {};
    LoopbackType mLoopbackType = LoopbackType::None;
    AudioDecode* mLoopbackDecoder = nullptr;
    RemoteAudioDevice* mLoopbackDevice = nullptr;
    U8 mSequenceId = 0;
    VoiceDeviceCounters mCounters{"LocalCapturedSamples", "LocalEncodedBytes"};
};
} // namespace nimbral::sonvel::voice
