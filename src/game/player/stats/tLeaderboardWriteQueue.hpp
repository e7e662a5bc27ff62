#pragma once

// The local players' leaderboard results, queued with their users and uploaded in batches of
// at most five writes of one user through one online session at a time. The queue is first
// in, first out, in a ring that grows to twice what it must hold; a full ring drops its oldest
// write. An upload creates a session for the user, adds the user, starts it, hands it one
// batch after another as each is written, then ends and deletes it; the queue is idle again
// once the session rests in its first state. Main thread only; the session calls back from
// the queue's tick.

#include "engine/app/tOnlineSession.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/user/tUser.hpp"

#include <functional>
#include <vector>

namespace Gav
{
class tLeaderboardWriteQueue
{
public:
    static constexpr Ekr::u32 cMaxBatch = 5;
    // The session of an upload: flags 2, no private slot and one public slot.
    static constexpr Ekr::u32 cSessionFlags = 2;

    tLeaderboardWriteQueue() = default;
    ~tLeaderboardWriteQueue();
    tLeaderboardWriteQueue(const tLeaderboardWriteQueue&) = delete;
    tLeaderboardWriteQueue& operator=(const tLeaderboardWriteQueue&) = delete;

    // One write of the user per usable record; a record without a board name, without values
    // or dated in the future, or records without a user, are dropped with a warning line.
    void fEnqueue(Ekr::tUser* user, const Ekr::tLeaderboardWriteDesc* records, Ekr::u32 count);
    // No upload runs: no session, or one resting in its first state.
    bool fIsIdle() const noexcept;
    Ekr::u32 fCount() const noexcept { return mCount; }
    Ekr::u32 fCapacity() const noexcept { return static_cast<Ekr::u32>(mItems.size()); }
    // Fails for no user, while an upload runs, or with nothing queued.
    bool fStartUpload(Ekr::tUser* user);
    // Moves the session on (a time step of 0).
    void fTick();
    using tQueueLocalWrites = std::function<void(tLeaderboardWriteQueue&)>;
    // The application's frame: the tick; then, when uploads are allowed and none runs, the
    // local players' writes are queued and, with anything queued, an upload starts for the
    // primary user. True when one started.
    bool fOnFrame(bool uploadsAllowed, Ekr::tUser* primaryUser, const tQueueLocalWrites& queueLocalWrites);
    // When the uploading user is no longer signed in online, the upload ends and that user's
    // writes are dropped; other users' writes stay queued.
    void fOnUsersChanged();

    // The session of the running upload, or null.
    Ekr::tOnlineSession* fSession() const noexcept { return mRequest.fGetRawPtr(); }
    // The writer every new upload's session uses (null: the session's own, Steam's).
    void fSetWriter(Ekr::tLeaderboardBatchWriter writer) noexcept { mWriter = writer; }

private:
    static Ekr::s32 fOnSessionStatus(void* owner, Ekr::tOnlineSession& session, Ekr::u32 stateLeft,
                                     Ekr::u32 success);
    void fOnRequestStatus(Ekr::tOnlineSession& request, Ekr::u32 status);
    void fSendBatch(Ekr::tOnlineSession& request);
    void fReleaseAll();
    // Keeps the writes the predicate accepts, oldest first, from slot 0.
    template <typename tKeep>
    void fCompact(tKeep keep);

    std::vector<Ekr::tLeaderboardWritePtr> mItems;
    Ekr::u32 mWriteIndex = 0;
    Ekr::u32 mReadIndex = 0;
    Ekr::u32 mCount = 0;
    Ekr::tOnlineSessionPtr mRequest;
    Ekr::tRefCounterPtr<Ekr::tUser> mUser;
    Ekr::tLeaderboardBatchWriter mWriter = nullptr;
};
} // namespace Gav
