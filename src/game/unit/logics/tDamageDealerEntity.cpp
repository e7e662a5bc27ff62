/*
 * Gathers entities between steps and turns them into hits in one pass. fAddTarget fills mTargets;
 * fActST walks it, sends each eligible unit a copy of mHitRecord through fReceiveHit and empties
 * it, so an entity that stays in range has to be handed over again for the next step. Spawning
 * puts the dealer on the run list, and an empty nest deletes it.
 */
#include "game/unit/logics/tDamageDealerEntity.hpp"

#include "game/unit/tUnitLogic.hpp"

#include <algorithm>
#include <vector>

namespace Gav
{
using namespace Ekr;

namespace
{
constexpr u32 cDealerRunList = 0;
}

const tLogicClassToken tDamageDealerEntity::cClassToken{"tDamageDealerEntity"};
const tLogicClassToken tDamageDealerLogic::cClassToken{"tDamageDealerLogic"};

tRefCounterPtr<tDamageDealerEntity> tDamageDealerEntity::fCreate(const tHitRecord& hit, s32 areaOverride)
{
    tRefCounterPtr<tDamageDealerEntity> dealer(new tDamageDealerEntity());
    dealer->mHitRecord = hit;
    dealer->mAreaOverride = areaOverride;
    dealer->fAcquireLogic(new tDamageDealerLogic());
    return dealer;
}

tDamageDealerEntity::~tDamageDealerEntity()
{
    mTargets.fSetCount(0);
}

void tDamageDealerEntity::fOnSpawn()
{
    tEntity::fOnSpawn();
    fRunListInsert(cDealerRunList);
}

void tDamageDealerEntity::fOnPause(u32 pauseMask)
{
    tEntity::fOnPause(pauseMask);
    fRunListInsertOrRemove(cDealerRunList, pauseMask != 0);
}

void tDamageDealerEntity::fOnEmptyNest()
{
    fDelete();
}

void tDamageDealerEntity::fAddTarget(tEntity* entity)
{
    for (u32 i = 0; i < mTargets.fCount(); ++i)
    {
        if (mTargets[i].fGetEntity() == entity)
        {
            return;
        }
    }
    mTargets.fPushBack(tEntityWeakPtr())->fReset(entity);
}

void tDamageDealerEntity::fActST(f32)
{
    // Holds the units hit in this step and their hit-point parents. With children A and B of
    // parent P, hitting A lists A and P; B is then skipped through its parent, and P by itself.
    std::vector<const tUnitLogic*> hitThisFrame;
    const auto hitAlready = [&](const tUnitLogic* unit)
    {
        return unit != nullptr &&
               std::find(hitThisFrame.begin(), hitThisFrame.end(), unit) != hitThisFrame.end();
    };
    for (u32 i = 0; i < mTargets.fCount(); ++i)
    {
        tEntity* target = mTargets[i].fGetEntity();
        tUnitLogic* unit = tUnitLogic::fFromEntity(target);
        if (unit == nullptr || !unit->fIsAliveAndDamageable() || hitAlready(unit))
        {
            continue;
        }
        // A linked child and its hit-point parent take one hit between them.
        tUnitLogic* linked = unit->fHitPointParent();
        if (hitAlready(linked))
        {
            continue;
        }
        hitThisFrame.push_back(unit);
        if (linked != nullptr)
        {
            hitThisFrame.push_back(linked);
        }
        // Each unit gets its own copy, so the position and damage type set below don't carry over
        // to the next target or into mHitRecord.
        tHitRecord hit(mHitRecord);
        hit.mSourceSet[0] = hit.mSourceSet[1] = true;
        if (hit.mWeapon)
        {
            hit.mDamageType = hit.mWeapon->mDamageType;
        }
        hit.mPosition = target->fGetPosition();
        // Any non-zero override counts, a negative one too.
        hit.mAreaOverride = mAreaOverride != 0;
        unit->fReceiveHit(hit);
    }
    mTargets.fSetCount(0);
}
} // namespace Gav
