/*
 * Turns leaderboard results into rows, keeps them in a ring in the order queued, and sends them
 * out from the tick of an online session. fTick is the driver: it lets the queue hand at most one
 * batch to the writer, then completes whatever passing state the session is in. Calls such as
 * fCreate and fStart only enter such a state, so they settle at the next tick. A queued row
 * without an owner is a flush marker, which parts the rows before it from those after.
 */
#include "engine/app/tOnlineSession.hpp"

#include "engine/app/steam/tLeaderboardUploadWatcher.hpp"
#include "engine/user/tUser.hpp"

namespace Ekr
{
namespace
{
tLeaderboardWriteCallback gLeaderboardWriteCallback = nullptr;
} // namespace

void fSetLeaderboardWriteCallback(tLeaderboardWriteCallback callback) noexcept
{
    gLeaderboardWriteCallback = callback;
}

tLeaderboardWriteCallback fLeaderboardWriteCallback() noexcept
{
    return gLeaderboardWriteCallback;
}

// Returns null when there is nothing to send yet; a due time equal to `now` passes. The owner is
// not checked here, but fQueue skips a row that has none.
tLeaderboardWritePtr fMakeLeaderboardWrite(tUser* owner, const tLeaderboardWriteDesc& desc,
                                           const Time::tDateTime& now)
{
    if (desc.mBoardName.fEmpty() || desc.mDueTime > now || desc.mValues.empty())
    {
        return {};
    }
    tLeaderboardWritePtr write(new tLeaderboardWrite);
    write->mOwner = owner;
    write->mDueTime = desc.mDueTime;
    write->mBoardName = desc.mBoardName;
    write->mValues = desc.mValues;
    return write;
}

tLeaderboardWritePtr fMakeLeaderboardWrite(tUser* owner, const tLeaderboardWriteDesc& desc)
{
    return fMakeLeaderboardWrite(owner, desc, Time::fUtcNow());
}

// Write queue ------------------------------------------------------------------------------------------

void tLeaderboardWriteQueue::fGrow(u32 capacity)
{
    // Rows are unrolled oldest first: with 3 rows in a ring of 4 and the tail at 2, slots 2, 3, 0
    // become 0, 1, 2 and the head is 3. `capacity` must be above zero and hold mCount rows.
    std::vector<tLeaderboardWritePtr> ring(capacity);
    const u32 oldCapacity = static_cast<u32>(mRing.size());
    for (u32 i = 0; i < mCount; ++i)
    {
        ring[i] = std::move(mRing[(mTail + i) % oldCapacity]);
    }
    mRing = std::move(ring);
    mTail = 0;
    mHead = mCount % capacity;
}

// Needs a ring of at least one slot, since the indices wrap modulo its size; both callers grow the
// ring first.
void tLeaderboardWriteQueue::fStore(const tLeaderboardWritePtr& write)
{
    const u32 capacity = static_cast<u32>(mRing.size());
    if (mCount == capacity)
    {
        // Full: the oldest row makes room.
        mRing[mTail].fRelease();
        mTail = (mTail + 1) % capacity;
        --mCount;
    }
    mRing[mHead] = write;
    mHead = (mHead + 1) % capacity;
    ++mCount;
}

void tLeaderboardWriteQueue::fQueue(const tLeaderboardBatch& writes)
{
    const u32 needed = mCount + static_cast<u32>(writes.size());
    // Doubling leaves slack: 3 rows held and 2 coming into a ring of 4 give 10 slots.
    if (needed > mRing.size())
    {
        fGrow(2 * needed);
    }
    for (const tLeaderboardWritePtr& write : writes)
    {
        // A row without an owner must not get in, as fProcess would take it for a flush marker.
        if (write && write->mOwner)
        {
            fStore(write);
        }
    }
}

void tLeaderboardWriteQueue::fQueueFlush()
{
    if (mCount == mRing.size())
    {
        // The + 2 gives a ring without slots its first ones.
        fGrow(2 * mCount + 2);
    }
    fStore(tLeaderboardWritePtr(new tLeaderboardWrite));
}

// Empties slots but leaves mCount and the indices alone, so the other rows keep their order;
// fProcess drops the empty slots when it reaches them.
void tLeaderboardWriteQueue::fCancel(const tUser* owner)
{
    for (tLeaderboardWritePtr& write : mRing)
    {
        if (write && write->mOwner.fGetRawPtr() == owner)
        {
            write.fRelease();
        }
    }
}

void tLeaderboardWriteQueue::fClear()
{
    for (tLeaderboardWritePtr& write : mRing)
    {
        write.fRelease();
    }
    mHead = mTail = mCount = 0;
    for (tStringPtr& board : mBatchBoards)
    {
        board = tStringPtr();
    }
    mBatchBoardCount = 0;
}

// The set of boards outlives a batch: boards of earlier calls keep their places until a flush
// marker, a full set met with an empty batch, or fClear empties it.
bool tLeaderboardWriteQueue::fFitBoard(const tStringPtr& board)
{
    for (u32 i = 0; i < mBatchBoardCount; ++i)
    {
        if (mBatchBoards[i] == board)
        {
            return true;
        }
    }
    if (mBatchBoardCount == cMaxBatchBoards)
    {
        return false;
    }
    mBatchBoards[mBatchBoardCount++] = board;
    return true;
}

// Collects the oldest run of rows that share an owner; false means that nothing was written. For
// rows A1, A2, marker, A3 of one owner, the first call writes A1 and A2, the second removes the
// marker and returns false, and the third writes A3.
bool tLeaderboardWriteQueue::fProcess(tLeaderboardBatchWriter writer)
{
    tLeaderboardBatch batch;
    const tUser* batchOwner = nullptr;
    const auto popOldest = [this]
    {
        mRing[mTail].fRelease();
        mTail = (mTail + 1) % static_cast<u32>(mRing.size());
        --mCount;
    };
    const auto clearBoards = [this]
    {
        for (u32 i = 0; i < mBatchBoardCount; ++i)
        {
            mBatchBoards[i] = tStringPtr();
        }
        mBatchBoardCount = 0;
    };
    while (mCount != 0)
    {
        // A copy, because popOldest releases the ring's own pointer before the row joins the
        // batch.
        const tLeaderboardWritePtr write = mRing[mTail];
        if (!write)
        {
            popOldest();
            continue;
        }
        if (!write->mOwner)
        {
            // A flush marker ends the batch; met first, it clears the batch boards.
            if (!batch.empty())
            {
                break;
            }
            popOldest();
            clearBoards();
            return false;
        }
        if (batchOwner == nullptr)
        {
            batchOwner = write->mOwner.fGetRawPtr();
        }
        else if (write->mOwner.fGetRawPtr() != batchOwner)
        {
            break;
        }
        // Tested after the owner, so that a row left for a later batch takes no place among the
        // boards.
        if (!fFitBoard(write->mBoardName))
        {
            if (!batch.empty())
            {
                break;
            }
            // The row waits for the next call, which starts a fresh set of boards.
            clearBoards();
            return false;
        }
        popOldest();
        batch.push_back(write);
    }
    if (batch.empty())
    {
        return false;
    }
    const bool written = writer(batch);
    if (!written)
    {
        // The rows go back behind what is still queued: if the write of A1 and A2 fails with B1
        // waiting, the ring then holds B1, A1, A2.
        fQueue(batch);
    }
    return written;
}

// Session ------------------------------------------------------------------------------------------------

tOnlineSession::tOnlineSession(u32 sessionFlags, u32 privateSlots, u32 publicSlots, void* owner,
                               tCallback callback)
    : mSessionFlags(sessionFlags), mPrivateSlots(privateSlots), mPublicSlots(publicSlots), mOwner(owner),
      mCallback(callback), mWriter(static_cast<tLeaderboardBatchWriter>(&fWriteLeaderboardBatch))
{
    fResetMemberSlots();
}

void tOnlineSession::fSetWriter(tLeaderboardBatchWriter writer) noexcept
{
    mWriter = writer != nullptr ? writer : static_cast<tLeaderboardBatchWriter>(&fWriteLeaderboardBatch);
}

void tOnlineSession::fResetMemberSlots()
{
    // Clearing first makes resize build the slots anew; resize alone would keep old contents.
    mMemberSlots.clear();
    mMemberSlots.resize(mPrivateSlots + mPublicSlots);
}

// Gives the state a passing state ends in; one that maps to itself is at rest. Member changes and
// modifying return to where they were entered from, so adding a local user while idle ends in
// idle.
u32 tOnlineSession::fRestingState(u32 state) const noexcept
{
    switch (state)
    {
        case cSessionStateNone:
        case cSessionStateDeleting:
            return cSessionStateNone;
        case cSessionStateCreating:
        case cSessionStateIdle:
        case cSessionStateReserved:
        case cSessionStateEnding:
            return cSessionStateIdle;
        case cSessionStateStarting:
        case cSessionStateInProgress:
        case cSessionStateWriting:
        case cSessionStateFlushing:
            return cSessionStateInProgress;
        case cSessionStateAddingLocal:
        case cSessionStateRemovingLocal:
        case cSessionStateAddingRemote:
        case cSessionStateRemovingRemote:
        case cSessionStateModifying:
            return mPreviousState;
        default:
            return state;
    }
}

void tOnlineSession::fEnter(u32 state)
{
    // Without this return, mPreviousState would become the current state and a member change could
    // no longer find its way back.
    if (state == mState)
    {
        return;
    }
    const u32 left = mState;
    mPreviousState = mState;
    mState = state;
    // The platform side of the state that was left completed. Only creating and deleting leave
    // anything behind here.
    if (left == cSessionStateCreating)
    {
        mCreationResults[0] = mCreationResults[1] = mCreationResults[2] = 0;
    }
    else if (left == cSessionStateDeleting)
    {
        fResetMemberSlots();
    }
    if (mCallback != nullptr)
    {
        // Runs with the new state already set, but before mStateTime starts again from zero.
        mCallback(mOwner, *this, left, 1);
    }
    mStateTime = 0.0f;
}

void tOnlineSession::fComplete()
{
    const u32 resting = fRestingState(mState);
    if (resting == mState)
    {
        return;
    }
    if (mState == cSessionStateEnding && !mWrites.fEmpty())
    {
        return;
    }
    fEnter(resting);
}

bool tOnlineSession::fCreate(tUser*)
{
    fEnter(cSessionStateCreating);
    return true;
}

bool tOnlineSession::fAddLocalUsers(u32, tUser* const*, const u32*)
{
    fEnter(cSessionStateAddingLocal);
    return true;
}

bool tOnlineSession::fRemoveLocalUsers(u32, tUser* const*)
{
    fEnter(cSessionStateRemovingLocal);
    return true;
}

bool tOnlineSession::fAddRemoteUsers(u32, const u64*, const u32*)
{
    fEnter(cSessionStateAddingRemote);
    return true;
}

bool tOnlineSession::fRemoveRemoteUsers(u32, const u64*)
{
    fEnter(cSessionStateRemovingRemote);
    return true;
}

bool tOnlineSession::fStart()
{
    fEnter(cSessionStateStarting);
    return true;
}

bool tOnlineSession::fEnd()
{
    // fFlushWrites leaves the session flushing until the next fTick, so an end asked for in
    // between is refused.
    if (mState != cSessionStateInProgress)
    {
        return false;
    }
    fEnter(cSessionStateEnding);
    return true;
}

bool tOnlineSession::fDelete()
{
    fEnter(cSessionStateDeleting);
    return true;
}

bool tOnlineSession::fModify(u32)
{
    mFlag = 1;
    fEnter(cSessionStateModifying);
    return true;
}

void tOnlineSession::fFlushWrites()
{
    mWrites.fQueueFlush();
    fEnter(cSessionStateFlushing);
}

// With the session in progress, a written batch enters writing and fComplete leaves it within the
// same tick, so the callback runs twice. While ending, the tick that empties the queue also
// completes the state.
void tOnlineSession::fTick(f32 seconds)
{
    mStateTime += seconds;
    // While ending, batches go out without leaving the ending state: it completes only once
    // the queue is empty.
    if (mWrites.fProcess(mWriter) && mState != cSessionStateEnding)
    {
        fEnter(cSessionStateWriting);
    }
    fComplete();
}
} // namespace Ekr
