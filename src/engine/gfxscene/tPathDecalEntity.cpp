/*
 * Turns stored path decal definitions into entities that draw their own triangles through a decal
 * material. A static registration ties the spawn function to the definition's record class;
 * spawning then builds the entity and its material, hands the vertices and indices to fSetup, and
 * attaches the entity to its parent last. fSetup checks the indices, reserves buffer ranges,
 * copies the data and sends it to the device once. After that, fUpdateLod only picks a new sort
 * byte from the viewer's distance.
 */
#include "engine/gfxscene/tPathDecalEntity.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/gfx/drawing/tDecalMaterial.hpp"
#include "engine/gfx/drawing/tDefaultAllocators.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/rtti/tClassTable.hpp"
#include "engine/scene/world/tSpawnContext.hpp"

#include <cmath>
#include <mutex>

namespace Ekr
{
namespace
{
tDevVarFloat gDecalNormalDrop("Lod_DecalNormalDrop", 100.0f, -0.1f, 10000.0f, 1);
tDevVarFloat gDecalShadowDrop("Lod_DecalShadowDrop", 100.0f, -0.1f, 10000.0f, 1);
} // namespace

namespace Rtti
{
template <>
const tClassDescriptor& tDescribe<Gfx::tDecalRenderVertex>::fDescriptor()
{
    using T = Gfx::tDecalRenderVertex;
    static constexpr tBaseDescriptor cBases[] = {{}};
    // The empty last entry ends the list. The arrays are static, so they remain valid after this
    // function returns.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mP, "Math::tVec3f"),   EKR_RTTI_MEMBER(T, mN, "Math::tVec3f"),
        EKR_RTTI_MEMBER(T, mTan, "Math::tVec4f"), EKR_RTTI_MEMBER(T, mUv, "Math::tVec2f"),
        EKR_RTTI_MEMBER(T, mColor, "u32"),        {}};
    return fBuildClassDescriptor<T>("tDecalRenderVertex", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tPathDecalEntityDef>::fDescriptor()
{
    using T = lip::tPathDecalEntityDef;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tEntityDef"), {}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mCameraDepthOffset, "f32"),
        EKR_RTTI_MEMBER(T, mAcceptsLights, "b8"),
        EKR_RTTI_MEMBER(T, mDepthBias, "s8"),
        EKR_RTTI_MEMBER(T, mSlopeScaleDepthBias, "s8"),
        EKR_RTTI_MEMBER(T, pad0, "b8"),
        EKR_RTTI_MEMBER(T, mVerts, "tDynamicArray<Gfx::tDecalRenderVertex>"),
        EKR_RTTI_MEMBER(T, mTriIndices, "tDynamicArray<u16>"),
        EKR_RTTI_MEMBER(T, mDiffuseTexture, "tLoadInPlaceResourcePtr*"),
        EKR_RTTI_MEMBER(T, mNormalMap, "tLoadInPlaceResourcePtr*"),
        {}};
    // This class has a fixed id, unlike the vertex above, whose id is assigned at run time; the
    // fixed id is also the one the spawn function is registered under.
    return fBuildClassDescriptor<T>(
        "tPathDecalEntityDef", tClassIdSource::fFixed(FixedId::tPathDecalEntityDef), 1, cBases, cMembers);
}
} // namespace Rtti

namespace
{
// The texture a stored reference names, with filter 0 and address modes 0; nothing for none.
void fSetDecalTexture(Gfx::tTextureReference& texture, const lip::tLoadInPlaceResourcePtr* entry,
                      tResourceDepot* depot)
{
    // A missing entry, a missing depot or path id 0 leaves the texture reference as it was
    // constructed.
    if (entry == nullptr || depot == nullptr || entry->base.fPathId() == 0)
    {
        return;
    }
    texture.fSetFromPath(*depot, tFilePathPtr(tFilePathPtr::fShareId(entry->base.fPathId())));
    texture.fSetSampler(0, 0);
}

// The box of the decal's vertices; the definition's box for a decal without any.
Math::tAabbf fDecalBox(const lip::tPathDecalEntityDef& def) noexcept
{
    // Without this case the loop would add no point and the box would stay inverted.
    if (def.mVerts.fCount() == 0)
    {
        return def.base.mBounds;
    }
    Math::tAabbf box;
    box.fInvalidate();
    for (const Gfx::tDecalRenderVertex& vertex : def.mVerts)
    {
        box.fGrow(vertex.mP);
    }
    return box;
}

void fPathDecalSpawn(const lip::tEntityDef& def, const tSpawnRequest& request)
{
    // Without a parent there is nothing to attach to, so nothing is built.
    if (request.mParent == nullptr)
    {
        return;
    }
    const auto& decalDef = reinterpret_cast<const lip::tPathDecalEntityDef&>(def);
    Gfx::tDefaultAllocators& allocators = Gfx::tDefaultAllocators::fInstance();
    // The depot of the file that holds the definition is preferred, with the default one as the
    // substitute when the request names no resource.
    tResourceDepot* depot =
        request.mResource != nullptr ? request.mResource->fDepot() : allocators.mResourceDepot;
    // This reference keeps the entity alive until it is attached at the end.
    const tRefCounterPtr<Gfx::tPathDecalEntity> entity(new Gfx::tPathDecalEntity(fDecalBox(decalDef)));
    entity->mCameraDepthOffset = decalDef.mCameraDepthOffset;

    const tRefCounterPtr<Gfx::tDecalMaterial> material(new Gfx::tDecalMaterial());
    material->fSetMaterialFileResource(
        allocators.mMaterialFiles[Gfx::tDefaultAllocators::cDecalFile].fGetRawPtr());
    fSetDecalTexture(material->mDiffuseMap, decalDef.mDiffuseTexture.get(), depot);
    fSetDecalTexture(material->mNormalMap, decalDef.mNormalMap.get(), depot);
    material->mAcceptsLights = decalDef.mAcceptsLights != 0 ? 1u : 0u;
    entity->fSetup(decalDef.mTriIndices.fBegin(), decalDef.mTriIndices.fCount(), decalDef.mVerts.fBegin(),
                   decalDef.mVerts.fCount(), material.fGetRawPtr(), allocators.mDecalVerts.fGetRawPtr(),
                   allocators.mIndices.fGetRawPtr());
    entity->fSetDepthBias(decalDef.mDepthBias, decalDef.mSlopeScaleDepthBias);
    entity->fMoveToXForm(def.mObjectToLocal);
    const tSpawnContext none;
    // fCombine needs a context to read, so an empty one is used when the request has none.
    const tSpawnContext combined =
        fCombine(request.mContext != nullptr ? *request.mContext : none, def.mProperties.mCreationFlags);
    def.mProperties.fApplyAndAttach(*entity, *request.mParent, combined);
}

// Defined before the registering object below, because statics in one source file are initialised
// in order of definition.
const tEntityDefOps cPathDecalEntityDefOps = []
{
    tEntityDefOps ops;
    ops.mSpawn = &fPathDecalSpawn;
    return ops;
}();

struct tPathDecalDefRegister
{
    tPathDecalDefRegister() noexcept { fRegisterPathDecalEntityDef(); }
} const cPathDecalDefRegister;
} // namespace

void fRegisterPathDecalEntityDef() noexcept
{
    Rtti::fRegisterRecordClass(Rtti::FixedId::tPathDecalEntityDef,
                               fEntityDefRecordClass<lip::tPathDecalEntityDef>(&cPathDecalEntityDefOps));
}

namespace Gfx
{
const tLogicClassToken tPathDecalEntity::cClassToken{"tPathDecalEntity"};

tPathDecalEntity::tPathDecalEntity(const Math::tAabbf& objectSpaceBox) noexcept
    : tRenderableEntity(nullptr, objectSpaceBox)
{
    // The geometry keeps a pointer to mDecalState, which is why fSetDepthBias only has to change
    // the two values.
    mDecalGeometry.fSetRenderStateOverride(&mDecalState);
    // Its sort byte follows the viewer: every view asks it for its level of detail.
    fSetFlags(cFlagPartition40, true);
}

tLogic* tPathDecalEntity::fQueryDerived(const tLogicClassToken& token)
{
    // Classes are told apart by the token's address, not by its name.
    return &token == &cClassToken ? this : tRenderableEntity::fQueryDerived(token);
}

u32 tPathDecalEntity::fSortByteAt(f32 distance) noexcept
{
    // With both limits at 100, a distance of 40 gives 2 and 150 gives 4, while exactly 100 still
    // counts as near and gives 2. With a shadow limit of 200 and a normal limit of 50, a distance
    // of 100 gives 2 + 4 = 6.
    return (distance <= gDecalShadowDrop.mValue ? 2u : 0u) + (distance > gDecalNormalDrop.mValue ? 4u : 0u);
}

void tPathDecalEntity::fUpdateLod(const Math::tVec3f& eye)
{
    if (mDecalGeometry.fBatch() == nullptr)
    {
        return;
    }
    const Math::tAabbf& box = fWorldSpaceBox();
    // An eye inside the box is its own closest point, so the distance is 0.
    const f32 distance = (box.fClosestPoint(eye) - eye).fLength();
    mDecalGeometry.fSetSortByte(fSortByteAt(distance));
    fSetRenderBatch(mDecalGeometry.fBatch());
}

bool tPathDecalEntity::fSetup(const u16* indices, u32 indexCount, const tDecalRenderVertex* vertices,
                              u32 vertexCount, tMaterial* material,
                              tGeometryBufferVRamAllocator* vertexAllocator,
                              tIndexBufferVRamAllocator* indexAllocator)
{
    // The entity lets go of its batch before the geometry behind it is reset.
    fSetRenderBatch(nullptr);
    mDecalGeometry.fResetDeviceObjects(vertexAllocator, indexAllocator);
    mDecalMaterial = material;
    mDecalGeometry.fRefreshBatch(material);
    fSetRenderBatch(mDecalGeometry.fBatch());
    // A file's indices are checked before they reach the device: each must name a vertex, in
    // whole triangles.
    bool sound = indexCount % 3 == 0 && vertexCount <= 65536;
    for (u32 i = 0; sound && i < indexCount; ++i)
    {
        // With 4 vertices, index 3 passes and index 4 fails; the loop stops at the first bad one.
        sound = indices[i] < vertexCount;
    }
    // An allocator of another vertex size would take the copy past its range.
    if (sound && vertexAllocator != nullptr && vertexAllocator->fNumVerts() != 0 &&
        vertexAllocator->fStride() != sizeof(tDecalRenderVertex))
    {
        sound = false;
    }
    if (!sound || !mDecalGeometry.fAllocateGeometry(material, vertexCount, indexCount, indexCount / 3))
    {
        // Gives back whatever was reserved, so a refused decal holds no buffer ranges.
        mDecalGeometry.fReleaseRanges();
        fSetRenderBatch(nullptr);
        return false;
    }
    mDecalGeometry.fCopyVertices(vertices, vertexCount);
    mDecalGeometry.fCopyIndices(indices, indexCount);
    // Written once: the frame walk sends no recorded range until uploads are switched on, so
    // the decal's vertices and indices go to the device now.
    mDecalGeometry.fSendPendingWrites();
    fSetRenderBatch(mDecalGeometry.fBatch());
    return true;
}

void tPathDecalEntity::fSetDepthBias(s8 depthBias, s8 slopeScaleBias) noexcept
{
    mDecalState.mDepthBias = depthBias;
    mDecalState.mSlopeScaleBias = slopeScaleBias;
}
} // namespace Gfx
} // namespace Ekr
