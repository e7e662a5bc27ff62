/*
 * Packs three kinds of shape into one oriented-box record with a kind tag, and derives the world
 * form whenever a search or a drawing needs it. The factories fill the record; fQuery then picks
 * the conversion by kind and passes the result to the matching search of the proximity, which does
 * the finding. Nothing here changes a stored shape after it is built, so one shape can be queried
 * again with a new transform each time.
 */
#include "engine/scene/proximity/tProximityShape.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/render/tDebugDraw.hpp"
#include "engine/scene/proximity/tProximity.hpp"

#include <algorithm>

namespace Ekr
{
namespace
{
// Read only by fQuery; a direct call to fDebugRender draws with the switch off too.
tDevVarBool gRenderProximities("Debug_Proximity_Render", false);
} // namespace

tProximityShape tProximityShape::fFromAabb(const Math::tAabbf& box) noexcept
{
    tProximityShape shape;
    shape.mKind = cProximityShapeAabb;
    shape.mBox.mCenter = box.fComputeCenter();
    // Half the diagonal gives half extents: corners (0, 0, 0) and (4, 2, 6) become centre (2, 1,
    // 3) and extents (2, 1, 3).
    shape.mBox.mExtents = box.fComputeDiagonal() * 0.5f;
    return shape;
}

tProximityShape tProximityShape::fFromObb(const Math::tObbf& obb) noexcept
{
    tProximityShape shape;
    shape.mKind = cProximityShapeObb;
    shape.mBox = obb;
    return shape;
}

tProximityShape tProximityShape::fFromSphere(const Math::tSpheref& sphere) noexcept
{
    tProximityShape shape;
    shape.mKind = cProximityShapeSphere;
    shape.mBox.mCenter = sphere.mCenter;
    // The radius fills all three extents: fWorldSphere reads it back from x, and the size test
    // works on spheres unchanged.
    shape.mBox.mExtents = Math::tVec3f(sphere.mRadius, sphere.mRadius, sphere.mRadius);
    return shape;
}

Math::tAabbf tProximityShape::fWorldAabb(const Math::tMat3f& transform) const noexcept
{
    const Math::tVec3f center = transform.fXformPoint(mBox.mCenter);
    return Math::tAabbf(center - mBox.mExtents, center + mBox.mExtents);
}

Math::tObbf tProximityShape::fTransformObb(const Math::tObbf& obb, const Math::tMat3f& transform) noexcept
{
    Math::tObbf world = obb;
    world.mCenter = transform.fXformPoint(obb.mCenter);
    for (int i = 0; i < 3; ++i)
    {
        // Scaling the axis by its extent first lets the length of the result carry the new half
        // extent. Axis (1, 0, 0) with extent 2 under a scale of 2 gives (4, 0, 0): extent 4, axis
        // (1, 0, 0) again.
        const Math::tVec3f v = transform.fXformVector(obb.mAxes[i] * obb.mExtents[i]);
        const f32 length = v.fLength();
        world.mExtents[i] = length;
        // Skips the division for a flat side, which would otherwise divide by zero; users of the
        // result can't assume unit axes.
        world.mAxes[i] = Math::fAbs(length) <= 1e-6f ? v : v / length;
    }
    return world;
}

Math::tObbf tProximityShape::fWorldObb(const Math::tMat3f& transform) const noexcept
{
    return fTransformObb(mBox, transform);
}

Math::tSpheref tProximityShape::fWorldSphere(const Math::tMat3f& transform) const noexcept
{
    return Math::tSpheref(transform.fXformPoint(mBox.mCenter), mBox.mExtents.x);
}

bool tProximityShape::fIsTooSmallToSearch() const noexcept
{
    // The largest extent decides, so a flat box such as (2, 1, 0) is still searched. The stored
    // extents are measured, before any scale of the owner.
    const f32 largest = std::max({mBox.mExtents.x, mBox.mExtents.y, mBox.mExtents.z});
    return Math::fAbs(largest) <= 1e-5f;
}

void tProximityShape::fQuery(const tSceneGraph& sceneGraph, const tEntity* owner,
                             const Math::tMat3f& transform, tProximity& proximity) const
{
    // Returning here also skips the debug drawing below.
    if (fIsTooSmallToSearch())
    {
        return;
    }
    switch (mKind)
    {
        case cProximityShapeAabb:
            proximity.fQueryAabb(fWorldAabb(transform), sceneGraph, owner);
            break;
        case cProximityShapeObb:
            proximity.fQueryObb(fWorldObb(transform), sceneGraph, owner);
            break;
        case cProximityShapeSphere:
            proximity.fQuerySphere(fWorldSphere(transform), sceneGraph, owner);
            break;
        default:
            break;
    }
    if (gRenderProximities)
    {
        fDebugRender(sceneGraph, transform, proximity);
    }
}

void tProximityShape::fDebugRender(const tSceneGraph&, const Math::tMat3f& transform,
                                   const tProximity& proximity) const
{
    // The switch alone is not enough to draw: a drawing instance must be set as well.
    tDebugDraw* geometry = tDebugDraw::fInstance();
    if (geometry == nullptr)
    {
        return;
    }
    switch (mKind)
    {
        case cProximityShapeAabb:
            geometry->fAddBox(fWorldAabb(transform), proximity.fDebugColor());
            break;
        case cProximityShapeObb:
            geometry->fAddShapeRenderable(fWorldObb(transform), proximity.fDebugColor());
            break;
        case cProximityShapeSphere:
            geometry->fAddSphere(fWorldSphere(transform), proximity.fDebugColor());
            break;
        default:
            break;
    }
}
} // namespace Ekr
