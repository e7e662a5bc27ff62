#pragma once

// Geometry rebuilt on the processor every so often (quad lists, trails, debug shapes, canvases):
// a vertex range and an index range taken from slice allocators, and the render batch that
// describes them. Every change of ranges, material, counts or sort byte replaces the batch;
// holders of the old one keep it alive until they let go. Writers fill the ranges through the
// allocators' CPU copies, which reach the GPU at the next frame's start.

#include "engine/gfx/allocators/tGeometryBufferVRamAllocator.hpp"
#include "engine/gfx/allocators/tIndexBufferVRamAllocator.hpp"
#include "engine/scene/render/tRenderBatch.hpp"

namespace Ekr::Gfx
{
class tDynamicGeometry : public tRefCounter
{
public:
    // The batch takes the index buffer's own primitive type.
    static constexpr u32 cIndexBufferPrimitiveType = 4;

    explicit tDynamicGeometry(u32 sortByte = 0) noexcept : mSortByte(sortByte) {}
    ~tDynamicGeometry() override;
    tDynamicGeometry(const tDynamicGeometry&) = delete;
    tDynamicGeometry& operator=(const tDynamicGeometry&) = delete;

    // Gives both ranges back to their allocators (the slices keep them as their source) and
    // lets go of the batch. (Not fRelease: that name gives back a reference.)
    void fReleaseRanges();
    // Releases, then takes later ranges from these allocators (either may be null: nothing can
    // be allocated from it).
    void fResetDeviceObjects(tGeometryBufferVRamAllocator* vertices, tIndexBufferVRamAllocator* indices);

    // A range of `count` vertices in place of the current one; when it cannot be had the
    // geometry releases everything and the result is false. With `rebuild` the batch is
    // made again for the material, the count and the current primitive count.
    bool fAllocateVertices(tMaterial* material, u32 count, bool rebuild);
    // The twin for indices; a rebuild keeps the current vertex count.
    bool fAllocateIndices(tMaterial* material, u32 count, u32 primitiveCount, bool rebuild);
    // Both ranges, then one batch. When either cannot be had the geometry holds no range and
    // its batch draws nothing (vertex and primitive counts 0).
    bool fAllocateGeometry(tMaterial* material, u32 vertexCount, u32 indexCount, u32 primitiveCount);

    // Copy into the ranges (at most what they hold) and note the writes for upload.
    void fCopyVertices(const void* source, u32 count);
    void fCopyIndices(const void* source, u32 count);
    // Sends the writes noted in both allocators to the device now, for geometry written once
    // that must not wait for a frame walk which may send nothing (see fPendingUploadsEnabled).
    void fSendPendingWrites();

    // Makes the batch again for a material, keeping the counts; nothing without a batch.
    void fRefreshBatch(tMaterial* material);
    // Bits 24-31 of the batch's word 8; a new value rebuilds the batch with its own material.
    void fSetSortByte(u32 sortByte);
    // A state in place of the material's own for later batches (null for the material's).
    void fSetRenderStateOverride(const tRenderState* state) noexcept { mRenderStateOverride = state; }
    // A primitive type in place of the index buffer's for later batches.
    void fSetPrimitiveType(u32 type) noexcept { mPrimitiveType = type; }
    // Builds the batch describing the current ranges.
    void fBuildRenderBatch(tMaterial* material, u32 vertexCount, u32 primitiveCount);
    // The shared batch of this geometry's description with another render state (the
    // description's own for null).
    tRefCounterPtr<tRenderBatch> fCloneBatchWithState(const tRenderState* state) const;

    tRenderBatch* fBatch() const noexcept { return mBatch.fGetRawPtr(); }
    const tGeometryBufferVRamSlice& fVertexSlice() const noexcept { return mVertexSlice; }
    const tIndexBufferVRamSlice& fIndexSlice() const noexcept { return mIndexSlice; }
    u32 fSortByte() const noexcept { return mSortByte; }

private:
    tRefCounterPtr<tRenderBatch> mBatch;
    tGeometryBufferVRamSlice mVertexSlice;
    tIndexBufferVRamSlice mIndexSlice;
    const tRenderState* mRenderStateOverride = nullptr;
    u32 mPrimitiveType = cIndexBufferPrimitiveType;
    u32 mSortByte = 0;
};
} // namespace Ekr::Gfx
