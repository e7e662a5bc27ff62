#pragma once

// A weapon that fires along a straight line: guns, rifles and melee (weapon types 0 and 5).

#include "game/weapon/tWeapon.hpp"

namespace Gav
{
class tDirectFireWeapon : public tWeapon
{
public:
    using tWeapon::tWeapon;

    bool fComputePitchTo(const Ekr::Math::tVec3f& point, Ekr::f32& pitch) const override
    {
        return fStraightPitchTo(point, pitch);
    }
    Ekr::f32 fTimeToTarget(const Ekr::Math::tVec3f& point) const override
    {
        return fStraightTimeToTarget(point);
    }
    void fDebugDrawAim(Ekr::tDebugDraw& draw, const Ekr::Math::tVec4f& colour) const override
    {
        fDebugDrawMuzzleLines(draw, colour);
    }
};
} // namespace Gav
