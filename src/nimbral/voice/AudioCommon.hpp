#pragma once

// The voice chat's device layer: the life cycle every audio object shares, the audio system that
// one voice engine owns (capture and playback devices registered by controller index, headset
// presence), and the base of the chatters' voice devices.

#include "nimbral/base/EResult.hpp"
#include "nimbral/log/Logger.hpp"

#include <mutex>

namespace nimbral::sonvel::voice
{
// What the audio objects are initialised with: the voice engine's parameters.
struct AudioParams
{
    U32 sampleRate = 8000;
    U32 channels = 1;
};

// Init, Startup, Shutdown and Free guard an object's hooks with its initialised and started flags
// and log each step on the "voice" channel; the flags change only when a hook succeeds, except
// that Shutdown clears started and Free clears initialised before their hooks run.
class AudioLifeCycle
{
public:
    struct Rules
    {
        const char* name;
        // The level of the Startup line; Startup also writes "<name>::Startup() running" at it.
        S32 startupLevel = LOG_TRACE;
        bool startupLogsRunning = false;
        // Startup before Init fails (the audio system) or runs the hook all the same (devices).
        bool startupNeedsInit = false;
        // Free clears the logger and returns the hook's result whether it failed or not.
        bool freeAlwaysClearsLog = false;
    };

    explicit AudioLifeCycle(const Rules& rules) noexcept : mRules(rules) {}
    virtual ~AudioLifeCycle() = default;
    AudioLifeCycle(const AudioLifeCycle&) = delete;
    AudioLifeCycle& operator=(const AudioLifeCycle&) = delete;

    EResult Init(LogContext* log, const AudioParams& params) noexcept;
    EResult Startup() noexcept;
    EResult Shutdown() noexcept;
    EResult Free() noexcept;

    bool HasInitialised() const noexcept { return mInitialised; }
    bool HasStarted() const noexcept { return mStarted; }
    LogContext* GetLog() const noexcept { return mLog; }

protected:
    virtual EResult OnInit(const AudioParams& params) noexcept = 0;
    virtual EResult OnStartup() noexcept = 0;
    virtual EResult OnShutdown() noexcept = 0;
    virtual EResult OnFree() noexcept = 0;
    // Runs in Free after the guard, before its log line.
    virtual void BeforeFree() noexcept {}
    void Log(S32 level, const char* text) const noexcept;

private:
    const Rules& mRules;
    LogContext* mLog = nullptr;
    bool mInitialised = false;
    bool mStarted = false;
};

class AudioCapture;
class AudioPlayback;

// The machine's audio system as one voice engine sees it: a capture and a playback device per
// controller index 0 to 3, and whether an output endpoint is present. Registration runs on the
// voice engine's command path; the platform's endpoint notices read the playback slots under the
// same lock, so a device being unregistered is never touched.
class AudioCommon : public AudioLifeCycle
{
public:
    static constexpr U32 SLOTS = 4;

    AudioCommon() noexcept;

    virtual U32 GetVoicePacketSize() const noexcept = 0;
    virtual U32 GetBytesPerSample() const noexcept = 0;
    bool RegisterCaptureDevice(S32 controllerIndex, AudioCapture* device) noexcept;
    bool UnregisterCaptureDevice(S32 controllerIndex, AudioCapture* device) noexcept;
    bool RegisterPlaybackDevice(S32 controllerIndex, AudioPlayback* device) noexcept;
    bool UnregisterPlaybackDevice(S32 controllerIndex, AudioPlayback* device) noexcept;
    AudioCapture* GetCaptureDevice(U32 controllerIndex) const noexcept;
    AudioPlayback* GetPlaybackDevice(U32 controllerIndex) const noexcept;

    // Runs OnUpdate only while initialised and started; Failed otherwise.
    EResult Update() noexcept;

    // An endpoint's state changed: the first registered playback device, in controller order,
    // whose output endpoint has the id takes the new presence. An empty id changes nothing.
    void OnEndpointStateChanged(const char* endpointId, bool active) noexcept;

protected:
    virtual EResult OnUpdate() noexcept = 0;

private:
    mutable std::mutex mSlotsLock;
    AudioCapture* mCapture[SLOTS] = {};
    AudioPlayback* mPlayback[SLOTS] = {};
};

// The base of a chatter's voice device, local or remote: the source a playback device reads.
class AudioDevice : public AudioLifeCycle
{
public:
    AudioDevice(AudioCommon* common, U32 chatterRefId, bool isLocal) noexcept;

    virtual void EnableCounters(bool) noexcept {}
    // The samples of this pass into destination (capacity samples of room).
    virtual U32 GetSamples(S16* destination, U32 capacity) noexcept = 0;
    virtual bool IsTalking() const noexcept = 0;

    U32 GetChatterRefId() const noexcept { return mChatterRefId; }
    bool IsLocal() const noexcept { return mIsLocal; }
    AudioCommon* GetAudioCommon() const noexcept { return mCommon; }

private:
    U32 mChatterRefId;
    bool mIsLocal;
    AudioCommon* mCommon;
};
} // namespace nimbral::sonvel::voice
