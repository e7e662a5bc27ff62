#pragma once

// What the parts of the sound engine stand-in share: the engine's state (banks, objects, voices,
// the mixer's copies, the device and the threads) and the calls between the game's side and the
// mixer.

#include "platform/sound/SoundBankFile.hpp"
#include "platform/sound/SoundDevice.hpp"
#include "platform/sound/SoundEngine.hpp"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <pthread.h>

namespace Platform::Sound::Detail
{
using Test::eCall;

// The largest bank file the engine reads.
constexpr std::int64_t cMaxBankBytes = std::int64_t(256) << 20;
// One minute of output is kept for readers.
constexpr std::size_t cMaxOutputSamples = std::size_t(cSampleRate) * cChannels * 60;
// What waits in a device's queue after a mix: 60 ms at first. The device plays it down between
// mixes; a mix tops it up again by as many frames as the device played.
constexpr std::uint64_t cDeviceQueueFrames = cSampleRate * 60 / 1000;
// What the queue starts at on a device with its own clock when the system refuses the mixer
// thread a raised priority: a busy machine (a level load's threads on top of other programs)
// keeps an ordinary thread off for more than 60 ms now and then, and the first such hold-off
// must not be heard either.
constexpr std::uint64_t cUnraisedDeviceQueueFrames = cSampleRate * 120 / 1000;
// The most a device's queue is let grow to when the mixer thread was held off (a machine busy
// with other work, a level load's threads): a quarter of a second.
constexpr std::uint64_t cMostDeviceQueueFrames = cSampleRate / 4;
// How often the mixer thread looks at a device that plays by its own clock: a third of the
// least the queue holds between mixes (30 ms), so that a slow game frame is never heard.
constexpr std::chrono::milliseconds cMixerPeriod{10};
constexpr std::uint64_t cMixerPeriodFrames = cSampleRate * 10 / 1000;
// The mixer thread's stack: a few frames deep at most.
constexpr std::size_t cMixerStackBytes = std::size_t(256) << 10;
// Media a mix may let go of before the game's next call takes them back without the mixer's
// list growing (a growth allocates on the mixer thread).
constexpr std::size_t cMixerHandBackCapacity = 1024;
// The listeners a game may place, and so the bits of an object's listener mask that count.
constexpr std::uint32_t cMaxListeners = 8;
// The fewest frames over which a placed voice's gain may go from silence to full: 5 ms, short
// enough to follow a source that jumps, long enough not to click.
constexpr float cShortestGainRampFrames = 240.0f;
// Queued places past this many are thinned to the latest of each object (a game that places
// its objects every frame but renders seldom).
constexpr std::size_t cMostQueuedPlaces = 4096;

// Where an object is, as the mixer needs it.
struct tPlace
{
    bool mPlaced = false;
    tVector mPosition;
    std::uint32_t mListenerMask = 0;
};

struct tObject
{
    std::string mName;
    std::uint32_t mListenerMask = 0;
    bool mHasPosition = false;
    tSoundPosition mPosition;
    std::map<tUniqueId, tUniqueId> mSwitches;

    tPlace fPlace() const noexcept { return {mHasPosition, mPosition.mPosition, mListenerMask}; }
};

using tSamples = std::shared_ptr<const std::vector<std::int16_t>>;

struct tLoadedBank
{
    std::map<std::uint32_t, tSamples> mMedia;
    std::map<std::uint32_t, std::vector<tBankAction>> mEvents;
    std::vector<tBankParameter> mParameters;
};

struct tVoice
{
    tPlayingId mPlayingId = 0;
    tGameObjectId mObject = 0;
    // Set once the object is unregistered: the voice plays out but no longer answers to its id,
    // which a later object may take.
    bool mDetached = false;
    tBankId mBankId = 0;
    std::uint32_t mMediaId = 0;
    std::uint32_t mBusId = 0;
    bool mLoop = false;
    tSamples mSamples;
    std::size_t mFrame = 0;
    // Above 0 the voice is placed: heard from its object's place, silent at this distance.
    float mRadius = 0.0f;
    tPlace mPlace;
    // A placed voice's gains as the last mix left them (set by its first mix).
    bool mGainsSet = false;
    float mGainLeft = 1.0f;
    float mGainRight = 1.0f;
};

struct tPool
{
    bool mUsed = false;
    std::size_t mMemorySize = 0;
    std::uint32_t mBlockSize = 0;
    std::uint32_t mAttributes = 0;
    std::size_t mBytesInUse = 0;
};

// A change to what the mixer plays, made by the game's calls and taken by whoever mixes next,
// in order: the game's threads never hold the voices, so the mixer never waits on them.
struct tMixCommand
{
    enum class eKind : std::uint8_t
    {
        cStart,
        // Ends the voices of an object (not detached) on a medium.
        cStop,
        // The object is gone: its loops end, the rest play out detached where it last was.
        cEndObject,
        cDropBank,
        cDropAll,
        cGains
    };
    eKind mKind = eKind::cStart;
    tVoice mVoice;
    std::vector<std::pair<std::uint32_t, float>> mGains;
};

struct tBankJob
{
    bool mLoad = true;
    std::u16string mPath;
    tBankId mBankId = 0;
    tBankCallback mCallback = nullptr;
    void* mCookie = nullptr;
};

// The mixer thread, on a small stack of its own: it calls nothing deep, and all of its stack is
// touched within its first mixes (under the address sanitizer its stand-in frames, sized by the
// stack, too), so that it soon faults in no page as it mixes.
class tMixerThread
{
public:
    // False when no thread could be made.
    bool fStart(void (*procedure)()) noexcept;
    bool fRunning() const noexcept { return mStarted; }
    void fJoin() noexcept;

private:
    static void* fRun(void* self) noexcept;

    pthread_t mThread{};
    bool mStarted = false;
    void (*mProcedure)() = nullptr;
};

struct tEngine
{
    std::mutex mMutex;
    std::vector<Test::tCall> mCalls;
    std::array<std::uint32_t, std::size_t(eCall::cCount)> mInjected{};
    std::array<std::uint32_t, std::size_t(eCall::cCount)> mCounts{};

    bool mMemory = false;
    bool mStream = false;
    bool mInit = false;
    bool mMusic = false;
    std::uint32_t mMaxPools = 0;
    tMemoryHooks mHooks;
    tLowLevelIo* mResolver = nullptr;
    bool mDevice = false;
    std::uint32_t mFramesPerRender = cDefaultFramesPerRender;

    std::map<tGameObjectId, tObject> mObjects;
    std::map<std::uint32_t, tListenerPosition> mListeners;
    std::map<std::pair<tUniqueId, tGameObjectId>, float> mRtpc;
    std::map<tUniqueId, tUniqueId> mStates;
    std::map<tUniqueId, std::uint32_t> mTriggers;
    std::map<tBankId, tLoadedBank> mBanks;
    tPlayingId mNextPlayingId = 1;

    // What the mixer owns: the voices, the buses' gains, the output and the device's counts.
    // Held by the mixer thread while it mixes (and by a render on the caller's thread when no
    // mixer thread runs); the game's calls never take it, they queue commands instead.
    std::mutex mMixMutex;
    std::vector<tVoice> mVoices;
    std::vector<std::pair<std::uint32_t, float>> mMixGains;
    std::vector<tMixCommand> mTakenCommands;
    // Media the mixer let go of, handed back so that their memory is freed off the mixer thread.
    std::vector<tSamples> mRetiring;
    // The mix's working buffers, touched whole before the mixer thread mixes: a mix never
    // faults in a page of them (a fault waits for the process's memory lock, which a load's
    // mappings hold while the disk is slow).
    std::vector<float> mMixScratch;
    std::vector<std::int16_t> mRenderScratch;
    // The latest minute of output as a ring of `cMaxOutputSamples`, made whole at the first
    // `fInit` so that keeping it never allocates: `mOutputCount` samples from `mOutputStart`.
    std::vector<std::int16_t> mOutput;
    std::size_t mOutputStart = 0;
    std::size_t mOutputCount = 0;
    // The hand-over between the game's calls and the mixer: the mixer only ever tries this lock,
    // and mixes on with what it has when a caller holds it.
    std::mutex mCommandMutex;
    // What the game changed since its last render: voice starts and stops, objects' new places
    // in order, and the listeners placed.
    std::vector<tMixCommand> mCommands;
    std::vector<std::pair<tGameObjectId, tPlace>> mPlaces;
    std::size_t mPlacesThinnedAt = cMostQueuedPlaces;
    std::array<tListenerPosition, cMaxListeners> mListenerPlaces{};
    std::uint32_t mListenersChanged = 0;
    // What the renders handed over since the mixer last took it (`fHandOverFrame`): a frame's
    // changes reach the mix together, never a sound started without the listener's move that
    // came after it in the same frame.
    std::vector<tMixCommand> mReadyCommands;
    std::vector<std::pair<tGameObjectId, tPlace>> mReadyPlaces;
    std::array<tListenerPosition, cMaxListeners> mReadyListenerPlaces{};
    std::uint32_t mReadyListenersChanged = 0;
    std::vector<tSamples> mRetired;
    // Commands the mixer applied, handed back with the media so that what they hold (a bus's
    // old gains) is freed off the mixer thread.
    std::vector<tMixCommand> mSpentCommands;
    // The mixer's own copies (under the mix lock): places taken, and the listeners it places
    // voices against (bit i of `mMixListenersPlaced` once listener i has a place).
    std::vector<std::pair<tGameObjectId, tPlace>> mTakenPlaces;
    std::array<tListenerPosition, cMaxListeners> mMixListeners{};
    std::uint32_t mMixListenersPlaced = 0;
    // The audio device: asked for by the program, open between `fInit` and `fTerm`.
    bool mDeviceWanted = false;
    std::string mDeviceDriverWanted;
    std::string mDeviceDriver;
    std::string mDeviceError;
    // The test device in place of SDL's, asked for by a test before `fInit`.
    bool mTestDeviceWanted = false;
    // Frames mixed into the device's queue since it opened, and how many a mix leaves waiting
    // (under the mix lock).
    std::uint64_t mDeviceMixed = 0;
    std::uint64_t mDeviceQueue = cDeviceQueueFrames;
    // A test's stall of the mixer thread: its next wait lasts this long (under the mix lock).
    std::chrono::milliseconds mMixerStall{0};
    // Keeps a device with its own clock fed between the game's frames; stopped before it
    // closes. Its wake, stop and start flags are under the mix lock.
    tMixerThread mMixerThread;
    std::condition_variable mMixerWake;
    bool mStopMixer = false;
    bool mMixerStarted = false;
    bool mMixerRaised = false;
    // The mixer thread's page faults by the end of its latest mix (under the mix lock).
    std::uint64_t mMixerPageFaults = 0;

    std::u16string mLanguage = u"English(US)";
    std::vector<std::pair<tLanguageObserver, void*>> mLanguageObservers;

    std::vector<tPool> mPools;
    std::map<void*, std::pair<tPoolId, std::size_t>> mBlocks;

    // The bank thread and its queue; its own lock so that a completion may call back in.
    std::mutex mQueueMutex;
    std::condition_variable mQueueChanged;
    std::deque<tBankJob> mQueue;
    bool mStopBankThread = false;
    bool mHoldBankThread = false;
    std::thread mBankThread;
};

tEngine& fEngine();

float fBusGainLocked(const tEngine& engine, tUniqueId busId);
void fTermLocked(tEngine& engine);
void fStopBankThread(tEngine& engine);
void fFreeAllBlocks(tEngine& engine, tPoolId pool);

// The mixer (SoundEngineMixer.cpp).
// What the mixer handed back (media and applied commands), taken by a game's call with the
// hand-over lock held and freed once it is let go.
struct tHandedBack
{
    std::vector<tSamples> mMedia;
    std::vector<tMixCommand> mCommands;
};
void fTakeHandedBackLocked(tEngine& engine, tHandedBack& back);
void fHandOverFrame(tEngine& engine);
void fApplyMixCommands(tEngine& engine, bool wait);
void fMixLocked(tEngine& engine, std::uint32_t frames);
std::uint64_t fMixForDeviceLocked(tEngine& engine);
void fMixerThread();
void fStopMixer(tEngine& engine);
} // namespace Platform::Sound::Detail
