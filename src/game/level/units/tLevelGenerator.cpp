/*
 * Resolves an entity to its unit and returns that unit's generator face, null if either is absent.
 */
#include "game/level/units/tLevelGenerator.hpp"

#include "game/level/units/tLevelUnit.hpp"

namespace Gav
{
tLevelGenerator* tLevelGenerator::fFromEntity(Ekr::tEntity* entity) noexcept
{
    tLevelUnit* unit = tLevelUnit::fFromEntity(entity);
    return unit != nullptr ? unit->fLevelGenerator() : nullptr;
}
} // namespace Gav
