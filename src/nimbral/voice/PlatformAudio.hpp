#pragma once

// The voice chat over the platform's voice devices: the audio system that follows the output
// endpoints, the microphone device that gains, converts, resamples and gates what it captures
// into a ring the voice thread reads, and the speaker device that queues each source's samples on
// a voice of its own at the source's gain. The factory that makes them for device texts other
// than the test ones.

#include "nimbral/voice/AudioCapture.hpp"
#include "nimbral/voice/AudioPlayback.hpp"
#include "nimbral/voice/VoiceActivityDetector.hpp"
#include "nimbral/voice/VoiceEngineFactoryBase.hpp"
#include "nimbral/voice/VoiceRing.hpp"
#include "vorn/memory/TypedPool.hpp"

#include <atomic>
#include <mutex>
#include <string>

struct SpeexResamplerState_;

namespace Platform::Voice
{
class CaptureStream;
class PlaybackStream;
class PlaybackVoice;
} // namespace Platform::Voice

namespace nimbral::sonvel::voice
{
class AudioCommon_Platform : public AudioCommon
{
public:
    ~AudioCommon_Platform() override;

    U32 GetVoicePacketSize() const noexcept override { return kVoicePacketBytes; }
    U32 GetBytesPerSample() const noexcept override { return 2; }
    // Whether the output endpoint is plugged in; an unknown one counts as present.
    bool IsHeadSetPresent(const char* endpointId) const noexcept;

protected:
    EResult OnInit(const AudioParams& params) noexcept override;
    EResult OnStartup() noexcept override { return EResult(EResult::Ok); }
    EResult OnUpdate() noexcept override { return EResult(EResult::Ok); }
    EResult OnShutdown() noexcept override { return EResult(EResult::Ok); }
    EResult OnFree() noexcept override;

private:
    static void OnNotice(void* context, const char* id, bool present);
    int mListener = 0;
};

class AudioCapture_Platform : public AudioCapture
{
public:
    static constexpr U32 MIC_SAMPLES = 1600;

    AudioCapture_Platform(AudioCommon* common, U8 controllerIndex, const char* deviceName,
                          const MillisecondClock& clock) noexcept;
    ~AudioCapture_Platform() override;

    bool IsInitialised() const noexcept override { return mStream != nullptr; }
    U32 ReadSamples(S16* destination, U32 maximum) noexcept override;
    // Level 0 to 10: 5 leaves the samples as they are, 0 silences, 10 doubles.
    bool SetGain(U8 level) noexcept override;
    bool IsTalking() const noexcept override;
    bool HasSamples() const noexcept override { return mRing.GetFill() != 0; }

    const std::string& GetDeviceInUse() const noexcept { return mDeviceInUse; }
    float GetGain() const noexcept { return mGain; }
    U8 GetGainLevel() const noexcept { return mGainLevel; }

protected:
    EResult OnInit(const AudioParams& params) noexcept override;
    EResult OnStartup() noexcept override;
    EResult OnShutdown() noexcept override;
    EResult OnFree() noexcept override;

private:
    static void OnBuffer(void* context, const U8* data, size_t bytes);
    void Process(const U8* data, size_t bytes) noexcept;
    void Release() noexcept;

    AudioCommon* mCommon;
    U8 mControllerIndex;
    std::string mRequestedName;
    std::string mDeviceInUse;
    Platform::Voice::CaptureStream* mStream = nullptr;
    bool mRunning = false;
    bool mStopped = false;
    mutable std::mutex mCaptureLock;
    S16 mMicBuffer[MIC_SAMPLES] = {};
    S16 mInput[MIC_SAMPLES] = {};
    U8 mGainLevel = 5;
    float mGain = 1.0f;
    SpeexResamplerState_* mResampler = nullptr;
    U32 mResamplerRate = 0;
    VoiceSampleRing mRing;
    VoiceActivityDetector mDetector;
    bool mTalking = false;
};

class AudioPlayback_Platform : public AudioPlayback
{
public:
    static constexpr U32 READ_SAMPLES = 1600;
    static constexpr U32 MAX_BUFFERS_IN_USE = 64;
    static constexpr U32 POOL_GROWTH = 20;
    static constexpr U32 POOL_WARNING = 128;

    AudioPlayback_Platform(AudioCommon* common, U8 controllerIndex, const char* deviceName) noexcept;
    ~AudioPlayback_Platform() override;

    bool IsDevicePresent() const noexcept override { return mPresent.load(); }
    void SetDevicePresent(bool present) noexcept override { mPresent.store(present); }
    const char* GetOutputEndpointId() const noexcept override { return mEndpointId.c_str(); }
    // Level 0 to 80: 5 plays at 1.0, below it level / 5, above it up to 80.0.
    void SetPlaybackVolume(U8 level) noexcept override;

    Platform::Voice::PlaybackStream* GetStream() const noexcept { return mStream; }
    U32 GetBuffersInUse() const noexcept { return mInUse.load(); }

protected:
    EResult OnInit(const AudioParams& params) noexcept override;
    EResult OnStartup() noexcept override { return EResult(EResult::Ok); }
    EResult OnShutdown() noexcept override { return EResult(EResult::Ok); }
    EResult OnFree() noexcept override;
    EResult OnUpdate() noexcept override;
    Playable* CreatePlayable(AudioDevice* source) noexcept override;
    void DestroyPlayable(Playable* playable) noexcept override;

private:
    struct Buffer
    {
        S16 samples[2 * READ_SAMPLES];
    };
    struct VoicePlayable : Playable
    {
        VoicePlayable(AudioDevice* source, Platform::Voice::PlaybackVoice* voice) noexcept
            : Playable(source), voice(voice)
        {
        }
        Platform::Voice::PlaybackVoice* voice;
    };
    static void OnBufferEnd(void* owner, void* buffer);
    void Close() noexcept;

    AudioCommon* mCommon;
    U8 mControllerIndex;
    std::string mRequestedName;
    std::string mEndpointId;
    std::atomic<bool> mPresent{false};
    Platform::Voice::PlaybackStream* mStream = nullptr;
    Vorn::TypedPool<Buffer> mPool;
    std::atomic<U32> mInUse{0};
    S16 mScratch[READ_SAMPLES] = {};
};

// Makes the platform's microphone and speaker devices for the chatters' device names.
class PlatformVoiceFactory : public VoiceEngineFactoryBase
{
public:
    using VoiceEngineFactoryBase::VoiceEngineFactoryBase;

protected:
    AudioCapture* CreateCaptureDevice(U32 index, const char* name) noexcept override;
    AudioPlayback* CreatePlaybackDevice(U32 index, const char* name) noexcept override;
};
} // namespace nimbral::sonvel::voice
