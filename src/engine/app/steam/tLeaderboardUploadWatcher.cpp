/*
 * Turns leaderboard rows into Steam score uploads and follows each upload to its end. Writing a
 * batch queues one request per usable row and adds a watcher holding the request id, the row's
 * owner and its due time. Ticking asks the services for each finished request, calls the write
 * callback on success, and removes the watcher whatever the outcome. The watchers live in one
 * process-wide list without a lock, so writing and ticking belong on the same thread.
 */
#include "engine/app/steam/tLeaderboardUploadWatcher.hpp"

#include "engine/app/steam/tSteamServices.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/user/tUser.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace Ekr
{
namespace
{
std::vector<tLeaderboardUploadWatcher>& fUploadWatchers()
{
    // The list is created on first use and never deleted, so no static destructor runs over it at
    // exit.
    static std::vector<tLeaderboardUploadWatcher>* watchers = new std::vector<tLeaderboardUploadWatcher>;
    return *watchers;
}

// The score of a row that carries exactly one integer value; false for any other row.
bool fUploadScoreOfRow(const tLeaderboardWrite& write, s32& score)
{
    if (write.mValues.size() != 1)
    {
        return false;
    }
    const tDataValue& value = write.mValues.front().mValue;
    const u8* const bytes = value.fPayload();
    if (bytes == nullptr)
    {
        return false;
    }
    if (value.fType() == tDataValue::cInt32)
    {
        // The payload is raw bytes, so it is copied out rather than read through a cast pointer,
        // which would depend on its alignment.
        std::memcpy(&score, bytes, sizeof(score));
        return true;
    }
    if (value.fType() == tDataValue::cInt64)
    {
        s64 wide = 0;
        std::memcpy(&wide, bytes, sizeof(wide));
        // A wide score is held at the nearest 32-bit limit: 3000000000 becomes 2147483647, where a
        // plain cast would wrap it to -1294967296 and rank the best score last.
        score = static_cast<s32>(
            std::clamp<s64>(wide, std::numeric_limits<s32>::min(), std::numeric_limits<s32>::max()));
        return true;
    }
    return false;
}
} // namespace

bool fWriteLeaderboardBatch(const tLeaderboardBatch& batch)
{
    return fWriteLeaderboardBatch(batch, tSteamServices::fInstance());
}

bool fWriteLeaderboardBatch(const tLeaderboardBatch& batch, tSteamServices& services)
{
    for (const tLeaderboardWritePtr& write : batch)
    {
        s32 score = 0;
        if (!write)
        {
            continue;
        }
        if (!fUploadScoreOfRow(*write, score))
        {
            fLogRaw(LOG_GROUP_SESSION,
                    "WARNING: leaderboard row for '%s' dropped: Steam takes exactly one integer value, the "
                    "row has %u "
                    "value(s)%s\n",
                    write->mBoardName.fCStr(), static_cast<unsigned>(write->mValues.size()),
                    write->mValues.size() == 1 ? " of another type" : "");
            continue;
        }
        const s32 id = services.fQueueUploadScore(write->mBoardName, score, nullptr, 0);
        tLeaderboardUploadWatcher::fWatch(id, write->mOwner.fGetRawPtr(), write->mDueTime);
    }
    return true;
}

tLeaderboardUploadWatcher::tLeaderboardUploadWatcher(s32 requestId, tUser* owner,
                                                     const Time::tDateTime& dueTime)
    : mRequestId(requestId), mOwner(owner), mDueTime(dueTime)
{
}

bool tLeaderboardUploadWatcher::fTick(tSteamServices& services)
{
    // Null means the upload is still under way. A finished request is owned here from now on, so
    // each path below returns true and ends the watch.
    std::unique_ptr<tSteamRequest> request = services.fTakeCompletedRequest(mRequestId);
    if (!request)
    {
        return false;
    }
    // Only a score Steam took reaches the callback; a failed or dropped upload just ends.
    const auto* upload = dynamic_cast<const tSteamUploadScoreRequest*>(request.get());
    if (upload == nullptr || !upload->fSucceeded())
    {
        fLogRaw(LOG_GROUP_SESSION, "Leaderboard upload %d did not succeed (%s); no longer watched\n", mRequestId,
                request->fFailed() ? "dropped or failed" : "refused");
        return true;
    }
    if (const tLeaderboardWriteCallback callback = fLeaderboardWriteCallback())
    {
        callback(mOwner.fGetRawPtr(), mDueTime);
    }
    return true;
}

void tLeaderboardUploadWatcher::fWatch(s32 requestId, tUser* owner, const Time::tDateTime& dueTime)
{
    fUploadWatchers().emplace_back(requestId, owner, dueTime);
}

void tLeaderboardUploadWatcher::fTickAll()
{
    // With nothing to watch, the services instance is not even asked for.
    if (!fUploadWatchers().empty())
    {
        fTickAll(tSteamServices::fInstance());
    }
}

void tLeaderboardUploadWatcher::fTickAll(tSteamServices& services)
{
    std::vector<tLeaderboardUploadWatcher>& watchers = fUploadWatchers();
    // A callback may queue further rows, which adds watchers: walk by index.
    for (std::size_t i = 0; i < watchers.size();)
    {
        if (watchers[i].fTick(services))
        {
            // Erasing moves the next watcher into slot i, so the index stays put; advancing it as
            // well would skip that watcher until the next tick. Watchers added by a callback sit
            // at the end and are still visited in this pass.
            watchers.erase(watchers.begin() + static_cast<std::ptrdiff_t>(i));
        }
        else
        {
            ++i;
        }
    }
}

u32 tLeaderboardUploadWatcher::fWatchedCount() noexcept
{
    return static_cast<u32>(fUploadWatchers().size());
}
} // namespace Ekr
