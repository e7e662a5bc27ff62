/*
 * Takes geometry from a scene's resource table to a drawable batch. One function finds the file,
 * one checks a buffer against its index lists, and one describes buffers and window as a batch and
 * hands it to an entity. They keep no state of their own: the caller owns the reference to the
 * current batch and passes it in again on each update.
 */
#include "engine/gfxscene/GeometryBatch.hpp"

#include "engine/gfx/device/tGeometryBufferVRam.hpp"
#include "engine/gfx/device/tIndexBufferVRam.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/lip/tLoadInPlaceResourceType.hpp"
#include "engine/scene/render/tMaterial.hpp"
#include "engine/scene/render/tRenderBatch.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"

namespace Ekr::Gfx
{
lip::tGeometryFile* fSceneGeometryFile(const lip::tLoadInPlaceResourcePtr* entry, tResource* scene)
{
    const auto* file = scene != nullptr
                           ? scene->fFileAs<lip::tLoadInPlaceFileBase>(Rtti::FixedId::tSceneGraphFile)
                           : nullptr;
    tResource* resource = entry != nullptr && file != nullptr ? fSubResource(*file, *entry) : nullptr;
    return resource != nullptr ? resource->fFileAs<lip::tGeometryFile>(Rtti::FixedId::tGeometryFile)
                               : nullptr;
}

bool fGeometryGroupFits(const lip::tGeometryFile& geometry, u32 index) noexcept
{
    // Both arrays are indexed below, so the index must lie within each.
    if (index >= geometry.mGeometryPointers.fCount() || index >= geometry.mIndexGroups.fCount())
    {
        return false;
    }
    const u32 vertices = geometry.mGeometryPointers[index].mVRamBuffer.mNumVerts;
    const lip::tIndexLodGroup& group = geometry.mIndexGroups[index];
    for (u32 level = 0; level < group.mLods.fCount(); ++level)
    {
        const u32 list = group.mPointerStart + level;
        // The largest index must stay below the vertex count: with 4 vertices, 3 fits and 4 fails.
        // A group without levels passes.
        if (list >= geometry.mIndexListPointers.fCount() ||
            geometry.mIndexListPointers[list].mVRamBuffer.mFormat.mMaxValue >= vertices)
        {
            return false;
        }
    }
    return true;
}

void fSetGeometryBatch(tRenderableEntity& entity, tRefCounterPtr<tRenderBatch>& held,
                       const tGeometryBufferVRam* vertices, const tIndexBufferVRam* indices,
                       const lip::tIndexWindow& window, tMaterial* material)
{
    if (indices == nullptr || vertices == nullptr)
    {
        // The entity lets go of the batch before the caller's reference is dropped.
        entity.fSetRenderBatch(nullptr);
        held.fRelease();
        return;
    }
    tRenderBatchDesc desc;
    desc.mState = material != nullptr ? &material->mRenderState : nullptr;
    desc.mMaterial = material;
    desc.mVertexFormat = &vertices->fFormat();
    desc.mVertexBuffer = vertices;
    desc.mIndexBuffer = indices;
    desc.mFirstIndex = window.mFirstIndex;
    desc.mVertexCount = vertices->fNumVerts();
    desc.fSetFirstVertexAndSort(0, 0);
    desc.fSetPrimitives(window.mNumFaces, indices->fFormat().mPrimitiveType);
    // An equal description returns without touching the entity, so this relies on the entity still
    // having the held batch. Code that sets the entity's batch elsewhere must release or replace
    // the held one too.
    if (held && held->fDesc() == desc)
    {
        return;
    }
    // Stored in the caller's reference first, so the batch is owned when its raw pointer goes to
    // the entity.
    held = tRenderBatch::fFindOrCreate(desc);
    entity.fSetRenderBatch(held.fGetRawPtr());
}
} // namespace Ekr::Gfx
