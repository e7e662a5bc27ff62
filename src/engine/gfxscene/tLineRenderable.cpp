/*
 * Writes coloured lines into a device geometry and makes that geometry's batch the entity's own.
 * fReset gives the geometry its device, material and allocators, which fSetLines then draws on for
 * its ranges.
 */
#include "engine/gfxscene/tLineRenderable.hpp"

#include <cstring>
#include <vector>

namespace Ekr::Gfx
{
const tLogicClassToken tLineRenderable::cClassToken{"tLineRenderable"};

tLogic* tLineRenderable::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tRenderableEntity::fQueryDerived(token);
}

void tLineRenderable::fReset(tDevice* device, tMaterial* material, tGeometryBufferVRamAllocator* vertices,
                             tIndexBufferVRamAllocator* indices)
{
    mGeometry.fReset(device, material, vertices, indices);
    fSetRenderBatch(mGeometry.fBatch());
}

void tLineRenderable::fSetLines(const tDebugVertex* points, u32 count, bool strip)
{
    mGeometry.fSetPrimitiveType(strip ? cPrimitiveLineStrip : cPrimitiveLineList);
    // Five points give 2 lines and 4 indices as a list, 4 lines and 5 indices as a strip. A single
    // point gives neither lines nor indices.
    const u32 lines = strip ? (count != 0 ? count - 1 : 0) : count / 2;
    // A strip's indices run through the points in order; a list's pair them up.
    const u32 indexCount = strip ? (lines != 0 ? lines + 1 : 0) : 2 * lines;
    if (!mGeometry.fAllocateGeometry(mGeometry.fMaterial(), count, indexCount, lines))
    {
        // The entity lets go of its batch, so that it does not go on drawing the earlier lines.
        fSetRenderBatch(nullptr);
        return;
    }
    mGeometry.fCopyVertices(points, count);
    const tIndexBufferVRamAllocator* const allocator = mGeometry.fIndexSlice().mAllocator.fGetRawPtr();
    // Index width follows the allocator's format: 4-byte indices when it says so, otherwise 2-byte
    // ones, also when there is no allocator.
    const bool wide = allocator != nullptr && allocator->fFormat().mSize == 4;
    std::vector<u8> bytes(static_cast<size_t>(indexCount) * (wide ? 4 : 2));
    for (u32 i = 0; i < indexCount; ++i)
    {
        // For a list, index i is point i: line j joins points 2j and 2j + 1.
        const u32 index = i;
        if (wide)
        {
            std::memcpy(bytes.data() + 4 * i, &index, 4);
        }
        else
        {
            const u16 narrow = static_cast<u16>(index);
            std::memcpy(bytes.data() + 2 * i, &narrow, 2);
        }
    }
    mGeometry.fCopyIndices(bytes.data(), indexCount);
    fSetRenderBatch(mGeometry.fBatch());
}
} // namespace Ekr::Gfx
