/*
 * Turns points into vertices, indices and a render batch, and keeps an entity's box and batch in
 * step with them. fSetup hands the renderable its material and allocators, fSetPoints swaps new
 * points in, and fRebuild derives the box and geometry from them. A device restore runs fRebuild
 * again, which is why the entity keeps its points.
 */
#include "engine/gfxscene/tLineListEntity.hpp"

#include "engine/gfx/formats/tIndexFormat.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <algorithm>
#include <atomic>

namespace Ekr::Gfx
{
namespace
{
// Relaxed order is enough: the mask stands alone and publishes no other data.
std::atomic<u32> gLineListGameTags{0};
} // namespace

void tLineRenderable::fReset(tResource* materialFile, tGeometryBufferVRamAllocator* vertices,
                             tIndexBufferVRamAllocator* indices)
{
    mGeometry.fResetDeviceObjects(vertices, indices);
    // A material already held is kept and only has its file changed.
    if (!mMaterial)
    {
        mMaterial = new tMaterial();
    }
    mMaterial->fSetMaterialFileResource(materialFile);
}

void tLineRenderable::fReset(tMaterial* material, tGeometryBufferVRamAllocator* vertices,
                             tIndexBufferVRamAllocator* indices)
{
    mGeometry.fResetDeviceObjects(vertices, indices);
    mMaterial = material;
}

bool tLineRenderable::fSetLines(const tLinePoint* points, u32 count, bool strip, u32 colour)
{
    tGrowableArray<tVertex> vertices;
    vertices.fSetCount(count);
    for (u32 i = 0; i < count; ++i)
    {
        vertices[i].mX = points[i].x;
        vertices[i].mY = points[i].y;
        vertices[i].mZ = points[i].z;
        vertices[i].mColour = colour;
    }
    return fSetLines(vertices.fBegin(), count, strip);
}

bool tLineRenderable::fSetLines(const tVertex* vertices, u32 count, bool strip)
{
    if (!strip)
    {
        // Clearing the lowest bit rounds down to whole pairs: 5 points become 4, which make 2
        // segments.
        count &= ~1u;
    }
    // 16-bit indices reach no further.
    if (count > cMaxPoints)
    {
        // 65536 points use indices 0 to 65535, the whole range of u16. A larger set is emptied,
        // not cut short, and the call goes on to make empty geometry.
        count = 0;
    }
    // Four points give 3 strip lines or 2 separate segments. The test for 2 keeps count - 1 from
    // wrapping round at zero.
    const u32 primitives = strip ? (count >= 2 ? count - 1 : 0) : count / 2;
    if (primitives == 0)
    {
        count = 0;
    }
    mGeometry.fSetPrimitiveType(strip ? cPrimitiveLineStrip : cPrimitiveLineList);
    // Vertices and indices share one count, as each point is indexed once. On failure there is no
    // range to copy into, so the copies below must not run.
    if (!mGeometry.fAllocateGeometry(mMaterial.fGetRawPtr(), count, count, primitives))
    {
        return false;
    }
    // A list's point i is index i (segment j joins points 2j and 2j + 1); a strip runs through
    // the points in order.
    tGrowableArray<u16> indices;
    indices.fSetCount(count);
    for (u32 i = 0; i < count; ++i)
    {
        indices[i] = static_cast<u16>(i);
    }
    mGeometry.fCopyVertices(vertices, count);
    mGeometry.fCopyIndices(indices.fBegin(), count);
    return true;
}

const tLogicClassToken tLineListEntity::cClassToken{"tLineListEntity"};

void tLineListEntity::fSetLineListGameTags(u32 mask) noexcept
{
    gLineListGameTags.store(mask, std::memory_order_relaxed);
}

tLogic* tLineListEntity::fQueryDerived(const tLogicClassToken& token)
{
    // Tokens are told apart by address; the name in them plays no part.
    return &token == &cClassToken ? this : tRenderableEntity::fQueryDerived(token);
}

void tLineListEntity::fOnSpawn()
{
    tRenderableEntity::fOnSpawn();
    // The mask is read at spawn, so a later change of it does not reach line lists already
    // spawned.
    fAddGameTagsRecursive(gLineListGameTags.load(std::memory_order_relaxed));
}

s32 tLineListEntity::fSpatialSetIndex() const
{
    return tSceneGraph::fRenderedSet(1);
}

void tLineListEntity::fSetup(tDevice* device, tResource* materialFile, tGeometryBufferVRamAllocator* vertices,
                             tIndexBufferVRamAllocator* indices)
{
    mLines.fReset(materialFile, vertices, indices);
    // The old batch belongs to the geometry just reset; the next fRebuild sets a new one.
    fSetRenderBatch(nullptr);
    fSetDevice(device);
}

void tLineListEntity::fSetup(tDevice* device, tMaterial& material, tGeometryBufferVRamAllocator* vertices,
                             tIndexBufferVRamAllocator* indices)
{
    mLines.fReset(&material, vertices, indices);
    fSetRenderBatch(nullptr);
    fSetDevice(device);
}

void tLineListEntity::fSetPoints(tGrowableArray<tLinePoint>& points, bool strip)
{
    mPoints.fSwap(points);
    mStrip = strip ? 1 : 0;
    fRebuild();
}

void tLineListEntity::fRebuild()
{
    // No points: an empty box at the origin.
    Math::tAabbf box(Math::tVec3f(1e10f, 1e10f, 1e10f), Math::tVec3f(-1e10f, -1e10f, -1e10f));
    const auto widen = [&box](const Math::tVec3f& p)
    {
        box.mMin =
            Math::tVec3f(std::min(box.mMin.x, p.x), std::min(box.mMin.y, p.y), std::min(box.mMin.z, p.z));
        box.mMax =
            Math::tVec3f(std::max(box.mMax.x, p.x), std::max(box.mMax.y, p.y), std::max(box.mMax.z, p.z));
    };
    for (const tLinePoint& point : mPoints)
    {
        widen(Math::tVec3f(point.x, point.y, point.z));
    }
    // Without this the inverted starting box, with its minimum above its maximum, would become the
    // entity's box.
    if (mPoints.fCount() == 0)
    {
        widen(Math::tVec3f(0.0f, 0.0f, 0.0f));
    }
    fSetObjectSpaceBox(box);
    // The box above covers all points, even an odd last one or a set too large to draw.
    mLines.fSetLines(mPoints.fBegin(), mPoints.fCount(), mStrip != 0, mColour);
    fSetRenderBatch(mLines.fBatch());
}
} // namespace Ekr::Gfx
