/*
 * Gives tests a window on the one engine that `fEngine` returns, and a few levers to drive it. The
 * readers copy values out under the lock that guards them: the engine lock for the call log,
 * objects, banks and blocks, the mix lock for what the mixer owns. The levers store a flag or
 * count for the engine's own code to act on, and wake the bank or mixer thread where one may be
 * waiting. `fReset` puts the shared engine back to a starting state between tests, so it stops
 * both threads before it clears anything.
 */
#include "platform/sound/SoundEngine.hpp"

#include "platform/sound/SoundEngineState.hpp"

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

// What tests read of the sound engine stand-in and the failures they inject into it.

namespace Platform::Sound
{
using namespace Detail;

namespace Test
{
const char* fCallName(eCall call) noexcept
{
    // Indexed by the value of `eCall`, so the names must stand in the order of its enumerators.
    // The assertion below catches a missing or extra name, but not two that are swapped.
    static constexpr const char* cNames[] = {"SetLocalOutput",
                                             "MemoryInit",
                                             "StreamGetDefaultSettings",
                                             "StreamCreate",
                                             "StreamGetDefaultDeviceSettings",
                                             "GetFileLocationResolver",
                                             "SetFileLocationResolver",
                                             "CreateDevice",
                                             "GetDefaultInitSettings",
                                             "GetDefaultPlatformInitSettings",
                                             "Init",
                                             "RegisterCodec",
                                             "MusicGetDefaultInitSettings",
                                             "MusicInit",
                                             "RegisterPlugin",
                                             "UnregisterAllGameObj",
                                             "MusicTerm",
                                             "Term",
                                             "DestroyDevice",
                                             "StreamDestroy",
                                             "MemoryTerm",
                                             "RenderAudio",
                                             "RegisterGameObj",
                                             "UnregisterGameObj",
                                             "SetActiveListeners",
                                             "SetPosition",
                                             "SetListenerPosition",
                                             "PostEvent",
                                             "PostTrigger",
                                             "SetSwitch",
                                             "SetState",
                                             "SetRTPCValue",
                                             "GetIDFromString",
                                             "LoadBank",
                                             "UnloadBank",
                                             "CreatePool",
                                             "DestroyPool",
                                             "AddLanguageChangeObserver"};
    static_assert(std::size(cNames) == std::size_t(eCall::cCount));
    // `cCount` itself and values past it give an empty string, never a null pointer.
    return call < eCall::cCount ? cNames[std::size_t(call)] : "";
}

// Returns a copy, made before the guard lets go of the lock, so the caller can walk it while other
// threads go on logging calls.
std::vector<tCall> fCalls() noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    return engine.mCalls;
}

std::uint32_t fCallCount(eCall call) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    return call < eCall::cCount ? engine.mCounts[std::size_t(call)] : 0;
}

// The log and the counts go together under one lock, so that they keep agreeing. Injected failures
// stay as they are.
void fClearCalls() noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    engine.mCalls.clear();
    engine.mCounts.fill(0);
}

// The count replaces what was set before and is not added to it: 3 and then 1 leaves 1. A call out
// of range is ignored.
void fInjectFailure(eCall call, std::uint32_t count) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    if (call < eCall::cCount)
    {
        engine.mInjected[std::size_t(call)] = count;
    }
}

void fUseTestDevice(bool use) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    engine.mTestDeviceWanted = use;
}

// Goes straight to the device and takes none of the engine's locks here, as does
// `fTakeTestDevicePlayed`.
void fAdvanceTestDevice(std::uint32_t frames) noexcept
{
    Device::fAdvanceTest(frames);
}

std::vector<std::int16_t> fTakeTestDevicePlayed() noexcept
{
    return Device::fTakeTestPlayed();
}

void fHoldBankThread(bool hold) noexcept
{
    tEngine& engine = fEngine();
    {
        // The flag changes under the queue's lock so that a thread about to wait on
        // `mQueueChanged` cannot miss it. The notification comes after the lock is released, so
        // the woken thread need not block on it at once.
        std::lock_guard lock(engine.mQueueMutex);
        engine.mHoldBankThread = hold;
    }
    engine.mQueueChanged.notify_all();
}

// Taking the mix lock waits for a mix in progress to end, so the stall never changes in the middle
// of one.
void fStallMixer(std::chrono::milliseconds stall) noexcept
{
    tEngine& engine = fEngine();
    {
        std::lock_guard lock(engine.mMixMutex);
        engine.mMixerStall = stall;
    }
    engine.mMixerWake.notify_all();
}

bool fMixerRaised() noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMixMutex);
    return engine.mMixerRaised;
}

// A running total as of the latest mix: the difference between two readings is what the mixes
// between them added.
std::uint64_t fMixerPageFaults() noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMixMutex);
    return engine.mMixerPageFaults;
}

std::uint32_t fDeviceQueueFrames() noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMixMutex);
    // The queue is counted in frames and let grow to a quarter of a second at most, which fits
    // easily in 32 bits.
    return std::uint32_t(engine.mDeviceQueue);
}

void fReset() noexcept
{
    tEngine& engine = fEngine();
    // A test may have left the bank thread on hold, so it is let go before it is stopped.
    fHoldBankThread(false);
    fStopMixer(engine);
    fStopBankThread(engine);
    // Taken only after both threads are stopped: a bank's completion may call back into the
    // engine, and stopping the thread with this lock held could leave each waiting for the other.
    std::lock_guard lock(engine.mMutex);
    fTermLocked(engine);
    // Blocks go before the pool table is cleared, because each entry in `mBlocks` names its pool
    // by id.
    fFreeAllBlocks(engine, cInvalidPool);
    engine.mPools.clear();
    engine.mMemory = engine.mStream = engine.mMusic = engine.mDevice = false;
    engine.mResolver = nullptr;
    engine.mHooks = {};
    engine.mFramesPerRender = cDefaultFramesPerRender;
    // Playing ids start over, so an id kept from before the reset may come up again for another
    // sound.
    engine.mNextPlayingId = 1;
    {
        // The mix lock is taken inside the engine lock; code that needs both must keep this order.
        // Zeroing the start and count empties the ring, while its buffer stays allocated.
        std::lock_guard mix(engine.mMixMutex);
        engine.mOutputStart = engine.mOutputCount = 0;
    }
    engine.mDeviceWanted = false;
    engine.mTestDeviceWanted = false;
    engine.mDeviceDriverWanted.clear();
    engine.mDeviceError.clear();
    engine.mLanguage = u"English(US)";
    engine.mLanguageObservers.clear();
    // Cleared after the teardown above, so that nothing logged before or during it reaches the
    // next test. Unlike `fClearCalls`, this also drops the injected failures.
    engine.mCalls.clear();
    engine.mCounts.fill(0);
    engine.mInjected.fill(0);
}

bool fIsRegistered(tGameObjectId object) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    return engine.mObjects.count(object) != 0;
}

// An unknown object and one registered with an empty name both give an empty string;
// `fIsRegistered` tells them apart.
std::string fGameObjectName(tGameObjectId object) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    const auto found = engine.mObjects.find(object);
    return found != engine.mObjects.end() ? found->second.mName : std::string();
}

std::uint32_t fActiveListeners(tGameObjectId object) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    const auto found = engine.mObjects.find(object);
    return found != engine.mObjects.end() ? found->second.mListenerMask : 0;
}

// False both for an unknown object and for one that has no position yet; `position` is then left
// untouched.
bool fPosition(tGameObjectId object, tSoundPosition& position) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    const auto found = engine.mObjects.find(object);
    if (found == engine.mObjects.end() || !found->second.mHasPosition)
    {
        return false;
    }
    position = found->second.mPosition;
    return true;
}

bool fListenerPosition(std::uint32_t listenerIndex, tListenerPosition& position) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    const auto found = engine.mListeners.find(listenerIndex);
    if (found == engine.mListeners.end())
    {
        return false;
    }
    position = found->second;
    return true;
}

bool fRtpcValue(tUniqueId parameterId, tGameObjectId object, float& value) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    // Looks up exactly this pair of parameter and object: a value set for another object is not
    // used in its place.
    const auto found = engine.mRtpc.find({parameterId, object});
    if (found == engine.mRtpc.end())
    {
        return false;
    }
    value = found->second;
    return true;
}

tUniqueId fState(tUniqueId groupId) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    const auto found = engine.mStates.find(groupId);
    return found != engine.mStates.end() ? found->second : 0;
}

// Switches are kept per object, so the same group can differ between two objects. 0 stands for an
// unknown object as well as a group never set on it.
tUniqueId fSwitch(tUniqueId groupId, tGameObjectId object) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    const auto found = engine.mObjects.find(object);
    if (found == engine.mObjects.end())
    {
        return 0;
    }
    const auto value = found->second.mSwitches.find(groupId);
    return value != found->second.mSwitches.end() ? value->second : 0;
}

std::uint32_t fTriggerCount(tUniqueId triggerId) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    const auto found = engine.mTriggers.find(triggerId);
    return found != engine.mTriggers.end() ? found->second : 0;
}

bool fIsBankLoaded(tBankId bankId) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    return engine.mBanks.count(bankId) != 0;
}

float fBusGain(tUniqueId busId) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    return fBusGainLocked(engine, busId);
}

// Counts blocks, not bytes, over all pools together: two blocks in one pool and one in another
// give 3.
std::uint32_t fLiveBlocks() noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    return std::uint32_t(engine.mBlocks.size());
}
} // namespace Test
} // namespace Platform::Sound
