#include "game/level/tLevelUnit.hpp"

#include "engine/scene/world/tEntity.hpp"

namespace Gav
{
using namespace Ekr;

const tLogicClassToken tLevelUnit::cClassToken{"tLevelUnit"};

tLogic* tLevelUnit::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tLogic::fQueryDerived(token);
}

tLevelUnit* tLevelUnit::fFromEntity(tEntity* entity) noexcept
{
    if (entity == nullptr)
    {
        return nullptr;
    }
    if (tLevelUnit* unit = fLogicCast<tLevelUnit>(entity->fLogic()))
    {
        return unit;
    }
    for (u32 i = 0; i < entity->fExtraLogicCount(); ++i)
    {
        if (tLevelUnit* unit = fLogicCast<tLevelUnit>(entity->fExtraLogic(i)))
        {
            return unit;
        }
    }
    return nullptr;
}
} // namespace Gav
