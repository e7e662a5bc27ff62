#pragma once

// A shape entity whose volume is a sphere: its centre is the translation of the object-to-world
// matrix and its radius the longest of the matrix's three columns.

#include "engine/base/memory/tPooledObject.hpp"
#include "engine/scene/shapes/tShapeEntity.hpp"

namespace Ekr
{
class tSphereEntity : public tShapeEntity, public tPooledObject<tSphereEntity, 128, 2, true>
{
public:
    static constexpr const char* cPoolName = "tSphereEntity";
    static const tLogicClassToken cClassToken;

    tSphereEntity(const lip::tShapeEntityDef& def, const Math::tAabbf& objectBox, const Math::tMat3f& matrix,
                  bool makePhysicsShape, tResource* image = nullptr);
    // Made by game code: shape type 1 over the sphere's box.
    tSphereEntity(const Math::tSpheref& sphere, bool makePhysicsShape);

    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    void fOnMoved(bool recomputeRelative) override;
    void fCollectTriangles(tGrowableArray<Math::tTrianglef>& out) override;
    void fRayCast(const Math::tRayf& ray, tRayCastHit& hit) override;
    bool fIntersectsSphere(const Math::tSpheref& sphere) const override;
    bool fIntersectsObb(const Math::tObbf& box) const override;
    bool fIntersectsBox(const Math::tAabbf& box) const override;
    bool fIntersectsFrustum(const tFrustumPlanes& planes) const override;
    void fSetEnabled(bool on) override;
    bool fTestEntity(tSpatialEntity& other) const override;
    bool fShapeContainsPoint(const Math::tVec3f& point) const override;
    bool fContainsPoint2D(const Math::tVec3f& point) const override;
    Math::tVec3f fClosestPoint(const Math::tVec3f& point) const override;
    Math::tVec3f fPointInDirection(const Math::tVec3f& direction) const override;
    void fDebugDraw(const Math::tVec4f& colour, bool withAxes) const override;

    const Math::tSpheref& fSphere() const noexcept { return mSphere; }

private:
    void fComputeGeometry();

    Math::tSpheref mSphere;
};
} // namespace Ekr
