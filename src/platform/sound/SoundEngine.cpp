/*
 * Keeps one engine state for the whole process and changes it on behalf of the game: sound banks,
 * game objects, parameters, memory pools and the output. A call that changes game-side tables
 * works under mMutex, and what the mixer must know goes into queues under mCommandMutex.
 * fRenderAudio hands those queues over and mixes under mMixMutex, unless a mixer thread does the
 * mixing. Banks come in by path, on the caller's thread or on the bank thread, or from memory.
 * Start-up runs fMemoryInit, fStreamCreate, then fInit. Where locks nest here, mMutex is the outer
 * one.
 */
#include "platform/sound/SoundEngine.hpp"

#include "platform/sound/SoundBankFile.hpp"
#include "platform/sound/SoundDevice.hpp"
#include "platform/sound/SoundEngineState.hpp"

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
using namespace Detail;

namespace Detail
{
// The pointer is a function-local static, so the language has the first callers, on whichever
// threads, build exactly one engine and wait until it is finished.
tEngine& fEngine()
{
    // Never destroyed: the bank thread and late callers may still reach it at exit.
    static auto* engine = new tEngine;
    return *engine;
}

// Keeps the exact bit pattern, so that a float fits the integer arguments of a recorded call
// without rounding: 1.0f is kept as 0x3F800000.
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
    // Dropping half at a time makes the move of the remaining records rare: at 65536 entries the
    // oldest 32768 go, and the next trim comes only after 32768 more calls.
    if (engine.mCalls.size() >= cMostRecordedCalls)
    {
        engine.mCalls.erase(engine.mCalls.begin(), engine.mCalls.begin() + cMostRecordedCalls / 2);
    }
    engine.mCalls.push_back({call, a, b, c});
    ++engine.mCounts[std::size_t(call)];
    // The injected number counts down, so a value of 2 takes the next two calls of this kind and
    // the third goes through. Callers put fRecord first in their condition, so a call that is then
    // refused for another reason is still recorded and still uses up a failure.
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
        // Works on UTF-16 units, so a character outside ASCII becomes one question mark, or two
        // when it is a surrogate pair.
        out += c < 0x80 ? char(c) : '?';
    }
    return out;
}

// The id of a bank loaded by path: a file name of digits is its own id, any other name's stem
// hashes as names do.
tBankId fBankIdFromPath(const std::u16string& path)
{
    // The folder is cut before the last dot is looked for, so a dot in a folder's name is not
    // taken for an extension. For example "banks.v2/Music.bnk" becomes "Music.bnk", then "Music",
    // which is hashed, while "banks/1234.bnk" gives the id 1234.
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
    // Nine digits are the most that fit 32 bits whatever they are: 999999999 does, while ten
    // digits can pass 4294967295. A longer run of digits is therefore hashed like a name. Base 10
    // is given below so that a leading zero does not mean octal.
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
    // Checked before the resize, since a negative size turned into std::size_t would ask for an
    // enormous buffer. A size of zero passes, skips the read loop and leaves the verdict to the
    // bank parser.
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
            // Each request is at most 1 MiB, so a file of 2.5 MiB takes at least three reads. A
            // short read is fine: the next one goes on from the bytes that really arrived.
            const std::uint32_t want = std::uint32_t(std::min<std::size_t>(bytes.size() - at, 1u << 20));
            // A read of zero bytes counts as a failure, because the loop would otherwise never
            // advance. A count above the request is refused too, as it would carry the position
            // past the buffer's end.
            if (io.fRead(file, bytes.data() + at, want, at, read) != cSuccess || read == 0 || read > want)
            {
                result = cFail;
                break;
            }
            at += read;
        }
    }
    // Reached after every successful open, also when the size was refused or a read failed, so the
    // descriptor is given back on each of those paths.
    io.fClose(file);
    return result;
}

// Decodes a bank's media; the bank is not yet visible to the mixer.
tResult fDecodeBank(const std::vector<std::uint8_t>& bytes, tLoadedBank& loaded)
{
    // One unreadable medium fails the whole bank. The output may then be half filled, and callers
    // throw it away instead of installing it.
    tBankFile file;
    std::string error;
    if (!fReadBankFile(bytes.data(), bytes.size(), file, error))
    {
        return cInvalidFile;
    }
    for (const tBankMedium& medium : file.mMedia)
    {
        // Samples sit behind a shared pointer because fPostLocked gives each started voice its own
        // reference. Unloading the bank then drops only the bank's share, and a buffer still in
        // use stays alive.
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
    tHandedBack back;
    {
        std::lock_guard lock(engine.mCommandMutex);
        engine.mCommands.push_back(std::move(command));
        fTakeHandedBackLocked(engine, back);
    }
}

// Only the fields a kind needs are passed and the others stay zero: a stop names an object and a
// medium, a bank drop names just the bank.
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
    // Places are appended without looking for an older one of the same object, which keeps the
    // usual call short. Duplicates are removed only when the list reaches the threshold.
    places.emplace_back(object, place);
    if (places.size() < engine.mPlacesThinnedAt)
    {
        return;
    }
    // The sort must be stable: entries of one object keep the order they were queued in, so the
    // last of each run is the newest. With (7,A), (3,B), (7,C) the sorted list is (3,B), (7,A),
    // (7,C), and the loop keeps (3,B) and (7,C).
    std::stable_sort(places.begin(), places.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::size_t kept = 0;
    for (std::size_t at = 0; at < places.size(); ++at)
    {
        if (at + 1 == places.size() || places[at + 1].first != places[at].first)
        {
            // The write index never passes the read index, so compacting in place cannot overwrite
            // an entry that is still to be looked at.
            places[kept++] = places[at];
        }
    }
    places.resize(kept);
    // The threshold grows with the number of objects. If it stayed fixed while more objects than
    // that were moving, every further call would sort the list again; at twice the kept count, as
    // many new entries must arrive as were kept.
    engine.mPlacesThinnedAt = std::max(cMostQueuedPlaces, 2 * kept);
}

void fQueueListener(tEngine& engine, std::uint32_t listenerIndex, const tListenerPosition& position)
{
    std::lock_guard lock(engine.mCommandMutex);
    // A listener has one slot, so a newer position simply replaces one not yet handed over, and
    // the bit marks the slot as changed: index 2 sets bit value 4. The index must be below
    // cMaxListeners, which fSetListenerPosition checks.
    engine.mListenerPlaces[listenerIndex] = position;
    engine.mListenersChanged |= 1u << listenerIndex;
}

float fBusGainLocked(const tEngine& engine, tUniqueId busId);

// Hands the mixer the gain of every bus a game parameter drives (the others mix at 1). Called
// with the lock held, whenever a bank or a global game parameter changes.
void fPublishGainsLocked(tEngine& engine)
{
    // The command carries the full list of driven buses, not a difference. A bus named by several
    // parameters or banks is listed once, since fBusGainLocked already combines them all.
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
    // Tested again although fLoadBankNow tested it before reading: the lock was let go in between,
    // and another load may have installed the same id. The bank already there wins and the new one
    // is discarded. Expects mMutex to be held.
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
        // An early answer that spares reading and decoding a bank that is already there. The
        // binding test is the one in fInstallBank.
        if (engine.mBanks.count(bankId) != 0)
        {
            return cBankAlreadyLoaded;
        }
        // The pointer is copied under the lock but used after it is released, so the resolver has
        // to outlive any load in progress, including one on the bank thread.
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
    // fTerm may have cleared the engine while the file was being decoded. Installing then would
    // leave a bank in an engine that is shut down.
    return engine.mInit ? fInstallBank(engine, bankId, std::move(loaded)) : cFail;
}

tResult fUnloadBankNow(tEngine& engine, tBankId bankId)
{
    // Expects mMutex to be held. The bank is erased before the gains are published, so that its
    // parameters no longer count towards any bus.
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
            // A stop request wakes the thread even while it is held by mHoldBankThread. So an
            // empty queue after the wait can only mean stop, and that is where the thread ends.
            engine.mQueueChanged.wait(
                lock, [&]
                { return engine.mStopBankThread || (!engine.mQueue.empty() && !engine.mHoldBankThread); });
            if (engine.mQueue.empty())
            {
                return;
            }
            job = std::move(engine.mQueue.front());
            engine.mQueue.pop_front();
            // Read together with taking the job. Once a stop is asked for, the jobs still waiting
            // are not carried out, but each is taken in turn and its callback gets cFail, so every
            // caller that passed a callback hears back.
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
                // Loading takes mMutex by itself and only for short stretches, whereas
                // fUnloadBankNow expects its caller to hold it, so it is taken here for the unload
                // alone.
                std::lock_guard lock(engine.mMutex);
                result = fUnloadBankNow(engine, job.mBankId);
            }
        }
        if (job.mCallback != nullptr)
        {
            // Runs on the bank thread with none of the engine's locks held, so a callback can make
            // calls that lock, such as fPostEvent. The next job waits until it returns.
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
    // Notified after the lock is released, so the woken bank thread does not run straight into a
    // mutex still held here.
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
                // Factors multiply and each is clamped to 0..1, so a parameter can lower a bus but
                // never raise it. Two parameters at 50 and 80 give 0.5 * 0.8 = 0.4, and a value of
                // 150 counts as 1. A parameter with no global value leaves the gain as it is, and
                // values set on single objects are not looked at here.
                gain *= std::clamp(value->second / 100.0f, 0.0f, 1.0f);
            }
        }
    }
    return gain;
}

// Finds the first loaded bank that has the event and runs its actions in order, turning each into
// a mixer command; later banks with the same event are not tried. The playing id tells that the
// event was found, not that something sounds: an event with only stop actions also gets one. An
// unknown event gives cInvalidPlayingId.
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
        // When the counter comes round to the invalid id it restarts at 1, so that value is never
        // handed out for a real event.
        if (engine.mNextPlayingId == cInvalidPlayingId)
        {
            engine.mNextPlayingId = 1;
        }
        for (const tBankAction& action : event->second)
        {
            if (action.mKind == cActionStop)
            {
                // A stop is addressed by object and medium, not by playing id, so it concerns what
                // the same object started through earlier posts.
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
                        // The voice is marked with the bank its samples came from, which need not
                        // be the bank of the event.
                        mediaBank = otherId;
                        break;
                    }
                }
            }
            // An action whose medium is in no loaded bank, or has no samples, is passed over; the
            // event's other actions still run.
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
                    // The lookup cannot fail: the object was found registered at the top, and the
                    // lock has been held since.
                    voice.mPlace = engine.mObjects.at(object).fPlace();
                }
                fQueueMix(engine, std::move(command));
            }
        }
        return playingId;
    }
    return cInvalidPlayingId;
}

// Expects mMutex to be held and the worker threads to be stopped already. It empties the three
// groups of state in turn: the game's tables, the hand-over queues under their lock, then the
// mixer's own data under the mix lock. mDeviceError stays, so the reason for a missing device can
// still be read until the next fInit clears it.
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
        // Both what was queued and what was already made ready for the mixer are thrown away;
        // otherwise commands from this run would reach the mixer after the next fInit.
        engine.mCommands.clear();
        engine.mRetired.clear();
        engine.mSpentCommands.clear();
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

void fStopBankThread(tEngine& engine)
{
    // Must be called without mMutex. The bank thread may need that lock to finish its current job,
    // and the join would then wait for ever. With no thread running there is nothing to do.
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
    // Reset after the join so that a bank thread started by a later fInit does not end at once.
    engine.mStopBankThread = false;
}

void* fHookAllocate(const tEngine& engine, std::size_t bytes)
{
    // This hook and the one for freeing are tested separately, so a caller must supply both or
    // neither: a block from its own allocator must not end in std::free.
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
        // cInvalidPool here means every pool. The pools' byte counts are not adjusted, as both
        // callers reset the pool records right afterwards.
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
    // A pool id is the index of its slot. mUsed tells a live pool from a slot whose pool was
    // destroyed and which waits to be used again.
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
    // Written as a subtraction because adding the request to the bytes in use could wrap round for
    // a huge request. The bytes in use never exceed the size, so the difference is never negative:
    // with 1000 bytes and 900 in use, 100 fits and 101 is refused.
    if (bytes == 0 || bytes > record.mMemorySize - record.mBytesInUse)
    {
        return nullptr;
    }
    // A pool is a budget, not a region: each block comes from the hook by itself, and the pool
    // only counts the bytes asked for. They are charged after the allocation succeeds, so a
    // failure leaves the count unchanged.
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
    // A pointer that was not handed out, was already given back or belongs to another pool is
    // refused before anything changes. Null is refused as well, since it is never entered in
    // mBlocks.
    if (found == engine.mBlocks.end() || found->second.first != pool)
    {
        return cFail;
    }
    engine.mPools[std::size_t(pool)].mBytesInUse -= found->second.second;
    fHookFree(engine, block);
    engine.mBlocks.erase(found);
    return cSuccess;
}
} // namespace Detail

std::uint32_t fIdFromString(std::string_view name) noexcept
{
    // This is 32-bit FNV-1 over lower-cased ASCII: multiply first, then xor. Swapping the two
    // steps would change the ids and they would no longer match those stored in banks. Overflow
    // wraps and is part of the hash. Both "a" and "A" give 0x050C5D7E.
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
    // Comes before the other start-up calls: fStreamCreate fails without it, and fInit needs both.
    // The number of pools becomes the limit that fCreatePool enforces.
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
    // There is a single device and its id is 0, the only one fDestroyDevice accepts. It can be
    // created only while the stream manager exists.
    return 0;
}

void fGetDefaultInitSettings(tInitSettings& settings) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    fRecord(engine, eCall::cGetDefaultInitSettings);
    // The whole structure is reset first, so fields not set below hold their defaults and not what
    // the caller had in them.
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
        // The lock covers the set-up only and is released before the threads start, because the
        // failure path calls fStopBankThread, which must not run under it.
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
            // The ring is sized only if it does not have its full size yet, so after a restart it
            // keeps samples nobody has taken, and fTakeOutput can still return them.
            engine.mDeviceQueue = cDeviceQueueFrames;
            // Made whole once, here: the mixer thread only writes over it.
            if (engine.mOutput.size() != cMaxOutputSamples)
            {
                engine.mOutput.assign(cMaxOutputSamples, 0);
                engine.mOutputStart = engine.mOutputCount = 0;
            }
        }
        {
            // The mixer hands its lets-go back in these without growing them (a swap keeps
            // the capacity on its side).
            std::lock_guard lock(engine.mCommandMutex);
            engine.mRetired.reserve(cMixerHandBackCapacity);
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
    bool started = false;
    try
    {
        engine.mBankThread = std::thread(fBankThread);
        // A mixer thread is started only when the device has its own clock; otherwise mixing
        // happens in fRenderAudio and the start counts as done. std::thread throws when no thread
        // can be made, and the handler below turns that into a failed start.
        started = !Device::fHasOwnClock() || engine.mMixerThread.fStart(&fMixerThread);
    }
    catch (...)
    {
    }
    if (!started)
    {
        // The bank thread may be running even though the mixer thread failed to start. It is
        // joined before the lock is taken, and then fTermLocked undoes the set-up so that fInit
        // can be tried again.
        fStopBankThread(engine);
        std::lock_guard lock(engine.mMutex);
        fTermLocked(engine);
        return cFail;
    }
    if (engine.mMixerThread.fRunning())
    {
        // Its priority asked for and the device's queue filled before the game goes on.
        std::unique_lock mix(engine.mMixMutex);
        engine.mMixerWake.wait(mix, [&] { return engine.mMixerStarted; });
    }
    return cSuccess;
}

tResult fRegisterCodec(std::uint32_t companyId, std::uint32_t codecId) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    // The conditional binds more loosely than ||, so this reads as (recorded failure or not
    // initialized) ? cFail : cSuccess.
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
    // A single command covers all objects, so no places are sent along as fUnregisterGameObj does
    // for one object.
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
    // The order matters. The mixer stops first, then the bank thread, both without mMutex because
    // a bank job may need it to finish. A load in progress can still install its bank, and jobs
    // still queued report cFail to their callbacks. Only when both threads are gone are the tables
    // cleared.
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
    // The resolver and the device go with the stream manager, so both have to be set up again
    // after the next fStreamCreate.
    engine.mResolver = nullptr;
    engine.mDevice = false;
}

void fMemoryTerm() noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    fRecord(engine, eCall::cMemoryTerm);
    // Blocks still held are freed too, so pointers from fMalloc or fGetBlock must not be used
    // after this.
    fFreeAllBlocks(engine, cInvalidPool);
    engine.mPools.clear();
    engine.mMemory = false;
}

bool fUseDeviceOutput(bool use, const std::string& driver) noexcept
{
    tEngine& engine = fEngine();
    std::lock_guard lock(engine.mMutex);
    // Takes effect at the next fInit; a running engine keeps the output it has. The result tells
    // whether device support is built in, whatever was asked for, and not whether a device will
    // open.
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
        // Copied while mMutex is held, so that the mixing below needs only the mix lock and other
        // game calls are not held up by it.
        framesPerRender = engine.mFramesPerRender;
        mixerThread = engine.mMixerThread.fRunning();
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
    // A frame count asks for exactly that many, device or not. With zero, an open device without a
    // mixer thread is fed by fMixForDeviceLocked, and with no device one render of framesPerRender
    // frames is mixed.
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
    // The global object is refused because it counts as present without registration; fPostEvent
    // and fSetRtpcValue accept it as it is.
    if (fRecord(engine, eCall::cRegisterGameObj, object, listenerMask) || !engine.mInit ||
        object == cGlobalGameObject)
    {
        return cFail;
    }
    // Registering an id again reuses its record: the name and listener mask are replaced, while
    // its position and switches stay.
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
    // The lookup comes before this test but its result is used only after it, so a call for an
    // unknown object is recorded before it is refused.
    if (fRecord(engine, eCall::cUnregisterGameObj, object) || !engine.mInit || found == engine.mObjects.end())
    {
        return cFail;
    }
    // As on the platform's engine, what the object plays goes on without it, where it last was:
    // a sound posted on a source that is gone at once (a game effect's) is still heard. A loop
    // would sound for ever with nobody left to stop it, so it ends here.
    tMixCommand end = fMixCommand(tMixCommand::eKind::cEndObject, object);
    // Taken before the erase, which makes the iterator invalid. The command carries the place
    // because the object's record is gone when the mixer reads it.
    end.mVoice.mPlace = found->second.fPlace();
    engine.mObjects.erase(found);
    fQueueMix(engine, std::move(end));
    // Values set on this object go with it; otherwise a later object registered under the same id
    // would start with them.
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
    // The place is queued again although the object did not move, so that the mixer learns of the
    // new listener mask.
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
    // The range is checked before fQueueListener uses the index for a slot and for a shift.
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
    // A null name is treated as an empty one, since a string view cannot be built from a null
    // pointer. Posting by name is the same as posting by the name's hash, so upper and lower case
    // do not matter.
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
    // Bus gains depend on global values only, so a value set on one object is stored without
    // sending new gains. A global value of 50 halves each bus the parameter drives.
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
    // The id is written before any check, so the caller has it even when the load fails. It comes
    // from the file name, not from the bank's contents.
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
        // The extra argument in the record tells the ways of loading apart: 1 for a queued load, 2
        // for one from memory, and 0 for a direct load.
        if (fRecord(engine, eCall::cLoadBank, bankId, 1) || !engine.mInit)
        {
            return cFail;
        }
    }
    // Success means only that the job is queued. The real result, such as cBankAlreadyLoaded,
    // reaches the callback on the bank thread, so the cookie must stay valid until then.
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
    // Goes through the same queue as loads, so an unload queued after a load of the same bank runs
    // after it. The direct fUnloadBank does not wait for the queue and would give cIdNotFound if
    // that load had not finished.
    fQueueBankJob(engine, {false, {}, bankId, callback, cookie});
    return cSuccess;
}

tResult fLoadBankFromMemory(const void* data, std::size_t size, tBankId& bankId) noexcept
{
    tEngine& engine = fEngine();
    tBankFile header;
    std::string error;
    bankId = 0;
    // Memory has no file name, so the id comes from the bank's own header, which is why it is
    // parsed here before the decoding. Data that does not parse is refused without being recorded.
    if (data == nullptr || !fReadBankFile(static_cast<const std::uint8_t*>(data), size, header, error))
    {
        return cInvalidFile;
    }
    const std::vector<std::uint8_t> bytes(static_cast<const std::uint8_t*>(data),
                                          static_cast<const std::uint8_t*>(data) + size);
    tLoadedBank loaded;
    // Decoded before the lock is taken, so that other calls do not wait for it. The outcome is
    // looked at only after the call has been recorded.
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
    // The caller's id stays 0 on every failure before this point. If the bank is already loaded,
    // the id is filled in although the result is not cSuccess.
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
    // The lowest free slot is used again: with pools 0, 1 and 2 and pool 1 destroyed, the next
    // pool gets id 1. An id kept from a destroyed pool may therefore come to name a new one.
    while (slot < engine.mPools.size() && engine.mPools[slot].mUsed)
    {
        ++slot;
    }
    // Ids run from 0 to mMaxPools - 1. With a limit of 2 and both slots used the search ends at 2,
    // which is refused.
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
    // An unknown pool gives 0, and so does a pool created without attributes; fCheckPoolId tells
    // the two apart.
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
    // The block counts against the same budget as fMalloc: a pool of 1000 bytes with blocks of 300
    // gives three, then null, as only 100 bytes are left.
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
    // The slot is reset in place and not removed from the list, because the other pools' ids are
    // their positions in it.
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
        // A copy is walked, so an observer may add or remove observers while it is being told; the
        // change counts from the next language change on.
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
    // The cookie alone decides, so every observer added with this cookie goes, whichever function
    // it was added with. No match is not an error.
    std::erase_if(engine.mLanguageObservers, [cookie](const auto& entry) { return entry.second == cookie; });
}

void* fVideoSoundOutput() noexcept
{
    // Only the address matters: it is not null and stays the same for the life of the program,
    // while the integer behind it is not used here.
    static int output = 0;
    return &output;
}

std::vector<std::int16_t> fTakeOutput() noexcept
{
    tEngine& engine = fEngine();
    // Room for it made before the mix lock is taken, so that the mixer thread never waits on
    // this allocation (what it adds meanwhile fits in a quarter of a second more).
    std::size_t kept = 0;
    {
        std::lock_guard lock(engine.mMixMutex);
        kept = engine.mOutputCount;
    }
    std::vector<std::int16_t> taken;
    // The ring never holds more than cMaxOutputSamples, so the reserve need not be larger than
    // that.
    taken.reserve(std::min(kept + std::size_t(cSampleRate) * cChannels / 4, cMaxOutputSamples));
    std::lock_guard lock(engine.mMixMutex);
    const std::size_t ring = engine.mOutput.size();
    for (std::size_t at = 0, from = engine.mOutputStart; at < engine.mOutputCount;)
    {
        // The samples may wrap past the end of the ring, and then they are copied in two runs,
        // oldest first. In a ring of 10 with start 8 and count 5, the first run takes 2 samples
        // from position 8, the second takes 3 from position 0.
        const std::size_t run = std::min(engine.mOutputCount - at, ring - from);
        taken.insert(taken.end(), engine.mOutput.begin() + std::ptrdiff_t(from),
                     engine.mOutput.begin() + std::ptrdiff_t(from + run));
        at += run;
        from = 0;
    }
    engine.mOutputStart = engine.mOutputCount = 0;
    return taken;
}

std::uint32_t fActiveVoiceCount() noexcept
{
    tEngine& engine = fEngine();
    // Changes still queued are handed over and applied before counting, so an event posted just
    // before this call is already included, without waiting for a render.
    fHandOverFrame(engine);
    std::lock_guard lock(engine.mMixMutex);
    fApplyMixCommands(engine, true);
    return std::uint32_t(engine.mVoices.size());
}

} // namespace Platform::Sound
