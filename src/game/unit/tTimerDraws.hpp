#pragma once

// The draws of a timer that comes round again in game time (a player sensor's scan jitter): the
// first draw from the match's shared stream seeds a stream of the timer's own, from which it
// draws from then on. Such a timer runs out in whichever frame reaches it, so its draws on the
// shared stream would fall among the others (a soldier's lane, his path's seed) in an order that
// follows the frame step; with a stream of its own, the shared stream sees one draw, at the
// timer's first use, and every peer, which draws that seed in step, draws alike from there.

#include "engine/math/tRandom.hpp"

namespace Gav
{
class tTimerDraws
{
public:
    // The timer's own stream, seeded at the first call by one draw from `shared`.
    Ekr::tRandom& fStream(Ekr::tRandom& shared) noexcept
    {
        if (!mSeeded)
        {
            mOwn.fSetState(Ekr::tRandom::fSeedFromDraw(shared.fFloatZeroToOne()));
            mSeeded = true;
        }
        return mOwn;
    }

private:
    Ekr::tRandom mOwn;
    bool mSeeded = false;
};
} // namespace Gav
