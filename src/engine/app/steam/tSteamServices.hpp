#pragma once

// The engine's gateway to the Steam client: start-up, the once-a-frame callback pump, the Big
// Picture flag, and leaderboard work run as queued requests, strictly one at a time. The pump
// hands the oldest waiting request to a short-lived request thread, which issues the request's
// first call and waits until the call-result handlers (run by the pump on the main thread) have
// finished it; the finished request is filed under its id, where its owner takes it.
//
// Queueing, the pump and taking results belong to the main thread; the completed table is
// locked because the request thread files into it.

#include "engine/app/steam/tSteamRequest.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/threads/tThread.hpp"
#include "engine/base/text/tStringPtr.hpp"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace Ekr
{
class tSteamServices
{
public:
    static constexpr u32 cQueueCapacity = 20;
    static constexpr const char* cRequestThreadName = "&tSteamServices::fRequestMain_MT";

    // The one service of the game, made on the first call and kept until the process ends.
    static tSteamServices& fInstance();

    // Decides the Big Picture flag. Further services are made only by tests.
    tSteamServices();
    // Lets the request in flight finish first (pumping the callbacks), so that its thread never
    // files into a service that is gone.
    ~tSteamServices();
    tSteamServices(const tSteamServices&) = delete;
    tSteamServices& operator=(const tSteamServices&) = delete;

    // False when no Steam client runs.
    bool fInit();
    // Runs the callbacks and, when no request is in flight, starts the oldest waiting one.
    void fTick();
    static bool fIsBigPictureMode() noexcept;

    // Each returns the request's id. A full queue drops its oldest waiting request, which is
    // filed at once as failed, so that its owner stops waiting.
    s32 fQueueUploadScore(const tStringPtr& boardName, s32 score, const s32* details, u32 detailCount);
    s32 fQueueDownloadEntries(const tStringPtr& boardName, s32 rowCount, s32 firstRow, s32 requestKind);
    s32 fQueueDownloadEntriesForUsers(const tStringPtr& boardName, const u64* userIds, u32 userCount);

    bool fIsRequestComplete(s32 id);
    // The finished request, once; null for an id that is unknown, still running or taken.
    std::unique_ptr<tSteamRequest> fTakeCompletedRequest(s32 id);

    u32 fQueuedCount() const noexcept { return mCount; }
    bool fIsRequestInFlight() const noexcept { return mRequestThread.fIsRunning(); }

private:
    static u32 fRequestMain_MT(void* argument);
    s32 fQueue(tSteamRequest* request);
    void fStoreCompletedRequest(tSteamRequest* request);

    tSteamRequest* mQueue[cQueueCapacity] = {};
    u32 mWrite = 0;
    u32 mRead = 0;
    u32 mCount = 0;
    tThread mRequestThread;
    s32 mNextRequestId = 0;
    std::mutex mCompletedLock;
    std::unordered_map<s32, tSteamRequest*> mCompleted;
};
} // namespace Ekr
