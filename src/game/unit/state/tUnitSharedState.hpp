#pragma once

// What a unit shares with the units that stand for it (a vehicle and its seats, say): the
// players who control and own it (the owner also as his seat), its stage count and throttle
// scale, and the script's stage callback.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/script/tScriptFunction.hpp"
#include "game/player/tPlayerWeakPtr.hpp"

namespace Gav
{
class tUnitSharedState : public Ekr::tRefCounter
{
public:
    // Player indices, -1 for none.
    Ekr::s32 mControllingPlayer = -1;
    Ekr::s32 mOwningPlayer = -1;
    // The owner as a seat of the session: the player of his index, or a copy of another
    // machine's player, who has no index here; null when the owner was given by index alone.
    tPlayerWeakPtr mOwningSeat;
    Ekr::u32 mStageCount = 1;
    Ekr::f32 mThrottleScale = 1.0f;
    Ekr::tScriptFunction mOnStageChanged;
};
} // namespace Gav
