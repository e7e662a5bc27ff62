#pragma once

// Leaderboard work queued with the Steam services: a score upload or an entry download. Each
// request makes its first Steam call on the request thread, then waits for the answers, which
// its call-result handlers receive on the main thread; the handler that sets the done flag has
// stored every result field before it does. A request that failed (an answer that came with an
// I/O failure, or dropped from a full queue) is done with no results.

#include "engine/base/core/Types.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "platform/steam/SteamClient.hpp"

#include <atomic>
#include <string>
#include <vector>

namespace Ekr
{
class tSteamServices;

class tSteamRequest
{
public:
    // The details a downloaded entry keeps.
    static constexpr u32 cMaxEntryDetails = 10;

    virtual ~tSteamRequest() = default;
    tSteamRequest(const tSteamRequest&) = delete;
    tSteamRequest& operator=(const tSteamRequest&) = delete;

    bool fIsDone() const noexcept { return mDone.load(std::memory_order_acquire) != 0; }
    // Issues the first Steam call; on the request thread.
    virtual void fStart() = 0;

    // Dropped, or an answer that came with an I/O failure.
    bool fFailed() const noexcept { return mFailed; }
    // Ends the request without results.
    void fFail() noexcept
    {
        mFailed = true;
        fSetDone();
    }

    s32 fId() const noexcept { return mId; }
    const tStringPtr& fBoardName() const noexcept { return mBoardName; }

    tSteamServices* mOwner = nullptr;
    s32 mId = -1;

protected:
    explicit tSteamRequest(const tStringPtr& boardName) : mBoardName(boardName) {}

    void fSetDone() noexcept { mDone.store(1, std::memory_order_release); }
    // Asks Steam for the board (made when missing, sorted from high to low, numeric).
    Platform::Steam::tApiCall fFindBoard() const;
    // True when the answer names a board to go on with; otherwise the request is done (failed
    // for an I/O failure, without results for a board that could not be found or made).
    bool fAcceptFindResult(const Platform::Steam::tLeaderboardFindResult* result, bool ioFailure);

    tStringPtr mBoardName;
    bool mFailed = false;

private:
    std::atomic<u32> mDone{0};
};

class tSteamUploadScoreRequest final : public tSteamRequest
{
public:
    tSteamUploadScoreRequest(const tStringPtr& boardName, s32 score, const s32* details, u32 detailCount);

    void fStart() override;
    // Done, with an answer whose success byte is set.
    bool fSucceeded() const noexcept { return fIsDone() && mHasResult && mResult.mSuccess != 0; }
    const Platform::Steam::tLeaderboardScoreUploaded& fResult() const noexcept { return mResult; }

private:
    void fOnFindResult(const Platform::Steam::tLeaderboardFindResult* result, bool ioFailure);
    void fOnScoreUploaded(const Platform::Steam::tLeaderboardScoreUploaded* result, bool ioFailure);

    Platform::Steam::tCallResult<Platform::Steam::tLeaderboardFindResult, tSteamUploadScoreRequest> mFindCall;
    Platform::Steam::tCallResult<Platform::Steam::tLeaderboardScoreUploaded, tSteamUploadScoreRequest>
        mUploadCall;
    Platform::Steam::tLeaderboardScoreUploaded mResult;
    bool mHasResult = false;
    s32 mScore;
    std::vector<s32> mDetails;
};

struct tSteamLeaderboardEntry
{
    s32 mGlobalRank = 0;
    std::u16string mDisplayName;
    u64 mUserId = 0;
    s32 mScore = 0;
    std::vector<s32> mDetails;
};

class tSteamDownloadEntriesRequest final : public tSteamRequest
{
public:
    // A ranged download: `rowCount` rows from `firstRow` (0-based) of the request kind (global,
    // around the user, friends).
    tSteamDownloadEntriesRequest(const tStringPtr& boardName, s32 rowCount, s32 firstRow, s32 requestKind);
    // The entries of the given users.
    tSteamDownloadEntriesRequest(const tStringPtr& boardName, const u64* userIds, u32 userCount);

    void fStart() override;
    std::vector<tSteamLeaderboardEntry> fEntries() const { return mEntries; }
    s32 fTotalEntries() const noexcept { return mTotalEntries; }

private:
    void fOnFindResult(const Platform::Steam::tLeaderboardFindResult* result, bool ioFailure);
    void fOnEntriesDownloaded(const Platform::Steam::tLeaderboardScoresDownloaded* result, bool ioFailure);

    Platform::Steam::tCallResult<Platform::Steam::tLeaderboardFindResult, tSteamDownloadEntriesRequest>
        mFindCall;
    Platform::Steam::tCallResult<Platform::Steam::tLeaderboardScoresDownloaded, tSteamDownloadEntriesRequest>
        mDownloadCall;
    std::vector<u64> mUserIds;
    s32 mRowCount = 0;
    s32 mFirstRow = 0;
    s32 mRequestKind = 0;
    std::vector<tSteamLeaderboardEntry> mEntries;
    s32 mTotalEntries = 0;
};
} // namespace Ekr
