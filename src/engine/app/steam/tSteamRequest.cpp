/*
 * Carries a leaderboard upload or download through two chained asynchronous Steam calls. fStart
 * asks for the board by name, and the answer arrives in fOnFindResult, which passes it through the
 * shared check and then issues the upload or download with the board handle it received. A second
 * handler copies the answer into the request. Whichever step ends the chain must mark the request
 * done, since the request thread waits on that flag and a path that left it unset would keep it
 * waiting forever.
 */
#include "engine/app/steam/tSteamRequest.hpp"

#include "engine/base/debug/FatalError.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/text/StringUtil.hpp"

#include <algorithm>

namespace Ekr
{
namespace
{
namespace Steam = Platform::Steam;

// These values are the positions of the matching names in the variable's name list, so the two
// must change together. Position 0, "None", has no constant here and falls to the switch's
// default, which reports nothing.
constexpr u32 cReportLog = 1;
constexpr u32 cReportWarning = 2;
constexpr u32 cReportAssert = 3;

constexpr const char* cFindFailedName = "Gameplay_Stats_Leaderboards_Errors_SteamFindFailed";
// Declared, so that option files that set it name no unknown setting.
const struct tDeclareFindFailed
{
    tDeclareFindFailed() { tDevMenu::fInstance().fDeclareLaterVariable(cFindFailedName); }
} cDeclareFindFailed;

// Made the first time a board-find answer arrives, then kept: filed in the dev menu.
tDevVarEnum& fFindFailedVariable()
{
    static const char* const names[] = {"None", "Log", "Warning", "Assert"};
    static const tEnumNames levels("ErrorReport", names, 4);
    static tDevVarEnum* const variable = new tDevVarEnum(cFindFailedName, cReportWarning, levels);
    return *variable;
}
} // namespace

Steam::tApiCall tSteamRequest::fFindBoard() const
{
    return Steam::fFindOrCreateLeaderboard(mBoardName.fCStr(), Steam::cSortDescending,
                                           Steam::cDisplayNumeric);
}

bool tSteamRequest::fAcceptFindResult(const Steam::tLeaderboardFindResult* result, bool ioFailure)
{
    // Fetched before the answer is looked at, so the setting exists in the dev menu after the
    // first answer even when that answer is a success or an I/O failure.
    tDevVarEnum& report = fFindFailedVariable();
    // An answer that came with an I/O failure carries no structure worth reading.
    if (ioFailure || result == nullptr)
    {
        fFail();
        return false;
    }
    if (result->mLeaderboardFound != 0)
    {
        // The done flag stays unset here: the caller still has a second call to issue, and the
        // request ends only with that call's answer.
        return true;
    }
    const char* const name = mBoardName.fCStr();
    switch (static_cast<u32>(report))
    {
        case cReportLog:
            fLogRaw(LOG_GROUP_NONE, "Steam could not find or make the leaderboard '%s'\n", name);
            break;
        case cReportWarning:
            fLogRaw(LOG_GROUP_NONE, "Warning: Steam could not find or make the leaderboard '%s'\n", name);
            break;
        case cReportAssert:
            fFatalError("Steam could not find or make a leaderboard");
            break;
        default:
            break;
    }
    // Ends the request without setting mFailed, so an owner sees a missing board as done with no
    // results rather than as a failure. It comes after the reporting because the name points into
    // this request, which the request thread may hand over or delete once the flag is set.
    fSetDone();
    return false;
}

tSteamUploadScoreRequest::tSteamUploadScoreRequest(const tStringPtr& boardName, s32 score, const s32* details,
                                                   u32 detailCount)
    : tSteamRequest(boardName), mScore(score)
{
    if (details != nullptr)
    {
        mDetails.assign(details, details + detailCount);
    }
}

void tSteamUploadScoreRequest::fStart()
{
    mFindCall.fSet(
        Steam::fFindOrCreateLeaderboard(mBoardName.fCStr(), Steam::cSortDescending, Steam::cDisplayNumeric),
        this, &tSteamUploadScoreRequest::fOnFindResult);
}

void tSteamUploadScoreRequest::fOnFindResult(const Steam::tLeaderboardFindResult* result, bool ioFailure)
{
    // On false the request is already marked done, so the handler must leave at once and not touch
    // the request again.
    if (!fAcceptFindResult(result, ioFailure))
    {
        return;
    }
    // With keep-best, Steam leaves the player's stored score in place when it is already better
    // than the one sent. An empty detail list goes out with a count of 0.
    mUploadCall.fSet(Steam::fUploadLeaderboardScore(result->mLeaderboard, Steam::cUploadKeepBest, mScore,
                                                    mDetails.data(), static_cast<s32>(mDetails.size())),
                     this, &tSteamUploadScoreRequest::fOnScoreUploaded);
}

void tSteamUploadScoreRequest::fOnScoreUploaded(const Steam::tLeaderboardScoreUploaded* result,
                                                bool ioFailure)
{
    if (ioFailure)
    {
        fFail();
        return;
    }
    // An empty answer without an I/O failure still ends the request, but mHasResult stays false,
    // so fSucceeded returns false while fFailed does too.
    if (result != nullptr)
    {
        mResult = *result;
        mHasResult = true;
    }
    fSetDone();
}

tSteamDownloadEntriesRequest::tSteamDownloadEntriesRequest(const tStringPtr& boardName, s32 rowCount,
                                                           s32 firstRow, s32 requestKind)
    : tSteamRequest(boardName), mRowCount(rowCount), mFirstRow(firstRow), mRequestKind(requestKind)
{
}

tSteamDownloadEntriesRequest::tSteamDownloadEntriesRequest(const tStringPtr& boardName, const u64* userIds,
                                                           u32 userCount)
    : tSteamRequest(boardName), mRowCount(static_cast<s32>(userCount))
{
    if (userIds != nullptr)
    {
        mUserIds.assign(userIds, userIds + userCount);
    }
}

void tSteamDownloadEntriesRequest::fStart()
{
    mFindCall.fSet(
        Steam::fFindOrCreateLeaderboard(mBoardName.fCStr(), Steam::cSortDescending, Steam::cDisplayNumeric),
        this, &tSteamDownloadEntriesRequest::fOnFindResult);
}

void tSteamDownloadEntriesRequest::fOnFindResult(const Steam::tLeaderboardFindResult* result, bool ioFailure)
{
    if (!fAcceptFindResult(result, ioFailure))
    {
        return;
    }
    // Read before choosing a download, so the total is available even when no rows are wanted.
    // With a row count of 0 and no user ids, the call stays invalid and the request finishes below
    // with just this total.
    mTotalEntries = Steam::fGetLeaderboardEntryCount(result->mLeaderboard);
    Steam::tApiCall call = Steam::cInvalidApiCall;
    // A list of users takes precedence over a range; the first row and request kind are then
    // ignored.
    if (!mUserIds.empty())
    {
        call = Steam::fDownloadLeaderboardEntriesForUsers(result->mLeaderboard, mUserIds.data(),
                                                          static_cast<s32>(mUserIds.size()));
    }
    else if (mRowCount != 0)
    {
        // Ranks are 1-based: rows 0 to 19 are ranks 1 to 20.
        call = Steam::fDownloadLeaderboardEntries(result->mLeaderboard, mRequestKind, mFirstRow + 1,
                                                  mFirstRow + mRowCount);
    }
    if (call == Steam::cInvalidApiCall)
    {
        fSetDone();
        return;
    }
    mDownloadCall.fSet(call, this, &tSteamDownloadEntriesRequest::fOnEntriesDownloaded);
}

void tSteamDownloadEntriesRequest::fOnEntriesDownloaded(const Steam::tLeaderboardScoresDownloaded* result,
                                                        bool ioFailure)
{
    if (ioFailure || result == nullptr)
    {
        fFail();
        return;
    }
    for (s32 i = 0; i < result->mEntryCount; ++i)
    {
        Steam::tLeaderboardEntry entry;
        s32 details[cMaxEntryDetails] = {};
        // An entry Steam cannot hand over is skipped, so the stored rows can be fewer than
        // mEntryCount, and a row's index need not match its index in the download.
        if (!Steam::fGetDownloadedLeaderboardEntry(result->mEntries, i, entry, details, cMaxEntryDetails))
        {
            continue;
        }
        tSteamLeaderboardEntry row;
        row.mGlobalRank = entry.mGlobalRank;
        row.mDisplayName = StringUtil::fUtf8ToWide(Steam::fGetFriendPersonaName(entry.mSteamIdUser));
        row.mUserId = entry.mSteamIdUser;
        row.mScore = entry.mScore;
        // Here mDetails is the number of details the entry has, which can exceed what the local
        // array holds: 12 is cut to 10. The negative check must come before the cast, because -1
        // as unsigned would be huge and the minimum would keep 10 zeros instead of none.
        const u32 kept = std::min<u32>(static_cast<u32>(std::max(entry.mDetails, 0)), cMaxEntryDetails);
        row.mDetails.assign(details, details + kept);
        mEntries.push_back(std::move(row));
    }
    // Set last: the request thread files the request as soon as it sees the flag.
    fSetDone();
}
} // namespace Ekr
