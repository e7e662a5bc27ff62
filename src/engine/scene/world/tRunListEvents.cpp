/*
 * Calls the subscribers of a run list through signals and then runs the calls queued for it. A
 * signal and its delegates hold raw pointers to each other, so connecting, disconnecting or
 * destroying either side has to update both. Where two locks nest, the signal's lock is taken
 * first and the delegate's spin lock inside it. The free functions look up the application's scene
 * graph at each call and forward to its events logic.
 */
#include "engine/scene/world/tRunListEvents.hpp"

#include "engine/base/threads/tScopedLock.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <thread>
#include <utility>

namespace Ekr
{
// Holds a signal's lock, when it has one, for a scope.
class tRunListSignal::tGuard
{
public:
    explicit tGuard(tCriticalSection* lock) noexcept : mLock(lock)
    {
        if (mLock != nullptr)
        {
            mLock->fEnter();
        }
    }
    ~tGuard()
    {
        if (mLock != nullptr)
        {
            mLock->fLeave();
        }
    }
    tGuard(const tGuard&) = delete;
    tGuard& operator=(const tGuard&) = delete;

private:
    tCriticalSection* mLock;
};

// ---- tRunListDelegate ----

class tRunListDelegate::tSignalsLock
{
public:
    explicit tSignalsLock(std::atomic<u32>& word) noexcept : mWord(word)
    {
        u32 expected = 0;
        while (
            !mWord.compare_exchange_weak(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
        {
            // A failed exchange stores the value it saw, 1, in expected; without this reset the
            // next try would match a held lock and enter it.
            expected = 0;
            std::this_thread::yield();
        }
    }
    ~tSignalsLock() { mWord.store(0, std::memory_order_release); }
    tSignalsLock(const tSignalsLock&) = delete;
    tSignalsLock& operator=(const tSignalsLock&) = delete;

private:
    std::atomic<u32>& mWord;
};

tRunListDelegate::~tRunListDelegate()
{
    // The spin lock is released before fForget takes the signal's lock, which keeps the lock
    // order. Each pass erases at least one entry, so the loop ends.
    while (tRunListSignal* signal = fFirstSignal())
    {
        signal->fForget(this);
    }
}

void tRunListDelegate::fDisconnectAll()
{
    // A signal firing as one-shot keeps its entry until its firing is over.
    tGrowableArray<tRunListSignal*> signals;
    {
        const tSignalsLock lock(mSignalsLock);
        // Works on a copy because fDisconnect takes the signal's lock, which may not be taken
        // inside the spin lock, and then edits mSignals itself.
        signals = mSignals;
    }
    for (tRunListSignal* signal : signals)
    {
        signal->fDisconnect(this);
    }
}

u32 tRunListDelegate::fSignalCount() const noexcept
{
    const tSignalsLock lock(mSignalsLock);
    return mSignals.fCount();
}

void tRunListDelegate::fAddSignal(tRunListSignal* signal)
{
    const tSignalsLock lock(mSignalsLock);
    mSignals.fPushBack(signal);
}

void tRunListDelegate::fEraseSignal(tRunListSignal* signal)
{
    const tSignalsLock lock(mSignalsLock);
    mSignals.fFindAndErase(signal);
}

tRunListSignal* tRunListDelegate::fFirstSignal() const
{
    const tSignalsLock lock(mSignalsLock);
    return mSignals.fCount() != 0 ? mSignals[0] : nullptr;
}

// ---- tRunListSignal ----

tRunListSignal::~tRunListSignal()
{
    fDisconnectAll();
}

void tRunListSignal::fConnect(tRunListDelegate* delegate)
{
    if (delegate == nullptr)
    {
        return;
    }
    const tGuard guard(mLock);
    // One entry per delegate: a second connect neither doubles its calls nor adds a second back
    // pointer here.
    if (mConnected.fFind(delegate) != nullptr)
    {
        return;
    }
    mConnected.fPushBack(delegate);
    delegate->fAddSignal(this);
}

void tRunListSignal::fDisconnect(tRunListDelegate* delegate)
{
    if (delegate == nullptr)
    {
        return;
    }
    const tGuard guard(mLock);
    fDisconnectLocked(delegate);
}

// The caller holds the signal's lock. The back pointer is erased only if the delegate was still in
// mConnected, so one already moved into a one-shot firing keeps it and its destructor can still
// find this signal.
void tRunListSignal::fDisconnectLocked(tRunListDelegate* delegate)
{
    if (mConnected.fFindAndErase(delegate) != 0)
    {
        delegate->fEraseSignal(this);
    }
}

void tRunListSignal::fForget(tRunListDelegate* delegate)
{
    // With a lock set, this waits for a firing on another thread to finish, since fFire holds the
    // lock throughout. On the firing thread itself the re-entrant lock lets it through.
    const tGuard guard(mLock);
    fDisconnectLocked(delegate);
    // Disconnected by a one-shot firing that is still going on: its entry is still here.
    delegate->fEraseSignal(this);
    for (tRunListDelegate*& firing : mFiring)
    {
        if (firing == delegate)
        {
            // Cleared rather than erased, so the index used by the loop in fFire stays right. With
            // A, B and C firing, A destroying B leaves A, null, C, and C is still called at index
            // 2.
            firing = nullptr;
        }
    }
}

void tRunListSignal::fDisconnectAll()
{
    const tGuard guard(mLock);
    for (tRunListDelegate* delegate : mConnected)
    {
        delegate->fEraseSignal(this);
    }
    mConnected.fSetCount(0);
}

void tRunListSignal::fFire(f32 step, bool oneShot)
{
    // Held across the callbacks too, so a slow subscriber keeps other threads from connecting or
    // disconnecting until it returns.
    const tGuard guard(mLock);
    // A firing nested in one of this signal's own subscribers works on its own copy.
    tGrowableArray<tRunListDelegate*> outer;
    const bool nested = mFiring.fCount() != 0;
    if (nested)
    {
        outer = mFiring;
    }
    mFiring = mConnected;
    const bool disconnect = oneShot || mOneShot != 0;
    if (disconnect)
    {
        // The delegates keep naming this signal until the firing is over, so that one
        // destroyed meanwhile is taken out of the firing instead of being called.
        mConnected.fSetCount(0);
    }
    // Reads each slot afresh by index: an earlier callback may have cleared it, and a nested
    // firing overwrites the array and then restores it, which iterators might not survive.
    for (u32 i = 0; i < mFiring.fCount(); ++i)
    {
        tRunListDelegate* delegate = mFiring[i];
        if (delegate != nullptr && delegate->mFunction != nullptr)
        {
            delegate->mFunction(delegate->mUserData, step);
        }
    }
    if (disconnect)
    {
        for (tRunListDelegate* delegate : mFiring)
        {
            if (delegate != nullptr)
            {
                delegate->fEraseSignal(this);
            }
        }
    }
    if (nested)
    {
        mFiring = outer;
    }
    else
    {
        // An empty mFiring is what tells the next fFire that it is not nested.
        mFiring.fSetCount(0);
    }
}

// ---- tRunListEvents ----

const tLogicClassToken tRunListEvents::cClassToken{"tRunListEvents"};

// All lists share one lock for persistent signals and one for one-shot signals, so a firing on one
// list also holds up other threads subscribing in the same way to another list.
tRunListEvents::tRunListEvents()
{
    for (u32 list = 0; list < cRunListCount; ++list)
    {
        mPersistent[list].fSetLock(&mPersistentLock);
        mOneShot[list].fSetLock(&mOneShotLock);
    }
}

// The locks are declared before the signals and so are destroyed after them; each signal's
// destructor still takes its lock to disconnect its subscribers.
tRunListEvents::~tRunListEvents() = default;

tLogic* tRunListEvents::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tLogic::fQueryDerived(token);
}

void tRunListEvents::fOnSpawn()
{
    for (u32 list = 0; list < cRunListCount; ++list)
    {
        fRunListInsert(list);
    }
}

// The index is not checked here and must be below cRunListCount; the free functions get that check
// from fApplicationEvents.
void tRunListEvents::fSubscribe(u32 list, tRunListDelegate* delegate)
{
    mPersistent[list].fConnect(delegate);
}

void tRunListEvents::fSubscribeOnce(u32 list, tRunListDelegate* delegate)
{
    mOneShot[list].fConnect(delegate);
}

void tRunListEvents::fPostCall(u32 list, tRunListPostedCall call)
{
    const tScopedLock lock(mCallsLock);
    mCalls[list].push_back(std::move(call));
}

void tRunListEvents::fServeList(u32 list, f32 step)
{
    mPersistent[list].fFire(step);
    // The array's signals are default-constructed, without their own one-shot flag, so this
    // argument is what disconnects the subscribers.
    mOneShot[list].fFire(step, true);
    {
        const tScopedLock lock(mCallsLock);
        mRunningCalls.clear();
        // Swapping empties the queue under the lock and lets the calls run outside it. A call
        // posted by a subscriber in the two firings above is still taken in this run, while one
        // posted from a running call lands in the queue and waits.
        mRunningCalls.swap(mCalls[list]);
    }
    for (tRunListPostedCall& call : mRunningCalls)
    {
        if (call)
        {
            call(step);
        }
    }
    // Destroys the captured data now instead of keeping it until a list is next served.
    mRunningCalls.clear();
}

// ---- Posting to the application's scene graph ----

namespace
{
// The events logic of the application's scene graph, for a valid list index; null otherwise.
tRunListEvents* fApplicationEvents(u32 list) noexcept
{
    tSceneGraph* sceneGraph = tSceneGraph::fApplicationSceneGraph();
    return sceneGraph != nullptr && list < cRunListCount ? &sceneGraph->fRunListEvents() : nullptr;
}
} // namespace

// True means that the events logic was found, not that a subscriber was added: a null or already
// connected delegate also gives true.
bool fRunListSubscribe(u32 list, tRunListDelegate* delegate)
{
    tRunListEvents* events = fApplicationEvents(list);
    if (events != nullptr)
    {
        events->fSubscribe(list, delegate);
    }
    return events != nullptr;
}

bool fRunListSubscribeOnce(u32 list, tRunListDelegate* delegate)
{
    tRunListEvents* events = fApplicationEvents(list);
    if (events != nullptr)
    {
        events->fSubscribeOnce(list, delegate);
    }
    return events != nullptr;
}

bool tRunListEvents::fQueueCall(u32 list, tRunListPostedCall call)
{
    tRunListEvents* events = fApplicationEvents(list);
    if (events != nullptr)
    {
        events->fPostCall(list, std::move(call));
    }
    return events != nullptr;
}

bool fRunListPostCall(u32 list, tRunListPostedCall call)
{
    return tRunListEvents::fQueueCall(list, std::move(call));
}
} // namespace Ekr
