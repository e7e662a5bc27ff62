#include "game/level/units/tTriggerVolume.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/proximity/tProximity.hpp"
#include "engine/scene/shapes/tShapeEntity.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "game/level/units/tLevelUnit.hpp"
#include "game/level/data/tTriggerVolumeTable.hpp"

#include <algorithm>
#include <vector>

namespace Gav
{
using namespace Ekr;

namespace
{
tDevVarBool gRenderTriggerVolumes("Gameplay_TriggerVolumes_Render", false);

// The owner's script method of the row's cell; unset for an empty cell, a name the owner's
// script does not define, or an owner without a script instance.
tScriptFunction fOwnerFunction(tTriggerVolumeTable& table, s32 row, tTriggerVolumeTable::tFunction which,
                               const tEntity& owner)
{
    const tStringPtr name = table.fFunctionName(row, which);
    if (name.fEmpty() || !owner.fLogicHolder().fHasScriptObject())
    {
        return tScriptFunction();
    }
    return tScriptFunction(owner.fLogicHolder().fScriptObject(), name.fCStr());
}

} // namespace

tTriggerVolume::tTriggerVolume() = default;
tTriggerVolume::tTriggerVolume(const tTriggerVolume& other) = default;
tTriggerVolume& tTriggerVolume::operator=(const tTriggerVolume& other) = default;
tTriggerVolume::~tTriggerVolume() = default;

tTriggerVolume::tTriggerVolume(tEntity* volume, tEntity* owner)
{
    mVolume.fReset(volume);
    tTriggerVolumeTable* table = tTriggerVolumeTable::fInstance();
    if (volume == nullptr || owner == nullptr || table == nullptr)
    {
        return;
    }
    const s32 row = table->fRow(tStringPtr(volume->fGetName()));
    if (row < 0)
    {
        return;
    }
    mName = tStringPtr(volume->fGetName());
    mOwner.fReset(owner);
    mProximity = tRefCounterPtr<tProximity>(new tProximity());
    mProximity->fSetRefreshFrequency(table->fUpdateFrequency(row));
    // A hit on any part of a unit counts as the unit.
    mProximity->mFilterByLogicEnts = true;
    mProximity->mQueryInheritedProperties = true;
    if (tShapeEntity* shape = fLogicCast<tShapeEntity>(volume))
    {
        // Captured once, in the owner's frame.
        shape->fAddProximityShape(*mProximity, owner->fWorldToObject());
    }
    mOnEnter = fOwnerFunction(*table, row, tTriggerVolumeTable::cOnEnter, *owner);
    mOnUpdate = fOwnerFunction(*table, row, tTriggerVolumeTable::cOnUpdate, *owner);
    mOnExit = fOwnerFunction(*table, row, tTriggerVolumeTable::cOnExit, *owner);
    mUnderUserControlOnly = table->fUnderUserControlOnly(row) ? 1 : 0;
    mOwnerMatrix = owner->fGetMatrix();
}

void tTriggerVolume::fStep(f32 frameTime)
{
    tEntity* owner = mOwner.fGetEntity();
    if (owner == nullptr || fIsInert())
    {
        return;
    }
    // The query leaves out what lies below the entity it is given: a unit's volume never counts
    // its carrier, while the level's volumes watch the units below the level, queried from the
    // scene's root in the level's frame.
    tSceneGraph* const scene = owner->fSceneGraph();
    tEntity* const from =
        scene == nullptr || tLevelUnit::fFromEntity(owner) != nullptr ? owner : &scene->fRootEntity();
    if (mProximity->fUpdate(frameTime, from, &owner->fGetMatrix()))
    {
        mChanged = 1;
    }
}

void tTriggerVolume::fUpdate()
{
    tEntity* owner = mOwner.fGetEntity();
    if (owner == nullptr || fIsInert())
    {
        return;
    }
    mProximity->fPrune();
    mOwnerMatrix = owner->fGetMatrix();
    if (mChanged != 0)
    {
        fProcessChanges();
        mChanged = 0;
    }
    if (gRenderTriggerVolumes && owner->fSceneGraph() != nullptr)
    {
        mProximity->fDebugRenderShapes(*owner->fSceneGraph(), mOwnerMatrix);
    }
}

bool tTriggerVolume::fCounts(const tLevelUnit& unit) const
{
    tTriggerVolumeTable* table = tTriggerVolumeTable::fInstance();
    if (table == nullptr || !table->fPassesTypeFilter(table->fRow(mName), unit.fUnitType()))
    {
        return false;
    }
    return mUnderUserControlOnly == 0 || unit.fUnderUserControl();
}

namespace
{
bool fBySpawnOrder(const tEntityWeakPtr& a, const tEntityWeakPtr& b)
{
    return a.fGetEntity()->fLogicId() < b.fGetEntity()->fLogicId();
}
} // namespace

void tTriggerVolume::fProcessChanges()
{
    const tProximity::tEntitySet& found = mProximity->fEntities();
    // Exit pass: the units counted inside last time that the refresh no longer finds (the
    // result holds units only once they count, as below).
    if (!mOnExit.fIsNull())
    {
        std::vector<tEntityWeakPtr> left;
        for (const auto& entry : mInside.fMap())
        {
            tEntity* entity = entry.second.fGetEntity();
            if (entity == nullptr)
            {
                continue;
            }
            const tLevelUnit* unit = tLevelUnit::fFromEntity(entity);
            if (!tProximity::fContains(found, entity) || unit == nullptr || !fCounts(*unit))
            {
                left.emplace_back(entity);
            }
        }
        // In logic-id (spawn) order: the sets are ordered by address, which differs between runs.
        std::sort(left.begin(), left.end(), fBySpawnOrder);
        for (const tEntityWeakPtr& weak : left)
        {
            if (tEntity* entity = weak.fGetEntity())
            {
                if (tLevelUnit* unit = tLevelUnit::fFromEntity(entity))
                {
                    fCallWithUnit(mOnExit, *unit);
                }
            }
        }
    }

    // Enter and update pass, in spawn order; a script call may delete units, so the pass walks
    // a copy of the result's links.
    std::vector<tEntityWeakPtr> current;
    current.reserve(found.fCount());
    for (const auto& entry : found.fMap())
    {
        if (entry.second.fGetEntity() != nullptr)
        {
            current.push_back(entry.second);
        }
    }
    std::sort(current.begin(), current.end(), fBySpawnOrder);
    tInsideMap inside;
    for (const tEntityWeakPtr& weak : current)
    {
        tEntity* entity = weak.fGetEntity();
        tLevelUnit* unit = entity != nullptr ? tLevelUnit::fFromEntity(entity) : nullptr;
        if (unit == nullptr || !fCounts(*unit))
        {
            continue;
        }
        const bool wasInside = tProximity::fContains(mInside, entity);
        if (!mOnEnter.fIsNull() && !wasInside)
        {
            fCallWithUnit(mOnEnter, *unit);
        }
        else if (!mOnUpdate.fIsNull())
        {
            fCallWithUnit(mOnUpdate, *unit);
        }
        // A call may have deleted the unit.
        if (weak.fGetEntity() != nullptr)
        {
            inside.fFindOrAdd(entity)->fReset(entity);
        }
    }
    std::swap(mInside, inside);
    inside.fClear();
}

void tTriggerVolume::fCallWithUnit(const tScriptFunction& function, tLevelUnit& unit) const
{
    if (function.fIsLive())
    {
        function.fCall(&unit);
    }
}
} // namespace Gav
