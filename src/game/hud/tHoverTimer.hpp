#pragma once

// A countdown shown above a unit: a localised text (by its key), the time left and the team whose
// players see it. It runs down by the frame time it is ticked with, then fades for its fade
// time. Drawing it above its unit, at its screen offset, belongs to the HUD: the timer keeps the
// values the HUD reads. Main thread only.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tVector.hpp"

#include <algorithm>

namespace Gav::Gui
{
class tHoverTimer : public Ekr::tRefCounter
{
public:
    tHoverTimer(const Ekr::tStringPtr& textKey, Ekr::f32 duration, Ekr::f32 fadeTime, Ekr::s32 team) noexcept
        : mTextKey(textKey), mDuration(duration), mTimeLeft(std::max(duration, 0.0f)),
          mFadeLeft(std::max(fadeTime, 0.0f)), mTeam(team)
    {
    }

    // The time runs down first, then the fade.
    void fTick(Ekr::f32 frameTime) noexcept
    {
        if (mTimeLeft > 0.0f)
        {
            mTimeLeft = std::max(mTimeLeft - frameTime, 0.0f);
        }
        else
        {
            mFadeLeft = std::max(mFadeLeft - frameTime, 0.0f);
        }
    }
    Ekr::f32 fTimeLeft() const noexcept { return mTimeLeft; }
    // The time has run out and the text has faded.
    bool fFinished() const noexcept { return mTimeLeft <= 0.0f && mFadeLeft <= 0.0f; }

    const Ekr::tStringPtr& fTextKey() const noexcept { return mTextKey; }
    Ekr::f32 fDuration() const noexcept { return mDuration; }
    Ekr::s32 fTeam() const noexcept { return mTeam; }
    // Where the text stands, in pixels from the unit's point on the screen.
    void fSetScreenOffset(const Ekr::Math::tVec2f& offset) noexcept { mScreenOffset = offset; }
    const Ekr::Math::tVec2f& fScreenOffset() const noexcept { return mScreenOffset; }

private:
    Ekr::tStringPtr mTextKey;
    Ekr::f32 mDuration = 0.0f;
    Ekr::f32 mTimeLeft = 0.0f;
    Ekr::f32 mFadeLeft = 0.0f;
    Ekr::s32 mTeam = -1;
    Ekr::Math::tVec2f mScreenOffset{0.0f, 0.0f};
};
using tHoverTimerPtr = Ekr::tRefCounterPtr<tHoverTimer>;
} // namespace Gav::Gui
