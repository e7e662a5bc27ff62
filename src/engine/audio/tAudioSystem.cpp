/*
 * Starts, ticks and stops the sound engine and keeps the audio state that belongs to no single
 * source. Start-up brings up memory, streaming, file access, the engine and music in that order,
 * then makes a master source and an unnamed global source and loads packages and banks; shutdown
 * takes the layers down in reverse. Each tick advances the ramps of both sources and then renders.
 * Volumes, switches and parameters are passed on as calls to those sources, which do their own
 * audio-off check. Small helpers turn game vectors into the engine's axes.
 */
#include "engine/audio/tAudioSystem.hpp"

#include "engine/audio/tAudioFileIo.hpp"
#include "engine/base/alloc/tAllocStamp.hpp"
#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/memory/Allocators.hpp"
#include "engine/base/text/StringUtil.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"
#include "platform/thread/Thread.hpp"
#include "platform/voice/VoiceDevices.hpp"

#include <cmath>
#include <cstdlib>

namespace Ekr
{
namespace
{
namespace Sound = Platform::Sound;

// Memory sizes are set in megabytes and the command queue in kilobytes; start-up turns both into
// bytes, so 16.0 becomes 16777216.
constexpr f32 cMegabyte = 1048576.0f;
constexpr f32 cKilobyte = 1024.0f;

// The sound engine wrapper's warning and message switches: registered for the debug menu and
// option files; the stand-in sound engine reports nothing they would filter.
tDevVarBool gWarnEventNotRecognized("Debug_Audio_Warnings_EventNotRecognized", true);
tDevVarBool gWarnTriggerNotFound("Debug_Audio_Warnings_TriggerNotFound", true);
tDevVarBool gWarnResetSwitchNotRecognized("Debug_Audio_Warnings_ResetSwitchNotRecognized", true);
tDevVarBool gWarnSwitchNotRecognized("Debug_Audio_Warnings_SwitchNotRecognized", true);
tDevVarBool gWarnParamNotRecognized("Debug_Audio_Warnings_ParamNotRecognized", true);
// Read through fTellsEvents: while on, tAudioSource::fPost logs each event it posts on its own
// object, started or not.
tDevVarBool gSpamHandleEvent("Debug_Audio_Spam_HandleEvent", false);
tDevVarBool gSpamSetSwitch("Debug_Audio_Spam_SetSwitch", true);
tDevVarBool gSpamResetSwitch("Debug_Audio_Spam_ResetSwitch", true);
tDevVarBool gSpamSetGameParam("Debug_Audio_Spam_SetGameParam", false);
tDevVarBool gSpamPostTrigger("Debug_Audio_Spam_PostTrigger", true);
tDevVarBool gAudioDisable("Debug_Audio_Disable", false);
tDevVarU32 gMaxPools("Debug_Audio_MaxPools", 30);
tDevVarFloat gDefaultMemory("Debug_Audio_DefaultMemory", 16.0f);
tDevVarFloat gLowerMemory("Debug_Audio_LowerMemory", 16.0f);
tDevVarFloat gStreamMemory("Debug_Audio_StreamMemory", 5.0f);
tDevVarFloat gVolumeChangeRate("Debug_Audio_VolumeChangeRate", 70.0f);
tDevVarFloat gCommandQueue("Debug_Audio_CommandQueue", 1024.0f);
tDevVarFloat gDefaultPoolRatioThreshold("Debug_Audio_DefaultPoolRatioThreshold", 0.8f);
tDevVarFloat gLowerPoolRatioThreshold("Debug_Audio_LowerPoolRatioThreshold", 0.8f);
tDevVarU32 gFlipAxis("Debug_Audio_FlipAxis", 1, 0, 3);
// How sound-bank map errors are reported; the stand-in banks report none.
tDevVarBool gAssertOnMapErrors("Audio_AssertOnMapErrors", false);
tDevVarBool gIgnoreStartScreenMapErrors("Audio_IgnoreStartScreenMapErrors", false);
// The three memory sizes above, as set at this point, and room to spare; declared after them
// so that their values are known.
tDevVarFloat gMaxPhysMemory("Debug_Audio_MaxPhysMemory",
                            gLowerMemory.fValue() + gDefaultMemory.fValue() + gStreamMemory.fValue() + 25.0f);

const char* const cLimiterParams[] = {"Limiter_Threshold", "Limiter_Gain", "Limiter_Ratio",
                                      "Limiter_Release"};

// The sound engine's memory comes from the large-block heap, labelled as audio's; the hooks
// run on the engine's threads, which the heap allows.
void* fAudioAllocate(std::size_t bytes)
{
    tHeap* heap = Allocators::gLargeAlloc;
    if (heap == nullptr)
    {
        return std::malloc(bytes);
    }
    const tAllocStamp stamp("", "src/engine/audio/tAudioSystem.cpp", __LINE__, "Audio", 0);
    return heap->fAlloc(static_cast<u32>(bytes), stamp);
}

void fAudioFree(void* block)
{
    // Chooses by the same test as fAudioAllocate, so gLargeAlloc must not change between null and
    // a heap while blocks are out: a malloc block has to go back to free, a heap block to its
    // heap.
    tHeap* heap = Allocators::gLargeAlloc;
    if (heap == nullptr)
    {
        std::free(block);
        return;
    }
    heap->fFree(block);
}

// The monitor's messages: written only while the audio log group is on.
void fMonitorOutput(s32 error, const char16_t* message, u32 level)
{
    if (fLogGroupEnabled(LOG_GROUP_AUDIO) && message != nullptr)
    {
        fLogPrint(LOG_GROUP_AUDIO, "Sound engine (%u, %d): %s\n", level, error,
                  StringUtil::fWideToUtf8(message).c_str());
    }
}

// Negating one axis switches between left-handed and right-handed space. With the default setting
// 1, (2, 3, 4) becomes (-2, 3, 4). Positions and directions must both pass through here, or sounds
// and listeners would disagree about sides.
Math::tVec3f fFlip(const Math::tVec3f& v) noexcept
{
    switch (gFlipAxis.fValue())
    {
        case 1:
            return Math::tVec3f(-v.x, v.y, v.z);
        case 2:
            return Math::tVec3f(v.x, -v.y, v.z);
        case 3:
            return Math::tVec3f(v.x, v.y, -v.z);
        default:
            return v;
    }
}

Sound::tVector fVector(const Math::tVec3f& v) noexcept
{
    return {v.x, v.y, v.z};
}

u32 fProcessMask() noexcept
{
    static const u32 processors = Platform::fAllowedProcessorCount();
    // One low bit for each processor: 4 processors give (1 << 4) - 1 = 0xF. From 32 on the full
    // mask is written out, because shifting a 32-bit value by 32 is undefined.
    return processors >= 32 ? 0xFFFFFFFFu : (1u << processors) - 1u;
}

std::u16string fWidePath(const std::string& text)
{
    return StringUtil::fUtf8ToWide(text);
}
} // namespace

tAudioSettings::tAudioSettings() : mProcessorMask(fProcessMask()) {}

bool tAudioSystem::fIsDisabled() noexcept
{
    return gAudioDisable;
}

bool tAudioSystem::fTellsEvents() noexcept
{
    return gSpamHandleEvent;
}

tRefCounterPtr<tAudioSystem>& tAudioSystem::fInstance() noexcept
{
    // Never destroyed: nothing may release through it after it is gone.
    static auto* instance = new tRefCounterPtr<tAudioSystem>();
    return *instance;
}

tAudioSystem::tAudioSystem(const tAudioSettings& settings) : mSettings(settings)
{
    // The instance pointer takes a count on the object while it is still being built, so the
    // system has to be made with new. Making a second system replaces the first as the instance.
    fInstance() = this;
}

tAudioSystem::tAudioSystem()
{
    fInstance() = this;
}

tAudioSystem::~tAudioSystem()
{
    fShutdown();
    mListeners.fSetCount(0);
    mStartupBanks.fSetCount(0);
    // This source has no game object to unregister, so it may go after the engine has stopped.
    mGlobalSource.fRelease();
}

// Returns false at the first layer that fails, before the two sources are made and without taking
// down the layers already up. With audio off the layers and banks are skipped, the sources are
// still made and the answer is true.
bool tAudioSystem::fStartup(const tAudioSettings& settings)
{
    mSettings = settings;
    if (!fIsDisabled())
    {
        // Set before the first layer is tried, so that fShutdown does not return early after a
        // start that failed halfway.
        mEngineStarted = true;
        Sound::fSetLocalOutput(3, &fMonitorOutput);
        // Memory comes first, so the allocation hooks are in place for the layers that follow.
        if (Sound::fMemoryInit(gMaxPools.fValue(), {&fAudioAllocate, &fAudioFree}) != Sound::cSuccess)
        {
            return false;
        }
        Sound::tStreamSettings stream;
        Sound::fStreamGetDefaultSettings(stream);
        if (!Sound::fStreamCreate(stream))
        {
            return false;
        }
        Sound::tDeviceSettings device{};
        Sound::fStreamGetDefaultDeviceSettings(device);
        // 5.0 megabytes become 5242880 bytes here.
        device.mIoMemorySize = fTruncateSaturated<u32>(gStreamMemory * cMegabyte);
        device.mThreadAffinityMask = mSettings.mProcessorMask;
        if (tAudioFilePackageIO::fInstance().fInit(device, false) != cAudioIoSuccess)
        {
            return false;
        }
        Sound::tInitSettings init{};
        Sound::tPlatformInitSettings platform{};
        // The defaults are filled in before the sizes, thresholds and thread masks below; the
        // other way round they would overwrite them.
        Sound::fGetDefaultInitSettings(init);
        Sound::fGetDefaultPlatformInitSettings(platform);
        init.mDefaultPoolSize = fTruncateSaturated<u32>(gDefaultMemory * cMegabyte);
        init.mDefaultPoolRatioThreshold = gDefaultPoolRatioThreshold;
        init.mCommandQueueSize = fTruncateSaturated<u32>(gCommandQueue * cKilobyte);
        init.mMonitorThreadAffinityMask = mSettings.mProcessorMask;
        platform.mLowerEnginePoolSize = fTruncateSaturated<u32>(gLowerMemory * cMegabyte);
        platform.mLowerEnginePoolRatioThreshold = gLowerPoolRatioThreshold;
        platform.mLowerEngineThreadAffinityMask = mSettings.mProcessorMask;
        platform.mBankManagerThreadAffinityMask = mSettings.mProcessorMask;
        // The codec is registered only once fInit has succeeded, since the test stops at the first
        // failure.
        if (Sound::fInit(init, platform) != Sound::cSuccess || Sound::fRegisterCodec(0, 4) != Sound::cSuccess)
        {
            return false;
        }
        Sound::tMusicSettings music{};
        Sound::fMusicGetDefaultInitSettings(music);
        if (Sound::fMusicInit(music) != Sound::cSuccess)
        {
            return false;
        }
        // A missing device is logged and does not fail the start. Voice devices are tried only
        // when there is no device error and a driver is named, and their failure is only logged
        // too.
        const std::string deviceError = Sound::fDeviceOutputError();
        if (!deviceError.empty())
        {
            fLogRaw(LOG_GROUP_AUDIO, "WARNING: no sound device: %s; the game is not heard\n",
                    deviceError.c_str());
        }
        else if (const std::string driver = Sound::fDeviceOutputDriver(); !driver.empty())
        {
            fLogPrint(LOG_GROUP_AUDIO, "Sound plays on SDL's \"%s\" audio driver\n", driver.c_str());
            // Voice chat hears and speaks through the machine's devices on the same driver,
            // added once SDL's audio runs for the sound (starting it after would close them).
            std::string voiceError;
            if (!Platform::Voice::fAddSystemDevices(driver, voiceError))
            {
                fLogRaw(LOG_GROUP_AUDIO, "WARNING: no voice devices: %s; voice chat is not heard\n",
                        voiceError.c_str());
            }
            else
            {
                fLogPrint(LOG_GROUP_AUDIO, "Voice chat has %u microphones on SDL's \"%s\" audio driver\n",
                          static_cast<u32>(Platform::Voice::fCaptureDeviceNames().size()), driver.c_str());
            }
        }
        // Plug-ins are registered before the banks below are loaded. Their results are not looked
        // at, so none of them can stop the start-up.
        Sound::fRegisterPlugin(3, 0, 118);
        Sound::fRegisterPlugin(3, 0, 110);
        Sound::fRegisterPlugin(2, 0, 101);
        Sound::fRegisterPlugin(3, 0, 130);
    }
    // Made after the engine is up, because the named constructor registers a game object with it.
    // With audio off both sources exist all the same, and their switch and parameter calls answer
    // 1.
    mMasterSource = new tAudioSource("Master Source");
    mGlobalSource = new tAudioSource();
    if (!fIsDisabled())
    {
        tAudioFileLocation& location = tAudioFilePackageIO::fInstance().fLocation();
        for (const tAudioBank& package : mSettings.mPackages)
        {
            // The base path is shared by all later loads, so it is set anew for each entry and has
            // to be put back to the base folder after the loops.
            location.fSetBasePath(fWidePath(package.mFolder));
            u32 id = 0;
            const s32 result =
                tAudioFilePackageIO::fInstance().fLoadFilePackage(fWidePath(package.mFileName), id);
            // A package with an invalid language is passed over in silence; other failures are
            // logged, and the loop goes on to the next package.
            if (result != cAudioIoSuccess && result != cAudioIoInvalidLanguage)
            {
                fLogPrint(LOG_GROUP_AUDIO, "Warning: file package \"%s%s\" failed to load (result %d)\n",
                          package.mFolder.c_str(), package.mFileName.c_str(), result);
            }
        }
        for (const tAudioBank& bank : mSettings.mBanks)
        {
            location.fSetBasePath(fWidePath(bank.mFolder));
            // The list holds a reference to each start-up bank until the system is destroyed.
            mStartupBanks.fPushBack(tSoundBankManager::fInstance().fLoadBank(tFilePathPtr(bank.mFileName)));
        }
        location.fSetBasePath(fWidePath(mSettings.mBaseFolder));
    }
    return true;
}

void tAudioSystem::fLoadStartScreenBank()
{
    if (!mEngineStarted || fIsDisabled())
    {
        return;
    }
    // Banks load from the audio folder, where the start-up left the base path.
    const tSoundBankPtr bank = tSoundBankManager::fInstance().fLoadMappedBank(tStringPtr("StartScreen"));
    if (!bank)
    {
        // A missing mapping leaves the game running without the bank. gAssertOnMapErrors changes
        // only the first word of the message, and gIgnoreStartScreenMapErrors silences it.
        if (!gIgnoreStartScreenMapErrors)
        {
            fLogPrint(LOG_GROUP_AUDIO, "%sthe sound-bank mapping names no bank for \"StartScreen\"\n",
                      gAssertOnMapErrors ? "Error: " : "Warning: ");
        }
        return;
    }
    mStartupBanks.fPushBack(bank);
}

void tAudioSystem::fShutdown()
{
    // Ahead of the early return and of fTerm: the master source has a game object, and if this is
    // its last reference the destructor unregisters it while the engine still runs.
    mMasterSource.fRelease();
    if (!mEngineStarted || fIsDisabled())
    {
        return;
    }
    // Makes a second call, such as the destructor's after an explicit shutdown, return above.
    mEngineStarted = false;
    // The reverse of fStartup: music ends before the engine it runs on, file access and streaming
    // after the engine that reads through them, and memory last, because the other layers free
    // through its hooks.
    Sound::fUnregisterAllGameObj();
    Sound::fMusicTerm();
    Sound::fTerm();
    // The engine dropped its banks; the manager's lists must not outlive them.
    tSoundBankManager::fInstance().fForgetAll();
    tAudioFilePackageIO::fInstance().fTerm();
    Sound::fStreamDestroy();
    Sound::fMemoryTerm();
}

void tAudioSystem::fTick(f32 step)
{
    // fStartup does not spawn these two sources, so their ramps are advanced here and not by a
    // think. Ramps come before the rendering so that it uses this tick's values.
    if (mMasterSource)
    {
        mMasterSource->fUpdateRamps(step);
    }
    if (mGlobalSource)
    {
        mGlobalSource->fUpdateRamps(step);
    }
    if (!fIsDisabled() && mEngineStarted)
    {
        Sound::fRenderAudio();
    }
}

void tAudioSystem::fRampGlobal(const char* name, f32 volume)
{
    if (mGlobalSource)
    {
        // Volumes come in as fractions and leave as 0 to 100: 0.5 becomes 50. The first call for a
        // name takes effect at the next tick without a glide; after that, going from 1.0 to 0.3
        // covers 70 and takes about one unit of step.
        mGlobalSource->fRampParam(tStringPtr(name), volume * 100.0f, gVolumeChangeRate);
    }
}

void tAudioSystem::fSetMusicVolume(f32 volume)
{
    // Kept even when there is no global source yet, but a ramp starts only if the source exists at
    // the time of the call.
    mMusicVolume = volume;
    fRampGlobal(cMusicVolume, volume);
}

void tAudioSystem::fSetSfxVolume(f32 volume)
{
    mSfxVolume = volume;
    fRampGlobal(cSfxVolume, volume);
}

void tAudioSystem::fSetHUDVolume(f32 volume)
{
    mHudVolume = volume;
    fRampGlobal(cHudVolume, volume);
}

void tAudioSystem::fSetListeningMode(s32 mode)
{
    mListeningMode = mode;
    // A mode outside 0 to 2 is remembered but sends nothing. Modes 0, 1 and 2 give 0, 0.5 and 1,
    // and all four limiter parameters get that same value at once, without a ramp.
    if (mode < 0 || mode > 2 || !mGlobalSource)
    {
        return;
    }
    const f32 value = static_cast<f32>(mode) * 0.5f;
    for (const char* name : cLimiterParams)
    {
        mGlobalSource->fSetAudioParamByName(name, value);
    }
}

// Giving the master source a mask takes it off the list of default followers, so later masks have
// to reach it through this method.
void tAudioSystem::fSetActiveListeners(u32 mask)
{
    if (mMasterSource)
    {
        mMasterSource->fSetActiveListeners(mask);
    }
    if (mGlobalSource)
    {
        mGlobalSource->fSetActiveListeners(mask);
    }
}

void tAudioSystem::fSetListenerMask(u32 mask)
{
    fSetActiveListeners(mask);
    // Stored before the followers are walked: a source being made meanwhile either reads the new
    // mask or is already in the list.
    fSetDefaultListenerMask(mask);
    tAudioSource::fSetDefaultListeners(mask);
}

// The last zone in the list is the newest and counts as the current one. Null is ignored, and the
// same zone can be pushed more than once.
void tAudioListener::fPushAudioZone(tAudioZone* zone)
{
    if (zone != nullptr)
    {
        mZones.fPushBack(tRefCounterPtr<tAudioZone>(zone));
    }
}

// Answers -1 when the zone is not held, 0 when the newest zone went and the one below it was
// entered again, and 1 for other removals. With A, B, C held, removing C re-enters B and gives 0,
// while removing A gives 1, as does removing the only zone. The search starts at the oldest, so a
// zone pushed twice loses its older entry first.
s32 tAudioListener::fRemoveAudioZone(tAudioZone* zone)
{
    for (u32 i = 0; i < mZones.fCount(); ++i)
    {
        if (mZones[i].fGetRawPtr() != zone)
        {
            continue;
        }
        // Worked out before the erase, which changes the count.
        const bool wasNewest = i + 1 == mZones.fCount();
        mZones.fEraseOrdered(i);
        if (wasNewest && mZones.fCount() != 0)
        {
            // Held while it applies itself again, whatever that does to the stack.
            const tRefCounterPtr<tAudioZone> current = mZones.fBack();
            current->fReenter(*this);
            return 0;
        }
        return 1;
    }
    return -1;
}

// Drops the zones without re-entering any of them.
void tAudioListener::fClearAudioZones()
{
    mZones.fSetCount(0);
}

bool tAudioListener::fHoldsAudioZone(const tAudioZone* zone) const noexcept
{
    for (const tRefCounterPtr<tAudioZone>& held : mZones)
    {
        if (held.fGetRawPtr() == zone)
        {
            return true;
        }
    }
    return false;
}

void tAudioSystem::fAddListener(tAudioListener* listener)
{
    // The lookup needs a counted pointer, so the raw one is wrapped first. Null is ignored and a
    // listener already listed is not added again.
    tAudioListenerPtr counted(listener);
    if (listener != nullptr && mListeners.fFind(counted) == nullptr)
    {
        mListeners.fPushBack(counted);
    }
}

void tAudioSystem::fRemoveListener(tAudioListener* listener)
{
    for (u32 i = 0; i < mListeners.fCount(); ++i)
    {
        if (mListeners[i].fGetRawPtr() == listener)
        {
            mListeners.fEraseOrdered(i);
            // Stopping at the first match is enough, since fAddListener lets in no duplicates.
            return;
        }
    }
}

// States belong to no source, so the audio-off check has to be made here, unlike in the switch and
// parameter calls below.
void tAudioSystem::fSetState(const tStringPtr& group, const tStringPtr& state)
{
    if (!fIsDisabled())
    {
        Sound::fSetState(group.fCStr(), state.fCStr());
    }
}

void tAudioSystem::fSetStateById(u32 groupId, u32 stateId)
{
    if (!fIsDisabled())
    {
        Sound::fSetState(groupId, stateId);
    }
}

u32 tAudioSystem::fIdFromName(const tStringPtr& name) const
{
    return fIsDisabled() ? 0 : Sound::fGetIdFromString(name.fCStr());
}

void tAudioSystem::fSetSwitch(u32 groupId, u32 stateId)
{
    // The list holds pointers to the members, which avoids copying counted pointers. A source that
    // is absent, as both are before fStartup and the master is after fShutdown, is skipped.
    for (const tAudioSourcePtr* source : {&mGlobalSource, &mMasterSource})
    {
        if (*source)
        {
            (*source)->fSetSwitch(groupId, stateId);
        }
    }
}

// A null state is passed through and resets the group on both sources.
void tAudioSystem::fSetSwitch(const char* group, const char* state)
{
    for (const tAudioSourcePtr* source : {&mGlobalSource, &mMasterSource})
    {
        if (*source)
        {
            (*source)->fSetSwitchByName(group, state);
        }
    }
}

void tAudioSystem::fSetSwitch(const tStringPtr& group, const tStringPtr& state)
{
    fSetSwitch(group.fCStr(), state.fCStr());
}

void tAudioSystem::fSetParam(u32 parameterId, f32 value)
{
    for (const tAudioSourcePtr* source : {&mGlobalSource, &mMasterSource})
    {
        if (*source)
        {
            (*source)->fSetAudioParam(parameterId, value);
        }
    }
}

void tAudioSystem::fSetParam(const char* name, f32 value)
{
    for (const tAudioSourcePtr* source : {&mGlobalSource, &mMasterSource})
    {
        if (*source)
        {
            (*source)->fSetAudioParamByName(name, value);
        }
    }
}

void tAudioSystem::fSetParam(const tStringPtr& name, f32 value)
{
    fSetParam(name.fCStr(), value);
}

// The direction is made unit length, so scale in the matrix's z axis does not matter: (0, 3, 4)
// has length 5 and becomes (0, 0.6, 0.8). A length of 1e-6 or less gives the zero vector, which
// avoids a division by nearly nothing. The position is flipped but not scaled.
Sound::tSoundPosition tAudioSystem::fSoundPosition(const Math::tVec3f& position,
                                                   const Math::tVec3f& orientation)
{
    Math::tVec3f direction = fFlip(orientation);
    const f32 length =
        std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    direction = length <= 1e-6f
                    ? Math::tVec3f(0.0f, 0.0f, 0.0f)
                    : Math::tVec3f(direction.x / length, direction.y / length, direction.z / length);
    return {fVector(fFlip(position)), fVector(direction)};
}

// The axes are flipped but not normalised, unlike in fSoundPosition, so any scale in the matrix
// reaches the engine.
Sound::tListenerPosition tAudioSystem::fListenerPosition(const Math::tMat3f& matrix)
{
    return {fVector(fFlip(matrix.fZAxis())), fVector(fFlip(matrix.fYAxis())),
            fVector(fFlip(matrix.fTranslation()))};
}

void tAudioSystem::fScriptSetState(const char* group, const char* state)
{
    if (!fIsDisabled())
    {
        // Null names from a script become empty text here, whereas fScriptSetSwitch passes null
        // on, where a null state means a reset.
        Sound::fSetState(group != nullptr ? group : "", state != nullptr ? state : "");
    }
}

void tAudioSystem::fScriptSetSwitch(const char* group, const char* state)
{
    fSetSwitch(group, state);
}

void tAudioSystem::fExportScriptInterface(tScriptVm& vm)
{
    // Bound without a constructor: scripts can call these methods on a system they are given but
    // cannot make one.
    tScriptClass<tAudioSystem, tScriptNoConstructor<tAudioSystem>> audio(vm.fVm());
    audio.fFunc("SetState", &tAudioSystem::fScriptSetState)
        .fFunc("SetSwitch", &tAudioSystem::fScriptSetSwitch);
    vm.fRootTable().fBind("AudioSystem", audio);
}
} // namespace Ekr
