/*
 * Takes a decal from collection to deletion over two run lists. fCoRenderMT fills mTriangles and
 * derives mVertices from them; fActST turns those vertices into a render batch, then ages, fades
 * and finally deletes the decal. The arrays are the hand-over between the two: a filled triangle
 * array stops further collection, and a non-empty vertex array allows the build. A device restore
 * only clears mGeometryBuilt, which sends the next fActST through fBuildGeometry again with the
 * same vertices.
 */
#include "engine/gfxscene/tDecalEntity.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/gfx/drawing/MaterialKinds.hpp"
#include "engine/gfx/drawing/tDefaultAllocators.hpp"
#include "engine/scene/render/tDebugDraw.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tSpatialQueries.hpp"

#include <algorithm>
#include <vector>

namespace Ekr::Gfx
{
namespace
{
tDevVarBool gDecalsDrawProjectionBox("Debug_Decals_DrawProjectionBox", false);
tDevVarS32 gDecalsDepthBias("Gameplay_Decals_DepthBias", -2, -128, 128);
tDevVarFloat gDecalsLifeTime("Gameplay_Decals_LifeTime", 30.0f);
tDevVarFloat gDecalsFadeOutTimeRatio("Gameplay_Decals_FadeOutTimeRatio", 0.5f);
constexpr f32 cTintDefault[4] = {1.0f, 1.0f, 1.0f, 0.5f};
constexpr f32 cTintMin[4] = {0.0f, 0.0f, 0.0f, 0.0f};
constexpr f32 cTintMax[4] = {1.0f, 1.0f, 1.0f, 1.0f};
tDevVarColor gDecalsTint("Gameplay_Decals_Tint", cTintDefault, cTintMin, cTintMax, true);

// Reads the variable afresh on each call, so a fading decal follows a changed tint while one that
// is not yet fading keeps the tint from its construction.
Math::tVec4f fDecalTint() noexcept
{
    return Math::tVec4f(gDecalsTint.mValue[0], gDecalsTint.mValue[1], gDecalsTint.mValue[2],
                        gDecalsTint.mValue[3]);
}
} // namespace

const tLogicClassToken tDecalEntity::cClassToken{"tDecalEntity"};

tRefCounterPtr<tMaterial> tDecalEntity::fCreateMaterial(tResource* texture)
{
    tDefaultAllocators& allocators = tDefaultAllocators::fInstance();
    const tRefCounterPtr<tFullBrightMaterial> material(new tFullBrightMaterial());
    material->fSetMaterialFileResource(
        allocators.mMaterialFiles[tDefaultAllocators::cFullBrightFile].fGetRawPtr());
    material->mColorMap.fSetResource(texture);
    material->mColorMap.fSetSampler(0, 1);
    return tRefCounterPtr<tMaterial>(material.fGetRawPtr());
}

// The temporary pointer from fCreateMaterial lives until the delegated constructor returns, and by
// then mMaterial holds a reference of its own. Only this constructor joins a device; the other
// leaves the decal without one.
tDecalEntity::tDecalEntity(tResource* texture, const Math::tObbf& box, tDevice* device, u32 receiverMask)
    : tDecalEntity(fCreateMaterial(texture).fGetRawPtr(), box,
                   tDefaultAllocators::fInstance().mFullBrightVerts.fGetRawPtr(),
                   tDefaultAllocators::fInstance().mIndices.fGetRawPtr(), receiverMask)
{
    fSetDevice(device);
}

// The box of 0.1 either way is a placeholder: the batch is null until fBuildGeometry succeeds, and
// that call also replaces the box with the bounds of the real vertices.
tDecalEntity::tDecalEntity(tMaterial* material, const Math::tObbf& box,
                           tGeometryBufferVRamAllocator* vertexAllocator,
                           tIndexBufferVRamAllocator* indexAllocator, u32 receiverMask)
    : tRenderableEntity(nullptr, Math::tAabbf(Math::tVec3f(-0.1f), Math::tVec3f(0.1f))), mBox(box),
      mLocalBounds(Math::tVec3f(-0.1f), Math::tVec3f(0.1f)), mMaterial(material), mReceiverMask(receiverMask)
{
    mGeometry.fResetDeviceObjects(vertexAllocator, indexAllocator);
    mGeometry.fRefreshBatch(material);
    // Read once here, so a later change of the bias reaches only new decals, whereas lifetime and
    // fade ratio are read on each fActST.
    mRenderState.mDepthBias = static_cast<s8>(gDecalsDepthBias.mValue);
    mGeometry.fSetRenderStateOverride(&mRenderState);
    mTint = fDecalTint();
}

tDecalEntity::~tDecalEntity() = default;

// Tokens are told apart by address, not by name; one that does not match is passed up to the
// renderable base.
tLogic* tDecalEntity::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tRenderableEntity::fQueryDerived(token);
}

s32 tDecalEntity::fDecalSpatialSet() noexcept
{
    return tSceneGraph::fEngineSpatialSets().mDecals;
}

void tDecalEntity::fOnSpawn()
{
    tRenderableEntity::fOnSpawn();
    fRunListInsert(cRunListActST);
    fRunListInsert(cRunListCoRenderMT);
}

// The dot product with a unit axis gives the signed distance from the centre. Dividing by the
// extent maps it to -1 to 1, and the half scale and offset to 0 to 1: a distance of 2 with an
// extent of 4 gives 0.75. The x and z extents must not be zero. Points outside the box get values
// outside 0 to 1, as nothing is clamped here.
Math::tVec2f tDecalEntity::fProjectUV(const Math::tVec3f& point) const noexcept
{
    const Math::tVec3f d = point - mBox.mCenter;
    return Math::tVec2f(mBox.mAxes[0].fDot(d) / mBox.mExtents.x * 0.5f + 0.5f,
                        mBox.mAxes[2].fDot(d) / mBox.mExtents.z * 0.5f + 0.5f);
}

void tDecalEntity::fCoRenderMT(f32)
{
    // While nothing has been found the query repeats on each call, so a receiver that turns up
    // later is still picked up. Once triangles exist, neither array is touched again.
    if (mTriangles.fCount() != 0 || fSceneGraph() == nullptr)
    {
        return;
    }
    fQueryRenderablesInObb(*fSceneGraph(), mBox, tObbQueryVisitor{&mTriangles, mReceiverMask});
    fBuildVertices();
}

void tDecalEntity::fBuildVertices()
{
    mVertices.fSetCount(mTriangles.fCount() * 3);
    // The box starts inside out so that the first corner sets both its minimum and maximum. With
    // no triangles it stays that way, but then there are no vertices either and fActST does not
    // build from it.
    mLocalBounds = Math::tAabbf(Math::tVec3f(1e10f), Math::tVec3f(-1e10f));
    for (u32 t = 0; t < mTriangles.fCount(); ++t)
    {
        for (int k = 0; k < 3; ++k)
        {
            const Math::tVec3f& p = mTriangles[t].fVertex(k);
            // Corners are not shared between triangles: corner 1 of triangle 2 is vertex 7, which
            // is why plain ascending indices are enough later.
            mVertices[3 * t + static_cast<u32>(k)] = tDecalVertex{p, 0xFFFFFFFFu, fProjectUV(p)};
            for (int axis = 0; axis < 3; ++axis)
            {
                mLocalBounds.mMin[axis] = std::min(mLocalBounds.mMin[axis], p[axis]);
                mLocalBounds.mMax[axis] = std::max(mLocalBounds.mMax[axis], p[axis]);
            }
        }
    }
}

bool tDecalEntity::fBuildGeometry()
{
    const u32 count = mVertices.fCount();
    // One index per vertex and three per triangle: 4 triangles ask for 12 vertices, 12 indices and
    // 4 primitives. On failure mGeometryBuilt stays false, which is what makes fActST try again.
    if (!mGeometry.fAllocateGeometry(mMaterial.fGetRawPtr(), count, count, count / 3))
    {
        fSetRenderBatch(nullptr);
        return false;
    }
    mGeometry.fCopyVertices(mVertices.fBegin(), count);
    std::vector<u16> indices(count);
    for (u32 i = 0; i < count; ++i)
    {
        indices[i] = static_cast<u16>(i);
    }
    mGeometry.fCopyIndices(indices.data(), count);
    // Written once: it must not wait for a frame walk that may send nothing.
    mGeometry.fSendPendingWrites();
    fSetRenderBatch(mGeometry.fBatch());
    fSetObjectSpaceBox(mLocalBounds);
    mGeometryBuilt = true;
    return true;
}

void tDecalEntity::fActST(f32 step)
{
    if (gDecalsDrawProjectionBox.mValue)
    {
        if (tDebugDraw* const draw = tDebugDraw::fInstance())
        {
            draw->fAddShapeRenderable(mBox, Math::tVec4f(0.0f, 1.0f, 0.0f, 1.0f));
        }
    }
    // Built from the first collection that found triangles, never empty; a failed request is
    // tried again on the next frame.
    if (!mGeometryBuilt && mVertices.fCount() != 0)
    {
        fBuildGeometry();
    }
    // Age advances whether or not geometry exists, so a decal that never meets a receiver is
    // deleted on time as well.
    mAge += step;
    const f32 lifeTime = gDecalsLifeTime.mValue;
    const f32 fadeStart = lifeTime * gDecalsFadeOutTimeRatio.mValue;
    if (mAge > lifeTime)
    {
        fDelete();
        return;
    }
    if (mAge >= fadeStart)
    {
        // With the defaults the fade starts at 15 s; at 22.5 s alpha is (30 - 22.5) / 15 = 0.5,
        // and at exactly 30 s it is 0 with the decal still present, since deletion needs an age
        // above the lifetime.
        const f32 alpha = std::clamp((lifeTime - mAge) / fadeStart, 0.0f, 1.0f);
        // Starts from the variable's tint and not from mTint; scaling mTint itself would compound
        // the fade from frame to frame.
        Math::tVec4f tint = fDecalTint();
        tint.w *= alpha;
        mTint = tint;
    }
}
} // namespace Ekr::Gfx
