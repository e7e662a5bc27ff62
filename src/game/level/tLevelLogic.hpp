#pragma once

// The logic of the running level. The steps the application's level phases call on it are
// kept here and counted; the level script behind them comes with the level's scenes.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"

namespace Gav
{
class tLevelLogic : public Ekr::tRefCounter
{
public:
    // The level is about to be left for another one.
    void fOnLevelLeave() noexcept { ++mLeaveNotices; }
    // Lets go of what it holds for the players before they are set up for the next level.
    void fReleasePlayers() noexcept { ++mPlayerReleases; }
    // The level has spawned.
    void fPrepareLevel() noexcept { ++mPrepares; }
    // The level is ready: its bounds apply.
    void fApplyLevelBounds() noexcept { ++mBoundsApplied; }
    // The simulation begins.
    void fBeginPlay() noexcept { ++mPlayBegun; }

    bool fIsLevelWon() const noexcept { return mLevelWon != 0; }
    void fSetLevelWon(bool won) noexcept { mLevelWon = won ? 1 : 0; }

    Ekr::u32 mLeaveNotices = 0;
    Ekr::u32 mPlayerReleases = 0;
    Ekr::u32 mPrepares = 0;
    Ekr::u32 mBoundsApplied = 0;
    Ekr::u32 mPlayBegun = 0;
    Ekr::u32 mLevelWon = 0;
};
using tLevelLogicPtr = Ekr::tRefCounterPtr<tLevelLogic>;
} // namespace Gav
