/*
 * Counts timed effects down and undoes them: adding one queues its duration with an undo function,
 * and each tick subtracts the frame time and runs the undo of those at zero or below.
 */
#include "game/unit/state/tPerkEffectState.hpp"

#include <utility>

namespace Gav
{
using namespace Ekr;

void tPerkEffectState::fAddTimedEffect(f32 seconds, std::function<void()> revert)
{
    mTimed.push_back(tTimed{seconds, std::move(revert)});
}

void tPerkEffectState::fTick(f32 frameTime)
{
    // After an erase the next effect sits in slot i, so only a surviving effect advances the
    // index.
    for (size_t i = 0; i < mTimed.size();)
    {
        mTimed[i].mLeft -= frameTime;
        if (mTimed[i].mLeft > 0.0f)
        {
            ++i;
            continue;
        }
        // Taken out first: a revert may add effects.
        std::function<void()> revert = std::move(mTimed[i].mRevert);
        mTimed.erase(mTimed.begin() + static_cast<std::ptrdiff_t>(i));
        if (revert)
        {
            revert();
        }
    }
}
} // namespace Gav
