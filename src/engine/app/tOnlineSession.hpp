#pragma once

// The session through which the game posts leaderboard rows. Every operation moves the session
// into a transitional state; the per-frame tick writes one batch of queued rows and completes
// the transitional state to its resting state, and the owner's callback hears of every change
// (it may start the next operation from inside the callback). On this platform the platform
// side of each operation does nothing, so every operation completes at the next tick; rows go
// out through the leaderboard writer, which uploads them as Steam scores. Main thread only.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/localisation/tDateTime.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/user/tDataValue.hpp"

#include <vector>

namespace Ekr
{
class tUser;
class tOnlineSession;

// One value of a row: the property it fills and its typed value (a 32-bit integer has type
// code 0, a 64-bit integer 1).
struct tLeaderboardValue
{
    u32 mPropertyId = 0;
    tDataValue mValue;
};

// What the game hands in for one row.
struct tLeaderboardWriteDesc
{
    Time::tDateTime mDueTime;
    tStringPtr mBoardName;
    std::vector<tLeaderboardValue> mValues;
};

class tLeaderboardWrite : public tRefCounter
{
public:
    tRefCounterPtr<tUser> mOwner;
    u32 mWord = 0;
    // The epoch for a flush marker.
    Time::tDateTime mDueTime;
    tStringPtr mBoardName;
    std::vector<tLeaderboardValue> mValues;
};
using tLeaderboardWritePtr = tRefCounterPtr<tLeaderboardWrite>;
using tLeaderboardBatch = std::vector<tLeaderboardWritePtr>;

// Hands a batch of one owner's rows to the platform; false refuses it (the rows are queued
// again).
using tLeaderboardBatchWriter = bool (*)(const tLeaderboardBatch& batch);
// Hears that an upload of a row has completed: the row's owner and due time.
using tLeaderboardWriteCallback = void (*)(tUser* owner, const Time::tDateTime& dueTime);

// The one completion callback; null clears it.
void fSetLeaderboardWriteCallback(tLeaderboardWriteCallback callback) noexcept;
tLeaderboardWriteCallback fLeaderboardWriteCallback() noexcept;

// A new row of the owner, or null when the board name is empty, the due time lies after `now`
// or there are no values. `now` defaults to the current UTC time.
tLeaderboardWritePtr fMakeLeaderboardWrite(tUser* owner, const tLeaderboardWriteDesc& desc,
                                           const Time::tDateTime& now);
tLeaderboardWritePtr fMakeLeaderboardWrite(tUser* owner, const tLeaderboardWriteDesc& desc);

// The rows waiting to be written, oldest first, and the boards written since the set was last
// cleared: at most five distinct boards go out between two clearings.
class tLeaderboardWriteQueue
{
public:
    static constexpr u32 cMaxBatchBoards = 5;

    tLeaderboardWriteQueue() = default;
    tLeaderboardWriteQueue(const tLeaderboardWriteQueue&) = delete;
    tLeaderboardWriteQueue& operator=(const tLeaderboardWriteQueue&) = delete;

    // Stores the rows that have an owner, growing the ring to hold them all.
    void fQueue(const tLeaderboardBatch& writes);
    // Stores a marker (a row with no owner) that ends a batch and clears the batch boards.
    void fQueueFlush();
    // Releases every row of the owner.
    void fCancel(const tUser* owner);
    // Writes one batch through the writer; true when a batch was written.
    bool fProcess(tLeaderboardBatchWriter writer);

    bool fEmpty() const noexcept { return mCount == 0; }
    u32 fCount() const noexcept { return mCount; }
    u32 fBatchBoardCount() const noexcept { return mBatchBoardCount; }
    void fClear();

private:
    void fGrow(u32 capacity);
    void fStore(const tLeaderboardWritePtr& write);
    // Whether the board is one of the batch boards, adding it when there is room.
    bool fFitBoard(const tStringPtr& board);

    tStringPtr mBatchBoards[cMaxBatchBoards];
    u32 mBatchBoardCount = 0;
    std::vector<tLeaderboardWritePtr> mRing;
    u32 mHead = 0;
    u32 mTail = 0;
    u32 mCount = 0;
};

class tOnlineSession : public tRefCounter
{
public:
    enum eState : u32
    {
        cSessionStateNone = 0,
        cSessionStateCreating = 1,
        cSessionStateIdle = 2,
        cSessionStateAddingLocal = 3,
        cSessionStateRemovingLocal = 4,
        cSessionStateAddingRemote = 5,
        cSessionStateRemovingRemote = 6,
        cSessionStateReserved = 7,
        cSessionStateStarting = 8,
        cSessionStateInProgress = 9,
        cSessionStateWriting = 10,
        cSessionStateFlushing = 11,
        cSessionStateModifying = 12,
        cSessionStateEnding = 13,
        cSessionStateDeleting = 14,
        cSessionStateInvalid = 15,
    };
    // Hears every change: the owner, the session, the state that was left and 1 for success.
    using tCallback = s32 (*)(void* owner, tOnlineSession& session, u32 stateLeft, u32 success);

    struct tMemberSlot
    {
        tRefCounterPtr<tUser> mUser;
        u32 mWords[2] = {};
        u16 mFlags[2] = {};
    };

    tOnlineSession(u32 sessionFlags, u32 privateSlots, u32 publicSlots, void* owner, tCallback callback);

    bool fCreate(tUser* localUser);
    bool fAddLocalUsers(u32 count, tUser* const* users, const u32* privateSlotFlags);
    bool fAddLocalUser(tUser* user, u32 privateSlotFlag)
    {
        return fAddLocalUsers(1, &user, &privateSlotFlag);
    }
    bool fRemoveLocalUsers(u32 count, tUser* const* users);
    bool fAddRemoteUsers(u32 count, const u64* ids, const u32* privateSlotFlags);
    bool fAddRemoteUser(u64 id, u32 privateSlotFlag) { return fAddRemoteUsers(1, &id, &privateSlotFlag); }
    bool fRemoveRemoteUsers(u32 count, const u64* ids);
    bool fStart();
    // False (nothing changes) unless the session is in progress.
    bool fEnd();
    bool fDelete();
    bool fModify(u32 settings);

    void fQueueWrites(const tLeaderboardBatch& writes) { mWrites.fQueue(writes); }
    void fFlushWrites();
    void fCancelWrites(const tUser* owner) { mWrites.fCancel(owner); }
    // Writes one batch, then completes the transitional state. The game calls it every frame.
    void fTick(f32 seconds);
    bool fIsBusy() const noexcept { return fRestingState(mState) != mState; }

    u32 fState() const noexcept { return mState; }
    u32 fPreviousState() const noexcept { return mPreviousState; }
    f32 fStateTime() const noexcept { return mStateTime; }
    const tLeaderboardWriteQueue& fWrites() const noexcept { return mWrites; }
    // The writer of batches; the Steam writer unless a test sets another (null restores it).
    void fSetWriter(tLeaderboardBatchWriter writer) noexcept;

    // The resting state a state completes to (the resting states 0, 2 and 9 to themselves);
    // for the states that go back where they came from, the previous state.
    u32 fRestingState(u32 state) const noexcept;

private:
    void fEnter(u32 state);
    void fComplete();
    void fResetMemberSlots();

    u32 mState = cSessionStateNone;
    u32 mPreviousState = cSessionStateInvalid;
    f32 mStateTime = 0.0f;
    u32 mFlag = 1;
    u32 mSessionFlags;
    u32 mPrivateSlots;
    u32 mPublicSlots;
    std::vector<tMemberSlot> mMemberSlots;
    void* mOwner;
    tCallback mCallback;
    u32 mCreationResults[3] = {};
    tLeaderboardBatchWriter mWriter;
    tLeaderboardWriteQueue mWrites;
};
using tOnlineSessionPtr = tRefCounterPtr<tOnlineSession>;
} // namespace Ekr
