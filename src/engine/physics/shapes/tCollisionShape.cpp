#include "engine/physics/shapes/tCollisionShape.hpp"

#include "engine/base/devvars/tDevVar.hpp"

#include <limits>

namespace Ekr
{
namespace
{
tDevVarFloat gCollisionRadius("Physics_Collision_Radius", 0.05f, 0.f, std::numeric_limits<f32>::max(), 3);
f32 gDefaultShapeMargin = gCollisionRadius.fValue();
} // namespace

tCollisionShape::tCollisionShape(u8 kind, f32 margin) noexcept : mMargin(margin), mKind(kind) {}

void tCollisionShape::fTransform(const Math::tMat3f&) noexcept {}

void tCollisionShape::fRefreshBounds() noexcept {}

Math::tAabbf tCollisionShape::fLocalBox() const noexcept
{
    return Math::tAabbf(Math::tVec3f(0.f), Math::tVec3f(0.f));
}

f32* tCollisionShape::fGlobalMargin() noexcept
{
    return &gDefaultShapeMargin;
}
} // namespace Ekr
