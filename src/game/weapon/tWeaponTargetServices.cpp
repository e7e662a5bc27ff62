/*
 * Gives the default aim point of a target: the position of its entity, with no velocity.
 */
#include "game/weapon/tWeaponTargetServices.hpp"

#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tLogic.hpp"

namespace Gav
{
void tWeaponTargetServices::fTargetPoint(Ekr::tLogic& target, Ekr::Math::tVec3f& point,
                                         Ekr::Math::tVec3f& velocity)
{
    // Both outputs are set first, so a target that neither is an entity nor has an owner reads as
    // the origin at rest.
    point = Ekr::Math::tVec3f(0.0f, 0.0f, 0.0f);
    velocity = Ekr::Math::tVec3f(0.0f, 0.0f, 0.0f);
    if (const Ekr::tEntity* entity = Ekr::fLogicCast<Ekr::tEntity>(&target))
    {
        point = entity->fGetPosition();
    }
    else if (const Ekr::tEntity* owner = target.fOwnerEntity())
    {
        point = owner->fGetPosition();
    }
}
} // namespace Gav
