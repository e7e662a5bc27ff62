#pragma once

// A weapon of a turret or unit (script class "Weapon"). This form holds only what the animation
// tracks read: its pitch in degrees and the pitch limits of its description, lowest (A) and
// highest (B), overrides applied.

#include "engine/base/core/Types.hpp"

namespace Gav
{
class tWeapon
{
public:
    Ekr::f32 fPitch() const noexcept { return mPitch; }
    Ekr::f32 fAngleLimitA() const noexcept { return mAngleLimitA; }
    Ekr::f32 fAngleLimitB() const noexcept { return mAngleLimitB; }

    Ekr::f32 mPitch = 0.0f;
    Ekr::f32 mAngleLimitA = -90.0f;
    Ekr::f32 mAngleLimitB = 90.0f;
};
} // namespace Gav
