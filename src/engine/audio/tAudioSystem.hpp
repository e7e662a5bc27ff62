#pragma once

// The audio system: made by the game with its settings, ticked once a frame and told which
// listeners the viewports give. The sound engine comes later; this form keeps the time it was
// advanced by and the listener mask. A global reference holds the game's audio system once
// the game starts audio.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"

namespace Ekr
{
struct tAudioSettings
{
    // The processors given to audio's threads; all by default.
    u32 mProcessorMask = 0xFFFFFFFFu;
};

class tAudioSystem : public tThreadSafeRefCounter
{
public:
    explicit tAudioSystem(const tAudioSettings& settings) noexcept : mSettings(settings) {}

    static tRefCounterPtr<tAudioSystem>& fInstance() noexcept;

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
