#include "game/objects/tVehicleLogic.hpp"

#include "engine/scene/world/tEntity.hpp"

namespace Gav
{
using namespace Ekr;

const tLogicClassToken tVehicleLogic::cClassToken{"tVehicleLogic"};
const tLogicClassToken tVehiclePassengerLogic::cClassToken{"tVehiclePassengerLogic"};

tLogic* tVehicleLogic::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tUnitLogic::fQueryDerived(token);
}

tVehicleLogic* tVehicleLogic::fFromEntity(tEntity* entity) noexcept
{
    return static_cast<tVehicleLogic*>(fLogicCast<tVehicleLogic>(tUnitLogic::fFromEntity(entity)));
}

tVehicleLogic* tVehicleLogic::fFromEntityOrAncestor(tEntity* entity) noexcept
{
    for (; entity != nullptr; entity = entity->fParent())
    {
        if (tVehicleLogic* vehicle = fFromEntity(entity))
        {
            return vehicle;
        }
    }
    return nullptr;
}

tLogic* tVehiclePassengerLogic::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tUnitLogic::fQueryDerived(token);
}

tVehiclePassengerLogic* tVehiclePassengerLogic::fFromEntity(tEntity* entity) noexcept
{
    return static_cast<tVehiclePassengerLogic*>(
        fLogicCast<tVehiclePassengerLogic>(tUnitLogic::fFromEntity(entity)));
}
} // namespace Gav
