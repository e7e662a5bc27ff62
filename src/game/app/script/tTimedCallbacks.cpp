#include "game/app/script/tTimedCallbacks.hpp"

#include <algorithm>

namespace Gav
{
bool tTimedCallbacks::tTimedCallback::fCountDown(Ekr::f32 frameTime) noexcept
{
    mTimeLeft -= frameTime;
    return mTimeLeft <= 0.0f;
}

void tTimedCallbacks::tTimedCallback::fCall() const noexcept
{
    if (!mFunction.fIsNull())
    {
        mFunction.fCall();
    }
}

void tTimedCallbacks::fAdd(Ekr::f32 seconds, const Ekr::tScriptFunction& function, bool pausable)
{
    mRecords.fPushBack(tTimedCallback(seconds, function, pausable ? 1 : 0));
}

void tTimedCallbacks::fTick(Ekr::f32 frameTime, bool paused)
{
    // Only the records there when the pass begins are ticked, the first `pending` of the array;
    // one a callback adds waits for the next pass (a callback that adds itself again with no
    // delay would otherwise never let the pass end).
    Ekr::u32 pending = mRecords.fCount();
    Ekr::u32 i = 0;
    while (i < pending)
    {
        tTimedCallback& record = mRecords[i];
        if ((record.mPausable != 0 && paused) || !record.fCountDown(frameTime))
        {
            ++i;
            continue;
        }
        // Taken out before its call, which may add callbacks or clear them all: the pass's last
        // record takes its place, the last one added (if any) the pass's last place.
        const tTimedCallback due = record;
        --pending;
        if (i != pending)
        {
            mRecords[i] = mRecords[pending];
        }
        if (pending != mRecords.fCount() - 1)
        {
            mRecords[pending] = mRecords.fBack();
        }
        mRecords.fSetCount(mRecords.fCount() - 1);
        due.fCall();
        pending = std::min(pending, mRecords.fCount());
    }
}
} // namespace Gav
