/*
 * Follows named operations from start to result or time-out. Track files an entry with a new
 * relayer in the pending list; the relayer's completion or an expired limit in OnUpdate moves it
 * to the finished list through Finish, which reports it. OnUpdate then destroys the finished
 * entries, so relayer pointers must not be kept beyond that.
 */
#include "nimbral/controllers/OperationTracker.hpp"

#include "nimbral/memory/AllocatorAccess.hpp"

#include <cstring>

namespace nimbral
{
OperationTracker::OperationTracker(const MillisecondClock* clock) noexcept
    : mClock(clock ? clock : &mOwnClock)
{
}

OperationTracker::~OperationTracker()
{
    DestroyEntries(mPending);
    DestroyEntries(mFinished);
}

ResultRelayer* OperationTracker::Track(const char* name, U32 timeLimitMs) noexcept
{
    if (!GetCore())
        return nullptr;
    ResultRelayer* relayer = NewObject<ResultRelayer>(*GetCore(), __FILE__, __LINE__);
    Entry* entry = NewObject<Entry>(Entry{name, timeLimitMs, Now(), relayer, mNextSerial});
    // The list is tried last, so it never holds an entry without a relayer. A failed start uses up
    // no serial.
    if (!relayer || !entry || !mPending.PushBack(entry))
    {
        DeleteObject(relayer);
        DeleteObject(entry);
        return nullptr;
    }
    ++mNextSerial;
    relayer->SetCompletionCallback(&OperationTracker::OnCompleted, this);
    if (startedCallback)
        startedCallback(name, *relayer, 0, userData);
    return relayer;
}

bool OperationTracker::IsPendingBefore(const char* name, U32 serial) const noexcept
{
    for (const Entry* entry : mPending)
    {
        // Wrapping subtraction keeps the order right across the counter's wrap.
        if (S32(entry->serial - serial) < 0 && name && entry->name && std::strcmp(entry->name, name) == 0)
            return true;
    }
    return false;
}

void OperationTracker::OnCompleted(ResultRelayer& relayer, void* tracker) noexcept
{
    auto& self = *static_cast<OperationTracker*>(tracker);
    for (auto it = self.mPending.Begin(); it != self.mPending.End(); ++it)
    {
        if ((*it)->relayer == &relayer)
        {
            self.Finish(it, self.Now(), relayer.GetResult().GetCode() < 0);
            return;
        }
    }
}

void OperationTracker::Finish(Vorn::List<Entry*>::Iterator position, U32 now, bool failed) noexcept
{
    Entry* entry = *position;
    mPending.Erase(position);
    // The entry is moved, not deleted, because the callback below still reads its name and
    // relayer.
    mFinished.PushBack(entry);
    if (failed)
        ++mFailedCount;
    if (finishedCallback)
        finishedCallback(entry->name, *entry->relayer, now - entry->startMs, userData);
}

EResult OperationTracker::OnUpdate() noexcept
{
    const U32 now = Now();
    for (auto it = mPending.Begin(); it != mPending.End();)
    {
        Entry* entry = *it;
        // Taken before Finish erases the current position.
        auto next = it;
        // The limit itself is still in time: with 100 ms, 100 passes and 101 expires.
        ++next;
        // Wrapping subtraction keeps the test right across the tick count's wrap.
        if (now - entry->startMs > entry->timeLimitMs)
        {
            entry->relayer->HoldResult(ResultEvent(EResult::ResultEventNotAvailable, MakeCookie(~0u, ~0u)));
            Finish(it, now, true);
        }
        it = next;
    }
    // Includes entries timed out just above, whose results can be read in the finished callback
    // alone.
    DestroyEntries(mFinished);
    return EResult::Ok;
}

EResult OperationTracker::OnTeardown() noexcept
{
    // Pending operations are dropped without a finished callback.
    DestroyEntries(mPending);
    DestroyEntries(mFinished);
    return EResult::Ok;
}

void OperationTracker::DestroyEntries(Vorn::List<Entry*>& entries) noexcept
{
    for (Entry* entry : entries)
    {
        DeleteObject(entry->relayer);
        DeleteObject(entry);
    }
    entries.Clear();
}
} // namespace nimbral
