#pragma once

// A combo counter: events of one kind that follow each other closely (kills of the unit types
// the combo covers). Every event restarts the time window; the combo ends when the window runs
// out without a new one. While it runs, its length may earn a bonus: every non-zero multiple of
// the threshold, or one of the special counts. The player's session statistics keep one per row
// of the combo table.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tVector.hpp"

namespace Gav
{
struct tComboCounter
{
    struct tBonus
    {
        bool mEarned = false;
        Ekr::f32 mBonus = 0.0f;
    };

    // The combo's identity from its table row: the colour of its texts and where they anchor.
    Ekr::Math::tVec3f mColour{1.0f, 1.0f, 1.0f};
    Ekr::Math::tVec2f mAnchor{0.0f, 0.0f};
    // Seconds an event keeps the combo going.
    Ekr::f32 mWindow = 0.0f;
    // The combo's name (its statistic).
    Ekr::tStringPtr mStatId;
    // Bonus per counted event, in percent.
    Ekr::f32 mBonusPercent = 0.0f;
    // Every count that is a non-zero multiple of this earns the bonus; 0 for none.
    Ekr::s32 mEvery = 0;
    // Further counts that earn the bonus.
    Ekr::tGrowableArray<Ekr::s32> mBonusCounts;
    // Events counted in the running combo.
    Ekr::u32 mCount = 0;
    // Seconds left of the window; the combo runs while this is above 0.
    Ekr::f32 mTimer = 0.0f;
    // Set when a combo starts.
    Ekr::u32 mActive = 0;
    // The position given with the event that started the combo.
    Ekr::Math::tVec2f mStartAnchor{0.0f, 0.0f};

    // Counts n events: an idle combo (no time left) starts again from 0 at the position; every
    // event restarts the window.
    void fAddToCombo(Ekr::u32 n, const Ekr::Math::tVec2f& position);
    // Runs the window down. True when it ran out on a running count, which drops to 0: the
    // owner then tells that the combo ended. A window ending on count 0 tells nobody.
    bool fTickCombo(Ekr::f32 dt);
    // Whether the current count earns the bonus, and the count times the bonus percent.
    tBonus fComboBonus() const noexcept;
};
} // namespace Gav
