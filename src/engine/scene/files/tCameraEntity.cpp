#include "engine/scene/files/tCameraEntity.hpp"

namespace Ekr
{
const tLogicClassToken tCameraEntity::cClassToken{"tCameraEntity"};

tCameraEntity::tCameraEntity(const Math::tMat3f& objectToWorld, f32 fieldOfView) noexcept
    : mFieldOfView(fieldOfView)
{
    fMoveToXForm(objectToWorld);
}

tLogic* tCameraEntity::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tEntity::fQueryDerived(token);
}
} // namespace Ekr
