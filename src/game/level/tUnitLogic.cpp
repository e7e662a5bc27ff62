/*
 * Keeps a unit's team, type and hit points and its membership in the level's alive lists. Spawning
 * fills in unset values and joins the lists, damage leads to fDestroy at zero hit points, and
 * deletion leaves the lists again.
 */
#include "game/level/tUnitLogic.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/level/tLevelLogic.hpp"

#include "engine/scene/world/tEntity.hpp"

namespace Gav
{
using namespace Ekr;

const tLogicClassToken tUnitLogic::cClassToken{"tUnitLogic"};

tLogic* tUnitLogic::fQueryDerived(const tLogicClassToken& token)
{
    // Tokens are compared by address, so the name text plays no part.
    return &token == &cClassToken ? this : tLogic::fQueryDerived(token);
}

tUnitLogic* tUnitLogic::fFromEntity(tEntity* entity) noexcept
{
    if (entity == nullptr)
    {
        return nullptr;
    }
    // The attached logic wins over the extra ones, which are tried in index order.
    if (tUnitLogic* unit = fLogicCast<tUnitLogic>(entity->fLogic()))
    {
        return unit;
    }
    for (u32 i = 0; i < entity->fExtraLogicCount(); ++i)
    {
        if (tUnitLogic* unit = fLogicCast<tUnitLogic>(entity->fExtraLogic(i)))
        {
            return unit;
        }
    }
    return nullptr;
}

void tUnitLogic::fOnSpawn()
{
    const tEntity* owner = fOwnerEntity();
    if (owner != nullptr)
    {
        // Must run before the unit is added to the alive lists, so that they see its final team
        // and type.
        if (mTeam == cNoValue)
        {
            mTeam = owner->fQueryEnumValue(tLevelLogic::cEnumTeam, TEAM_NONE);
        }
        if (mUnitType == cNoValue)
        {
            mUnitType = owner->fQueryEnumValue(tLevelLogic::cEnumUnitType, UNIT_TYPE_NONE);
        }
    }
    if (tLevelLogic* level = tLevelLogic::fCurrent())
    {
        level->fAddToAliveLists(*this);
        mInAliveLists = 1;
    }
}

void tUnitLogic::fOnDelete()
{
    // Only a unit that joined is removed; one spawned without a level skips this.
    if (mInAliveLists != 0)
    {
        mInAliveLists = 0;
        if (tLevelLogic* level = tLevelLogic::fCurrent())
        {
            level->fRemoveFromAliveLists(*this);
        }
    }
    tLogic::fOnDelete();
}

void tUnitLogic::fDealDamage(f32 amount, s32 fromTeam)
{
    if (mDestroyed != 0)
    {
        return;
    }
    mLastDamageTeam = fromTeam;
    mHitPoints -= amount;
    if (mHitPoints <= 0.0f)
    {
        mHitPoints = 0.0f;
        fDestroy();
    }
}

void tUnitLogic::fDestroy()
{
    if (mDestroyed != 0)
    {
        return;
    }
    // Set before the delete so that a repeated call returns early.
    mDestroyed = 1;
    if (tEntity* owner = fOwnerEntity())
    {
        owner->fDelete();
    }
}
} // namespace Gav
