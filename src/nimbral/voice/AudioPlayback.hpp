#pragma once

// The voice chat's playback devices: the base that keeps one playable per source (another
// chatter's voice device, read for decoded samples) with its gain, and the test device that checks
// the test capture's numbered pattern. Driven by the voice engine's thread.

#include "nimbral/voice/AudioCommon.hpp"
#include "vorn/containers/Vector.hpp"
#include "vorn/text/String.hpp"

namespace nimbral::sonvel::voice
{
// One source a playback device plays, at its gain. Devices derive their own.
struct Playable
{
    explicit Playable(AudioDevice* source) noexcept : source(source) {}
    virtual ~Playable() = default;
    void SetGain(float value) noexcept { gain = value; }

    AudioDevice* source;
    float gain = 1.0f;
};

class AudioPlayback : public AudioLifeCycle
{
public:
    AudioPlayback() noexcept;
    ~AudioPlayback() override;

    virtual bool IsDevicePresent() const noexcept { return true; }
    // Once per voice-thread pass; no guard.
    EResult Update() noexcept { return OnUpdate(); }
    // Enabling a source that has a playable, or disabling one that has none, changes nothing.
    void EnablePlayback(AudioDevice* source, bool enable, float gain) noexcept;
    void SetRelationGain(AudioDevice* source, float gain) noexcept;
    virtual void SetPlaybackVolume(U8 level) noexcept = 0;

    // The output endpoint the device plays on, and its presence as the platform reports it.
    virtual const char* GetOutputEndpointId() const noexcept { return ""; }
    virtual void SetDevicePresent(bool) noexcept {}

    U32 GetPlayableCount() const noexcept { return mPlayables.Count(); }
    // The samples read from the sources since the last call; taking zeroes the count.
    U32 TakeSamplesPlayed() noexcept
    {
        const U32 played = mSamplesPlayed;
        mSamplesPlayed = 0;
        return played;
    }
    Playable* FindPlayable(const AudioDevice* source) const noexcept;

protected:
    virtual EResult OnUpdate() noexcept { return EResult(EResult::Ok); }
    virtual EResult OnEnablePlayback(AudioDevice*, bool) noexcept { return EResult(EResult::Ok); }
    virtual Playable* CreatePlayable(AudioDevice* source) noexcept = 0;
    virtual void DestroyPlayable(Playable* playable) noexcept = 0;
    virtual void OnSetRelationGain(AudioDevice*, float) noexcept {}
    void BeforeFree() noexcept override;
    // In source order.
    const Vorn::Vector<Playable*>& GetPlayables() const noexcept { return mPlayables; }
    void DestroyAllPlayables() noexcept;
    void CountPlayed(U32 samples) noexcept { mSamplesPlayed += samples; }

private:
    Vorn::Vector<Playable*> mPlayables;
    U32 mSamplesPlayed = 0;
};

// The playback device of the test mode: reads the voices it is enabled for and checks the test
// capture's pattern, reporting corrupted, out-of-order, missing and dropped frames in the log
// every 100 reads, and, as a voice's playback ends, what it heard of that voice in all.
class AudioPlaybackTest : public AudioPlayback
{
public:
    struct Checker : Playable
    {
        using Playable::Playable;
        U32 expected = 25;
        U32 counted = 0;
        U32 corruption = 0;
        U32 missing = 0;
        U32 outOfOrder = 0;
        U32 dropped = 0;
        U32 entries = 0;
        Vorn::String line;
        // Since the voice's playback began: reads of a frame of the pattern, and of each fault.
        U32 heardTotal = 0;
        U32 corruptionTotal = 0;
        U32 outOfOrderTotal = 0;
        U32 missingTotal = 0;
        U32 droppedTotal = 0;
    };

    void SetPlaybackVolume(U8) noexcept override {}
    const Checker* GetChecker(const AudioDevice* source) const noexcept
    {
        return static_cast<const Checker*>(FindPlayable(source));
    }

protected:
    EResult OnInit(const AudioParams&) noexcept override { return EResult(EResult::Ok); }
    EResult OnStartup() noexcept override { return EResult(EResult::Ok); }
    EResult OnShutdown() noexcept override { return EResult(EResult::Ok); }
    EResult OnFree() noexcept override { return EResult(EResult::Ok); }
    EResult OnUpdate() noexcept override;
    Playable* CreatePlayable(AudioDevice* source) noexcept override;
    void DestroyPlayable(Playable* playable) noexcept override;

private:
    void Check(Checker& checker, const S16* samples, U32 count) noexcept;
};
} // namespace nimbral::sonvel::voice
