#pragma once

// A shape entity whose volume is the cube (-1..1) under its object-to-world matrix, kept as a
// world-space oriented box with unit axes and the scale in its half extents. Cylinder and
// capsule definitions make box entities too: only their collision shapes differ.

#include "engine/base/memory/tPooledObject.hpp"
#include "engine/math/tObb.hpp"
#include "engine/scene/shapes/tShapeEntity.hpp"

namespace Ekr
{
class tBoxEntity : public tShapeEntity, public tPooledObject<tBoxEntity, 512, 12, true>
{
public:
    static constexpr const char* cPoolName = "tBoxEntity";
    static const tLogicClassToken cClassToken;

    tBoxEntity(const lip::tShapeEntityDef& def, const Math::tAabbf& objectBox, const Math::tMat3f& matrix,
               bool makePhysicsShape, tResource* image = nullptr);
    // Made by game code: shape type 0 over the box.
    tBoxEntity(const Math::tAabbf& box, bool makePhysicsShape);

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

    const Math::tObbf& fBox() const noexcept { return mBox; }

    // The separating-axis test of two oriented boxes, after a bounding-radius rejection.
    static bool fObbsOverlap(const Math::tObbf& a, f32 radiusA, const Math::tObbf& b, f32 radiusB) noexcept;
    // The sphere against an oriented box: it holds both extreme corners, or its centre lies
    // within the radius of the box.
    static bool fSphereOverlapsObb(const Math::tSpheref& sphere, const Math::tObbf& box) noexcept;

private:
    void fComputeGeometry();

    Math::tObbf mBox;
};
} // namespace Ekr
