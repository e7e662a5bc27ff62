#pragma once

// An entity with a bounding box that takes part in its scene graph's spatial sets while spawned,
// so that box, sphere and ray searches find it, and that tests itself against query shapes.
// Renderables and every drawable derive from it.

#include "engine/math/tAabb.hpp"
#include "engine/math/tObb.hpp"
#include "engine/math/tPlane.hpp"
#include "engine/math/tRay.hpp"
#include "engine/math/tSphere.hpp"
#include "engine/math/tTriangle.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/scene/spatial/tSpatialObject.hpp"
#include "engine/scene/world/tStateableEntity.hpp"

#include <array>

namespace Ekr
{
class tDebugDraw;
namespace Gfx
{
class tSceneLight;
} // namespace Gfx

// What a ray test fills in: the surface normal and the fraction along the segment of the hit.
struct tRayCastHit
{
    Math::tVec3f mNormal{0.0f, 1.0f, 0.0f};
    f32 mFraction = 1e10f;
};

using tFrustumPlanes = std::array<Math::tPlanef, 6>;

class tSpatialEntity : public tStateableEntity
{
public:
    static const tLogicClassToken cClassToken;

    tSpatialEntity() noexcept;
    tSpatialEntity(const Math::tAabbf& objectSpaceBox, u16 stateMask) noexcept;
    ~tSpatialEntity() override;

    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    void fOnSpawn() override;
    void fOnDelete() override;
    void fOnMoved(bool recomputeRelative) override;

    // The scene graph's spatial set this entity belongs to; -1 for none.
    virtual s32 fSpatialSetIndex() const { return 0; }
    virtual void fSetGroupHidden(bool) {}
    virtual bool fIsGroupHidden() const { return false; }
    // Entities that ray picking must pass through (triggers, helpers) answer true.
    virtual bool fIgnoresRays() const { return false; }
    // The two bits the renderer's bounding-sphere list files a rendered entity under.
    virtual u32 fRenderPartitionCategory() const { return 0; }
    // The entity's own ray test; the base leaves the hit as the caller set it.
    virtual void fRayCast(const Math::tRayf& ray, tRayCastHit& hit);
    virtual bool fIntersectsSphere(const Math::tSpheref& sphere) const;
    virtual bool fIntersectsObb(const Math::tObbf& box) const;
    virtual bool fIntersectsBox(const Math::tAabbf& box) const;
    // Planes with normals pointing out of the volume.
    virtual bool fIntersectsFrustum(const tFrustumPlanes& planes) const;
    // Appends the entity's world-space triangles that lie in the box; geometry-holding entities
    // answer, the base has none. Called from worker threads: reads only the entity's geometry.
    virtual void fCollectTrianglesInObb(const Math::tObbf& box, tGrowableArray<Math::tTrianglef>& out);
    // The light the entity is, for the views that gather the scene's lights; null for others.
    virtual Gfx::tSceneLight* fSceneLight() { return nullptr; }
    // Draws the entity's own search tree of its geometry, under its placement, down to
    // `level` (meshes draw their triangles' kd-tree); the base has none.
    virtual void fDebugDrawKdTree(tDebugDraw& geometry, s32 level) const
    {
        (void)geometry;
        (void)level;
    }
    // Whether the entity's volume holds the point; the base tests its world box.
    virtual bool fContainsPoint(const Math::tVec3f& point) const { return mWorldSpaceBox.fContains(point); }

    void fSetObjectSpaceBox(const Math::tAabbf& box);
    void fSetWorldSpaceBox(const Math::tAabbf& box);
    tFrustumPlanes fFrustumToObjectSpace(const tFrustumPlanes& planes) const;
    void fAddToSpatialSets();
    void fRemoveFromSpatialSets();

    const Math::tAabbf& fObjectSpaceBox() const noexcept { return mObjectSpaceBox; }
    const Math::tAabbf& fWorldSpaceBox() const noexcept { return mWorldSpaceBox; }
    bool fWantsSpatialSets() const noexcept { return mWantsSpatialSets; }
    tSpatialObject& fSpatialObject() noexcept { return mSpatialObject; }
    const tSpatialObject& fSpatialObject() const noexcept { return mSpatialObject; }

private:
    void fUpdateSpatialObject();

    Math::tAabbf mObjectSpaceBox;
    Math::tAabbf mWorldSpaceBox;
    bool mWantsSpatialSets = true;
    tSpatialObject mSpatialObject;
};
} // namespace Ekr
