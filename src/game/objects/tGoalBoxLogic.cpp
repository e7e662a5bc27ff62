/*
 * Finds the unit's zone child at spawn, answers whether points or units lie in it, and keeps the
 * path ends that the level hands over. Path ends are held weakly and follow mActive: a new one
 * takes the current state, and a later change reaches those still alive and their waypoint logic.
 * Damage that changes the health goes out through the level, and a team mate's hit points come in
 * through fTakeTeamHitPoints.
 */
#include "game/objects/tGoalBoxLogic.hpp"

#include "game/objects/tWaypointLogic.hpp"

#include "game/level/tLevelLogic.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/shapes/tShapeEntity.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tPathEntity.hpp"

namespace Gav
{
using namespace Ekr;

const tLogicClassToken tGoalBoxLogic::cClassToken{"tGoalBoxLogic"};

namespace
{
tDevVarFloat gEnteredDuration("Gameplay_ToyBox_Tint_EnteredDuration", 3.0f);
// Built on the first call and then kept, so the child search at spawn compares against one string.
const tStringPtr& fZoneName()
{
    static const tStringPtr name("zone");
    return name;
}
} // namespace

tGoalBoxLogic::~tGoalBoxLogic() = default;

tLogic* tGoalBoxLogic::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tUnitLogic::fQueryDerived(token);
}

tGoalBoxLogic* tGoalBoxLogic::fFromEntity(tEntity* entity) noexcept
{
    return static_cast<tGoalBoxLogic*>(fLogicCast<tGoalBoxLogic>(tLevelUnit::fFromEntity(entity)));
}

void tGoalBoxLogic::fOnSpawn()
{
    tUnitLogic::fOnSpawn();
    fRefreshHealthUI();
    if (tEntity* owner = fOwnerEntity())
    {
        owner->fForEachChild(
            [&](tEntity& child)
            {
                if (child.fGetNameStr() == fZoneName())
                {
                    // Each match overwrites both members, so a later "zone" child that is no shape
                    // clears an earlier find.
                    mZone = fLogicCast<tShapeEntity>(&child);
                    // The counted reference keeps the entity alive behind the raw mZone pointer.
                    mZoneRef = tRefCounterPtr<tEntity>(mZone);
                }
            });
    }
}

void tGoalBoxLogic::fOnDelete()
{
    mPathPoints.fSetCount(0);
    tUnitLogic::fOnDelete();
}

void tGoalBoxLogic::fApplyDamage(const tHitRecord& hit, const tDamageResult& result)
{
    // A hit that leaves the health as it was, say 40 before and 40 after, is not shared.
    if (result.mBefore != result.mAfter)
    {
        if (tLevelLogic* level = tLevelLogic::fCurrent())
        {
            level->fShareGoalBoxHitPoints(fOwnerEntity());
        }
    }
    tUnitLogic::fApplyDamage(hit, result);
    fRefreshHealthUI();
}

bool tGoalBoxLogic::fZoneContains(const Math::tVec3f& point) const
{
    return mZone != nullptr && mZone->fContainsPoint(point);
}

bool tGoalBoxLogic::fContainsUnit(const tLevelUnit& unit) const
{
    const tEntity* entity = unit.fOwnerEntity();
    return entity != nullptr && fZoneContains(entity->fGetPosition());
}

void tGoalBoxLogic::fAddPathPoint(tEntity* waypoint)
{
    if (fLogicCast<tPathEntity>(waypoint) == nullptr)
    {
        return;
    }
    tPathPoint point;
    point.mWaypoint.fReset(waypoint);
    point.mOpen = mActive;
    mPathPoints.fPushBack(point);
}

void tGoalBoxLogic::fSetActive(s32 active)
{
    if (active != mActive)
    {
        for (u32 i = 0; i < mPathPoints.fCount(); ++i)
        {
            // A waypoint that is gone yields null and is skipped; its record stays, so the indices
            // of the others do not shift.
            Ekr::tEntity* end = mPathPoints[i].mWaypoint.fGetEntity();
            if (end != nullptr)
            {
                mPathPoints[i].mOpen = active;
                // A path end with a waypoint closes for the units, and so does its run.
                if (tWaypointLogic* waypoint = tWaypointLogic::fFromEntity(end))
                {
                    waypoint->fSetAccessible(active);
                }
            }
        }
    }
    mActive = active;
}

tEntity* tGoalBoxLogic::fPathPoint(u32 index) const noexcept
{
    return index < mPathPoints.fCount() ? mPathPoints[index].mWaypoint.fGetEntity() : nullptr;
}

bool tGoalBoxLogic::fPathPointOpen(u32 index) const noexcept
{
    return index < mPathPoints.fCount() && mPathPoints[index].mOpen != 0;
}

void tGoalBoxLogic::fTakeTeamHitPoints(f32 hitPoints)
{
    fSetHitPoints(hitPoints);
    fStartEnteredTint();
}

void tGoalBoxLogic::fStartEnteredTint()
{
    // Restarts the time instead of adding to it: with 1 s left of 3, a new start gives 3, not 4.
    mEnteredTintLeft = gEnteredDuration;
}
} // namespace Gav
