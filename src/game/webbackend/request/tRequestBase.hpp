#pragma once

// The abstract web request of the game's web backend: every request (a signed HTTP request, a
// Steam ticket request, a batched price request, a purchase or verification job) derives from
// it, is queued on a `tClient` and driven by the client's per-frame tick, and announces each
// finished send through its completion event, whose listeners read the status themselves.
//
// A send that ends with no reply or with 502, 503 or 504 while sends are left is not finished:
// the request becomes idle again, waits the retry delay raised to the power of its send count
// (2 s, then 4 s by default) and is sent again by the tick; its completion fires once, after
// its last send. Main thread only; the count is atomic because transfers are shared with the
// engine's HTTP thread.

#include "engine/base/containers/tCallbackEvent.hpp"
#include "engine/base/core/Time.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"

namespace Gav::Client
{
class tRequestBase;
class tRequestQueue;
struct tClientContext;

// The game's "Client" log group, which the application registers.
inline constexpr Ekr::s32 cLogGroupClient = 30;

// What a poll reports.
enum ePoll : Ekr::s32
{
    cPollIdle = 0,
    cPollRunning = 1,
    cPollDone = 2,
    cPollFailed = 3,
};

// The identity of a request class: the address of its one static tag.
struct tRequestClass
{
    const char* mName;
};

using tRequestEvent = Ekr::tCallbackEvent<tRequestBase*>;
using tRequestSlot = Ekr::tCallbackListener<tRequestBase*>;

// The clock of every request's retry wait; tests put a clock of their own in its place (null
// puts the engine's back).
Ekr::Time::tStamp fNow() noexcept;
using tClockSource = Ekr::Time::tStamp (*)();
void fSetClockSource(tClockSource source) noexcept;

struct tRetryState
{
    Ekr::u16 mSendCount = 0;
    Ekr::u16 mMaxSends = 0;
    Ekr::f32 mRetryDelay = 0.0f;
    Ekr::Time::tStamp mStamp = 0;
    Ekr::f32 mRemainingWait = 0.0f;
    Ekr::u32 mCounting = 1;
};

class tRequestBase : public Ekr::tThreadSafeRefCounter
{
public:
    static const tRequestClass cClass;

    tRequestBase();
    ~tRequestBase() override;
    tRequestBase(const tRequestBase&) = delete;
    tRequestBase& operator=(const tRequestBase&) = delete;

    // The request when it is of that class or derives from it, else null.
    virtual tRequestBase* fQueryDerived(const tRequestClass* requestClass);
    template <typename T>
    T* fCast()
    {
        return static_cast<T*>(fQueryDerived(&T::cClass));
    }
    // The HTTP status of the last send, 0 for none.
    virtual Ekr::s32 fHttpStatus() const = 0;
    virtual ePoll fPoll() = 0;
    // Drops the transfer of the last send; the request is idle and may be sent anew.
    virtual void fReleaseTransfer() = 0;
    virtual bool fSend(tClientContext& context) = 0;

    // The tick's way of sending: nothing while a retry wait runs (true), else a send; a send
    // that cannot start finishes the request at once, without retry, and gives false.
    bool fTrySend(tClientContext& context);
    // Ends a send: fires the completion event, unless the retry rule keeps the request for
    // another send. A request whose send is finished already is left alone.
    void fFinish(bool noRetry);

    tRequestEvent& fCompletion() noexcept { return mCompletion; }
    const tRetryState& fRetryState() const noexcept { return mRetry; }
    // Requests driven by another object that resends them itself are sent at most this often.
    void fSetMaxSends(Ekr::u16 maxSends) noexcept { mRetry.mMaxSends = maxSends; }
    void fResetSendCount() noexcept { mRetry.mSendCount = 0; }
    bool fIsPending() const noexcept { return mPending != 0; }
    // Whether the last finish kept the request for another send.
    bool fIsRearmed() const noexcept { return mRearmed; }

    // The queue or active slot that holds the request; null when none.
    tRequestQueue* mQueueLink = nullptr;

private:
    static bool fIsRetryStatus(Ekr::s32 status) noexcept;

    tRetryState mRetry;
    Ekr::u32 mPending = 0;
    bool mRearmed = false;
    tRequestEvent mCompletion;
};
using tRequestPtr = Ekr::tRefCounterPtr<tRequestBase>;
} // namespace Gav::Client
