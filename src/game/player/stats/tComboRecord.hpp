#pragma once

// One kill combo: consecutive kills of the unit types it covers, each within its time window,
// raise its count; some counts earn a bonus (every "every"-th kill, or the listed counts).
// The player's session statistics keep one per row of the combo table.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tVector.hpp"

namespace Gav
{
struct tComboRecord
{
    Ekr::Math::tVec3f mColour{1.0f, 1.0f, 1.0f};
    Ekr::Math::tVec2f mAnchor{0.0f, 0.0f};
    // Seconds a kill keeps the combo going.
    Ekr::f32 mWindow = 0.0f;
    Ekr::tStringPtr mStatId;
    Ekr::f32 mBonusPercent = 0.0f;
    // Every count that is a multiple of this earns the bonus; 0 for none.
    Ekr::s32 mEvery = 0;
    // Further counts that earn the bonus.
    Ekr::tGrowableArray<Ekr::s32> mBonusCounts;
    Ekr::u32 mCount = 0;
    // Seconds left of the window.
    Ekr::f32 mTimer = 0.0f;
    Ekr::u32 mActive = 0;
    // Where the combo's first kill was seen.
    Ekr::Math::tVec2f mStartAnchor{0.0f, 0.0f};

    // An idle combo (no time left) starts again from 0 at the anchor; every kill restarts the
    // window.
    void fAddToCombo(Ekr::u32 kills, const Ekr::Math::tVec2f& anchor);
    // True when the window ran out on a running count, which then drops to 0.
    bool fTickCombo(Ekr::f32 dt);
    // Whether the current count earns the bonus.
    bool fBonusApplies() const noexcept;
    // The count times the bonus percent, 0 when the count earns none.
    Ekr::f32 fComboBonus() const noexcept;
};
} // namespace Gav
