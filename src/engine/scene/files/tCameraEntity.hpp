#pragma once

// A camera placed in a level: an entity whose placement is the view (eye at its translation,
// looking along its Z axis, up its Y axis) with a vertical field of view. Scripted and level
// cameras blend onto it.

#include "engine/math/tMatrix3.hpp"
#include "engine/scene/world/tEntity.hpp"

namespace Ekr
{
class tCameraEntity : public tEntity
{
public:
    static const tLogicClassToken cClassToken;

    // The field of view is vertical, in radians.
    tCameraEntity(const Math::tMat3f& objectToWorld, f32 fieldOfView) noexcept;

    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    f32 fFieldOfView() const noexcept { return mFieldOfView; }

private:
    f32 mFieldOfView;
};
} // namespace Ekr
