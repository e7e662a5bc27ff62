/*
 * Tests whether a body's shapes, carried a little way along a direction, would run into a recorded
 * obstacle. The constructor used fixes mKind, and that decides whether fBlocks reads mBox or
 * places mBoxes with the body's current transform.
 */
#include "engine/scene/shapes/tCharacterObstacle.hpp"

#include "engine/physics/bodies/tRigidBody.hpp"
#include "engine/physics/shapes/tCollisionShape.hpp"

#include <algorithm>
#include <cmath>

namespace Ekr
{
// The body must not be null. Its local boxes are copied here, so shapes added to it later are not
// tested.
tCharacterObstacle::tCharacterObstacle(tRigidBody* body) : mKind(cKindBody), mBody(body)
{
    for (const tRefCounterPtr<tCollisionShape>& shape : body->fShapes())
    {
        mBoxes.fPushBack(shape->fLocalBox());
    }
}

tCharacterObstacle::tCharacterObstacle(const Math::tAabbf& box) noexcept : mKind(cKindBox), mBox(box) {}

bool tCharacterObstacle::fBlocks(const tBody& body, const Math::tVec3f& direction) const noexcept
{
    for (const tRefCounterPtr<tCollisionShape>& shape : body.fShapes())
    {
        if (shape->fOwner() == nullptr)
        {
            continue;
        }
        Math::tAabbf box = shape->fWorldBox();
        const f32 dx = box.mMax.x - box.mMin.x;
        const f32 dz = box.mMax.z - box.mMin.z;
        // A box 3 by 4 across has a diagonal of 5, so a unit direction shifts it by 1.25.
        const Math::tVec3f shift = direction * (0.25f * std::sqrt(dx * dx + dz * dz));
        box.mMin += shift;
        box.mMax += shift;
        const Math::tVec3f extent = box.mMax - box.mMin;
        // Extents of 1, 2 and 0.4 lose 0.1 on every side, so boxes that merely touch do not count
        // as blocked.
        const f32 shrink = 0.25f * std::min({std::fabs(extent.x), std::fabs(extent.y), std::fabs(extent.z)});
        box.mMin += Math::tVec3f(shrink);
        box.mMax -= Math::tVec3f(shrink);
        if (mKind == cKindBox)
        {
            if (box.fIntersects(mBox))
            {
                return true;
            }
            continue;
        }
        for (const Math::tAabbf& local : mBoxes)
        {
            if (box.fIntersects(local.fTransform(mBody->fTransform())))
            {
                return true;
            }
        }
    }
    return false;
}
} // namespace Ekr
