#pragma once

// The storage request of the primary player's saved data: started for a user, advanced every
// frame, idle when none runs. The storage requests themselves come later; a request started
// here finishes at the next advance.

#include "engine/base/core/Types.hpp"

namespace Gav
{
class tUserStorageRequestHolder
{
public:
    void fStart() noexcept
    {
        ++mStarts;
        mRunning = 1;
    }
    void fAdvance() noexcept
    {
        ++mAdvances;
        mRunning = 0;
    }
    // Drops a request that is neither finished nor failed.
    void fDropUnfinished() noexcept { mRunning = 0; }
    bool fIsIdle() const noexcept { return mRunning == 0; }

    // The value the session's statistics step changes.
    Ekr::s32 mValue = 0;
    Ekr::u32 mStarts = 0;
    Ekr::u32 mAdvances = 0;

private:
    Ekr::u32 mRunning = 0;
};
} // namespace Gav
