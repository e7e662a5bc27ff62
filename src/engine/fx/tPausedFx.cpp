/*
 * Fills the group's list by walking the owner's tree at spawn, and stops the listed systems at
 * deletion before the base class does its own clean-up.
 */
#include "engine/fx/tPausedFx.hpp"

#include "engine/scene/world/tEntity.hpp"

namespace Ekr::Effects
{
const tLogicClassToken tPausedFx::cClassToken{"Effects::tPausedFx"};

tLogic* tPausedFx::fQueryDerived(const tLogicClassToken& token)
{
    // Tokens match by address, so a copy of this one would fall through to the base class.
    return &token == &cClassToken ? this : tLogic::fQueryDerived(token);
}

void tPausedFx::fOnSpawn()
{
    if (tEntity* owner = fOwnerEntity())
    {
        tFxSystemCollector(mSystems).fVisitTree(*owner);
    }
}

void tPausedFx::fOnDelete()
{
    mSystems.fStopAll();
    tLogic::fOnDelete();
}
} // namespace Ekr::Effects
