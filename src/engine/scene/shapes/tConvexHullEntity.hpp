#pragma once

// A shape entity whose volume is its definition's convex hull under the object-to-world matrix.
// Its queries run the convex distance query and ray cast against the hull's corners. A
// definition without a hull, or with one without corners, makes an entity that answers false
// to every query and carries no collision shape.

#include "engine/base/memory/tPooledObject.hpp"
#include "engine/scene/shapes/tShapeEntity.hpp"

namespace Ekr
{
class tConvexHullEntity : public tShapeEntity, public tPooledObject<tConvexHullEntity, 128, 1, true>
{
public:
    static constexpr const char* cPoolName = "tConvexHullEntity";
    static const tLogicClassToken cClassToken;

    tConvexHullEntity(const lip::tShapeEntityDef& def, const Math::tAabbf& objectBox,
                      const Math::tMat3f& matrix, bool makePhysicsShape, tResource* image = nullptr);

    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    void fOnMoved(bool recomputeRelative) override;
    void fCollectTriangles(tGrowableArray<Math::tTrianglef>& out) override;
    void fRayCast(const Math::tRayf& ray, tRayCastHit& hit) override;
    bool fIntersectsSphere(const Math::tSpheref& sphere) const override;
    bool fIntersectsObb(const Math::tObbf& box) const override;
    bool fIntersectsBox(const Math::tAabbf& box) const override;
    bool fIntersectsFrustum(const tFrustumPlanes& planes) const override;
    bool fTestEntity(tSpatialEntity& other) const override;
    bool fShapeContainsPoint(const Math::tVec3f& point) const override;
    // Not supported: always false.
    bool fContainsPoint2D(const Math::tVec3f& point) const override;
    // Not supported: the origin.
    Math::tVec3f fClosestPoint(const Math::tVec3f& point) const override;
    Math::tVec3f fPointInDirection(const Math::tVec3f& direction) const override;
    void fDebugDraw(const Math::tVec4f& colour, bool withAxes) const override;

    // Whether the definition has a hull with corners.
    bool fHasHull() const noexcept;

private:
    // The distance query of the hull (shape A) against the mapping.
    bool fOverlaps(tSupportMapping& mapping) const;
};
} // namespace Ekr
