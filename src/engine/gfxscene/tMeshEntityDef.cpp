// The mesh-entity definition: its records' descriptors, the checks a sub-mesh passes before it
// spawns, the native materials its sub-meshes share, and the spawn of one mesh entity per
// sub-mesh.

#include "engine/base/debug/Log.hpp"
#include "engine/gfx/drawing/StoredMaterials.hpp"
#include "engine/gfx/geometry/tGeometryFile.hpp"
#include "engine/gfx/materials/MaterialRecords.hpp"
#include "engine/gfxscene/GeometryBatch.hpp"
#include "engine/gfxscene/MeshRecords.hpp"
#include "engine/gfxscene/tMeshEntity.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/lip/tLoadInPlaceResourceType.hpp"
#include "engine/scene/files/tSceneGraphFile.hpp"

#include <mutex>
#include <unordered_map>

namespace Ekr
{
namespace
{
// The native material of each stored one, shared by every entity of its sub-meshes; made at
// the first spawn, dropped when the scene file releases its device objects.
struct tMaterialCache
{
    // Held both while a material is looked up or made and while a scene drops its own, so spawning
    // and releasing can run on different threads.
    std::mutex mLock;
    // Keyed by the record's address, not its content: two equal records get two materials. An
    // entry has to be erased before its record's memory is reused, or a new record at the same
    // address would find the old material.
    std::unordered_map<const lip::tMaterial*, tRefCounterPtr<Gfx::tMaterial>> mMaterials;
};

tMaterialCache& fMaterialCache()
{
    // Allocated once and never deleted, so no destructor runs at exit and static objects torn down
    // late can still reach the cache.
    static auto* cache = new tMaterialCache();
    return *cache;
}

Gfx::tMaterial* fSharedMaterial(const lip::tMaterial* record, tResourceDepot* depot)
{
    // Returning before the lookup keeps the null key out of the map; the entity is then built with
    // a null material.
    if (record == nullptr)
    {
        return nullptr;
    }
    tMaterialCache& cache = fMaterialCache();
    // The lock covers the making too, so two threads spawning the same record cannot both build a
    // material.
    std::lock_guard<std::mutex> lock(cache.mLock);
    // Indexing inserts an empty pointer on first use. If the making gives null, that empty entry
    // stays and the next spawn tries again. The depot matters only when the material is made;
    // later calls get the same one whatever depot they pass.
    tRefCounterPtr<Gfx::tMaterial>& material = cache.mMaterials[record];
    if (!material)
    {
        material = Gfx::fMakeMaterial(*record, depot);
    }
    return material.fGetRawPtr();
}

// A sub-mesh whose soup, tree, buffer indices and indices all fit its geometry file.
bool fSubMeshFits(const lip::tSubMesh& subMesh, const lip::tGeometryFile* geometry)
{
    const Gfx::tPolySoup soup{subMesh.mVertices.fBegin(), subMesh.mVertices.fCount(),
                              subMesh.mTriangles.fBegin(), subMesh.mTriangles.fCount()};
    // The order matters: the tree is checked against the triangle count only once the soup itself
    // has passed.
    if (!soup.fIsValid() || !Gfx::tPolySoupKdTree::fValidate(subMesh.mPolySoupKDTree, soup.mTriangleCount))
    {
        return false;
    }
    // Without a geometry file there are no buffers to check against. The sub-mesh still passes,
    // since its triangles and tree can serve ray casts and collision with nothing drawn.
    if (geometry == nullptr)
    {
        return true;
    }
    return Gfx::fGeometryGroupFits(*geometry, subMesh.mGeometryBufferIndex);
}

// The geometry file of the mesh, through the scene file's resource table.
lip::tGeometryFile* fGeometryOf(const lip::tMesh& mesh, tResource* scene)
{
    return Gfx::fSceneGeometryFile(mesh.mGeometryFile.get(), scene);
}

void fMeshSpawn(const lip::tEntityDef& def, const tSpawnRequest& request)
{
    // The cast relies on this function being reached through the operations table registered for
    // this definition class alone.
    const auto& meshDef = reinterpret_cast<const lip::tMeshEntityDef&>(def);
    const lip::tMesh* mesh = meshDef.mMesh.get();
    if (request.mParent == nullptr || mesh == nullptr)
    {
        return;
    }
    lip::tGeometryFile* geometry = fGeometryOf(*mesh, request.mResource);
    tResourceDepot* depot = request.mResource != nullptr ? request.mResource->fDepot() : nullptr;
    const tSpawnContext none;
    // A request without a context is combined as if it carried a default one, so the definition's
    // own creation flags still count. The collision test below reads the combined flags, not those
    // of either side alone.
    const tSpawnContext combined =
        fCombine(request.mContext != nullptr ? *request.mContext : none, def.mProperties.mCreationFlags);
    // Create flag 0x2 asks for static collision and 0x4 refuses it; only state-0 meshes collide.
    const bool collision = (combined.mCreateFlags & 0x2) != 0 && (combined.mCreateFlags & 0x4) == 0 &&
                           (meshDef.mStateMask & 1) != 0;
    for (const lip::tSubMesh& subMesh : mesh->mSubMeshes)
    {
        // Checked for each sub-mesh on its own: one that fails is logged and skipped, and the rest
        // of the mesh still spawns.
        if (!fSubMeshFits(subMesh, geometry))
        {
            fLogPrint(LOG_GROUP_GRAPHICS,
                      "a sub-mesh of %s does not fit its triangles or geometry file: skipped",
                      request.mResource != nullptr ? request.mResource->fGetPath().fCStr() : "a scene");
            continue;
        }
        tRefCounterPtr<Gfx::tMeshEntity> entity(new Gfx::tMeshEntity(
            meshDef, subMesh, geometry, request.mResource, fSharedMaterial(subMesh.mMaterial.get(), depot)));
        // The entity pool gives null when it cannot allocate; only this sub-mesh is lost and the
        // loop goes on.
        if (!entity)
        {
            continue;
        }
        // Set before the attach, so the wish is in place by the time the spawn hook reads it. For
        // example, create flags 0x2 with state mask 0x5 ask for collision, while flags 0x6, or
        // flags 0x2 with mask 0x4, do not.
        entity->fSetCollisionWanted(collision);
        def.mProperties.fApplyAndAttach(*entity, *request.mParent, combined);
        // A marked entity gets its batch when a view first gathers it.
        fPrepareRenderable(def, *entity);
    }
}

// The level passed in is used as the batch's fade, 0 for the coarsest and 1 for the finest. An
// entity of another kind fails the cast and is left alone.
void fMeshRefreshRenderBatch(const lip::tEntityDef&, tEntity& entity, f32 lod, bool castShadow, bool keep)
{
    if (auto* mesh = fLogicCast<Gfx::tMeshEntity>(&entity))
    {
        mesh->fUpdateRenderBatch(lod, castShadow, keep);
    }
}

// Answers for the class as a whole: the definition is not looked at, so one with a null mesh also
// gives true.
bool fMeshHasGeometry(const lip::tEntityDef&)
{
    return true;
}

// The device input layouts come with the geometry file's buffers; the shared materials go with
// the scene's device objects.
void fMeshReleaseDeviceResources(lip::tEntityDef& def)
{
    const lip::tMesh* mesh = reinterpret_cast<const lip::tMeshEntityDef&>(def).mMesh.get();
    if (mesh == nullptr)
    {
        return;
    }
    tMaterialCache& cache = fMaterialCache();
    std::lock_guard<std::mutex> lock(cache.mLock);
    for (const lip::tSubMesh& subMesh : mesh->mSubMeshes)
    {
        // Drops only the cache's reference; living entities keep their material through their own.
        // Sub-meshes sharing a record erase it once and then find nothing, as does a null
        // material. A spawn after this makes a new material.
        cache.mMaterials.erase(subMesh.mMaterial.get());
    }
}

// Operations not set here keep the defaults of the table's type.
const tEntityDefOps cMeshEntityDefOps = []
{
    tEntityDefOps ops;
    ops.mReleaseDeviceResources = &fMeshReleaseDeviceResources;
    ops.mSpawn = &fMeshSpawn;
    ops.mRefreshRenderBatch = &fMeshRefreshRenderBatch;
    ops.mHasGeometry = &fMeshHasGeometry;
    return ops;
}();

// Its constructor registers the class during static initialisation. It stands below the table
// because objects in one source file are initialised in order, so the table is filled by then.
struct tMeshDefRegister
{
    tMeshDefRegister() noexcept { fRegisterMeshEntityDef(); }
} const cMeshDefRegister;
} // namespace

void fRegisterMeshEntityDef() noexcept
{
    // The function can be called from elsewhere besides the static object above; the flag makes
    // repeated or simultaneous calls register once.
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       Gfx::fRegisterGeometryFileClasses();
                       Gfx::fRegisterMaterialRecordClasses();
                       Rtti::fRegisterRecordClass(
                           Rtti::FixedId::tMeshEntityDef,
                           fEntityDefRecordClass<lip::tMeshEntityDef>(&cMeshEntityDefOps));
                   });
}

// Compares the exact class id before casting, so a definition of any other class gives null.
const lip::tMeshEntityDef* fAsMeshEntityDef(const lip::tEntityDef& def) noexcept
{
    return def.mClassId == Rtti::FixedId::tMeshEntityDef ? reinterpret_cast<const lip::tMeshEntityDef*>(&def)
                                                         : nullptr;
}

namespace Rtti
{
template <>
const tClassDescriptor& tDescribe<lip::tSkinInfluence>::fDescriptor()
{
    using T = lip::tSkinInfluence;
    // An empty entry closes each base and member list; a list holding nothing else means no bases.
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mName, "tLoadInPlaceStringPtr*"), {}};
    return fBuildClassDescriptor<T>("tSkin::tInfluence", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tSkin>::fDescriptor()
{
    using T = lip::tSkin;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mInfluences, "tInfluenceList"), {}};
    return fBuildClassDescriptor<T>("tSkin", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tSubMesh>::fDescriptor()
{
    using T = lip::tSubMesh;
    static constexpr tBaseDescriptor cBases[] = {{}};
    // The type strings are written by hand beside the members, so changing a member's type means
    // changing its string too.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mBounds, "Math::tAabbf"),
        EKR_RTTI_MEMBER(T, mVertices, "tPolySoupVertexList"),
        EKR_RTTI_MEMBER(T, mTriangles, "tPolySoupTriangleList"),
        EKR_RTTI_MEMBER(T, mPolySoupKDTree, "tPolySoupKDTree"),
        EKR_RTTI_MEMBER(T, mGeometryBufferIndex, "u32"),
        EKR_RTTI_MEMBER(T, mIndexBufferIndex, "u32"),
        EKR_RTTI_MEMBER(T, mMaterial, "Gfx::tMaterial*"),
        EKR_RTTI_MEMBER(T, mVertexFormat, "Gfx::tVertexFormatVRam*"),
        {}};
    return fBuildClassDescriptor<T>("tSubMesh", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tMesh>::fDescriptor()
{
    using T = lip::tMesh;
    static constexpr tBaseDescriptor cBases[] = {{}};
    // The skin belongs to the mesh, not to a sub-mesh, so one influence list serves them all.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mBounds, "Math::tAabbf"),
        EKR_RTTI_MEMBER(T, mGeometryFile, "tLoadInPlaceResourcePtr*"),
        EKR_RTTI_MEMBER(T, mSubMeshes, "tSubMeshArray"),
        EKR_RTTI_MEMBER(T, mSkin, "tSkin*"),
        {}};
    return fBuildClassDescriptor<T>("tMesh", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tMeshEntityDef>::fDescriptor()
{
    using T = lip::tMeshEntityDef;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tEntityDef"), {}};
    // The padding byte is listed like a real member: 2 bytes of mask, 1 of type and 1 of padding
    // make 4, which leaves the float after them on a 4-byte step.
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mMesh, "tMesh*"),
                                                     EKR_RTTI_MEMBER(T, mStateMask, "u16"),
                                                     EKR_RTTI_MEMBER(T, mStateType, "tEnum<tStateType,u8>"),
                                                     EKR_RTTI_MEMBER(T, pad0, "u8"),
                                                     EKR_RTTI_MEMBER(T, mSortOffset, "f32"),
                                                     {}};
    // Uses the same fixed id as the registration and the checked cast above; the other records
    // here take theirs at run time.
    return fBuildClassDescriptor<T>("tMeshEntityDef", tClassIdSource::fFixed(FixedId::tMeshEntityDef), 1,
                                    cBases, cMembers);
}
} // namespace Rtti
} // namespace Ekr
