/*
 * Feeds leaderboard requests to Steam one at a time and keeps the finished ones until their owners
 * collect them by id. Queueing puts a request in a ring buffer; fTick delivers Steam's callbacks
 * and, when the request thread is idle, starts it on the oldest waiting request. That thread waits
 * until the callbacks finish the request, then files it in the completed map. The map is locked
 * because both threads file into it, while the ring has no lock, so queueing and ticking belong on
 * the same thread.
 */
#include "engine/app/steam/tSteamServices.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "platform/kernel/Environment.hpp"
#include "platform/steam/SteamClient.hpp"

#include <atomic>
#include <cstdlib>
#include <thread>

namespace Ekr
{
namespace
{
tDevVarBool gBigPictureMode("Steam_BigPictureMode", false);
std::atomic<bool> gIsBigPicture{false};
} // namespace

tSteamServices& tSteamServices::fInstance()
{
    // Created on first use and never deleted here, so its destructor does not run at process exit.
    static tSteamServices* const instance = new tSteamServices;
    return *instance;
}

tSteamServices::tSteamServices()
{
    if (gBigPictureMode)
    {
        ::setenv("SteamTenfoot", "1", 1);
        gIsBigPicture = true;
        return;
    }
    // Only the value "1" itself counts: "10" or "11" do not.
    std::string tenfoot;
    gIsBigPicture = Platform::fEnvironmentVariable("SteamTenfoot", tenfoot) && tenfoot == "1";
}

tSteamServices::~tSteamServices()
{
    // The running request finishes only when its answers are delivered, so callbacks must keep
    // running during the wait; waiting on the thread alone would never end.
    while (mRequestThread.fIsRunning())
    {
        Platform::Steam::fRunCallbacks();
        std::this_thread::yield();
    }
    mRequestThread.fCloseHandle();
    while (mCount != 0)
    {
        delete mQueue[mRead];
        mRead = (mRead + 1) % cQueueCapacity;
        --mCount;
    }
    for (auto& [id, request] : mCompleted)
    {
        delete request;
    }
}

bool tSteamServices::fInit()
{
    return Platform::Steam::fInit();
}

bool tSteamServices::fIsBigPictureMode() noexcept
{
    return gIsBigPicture;
}

void tSteamServices::fTick()
{
    Platform::Steam::fRunCallbacks();
    // A request that is still in flight holds back the rest of the queue, so at most one starts
    // per tick.
    if (mRequestThread.fIsRunning() || mCount == 0)
    {
        return;
    }
    tSteamRequest* const request = mQueue[mRead];
    mQueue[mRead] = nullptr;
    mRead = (mRead + 1) % cQueueCapacity;
    --mCount;
    // Set before the thread starts, because the thread files the request through this pointer.
    request->mOwner = this;
    if (!mRequestThread.fStart(&tSteamServices::fRequestMain_MT, cRequestThreadName, request, -1))
    {
        // No thread: the request can never run, so its owner learns that it failed.
        request->fFail();
        fStoreCompletedRequest(request);
    }
}

u32 tSteamServices::fRequestMain_MT(void* argument)
{
    auto* const request = static_cast<tSteamRequest*>(argument);
    request->fStart();
    while (!request->fIsDone())
    {
        std::this_thread::yield();
    }
    // Without an id nobody could collect the request, so the thread deletes it itself.
    if (request->mId == -1)
    {
        delete request;
    }
    else
    {
        request->mOwner->fStoreCompletedRequest(request);
    }
    return fThreadExit(0);
}

s32 tSteamServices::fQueue(tSteamRequest* request)
{
    request->mId = mNextRequestId++;
    // In a full ring the read and write positions coincide, so dropping the oldest request frees
    // exactly the slot written next. With a capacity of 4 and both at 2, slot 2 is emptied,
    // reading moves to 3, and the new request goes into slot 2.
    if (mCount == cQueueCapacity)
    {
        // The oldest waiting request never runs; filed as failed, its owner stops waiting.
        tSteamRequest* const dropped = mQueue[mRead];
        mQueue[mRead] = nullptr;
        mRead = (mRead + 1) % cQueueCapacity;
        --mCount;
        dropped->mOwner = this;
        dropped->fFail();
        fStoreCompletedRequest(dropped);
    }
    mQueue[mWrite] = request;
    mWrite = (mWrite + 1) % cQueueCapacity;
    ++mCount;
    return request->mId;
}

s32 tSteamServices::fQueueUploadScore(const tStringPtr& boardName, s32 score, const s32* details,
                                      u32 detailCount)
{
    return fQueue(new tSteamUploadScoreRequest(boardName, score, details, detailCount));
}

s32 tSteamServices::fQueueDownloadEntries(const tStringPtr& boardName, s32 rowCount, s32 firstRow,
                                          s32 requestKind)
{
    return fQueue(new tSteamDownloadEntriesRequest(boardName, rowCount, firstRow, requestKind));
}

s32 tSteamServices::fQueueDownloadEntriesForUsers(const tStringPtr& boardName, const u64* userIds,
                                                  u32 userCount)
{
    return fQueue(new tSteamDownloadEntriesRequest(boardName, userIds, userCount));
}

void tSteamServices::fStoreCompletedRequest(tSteamRequest* request)
{
    std::lock_guard lock(mCompletedLock);
    mCompleted[request->mId] = request;
}

// True for failed and dropped requests as well, since they are filed like the others.
bool tSteamServices::fIsRequestComplete(s32 id)
{
    std::lock_guard lock(mCompletedLock);
    return mCompleted.count(id) != 0;
}

// Hands ownership to the caller and forgets the id, so a second call with it returns null, as does
// a call for a request still waiting or running.
std::unique_ptr<tSteamRequest> tSteamServices::fTakeCompletedRequest(s32 id)
{
    std::lock_guard lock(mCompletedLock);
    const auto found = mCompleted.find(id);
    if (found == mCompleted.end())
    {
        return nullptr;
    }
    std::unique_ptr<tSteamRequest> request(found->second);
    mCompleted.erase(found);
    return request;
}
} // namespace Ekr
