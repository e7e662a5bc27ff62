#pragma once

// The audio system: starts and stops the sound engine, owns the two sources that stand for the
// game as a whole (the master source, a registered object, and the global source, whose game
// parameters are the global values), applies volumes and listening modes, sets global states
// and switches, and turns the engine's 3x4 transforms into the sound engine's positions.
//
// The game application makes it in its audio start-up step, ticks it once a frame after
// rendering and releases it at shutdown; the destructor stops the sound engine in the reverse
// order of the start. "Debug_Audio_Disable" turns the whole layer off: then no sound-engine
// call is made, start-up still makes both sources and succeeds.

#include "engine/audio/tAudioSource.hpp"
#include "engine/audio/tAudioZone.hpp"
#include "engine/audio/tSoundBank.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tMatrix3.hpp"
#include "platform/sound/SoundEngine.hpp"

#include <string>
#include <vector>

namespace Ekr
{
class tScriptVm;

// A file to load at start: its folder (ending in a separator) and its file name.
struct tAudioBank
{
    std::string mFolder;
    std::string mFileName;
};

struct tAudioSettings
{
    tAudioSettings();
    // The processors of the sound engine's threads; by default all this process may use.
    u32 mProcessorMask;
    // The folder the sound engine reads from, ending in a separator.
    std::string mBaseFolder;
    // File packages, then banks, loaded in order at start.
    std::vector<tAudioBank> mPackages;
    std::vector<tAudioBank> mBanks;
};

// Something that moves a listener of the sound engine (a camera's ear); the audio system keeps
// the ones alive at a time. A listener keeps the stack of audio zones it is inside, the most
// recently entered last: the zones put themselves on it as they are entered and take themselves
// off as they are left.
class tAudioListener : public tThreadSafeRefCounter
{
public:
    // Where the listener is: its translation is the listener's position.
    virtual const Math::tMat3f& fTransform() const = 0;

    // Appends the zone (counted).
    void fPushAudioZone(tAudioZone* zone);
    // -1 when the zone is not on the stack; 0 when it was the newest and the zone below it was
    // made current again (`tAudioZone::fReenter`); else the number removed (1).
    s32 fRemoveAudioZone(tAudioZone* zone);
    // Lets go of every zone (a player reset for a new level).
    void fClearAudioZones();
    bool fHoldsAudioZone(const tAudioZone* zone) const noexcept;
    const tGrowableArray<tRefCounterPtr<tAudioZone>>& fZones() const noexcept { return mZones; }

private:
    tGrowableArray<tRefCounterPtr<tAudioZone>> mZones;
};
using tAudioListenerPtr = tRefCounterPtr<tAudioListener>;

class tAudioSystem : public tThreadSafeRefCounter
{
public:
    static constexpr const char* cMusicVolume = "UI_VOLUME_CONTROL_MUSIC";
    static constexpr const char* cSfxVolume = "UI_VOLUME_CONTROL_SFX";
    static constexpr const char* cHudVolume = "UI_VOLUME_CONTROL_HUD";

    // Also becomes the global instance.
    explicit tAudioSystem(const tAudioSettings& settings);
    tAudioSystem();
    ~tAudioSystem() override;

    static tRefCounterPtr<tAudioSystem>& fInstance() noexcept;
    // "Debug_Audio_Disable": the whole audio layer makes no sound-engine call.
    static bool fIsDisabled() noexcept;
    // "Debug_Audio_Spam_HandleEvent": every event a source posts is told on the log, with the
    // source's name and whether the sound engine started a sound for it.
    static bool fTellsEvents() noexcept;

    // False when a sound-engine step fails: no sources are made then, and everything that
    // addresses a source does nothing.
    bool fStartup(const tAudioSettings& settings);
    void fShutdown();
    bool fStarted() const noexcept { return mMasterSource.operator bool(); }

    void fTick(f32 step);
    void fSetMusicVolume(f32 volume);
    void fSetSfxVolume(f32 volume);
    void fSetHUDVolume(f32 volume);
    f32 fMusicVolume() const noexcept { return mMusicVolume; }
    f32 fSfxVolume() const noexcept { return mSfxVolume; }
    f32 fHudVolume() const noexcept { return mHudVolume; }
    void fSetListeningMode(s32 mode);
    s32 fListeningMode() const noexcept { return mListeningMode; }
    void fSetActiveListeners(u32 mask);
    void fSetDefaultListenerMask(u32 mask) noexcept { mDefaultListenerMask = mask; }
    u32 fDefaultListenerMask() const noexcept { return mDefaultListenerMask; }
    // The viewports' listeners, one bit each: the master and global sources take the mask, and
    // it becomes the default mask, given at once to every source that follows the default.
    void fSetListenerMask(u32 mask);
    void fAddListener(tAudioListener* listener);
    void fRemoveListener(tAudioListener* listener);
    u32 fListenerCount() const noexcept { return mListeners.fCount(); }
    const tGrowableArray<tAudioListenerPtr>& fListeners() const noexcept { return mListeners; }

    void fSetState(const tStringPtr& group, const tStringPtr& state);
    void fSetStateById(u32 groupId, u32 stateId);
    u32 fIdFromName(const tStringPtr& name) const;
    // On the global source, then the master source.
    void fSetSwitch(u32 groupId, u32 stateId);
    void fSetSwitch(const char* group, const char* state);
    void fSetSwitch(const tStringPtr& group, const tStringPtr& state);
    void fSetParam(u32 parameterId, f32 value);
    void fSetParam(const char* name, f32 value);
    void fSetParam(const tStringPtr& name, f32 value);

    const tAudioSourcePtr& fMasterSource() const noexcept { return mMasterSource; }
    const tAudioSourcePtr& fGlobalSource() const noexcept { return mGlobalSource; }
    const tAudioSettings& fSettings() const noexcept { return mSettings; }
    const tGrowableArray<tSoundBankPtr>& fStartupBanks() const noexcept { return mStartupBanks; }
    // The start screen's bank (the menus' sounds): the bank the sound-bank mapping's row
    // "StartScreen" names, loaded at once and kept with the start-up banks, once the mapping
    // has loaded. A mapping without the row is a map error, logged unless
    // "Audio_IgnoreStartScreenMapErrors" is set. Nothing with audio off.
    void fLoadStartScreenBank();

    // Positions through the axis flip ("Debug_Audio_FlipAxis": 1 negates x, 2 y, 3 z), the
    // orientation normalised (zero when its length is within 1e-6 of zero).
    static Platform::Sound::tSoundPosition fSoundPosition(const Math::tVec3f& position,
                                                          const Math::tVec3f& orientation);
    static Platform::Sound::tListenerPosition fListenerPosition(const Math::tMat3f& matrix);

    // The script class "AudioSystem": "SetState"(group, state) and "SetSwitch"(group, state).
    static void fExportScriptInterface(tScriptVm& vm);

private:
    void fScriptSetState(const char* group, const char* state);
    void fScriptSetSwitch(const char* group, const char* state);

    void fRampGlobal(const char* name, f32 volume);

    tAudioSettings mSettings;
    f32 mMusicVolume = 1.0f;
    f32 mSfxVolume = 1.0f;
    f32 mHudVolume = 1.0f;
    s32 mListeningMode = -1;
    u32 mDefaultListenerMask = 1;
    tAudioSourcePtr mMasterSource;
    tAudioSourcePtr mGlobalSource;
    tGrowableArray<tAudioListenerPtr> mListeners;
    tGrowableArray<tSoundBankPtr> mStartupBanks;
    // What the start reached, so that the stop undoes exactly that.
    bool mEngineStarted = false;
};
using tAudioSystemPtr = tRefCounterPtr<tAudioSystem>;
} // namespace Ekr
