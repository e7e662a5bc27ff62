#pragma once

// The platform side of the online session's leaderboard writes: each row of a batch that has
// exactly one integer value becomes a Steam score upload of that value to the row's board, and
// every upload is watched until the Steam services have finished it, when the completion
// callback (`fSetLeaderboardWriteCallback`) hears the row's owner and due time if the upload
// succeeded. An upload the services dropped from a full queue is filed as failed, so its watch
// ends too (with a log line). Rows that cannot
// be uploaded (no value, several values, a value that is not an integer) are dropped with a
// warning line. Main thread only.

#include "engine/app/tOnlineSession.hpp"
#include "engine/base/core/Types.hpp"

namespace Ekr
{
class tSteamServices;

// Uploads what it can of the batch; always accepts it.
bool fWriteLeaderboardBatch(const tLeaderboardBatch& batch);
// The same through the given services.
bool fWriteLeaderboardBatch(const tLeaderboardBatch& batch, tSteamServices& services);

class tLeaderboardUploadWatcher
{
public:
    tLeaderboardUploadWatcher(s32 requestId, tUser* owner, const Time::tDateTime& dueTime);

    // Looks the upload up; true once it has finished (the callback called when it succeeded).
    bool fTick(tSteamServices& services);

    // Starts watching an upload until it finishes.
    static void fWatch(s32 requestId, tUser* owner, const Time::tDateTime& dueTime);
    // Ticks every watched upload once and forgets the finished ones; the application calls it
    // every frame after the Steam services' tick.
    static void fTickAll();
    static void fTickAll(tSteamServices& services);
    static u32 fWatchedCount() noexcept;

private:
    s32 mRequestId;
    tRefCounterPtr<tUser> mOwner;
    Time::tDateTime mDueTime;
};
} // namespace Ekr
