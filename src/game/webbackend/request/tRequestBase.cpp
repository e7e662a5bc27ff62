/*
 * Holds the send, wait and retry cycle that all requests share. fTrySend counts down the wait and
 * starts a send, and fFinish ends it, either by firing the completion event or by setting a new
 * wait for a later fTrySend. mPending marks a send that is not yet finished, so extra fFinish
 * calls do nothing.
 */
#include "game/webbackend/request/tRequestBase.hpp"

#include "game/webbackend/request/ClientSettings.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace Gav::Client
{
namespace
{
std::atomic<tClockSource> gClockSource{nullptr};
constexpr Ekr::f32 cMaxRetryWaitS = 3600.0f;
} // namespace

Ekr::Time::tStamp fNow() noexcept
{
    const tClockSource source = gClockSource.load(std::memory_order_acquire);
    return source != nullptr ? source() : Ekr::Time::fGetStamp();
}

void fSetClockSource(tClockSource source) noexcept
{
    gClockSource.store(source, std::memory_order_release);
}

const tRequestClass tRequestBase::cClass = {"Client::tRequestBase"};

tRequestBase::tRequestBase()
{
    // The limit is stored in 16 bits; a setting of 70000 becomes 65535, where a plain cast would
    // leave 4464.
    mRetry.mMaxSends = static_cast<Ekr::u16>(std::min<Ekr::u32>(Settings::fMaxSendCount(), 0xFFFF));
    mRetry.mRetryDelay = Settings::fRetryDelayS();
    mRetry.mStamp = fNow();
}

tRequestBase::~tRequestBase() = default;

tRequestBase* tRequestBase::fQueryDerived(const tRequestClass* requestClass)
{
    return requestClass == &cClass ? this : nullptr;
}

bool tRequestBase::fTrySend(tClientContext& context)
{
    const Ekr::Time::tStamp now = fNow();
    if (mRetry.mCounting != 0)
    {
        // A clock that went back counts as no time.
        const Ekr::f32 elapsed =
            now >= mRetry.mStamp ? Ekr::Time::fStampDeltaSeconds(mRetry.mStamp, now) : 0.0f;
        // Each call takes off only the time since the previous one: a 2 s wait is 0.5 s after 1.5
        // s, and a call 0.6 s later sends.
        mRetry.mRemainingWait -= elapsed;
    }
    mRetry.mStamp = now;
    if (mRetry.mRemainingWait > 0.0f)
    {
        return true;
    }
    mRetry.mRemainingWait = 0.0f;
    mPending = 1;
    mRearmed = false;
    if (fSend(context))
    {
        // The count stops at its maximum, because wrapping to 0 would start the allowance of sends
        // afresh.
        if (mRetry.mSendCount != 0xFFFF)
        {
            ++mRetry.mSendCount;
        }
        return true;
    }
    fFinish(true);
    return false;
}

bool tRequestBase::fIsRetryStatus(Ekr::s32 status) noexcept
{
    return status == 0 || status == 502 || status == 503 || status == 504;
}

void tRequestBase::fFinish(bool noRetry)
{
    if (mPending == 0)
    {
        return;
    }
    // The status has to be read before fReleaseTransfer below drops the transfer it comes from.
    // With a limit of 3, the first two sends may be retried and the third fires the event.
    if (!noRetry && mRetry.mSendCount < mRetry.mMaxSends && fIsRetryStatus(fHttpStatus()))
    {
        mPending = 0;
        mRearmed = true;
        // Bounded, so that no setting can park a request for good.
        mRetry.mRemainingWait =
            std::min(std::pow(mRetry.mRetryDelay, static_cast<Ekr::f32>(mRetry.mSendCount)), cMaxRetryWaitS);
        mRetry.mStamp = fNow();
        mRetry.mCounting = 1;
        fReleaseTransfer();
        return;
    }
    // Held while the listeners run: one of them may drop the last other reference.
    const Ekr::tRefCounterPtr<tRequestBase> keep(this);
    mCompletion.fFire(this);
    mPending = 0;
}
} // namespace Gav::Client
