#pragma once

// The online layer's wait for the library's results: a request hands its result to a wait list
// with a completion function and returns at once; the list is polled once a frame from the
// scene graph's first run list (main thread) while it holds entries, and calls the completion
// of every result that has finished since. A result that has already finished when it is added
// is refused: its completion never runs.
//
// Every finished entry leaves the list before any completion runs, so a completion may start a
// request on the same list (first examined next frame). Destroying the list, even from one of
// its completions, drops what is pending: no completion runs after that. Main thread only.

#include "avuservices/tasks/asyncResult.hpp"
#include "engine/base/containers/tCallbackEvent.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/scene/world/tRunListEvents.hpp"

namespace Gav::Online
{
template <class tResult>
class tAsyncWaitList
{
public:
    using tAsyncResult = avuservices::AsyncResult<tResult>;
    using tCompletion = void (*)(void* user, tAsyncResult& result);

    tAsyncWaitList() noexcept : mPollSlot(this, &fPollSlot) {}
    ~tAsyncWaitList()
    {
        mPollSlot.fDisconnectAll();
        if (mPollAlive != nullptr)
        {
            *mPollAlive = false;
        }
        for (tAsyncWaitEntry* entry : mEntries)
        {
            delete entry;
        }
    }
    tAsyncWaitList(const tAsyncWaitList&) = delete;
    tAsyncWaitList& operator=(const tAsyncWaitList&) = delete;

    // 1 when queued; 0, with nothing kept, for a null completion or a result that is no longer
    // processing.
    int fAdd(const tAsyncResult& result, void* user, tCompletion completion)
    {
        if (completion == nullptr || !result.isProcessing())
        {
            return 0;
        }
        mEntries.fPushBack(new tAsyncWaitEntry{result, user, completion});
        if (mPollSlot.fSignalCount() == 0)
        {
            Ekr::fRunListSubscribe(Ekr::cRunListActST, &mPollSlot);
        }
        return 1;
    }

    // Takes every finished entry (from the last down, the last entry moving into each freed
    // place), then calls their completions in the order of the places they had.
    void fPoll(Ekr::f32)
    {
        tEntries taken;
        taken.fReserve(mEntries.fCount());
        for (Ekr::u32 i = mEntries.fCount(); i-- != 0;)
        {
            if (!mEntries[i]->mResult.isProcessing())
            {
                taken.fPushBack(mEntries[i]);
                mEntries[i] = mEntries.fBack();
                mEntries.fSetCount(mEntries.fCount() - 1);
            }
        }
        bool alive = true;
        mPollAlive = &alive;
        for (Ekr::u32 i = taken.fCount(); i-- != 0;)
        {
            tAsyncWaitEntry* entry = taken[i];
            if (alive)
            {
                entry->mCompletion(entry->mUser, entry->mResult);
            }
            delete entry;
        }
        if (!alive)
        {
            return;
        }
        mPollAlive = nullptr;
        if (mEntries.fCount() == 0)
        {
            mPollSlot.fDisconnectAll();
        }
    }

    Ekr::u32 fCount() const noexcept { return mEntries.fCount(); }
    bool fIsEmpty() const noexcept { return mEntries.fCount() == 0; }
    // Whether the list is polled (from its first accepted entry until a poll leaves it empty).
    bool fIsPolled() const noexcept { return mPollSlot.fSignalCount() != 0; }
    // The pending results in the list's order, for tests.
    const tAsyncResult& fResultAt(Ekr::u32 index) const noexcept { return mEntries[index]->mResult; }

private:
    struct tAsyncWaitEntry
    {
        tAsyncResult mResult;
        void* mUser;
        tCompletion mCompletion;
    };
    using tEntries = Ekr::tGrowableArray<tAsyncWaitEntry*>;

    static void fPollSlot(void* list, Ekr::f32 step) { static_cast<tAsyncWaitList*>(list)->fPoll(step); }

    Ekr::tRunListDelegate mPollSlot;
    tEntries mEntries;
    // Set while a poll calls completions: cleared when one of them destroys the list.
    bool* mPollAlive = nullptr;
};

// The completion of a request whose result replaces a stored value: a successful result's value
// is copied over `stored` and `changed` fires with the owner; a failed or cancelled one changes
// nothing and fires nothing.
template <class tValue, class tOwner>
void fStoreResult(avuservices::AsyncResult<tValue>& result, tValue& stored,
                  Ekr::tCallbackEvent<tOwner*>& changed, tOwner* owner)
{
    if (result.hasSucceeded())
    {
        stored = result.getResult();
        changed.fFire(owner);
    }
}
} // namespace Gav::Online
