#pragma once

// The entity a placed model's sub-mesh becomes: a renderable whose render batch comes from its
// geometry file at the level of detail its distance from the eye picks, shown or hidden by its
// state mask (damage states), optionally skinned through a skin palette, answering ray casts
// and triangle queries against the sub-mesh's exact triangles and their kd-tree, and standing
// for a mesh collision shape. Its definition and sub-mesh lie in the scene file that spawned
// it, whose resource the entity holds.

#include "engine/base/memory/tPooledObject.hpp"
#include "engine/gfx/geometry/GeometryFileRecords.hpp"
#include "engine/gfxscene/MeshRecords.hpp"
#include "engine/gfxscene/tPolySoupKdTree.hpp"
#include "engine/gfxscene/tSkinPalette.hpp"
#include "engine/physics/shapes/tTriangleSource.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/scene/render/tMaterial.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"

#include <memory>

namespace Ekr
{
class tCollisionShape;
} // namespace Ekr

namespace Ekr::Gfx
{
class tGeometryBufferVRam;

// Entities come from a pool of their own; a failed allocation gives null (no exception).
class tMeshEntity : public tRenderableEntity,
                    public tTriangleSource,
                    public tPooledObject<tMeshEntity, 2048, 23, true>
{
public:
    static const tLogicClassToken cClassToken;
    static constexpr const char* cPoolName = "tMeshEntity";
    using tPooledObject::operator new;
    using tPooledObject::operator delete;

    // Render flags of the renderable used here.
    enum : u32
    {
        // Full detail whatever the distance.
        cFlagFullDetail = cFlagCreation80,
    };

    // The geometry file may be null (nothing drawn); the material is shared by the entities of
    // one sub-mesh.
    tMeshEntity(const lip::tMeshEntityDef& def, const lip::tSubMesh& subMesh, lip::tGeometryFile* geometry,
                tResource* scene, tMaterial* material);
    ~tMeshEntity() override;

    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    const tProxySpawnData* fProxySpawnData() const override { return &mSpawnData; }
    // Adds the static collision object, when one is wanted, to the scene graph's physics world,
    // then the renderable's spawn.
    void fOnSpawn() override;
    // Takes the collision object out of the physics world and drops it and the skin palette,
    // then the renderable's delete.
    void fOnDelete() override;

    const lip::tMeshEntityDef& fDef() const noexcept { return *mDef; }
    const lip::tSubMesh& fSubMesh() const noexcept { return *mSubMesh; }
    tMaterial* fMaterial() const noexcept { return mMaterial.fGetRawPtr(); }

    // Shows the entity when bit `state` of its mask is set, else hides it.
    void fStateMaskEnable(s32 state) override;
    bool fStateSwitchingEnabled() const noexcept { return mSwitchingEnabled != 0; }
    void fSetStateSwitchingEnabled(bool enabled) noexcept { mSwitchingEnabled = enabled ? 1 : 0; }

    // Picks the level of detail from the distance between the eye and the world box, between
    // the renderable's medium and far distance overrides (the dev defaults where 0), and
    // rebuilds the render batch when it moved by more than the threshold or there is none.
    void fUpdateLod(const Math::tVec3f& eye) override;
    f32 fLastLodDistance() const noexcept { return mLastLodDistance; }
    f32 fLastFade() const noexcept { return mLastFade; }
    // The batch of the index window at `fade` (0 coarsest, 1 finest), on the skinned copy of
    // the vertices when there is one.
    void fUpdateRenderBatch(f32 fade, bool castShadow, bool keep);

    // A skinned mesh maps its bones to the skeleton's (an animated skeleton; any other drops the
    // palette), then the children bind.
    tAnimatable* fBindToSkeleton(tSceneSkeleton* skeleton) override;
    // Binds a skin palette (null drops it).
    void fSetSkinPalette(std::unique_ptr<tSkinPalette> palette);
    tSkinPalette* fSkinPalette() const noexcept { return mSkin.get(); }
    const Math::tMat3f* fSkinningPalette(u32& count) const override;
    // Skins a copy of the vertices on the CPU when the device asks for it, else drops the copy.
    // Vertices skinning cannot read are drawn as they are, and logged once.
    void fUpdateSoftwareSkin() override;
    const tGeometryBufferVRam* fSkinnedVertices() const noexcept { return mSkinned.get(); }

    // The segment (origin and full delta, world space): on a hit the world normal and the
    // fraction are written, the rest of the hit left as it was.
    void fRayCast(const Math::tRayf& ray, tRayCastHit& hit) override;
    // World-space triangles: all of them, those whose boxes meet a world box, or an oriented box.
    void fCollectTriangles(tGrowableArray<Math::tTrianglef>& out) override;
    void fCollectTrianglesInBox(const Math::tAabbf& box, tGrowableArray<Math::tTrianglef>& out) override;
    void fCollectTrianglesInObb(const Math::tObbf& box, tGrowableArray<Math::tTrianglef>& out) override;

    Math::tAabbf fTriangleSourceBox() override { return fWorldSpaceBox(); }
    void fTrianglesInBox(const Math::tAabbf& box, tGrowableArray<Math::tTrianglef>& out) override
    {
        fCollectTrianglesInBox(box, out);
    }
    tThreadSafeRefCounter& fTriangleSourceObject() noexcept override { return *this; }
    // The mesh collision shape over this entity.
    tRefCounterPtr<tCollisionShape> fMakeCollisionShape();
    // Whether the entity makes its static collision object when it spawns.
    void fSetCollisionWanted(bool wanted) noexcept { mCollisionWanted = wanted; }
    tCollisionShape* fCollision() const noexcept { return mCollision.fGetRawPtr(); }

    const tPolySoupKdTree& fKdTree() const noexcept { return mTree; }
    // The triangles' kd-tree under the entity's placement.
    void fDebugDrawKdTree(tDebugDraw& geometry, s32 level) const override;

private:
    const lip::tMeshEntityDef* mDef;
    const lip::tSubMesh* mSubMesh;
    lip::tGeometryFile* mGeometry;
    tRefCounterPtr<tMaterial> mMaterial;
    tProxySpawnData mSpawnData;
    tPolySoupKdTree mTree;
    std::unique_ptr<tSkinPalette> mSkin;
    std::unique_ptr<tGeometryBufferVRam> mSkinned;
    // The file buffer whose vertices could not be skinned.
    const tGeometryBufferVRam* mSkinRefused = nullptr;
    tRefCounterPtr<tRenderBatch> mBatch;
    // Made at spawn, when wanted, and released at delete: it holds the entity in turn.
    tRefCounterPtr<tCollisionShape> mCollision;
    bool mCollisionWanted = false;
    u32 mSwitchingEnabled = 1;
    f32 mLastLodDistance = -1.0f;
    f32 mLastFade = -1.0f;
    bool mLastCastShadow = true;
    bool mLastKeep = true;
};

// Switches a model between damage states and collects the pieces that break off: state meshes
// show or hide by the state, pieces of the states switched to are collected (and, when
// nothing else happened, the state-0 meshes as a fallback).
class tMeshStateSwitch
{
public:
    tMeshStateSwitch(u16 firstState, u16 state, u16 noCollect, u8 allowFallback, u32 skipTagMask,
                     u16 skipLogicEntities) noexcept
        : mFirstState(firstState), mState(state), mNoCollect(noCollect), mAllowFallback(allowFallback),
          mSkipTagMask(skipTagMask), mSkipLogicEntities(skipLogicEntities)
    {
    }

    // Bits first to state - 1 rather than the state's own bit.
    u16 mRangeMode = 0;

    void fApply(tEntity& root);
    const tGrowableArray<tRefCounterPtr<tMeshEntity>>& fCollected() const noexcept { return mCollected; }
    s32 fHighestState() const noexcept { return mHighest; }

private:
    u32 fMask() const noexcept;
    bool fVisit(tEntity& entity, bool fallback);
    void fWalk(tEntity& entity, bool fallback, bool root);

    u16 mFirstState;
    u16 mState;
    u16 mNoCollect;
    u8 mAllowFallback;
    u32 mSkipTagMask;
    u16 mSkipLogicEntities;
    s32 mHighest = -1;
    tGrowableArray<tRefCounterPtr<tMeshEntity>> mCollected;
};

// The highest state bit over the mesh entities below the root (not the root itself): state
// meshes raise `highest`, pieces `highestPiece`; -1 when none.
void fCountMeshStates(tEntity& root, s32& highest, s32& highestPiece);
// Sets state switching on every mesh entity of the tree, root included.
void fSetMeshStateSwitching(tEntity& root, bool enabled);
// The union of the visible mesh entities' boxes of the tree in the root's object space (world
// space for the second); the inverted box when there are none.
Math::tAabbf fCombinedMeshObjectSpaceBox(tEntity& root);
Math::tAabbf fCombinedMeshWorldSpaceBox(tEntity& root);
} // namespace Ekr::Gfx
