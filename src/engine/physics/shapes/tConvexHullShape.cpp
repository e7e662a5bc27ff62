/*
 * Places a set of corners by a local matrix and caches their bounds. The constructor and
 * fTransform both finish with fRefreshBounds, because the cached box depends on that matrix.
 */
#include "engine/physics/shapes/tConvexHullShape.hpp"

#include "engine/math/tObb.hpp"
#include "engine/scene/render/tDebugDraw.hpp"

namespace Ekr
{
tConvexHullShape::tConvexHullShape(tHullVertices vertices, const Math::tMat3f& local) noexcept
    : tCollisionShape(cShapeConvexHull, *fGlobalMargin()), mVertices(vertices), mLocal(local)
{
    fRefreshBounds();
}

void tConvexHullShape::fTransform(const Math::tMat3f& matrix) noexcept
{
    // The new matrix goes on the left, so it acts after the placement so far: an offset of 5
    // scaled by 2 becomes 10.
    mLocal = matrix * mLocal;
    fRefreshBounds();
}

void tConvexHullShape::fRefreshBounds() noexcept
{
    if (mVertices.fCount() == 0)
    {
        // The inverted box of no points would reach across the whole world once transformed.
        const Math::tVec3f origin = mLocal.fTranslation();
        mBox = Math::tAabbf(origin, origin).fInflate(mMargin);
        return;
    }
    mBox = mVertices.fVertexBounds().fInflate(mMargin).fTransform(mLocal);
}

void tConvexHullShape::fDebugDraw() const
{
    tDebugDraw* geometry = tDebugDraw::fInstance();
    if (geometry == nullptr || mVertices.fCount() == 0)
    {
        return;
    }
    // Draws the oriented box around the corners, without the margin, not the hull's faces.
    geometry->fAddShapeRenderable(Math::tObbf(mVertices.fVertexBounds(), fOwnerWorldMatrix() * mLocal),
                                  cDebugColour);
}
} // namespace Ekr
