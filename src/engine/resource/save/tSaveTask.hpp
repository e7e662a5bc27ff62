#pragma once

// A save the game runs in the background: the quick save of the game state, the save of the
// user profile. Tasks run one at a time behind the save indicator, which starts each one and
// polls it once a frame until it reports finished; their work runs on other threads. A task
// is counted and used on the main thread only.
//
// `mOnFinished` is fired once, after `fOnFinished`, with the task: each observer is
// disconnected before it is called, so it hears of one task at most once.

#include "engine/base/containers/tCallbackEvent.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/resource/save/tSaveGameStorage.hpp"

namespace Ekr
{
class tSaveTask : public tRefCounter
{
public:
    using tOnFinished = tCallbackEvent<tSaveTask*>;
    using tObserver = tCallbackListener<tSaveTask*>;

    tSaveTask() noexcept = default;
    tSaveTask(const tSaveTask&) = delete;
    tSaveTask& operator=(const tSaveTask&) = delete;
    ~tSaveTask() override = default;

    // Whether starting the task shows the save indicator.
    virtual bool fShowsSaveUI() const { return true; }
    virtual bool fIsStarted() const { return mStarted != 0; }
    // Whether the task's work has ended; `fFailed` then tells how.
    virtual bool fIsFinished() { return true; }
    // Starts the work; false when it cannot be started.
    virtual bool fStart();
    // With `block`, returns once the task has ended (yielding the processor meanwhile).
    virtual void fWait(bool block);
    // Called by the queue once the task has ended, before `mOnFinished` fires.
    virtual void fOnFinished() {}

    // Starts the task. A task that cannot start ends at once, failed: it could never report
    // finished otherwise, and would hold back every task behind it.
    void fStartOrFail();
    // Whether the task has ended: finished, or failed to start.
    bool fHasEnded();

    bool fFailed() const noexcept { return mFailed != 0; }
    bool fFinished() const noexcept { return mFinished != 0; }

    tOnFinished mOnFinished{1};

protected:
    u32 mStarted = 0;
    u32 mFailed = 0;
    u32 mFinished = 0;

private:
    u32 mStartFailed = 0;
};
using tSaveTaskPtr = tRefCounterPtr<tSaveTask>;

// Writes one save file through a storage request on its own thread.
class tSaveStorageTask : public tSaveTask
{
public:
    // Takes the bytes over (the caller's array is left empty).
    tSaveStorageTask(const tSaveUserPtr& user, const tSaveGameEntry& entry, tByteArray& data) noexcept;
    // Waits for the request's thread.
    ~tSaveStorageTask() override;

    // Hands the bytes to the request and starts it.
    bool fStart() override;
    // Follows the request: finished once its thread is done, failed when the write failed.
    bool fIsFinished() override;

    const tSaveGameEntry& fEntry() const noexcept { return mEntry; }
    tSaveGameWriteRequest& fRequest() noexcept { return mRequest; }

private:
    tSaveGameEntry mEntry;
    tByteArray mData;
    tSaveGameWriteRequest mRequest;
    tSaveUserPtr mUser;
};
} // namespace Ekr
