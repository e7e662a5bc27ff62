/*
 * Connects the voice chat to the platform's voice devices and to the Speex resampler. On the
 * capture side the platform hands raw bytes to a static callback, Process turns them into gained
 * 8000 Hz mono, and what passes the voice detector waits in a ring until ReadSamples takes it. On
 * the playback side OnUpdate pulls samples from the sources, copies them into pooled buffers and
 * submits these to one voice per source; OnBufferEnd takes each buffer back. mCaptureLock keeps
 * the running and talking flags consistent with the delivery callback, while playback shares one
 * atomic count of outstanding buffers.
 */
#include "nimbral/voice/PlatformAudio.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "platform/voice/VoiceDevices.hpp"

#include <speex/speex_resampler.h>

#include <algorithm>
#include <cstring>

namespace nimbral::sonvel::voice
{
namespace
{
// The callable receives the line and streams into it, so a caller can mix fixed text with device
// names or counts without joining them first.
template <class Build>
void LogAudio(LogContext* log, S32 level, Build build) noexcept
{
    WriteLogLine(log, LogChannel(LOG_VOICE), level, build);
}

void LogAudioText(LogContext* log, S32 level, const char* text) noexcept
{
    WriteLogLine(log, LogChannel(LOG_VOICE), level, [text](Vorn::String& line) { line << text; });
}

// Whether a device of the name answers the request: "Default" takes the first device; any other
// request takes a device whose whole name it contains.
bool Answers(const std::string& requested, const std::string& name, bool first) noexcept
{
    if (requested == "Default")
        return first;
    // The test for an empty name is needed because find succeeds at position 0 for an empty
    // string, so a nameless device would otherwise answer every request that is not empty.
    return !requested.empty() && !name.empty() && requested.find(name) != std::string::npos;
}

// The top of the 0 to 10 scale that Speex accepts. The resampler test builds its reference with
// the same quality and compares samples exactly, so the two must change together.
constexpr int kResamplerQuality = 10;
} // namespace

// OnFree zeroes mListener, so this removes the listener only when the object dies without having
// been freed. A listener left behind would call OnNotice with a dangling context.
AudioCommon_Platform::~AudioCommon_Platform()
{
    if (mListener)
        Platform::Voice::fRemoveEndpointListener(mListener);
}

EResult AudioCommon_Platform::OnInit(const AudioParams&) noexcept
{
    // Zero stands for no listener. The check keeps a repeated OnInit from registering twice and
    // losing the first handle, which could then not be removed.
    if (!mListener)
    {
        Log(LOG_INFO, "AudioCommon::OnInit RegisterEndpointNotificationCallback");
        mListener = Platform::Voice::fAddEndpointListener(&OnNotice, this);
    }
    return EResult(mListener ? EResult::Ok : EResult::Failed);
}

EResult AudioCommon_Platform::OnFree() noexcept
{
    if (mListener)
    {
        Log(LOG_INFO, "AudioCommon::OnFree UnregisterEndpointNotificationCallback call");
        Platform::Voice::fRemoveEndpointListener(mListener);
        mListener = 0;
    }
    return EResult(EResult::Ok);
}

bool AudioCommon_Platform::IsHeadSetPresent(const char* endpointId) const noexcept
{
    return Platform::Voice::fIsEndpointPresent(endpointId ? endpointId : "");
}

// The platform knows only a plain function and a context pointer. The context is the object that
// OnInit registered, so it must outlive the registration.
void AudioCommon_Platform::OnNotice(void* context, const char* id, bool present)
{
    static_cast<AudioCommon_Platform*>(context)->OnEndpointStateChanged(id, present);
}

AudioCapture_Platform::AudioCapture_Platform(AudioCommon* common, U8 controllerIndex, const char* deviceName,
                                             const MillisecondClock& clock) noexcept
    : mCommon(common), mControllerIndex(controllerIndex), mRequestedName(deviceName ? deviceName : ""),
      mDetector(clock)
{
}

AudioCapture_Platform::~AudioCapture_Platform()
{
    // A device whose Init failed, or that was never freed, lets go of what it made here.
    Release();
}

// The stream goes before the resampler because its callback runs Process, which uses the
// resampler. Both pointers are cleared, so the destructor can call this again after OnFree. The
// remembered rate may go stale without harm: Process tests the resampler pointer before it
// compares rates.
void AudioCapture_Platform::Release() noexcept
{
    if (mStream)
    {
        Platform::Voice::fCloseCapture(mStream);
        mStream = nullptr;
    }
    if (mResampler)
    {
        speex_resampler_destroy(mResampler);
        mResampler = nullptr;
    }
}

// Finding no microphone is not a failure: the result is still Ok, the device is still registered,
// and IsInitialised and the later OnStartup message tell that nothing is open.
EResult AudioCapture_Platform::OnInit(const AudioParams&) noexcept
{
    if (!mStream)
    {
        const std::vector<std::string> names = Platform::Voice::fCaptureDeviceNames();
        for (size_t i = 0; i < names.size(); ++i)
        {
            // The first device that answers ends the search even if it cannot be opened.
            // mDeviceInUse is then left as it was, and no later device is tried.
            if (Answers(mRequestedName, names[i], i == 0))
            {
                mStream = Platform::Voice::fOpenCapture(names[i], &OnBuffer, this);
                if (mStream)
                    mDeviceInUse = names[i];
                break;
            }
            if (mRequestedName == "Default")
                break;
        }
    }
    LogAudio(GetLog(), LOG_INFO, [this](Vorn::String& line)
             {
                 line << "AudioCapture device asked \"" << mRequestedName.c_str() << "\", using \""
                      << mDeviceInUse.c_str() << "\".";
             });
    SetGain(mGainLevel);
    if (mCommon)
        mCommon->RegisterCaptureDevice(mControllerIndex, this);
    return EResult(EResult::Ok);
}

EResult AudioCapture_Platform::OnStartup() noexcept
{
    if (!mStream)
    {
        LogAudioText(GetLog(), LOG_INFO, "VoiceChatRecord: Cannot start, no input device initialized.");
        return EResult(EResult::Ok);
    }
    std::lock_guard lock(mCaptureLock);
    if (mRunning)
    {
        LogAudioText(GetLog(), LOG_INFO, "[VoiceChatRecord] Warning, already running.");
        return EResult(EResult::Ok);
    }
    // Started while the capture lock is held: a first buffer arriving on another thread waits in
    // Process until mRunning is set, instead of being discarded as not running.
    Platform::Voice::fStartCapture(mStream);
    LogAudioText(GetLog(), LOG_INFO, "[VoiceChatRecord] Started");
    mRunning = true;
    mStopped = false;
    mTalking = false;
    return EResult(EResult::Ok);
}

// mRunning is set only after OnStartup has found a stream, so the early return also keeps a null
// stream from reaching fStopCapture when no device was opened.
EResult AudioCapture_Platform::OnShutdown() noexcept
{
    {
        std::lock_guard lock(mCaptureLock);
        if (!mRunning)
        {
            LogAudioText(GetLog(), LOG_INFO, "[VoiceChatRecord] Warning, already stopped.");
            return EResult(EResult::Ok);
        }
    }
    // Stopped outside the capture lock: the stop waits for a buffer being delivered, and the
    // delivery takes that lock.
    Platform::Voice::fStopCapture(mStream);
    LogAudioText(GetLog(), LOG_INFO, "[VoiceChatRecord] Stopped");
    // The flags change only after the stop has returned, so a buffer delivered while stopping is
    // still processed in full.
    std::lock_guard lock(mCaptureLock);
    mRunning = false;
    mStopped = true;
    mTalking = false;
    return EResult(EResult::Ok);
}

EResult AudioCapture_Platform::OnFree() noexcept
{
    // Stopping comes first, so no delivery is under way when Release closes the stream and
    // destroys the resampler. If the capture never ran, this only logs the already-stopped line.
    OnShutdown();
    if (mCommon)
        mCommon->UnregisterCaptureDevice(mControllerIndex, this);
    Release();
    return EResult(EResult::Ok);
}

U32 AudioCapture_Platform::ReadSamples(S16* destination, U32 maximum) noexcept
{
    if (!destination || maximum == 0)
        return 0;
    return mRing.Read(destination, maximum);
}

bool AudioCapture_Platform::SetGain(U8 level) noexcept
{
    // Two straight slopes meet at level 5: level 3 gives 0.6, level 7 gives 1.4, and 200 is stored
    // as 10 and gives 2.0. Level 5 yields exactly 1.0f, which Process relies on to skip the
    // scaling.
    mGainLevel = level > 10 ? 10 : level;
    if (mGainLevel == 5)
        mGain = 1.0f;
    else if (mGainLevel < 5)
        mGain = float(mGainLevel) / 5.0f;
    else
        mGain = 1.0f + float(mGainLevel - 5) / 5.0f;
    return true;
}

bool AudioCapture_Platform::IsTalking() const noexcept
{
    // The answer describes the latest buffer only. The lock can make the caller wait while a
    // buffer is being processed.
    std::lock_guard lock(mCaptureLock);
    return mTalking;
}

void AudioCapture_Platform::OnBuffer(void* context, const U8* data, size_t bytes)
{
    static_cast<AudioCapture_Platform*>(context)->Process(data, bytes);
}

void AudioCapture_Platform::Process(const U8* data, size_t bytes) noexcept
{
    std::lock_guard lock(mCaptureLock);
    // Cleared up front so that every early return below, a failed resampler included, leaves the
    // device reported as not talking.
    mTalking = false;
    if (!mRunning || mStopped || bytes == 0 || !data || !mStream)
        return;
    std::memset(mMicBuffer, 0, sizeof mMicBuffer);

    // Whatever the device reports, the samples go on as 16-bit mono: other widths keep their top
    // 16 bits (8-bit samples are unsigned), channels are averaged.
    const Platform::Voice::CaptureFormat format = Platform::Voice::fCaptureFormat(mStream);
    // A depth under 8 bits or a channel count of zero is raised to one, so frameBytes is at least
    // 1 and the division below cannot be by zero.
    const U32 sampleBytes = format.bitsPerSample >= 8 ? format.bitsPerSample / 8 : 1;
    const U32 channels = format.channels ? format.channels : 1;
    const size_t frameBytes = size_t(sampleBytes) * channels;
    // Counts whole frames, so a partial one at the end is dropped, and so is anything past
    // MIC_SAMPLES. With 16-bit stereo a frame has 4 bytes: 4000 bytes give 1000 frames, 8000 bytes
    // are cut from 2000 to 1600.
    const U32 count = U32(std::min<size_t>(bytes / frameBytes, MIC_SAMPLES));
    for (U32 i = 0; i < count; ++i)
    {
        S32 sum = 0;
        for (U32 c = 0; c < channels; ++c)
        {
            const U8* sample = data + i * frameBytes + c * sampleBytes;
            S32 value;
            // Unsigned 8-bit samples are centred on 128, so 0 becomes -32768, 128 becomes 0 and
            // 255 becomes 32512. Wider samples are little-endian: 24-bit ones use their bytes 1
            // and 2 and drop byte 0.
            if (sampleBytes == 1)
                value = (S32(sample[0]) - 128) * 256;
            else
                value = S16(U16(sample[sampleBytes - 2]) | U16(sample[sampleBytes - 1]) << 8);
            sum += value;
        }
        mInput[i] = S16(sum / S32(channels));
    }
    // The gain comes before resampling and detection, so the detector hears the gained samples. At
    // gain 2.0 a sample of 20000 becomes 40000 and is clamped to 32767 instead of wrapping.
    if (mGain != 1.0f)
        for (U32 i = 0; i < count; ++i)
            mInput[i] = S16(std::clamp(S32(float(mInput[i]) * mGain), -32768, 32767));

    U32 produced = 0;
    if (format.sampleRate == 8000)
    {
        std::memcpy(mMicBuffer, mInput, count * sizeof(S16));
        produced = count;
    }
    else
    {
        // The resampler is kept from buffer to buffer because its filter carries over earlier
        // samples; a new one each time would break the signal at the seams. It is rebuilt only on
        // a new rate or after a failed creation, which leaves the pointer null so that the next
        // buffer tries again.
        if (!mResampler || mResamplerRate != format.sampleRate)
        {
            if (mResampler)
                speex_resampler_destroy(mResampler);
            int error = 0;
            mResampler = speex_resampler_init(1, format.sampleRate, 8000, kResamplerQuality, &error);
            mResamplerRate = mResampler ? format.sampleRate : 0;
        }
        if (!mResampler)
        {
            LogAudioText(GetLog(), LOG_INFO, "[VoiceChatRecord] Error resampling data.");
            return;
        }
        // Both counts go in as limits and come back as what was consumed and produced. At 44100
        // Hz, 1600 samples in give about 290 out.
        spx_uint32_t in = count;
        spx_uint32_t out = MIC_SAMPLES;
        speex_resampler_process_int(mResampler, 0, mInput, &in, mMicBuffer, &out);
        produced = out;
    }
    if (produced == 0)
        return;
    // The detector sees every converted buffer, also the quiet ones that are then dropped, and is
    // fed at 8000 Hz whatever the device's rate.
    mTalking = mDetector.IsVoice(mMicBuffer, produced);
    if (!mTalking)
        return;
    if (mRing.Write(mMicBuffer, produced) < produced)
    {
        // Full: the oldest 200 ms make room for the new frame.
        mRing.Skip(MIC_SAMPLES);
        mRing.Write(mMicBuffer, produced);
    }
}

AudioPlayback_Platform::AudioPlayback_Platform(AudioCommon* common, U8 controllerIndex, const char* deviceName) noexcept
    : mCommon(common), mControllerIndex(controllerIndex), mRequestedName(deviceName ? deviceName : ""),
      mPool("VoiceChatPlayback", POOL_GROWTH, Vorn::ObjectPool::NO_LIMIT, 0.0f)
{
}

// The playables are destroyed here because DestroyPlayable is virtual: in the base destructor this
// class's override would no longer be reached, and mPool, to which the queued buffers return,
// would be gone.
AudioPlayback_Platform::~AudioPlayback_Platform()
{
    DestroyAllPlayables();
    Close();
}

void AudioPlayback_Platform::Close() noexcept
{
    if (mStream)
    {
        Platform::Voice::fClosePlayback(mStream);
        mStream = nullptr;
    }
}

EResult AudioPlayback_Platform::OnInit(const AudioParams&) noexcept
{
    const std::vector<Platform::Voice::PlaybackDeviceInfo> devices = Platform::Voice::fPlaybackDevices();
    // The list's size serves as the mark for no match, which also covers an empty list.
    size_t chosen = devices.size();
    for (size_t i = 0; i < devices.size(); ++i)
        if (Answers(mRequestedName, devices[i].displayName, i == 0))
        {
            chosen = i;
            break;
        }
    if (chosen == devices.size())
    {
        LogAudio(GetLog(), LOG_INFO, [this](Vorn::String& line)
                 { line << "[VoiceChatPlayback] Failed to find device:" << mRequestedName.c_str() << "."; });
        return EResult(EResult::Failed);
    }
    // The stream is opened by its position in the list just fetched, not by name.
    mStream = Platform::Voice::fOpenPlayback(chosen, &OnBufferEnd, this);
    if (!mStream)
        return EResult(EResult::Failed);
    mEndpointId = devices[chosen].endpointId;
    LogAudio(GetLog(), LOG_INFO, [&](Vorn::String& line)
             {
                 line << "Output device asked: " << mRequestedName.c_str() << ", using: "
                      << devices[chosen].displayName.c_str() << " deviceId " << mEndpointId.c_str();
             });
    SetPlaybackVolume(5);
    if (mCommon)
        mCommon->RegisterPlaybackDevice(mControllerIndex, this);
    // Read after the registration, so a change that came too early to be notified to this device
    // is still seen here.
    SetDevicePresent(Platform::Voice::fIsEndpointPresent(mEndpointId));
    return EResult(EResult::Ok);
}

EResult AudioPlayback_Platform::OnFree() noexcept
{
    if (mCommon)
        mCommon->UnregisterPlaybackDevice(mControllerIndex, this);
    Close();
    return EResult(EResult::Ok);
}

void AudioPlayback_Platform::SetPlaybackVolume(U8 level) noexcept
{
    if (!mStream)
        return;
    // Level 3 gives 0.6. Above 5 the 75 remaining levels cover the 79 steps from 1.0 to 80.0, so 6
    // gives about 2.05 and 80 gives 80.0.
    const U32 clamped = level > 80 ? 80 : level;
    float volume;
    if (clamped == 5)
        volume = 1.0f;
    else if (clamped < 5)
        volume = float(clamped) / 5.0f;
    else
        volume = 1.0f + float(clamped - 5) * 79.0f / 75.0f;
    Platform::Voice::fSetVolume(mStream, volume);
}

EResult AudioPlayback_Platform::OnUpdate() noexcept
{
    if (!mStream)
        return EResult(EResult::Ok);
    for (Playable* playable : GetPlayables())
    {
        // The source is read before the limit is checked, so at the limit its samples are consumed
        // and dropped rather than piling up as delay. The limit counts the buffers of all voices
        // together: two sources reach 64 after 32 updates if nothing is played.
        const U32 count = playable->source->GetSamples(mScratch, READ_SAMPLES);
        LogAudio(GetLog(), LOG_TRACE, [count](Vorn::String& line)
                 { line << "Playback::OnUpdate() Read packet size =" << count; });
        if (count == 0 || mInUse.load() >= MAX_BUFFERS_IN_USE)
            continue;
        CountPlayed(count);
        Buffer* buffer = mPool.Acquire();
        if (!buffer)
        {
            LogAudioText(GetLog(), LOG_INFO, "[VoiceChatPlayback] ran out of PlaybackBuffer");
            break;
        }
        // Counted before the submit, because the buffer can end before fSubmit returns; the
        // unsigned count would then be lowered from zero and wrap.
        ++mInUse;
        std::fill_n(buffer->samples, READ_SAMPLES, S16(0));
        std::memcpy(buffer->samples, mScratch, count * sizeof(S16));
        auto* voice = static_cast<VoicePlayable*>(playable);
        Platform::Voice::fSetVoiceVolume(voice->voice, playable->gain);
        if (!Platform::Voice::fSubmit(voice->voice, buffer->samples, count, buffer))
        {
            LogAudioText(GetLog(), LOG_INFO, "[VoiceChatPlayback] SubmitSourceBuffer errorcode:-1.");
            // A refused buffer is handed back the same way as a played one, which returns it to
            // the pool and takes it off the count.
            OnBufferEnd(this, buffer);
        }
    }
    return EResult(EResult::Ok);
}

// Reached from the platform when a buffer ends and directly from OnUpdate when a submit fails. The
// buffer is released before the count drops, so a count of zero means the buffers are back in the
// pool.
void AudioPlayback_Platform::OnBufferEnd(void* owner, void* buffer)
{
    if (!buffer)
        return;
    auto* self = static_cast<AudioPlayback_Platform*>(owner);
    self->mPool.Release(static_cast<Buffer*>(buffer));
    --self->mInUse;
}

Playable* AudioPlayback_Platform::CreatePlayable(AudioDevice* source) noexcept
{
    Platform::Voice::PlaybackVoice* voice = Platform::Voice::fCreateVoice(mStream);
    if (!voice)
    {
        LogAudioText(GetLog(), LOG_WARNING, "[VoiceChatPlayback] EnablePlayback enable errorcode:-1.");
        return nullptr;
    }
    // VoicePlayable has no destructor that frees its voice, so the voice is destroyed by hand when
    // the allocation fails, and otherwise in DestroyPlayable.
    VoicePlayable* playable = NewObject<VoicePlayable>(source, voice);
    if (!playable)
        Platform::Voice::fDestroyVoice(voice);
    return playable;
}

void AudioPlayback_Platform::DestroyPlayable(Playable* playable) noexcept
{
    if (!playable)
        return;
    // Every queued buffer comes back through the buffer-end callback before the voice goes.
    Platform::Voice::fDestroyVoice(static_cast<VoicePlayable*>(playable)->voice);
    DeleteThroughBase(playable);
}

// The index is narrowed to 8 bits to serve as the controller index, so it must stay below 256: 256
// would arrive as 0.
AudioCapture* PlatformVoiceFactory::CreateCaptureDevice(U32 index, const char* name) noexcept
{
    return NewObject<AudioCapture_Platform>(GetAudioCommon(), U8(index), name, GetClock());
}

AudioPlayback* PlatformVoiceFactory::CreatePlaybackDevice(U32 index, const char* name) noexcept
{
    return NewObject<AudioPlayback_Platform>(GetAudioCommon(), U8(index), name);
}
} // namespace nimbral::sonvel::voice
