#pragma once

// The round of versus play that the level runs: its state, the team on the offensive, the team
// that played the last round, the round number and the round timer. The versus rounds drive
// it; until they are built it only holds what the level's start gives it.

#include "engine/base/core/Types.hpp"

namespace Gav
{
struct tVersusRoundState
{
    static constexpr Ekr::s32 cNoTeam = 3;

    // The level starts the first round with its first offensive team.
    void fStart(Ekr::s32 offensiveTeam) noexcept
    {
        mState = 1;
        mOffensiveTeam = offensiveTeam;
        mRound = 0;
        mTimer = 0.0f;
    }

    Ekr::s32 mState = 0;
    Ekr::s32 mOffensiveTeam = cNoTeam;
    Ekr::s32 mLastTeam = cNoTeam;
    Ekr::s32 mRound = 0;
    Ekr::f32 mTimer = 0.0f;
};

// The waves each player bought in the running versus round: count and time of the last
// purchase. Cleared with the level.
struct tVersusSelectionTable
{
    struct tEntry
    {
        Ekr::s32 mPlayer = -1;
        Ekr::s32 mCount = 0;
        Ekr::f32 mTime = 0.0f;
    };
    void fClear() noexcept { mCount = 0; }

    tEntry mEntries[8];
    Ekr::u32 mCount = 0;
};
} // namespace Gav
