/*
 * Buffers leaderboard writes in a ring and drains them through an online session that fTick moves
 * on. The session's status callback drives the upload: each status pairs the state just left with
 * the present one, and fOnRequestStatus answers by asking for the next step. During an upload,
 * writes leave the ring in fSendBatch, as they are handed to the session. fOnUsersChanged can cut
 * an upload short by dropping the session.
 */
#include "game/player/stats/tLeaderboardWriteQueue.hpp"

#include "engine/base/debug/Log.hpp"

namespace Gav
{
namespace
{
// The user's context that marks a leaderboard upload in progress.
constexpr Ekr::u32 cUploadingContext = 2;
} // namespace

// The session was given a raw pointer to this queue for its callbacks, so the queue gives up its
// reference before clearing the ring.
tLeaderboardWriteQueue::~tLeaderboardWriteQueue()
{
    mRequest.fRelease();
    fReleaseAll();
}

void tLeaderboardWriteQueue::fEnqueue(Ekr::tUser* user, const Ekr::tLeaderboardWriteDesc* records,
                                      Ekr::u32 count)
{
    if (records == nullptr || count == 0)
    {
        return;
    }
    if (user == nullptr)
    {
        Ekr::fLogRaw(Ekr::LOG_GROUP_SESSION, "WARNING: %u leaderboard record(s) without a user dropped\n",
                     static_cast<unsigned>(count));
        return;
    }
    if (mCount + count > mItems.size())
    {
        // Sized before the records are checked, so unusable ones count too: 3 queued plus 4
        // offered gives 14 slots.
        const Ekr::u32 capacity = 2 * (mCount + count);
        // Straightens the ring first, since slots added at the end would split a wrapped sequence.
        fCompact([](const Ekr::tLeaderboardWritePtr&) { return true; });
        mItems.resize(capacity);
        // fCompact wrapped this index at the old size, which gives 0 for a full ring; it has to
        // follow the last write instead.
        mWriteIndex = mCount % capacity;
    }
    const Ekr::u32 capacity = fCapacity();
    for (Ekr::u32 i = 0; i < count; ++i)
    {
        const Ekr::tLeaderboardWritePtr write = Ekr::fMakeLeaderboardWrite(user, records[i]);
        if (!write)
        {
            Ekr::fLogRaw(Ekr::LOG_GROUP_SESSION,
                         "WARNING: leaderboard record for '%s' dropped: it needs a board name, values and a "
                         "time that is not in the future\n",
                         records[i].mBoardName.fCStr());
            continue;
        }
        if (mCount >= capacity)
        {
            mItems[mReadIndex].fRelease();
            mReadIndex = (mReadIndex + 1) % capacity;
            --mCount;
        }
        mItems[mWriteIndex] = write;
        mWriteIndex = (mWriteIndex + 1) % capacity;
        ++mCount;
    }
}

bool tLeaderboardWriteQueue::fIsIdle() const noexcept
{
    return !mRequest || mRequest->fState() == Ekr::tOnlineSession::cSessionStateNone;
}

bool tLeaderboardWriteQueue::fStartUpload(Ekr::tUser* user)
{
    if (user == nullptr || !fIsIdle() || mCount == 0)
    {
        return false;
    }
    mUser = user;
    user->fSetContext(cUploadingContext, 1);
    // Stored before fCreate runs, because fOnRequestStatus ignores a session that is not mRequest.
    mRequest = new Ekr::tOnlineSession(cSessionFlags, 0, 1, this, &fOnSessionStatus);
    if (mWriter != nullptr)
    {
        mRequest->fSetWriter(mWriter);
    }
    return mRequest->fCreate(user);
}

void tLeaderboardWriteQueue::fTick()
{
    if (mRequest)
    {
        // Held: a status may replace or release the session while it ticks.
        const Ekr::tOnlineSessionPtr request = mRequest;
        request->fTick(0.0f);
    }
}

bool tLeaderboardWriteQueue::fOnFrame(bool uploadsAllowed, Ekr::tUser* primaryUser,
                                      const tQueueLocalWrites& queueLocalWrites)
{
    // Ticking first lets the frame that finishes an upload already queue and start the next.
    fTick();
    if (!uploadsAllowed || !fIsIdle())
    {
        return false;
    }
    if (queueLocalWrites)
    {
        queueLocalWrites(*this);
    }
    return mCount > 0 && fStartUpload(primaryUser);
}

void tLeaderboardWriteQueue::fOnUsersChanged()
{
    if (!mUser || mUser->fSignedInOnline())
    {
        return;
    }
    // The upload ends, and the user who went offline loses their writes; other users keep
    // theirs for the next upload.
    const Ekr::tRefCounterPtr<Ekr::tUser> gone = mUser;
    // With mRequest cleared, a late status from the old session is ignored; the copy in gone keeps
    // the user for the comparison below.
    mRequest.fRelease();
    mUser.fRelease();
    fCompact([&gone](const Ekr::tLeaderboardWritePtr& write) { return write->mOwner != gone; });
}

Ekr::s32 tLeaderboardWriteQueue::fOnSessionStatus(void* owner, Ekr::tOnlineSession& session,
                                                  Ekr::u32 stateLeft, Ekr::u32)
{
    static_cast<tLeaderboardWriteQueue*>(owner)->fOnRequestStatus(session, stateLeft);
    return 0;
}

// Idle follows creating, adding the user and ending alike, so the state left tells which step
// finished. With 7 writes of one user the path is start, batch of 5, flush, batch of 2, end,
// delete.
void tLeaderboardWriteQueue::fOnRequestStatus(Ekr::tOnlineSession& request, Ekr::u32 status)
{
    using Ekr::tOnlineSession;
    const Ekr::u32 state = request.fState();
    if (&request != mRequest.fGetRawPtr())
    {
        return;
    }
    if (status == tOnlineSession::cSessionStateCreating && state == tOnlineSession::cSessionStateIdle)
    {
        // Created: the uploading user joins before the session starts.
        request.fAddLocalUser(mUser.fGetRawPtr(), 0);
    }
    else if (status == tOnlineSession::cSessionStateAddingLocal && state == tOnlineSession::cSessionStateIdle)
    {
        request.fStart();
    }
    else if ((status == tOnlineSession::cSessionStateStarting ||
              status == tOnlineSession::cSessionStateFlushing) &&
             state == tOnlineSession::cSessionStateInProgress)
    {
        fSendBatch(request);
    }
    else if (status == tOnlineSession::cSessionStateWriting &&
             state == tOnlineSession::cSessionStateInProgress)
    {
        if (mCount > 0)
        {
            // Once the flush is back in progress, that status sends the next batch.
            request.fFlushWrites();
        }
        else
        {
            request.fEnd();
        }
    }
    else if (status == tOnlineSession::cSessionStateEnding && state == tOnlineSession::cSessionStateIdle)
    {
        fReleaseAll();
        request.fDelete();
    }
}

// Takes the oldest writes up to cMaxBatch and stops early where the owner changes, so queue order
// is kept and a batch has one owner.
void tLeaderboardWriteQueue::fSendBatch(Ekr::tOnlineSession& request)
{
    Ekr::tLeaderboardBatch batch;
    const Ekr::tUser* owner = nullptr;
    const Ekr::u32 capacity = fCapacity();
    while (mCount > 0 && batch.size() < cMaxBatch)
    {
        const Ekr::tLeaderboardWritePtr& write = mItems[mReadIndex];
        if (!write)
        {
            break;
        }
        if (owner == nullptr)
        {
            owner = write->mOwner.fGetRawPtr();
        }
        else if (write->mOwner.fGetRawPtr() != owner)
        {
            break;
        }
        // Copied into the batch before the slot is released, since write refers to that slot.
        batch.push_back(write);
        mItems[mReadIndex].fRelease();
        mReadIndex = (mReadIndex + 1) % capacity;
        --mCount;
    }
    request.fQueueWrites(batch);
}

void tLeaderboardWriteQueue::fReleaseAll()
{
    for (Ekr::tLeaderboardWritePtr& write : mItems)
    {
        write.fRelease();
    }
    mWriteIndex = mReadIndex = mCount = 0;
}

// Survivors are gathered apart because slot 0 of a wrapped ring may hold a newer write: with 6
// slots, read index 4 and count 3, slots 4, 5, 0 move to 0, 1, 2.
template <typename tKeep>
void tLeaderboardWriteQueue::fCompact(tKeep keep)
{
    const Ekr::u32 capacity = fCapacity();
    std::vector<Ekr::tLeaderboardWritePtr> kept;
    for (Ekr::u32 i = 0; i < mCount; ++i)
    {
        Ekr::tLeaderboardWritePtr& write = mItems[(mReadIndex + i) % capacity];
        if (write && keep(write))
        {
            kept.push_back(write);
        }
        write.fRelease();
    }
    for (Ekr::u32 i = 0; i < kept.size(); ++i)
    {
        mItems[i] = kept[i];
    }
    mCount = static_cast<Ekr::u32>(kept.size());
    mReadIndex = 0;
    // An empty vector, as at the first fEnqueue, has no size to take the modulo by.
    mWriteIndex = capacity != 0 ? mCount % capacity : 0;
}
} // namespace Gav
