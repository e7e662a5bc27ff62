#pragma once

// The audio system: made by the game with its settings, ticked once a frame and told which
// listeners the viewports give. The sound engine comes later; this form keeps the time it was
// advanced by and the listener mask. A global reference holds the game's audio system once
// the game starts audio.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/containers/tGrowableArray.hpp"

#include <string>
#include <vector>

namespace Ekr
{
// A sound bank to load at start: its folder (ending in a separator) and its file name.
struct tAudioBank
{
    std::string mFolder;
    std::string mFileName;
};

struct tAudioSettings
{
    // The processors given to audio's threads; all by default.
    u32 mProcessorMask = 0xFFFFFFFFu;
    // The folder the sound engine reads from, ending in a separator.
    std::string mBaseFolder;
    // Loaded in this order when audio starts.
    std::vector<tAudioBank> mBanks;
};

// A source of sound events; the master source plays what belongs to no object of the world.
class tAudioSource : public tThreadSafeRefCounter
{
public:
    // Posts a sound event by its sound-engine id; the sound engine is not there yet, so the ids
    // are kept in posting order.
    void fPostEvent(u32 eventId) { mPostedEvents.fPushBack(eventId); }
    const tGrowableArray<u32>& fPostedEvents() const noexcept { return mPostedEvents; }

private:
    tGrowableArray<u32> mPostedEvents;
};

class tAudioSystem : public tThreadSafeRefCounter
{
public:
    explicit tAudioSystem(const tAudioSettings& settings)
        : mSettings(settings), mMasterSource(new tAudioSource)
    {
    }
    tAudioSystem() : mMasterSource(new tAudioSource) {}

    static tRefCounterPtr<tAudioSystem>& fInstance() noexcept;
    // "Debug_Audio_Disable": the whole audio layer makes no sound-engine call.
    static bool fIsDisabled() noexcept;

    // Starts the sound engine with these settings (kept); true once it runs.
    bool fStart(const tAudioSettings& settings)
    {
        mSettings = settings;
        mStarted = 1;
        return true;
    }
    bool fStarted() const noexcept { return mStarted != 0; }
    tRefCounterPtr<tAudioSource> fMasterSource() const { return mMasterSource; }

    void fTick(f32 time) noexcept
    {
        mTickedTime += time;
        ++mTicks;
    }
    void fSetListenerMask(u32 mask) noexcept { mListenerMask = mask; }
    u32 fListenerMask() const noexcept { return mListenerMask; }
    f32 fTickedTime() const noexcept { return mTickedTime; }
    u32 fTicks() const noexcept { return mTicks; }
    const tAudioSettings& fSettings() const noexcept { return mSettings; }

private:
    tAudioSettings mSettings;
    tRefCounterPtr<tAudioSource> mMasterSource;
    u32 mStarted = 0;
    u32 mListenerMask = 1;
    f32 mTickedTime = 0.0f;
    u32 mTicks = 0;
};
using tAudioSystemPtr = tRefCounterPtr<tAudioSystem>;

// The game's effects, advanced once per world frame.
class tGameEffects
{
public:
    static tGameEffects& fInstance();
    void fTick(f32 time) noexcept { mTickedTime += time; }
    f32 fTickedTime() const noexcept { return mTickedTime; }

private:
    f32 mTickedTime = 0.0f;
};
} // namespace Ekr
