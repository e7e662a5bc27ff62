#pragma once

// A countdown in game time that starts a new period each time it runs out (a weapon's next
// target search, a unit's next draw of random targeting). It runs out in the first frame that
// reaches it, and the next period counts from the moment it ran out, not from that frame: what
// the frame's step went beyond it is taken off the next period, so that the periods keep their
// length in game time whatever the frame step. A timer at 0 or below when its frame begins (a
// fresh one, or one that stood still) is due at once and carries nothing.

#include "engine/base/core/Types.hpp"

namespace Gav::RestartingCountdown
{
// Runs the timer down by the step dt. True when it is due: then `overshoot` is how far the step
// went beyond it (never more than dt), to be taken off the next period (fRestart).
inline bool fRunDown(Ekr::f32& timer, Ekr::f32 dt, Ekr::f32& overshoot) noexcept
{
    overshoot = 0.0f;
    if (timer <= 0.0f)
    {
        return true;
    }
    timer -= dt;
    if (timer > 0.0f)
    {
        return false;
    }
    overshoot = -timer;
    return true;
}

// The next period, less what the step that ran the last one out went beyond it.
inline void fRestart(Ekr::f32& timer, Ekr::f32 period, Ekr::f32 overshoot) noexcept
{
    timer = period - overshoot;
}
} // namespace Gav::RestartingCountdown
