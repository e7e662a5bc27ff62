/*
 * Turns a terrain definition into entities and keeps the drawing, queries and collision of its
 * chunks tied to it. A spawn request is checked first, then yields a root, one entity per render
 * chunk and one cloud per ground-cover layer; the chunks share one material and the root's damage
 * layer. Queries carry their input into the field's own space, ask the height field and carry the
 * answer back to the world. As the eye moves, its distance becomes a fade, and the fade picks the
 * index window put into the chunk's batch. The registration at the end ties the spawn and refresh
 * functions to the definition's class.
 */
#include "engine/gfxscene/tHeightFieldChunkEntity.hpp"
#include "engine/gfxscene/LodDevVars.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/device/tGeometryBufferVRam.hpp"
#include "engine/gfx/device/tIndexBufferVRam.hpp"
#include "engine/gfx/drawing/MaterialKinds.hpp"
#include "engine/gfx/drawing/StoredMaterials.hpp"
#include "engine/gfx/geometry/tGeometryFile.hpp"
#include "engine/gfxscene/GeometryBatch.hpp"
#include "engine/gfxscene/tGroundCoverCloud.hpp"
#include "engine/physics/bodies/tBody.hpp"
#include "engine/physics/bodies/tPhysicsSpace.hpp"
#include "engine/physics/shapes/tTriangleSourceShape.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/lip/tLoadInPlaceResourceType.hpp"
#include "engine/rtti/tClassTable.hpp"
#include "engine/scene/files/tSceneGraphFile.hpp"
#include "engine/scene/render/tRenderBatch.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tSpawnContext.hpp"

#include <algorithm>
#include <limits>
#include <mutex>
#include <new>

namespace Ekr
{
namespace
{
// Distance from which the fade stays at 0; it is the far end of the range, so it is meant to be
// the larger of the two.
tDevVarFloat gLodTerrainLow("Lod_TerrainLow", 500.0f, 0.0f, std::numeric_limits<f32>::max(), 1);
tDevVarFloat gLodTerrainHigh("Lod_TerrainHigh", 75.0f, 0.0f, std::numeric_limits<f32>::max(), 1);
tDevVarFloat gLodTerrainShadowDrop("Lod_TerrainShadowDrop", 500.0f, 0.0f, std::numeric_limits<f32>::max(), 1);
tDevVarFloat gLodTerrainNormalDrop("Lod_TerrainNormalDrop", 100.0f, 0.0f, std::numeric_limits<f32>::max(), 1);
// 0 leaves the distance in charge; 1, 2 and 3 pin the fade to 0, 0.5 and 1. While it is not 0,
// fUpdateLod refreshes the batch on every call, so forcing a level shows even when the eye stands
// still.
u32 gLodForceTerrainValue = 0;
tDevVarU32Ref gLodForceTerrain("Lod_ForceTerrain", &gLodForceTerrainValue, 0, 3, 0);

// Goes corner by corner in the same order, so the triangle keeps its winding unless the matrix
// mirrors.
Math::tTrianglef fTransformed(const Math::tMat3f& m, const Math::tTrianglef& t) noexcept
{
    return Math::tTrianglef(m.fXformPoint(t.mA), m.fXformPoint(t.mB), m.fXformPoint(t.mC));
}
} // namespace

namespace Gfx
{
const tLogicClassToken tHeightFieldRootEntity::cClassToken{"tHeightFieldRootEntity"};

tHeightFieldRootEntity::tHeightFieldRootEntity(const lip::tHeightFieldMeshEntityDef& def)
    : tDefinitionEntity(def.base.base.mProperties, def.base.base.mObjectToLocal), mDef(def)
{
}

tLogic* tHeightFieldRootEntity::fQueryDerived(const tLogicClassToken& token)
{
    // Tokens are told apart by address, not by name, so each class needs its one static token; an
    // unknown one is passed up to the base class.
    return &token == &cClassToken ? this : tDefinitionEntity::fQueryDerived(token);
}

const tLogicClassToken tHeightFieldChunkEntity::cClassToken{"tHeightFieldChunkEntity"};

// Clamps the distance to the range, then falls linearly from 1 to 0. With the defaults 75 and 500,
// a distance of 287.5 gives 1 - 212.5 / 425 = 0.5.
f32 tHeightFieldChunkEntity::fLodFade(f32 distance) noexcept
{
    const f32 low = gLodTerrainLow.mValue;
    const f32 high = gLodTerrainHigh.mValue;
    const f32 d = std::max(std::min(distance, low), high);
    // Both ends can be set at run time: equal or swapped ones would divide by zero or turn the
    // slope round, so they give 1 instead.
    f32 fade = low > high ? 1.f - (d - high) / (low - high) : 1.f;
    switch (gLodForceTerrain.fValue())
    {
        case 1:
            fade = 0.f;
            break;
        case 2:
            fade = 0.5f;
            break;
        case 3:
            fade = 1.f;
            break;
        default:
            break;
    }
    return fade;
}

// `chunk` must be below the definition's chunk count, since the base class already takes its
// bounds from that entry. Chunks are numbered along x first: with 4 chunks a row of 64 x 64 quads,
// chunk 5 is column 1, row 1 and owns cells 64 to 127 both ways.
tHeightFieldChunkEntity::tHeightFieldChunkEntity(const lip::tHeightFieldMeshEntityDef& def, u32 chunk,
                                                 lip::tGeometryFile* geometry, tMaterial* material)
    : tRenderableEntity(nullptr, def.mChunks[chunk].mBounds), mDef(def), mField(def.base), mChunk(chunk),
      mGeometry(geometry), mMaterial(material)
{
    const lip::tHeightFieldRez& rez = def.base.mRez;
    // Keeps the modulo and the division below from dividing by zero.
    const u32 chunksX = std::max(rez.mNumChunksX, 1u);
    const u32 x = chunk % chunksX;
    const u32 z = chunk / chunksX;
    mCells.mX0 = x * rez.mChunkQuadResX;
    mCells.mX1 = mCells.mX0 + rez.mChunkQuadResX;
    mCells.mZ0 = z * rez.mChunkQuadResZ;
    mCells.mZ1 = mCells.mZ0 + rez.mChunkQuadResZ;
}

tHeightFieldChunkEntity::~tHeightFieldChunkEntity() = default;

tLogic* tHeightFieldChunkEntity::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tRenderableEntity::fQueryDerived(token);
}

// Adds the collision shape to the static world body of the physics space. Without a scene graph, a
// physics space or a body the chunk still spawns, just without collision; a shape that already
// exists is not added twice.
void tHeightFieldChunkEntity::fOnSpawn()
{
    if (!mCollision)
    {
        tSceneGraph* sceneGraph = fSceneGraph();
        auto* space =
            sceneGraph != nullptr ? dynamic_cast<tPhysicsSpace*>(sceneGraph->fPhysicsWorld()) : nullptr;
        tStaticBody* body = space != nullptr ? space->fWorldBody() : nullptr;
        if (body != nullptr)
        {
            // A failed allocation gives null here instead of throwing, and the next check then
            // skips the physics part.
            mCollision = tRefCounterPtr<tCollisionShape>(new (std::nothrow) tHeightFieldShape(*this));
        }
        if (mCollision)
        {
            // Set before the shape joins the body, so a shape found in the physics world already
            // leads back to its chunk.
            mCollision->fSetUserObject(this);
            body->fAddShape(mCollision.fGetRawPtr());
        }
    }
    tRenderableEntity::fOnSpawn();
}

// Undoes fOnSpawn in reverse: the shape leaves its body first, and only then loses its pointer to
// the chunk and the chunk's reference.
void tHeightFieldChunkEntity::fOnDelete()
{
    if (mCollision)
    {
        tBody::fRemoveFromOwner(mCollision.fGetRawPtr());
        mCollision->fSetUserObject(nullptr);
        mCollision.fRelease();
    }
    tRenderableEntity::fOnDelete();
}

// The extent is transformed without being normalised, so a fraction along the object-space ray is
// the same fraction along the world ray and compares directly with the caller's. The cast covers
// the whole field, not just this chunk's cells.
void tHeightFieldChunkEntity::fRayCast(const Math::tRayf& ray, tRayCastHit& hit)
{
    const Math::tMat3f toObject = fWorldToObject();
    tHeightField::tRayHit found;
    // `hit` carries the nearest hit so far: one that is as far or farther leaves it untouched, so
    // several chunks can be asked in turn with the same record.
    if (!mField.fRayCast(toObject.fXformPoint(ray.mOrigin), toObject.fXformVector(ray.mExtent), found) ||
        found.mT >= hit.mFraction)
    {
        return;
    }
    hit.mFraction = found.mT;
    const Math::tVec3f normal = fGetMatrix().fXformVector(found.mNormal);
    const f32 length = normal.fLength();
    // The matrix may scale, so the length is taken out again; a normal that collapsed to zero
    // becomes straight up rather than a division by zero.
    hit.mNormal = length > 0.f ? normal / length : Math::tVec3f(0.f, 1.f, 0.f);
}

bool tHeightFieldChunkEntity::fIntersectsFrustum(const tFrustumPlanes& planes) const
{
    // A world plane n.p + d over p = R q + t is (R^T n).q + (n.t + d) in object space.
    const Math::tMat3f& m = fGetMatrix();
    std::array<Math::tPlanef, 6> local;
    for (u32 i = 0; i < 6; ++i)
    {
        const Math::tVec3f n(planes[i].a, planes[i].b, planes[i].c);
        // For a chunk moved by 10 along x, the world plane (1, 0, 0, -12), inside where x <= 12,
        // becomes (1, 0, 0, -2), inside where x <= 2.
        local[i] = Math::tPlanef(m.fXAxis().fDot(n), m.fYAxis().fDot(n), m.fZAxis().fDot(n),
                                 n.fDot(m.fTranslation()) + planes[i].d);
    }
    return mField.fFrustumTest(local);
}

// Appends the chunk's own triangles in world space; what `out` already holds stays.
void tHeightFieldChunkEntity::fCollectTriangles(tGrowableArray<Math::tTrianglef>& out)
{
    tGrowableArray<Math::tTrianglef> local;
    mField.fAllTriangles(local, mCells);
    const Math::tMat3f& m = fGetMatrix();
    for (u32 i = 0; i < local.fCount(); ++i)
    {
        out.fPushBack(fTransformed(m, local[i]));
    }
}

// Also serves the collision shape, through fTrianglesInBox. Under a turned terrain the
// axis-aligned box in object space has to be larger to cover the same volume, so triangles
// slightly outside the asked box can come back.
void tHeightFieldChunkEntity::fCollectTrianglesInBox(const Math::tAabbf& box,
                                                     tGrowableArray<Math::tTrianglef>& out)
{
    const Math::tAabbf local = box.fTransform(fWorldToObject());
    tGrowableArray<Math::tTrianglef> found;
    mField.fTrianglesInBox(local, found, mCells);
    const Math::tMat3f& m = fGetMatrix();
    for (u32 i = 0; i < found.fCount(); ++i)
    {
        out.fPushBack(fTransformed(m, found[i]));
    }
}

void tHeightFieldChunkEntity::fUpdateLod(const Math::tVec3f& eye)
{
    // Clamped before it is compared, so movement wholly outside the range counts as none: with the
    // defaults, going from 600 to 900 stays at 500.
    const f32 d =
        std::max(std::min(fWorldSpaceBox().fDistance(eye), gLodTerrainLow.mValue), gLodTerrainHigh.mValue);
    const f32 threshold = LodDevVars::gDistanceChangedThresh.mValue;
    // A dead band round the last distance used, which keeps small eye movements from rebuilding
    // the batch. With a threshold of 5 and a last distance of 100, only a value below 95 or above
    // 105 counts as moved.
    const bool moved = mLastDistance < d - threshold || mLastDistance > d + threshold;
    if (!moved && gLodForceTerrain.fValue() == 0 && fRenderBatch() != nullptr)
    {
        return;
    }
    mLastDistance = d;
    const f32 fade = fLodFade(d);
    fUpdateRenderBatch(fade, fade <= gLodTerrainShadowDrop.mValue, fade <= gLodTerrainNormalDrop.mValue);
}

void tHeightFieldChunkEntity::fUpdateRenderBatch(f32 fade, bool, bool)
{
    // Recorded before the geometry check, so fLastFade answers for a chunk that draws nothing too.
    mLastFade = fade;
    if (mGeometry == nullptr)
    {
        return;
    }
    lip::tIndexWindow window{};
    // The chunk's number is also its group in the geometry file, which fFittingGeometry has
    // checked for every chunk; the call fills `window` with the part of the index buffer to draw.
    const tIndexBufferVRam* indices = fIndexBufferForLod(*mGeometry, mChunk, fade, window);
    const tGeometryBufferVRam* vertices = fVertexBuffer(*mGeometry, mChunk);
    fSetGeometryBatch(*this, mBatch, vertices, indices, window, mMaterial.fGetRawPtr());
}
} // namespace Gfx

namespace
{
// The terrain's geometry file when it has a vertex buffer and an index group fitting it for every
// chunk; null (no drawing) otherwise.
lip::tGeometryFile* fFittingGeometry(const lip::tHeightFieldMeshEntityDef& def, tResource* scene)
{
    lip::tGeometryFile* geometry = Gfx::fSceneGeometryFile(def.mGeometryFile.get(), scene);
    for (u32 chunk = 0; geometry != nullptr && chunk < def.mChunks.fCount(); ++chunk)
    {
        // One unfit group turns the whole file down and ends the loop, so a terrain is never drawn
        // with some chunks lacking.
        geometry = Gfx::fGeometryGroupFits(*geometry, chunk) ? geometry : nullptr;
    }
    return geometry;
}

// Checks everything that can refuse the terrain before creating any entity, so a refusal leaves
// the parent as it was.
void fHeightFieldSpawn(const lip::tEntityDef& def, const tSpawnRequest& request)
{
    const auto& terrain = reinterpret_cast<const lip::tHeightFieldMeshEntityDef&>(def);
    if (request.mParent == nullptr)
    {
        return;
    }
    const lip::tHeightFieldRez& rez = terrain.base.mRez;
    // The product is taken in 64 bits, because 65536 x 65536 chunks would wrap to 0 in 32 and
    // match an empty list. The counts must agree: the loop below runs over the list, while each
    // chunk works out its cells from the resolution.
    if (!Gfx::tHeightField::fValidate(terrain.base) ||
        static_cast<u64>(rez.mNumChunksX) * rez.mNumChunksZ != terrain.mChunks.fCount())
    {
        fLogPrint(LOG_GROUP_GRAPHICS, "the height field of %s does not fit its sizes: not spawned",
                  request.mResource != nullptr ? request.mResource->fGetPath().fCStr() : "a scene");
        return;
    }
    tResourceDepot* depot = request.mResource != nullptr ? request.mResource->fDepot() : nullptr;
    lip::tGeometryFile* geometry = fFittingGeometry(terrain, request.mResource);
    const lip::tHeightFieldMaterial* stored = terrain.mMaterial.get();
    const tRefCounterPtr<Gfx::tMaterial> material =
        stored != nullptr ? Gfx::fMakeMaterial(*reinterpret_cast<const lip::tMaterial*>(stored), depot)
                          : tRefCounterPtr<Gfx::tMaterial>();
    const tSpawnContext none;
    const tSpawnContext combined =
        fCombine(request.mContext != nullptr ? *request.mContext : none, def.mProperties.mCreationFlags);
    const tRefCounterPtr<Gfx::tHeightFieldRootEntity> root(new Gfx::tHeightFieldRootEntity(terrain));
    // The damage layer over the terrain's lengths (checked finite and positive above), its
    // texture on the device when there is one; the material samples it.
    const Gfx::tTerrainDamageLayerPtr damage(new Gfx::tTerrainDamageLayer(
        Math::tVec2f(1.f / rez.mWorldSpaceLengthX, 1.f / rez.mWorldSpaceLengthZ), def.mLocalToObject));
    if (const tRefCounterPtr<tDevice>& device = tDevice::fInstance())
    {
        damage->fCreateTexture(*device);
    }
    // Only this kind of material has a slot for the damage texture. The chunks share the one
    // material, so setting it once serves them all.
    if (auto* heightField = dynamic_cast<Gfx::tHeightFieldMaterial*>(material.fGetRawPtr()))
    {
        heightField->mDamageTexture = damage;
    }
    root->fSetDamageLayer(damage);
    for (u32 chunk = 0; chunk < terrain.mChunks.fCount(); ++chunk)
    {
        const tRefCounterPtr<Gfx::tHeightFieldChunkEntity> entity(
            new Gfx::tHeightFieldChunkEntity(terrain, chunk, geometry, material.fGetRawPtr()));
        fPrepareRenderable(def, *entity);
        def.mProperties.fApplyTo(*entity, combined);
        root->fAddChild(entity.fGetRawPtr());
        // Where the root is (a new entity's parent-relative matrix is the identity already, so
        // setting it would not move the chunk off the origin).
        entity->fMoveToXForm(root->fGetMatrix());
    }
    // The root joins the parent only now, with its chunks already below it and in place.
    def.mProperties.fApplyAndAttach(*root, *request.mParent, combined);
    for (const lip::tGroundCoverCloudDef& cover : terrain.mGroundCoverDefs)
    {
        const tRefCounterPtr<Gfx::tGroundCoverCloud> cloud(new Gfx::tGroundCoverCloud(cover));
        Gfx::tTextureReference colorMap;
        Gfx::fSetStoredTexture(colorMap, cover.mColorMap, depot);
        cloud->fSetColorMap(colorMap);
        def.mProperties.fApplyTo(*cloud, combined);
        cloud->fReparentDeferred(root.fGetRawPtr());
    }
}

bool fHeightFieldHasGeometry(const lip::tEntityDef&)
{
    return true;
}

void fHeightFieldRefreshRenderBatch(const lip::tEntityDef&, tEntity& entity, f32 lod, bool castShadow,
                                    bool keep)
{
    // The terrain's root and its clouds fail this cast and are left alone.
    if (auto* chunk = fLogicCast<Gfx::tHeightFieldChunkEntity>(&entity))
    {
        chunk->fUpdateRenderBatch(lod, castShadow, keep);
    }
}

const tEntityDefOps cHeightFieldEntityDefOps = []
{
    tEntityDefOps ops;
    ops.mSpawn = &fHeightFieldSpawn;
    ops.mRefreshRenderBatch = &fHeightFieldRefreshRenderBatch;
    ops.mHasGeometry = &fHeightFieldHasGeometry;
    return ops;
}();

struct tHeightFieldDefRegister
{
    // Registers while the program's static objects are built; the explicit call at start-up then
    // finds the work done.
    tHeightFieldDefRegister() noexcept { fRegisterHeightFieldEntityDef(); }
} const cHeightFieldDefRegister;
} // namespace

void fRegisterHeightFieldEntityDef() noexcept
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       Gfx::fRegisterGeometryFileClasses();
                       Gfx::fRegisterMaterialRecordClasses();
                       // The bare mesh record gets no operations, so only the entity definition
                       // below can be spawned.
                       Rtti::fRegisterRecordClass(Rtti::FixedId::tHeightFieldMesh,
                                                  fEntityDefRecordClass<lip::tHeightFieldMesh>(nullptr));
                       Rtti::fRegisterRecordClass(
                           Rtti::FixedId::tHeightFieldMeshEntityDef,
                           fEntityDefRecordClass<lip::tHeightFieldMeshEntityDef>(&cHeightFieldEntityDefOps));
                   });
}
} // namespace Ekr
