/*
 * Manages a vertex range, an index range and the batch that describes them. The allocate methods
 * resize a slice through the allocator it is bound to, and a failure gives up both ranges, so the
 * geometry is not left with half of what it needs. The copy methods then fill the ranges, clamped
 * to their size. Batches are not edited in place: a change goes through fBuildRenderBatch, which
 * describes the current slices afresh. An allocator has to be bound with fResetDeviceObjects
 * before an allocation can succeed.
 */
#include "engine/gfx/allocators/tDynamicGeometry.hpp"

#include <algorithm>
#include <cstring>

namespace Ekr::Gfx
{
tDynamicGeometry::~tDynamicGeometry()
{
    fReleaseRanges();
}

void tDynamicGeometry::fReleaseRanges()
{
    // An empty slice holds nothing to give back; freeing it would also let go of the allocator
    // it was bound to before it ever took a range.
    tGeometryBufferVRamAllocator* const vertices = mVertexSlice.mAllocator.fGetRawPtr();
    if (vertices != nullptr && mVertexSlice.mCount != 0)
    {
        vertices->fFreeSlice(mVertexSlice);
    }
    tIndexBufferVRamAllocator* const indices = mIndexSlice.mAllocator.fGetRawPtr();
    if (indices != nullptr && mIndexSlice.mCount != 0)
    {
        indices->fFreeSlice(mIndexSlice);
    }
    mBatch.fRelease();
}

void tDynamicGeometry::fResetDeviceObjects(tGeometryBufferVRamAllocator* vertices,
                                           tIndexBufferVRamAllocator* indices)
{
    // The old ranges must go back before the slices are cleared, because the slices hold the
    // allocator and the position needed to free them.
    fReleaseRanges();
    mVertexSlice = tGeometryBufferVRamSlice{};
    mVertexSlice.mAllocator = vertices;
    mIndexSlice = tIndexBufferVRamSlice{};
    mIndexSlice.mAllocator = indices;
}

bool tDynamicGeometry::fAllocateVertices(tMaterial* material, u32 count, bool rebuild)
{
    tGeometryBufferVRamAllocator* const allocator = mVertexSlice.mAllocator.fGetRawPtr();
    if (allocator == nullptr)
    {
        fReleaseRanges();
        return false;
    }
    allocator->fReallocSlice(mVertexSlice, count);
    // Failure shows as a slice smaller than asked for. A request for zero passes this test and
    // counts as a success.
    if (mVertexSlice.mCount < count)
    {
        // This drops the index range and the batch as well, not just the vertices.
        fReleaseRanges();
        return false;
    }
    if (rebuild)
    {
        // A first allocation has no batch to take a primitive count from, so it uses 0. On fresh
        // geometry, 4 vertices with rebuild give a batch of 4 vertices and 0 primitives; 6 indices
        // for 2 primitives with rebuild then give 4 and 2.
        fBuildRenderBatch(material, count, mBatch ? mBatch->fDesc().fPrimitiveCount() : 0);
    }
    allocator->fLock();
    return true;
}

bool tDynamicGeometry::fAllocateIndices(tMaterial* material, u32 count, u32 primitiveCount, bool rebuild)
{
    tIndexBufferVRamAllocator* const allocator = mIndexSlice.mAllocator.fGetRawPtr();
    if (allocator == nullptr)
    {
        fReleaseRanges();
        return false;
    }
    allocator->fReallocSlice(mIndexSlice, count);
    if (mIndexSlice.mCount < count)
    {
        fReleaseRanges();
        return false;
    }
    // Without a rebuild an existing batch still describes the old range, so the caller has to
    // build a new one before drawing.
    if (rebuild)
    {
        fBuildRenderBatch(material, mBatch ? mBatch->fDesc().mVertexCount : 0, primitiveCount);
    }
    allocator->fLock();
    return true;
}

bool tDynamicGeometry::fAllocateGeometry(tMaterial* material, u32 vertexCount, u32 indexCount,
                                         u32 primitiveCount)
{
    // Index room is not taken when the vertices failed: the geometry holds no range at all.
    const bool allocated = fAllocateVertices(material, vertexCount, false) &&
                           fAllocateIndices(material, indexCount, primitiveCount, false);
    if (!allocated)
    {
        // The counts are zeroed along with the ranges, so that the batch built below asks for
        // nothing from buffers the geometry no longer has room in.
        fReleaseRanges();
        vertexCount = 0;
        primitiveCount = 0;
    }
    // Both steps above were told not to rebuild, so this is the one batch made, on success and on
    // failure alike.
    fBuildRenderBatch(material, vertexCount, primitiveCount);
    return allocated;
}

void tDynamicGeometry::fCopyVertices(const void* source, u32 count)
{
    tGeometryBufferVRamAllocator* const allocator = mVertexSlice.mAllocator.fGetRawPtr();
    // Clamping keeps the copy out of ranges that belong to other geometry: with room for 100
    // vertices, a request for 120 copies the first 100 and drops the rest.
    count = std::min(count, mVertexSlice.mCount);
    if (allocator == nullptr || count == 0)
    {
        return;
    }
    if (u8* const target = allocator->fGetVertex(mVertexSlice.mFirst, count))
    {
        // The count is widened before the multiplication, so the byte size is worked out in
        // size_t. Three vertices of 12 bytes copy 36.
        std::memcpy(target, source, static_cast<size_t>(count) * allocator->fStride());
    }
}

void tDynamicGeometry::fCopyIndices(const void* source, u32 count)
{
    tIndexBufferVRamAllocator* const allocator = mIndexSlice.mAllocator.fGetRawPtr();
    count = std::min(count, mIndexSlice.mCount);
    if (allocator == nullptr || count == 0)
    {
        return;
    }
    if (u8* const target = allocator->fGetIndex(mIndexSlice.mFirst, count))
    {
        // Ranges are counted in indices and the format gives the bytes of one, so 6 indices of 2
        // bytes copy 12.
        std::memcpy(target, source, static_cast<size_t>(count) * allocator->fFormat().mSize);
    }
}

void tDynamicGeometry::fSendPendingWrites()
{
    // The request goes to the allocator and not to the slice, so writes noted there for other
    // geometry are sent too.
    if (tGeometryBufferVRamAllocator* const vertices = mVertexSlice.mAllocator.fGetRawPtr())
    {
        vertices->fSendPendingWrites();
    }
    if (tIndexBufferVRamAllocator* const indices = mIndexSlice.mAllocator.fGetRawPtr())
    {
        indices->fSendPendingWrites();
    }
}

void tDynamicGeometry::fRefreshBatch(tMaterial* material)
{
    if (mBatch)
    {
        const tRenderBatchDesc& desc = mBatch->fDesc();
        // The counts are passed by value, so nothing reads the description after the old batch,
        // which may die here, has been replaced.
        fBuildRenderBatch(material, desc.mVertexCount, desc.fPrimitiveCount());
    }
}

void tDynamicGeometry::fSetSortByte(u32 sortByte)
{
    if (sortByte == mSortByte)
    {
        return;
    }
    // The value is stored even when there is no batch, and the next one built picks it up.
    mSortByte = sortByte;
    if (mBatch)
    {
        const tRenderBatchDesc& desc = mBatch->fDesc();
        fBuildRenderBatch(desc.mMaterial, desc.mVertexCount, desc.fPrimitiveCount());
    }
}

void tDynamicGeometry::fBuildRenderBatch(tMaterial* material, u32 vertexCount, u32 primitiveCount)
{
    tRenderBatchDesc desc;
    // The override wins over the material's state, and with neither the state is null. The address
    // of the material's state is taken, not a copy, so it is good only while the material lives.
    desc.mState = mRenderStateOverride != nullptr ? mRenderStateOverride
                  : material != nullptr           ? &material->mRenderState
                                                  : nullptr;
    desc.mMaterial = material;
    const tGeometryBufferVRamAllocator* const vertices = mVertexSlice.mAllocator.fGetRawPtr();
    if (vertices != nullptr)
    {
        desc.mVertexBuffer = vertices;
        desc.mVertexFormat = &vertices->fFormat();
    }
    const tIndexBufferVRamAllocator* const indices = mIndexSlice.mAllocator.fGetRawPtr();
    desc.mIndexBuffer = indices;
    desc.mFirstIndex = mIndexSlice.mFirst;
    desc.mVertexCount = vertexCount;
    desc.fSetFirstVertexAndSort(mVertexSlice.mFirst, mSortByte);
    u32 type = mPrimitiveType;
    // The placeholder is swapped for the index buffer's type at build time, so binding another
    // index allocator needs no call to fSetPrimitiveType. With no index allocator the placeholder
    // itself goes into the batch.
    if (type == cIndexBufferPrimitiveType)
    {
        type = indices != nullptr ? indices->fFormat().mPrimitiveType : cIndexBufferPrimitiveType;
    }
    desc.fSetPrimitives(primitiveCount, type);
    mBatch = tRenderBatch::fCreate(desc);
}

tRefCounterPtr<tRenderBatch> tDynamicGeometry::fCloneBatchWithState(const tRenderState* state) const
{
    if (!mBatch)
    {
        return {};
    }
    // Works on a copy of the description, so this geometry's own batch keeps its state.
    tRenderBatchDesc desc = mBatch->fDesc();
    if (state != nullptr)
    {
        desc.mState = state;
    }
    return tRenderBatch::fFindOrCreate(desc);
}
} // namespace Ekr::Gfx
