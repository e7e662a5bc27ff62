#include "platform/sound/SoundEngine.hpp"

#include "platform/sound/SoundBankFile.hpp"
#include "platform/sound/SoundDevice.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <thread>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace Platform::Sound
{
namespace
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
    std::vector<float> mMixScratch;
    std::vector<std::int16_t> mRenderScratch;
    std::deque<std::int16_t> mOutput;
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
    std::thread mMixerThread;
    std::condition_variable mMixerWake;
    bool mStopMixer = false;
    bool mMixerStarted = false;
    bool mMixerRaised = false;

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

tEngine& fEngine()
{
    // Never destroyed: the bank thread and late callers may still reach it at exit.
    static auto* engine = new tEngine;
    return *engine;
}

std::uint64_t fFloatBits(float value) noexcept
{
    return std::bit_cast<std::uint32_t>(value);
}

// The calls kept for `Test::fCalls`: a game that runs for hours posts millions, so past this
// many the older half goes (the counts stay exact).
constexpr std::size_t cMostRecordedCalls = std::size_t(1) << 16;

// Records a call; true when an injected failure takes it. Called with the lock held.
bool fRecord(tEngine& engine, eCall call, std::uint64_t a = 0, std::uint64_t b = 0, std::uint64_t c = 0)
{
    if (engine.mCalls.size() >= cMostRecordedCalls)
    {
        engine.mCalls.erase(engine.mCalls.begin(), engine.mCalls.begin() + cMostRecordedCalls / 2);
    }
    engine.mCalls.push_back({call, a, b, c});
    ++engine.mCounts[std::size_t(call)];
    std::uint32_t& injected = engine.mInjected[std::size_t(call)];
    if (injected != 0)
    {
        --injected;
        return true;
    }
    return false;
}

std::string fNarrow(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
    {
        out += c < 0x80 ? char(c) : '?';
    }
    return out;
}

// The id of a bank loaded by path: a file name of digits is its own id, any other name's stem
// hashes as names do.
tBankId fBankIdFromPath(const std::u16string& path)
{
    std::string name = fNarrow(path);
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
    {
        name.erase(0, slash + 1);
    }
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
    {
        name.erase(dot);
    }
    if (!name.empty() && name.size() <= 9 &&
        std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
    {
        return tBankId(std::strtoul(name.c_str(), nullptr, 10));
    }
    return fIdFromString(name);
}

// Reads a whole file through the program's I/O. Called without the lock.
tResult fReadWholeFile(tLowLevelIo& io, const std::u16string& path, std::vector<std::uint8_t>& bytes)
{
    tFileDescriptor file;
    const tFileSystemFlags bankFlags;
    bool synchronous = true;
    const tResult opened = io.fOpen(path, eOpenMode::cRead, &bankFlags, synchronous, file);
    if (opened != cSuccess)
    {
        return opened;
    }
    tResult result = cSuccess;
    if (file.mFileSize < 0 || file.mFileSize > cMaxBankBytes)
    {
        result = cInvalidFile;
    }
    else
    {
        bytes.resize(std::size_t(file.mFileSize));
        std::size_t at = 0;
        while (at < bytes.size())
        {
            std::uint32_t read = 0;
            const std::uint32_t want = std::uint32_t(std::min<std::size_t>(bytes.size() - at, 1u << 20));
            if (io.fRead(file, bytes.data() + at, want, at, read) != cSuccess || read == 0 || read > want)
            {
                result = cFail;
                break;
            }
            at += read;
        }
    }
    io.fClose(file);
    return result;
}

// Decodes a bank's media; the bank is not yet visible to the mixer.
tResult fDecodeBank(const std::vector<std::uint8_t>& bytes, tLoadedBank& loaded)
{
    tBankFile file;
    std::string error;
    if (!fReadBankFile(bytes.data(), bytes.size(), file, error))
    {
        return cInvalidFile;
    }
    for (const tBankMedium& medium : file.mMedia)
    {
        auto samples = std::make_shared<std::vector<std::int16_t>>();
        if (!fDecodeWav(medium.mBytes.data(), medium.mBytes.size(), *samples, error))
        {
            return cInvalidFile;
        }
        loaded.mMedia[medium.mId] = std::move(samples);
    }
    for (tBankEvent& event : file.mEvents)
    {
        loaded.mEvents[event.mId] = std::move(event.mActions);
    }
    loaded.mParameters = std::move(file.mParameters);
    return cSuccess;
}

// Queues a change for the mixer, and takes back the media it let go of: they are freed here,
// on the caller's thread, once the hand-over lock is let go.
void fQueueMix(tEngine& engine, tMixCommand&& command)
{
    std::vector<tSamples> retired;
    {
        std::lock_guard lock(engine.mCommandMutex);
        engine.mCommands.push_back(std::move(command));
        retired.swap(engine.mRetired);
    }
}

tMixCommand fMixCommand(tMixCommand::eKind kind, tGameObjectId object = 0, std::uint32_t mediaId = 0,
                        tBankId bankId = 0)
{
    tMixCommand command;
    command.mKind = kind;
    command.mVoice.mObject = object;
    command.mVoice.mMediaId = mediaId;
    command.mVoice.mBankId = bankId;
    return command;
}

// Hands the mixer an object's new place. The queue keeps only the latest place of each object
// once it grows long, so that it stays as long as the objects are many.
void fQueuePlace(tEngine& engine, tGameObjectId object, const tPlace& place)
{
    std::lock_guard lock(engine.mCommandMutex);
    std::vector<std::pair<tGameObjectId, tPlace>>& places = engine.mPlaces;
    places.emplace_back(object, place);
    if (places.size() < engine.mPlacesThinnedAt)
    {
        return;
    }
    std::stable_sort(places.begin(), places.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::size_t kept = 0;
    for (std::size_t at = 0; at < places.size(); ++at)
    {
        if (at + 1 == places.size() || places[at + 1].first != places[at].first)
        {
            places[kept++] = places[at];
        }
    }
    places.resize(kept);
    engine.mPlacesThinnedAt = std::max(cMostQueuedPlaces, 2 * kept);
}

void fQueueListener(tEngine& engine, std::uint32_t listenerIndex, const tListenerPosition& position)
{
    std::lock_guard lock(engine.mCommandMutex);
    engine.mListenerPlaces[listenerIndex] = position;
    engine.mListenersChanged |= 1u << listenerIndex;
}

float fBusGainLocked(const tEngine& engine, tUniqueId busId);

// Hands the mixer the gain of every bus a game parameter drives (the others mix at 1). Called
// with the lock held, whenever a bank or a global game parameter changes.
void fPublishGainsLocked(tEngine& engine)
{
    tMixCommand command = fMixCommand(tMixCommand::eKind::cGains);
    for (const auto& [bankId, bank] : engine.mBanks)
    {
        for (const tBankParameter& parameter : bank.mParameters)
        {
            if (std::none_of(command.mGains.begin(), command.mGains.end(),
                             [&](const auto& gain) { return gain.first == parameter.mBusId; }))
            {
                command.mGains.emplace_back(parameter.mBusId, fBusGainLocked(engine, parameter.mBusId));
            }
        }
    }
    fQueueMix(engine, std::move(command));
}

tResult fInstallBank(tEngine& engine, tBankId bankId, tLoadedBank&& loaded)
{
    if (engine.mBanks.count(bankId) != 0)
    {
        return cBankAlreadyLoaded;
    }
    engine.mBanks.emplace(bankId, std::move(loaded));
    fPublishGainsLocked(engine);
    return cSuccess;
}

// A load by path: the reading and decoding run without the lock.
tResult fLoadBankNow(const std::u16string& path, tBankId bankId)
{
    tEngine& engine = fEngine();
    tLowLevelIo* io = nullptr;
    {
        std::lock_guard lock(engine.mMutex);
        if (!engine.mInit || engine.mResolver == nullptr)
        {
            return cFail;
        }
        if (engine.mBanks.count(bankId) != 0)
        {
            return cBankAlreadyLoaded;
        }
        io = engine.mResolver;
    }
    std::vector<std::uint8_t> bytes;
    const tResult read = fReadWholeFile(*io, path, bytes);
    if (read != cSuccess)
    {
        return read;
    }
    tLoadedBank loaded;
    const tResult decoded = fDecodeBank(bytes, loaded);
    if (decoded != cSuccess)
    {
        return decoded;
    }
    std::lock_guard lock(engine.mMutex);
    return engine.mInit ? fInstallBank(engine, bankId, std::move(loaded)) : cFail;
}

tResult fUnloadBankNow(tEngine& engine, tBankId bankId)
{
    if (engine.mBanks.erase(bankId) == 0)
    {
        return cIdNotFound;
    }
    fQueueMix(engine, fMixCommand(tMixCommand::eKind::cDropBank, 0, 0, bankId));
    fPublishGainsLocked(engine);
    return cSuccess;
}

void fBankThread()
{
    tEngine& engine = fEngine();
    for (;;)
    {
        tBankJob job;
        bool stopping = false;
        {
            std::unique_lock lock(engine.mQueueMutex);
            engine.mQueueChanged.wait(
                lock, [&]
                { return engine.mStopBankThread || (!engine.mQueue.empty() && !engine.mHoldBankThread); });
            if (engine.mQueue.empty())
            {
                return;
            }
            job = std::move(engine.mQueue.front());
            engine.mQueue.pop_front();
            stopping = engine.mStopBankThread;
        }
        tResult result = cFail;
        if (!stopping)
        {
            if (job.mLoad)
            {
                result = fLoadBankNow(job.mPath, job.mBankId);
            }
            else
            {
                std::lock_guard lock(engine.mMutex);
                result = fUnloadBankNow(engine, job.mBankId);
            }
        }
        if (job.mCallback != nullptr)
        {
            job.mCallback(job.mBankId, result, job.mCookie);
        }
    }
}

void fQueueBankJob(tEngine& engine, tBankJob&& job)
{
    {
        std::lock_guard lock(engine.mQueueMutex);
        engine.mQueue.push_back(std::move(job));
    }
    engine.mQueueChanged.notify_one();
}

// The gain of a bus: each game parameter mapped to it scales it by its global value / 100.
float fBusGainLocked(const tEngine& engine, tUniqueId busId)
{
    float gain = 1.0f;
    for (const auto& [bankId, bank] : engine.mBanks)
    {
        for (const tBankParameter& parameter : bank.mParameters)
        {
            if (parameter.mBusId != busId)
            {
                continue;
            }
            const auto value = engine.mRtpc.find({parameter.mParameterId, cGlobalGameObject});
            if (value != engine.mRtpc.end())
            {
                gain *= std::clamp(value->second / 100.0f, 0.0f, 1.0f);
            }
        }
    }
    return gain;
}

tPlayingId fPostLocked(tEngine& engine, tUniqueId eventId, tGameObjectId object)
{
    // The global scope plays as a registered object does (a sound without a place: the menus'
    // and the HUD's); any other object must be registered.
    if (fRecord(engine, eCall::cPostEvent, eventId, object) || !engine.mInit ||
        (object != cGlobalGameObject && engine.mObjects.count(object) == 0))
    {
        return cInvalidPlayingId;
    }
    for (const auto& [bankId, bank] : engine.mBanks)
    {
        const auto event = bank.mEvents.find(eventId);
        if (event == bank.mEvents.end())
        {
            continue;
        }
        const tPlayingId playingId = engine.mNextPlayingId++;
        if (engine.mNextPlayingId == cInvalidPlayingId)
        {
            engine.mNextPlayingId = 1;
        }
        for (const tBankAction& action : event->second)
        {
            if (action.mKind == cActionStop)
            {
                fQueueMix(engine, fMixCommand(tMixCommand::eKind::cStop, object, action.mMediaId));
                continue;
            }
            // A medium is looked for in the event's own bank first, then in the others.
            tSamples samples;
            tBankId mediaBank = bankId;
            if (const auto found = bank.mMedia.find(action.mMediaId); found != bank.mMedia.end())
            {
                samples = found->second;
            }
            else
            {
                for (const auto& [otherId, other] : engine.mBanks)
                {
                    if (const auto found2 = other.mMedia.find(action.mMediaId); found2 != other.mMedia.end())
                    {
                        samples = found2->second;
                        mediaBank = otherId;
                        break;
                    }
                }
            }
            if (samples && !samples->empty())
            {
                tMixCommand command = fMixCommand(tMixCommand::eKind::cStart);
                tVoice& voice = command.mVoice;
                voice.mPlayingId = playingId;
                voice.mObject = object;
                voice.mBankId = mediaBank;
                voice.mMediaId = action.mMediaId;
                voice.mBusId = action.mBusId;
                voice.mLoop = (action.mFlags & cActionLoop) != 0;
                voice.mSamples = std::move(samples);
                // The global scope has no place: what it plays is the menus' and the HUD's.
                if (object != cGlobalGameObject)
                {
                    voice.mRadius = action.mRadius;
                    voice.mPlace = engine.mObjects.at(object).fPlace();
                }
                fQueueMix(engine, std::move(command));
            }
        }
        return playingId;
    }
    return cInvalidPlayingId;
}

void fTermLocked(tEngine& engine)
{
    engine.mInit = false;
    engine.mObjects.clear();
    engine.mListeners.clear();
    engine.mRtpc.clear();
    engine.mStates.clear();
    engine.mTriggers.clear();
    engine.mBanks.clear();
    {
        std::lock_guard lock(engine.mCommandMutex);
        engine.mCommands.clear();
        engine.mRetired.clear();
        engine.mPlaces.clear();
        engine.mPlacesThinnedAt = cMostQueuedPlaces;
        engine.mListenersChanged = 0;
        engine.mReadyCommands.clear();
        engine.mReadyPlaces.clear();
        engine.mReadyListenersChanged = 0;
    }
    std::lock_guard mix(engine.mMixMutex);
    engine.mVoices.clear();
    engine.mMixGains.clear();
    engine.mTakenCommands.clear();
    engine.mRetiring.clear();
    engine.mTakenPlaces.clear();
    engine.mMixListenersPlaced = 0;
    if (Device::fIsOpen())
    {
        Device::fClose();
        engine.mDeviceDriver.clear();
    }
    engine.mDeviceMixed = 0;
}

// Moves a voice's medium to those handed back, so that the mixer never frees one.
void fRetire(tEngine& engine, tVoice& voice)
{
    engine.mRetiring.push_back(std::move(voice.mSamples));
}

// Hands the changes the game made since its last render to the mixer, after those handed over
// before and not taken yet. Called with the hand-over lock held.
void fHandOverFrameLocked(tEngine& engine)
{
    if (engine.mReadyCommands.empty())
    {
        engine.mReadyCommands.swap(engine.mCommands);
    }
    else
    {
        std::move(engine.mCommands.begin(), engine.mCommands.end(), std::back_inserter(engine.mReadyCommands));
        engine.mCommands.clear();
    }
    if (engine.mReadyPlaces.empty())
    {
        engine.mReadyPlaces.swap(engine.mPlaces);
    }
    else
    {
        engine.mReadyPlaces.insert(engine.mReadyPlaces.end(), engine.mPlaces.begin(), engine.mPlaces.end());
        engine.mPlaces.clear();
    }
    engine.mPlacesThinnedAt = cMostQueuedPlaces;
    for (std::uint32_t listener = 0; listener < cMaxListeners; ++listener)
    {
        if ((engine.mListenersChanged & (1u << listener)) != 0)
        {
            engine.mReadyListenerPlaces[listener] = engine.mListenerPlaces[listener];
        }
    }
    engine.mReadyListenersChanged |= engine.mListenersChanged;
    engine.mListenersChanged = 0;
}

void fHandOverFrame(tEngine& engine)
{
    std::lock_guard lock(engine.mCommandMutex);
    fHandOverFrameLocked(engine);
}

// Takes the changes the game's renders handed over and applies them in order. The mixer thread
// only tries the hand-over lock (`wait` false): a caller holding it never holds the mix up, and
// what was handed over is taken at the next mix. Called with the mix lock held.
void fApplyMixCommands(tEngine& engine, bool wait)
{
    {
        std::unique_lock lock(engine.mCommandMutex, std::defer_lock);
        if (wait)
        {
            lock.lock();
        }
        else if (!lock.try_lock())
        {
            return;
        }
        engine.mTakenCommands.swap(engine.mReadyCommands);
        engine.mTakenPlaces.swap(engine.mReadyPlaces);
        for (std::uint32_t listener = 0; listener < cMaxListeners; ++listener)
        {
            if ((engine.mReadyListenersChanged & (1u << listener)) != 0)
            {
                engine.mMixListeners[listener] = engine.mReadyListenerPlaces[listener];
            }
        }
        engine.mMixListenersPlaced |= engine.mReadyListenersChanged;
        engine.mReadyListenersChanged = 0;
        if (engine.mRetired.empty())
        {
            engine.mRetired.swap(engine.mRetiring);
        }
    }
    using eKind = tMixCommand::eKind;
    for (tMixCommand& command : engine.mTakenCommands)
    {
        const tVoice& what = command.mVoice;
        const auto fEnd = [&](auto&& ends)
        {
            std::erase_if(engine.mVoices,
                          [&](tVoice& voice)
                          {
                              if (!ends(voice))
                              {
                                  return false;
                              }
                              fRetire(engine, voice);
                              return true;
                          });
        };
        switch (command.mKind)
        {
            case eKind::cStart:
                engine.mVoices.push_back(std::move(command.mVoice));
                break;
            case eKind::cStop:
                fEnd(
                    [&](const tVoice& voice) {
                        return voice.mObject == what.mObject && !voice.mDetached &&
                               voice.mMediaId == what.mMediaId;
                    });
                break;
            case eKind::cEndObject:
                fEnd([&](const tVoice& voice) { return voice.mObject == what.mObject && voice.mLoop; });
                for (tVoice& voice : engine.mVoices)
                {
                    if (!voice.mDetached && voice.mObject == what.mObject)
                    {
                        voice.mDetached = true;
                        voice.mPlace = what.mPlace;
                    }
                }
                break;
            case eKind::cDropBank:
                fEnd([&](const tVoice& voice) { return voice.mBankId == what.mBankId; });
                break;
            case eKind::cDropAll:
                fEnd([](const tVoice&) { return true; });
                break;
            case eKind::cGains:
                engine.mMixGains.swap(command.mGains);
                break;
        }
    }
    engine.mTakenCommands.clear();
    // Places after the starts and ends they came with: a voice started in this batch took its
    // object's place as it was posted, and what came since moves it on.
    for (const auto& [object, place] : engine.mTakenPlaces)
    {
        for (tVoice& voice : engine.mVoices)
        {
            if (voice.mObject == object && !voice.mDetached)
            {
                voice.mPlace = place;
            }
        }
    }
    engine.mTakenPlaces.clear();
}

struct tGains
{
    float mLeft = 1.0f;
    float mRight = 1.0f;
};

tVector fMinus(const tVector& a, const tVector& b) noexcept
{
    return {a.mX - b.mX, a.mY - b.mY, a.mZ - b.mZ};
}
float fDot(const tVector& a, const tVector& b) noexcept
{
    return a.mX * b.mX + a.mY * b.mY + a.mZ * b.mZ;
}
tVector fCross(const tVector& a, const tVector& b) noexcept
{
    return {a.mY * b.mZ - a.mZ * b.mY, a.mZ * b.mX - a.mX * b.mZ, a.mX * b.mY - a.mY * b.mX};
}

// The gains a listener hears a placed source at (the law SoundEngine.hpp gives).
tGains fPlacedGains(const tListenerPosition& listener, const tVector& source, float radius) noexcept
{
    const tVector offset = fMinus(source, listener.mPosition);
    const float distance = std::sqrt(fDot(offset, offset));
    if (!(distance < radius))
    {
        return {0.0f, 0.0f};
    }
    const float falloff = 1.0f - distance / radius;
    const tVector right = fCross(listener.mTop, listener.mFront);
    const float rightLength = std::sqrt(fDot(right, right));
    float across = 0.0f;
    if (rightLength > 1e-6f && distance > 1e-6f)
    {
        across = std::clamp(fDot(offset, right) / (rightLength * distance), -1.0f, 1.0f);
    }
    const float angle = (across + 1.0f) * std::numbers::pi_v<float> / 4.0f;
    return {falloff * std::cos(angle), falloff * std::sin(angle)};
}

// Where a placed voice's gains go now: through the nearest listener of its object's mask.
tGains fPlacedTarget(const tEngine& engine, const tVoice& voice) noexcept
{
    const tPlace& place = voice.mPlace;
    if (place.mListenerMask == 0)
    {
        return {0.0f, 0.0f};
    }
    const std::uint32_t listeners = place.mListenerMask & engine.mMixListenersPlaced;
    if (!place.mPlaced || listeners == 0)
    {
        return {};
    }
    const tListenerPosition* nearest = nullptr;
    float nearestSquare = 0.0f;
    for (std::uint32_t index = 0; index < cMaxListeners; ++index)
    {
        if ((listeners & (1u << index)) == 0)
        {
            continue;
        }
        const tVector offset = fMinus(place.mPosition, engine.mMixListeners[index].mPosition);
        const float square = fDot(offset, offset);
        if (nearest == nullptr || square < nearestSquare)
        {
            nearest = &engine.mMixListeners[index];
            nearestSquare = square;
        }
    }
    return fPlacedGains(*nearest, place.mPosition, voice.mRadius);
}

// How far a gain moves each frame of a mix of `frames` on its way to `target`.
float fGainStep(float from, float target, std::uint32_t frames) noexcept
{
    return std::clamp((target - from) / float(frames), -1.0f / cShortestGainRampFrames,
                      1.0f / cShortestGainRampFrames);
}

// Mixes `frames` frames of every voice into the output and the open device's queue. Called
// with the mix lock held, the game's changes applied.
void fMixLocked(tEngine& engine, std::uint32_t frames)
{
    std::vector<float>& mix = engine.mMixScratch;
    mix.assign(std::size_t(frames) * cChannels, 0.0f);
    for (tVoice& voice : engine.mVoices)
    {
        float gain = 1.0f;
        for (const auto& [busId, busGain] : engine.mMixGains)
        {
            gain = busId == voice.mBusId ? busGain : gain;
        }
        const std::vector<std::int16_t>& samples = *voice.mSamples;
        const std::size_t voiceFrames = samples.size() / cChannels;
        if (voice.mRadius <= 0.0f)
        {
            for (std::size_t frame = 0; frame < frames && voice.mFrame < voiceFrames; ++frame)
            {
                mix[frame * 2] += float(samples[voice.mFrame * 2]) * gain;
                mix[frame * 2 + 1] += float(samples[voice.mFrame * 2 + 1]) * gain;
                if (++voice.mFrame == voiceFrames && voice.mLoop)
                {
                    voice.mFrame = 0;
                }
            }
            continue;
        }
        // A placed voice: its medium in mono, its gains on a straight line from where the last
        // mix left them to where the places put them now.
        const tGains target = fPlacedTarget(engine, voice);
        if (!voice.mGainsSet)
        {
            voice.mGainsSet = true;
            voice.mGainLeft = target.mLeft;
            voice.mGainRight = target.mRight;
        }
        const float fromLeft = voice.mGainLeft;
        const float fromRight = voice.mGainRight;
        const float stepLeft = fGainStep(fromLeft, target.mLeft, frames);
        const float stepRight = fGainStep(fromRight, target.mRight, frames);
        for (std::size_t frame = 0; frame < frames && voice.mFrame < voiceFrames; ++frame)
        {
            const float mono =
                (float(samples[voice.mFrame * 2]) + float(samples[voice.mFrame * 2 + 1])) * 0.5f * gain;
            const float along = float(frame + 1);
            mix[frame * 2] += mono * (fromLeft + stepLeft * along);
            mix[frame * 2 + 1] += mono * (fromRight + stepRight * along);
            if (++voice.mFrame == voiceFrames && voice.mLoop)
            {
                voice.mFrame = 0;
            }
        }
        // Where the line ends, whether or not the medium lasted the whole mix; exactly on the
        // target when the line was not held back by the steepest ramp.
        const auto fLineEnd = [frames](float from, float step, float to)
        {
            const float end = from + step * float(frames);
            return std::abs(to - from) <= std::abs(step) * float(frames) ? to : end;
        };
        voice.mGainLeft = fLineEnd(fromLeft, stepLeft, target.mLeft);
        voice.mGainRight = fLineEnd(fromRight, stepRight, target.mRight);
    }
    std::erase_if(engine.mVoices,
                  [&](tVoice& voice)
                  {
                      if (voice.mFrame * cChannels < voice.mSamples->size())
                      {
                          return false;
                      }
                      fRetire(engine, voice);
                      return true;
                  });
    std::vector<std::int16_t>& rendered = engine.mRenderScratch;
    rendered.resize(mix.size());
    for (std::size_t at = 0; at < mix.size(); ++at)
    {
        rendered[at] = std::int16_t(std::clamp(std::lrint(mix[at]), -32768l, 32767l));
    }
    engine.mOutput.insert(engine.mOutput.end(), rendered.begin(), rendered.end());
    if (Device::fIsOpen())
    {
        Device::fQueue(rendered.data(), rendered.size());
        engine.mDeviceMixed += frames;
    }
    while (engine.mOutput.size() > cMaxOutputSamples)
    {
        engine.mOutput.pop_front();
    }
}

// Tops the device's queue up to its target by what the device played since the last mix; the
// frames that were still waiting.
std::uint64_t fMixForDeviceLocked(tEngine& engine)
{
    const std::uint64_t played = Device::fPlayedFrames();
    const std::uint64_t waiting = engine.mDeviceMixed - std::min(played, engine.mDeviceMixed);
    if (waiting < engine.mDeviceQueue)
    {
        fMixLocked(engine, std::uint32_t(engine.mDeviceQueue - waiting));
    }
    return waiting;
}

// The mixer thread asks to run before the game's threads where the system lets it (as the
// device's own thread does): a real-time class, else a nicer value than theirs as far as the
// user's limit allows. False when it runs as any other thread.
bool fRaiseMixerPriority() noexcept
{
    sched_param parameters{};
    parameters.sched_priority = std::max(sched_get_priority_min(SCHED_RR), 1);
    if (pthread_setschedparam(pthread_self(), SCHED_RR, &parameters) == 0)
    {
        return true;
    }
    // The lowest nice value the user may take is 20 less the soft limit.
    rlimit limit{};
    if (getrlimit(RLIMIT_NICE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur <= 20)
    {
        return limit.rlim_cur == RLIM_INFINITY && setpriority(PRIO_PROCESS, id_t(gettid()), -10) == 0;
    }
    const int lowest = std::max(-10, 20 - int(std::min<rlim_t>(limit.rlim_cur, 40)));
    return setpriority(PRIO_PROCESS, id_t(gettid()), lowest) == 0;
}

// Feeds a device that plays by its own clock, whatever the game's frames do. A wake that finds
// the queue within a period of running dry (the thread was held off) deepens the queue to
// half as much again as the time since the last mix, up to a quarter of a second, so that a
// hold-off as long is bridged from then on.
//
// It holds only the mix lock, which the game's calls never take: what they change reaches it
// through the hand-over (`fApplyMixCommands`), so that a game thread held off in a call (a
// level load's, on a busy machine) never holds the mix up.
void fMixerThread()
{
    const bool raised = fRaiseMixerPriority();
    tEngine& engine = fEngine();
    std::unique_lock lock(engine.mMixMutex);
    engine.mMixerRaised = raised;
    // The first hold-off is bridged too where the thread could not be raised.
    engine.mDeviceQueue = raised ? cDeviceQueueFrames : cUnraisedDeviceQueueFrames;
    engine.mMixScratch.reserve(std::size_t(cMostDeviceQueueFrames) * cChannels);
    engine.mRenderScratch.reserve(std::size_t(cMostDeviceQueueFrames) * cChannels);
    engine.mTakenCommands.reserve(1024);
    engine.mRetiring.reserve(1024);
    engine.mVoices.reserve(256);
    fApplyMixCommands(engine, true);
    fMixForDeviceLocked(engine);
    engine.mMixerStarted = true;
    engine.mMixerWake.notify_all();
    auto lastMix = std::chrono::steady_clock::now();
    while (!engine.mStopMixer)
    {
        if (Device::fIsOpen())
        {
            const auto now = std::chrono::steady_clock::now();
            fApplyMixCommands(engine, false);
            const std::uint64_t waiting = fMixForDeviceLocked(engine);
            if (waiting < cMixerPeriodFrames)
            {
                const auto since =
                    std::chrono::duration_cast<std::chrono::microseconds>(now - lastMix).count();
                const std::uint64_t late =
                    std::uint64_t(std::max<std::int64_t>(since, 0)) * cSampleRate / 1000000;
                const std::uint64_t deeper =
                    std::min(cMostDeviceQueueFrames, (late + cMixerPeriodFrames) * 3 / 2);
                if (deeper > engine.mDeviceQueue)
                {
                    engine.mDeviceQueue = deeper;
                    fMixForDeviceLocked(engine);
                }
            }
            lastMix = now;
        }
        const std::chrono::milliseconds wait =
            engine.mMixerStall.count() > 0 ? engine.mMixerStall : cMixerPeriod;
        engine.mMixerStall = std::chrono::milliseconds(0);
        engine.mMixerWake.wait_for(lock, wait, [&] { return engine.mStopMixer; });
    }
}

void fStopMixer(tEngine& engine)
{
    {
        std::lock_guard lock(engine.mMixMutex);
        engine.mStopMixer = true;
    }
    engine.mMixerWake.notify_all();
    if (engine.mMixerThread.joinable())
    {
        engine.mMixerThread.join();
    }
    std::lock_guard lock(engine.mMixMutex);
    engine.mStopMixer = false;
    engine.mMixerStarted = false;
}

void fStopBankThread(tEngine& engine)
{
    if (!engine.mBankThread.joinable())
    {
        return;
    }
    {
        std::lock_guard lock(engine.mQueueMutex);
        engine.mStopBankThread = true;
    }
    engine.mQueueChanged.notify_all();
    engine.mBankThread.join();
    std::lock_guard lock(engine.mQueueMutex);
    engine.mStopBankThread = false;
}

void* fHookAllocate(const tEngine& engine, std::size_t bytes)
{
    return engine.mHooks.mAllocate != nullptr ? engine.mHooks.mAllocate(bytes) : std::malloc(bytes);
}
void fHookFree(const tEngine& engine, void* block)
{
    if (engine.mHooks.mFree != nullptr)
    {
        engine.mHooks.mFree(block);
    }
    else
    {
        std::free(block);
    }
}

void fFreeAllBlocks(tEngine& engine, tPoolId pool)
{
    for (auto block = engine.mBlocks.begin(); block != engine.mBlocks.end();)
    {
        if (pool == cInvalidPool || block->second.first == pool)
        {
            fHookFree(engine, block->first);
            block = engine.mBlocks.erase(block);
        }
        else
        {
            ++block;
        }
    }
}

bool fPoolValid(const tEngine& engine, tPoolId pool)
{
    return engine.mMemory && pool >= 0 && std::size_t(pool) < engine.mPools.size() &&
           engine.mPools[std::size_t(pool)].mUsed;
}

void* fAllocateFromPool(tEngine& engine, tPoolId pool, std::size_t bytes)
{
    if (!fPoolValid(engine, pool))
    {
        return nullptr;
    }
    tPool& record = engine.mPools[std::size_t(pool)];
    if (bytes == 0 || bytes > record.mMemorySize - record.mBytesInUse)
    {
        return nullptr;
    }
    void* block = fHookAllocate(engine, bytes);
    if (block != nullptr)
    {
        record.mBytesInUse += bytes;
        engine.mBlocks[block] = {pool, bytes};
    }
    return block;
}

tResult fFreeToPool(tEngine& engine, tPoolId pool, void* block)
{
    const auto found = engine.mBlocks.find(block);
    if (found == engine.mBlocks.end() || found->second.first != pool)
    {
        return cFail;
    }
    engine.mPools[std::size_t(pool)].mBytesInUse -= found->second.second;
    fHookFree(engine, block);
    engine.mBlocks.erase(found);
    return cSuccess;
}
} // namespace

std::uint32_t fIdFromString(std::string_view name) noexcept
{
    std::uint32_t hash = 2166136261u;
    for (char c : name)
    {
        const unsigned char lower = (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a')
                                                           : static_cast<unsigned char>(c);
        hash = hash * 16777619u;
        hash ^= lower;
    }
    return hash;
}

void fSetLocalOutput(std::uint32_t level, tMonitorHandler handler) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    fRecord(engine, eCall::cSetLocalOutput, level, handler != nullptr);
}

tResult fMemoryInit(std::uint32_t maxPools, const tMemoryHooks& hooks) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    if (fRecord(engine, eCall::cMemoryInit, maxPools) || maxPools == 0)
    {
        return cFail;
    }
    engine.mMemory = true;
    engine.mMaxPools = maxPools;
    engine.mHooks = hooks;
    engine.mPools.clear();
    return cSuccess;
}

void fStreamGetDefaultSettings(tStreamSettings& settings) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    fRecord(engine, eCall::cStreamGetDefaultSettings);
    settings.mMemorySize = 1u << 14;
}

bool fStreamCreate(const tStreamSettings& settings) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    if (fRecord(engine, eCall::cStreamCreate, settings.mMemorySize) || !engine.mMemory)
    {
        return false;
    }
    engine.mStream = true;
    return true;
}

void fStreamGetDefaultDeviceSettings(tDeviceSettings& settings) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    fRecord(engine, eCall::cStreamGetDefaultDeviceSettings);
    settings.mIoMemorySize = 2u << 20;
    settings.mThreadAffinityMask = 0;
    settings.mSchedulerFlags = 1;
}

tLowLevelIo* fGetFileLocationResolver() noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    fRecord(engine, eCall::cGetFileLocationResolver);
    return engine.mResolver;
}

void fSetFileLocationResolver(tLowLevelIo* io) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    fRecord(engine, eCall::cSetFileLocationResolver, io != nullptr);
    engine.mResolver = io;
}

tDeviceId fCreateDevice(const tDeviceSettings& settings) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    if (fRecord(engine, eCall::cCreateDevice, settings.mIoMemorySize, settings.mThreadAffinityMask) ||
        !engine.mStream)
    {
        return cInvalidDevice;
    }
    engine.mDevice = true;
    return 0;
}

void fGetDefaultInitSettings(tInitSettings& settings) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    fRecord(engine, eCall::cGetDefaultInitSettings);
    settings = tInitSettings{};
    settings.mDefaultPoolSize = 4u << 20;
    settings.mDefaultPoolRatioThreshold = 1.0f;
    settings.mCommandQueueSize = 256u << 10;
}

void fGetDefaultPlatformInitSettings(tPlatformInitSettings& settings) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    fRecord(engine, eCall::cGetDefaultPlatformInitSettings);
    settings = tPlatformInitSettings{};
    settings.mLowerEnginePoolSize = 4u << 20;
    settings.mLowerEnginePoolRatioThreshold = 1.0f;
    settings.mFramesPerRender = cDefaultFramesPerRender;
}

tResult fInit(const tInitSettings& settings, const tPlatformInitSettings& platform) noexcept
{
    tEngine& engine = fEngine();
    {
        std::lock_guard lock(engine.mMutex);
        if (fRecord(engine, eCall::cInit, settings.mDefaultPoolSize, platform.mLowerEnginePoolSize) ||
            !engine.mMemory || !engine.mStream || engine.mInit)
        {
            return cFail;
        }
        engine.mInit = true;
        engine.mFramesPerRender =
            platform.mFramesPerRender != 0 ? platform.mFramesPerRender : cDefaultFramesPerRender;
        engine.mDeviceError.clear();
        {
            std::lock_guard mix(engine.mMixMutex);
            engine.mDeviceMixed = 0;
            engine.mDeviceQueue = cDeviceQueueFrames;
        }
        if (engine.mTestDeviceWanted)
        {
            Device::fOpenTest();
        }
        else if (engine.mDeviceWanted &&
                 !Device::fOpen(engine.mDeviceDriverWanted, engine.mDeviceDriver, engine.mDeviceError))
        {
            engine.mDeviceDriver.clear();
        }
    }
    try
    {
        engine.mBankThread = std::thread(fBankThread);
        if (Device::fHasOwnClock())
        {
            engine.mMixerThread = std::thread(fMixerThread);
            // Its priority asked for and the device's queue filled before the game goes on.
            std::unique_lock mix(engine.mMixMutex);
            engine.mMixerWake.wait(mix, [&] { return engine.mMixerStarted; });
        }
    }
    catch (...)
    {
        fStopBankThread(engine);
        std::lock_guard lock(engine.mMutex);
        fTermLocked(engine);
        return cFail;
    }
    return cSuccess;
}

tResult fRegisterCodec(std::uint32_t companyId, std::uint32_t codecId) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    return fRecord(engine, eCall::cRegisterCodec, companyId, codecId) || !engine.mInit ? cFail : cSuccess;
}

void fMusicGetDefaultInitSettings(tMusicSettings& settings) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    fRecord(engine, eCall::cMusicGetDefaultInitSettings);
    settings.mStreamingLookAheadRatio = 1.0f;
}

tResult fMusicInit(const tMusicSettings&) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    if (fRecord(engine, eCall::cMusicInit) || !engine.mInit)
    {
        return cFail;
    }
    engine.mMusic = true;
    return cSuccess;
}

tResult fRegisterPlugin(std::uint32_t type, std::uint32_t companyId, std::uint32_t pluginId) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    return fRecord(engine, eCall::cRegisterPlugin, type, companyId, pluginId) || !engine.mInit ? cFail
                                                                                               : cSuccess;
}

tResult fUnregisterAllGameObj() noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    if (fRecord(engine, eCall::cUnregisterAllGameObj) || !engine.mInit)
    {
        return cFail;
    }
    engine.mObjects.clear();
    fQueueMix(engine, fMixCommand(tMixCommand::eKind::cDropAll));
    return cSuccess;
}

void fMusicTerm() noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    fRecord(engine, eCall::cMusicTerm);
    engine.mMusic = false;
}

void fTerm() noexcept
{
    tEngine& engine = fEngine();
    {
        std::lock_guard lock(engine.mMutex);
        fRecord(engine, eCall::cTerm);
    }
    fStopMixer(engine);
    fStopBankThread(engine);
    std::lock_guard lock(engine.mMutex);
    fTermLocked(engine);
}

tResult fDestroyDevice(tDeviceId device) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    fRecord(engine, eCall::cDestroyDevice, device);
    if (!engine.mDevice || device != 0)
    {
        return cFail;
    }
    engine.mDevice = false;
    return cSuccess;
}

void fStreamDestroy() noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    fRecord(engine, eCall::cStreamDestroy);
    engine.mStream = false;
    engine.mResolver = nullptr;
    engine.mDevice = false;
}

void fMemoryTerm() noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    fRecord(engine, eCall::cMemoryTerm);
    fFreeAllBlocks(engine, cInvalidPool);
    engine.mPools.clear();
    engine.mMemory = false;
}

bool fUseDeviceOutput(bool use, const std::string& driver) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    engine.mDeviceWanted = use && Device::fBuilt();
    engine.mDeviceDriverWanted = driver;
    return Device::fBuilt();
}

std::string fDeviceOutputDriver() noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    return engine.mDeviceDriver;
}

std::string fDeviceOutputError() noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    return engine.mDeviceError;
}

bool fIsInitialized() noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    return engine.mInit;
}

tResult fRenderAudio(std::uint32_t frames) noexcept
{
    tEngine& engine = fEngine();
    std::uint32_t framesPerRender = 0;
    bool mixerThread = false;
    {
        std::lock_guard lock(engine.mMutex);
        if (fRecord(engine, eCall::cRenderAudio, frames) || !engine.mInit)
        {
            return cFail;
        }
        framesPerRender = engine.mFramesPerRender;
        mixerThread = engine.mMixerThread.joinable();
    }
    // This frame's changes go to the mixer together.
    fHandOverFrame(engine);
    std::unique_lock mix(engine.mMixMutex);
    if (frames == 0 && mixerThread)
    {
        // The mixer thread feeds the device by its clock; a frame only wakes it.
        mix.unlock();
        engine.mMixerWake.notify_all();
        return cSuccess;
    }
    fApplyMixCommands(engine, true);
    if (frames != 0 || !Device::fIsOpen())
    {
        fMixLocked(engine, frames != 0 ? frames : framesPerRender);
    }
    else
    {
        fMixForDeviceLocked(engine);
    }
    return cSuccess;
}

tResult fRegisterGameObj(tGameObjectId object, const char* name, std::uint32_t listenerMask) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    if (fRecord(engine, eCall::cRegisterGameObj, object, listenerMask) || !engine.mInit ||
        object == cGlobalGameObject)
    {
        return cFail;
    }
    tObject& record = engine.mObjects[object];
    record.mName = name != nullptr ? name : "";
    record.mListenerMask = listenerMask;
    fQueuePlace(engine, object, record.fPlace());
    return cSuccess;
}

tResult fUnregisterGameObj(tGameObjectId object) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    const auto found = engine.mObjects.find(object);
    if (fRecord(engine, eCall::cUnregisterGameObj, object) || !engine.mInit || found == engine.mObjects.end())
    {
        return cFail;
    }
    // As on the platform's engine, what the object plays goes on without it, where it last was:
    // a sound posted on a source that is gone at once (a game effect's) is still heard. A loop
    // would sound for ever with nobody left to stop it, so it ends here.
    tMixCommand end = fMixCommand(tMixCommand::eKind::cEndObject, object);
    end.mVoice.mPlace = found->second.fPlace();
    engine.mObjects.erase(found);
    fQueueMix(engine, std::move(end));
    std::erase_if(engine.mRtpc, [object](const auto& entry) { return entry.first.second == object; });
    return cSuccess;
}

tResult fSetActiveListeners(tGameObjectId object, std::uint32_t listenerMask) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    const auto found = engine.mObjects.find(object);
    if (fRecord(engine, eCall::cSetActiveListeners, object, listenerMask) || found == engine.mObjects.end())
    {
        return cFail;
    }
    found->second.mListenerMask = listenerMask;
    fQueuePlace(engine, object, found->second.fPlace());
    return cSuccess;
}

tResult fSetPosition(tGameObjectId object, const tSoundPosition& position) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    const auto found = engine.mObjects.find(object);
    if (fRecord(engine, eCall::cSetPosition, object) || found == engine.mObjects.end())
    {
        return cFail;
    }
    found->second.mHasPosition = true;
    found->second.mPosition = position;
    fQueuePlace(engine, object, found->second.fPlace());
    return cSuccess;
}

tResult fSetListenerPosition(const tListenerPosition& position, std::uint32_t listenerIndex) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    if (fRecord(engine, eCall::cSetListenerPosition, listenerIndex) || !engine.mInit ||
        listenerIndex >= cMaxListeners)
    {
        return cFail;
    }
    engine.mListeners[listenerIndex] = position;
    fQueueListener(engine, listenerIndex, position);
    return cSuccess;
}

tPlayingId fPostEvent(tUniqueId eventId, tGameObjectId object) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    return fPostLocked(engine, eventId, object);
}

tPlayingId fPostEvent(const char* eventName, tGameObjectId object) noexcept
{
    return fPostEvent(fIdFromString(eventName != nullptr ? eventName : ""), object);
}

tResult fPostTrigger(tUniqueId triggerId, tGameObjectId object) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    if (fRecord(engine, eCall::cPostTrigger, triggerId, object) || !engine.mInit)
    {
        return cFail;
    }
    ++engine.mTriggers[triggerId];
    return cSuccess;
}

tResult fSetSwitch(tUniqueId groupId, tUniqueId switchId, tGameObjectId object) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    const auto found = engine.mObjects.find(object);
    if (fRecord(engine, eCall::cSetSwitch, groupId, switchId, object) || found == engine.mObjects.end())
    {
        return cFail;
    }
    found->second.mSwitches[groupId] = switchId;
    return cSuccess;
}

tResult fSetState(tUniqueId groupId, tUniqueId stateId) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    if (fRecord(engine, eCall::cSetState, groupId, stateId) || !engine.mInit)
    {
        return cFail;
    }
    engine.mStates[groupId] = stateId;
    return cSuccess;
}

tResult fSetState(const char* group, const char* state) noexcept
{
    return fSetState(fIdFromString(group != nullptr ? group : ""),
                     fIdFromString(state != nullptr ? state : ""));
}

tResult fSetRtpcValue(tUniqueId parameterId, float value, tGameObjectId object) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    if (fRecord(engine, eCall::cSetRtpcValue, parameterId, fFloatBits(value), object) || !engine.mInit ||
        (object != cGlobalGameObject && engine.mObjects.count(object) == 0))
    {
        return cFail;
    }
    engine.mRtpc[{parameterId, object}] = value;
    if (object == cGlobalGameObject)
    {
        fPublishGainsLocked(engine);
    }
    return cSuccess;
}

tUniqueId fGetIdFromString(const char* name) noexcept
{
    const tUniqueId id = fIdFromString(name != nullptr ? name : "");
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    fRecord(engine, eCall::cGetIdFromString, id);
    return id;
}

tResult fLoadBank(const std::u16string& path, tBankId& bankId) noexcept
{
    tEngine& engine = fEngine();
    bankId = fBankIdFromPath(path);
    {
        std::lock_guard lock(engine.mMutex);
        if (fRecord(engine, eCall::cLoadBank, bankId))
        {
            return cFail;
        }
    }
    return fLoadBankNow(path, bankId);
}

tResult fLoadBank(const std::u16string& path, tBankCallback callback, void* cookie, tBankId& bankId) noexcept
{
    tEngine& engine = fEngine();
    bankId = fBankIdFromPath(path);
    {
        std::lock_guard lock(engine.mMutex);
        if (fRecord(engine, eCall::cLoadBank, bankId, 1) || !engine.mInit)
        {
            return cFail;
        }
    }
    fQueueBankJob(engine, {true, path, bankId, callback, cookie});
    return cSuccess;
}

tResult fUnloadBank(tBankId bankId) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    if (fRecord(engine, eCall::cUnloadBank, bankId) || !engine.mInit)
    {
        return cFail;
    }
    return fUnloadBankNow(engine, bankId);
}

tResult fUnloadBank(tBankId bankId, tBankCallback callback, void* cookie) noexcept
{
    tEngine& engine = fEngine();
    {
        std::lock_guard lock(engine.mMutex);
        if (fRecord(engine, eCall::cUnloadBank, bankId, 1) || !engine.mInit)
        {
            return cFail;
        }
    }
    fQueueBankJob(engine, {false, {}, bankId, callback, cookie});
    return cSuccess;
}

tResult fLoadBankFromMemory(const void* data, std::size_t size, tBankId& bankId) noexcept
{
    tEngine& engine = fEngine();
    tBankFile header;
    std::string error;
    bankId = 0;
    if (data == nullptr || !fReadBankFile(static_cast<const std::uint8_t*>(data), size, header, error))
    {
        return cInvalidFile;
    }
    const std::vector<std::uint8_t> bytes(static_cast<const std::uint8_t*>(data),
                                          static_cast<const std::uint8_t*>(data) + size);
    tLoadedBank loaded;
    const tResult decoded = fDecodeBank(bytes, loaded);
    std::lock_guard lock(engine.mMutex);
    if (fRecord(engine, eCall::cLoadBank, header.mBankId, 2) || !engine.mInit)
    {
        return cFail;
    }
    if (decoded != cSuccess)
    {
        return decoded;
    }
    bankId = header.mBankId;
    return fInstallBank(engine, bankId, std::move(loaded));
}

tPoolId fCreatePool(std::size_t memorySize, std::uint32_t blockSize, std::uint32_t attributes) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    if (fRecord(engine, eCall::cCreatePool, memorySize, blockSize, attributes) || !engine.mMemory ||
        memorySize == 0 || ((attributes & cFixedBlockPool) != 0 && blockSize == 0))
    {
        return cInvalidPool;
    }
    std::size_t slot = 0;
    while (slot < engine.mPools.size() && engine.mPools[slot].mUsed)
    {
        ++slot;
    }
    if (slot >= engine.mMaxPools)
    {
        return cInvalidPool;
    }
    if (slot == engine.mPools.size())
    {
        engine.mPools.emplace_back();
    }
    engine.mPools[slot] = {true, memorySize, blockSize, attributes, 0};
    return tPoolId(slot);
}

tResult fCheckPoolId(tPoolId pool) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    return fPoolValid(engine, pool) ? cSuccess : cFail;
}

std::uint32_t fGetPoolAttributes(tPoolId pool) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    return fPoolValid(engine, pool) ? engine.mPools[std::size_t(pool)].mAttributes : 0;
}

std::uint32_t fGetBlockSize(tPoolId pool) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    return fPoolValid(engine, pool) ? engine.mPools[std::size_t(pool)].mBlockSize : 0;
}

void* fGetBlock(tPoolId pool) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    if (!fPoolValid(engine, pool) || (engine.mPools[std::size_t(pool)].mAttributes & cFixedBlockPool) == 0)
    {
        return nullptr;
    }
    return fAllocateFromPool(engine, pool, engine.mPools[std::size_t(pool)].mBlockSize);
}

tResult fReleaseBlock(tPoolId pool, void* block) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    return fFreeToPool(engine, pool, block);
}

void* fMalloc(tPoolId pool, std::size_t bytes) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    return fAllocateFromPool(engine, pool, bytes);
}

tResult fFree(tPoolId pool, void* block) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    return fFreeToPool(engine, pool, block);
}

tResult fDestroyPool(tPoolId pool) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    fRecord(engine, eCall::cDestroyPool, std::uint64_t(pool));
    if (!fPoolValid(engine, pool))
    {
        return cFail;
    }
    fFreeAllBlocks(engine, pool);
    engine.mPools[std::size_t(pool)] = tPool{};
    return cSuccess;
}

std::u16string fGetCurrentLanguage() noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    return engine.mLanguage;
}

tResult fSetCurrentLanguage(const std::u16string& language) noexcept
{
    tEngine& engine = fEngine();
    std::vector<std::pair<tLanguageObserver, void*>> observers;
    {
        std::lock_guard lock(engine.mMutex);
        if (language.empty())
        {
            return cFail;
        }
        engine.mLanguage = language;
        observers = engine.mLanguageObservers;
    }
    // Observers are told without the lock: they read the language back.
    for (const auto& [observer, cookie] : observers)
    {
        observer(cookie);
    }
    return cSuccess;
}

tResult fAddLanguageChangeObserver(tLanguageObserver observer, void* cookie) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    if (fRecord(engine, eCall::cAddLanguageChangeObserver) || observer == nullptr)
    {
        return cFail;
    }
    engine.mLanguageObservers.emplace_back(observer, cookie);
    return cSuccess;
}

void fRemoveLanguageChangeObserver(void* cookie) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    std::erase_if(engine.mLanguageObservers, [cookie](const auto& entry) { return entry.second == cookie; });
}

void* fVideoSoundOutput() noexcept
{
    static int output = 0;
    return &output;
}

std::vector<std::int16_t> fTakeOutput() noexcept
{
    tEngine& engine = fEngine();
    std::deque<std::int16_t> taken;
    {
        std::lock_guard lock(engine.mMixMutex);
        taken.swap(engine.mOutput);
    }
    return std::vector<std::int16_t>(taken.begin(), taken.end());
}

std::uint32_t fActiveVoiceCount() noexcept
{
    tEngine& engine = fEngine();
    fHandOverFrame(engine);
    std::lock_guard lock(engine.mMixMutex);
    fApplyMixCommands(engine, true);
    return std::uint32_t(engine.mVoices.size());
}

namespace Test
{
const char* fCallName(eCall call) noexcept
{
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
    return call < eCall::cCount ? cNames[std::size_t(call)] : "";
}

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

void fClearCalls() noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    engine.mCalls.clear();
    engine.mCounts.fill(0);
}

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
        std::lock_guard lock(engine.mQueueMutex);
        engine.mHoldBankThread = hold;
    }
    engine.mQueueChanged.notify_all();
}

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

std::uint32_t fDeviceQueueFrames() noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMixMutex);
    return std::uint32_t(engine.mDeviceQueue);
}

void fReset() noexcept
{
    tEngine& engine = fEngine();
    fHoldBankThread(false);
    fStopMixer(engine);
    fStopBankThread(engine);
    std::lock_guard lock(engine.mMutex);
    fTermLocked(engine);
    fFreeAllBlocks(engine, cInvalidPool);
    engine.mPools.clear();
    engine.mMemory = engine.mStream = engine.mMusic = engine.mDevice = false;
    engine.mResolver = nullptr;
    engine.mHooks = {};
    engine.mFramesPerRender = cDefaultFramesPerRender;
    engine.mNextPlayingId = 1;
    {
        std::lock_guard mix(engine.mMixMutex);
        engine.mOutput.clear();
    }
    engine.mDeviceWanted = false;
    engine.mTestDeviceWanted = false;
    engine.mDeviceDriverWanted.clear();
    engine.mDeviceError.clear();
    engine.mLanguage = u"English(US)";
    engine.mLanguageObservers.clear();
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

std::uint32_t fLiveBlocks() noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    return std::uint32_t(engine.mBlocks.size());
}
} // namespace Test
} // namespace Platform::Sound
