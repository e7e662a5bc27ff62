#pragma once

// A weapon whose shells fly a ballistic arc (weapon types 1 and 6). Type 6 reports its shells
// 1.5 s longer in flight than the arc itself, for the slow heavy guns.

#include "game/weapon/tWeapon.hpp"

namespace Gav
{
class tCannonWeapon : public tWeapon
{
public:
    static constexpr Ekr::u16 cSlowShellType = 6;
    static constexpr Ekr::f32 cSlowShellExtraTime = 1.5f;

    using tWeapon::tWeapon;

    // The arc that reaches the point; without one the last solvable pitch stays.
    bool fComputePitchTo(const Ekr::Math::tVec3f& point, Ekr::f32& pitch) const override
    {
        return fBallisticPitchTo(point, pitch);
    }
    // The flight time at the barrel's pitch, with the slow shells' extra time; -1 without one.
    Ekr::f32 fTimeToTarget(const Ekr::Math::tVec3f& point) const override
    {
        const Ekr::f32 time = fBallisticTimeToTarget(point);
        return time < 0.0f ? time : time + fExtraFlightTime();
    }
    // The time added to a shell's computed flight time.
    Ekr::f32 fExtraFlightTime() const noexcept
    {
        return fDesc().mWeaponType == cSlowShellType ? cSlowShellExtraTime : 0.0f;
    }
    void fDebugDrawAim(Ekr::tDebugDraw& draw, const Ekr::Math::tVec4f& colour) const override
    {
        fDebugDrawArc(draw, colour);
    }
};
} // namespace Gav
