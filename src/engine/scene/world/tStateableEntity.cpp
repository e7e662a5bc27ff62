/*
 * Two static walks visit an entity and then its subtree depth first; one stores a new mask in the
 * stateable entities, the other hands a state and each one's stored mask to its attached logic.
 */
#include "engine/scene/world/tStateableEntity.hpp"

namespace Ekr
{
const tLogicClassToken tStateableEntity::cClassToken{"tStateableEntity"};

tLogic* tStateableEntity::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tEntity::fQueryDerived(token);
}

void tStateableEntity::fStateMaskEnable(s32 state)
{
    if (tLogic* logic = fLogic())
    {
        logic->fSetState(state, mStateMask);
    }
}

void tStateableEntity::fSetStateMaskRecursive(tEntity& entity, u32 mask)
{
    if (tStateableEntity* stateable = fLogicCast<tStateableEntity>(&entity))
    {
        // Only the low 16 bits are kept: 0x12345 is stored as 0x2345.
        stateable->mStateMask = static_cast<u16>(mask);
    }
    for (u32 i = 0; i < entity.fChildCount(); ++i)
    {
        fSetStateMaskRecursive(*entity.fChild(i), mask);
    }
}

void tStateableEntity::fStateMaskEnableRecursive(tEntity& entity, s32 state)
{
    if (tStateableEntity* stateable = fLogicCast<tStateableEntity>(&entity))
    {
        // The cut state is never negative: -1 arrives as 65535. The call is virtual, so a derived
        // class can react in its own way.
        stateable->fStateMaskEnable(static_cast<s32>(static_cast<u16>(state)));
    }
    for (u32 i = 0; i < entity.fChildCount(); ++i)
    {
        fStateMaskEnableRecursive(*entity.fChild(i), state);
    }
}
} // namespace Ekr
