#pragma once

// Work posted to a run list from anywhere, served by a logic that sits in all eleven lists:
// persistent subscriptions (called at every run of their list), one-shot subscriptions
// (called at the next run only) and posted calls (run once at the next run). Posting is safe
// from any thread; each kind has its own re-entrant lock, held while its subscribers are
// called, so the serving thread itself may subscribe and post again. Posted calls run without
// a lock: a call posted from a call waits for the next run of its list.
//
// The posted calls are the scene graph's deferred-call queue (`tDeferredCallLogic`): work
// handed to the main thread goes to list 0 (`cRunListActST`), whose run is on the main thread
// once per tick.

#include "engine/base/core/Types.hpp"
#include "engine/base/threads/tCriticalSection.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/scene/world/tLogic.hpp"

#include <atomic>
#include <functional>
#include <vector>

namespace Ekr
{
class tRunListSignal;

// A subscriber, embedded in the subscribing object. Destroying it disconnects it from every
// signal (under each signal's lock, so that no firing on another thread still holds it).
class tRunListDelegate
{
public:
    using tFunction = void (*)(void* userData, f32 step);

    tRunListDelegate() noexcept = default;
    tRunListDelegate(void* userData, tFunction function) noexcept : mUserData(userData), mFunction(function)
    {
    }
    ~tRunListDelegate();
    tRunListDelegate(const tRunListDelegate&) = delete;
    tRunListDelegate& operator=(const tRunListDelegate&) = delete;

    void fSet(void* userData, tFunction function) noexcept
    {
        mUserData = userData;
        mFunction = function;
    }
    // Disconnects from each signal, first signal first.
    void fDisconnectAll();
    u32 fSignalCount() const noexcept;

private:
    friend class tRunListSignal;

    // Signals guarded by different locks may change the list at once: it has a spin lock of
    // its own, taken inside a signal's lock and never around one.
    class tSignalsLock;
    void fAddSignal(tRunListSignal* signal);
    void fEraseSignal(tRunListSignal* signal);
    // The first signal, or null.
    tRunListSignal* fFirstSignal() const;

    void* mUserData = nullptr;
    tFunction mFunction = nullptr;
    tGrowableArray<tRunListSignal*> mSignals;
    mutable std::atomic<u32> mSignalsLock{0};
};

// A list of subscribers. Firing calls a copy of the list, so subscribers may connect and
// disconnect during a firing; the changes count from the next firing, except that a
// destroyed subscriber is never called.
class tRunListSignal
{
public:
    // The lock, when given, guards every change of the signal.
    explicit tRunListSignal(bool oneShot = false, tCriticalSection* lock = nullptr) noexcept
        : mOneShot(oneShot ? 1u : 0u), mLock(lock)
    {
    }
    ~tRunListSignal();
    tRunListSignal(const tRunListSignal&) = delete;
    tRunListSignal& operator=(const tRunListSignal&) = delete;

    void fSetLock(tCriticalSection* lock) noexcept { mLock = lock; }
    // Nothing for null or a delegate already connected.
    void fConnect(tRunListDelegate* delegate);
    // Nothing for null or a delegate not connected; the rest keep their order.
    void fDisconnect(tRunListDelegate* delegate);
    void fDisconnectAll();
    // A one-shot firing (or a one-shot signal) disconnects every subscriber first.
    void fFire(f32 step, bool oneShot = false);
    u32 fConnectedCount() const noexcept { return mConnected.fCount(); }

private:
    friend class tRunListDelegate;

    class tGuard;
    void fDisconnectLocked(tRunListDelegate* delegate);
    // A delegate being destroyed: disconnected and taken out of a firing in progress.
    void fForget(tRunListDelegate* delegate);

    u32 mOneShot;
    tGrowableArray<tRunListDelegate*> mConnected;
    tGrowableArray<tRunListDelegate*> mFiring;
    tCriticalSection* mLock;
};

// A posted call: a callable with its captured data, taking the step.
using tRunListPostedCall = std::function<void(f32 step)>;

class tRunListEvents : public tLogic
{
public:
    static const tLogicClassToken cClassToken;

    tRunListEvents();
    ~tRunListEvents() override;

    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    // Joins all eleven run lists.
    void fOnSpawn() override;

    void fSubscribe(u32 list, tRunListDelegate* delegate);
    void fSubscribeOnce(u32 list, tRunListDelegate* delegate);
    void fPostCall(u32 list, tRunListPostedCall call);
    // Appends the call to the list of the application's scene graph (as `fRunListPostCall`);
    // false, and the call dropped, without one or for a list index past the last.
    static bool fQueueCall(u32 list, tRunListPostedCall call);
    // Unsubscribing goes through the signal (or the delegate).
    tRunListSignal& fPersistentSignal(u32 list) noexcept { return mPersistent[list]; }
    tRunListSignal& fOneShotSignal(u32 list) noexcept { return mOneShot[list]; }

    // Persistent subscribers, one-shot subscribers, then the calls posted before this run.
    void fServeList(u32 list, f32 step);

    void fActST(f32 step) override { fServeList(cRunListActST, step); }
    void fAnimateMT(f32 step) override { fServeList(cRunListAnimateMT, step); }
    void fCollideMT(f32 step) override { fServeList(cRunListCollideMT, step); }
    void fPhysicsMT(f32 step) override { fServeList(cRunListPhysicsMT, step); }
    void fMoveST(f32 step) override { fServeList(cRunListMoveST, step); }
    void fEffectsMT(f32 step) override { fServeList(cRunListEffectsMT, step); }
    void fThinkST(f32 step) override { fServeList(cRunListThinkST, step); }
    void fCameraST(f32 step) override { fServeList(cRunListCameraST, step); }
    void fPreRenderST(f32 step) override { fServeList(cRunListPreRenderST, step); }
    void fPreRenderMT(f32 step) override { fServeList(cRunListPreRenderMT, step); }
    void fCoRenderMT(f32 step) override { fServeList(cRunListCoRenderMT, step); }

private:
    tCriticalSection mPersistentLock;
    tCriticalSection mOneShotLock;
    tCriticalSection mCallsLock;
    tRunListSignal mPersistent[cRunListCount];
    tRunListSignal mOneShot[cRunListCount];
    std::vector<tRunListPostedCall> mCalls[cRunListCount];
    // Lists are served one at a time, so one array serves them all without a lock.
    std::vector<tRunListPostedCall> mRunningCalls;
};

// The scene graph's deferred-call queue is served by its run-list events logic.
using tDeferredCallLogic = tRunListEvents;

// Posting to the application's scene graph; false when it has none.
bool fRunListSubscribe(u32 list, tRunListDelegate* delegate);
bool fRunListSubscribeOnce(u32 list, tRunListDelegate* delegate);
bool fRunListPostCall(u32 list, tRunListPostedCall call);
} // namespace Ekr
