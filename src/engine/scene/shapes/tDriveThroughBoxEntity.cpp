/*
 * Records the first hit on the shape and gathers its direct children as the disturbed parts; mHit
 * acts as a latch that keeps the first velocity and list.
 */
#include "engine/scene/shapes/tDriveThroughBoxEntity.hpp"

namespace Ekr
{
const tLogicClassToken tDriveThroughBoxEntity::cClassToken{"tDriveThroughBoxEntity"};

tLogic* tDriveThroughBoxEntity::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tBoxEntity::fQueryDerived(token);
}

bool tDriveThroughBoxEntity::fDriveThrough(const Math::tVec3f& velocity)
{
    if (mHit)
    {
        return false;
    }
    mHit = true;
    mHitVelocity = velocity;
    for (u32 i = 0; i < fChildCount(); ++i)
    {
        // Empty child slots are skipped, so the list holds no null.
        if (tEntity* part = fChild(i))
        {
            mDisturbed.push_back(part);
        }
    }
    return true;
}
} // namespace Ekr
