/*
 * Runs a save as a task that is started once and then polled. The storage task's fIsFinished
 * copies the request's outcome into mFinished and mFailed, so these tell the result only after a
 * poll, such as those fWait makes through fHasEnded. A failed start sets a flag of its own, which
 * ends the wait without asking the request.
 */
#include "engine/resource/save/tSaveTask.hpp"

#include "platform/thread/Thread.hpp"

#include <utility>

namespace Ekr
{
// ---- tSaveTask ----

bool tSaveTask::fStart()
{
    mStarted = 1;
    mFinished = 0;
    mFailed = 0;
    return true;
}

void tSaveTask::fWait(bool block)
{
    while (block && !fHasEnded())
    {
        Platform::fYield();
    }
}

void tSaveTask::fStartOrFail()
{
    if (!fStart())
    {
        mStartFailed = 1;
        mStarted = 1;
        mFinished = 1;
        mFailed = 1;
    }
}

bool tSaveTask::fHasEnded()
{
    return mStartFailed != 0 || fIsFinished();
}

// ---- tSaveStorageTask ----

tSaveStorageTask::tSaveStorageTask(const tSaveUserPtr& user, const tSaveGameEntry& entry,
                                   tByteArray& data) noexcept
    : mEntry(entry), mUser(user)
{
    std::swap(mData, data);
}

tSaveStorageTask::~tSaveStorageTask() = default;

bool tSaveStorageTask::fStart()
{
    mStarted = 1;
    // The bytes must be with the request before its thread starts.
    mRequest.fSetData(mData);
    return mRequest.fStart(mUser, mEntry);
}

bool tSaveStorageTask::fIsFinished()
{
    if (!mRequest.fIsFinished())
    {
        return false;
    }
    mFinished = 1;
    mFailed = mRequest.fStatus() == tSaveGameStorageRequest::cFailed ? 1 : 0;
    return true;
}
} // namespace Ekr
