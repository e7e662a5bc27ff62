#pragma once

// The entities a height-field terrain definition spawns: a root placed where the definition
// says, and below it one renderable chunk per render chunk of the grid, each drawn from its own
// vertex buffer of the terrain's geometry file with the index list of its level of detail. A
// chunk answers ray casts, triangle queries and frustum tests through the height field (its
// triangle queries cover its own cells), and gives the physics world a height-field collision
// shape over those cells while it is spawned.

#include "engine/gfx/textures/tTerrainDamageLayer.hpp"
#include "engine/gfxscene/tHeightField.hpp"
#include "engine/physics/shapes/tTriangleSource.hpp"
#include "engine/scene/files/tDefinitionEntity.hpp"
#include "engine/scene/render/tMaterial.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"

namespace Ekr
{
class tCollisionShape;

namespace lip
{
struct tGeometryFile;
} // namespace lip

namespace Gfx
{
class tRenderBatch;

// The root of a spawned terrain; its chunks and ground cover hang below it. It keeps the
// terrain's damage layer, which the chunks' material samples.
class tHeightFieldRootEntity : public tDefinitionEntity
{
public:
    static const tLogicClassToken cClassToken;

    // Placed where the definition places it.
    explicit tHeightFieldRootEntity(const lip::tHeightFieldMeshEntityDef& def);
    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    const lip::tHeightFieldMeshEntityDef& fDefinition() const noexcept { return mDef; }
    void fSetDamageLayer(const tTerrainDamageLayerPtr& layer) { mDamageLayer = layer; }
    const tTerrainDamageLayerPtr& fDamageLayer() const noexcept { return mDamageLayer; }

private:
    const lip::tHeightFieldMeshEntityDef& mDef;
    tTerrainDamageLayerPtr mDamageLayer;
};

class tHeightFieldChunkEntity : public tRenderableEntity, public tTriangleSource
{
public:
    static const tLogicClassToken cClassToken;

    // The fade of the eye's distance to a chunk's world box between `Lod_TerrainHigh` (1) and
    // `Lod_TerrainLow` (0), as the dev variables force it.
    static f32 fLodFade(f32 distance) noexcept;

    // Over a validated definition, which outlives the chunk.
    tHeightFieldChunkEntity(const lip::tHeightFieldMeshEntityDef& def, u32 chunk,
                            lip::tGeometryFile* geometry, tMaterial* material);
    ~tHeightFieldChunkEntity() override;

    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    void fOnSpawn() override;
    void fOnDelete() override;
    void fRayCast(const Math::tRayf& ray, tRayCastHit& hit) override;
    bool fIntersectsFrustum(const tFrustumPlanes& planes) const override;
    void fCollectTriangles(tGrowableArray<Math::tTrianglef>& out) override;
    void fCollectTrianglesInBox(const Math::tAabbf& box, tGrowableArray<Math::tTrianglef>& out) override;
    void fUpdateLod(const Math::tVec3f& eye) override;

    Math::tAabbf fTriangleSourceBox() override { return fWorldSpaceBox(); }
    void fTrianglesInBox(const Math::tAabbf& box, tGrowableArray<Math::tTrianglef>& out) override
    {
        fCollectTrianglesInBox(box, out);
    }
    tThreadSafeRefCounter& fTriangleSourceObject() noexcept override { return *this; }

    // The batch of the chunk's vertex buffer with the index list of the fade's level.
    void fUpdateRenderBatch(f32 fade, bool castShadow, bool keep);

    u32 fChunk() const noexcept { return mChunk; }
    f32 fLastFade() const noexcept { return mLastFade; }
    tCollisionShape* fCollision() const noexcept { return mCollision.fGetRawPtr(); }
    const tHeightField& fField() const noexcept { return mField; }

private:
    const lip::tHeightFieldMeshEntityDef& mDef;
    tHeightField mField;
    u32 mChunk;
    tHeightFieldCells mCells;
    lip::tGeometryFile* mGeometry;
    tRefCounterPtr<tMaterial> mMaterial;
    tRefCounterPtr<tRenderBatch> mBatch;
    tRefCounterPtr<tCollisionShape> mCollision;
    f32 mLastDistance = -1.f;
    f32 mLastFade = -1.f;
};
} // namespace Gfx

// Enters the terrain's classes in the class table; again does nothing. The program's start-up
// calls it.
void fRegisterHeightFieldEntityDef() noexcept;
} // namespace Ekr
