/*
 * Keeps a box mesh in step with a shape and hands the shape's values to a material. Setting a
 * shape only stores it and marks the box when a half size changes; fBuildBox, reached from fInit,
 * the act list or a restored device, then takes the ranges, copies the corners and indices and
 * clears the mark. A sector goes straight to the material, so one set before fInit has made the
 * material is dropped.
 */
#include "engine/gfxscene/tProjCursorEntity.hpp"

#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/gfxscene/tDecalEntity.hpp"

namespace Ekr::Gfx
{
const tLogicClassToken tProjCursorEntity::cClassToken{"tProjCursorEntity"};

// The numbers follow the corner order of fCorner, so the two must change together. Each six make
// one face of two triangles sharing an edge: 0, 1, 3 and 3, 1, 2 are the top.
const std::array<u16, 36> tProjCursorEntity::cCubeIndices = {0, 1, 3, 3, 1, 2, 7, 6, 4, 4, 6, 5,
                                                             3, 2, 7, 7, 2, 6, 4, 5, 0, 0, 5, 1,
                                                             0, 3, 4, 4, 3, 7, 2, 1, 6, 6, 1, 5};

tProjCursorEntity::tProjCursorEntity() noexcept = default;
tProjCursorEntity::~tProjCursorEntity() = default;

tLogic* tProjCursorEntity::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tRenderableEntity::fQueryDerived(token);
}

s32 tProjCursorEntity::fSpatialSetIndex() const
{
    return tDecalEntity::fDecalSpatialSet();
}

void tProjCursorEntity::fOnSpawn()
{
    tRenderableEntity::fOnSpawn();
    fRunListInsert(cRunListActST);
}

void tProjCursorEntity::fActST(f32)
{
    if (mDirty && mMaterial)
    {
        fBuildBox();
    }
}

Math::tVec3f tProjCursorEntity::fCorner(u32 index, f32 w, f32 h) noexcept
{
    // Corners 0 to 3 go round the top and 4 to 7 lie below them in the same order. Index 6 leaves
    // 2 after the modulo, which gives (w, -h, -w).
    const f32 x = (index % 4 == 0 || index % 4 == 3) ? -w : w;
    const f32 y = index < 4 ? h : -h;
    const f32 z = (index % 4 < 2) ? w : -w;
    return Math::tVec3f(x, y, z);
}

void tProjCursorEntity::fInit(tDevice* device, tResource* firstTexture, tResource* secondTexture,
                              tResource* materialFile, tGeometryBufferVRamAllocator* vertexAllocator,
                              tIndexBufferVRamAllocator* indexAllocator)
{
    // The old batch goes before the geometry changes its allocators, so the entity does not keep
    // one that draws from the former ranges.
    fSetRenderBatch(nullptr);
    mGeometry.fResetDeviceObjects(vertexAllocator, indexAllocator);
    mDirty = true;
    fCreateMaterial(firstTexture, secondTexture, materialFile);
    fSetDevice(device);
    fBuildBox();
}

void tProjCursorEntity::fCreateMaterial(tResource* firstTexture, tResource* secondTexture,
                                        tResource* materialFile)
{
    if (!mMaterial)
    {
        mMaterial = new tProjCursorMaterial();
    }
    mMaterial->fSetMaterialFileResource(materialFile);
    mMaterial->mColorMap.fSetResource(firstTexture);
    mMaterial->mColorMap.fSetSampler(0, 0);
    mMaterial->mDepthBuffer.fSetResource(secondTexture);
    mMaterial->mDepthBuffer.fSetSampler(2, 1);
    mGeometry.fRefreshBatch(mMaterial.fGetRawPtr());
    fSetRenderBatch(mGeometry.fBatch());
}

void tProjCursorEntity::fSetShape(u32 first, f32 halfWidth, f32 halfHeight, f32 last) noexcept
{
    // The other two values move no corner and do not mark the box. They wait for the next
    // fBuildBox, which fActST does not call for an unmarked box.
    if (halfWidth != mHalfWidth || halfHeight != mHalfHeight)
    {
        mDirty = true;
    }
    mFirstValue = first;
    mHalfWidth = halfWidth;
    mHalfHeight = halfHeight;
    mLastValue = last;
}

void tProjCursorEntity::fSetSector(f32 start, f32 arc) noexcept
{
    if (mMaterial)
    {
        mMaterial->fSetSector(start, arc);
    }
}

void tProjCursorEntity::fBuildBox()
{
    if (!mMaterial)
    {
        return;
    }
    if (mDirty)
    {
        if (!mGeometry.fAllocateGeometry(mMaterial.fGetRawPtr(), 8, 36, 12))
        {
            // mDirty stays set on this path, so the next act run tries to get the ranges again.
            fSetRenderBatch(nullptr);
            return;
        }
        Math::tVec3f corners[8];
        for (u32 i = 0; i < 8; ++i)
        {
            corners[i] = fCorner(i, mHalfWidth, mHalfHeight);
        }
        mGeometry.fCopyVertices(corners, 8);
        mGeometry.fCopyIndices(cCubeIndices.data(), 36);
        // Written once per shape: it must not wait for a frame walk that may send nothing.
        mGeometry.fSendPendingWrites();
        fSetRenderBatch(mGeometry.fBatch());
        // Corner 7 is the lowest and corner 1 the highest for half sizes of zero or more: 2 and 3
        // give (-2, -3, -2) to (2, 3, 2).
        fSetObjectSpaceBox(Math::tAabbf(corners[7], corners[1]));
        mDirty = false;
    }
    mMaterial->fSetShape(mFirstValue, mHalfWidth, mLastValue);
}
} // namespace Ekr::Gfx
