/*
 * Keeps a proximity query over the shapes of an entity and acts on what it finds. Spawning gathers
 * the shapes, settles the team and sets the filter; fCoRenderMT then refreshes the query, and
 * fActST consumes its result. The plain volume passes its finds to the dealer above, while the
 * insta-kill one destroys units directly. Both share mProximity, and a volume with no shapes is
 * never queried.
 */
#include "game/projectile/tAreaDamageLogic.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/math/tObb.hpp"
#include "engine/math/tSphere.hpp"
#include "engine/scene/proximity/tProximity.hpp"
#include "engine/scene/shapes/tShapeEntity.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/player/tPlayer.hpp"
#include "game/unit/logics/tDamageDealerEntity.hpp"
#include "game/unit/tUnitLogic.hpp"

#include <algorithm>

namespace Gav
{
using namespace Ekr;

namespace
{
tDevVarBool gDrawAreaDamage("Gameplay_Weapon_DrawAreaDamage", false);
constexpr s32 cEnumTeam = 1;

// The dealer above the entity: its first ancestor (not itself) carrying a logic, when that is one.
tDamageDealerEntity* fDealerAbove(tEntity& entity)
{
    // The search starts at the parent because the entity carries the volume's own logic.
    tEntity* parent = entity.fParent();
    tEntity* carrier = parent != nullptr ? parent->fFirstAncestorWithLogic() : nullptr;
    // Only the nearest logic counts: one of another kind in between gives null, even with a dealer
    // further up.
    return carrier != nullptr ? fLogicCast<tDamageDealerEntity>(carrier) : nullptr;
}
} // namespace

const tLogicClassToken tAreaDamageLogic::cClassToken{"tAreaDamageLogic"};
const tLogicClassToken tInstaKillAreaDamageLogic::cClassToken{"tInstaKillAreaDamageLogic"};

tAreaDamageLogic::tAreaDamageLogic() : mProximity(new tProximity())
{
}

// Defined here, where tProximity is a complete type; the header only forward-declares it.
tAreaDamageLogic::~tAreaDamageLogic() = default;

void tAreaDamageLogic::fOnPause(u32 pauseMask)
{
    // The 2 is the number of entries in cRunLists and must change with it. A zero mask joins the
    // lists, which is how fOnSpawn enters them.
    fRunListsInsertOrRemove(cRunLists, 2, pauseMask != 0);
}

void tAreaDamageLogic::fOnSpawn()
{
    fOnPause(0);
    tLogic::fOnSpawn();
    tEntity* owner = fOwnerEntity();
    if (owner == nullptr)
    {
        return;
    }
    // Shapes are gathered afresh, so spawning again does not add them twice.
    mProximity->fClearShapes();
    owner->fForEachChild(
        [&](tEntity& child)
        {
            if (tShapeEntity* shape = fLogicCast<tShapeEntity>(&child))
            {
                // The owner's inverse transform goes along because the shapes are kept relative to
                // the owner, whose entity is handed to each update.
                shape->fAddProximityShape(*mProximity, owner->fWorldToObject());
            }
        });
    if (tShapeEntity* shape = fLogicCast<tShapeEntity>(owner))
    {
        shape->fAddProximityShape(*mProximity, owner->fWorldToObject());
    }
    mProximity->mSpatialSetIndices.assign(1, 0u);
    mProximity->fSetRefreshFrequency(cRefreshPeriod);
    // A team of -1 means none was set. Shot data given before the spawn wins over the dealer's hit
    // record.
    if (mShotData.fTeam() == -1)
    {
        if (const tDamageDealerEntity* dealer = fDealerAbove(*owner))
        {
            const tHitRecord& hit = dealer->fHitRecord();
            mShotData.mSource = hit.mSource;
            mShotData.mDesc = hit.mWeapon;
        }
    }
    if (mShotData.fTeam() == -1)
    {
        // No team to take sides with: the volume stays inert.
        mProximity->fClearShapes();
        return;
    }
    mProximity->mFilterByLogicEnts = true;
    mProximity->fLogicFilter().fAddProperty(cEnumTeam, TEAM_NONE);
    // Together with the line above, a shot of team 1 lets in teams 0 and 2 but not its own.
    mProximity->fLogicFilter().fAddProperty(cEnumTeam, tPlayer::fEnemyTeam(mShotData.fTeam()));
}

void tAreaDamageLogic::fOnDelete()
{
    mProximity->fClear();
    tLogic::fOnDelete();
}

void tAreaDamageLogic::fCoRenderMT(f32 frameTime)
{
    if (mProximity->fShapes().fCount() != 0)
    {
        mProximity->fUpdate(frameTime, fOwnerEntity(), nullptr);
    }
}

void tAreaDamageLogic::fDebugDraw()
{
    tEntity* owner = fOwnerEntity();
    if (gDrawAreaDamage && owner != nullptr && fSceneGraph() != nullptr)
    {
        mProximity->fDebugRenderShapes(*fSceneGraph(), owner->fGetMatrix());
    }
}

void tAreaDamageLogic::fActST(f32)
{
    fDebugDraw();
    tEntity* owner = fOwnerEntity();
    if (owner == nullptr || owner->fParent() == nullptr)
    {
        return;
    }
    // Switching the volume off stops only the reporting; the query still refreshes and is still
    // pruned, so finds are current when it is switched on again.
    if (mActive != 0 && mProximity->fEntityCount() != 0)
    {
        if (tDamageDealerEntity* dealer = fDealerAbove(*owner))
        {
            mProximity->fTestEachEntity(
                [&](tEntity* entity)
                {
                    dealer->fAddTarget(entity);
                    return true;
                });
        }
    }
    mProximity->fPrune();
}

tInstaKillAreaDamageLogic::tInstaKillAreaDamageLogic()
{
    // With a team set before the spawn, fOnSpawn skips the dealer lookup and the volume works
    // without a dealer above it.
    mShotData = tShotData(TEAM_1);
}

void tInstaKillAreaDamageLogic::fActST(f32)
{
    fDebugDraw();
    // In logic-id order: the set's own order follows addresses.
    tGrowableArray<tUnitLogic*> units;
    // Units are collected first and destroyed after the walk, so a kill cannot change the set
    // while it is being walked.
    mProximity->fTestEachEntity(
        [&](tEntity* entity)
        {
            tUnitLogic* unit = tUnitLogic::fFromEntity(entity);
            if (unit != nullptr && unit->fIsTargetable())
            {
                units.fPushBack(unit);
            }
            return true;
        });
    // Ids give the same order of kills from run to run, which addresses would not.
    std::sort(units.begin(), units.end(),
              [](const tUnitLogic* a, const tUnitLogic* b) { return a->fLogicId() < b->fLogicId(); });
    for (tUnitLogic* unit : units)
    {
        // The kill is forced by an explicit flag, not read out of the shot's team word.
        unit->fDestroy(true);
    }
    mProximity->fPrune();
}
} // namespace Gav
