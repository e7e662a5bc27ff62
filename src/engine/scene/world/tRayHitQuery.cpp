/*
 * Filters the candidates of a ray query and keeps the nearest accepted hit in the visitor's own
 * fields. The box test comes first and spares the entity's own ray test.
 */
#include "engine/scene/world/tRayHitQuery.hpp"

#include "engine/scene/world/tSpatialEntity.hpp"

namespace Ekr
{
void tRayHitQuery::fVisit(const Math::tRayf& segment, tSpatialObject& object)
{
    tSpatialEntity* entity = object.mOwner;
    if (entity == nullptr || entity->fIgnoresRays())
    {
        return;
    }
    for (tEntity* ignored : mIgnore)
    {
        if (entity == ignored || entity->fHasAncestor(ignored))
        {
            return;
        }
    }
    if (!object.mWorldBox.fTestRay(segment))
    {
        return;
    }
    tRayCastHit trial;
    entity->fRayCast(segment, trial);
    // Fractions off the segment, below 0 or above 1, are dropped.
    if (trial.mFraction >= 0.0f && trial.mFraction <= 1.0f && trial.mFraction < mHitFraction)
    {
        mHitNormal = trial.mNormal;
        mHitFraction = trial.mFraction;
        mHitEntity = &object;
    }
}
} // namespace Ekr
