/*
 * Copies the owner's quad vertices into a vertex range, generates the matching triangle indices
 * and publishes the batch that draws them. The order for a caller is count, vertices, then
 * fRebuildGeometry, since nothing written reaches the buffers before that call. A restored device
 * repeats just the rebuild, from the vertices kept on the processor. A rebuild that is refused
 * clears the render batch, so the entity draws nothing instead of an outdated list.
 */
#include "engine/gfxscene/tQuadListEntity.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <algorithm>
#include <atomic>

namespace Ekr::Gfx
{
namespace
{
std::atomic<u32> gQuadListGameTags{0};
} // namespace

const tLogicClassToken tQuadListEntity::cClassToken{"tQuadListEntity"};

void tQuadListEntity::fSetQuadListGameTags(u32 mask) noexcept
{
    // Relaxed order is enough, as the mask stands alone and no other data is published with it.
    gQuadListGameTags.store(mask, std::memory_order_relaxed);
}

tLogic* tQuadListEntity::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tRenderableEntity::fQueryDerived(token);
}

void tQuadListEntity::fOnSpawn()
{
    tRenderableEntity::fOnSpawn();
    // The mask is read at spawn, so changing it later does not touch lists that are already
    // spawned.
    fAddGameTagsRecursive(gQuadListGameTags.load(std::memory_order_relaxed));
}

s32 tQuadListEntity::fSpatialSetIndex() const
{
    return tSceneGraph::fRenderedSet(1);
}

void tQuadListEntity::fSetup(tDevice* device, const tTextureReference& texture, tResource* materialFile,
                             tGeometryBufferVRamAllocator* vertices, tIndexBufferVRamAllocator* indices)
{
    fSetRenderBatch(nullptr);
    mGeometry.fResetDeviceObjects(vertices, indices);
    fSetMaterial(texture, materialFile);
    fSetDevice(device);
    fRebuildGeometry();
}

void tQuadListEntity::fSetMaterial(const tTextureReference& texture, tResource* materialFile)
{
    if (!mMaterial)
    {
        mMaterial = new tMaterial();
        mMaterial->mFlags |= 0x2;
    }
    mMaterial->fSetMaterialFileResource(materialFile);
    mMaterial->mTexture = texture;
    // Has to follow the assignment, which brings the address modes of the caller's reference with
    // it; a clamped texture ends up wrapped here.
    mMaterial->mTexture.fSetSampler(0, cAddressModeWrap);
    mGeometry.fRefreshBatch(mMaterial.fGetRawPtr());
    fSetRenderBatch(mGeometry.fBatch());
}

void tQuadListEntity::fSetMaterial(tMaterial* material)
{
    mMaterial = material;
    mGeometry.fRefreshBatch(mMaterial.fGetRawPtr());
    fSetRenderBatch(mGeometry.fBatch());
}

void tQuadListEntity::fSetQuadCount(u32 count)
{
    // The count also sizes the vertex array, so set it before writing through fVertex: two quads
    // make indices 0 to 7 valid.
    mQuadCount = count;
    mVertices.fSetCount(4 * count);
}

void tQuadListEntity::fSetSingleQuad(const Math::tVec3f& a, const Math::tVec3f& b)
{
    static constexpr f32 cCorners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    fSetQuadCount(1);
    // Starts inside out, so the first corner replaces both limits.
    Math::tAabbf box(Math::tVec3f(1e10f, 1e10f, 1e10f), Math::tVec3f(-1e10f, -1e10f, -1e10f));
    for (u32 i = 0; i < 4; ++i)
    {
        const f32 r = cCorners[i][0];
        const f32 s = cCorners[i][1];
        // With a = (2, 0, 0) and b = (0, 0, 3), corner 2 lies at (1, 0, 1.5). Adding 0.5 to its
        // factors turns them into texture coordinates (1, 1).
        const Math::tVec3f position = a * r + b * s;
        tVertex& vertex = mVertices[i];
        vertex.mX = position.x;
        vertex.mY = position.y;
        vertex.mZ = position.z;
        vertex.mColour = 0xFFFFFFFF;
        vertex.mU = r + 0.5f;
        vertex.mV = s + 0.5f;
        box.mMin = Math::tVec3f(std::min(box.mMin.x, position.x), std::min(box.mMin.y, position.y),
                                std::min(box.mMin.z, position.z));
        box.mMax = Math::tVec3f(std::max(box.mMax.x, position.x), std::max(box.mMax.y, position.y),
                                std::max(box.mMax.z, position.z));
    }
    fSetObjectSpaceBox(box);
}

void tQuadListEntity::fRebuildGeometry()
{
    const u32 quads = mQuadCount;
    if (quads > cMaxQuads)
    {
        // Indices past 65,535 would wrap onto the first quads.
        fLogRaw(0, "Warning: quad list of %u quads exceeds %u and is not drawn\n", quads, cMaxQuads);
        fSetRenderBatch(nullptr);
        return;
    }
    const tGeometryBufferVRamAllocator* const vertices = mGeometry.fVertexSlice().mAllocator.fGetRawPtr();
    // A missing allocator, or one without vertices yet, has no stride worth comparing and is left
    // to the allocation below.
    if (vertices != nullptr && vertices->fNumVerts() != 0 && vertices->fStride() != sizeof(tVertex))
    {
        // Copying would read past the quads' vertices.
        fLogRaw(0, "Warning: quad list vertex allocator stride %u is not %u\n", vertices->fStride(),
                static_cast<u32>(sizeof(tVertex)));
        fSetRenderBatch(nullptr);
        return;
    }
    if (!mGeometry.fAllocateGeometry(mMaterial.fGetRawPtr(), 4 * quads, 6 * quads, 2 * quads))
    {
        fSetRenderBatch(nullptr);
        return;
    }
    mGeometry.fCopyVertices(mVertices.fBegin(), 4 * quads);
    tGrowableArray<u16> indices;
    indices.fSetCount(6 * quads);
    for (u32 q = 0; q < quads; ++q)
    {
        // Quad 1 starts at 4 and gives 4, 7, 5 and 5, 7, 6, two triangles of the same winding
        // along the edge 5 to 7. The last allowed quad starts at 65,532, so adding 3 just reaches
        // the u16 limit.
        const u16 c = static_cast<u16>(4 * q);
        u16* out = &indices[6 * q];
        out[0] = c;
        out[1] = static_cast<u16>(c + 3);
        out[2] = static_cast<u16>(c + 1);
        out[3] = static_cast<u16>(c + 1);
        out[4] = static_cast<u16>(c + 3);
        out[5] = static_cast<u16>(c + 2);
    }
    mGeometry.fCopyIndices(indices.fBegin(), indices.fCount());
    // Set after both copies, so the entity gets its batch once the contents are in place.
    fSetRenderBatch(mGeometry.fBatch());
}
} // namespace Ekr::Gfx
