#pragma once

// The script functions the scripts asked to run after a delay ("AddTimedCallback"), ticked once
// per level tick: a pass ticks the records there when it began, so one a callback adds waits
// for the next pass. The order of the records left is not kept.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/script/tScriptFunction.hpp"

namespace Gav
{
class tTimedCallbacks
{
public:
    // A script function that runs once after a number of seconds; the default record (-1 s, no
    // function) is due at once.
    struct tTimedCallback
    {
        tTimedCallback() noexcept = default;
        tTimedCallback(Ekr::f32 seconds, const Ekr::tScriptFunction& function, Ekr::u32 pausable) noexcept
            : mTimeLeft(seconds), mPausable(pausable), mFunction(function)
        {
        }
        // Counts down; true when the time is up: the function is then to be called and the
        // record removed.
        bool fCountDown(Ekr::f32 frameTime) noexcept;
        // Calls the function, if any.
        void fCall() const noexcept;

        Ekr::f32 mTimeLeft = -1.0f;
        Ekr::u32 mPausable = 0;
        Ekr::tScriptFunction mFunction;
    };

    void fAdd(Ekr::f32 seconds, const Ekr::tScriptFunction& function, bool pausable);
    // One pass: pausable records wait while `paused`; every other counts down by the frame time
    // and, when due, is taken out and its function called.
    void fTick(Ekr::f32 frameTime, bool paused);
    void fClear() { mRecords.fSetCount(0); }
    Ekr::u32 fCount() const noexcept { return mRecords.fCount(); }

private:
    Ekr::tGrowableArray<tTimedCallback> mRecords;
};
} // namespace Gav
