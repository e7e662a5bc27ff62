#pragma once

// An entity that stands for a simple volume of the level: a box, a sphere or a convex hull (and,
// for collision only, a cylinder or a capsule, which are boxes to every query). It lives in a
// spatial set of its own, answers the geometric queries of spatial entities exactly, and may
// carry a static collision shape on the physics world's own body, a support mapping for convex
// queries and an obstacle in the navigation meshes. A disabled shape entity answers false to
// every query, leaves outputs alone, and keeps its collision shape out of the world.
//
// Placement, spawning, enabling and deletion run on the main thread; the queries only read the
// world-space geometry and the support mapping and may run on the run-list workers. The mappings
// a query makes for its argument live on the query's stack.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/math/tSphere.hpp"
#include "engine/nav/tNavObstacleManager.hpp"
#include "engine/physics/queries/tNewContact.hpp"
#include "engine/physics/shapes/tCollisionShape.hpp"
#include "engine/physics/support/tSupportMapping.hpp"
#include "engine/scene/files/tEntityDef.hpp"
#include "engine/scene/world/tSpatialEntity.hpp"

namespace Ekr
{
class tProximity;
namespace lip
{
struct tShapeEntityDef;
} // namespace lip

enum tShapeType : u32
{
    SHAPE_ENTITY_BOX = 0,
    SHAPE_ENTITY_SPHERE = 1,
    SHAPE_ENTITY_CONVEX_HULL = 2,
    SHAPE_ENTITY_CYLINDER = 3,
    SHAPE_ENTITY_CAPSULE = 4,
};

class tShapeEntity : public tSpatialEntity
{
public:
    static const tLogicClassToken cClassToken;

    ~tShapeEntity() override;

    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    // Makes the collision shape when asked, joins the definition's visibility sets, then the
    // spatial sets.
    void fOnSpawn() override;
    // Lets go of the collision shape (its user object first), then leaves the spatial sets.
    void fOnDelete() override;
    const tProxySpawnData* fProxySpawnData() const override;
    tAnimatable* fBindToSkeleton(tSceneSkeleton* skeleton) override;
    // A state switches the entity on exactly when its bit of the state mask is set.
    void fStateMaskEnable(s32 state) override;
    s32 fSpatialSetIndex() const override { return fShapeSpatialSetIndex(); }

    // The world-box tests of the spatial entity, false while disabled.
    bool fIntersectsSphere(const Math::tSpheref& sphere) const override;
    bool fIntersectsObb(const Math::tObbf& box) const override;
    bool fIntersectsBox(const Math::tAabbf& box) const override;
    bool fIntersectsFrustum(const tFrustumPlanes& planes) const override;

    // Stores the flag and moves the collision shape into or out of the world's own body.
    virtual void fSetEnabled(bool on);
    virtual bool fTestEntity(tSpatialEntity& other) const = 0;
    // Inside the shape and enabled.
    bool fContainsPoint(const Math::tVec3f& point) const override
    {
        return mEnabled && fShapeContainsPoint(point);
    }
    // Inside the shape, enabled or not (a volume that only watches, as an audio zone).
    virtual bool fShapeContainsPoint(const Math::tVec3f& point) const = 0;
    // Ignores the entity's second (usually vertical) axis.
    virtual bool fContainsPoint2D(const Math::tVec3f& point) const = 0;
    virtual Math::tVec3f fClosestPoint(const Math::tVec3f& point) const = 0;
    virtual Math::tVec3f fPointInDirection(const Math::tVec3f& direction) const = 0;
    virtual void fDebugDraw(const Math::tVec4f& colour, bool withAxes) const = 0;

    // The convex contact of the entity (shape A) with the mapping (shape B): the overlap flag,
    // the contact written only when enabled.
    bool fContact(tSupportMapping& mapping, tNewContact& out) const;
    bool fContactWithBox(const Math::tObbf& box, tNewContact& out) const;
    bool fContactWithSphere(const Math::tSpheref& sphere, tNewContact& out) const;

    // Replaces the collision shape with a new one, placed as the enabled flag says.
    void fCreatePhysicsShape();
    // Rewrites the collision shape from the entity and moves its proxy.
    void fUpdatePhysicsShape();
    // The collision shape of the entity's kind taken through m (null for kinds without one);
    // `fUpdateCollisionShape` rewrites one in place by the same rules.
    static tRefCounterPtr<tCollisionShape> fMakeCollisionShape(const tShapeEntity& entity,
                                                               const Math::tMat3f& m);
    static void fUpdateCollisionShape(tCollisionShape& shape, const tShapeEntity& entity,
                                      const Math::tMat3f& m);

    // Bit `index` (modulo 32) of the state mask.
    bool fIsStateBitSet(u32 index) const noexcept;
    // `fSetEnabled` on the entity and every shape entity below it.
    static void fSetEnabledInTree(tEntity& entity, bool on);

    // Adds the entity's box (as an oriented box) or sphere to the proximity's query shapes,
    // taken through `toFrame` from world space into the proximity owner's frame; other kinds
    // add nothing.
    void fAddProximityShape(tProximity& proximity, const Math::tMat3f& toFrame) const;
    u32 fShapeType() const noexcept { return mShapeType; }
    bool fEnabled() const noexcept { return mEnabled; }
    bool fMakesPhysicsShape() const noexcept { return mMakePhysicsShape; }
    // A shape that serves as a trigger volume: ray queries pass through it.
    void fSetTriggerVolume(bool on) noexcept { mTriggerVolume = on; }
    bool fIgnoresRays() const override { return mTriggerVolume; }
    const lip::tShapeEntityDef* fDefinition() const noexcept { return mDef; }
    tCollisionShape* fPhysicsShape() const noexcept { return mPhysicsShape.fGetRawPtr(); }
    tSupportMapping* fSupport() const noexcept { return mSupport.fGetRawPtr(); }
    const u32 (&fObstacle() const noexcept)[tNavObstacleManager::cTierCount] { return mObstacle; }

    // The spatial set of every shape entity, taken once at start-up.
    static s32 fShapeSpatialSetIndex() noexcept;
    // The enum type through which an entity (or its ancestors) asks for a navigation obstacle,
    // and its values for a blocking and a marking obstacle; the game sets them at start-up
    // (type -1, the default, asks for none).
    static void fSetObstacleEnum(s32 type, s32 blockValue, s32 markValue) noexcept;

protected:
    // From a definition: the entity takes the definition's state mask, its bit 0 as the enabled
    // flag, and the placement. `image` is the scene holding the definition, held for its life.
    tShapeEntity(const lip::tShapeEntityDef& def, const Math::tAabbf& objectBox, const Math::tMat3f& matrix,
                 bool makePhysicsShape, tResource* image);
    // Made directly: the cube (-1..1) scaled and moved onto the box, enabled, mask 0xFFFF.
    tShapeEntity(const Math::tAabbf& box, u32 shapeType, bool makePhysicsShape);

    // The world box test of the spatial entity when enabled.
    bool fBaseIntersectsSphere(const Math::tSpheref& sphere) const;
    bool fBaseIntersectsObb(const Math::tObbf& box) const;
    bool fBaseIntersectsBox(const Math::tAabbf& box) const;

    // The obstacle the sphere and the box cut into the navigation meshes, as the entity's enum
    // value asks; removed while disabled.
    void fUpdateObstacle(const tNavObstacleSphere* sphere, const Math::tObbf* box);
    void fRemoveObstacle();

    const lip::tShapeEntityDef* mDef = nullptr;
    u32 mShapeType = SHAPE_ENTITY_BOX;
    bool mEnabled = true;
    bool mMakePhysicsShape = false;
    bool mTriggerVolume = false;
    u32 mObstacle[tNavObstacleManager::cTierCount] = {0, 0, 0};
    tRefCounterPtr<tCollisionShape> mPhysicsShape;
    tSupportMappingPtr mSupport;

private:
    tProxySpawnData mSpawnData;
};
} // namespace Ekr
