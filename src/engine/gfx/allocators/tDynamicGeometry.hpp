#pragma once

// Geometry rebuilt on the processor every so often (quad lists, trails): room for vertices and
// 16-bit indices taken from the device's buffer allocators, and the render batch that draws
// them with a material. Until a device has handed its allocators over nothing can be allocated.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/scene/render/tRenderBatch.hpp"

#include <cstring>

namespace Ekr::Gfx
{
// A device buffer allocator as the geometry sees it: how many elements one allocation may take.
struct tGeometryBufferAllocator
{
    u32 mMaxElements = 0;
};

// A batch that also knows how much of its geometry to draw.
class tGeometryBatch : public tRenderBatch
{
public:
    u32 mVertexCount = 0;
    u32 mIndexCount = 0;
    u32 mPrimitiveCount = 0;
};

class tDynamicGeometry
{
public:
    void fResetDeviceObjects(const tGeometryBufferAllocator* vertices,
                             const tGeometryBufferAllocator* indices) noexcept
    {
        mVertexAllocator = vertices;
        mIndexAllocator = indices;
        mBatch.fRelease();
    }
    // Room for the counts; false (and nothing allocated) without allocators or beyond them.
    bool fAllocateGeometry(tMaterial* material, u32 vertexCount, u32 indexCount, u32 primitiveCount)
    {
        if (mVertexAllocator == nullptr || mIndexAllocator == nullptr ||
            vertexCount > mVertexAllocator->mMaxElements || indexCount > mIndexAllocator->mMaxElements)
        {
            return false;
        }
        fRefreshBatch(material);
        mBatch->mVertexCount = vertexCount;
        mBatch->mIndexCount = indexCount;
        mBatch->mPrimitiveCount = primitiveCount;
        mVertexBytes.fSetCount(0);
        mIndices.fSetCount(0);
        return true;
    }
    void fCopyVertices(const void* data, u32 bytes)
    {
        mVertexBytes.fSetCount(bytes);
        if (bytes != 0)
        {
            std::memcpy(mVertexBytes.fBegin(), data, bytes);
        }
    }
    void fCopyIndices(const u16* indices, u32 count)
    {
        mIndices.fSetCount(count);
        if (count != 0)
        {
            std::memcpy(mIndices.fBegin(), indices, count * sizeof(u16));
        }
    }
    // The batch made (once) for the material.
    void fRefreshBatch(tMaterial* material)
    {
        if (!mBatch)
        {
            mBatch = new tGeometryBatch();
        }
        mBatch->mMaterial = material;
    }

    tGeometryBatch* fBatch() const noexcept { return mBatch.fGetRawPtr(); }
    const tGrowableArray<u8>& fVertexBytes() const noexcept { return mVertexBytes; }
    const tGrowableArray<u16>& fIndices() const noexcept { return mIndices; }

private:
    const tGeometryBufferAllocator* mVertexAllocator = nullptr;
    const tGeometryBufferAllocator* mIndexAllocator = nullptr;
    tRefCounterPtr<tGeometryBatch> mBatch;
    tGrowableArray<u8> mVertexBytes;
    tGrowableArray<u16> mIndices;
};

} // namespace Ekr::Gfx
