#pragma once

// What a unit shares with the units that stand for it (a vehicle and its seats, say): the
// players who control and own it, its stage count and throttle scale, and the script's stage
// callback.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/script/tScriptFunction.hpp"

namespace Gav
{
class tUnitSharedState : public Ekr::tRefCounter
{
public:
    // Player indices, -1 for none.
    Ekr::s32 mControllingPlayer = -1;
    Ekr::s32 mOwningPlayer = -1;
    Ekr::u32 mStageCount = 1;
    Ekr::f32 mThrottleScale = 1.0f;
    Ekr::tScriptFunction mOnStageChanged;
};
} // namespace Gav
