/*
 * Draws a mesh at a level of detail chosen by eye distance, skins it on the processor when the
 * device asks for that, answers triangle queries and shows or hides it by state. fUpdateLod picks
 * a fade and fUpdateRenderBatch turns it into a batch, remembering its arguments so that
 * fUpdateSoftwareSkin can rebuild the batch when the vertex source changes. Queries run on a tree
 * in object space and their results are carried back to world space. tMeshStateSwitch applies a
 * state to a whole entity tree, switching some meshes at once and collecting others.
 */
#include "engine/gfxscene/tMeshEntity.hpp"
#include "engine/gfxscene/LodDevVars.hpp"

#include "engine/anim/skeleton/tAnimatedSkeleton.hpp"
#include "engine/anim/skeleton/tSkinMap.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/device/tGeometryBufferVRam.hpp"
#include "engine/gfx/device/tIndexBufferVRam.hpp"
#include "engine/gfx/geometry/tGeometryFile.hpp"
#include "engine/gfxscene/GeometryBatch.hpp"
#include "engine/physics/bodies/tPhysicsSpace.hpp"
#include "engine/physics/bodies/tBody.hpp"
#include "engine/physics/shapes/tTriangleSourceShape.hpp"
#include "engine/scene/render/tRenderBatch.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <algorithm>
#include <limits>
#include <cmath>
#include <new>

namespace Ekr::Gfx
{
namespace
{
// Up to the high distance a mesh has fade 1, from the low distance on fade 0, unless the mesh
// overrides them.
tDevVarFloat gLodMeshHigh("Lod_MeshHigh", 25.0f, 0.0f, std::numeric_limits<f32>::max(), 1);
tDevVarFloat gLodMeshLow("Lod_MeshLow", 250.0f, 0.0f, std::numeric_limits<f32>::max(), 1);
// 0 leaves the choice to distance; 1, 2 and 3 force fades of 0, 0.5 and 1 in fUpdateLod.
u32 gLodForceMeshValue = 0;
tDevVarU32Ref gLodForceMesh("Lod_ForceMesh", &gLodForceMeshValue, 0, 3, 0);
tDevVarFloat gLodMeshShadowDrop("Lod_MeshShadowDrop", 500.0f, 0.0f, std::numeric_limits<f32>::max(), 1);
tDevVarBool gRebuildKdTrees("Debug_SceneGraph_BVH_RebuildKDTreesOnLoad", false);

tPolySoup fSoupOf(const lip::tSubMesh& subMesh) noexcept
{
    return {subMesh.mVertices.fBegin(), subMesh.mVertices.fCount(), subMesh.mTriangles.fBegin(),
            subMesh.mTriangles.fCount()};
}

// The index of the highest set bit; -1 for none.
s32 fHighestBit(u32 mask) noexcept
{
    s32 bit = -1;
    for (s32 i = 0; i < 32; ++i)
    {
        // Bits are tried upwards and the last hit stays: mask 0x5 gives 2.
        bit = (mask & (1u << i)) != 0 ? i : bit;
    }
    return bit;
}

template <typename tFunction>
void fForEachEntity(tEntity& entity, tFunction&& function)
{
    // Parents come before their children, and the same function object is used all the way down,
    // so what it gathers builds up over the whole tree.
    function(entity);
    for (u32 i = 0; i < entity.fChildCount(); ++i)
    {
        fForEachEntity(*entity.fChild(i), function);
    }
}

// Triangles before `from` were in the array when the caller passed it and are left as they are.
void fToWorld(const Math::tMat3f& matrix, tGrowableArray<Math::tTrianglef>& out, u32 from)
{
    for (u32 i = from; i < out.fCount(); ++i)
    {
        Math::tTrianglef& t = out[i];
        t = Math::tTrianglef(matrix.fXformPoint(t.mA), matrix.fXformPoint(t.mB), matrix.fXformPoint(t.mC));
    }
}
} // namespace

const tLogicClassToken tMeshEntity::cClassToken{"Gfx::tMeshEntity"};

// The entity keeps the addresses of the definition and the sub-mesh, not copies, so both must stay
// in place for as long as it lives.
tMeshEntity::tMeshEntity(const lip::tMeshEntityDef& def, const lip::tSubMesh& subMesh,
                         lip::tGeometryFile* geometry, tResource* scene, tMaterial* material)
    : tRenderableEntity(nullptr, def.base.mBounds), mDef(&def), mSubMesh(&subMesh), mGeometry(geometry),
      mMaterial(material)
{
    mSpawnData.mDefinition = &def.base;
    mSpawnData.mImage = tResourcePtr(scene);
    fSetStateMask(def.mStateMask);
    mCameraDepthOffset = def.mSortOffset;
    fSpatialObject().mFlags |= tSpatialObject::cFlagDecalReceiver;
    // Only state-0 meshes of the state kind show after spawn.
    if (def.mStateType == 1 || (def.mStateMask & 1) == 0)
    {
        // Mask 0x2 starts hidden and 0x3 starts shown, while type 1 starts hidden whatever its
        // mask.
        fSetFlags(cFlagHidden, true);
    }
    const tPolySoup soup = fSoupOf(subMesh);
    // The tree stored with the sub-mesh is tried first; it is built anew when the stored one is
    // refused or the variable demands it.
    if (gRebuildKdTrees || !mTree.fUseStored(soup, subMesh.mPolySoupKDTree))
    {
        mTree.fBuild(soup);
    }
    fMoveToXForm(def.base.mObjectToLocal);
}

tMeshEntity::~tMeshEntity()
{
    // Lets go of the batch while mSkinned, whose buffer it may name, still exists; members are
    // destroyed after this body.
    fSetRenderBatch(nullptr);
}

tLogic* tMeshEntity::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tRenderableEntity::fQueryDerived(token);
}

void tMeshEntity::fOnSpawn()
{
    // Runs once per shape: a mesh that already has one is not added to the body again. Without a
    // scene graph, physics space or world body the mesh spawns without collision.
    if (mCollisionWanted && !mCollision)
    {
        tSceneGraph* sceneGraph = fSceneGraph();
        auto* space =
            sceneGraph != nullptr ? dynamic_cast<tPhysicsSpace*>(sceneGraph->fPhysicsWorld()) : nullptr;
        tStaticBody* body = space != nullptr ? space->fWorldBody() : nullptr;
        if (body != nullptr)
        {
            mCollision = fMakeCollisionShape();
        }
        if (mCollision)
        {
            // Leads from the shape back to this entity; fOnDelete must clear it again.
            mCollision->fSetUserObject(this);
            body->fAddShape(mCollision.fGetRawPtr());
        }
    }
    tRenderableEntity::fOnSpawn();
}

void tMeshEntity::fOnDelete()
{
    if (mCollision)
    {
        tBody::fRemoveFromOwner(mCollision.fGetRawPtr());
        // The shape is reference counted and may have other holders, so its way back to this
        // entity is cut before the reference goes.
        mCollision->fSetUserObject(nullptr);
        mCollision.fRelease();
    }
    mSkin.reset();
    tRenderableEntity::fOnDelete();
}

void tMeshEntity::fStateMaskEnable(s32 state)
{
    // States are bit numbers: state 2 shows a mesh with mask 0x5, state 1 hides it. The range test
    // comes first to keep the shift valid, and a state outside 0 to 15 hides the mesh.
    const bool show = state >= 0 && state < 16 && (fStateMask() & (1u << state)) != 0;
    fSetFlags(cFlagHidden, !show);
}

void tMeshEntity::fUpdateLod(const Math::tVec3f& eye)
{
    if ((fFlags() & cFlagFullDetail) != 0)
    {
        fUpdateRenderBatch(1.0f, true, true);
        return;
    }
    f32 d = fWorldSpaceBox().fDistance(eye);
    // An override of 0 counts as unset and leaves the shared variable in force.
    const f32 nearDistance = mLodMediumOverride != 0.0f ? mLodMediumOverride : gLodMeshHigh.mValue;
    const f32 farDistance = mLodFarOverride != 0.0f ? mLodFarOverride : gLodMeshLow.mValue;
    // Clamping makes moves beyond either end count as no change: with limits 25 and 250, eyes at
    // 300 and 400 both give 250.
    d = std::max(std::min(d, farDistance), nearDistance);
    const f32 threshold = LodDevVars::gDistanceChangedThresh.mValue;
    // Compared with the distance of the last update, not of the last call, so slow drift adds up
    // until it passes the threshold.
    const bool moved = mLastLodDistance < d - threshold || mLastLodDistance > d + threshold;
    // A forced level skips this shortcut so that it takes hold without movement, and a mesh
    // without a batch gets one.
    if (!moved && gLodForceMesh.fValue() == 0 && fRenderBatch())
    {
        return;
    }
    mLastLodDistance = d;
    // With limits 25 and 250, a distance of 70 gives 1 - 45 / 225 = 0.8. Equal or reversed limits
    // give full detail instead of a division by zero or a negative span.
    f32 fade = farDistance > nearDistance ? 1.0f - (d - nearDistance) / (farDistance - nearDistance) : 1.0f;
    switch (gLodForceMesh.fValue())
    {
        case 1:
            fade = 0.0f;
            break;
        case 2:
            fade = 0.5f;
            break;
        case 3:
            fade = 1.0f;
            break;
        default:
            break;
    }
    fUpdateRenderBatch(fade, fade <= gLodMeshShadowDrop.mValue, true);
}

void tMeshEntity::fUpdateRenderBatch(f32 fade, bool castShadow, bool keep)
{
    // Stored before the geometry test, so later rebuilds repeat the latest request.
    mLastFade = fade;
    mLastCastShadow = castShadow;
    mLastKeep = keep;
    if (mGeometry == nullptr)
    {
        return;
    }
    lip::tIndexWindow window{};
    // The fade decides which window of the index buffer is drawn; the vertices are the same at
    // every fade.
    const tIndexBufferVRam* indices =
        fIndexBufferForLod(*mGeometry, mSubMesh->mGeometryBufferIndex, fade, window);
    // A filled skinned copy takes the place of the stored vertices, so whoever drops or makes that
    // copy must call this method again.
    const tGeometryBufferVRam* vertices = mSkinned && mSkinned->fNumVerts() != 0
                                              ? mSkinned.get()
                                              : fVertexBuffer(*mGeometry, mSubMesh->mGeometryBufferIndex);
    fSetGeometryBatch(*this, mBatch, vertices, indices, window, mMaterial.fGetRawPtr());
}

tAnimatable* tMeshEntity::fBindToSkeleton(tSceneSkeleton* skeleton)
{
    // Bone attachment is done for every mesh, with a skin or without.
    mDef->base.mProperties.fAttachToBone(*this, skeleton);
    const lip::tMesh* mesh = mDef->mMesh.get();
    const lip::tSkin* skin = mesh != nullptr ? mesh->mSkin.get() : nullptr;
    auto* animated = dynamic_cast<Anim::tAnimatedSkeleton*>(skeleton);
    if (skin == nullptr || animated == nullptr)
    {
        // Also drops the palette of an earlier skeleton, which would no longer match.
        mSkin.reset();
    }
    else
    {
        std::vector<tStringPtr> bones;
        bones.reserve(skin->mInfluences.fCount());
        for (const lip::tSkinInfluence& influence : skin->mInfluences)
        {
            const lip::tLoadInPlaceStringPtr* name = influence.mName.get();
            // A nameless influence still takes a slot, so entry i of the bone list stays influence
            // i of the skin.
            bones.push_back(name != nullptr ? tStringPtr(tStringPtr::fShareId(name->fStringId()))
                                            : tStringPtr());
        }
        const Anim::tSkinMap map(animated, bones.data(), static_cast<u32>(bones.size()));
        mSkin = std::make_unique<tSkinPalette>(map, static_cast<u32>(bones.size()));
    }
    return tRenderableEntity::fBindToSkeleton(skeleton);
}

void tMeshEntity::fSetSkinPalette(std::unique_ptr<tSkinPalette> palette)
{
    mSkin = std::move(palette);
}

const Math::tMat3f* tMeshEntity::fSkinningPalette(u32& count) const
{
    // Zeroed first, so a caller without a palette gets a null pointer with a count of 0.
    count = 0;
    return mSkin ? mSkin->fPalette(count) : nullptr;
}

void tMeshEntity::fUpdateSoftwareSkin()
{
    if (!fRenderBatch() || mGeometry == nullptr)
    {
        return;
    }
    const tRefCounterPtr<tDevice>& device = tDevice::fInstance();
    // Needs the device's software mode and a palette from fBindToSkeleton; losing either returns
    // the mesh to its stored vertices.
    const bool inForce = device && device->fUseSoftwareSkinning() && mSkin;
    if (!inForce)
    {
        if (mSkinned)
        {
            // The copy must go before the rebuild, since fUpdateRenderBatch prefers it for as long
            // as it exists. A negative last fade is replaced by 1, full detail.
            mSkinned.reset();
            fUpdateRenderBatch(mLastFade < 0.0f ? 1.0f : mLastFade, mLastCastShadow, mLastKeep);
        }
        return;
    }
    const u32 index = mSubMesh->mGeometryBufferIndex;
    if (index >= mGeometry->mGeometryPointers.fCount())
    {
        return;
    }
    const tGeometryBufferVRam* source =
        mGeometry->mGeometryPointers[index].mVRamBuffer.mDeviceResource.fGet();
    // mSkinRefused holds the one source that failed, so a different source is still tried.
    if (source == nullptr || source == mSkinRefused)
    {
        return;
    }
    // A buffer with enough room and the same format is filled again in place; a larger source or
    // another format needs a new one.
    const bool reuse = mSkinned && mSkinned->fNumVerts() >= source->fNumVerts() &&
                       mSkinned->fFormat().fFormat().fEquals(source->fFormat().fFormat());
    if (!reuse)
    {
        mSkinned = std::make_unique<tGeometryBufferVRam>();
        if (!mSkinned->fAllocate(*device, source->fFormat().fFormat(), source->fNumVerts(),
                                 tVRamBuffer::cLockable))
        {
            mSkinned.reset();
            return;
        }
    }
    const lip::tGeometryBufferPointer& stored = mGeometry->mGeometryPointers[index].base;
    // Widened before the addition, so the end of the vertex range is worked out in 64 bits.
    const u8* data =
        fVertexData(*mGeometry, index, static_cast<u64>(stored.mBufferOffset) + stored.mBufferSize);
    if (!mSkin->fSkinVertices(*mSkinned, data, stored.mBufferSize))
    {
        // Vertices skinning cannot read (the palette logged why), or a source short of them: the
        // mesh keeps drawing its own vertices, and they are not tried again.
        mSkinRefused = source;
        // Skinning can fail with the buffer locked or not, so the lock is tested before it is
        // released.
        if (mSkinned->fLocked())
        {
            mSkinned->fUnlockAll();
        }
        mSkinned.reset();
        fUpdateRenderBatch(mLastFade < 0.0f ? 1.0f : mLastFade, mLastCastShadow, mLastKeep);
        return;
    }
    mSkinned->fUnlockAll();
    // Refilling the buffer the batch already draws needs no new batch; only a change of buffer
    // does.
    if (!mBatch || mBatch->fDesc().mVertexBuffer != mSkinned.get())
    {
        fUpdateRenderBatch(mLastFade < 0.0f ? 1.0f : mLastFade, mLastCastShadow, mLastKeep);
    }
}

void tMeshEntity::fDebugDrawKdTree(tDebugDraw& geometry, s32 level) const
{
    mTree.fDebugRender(fGetMatrix(), geometry, level);
}

void tMeshEntity::fRayCast(const Math::tRayf& ray, tRayCastHit& hit)
{
    const Math::tMat3f toObject = fWorldToObject();
    // The ray is built from two points, so its end is the moved origin plus the turned extent. The
    // extent goes through as a vector because translation must not be added to it.
    const Math::tRayf local(toObject.fXformPoint(ray.mOrigin),
                            toObject.fXformPoint(ray.mOrigin) + toObject.fXformVector(ray.mExtent));
    tSegmentHit found;
    // On a miss the caller's hit is left unchanged.
    if (!mTree.fRayCast(local, found))
    {
        return;
    }
    hit.mNormal = fGetMatrix().fXformVector(found.mNormal);
    // The matrix keeps ratios along a line, so the fraction found in object space holds for the
    // world ray too.
    hit.mFraction = found.mT;
}

void tMeshEntity::fCollectTriangles(tGrowableArray<Math::tTrianglef>& out)
{
    const tPolySoup soup = fSoupOf(*mSubMesh);
    // Until the tree is ready nothing is added, even though the triangles are read from the
    // sub-mesh and not from the tree.
    if (!mTree.fIsReady())
    {
        return;
    }
    const u32 from = out.fCount();
    for (u32 i = 0; i < soup.mTriangleCount; ++i)
    {
        out.fPushBack(soup.fTriangle(i));
    }
    fToWorld(fGetMatrix(), out, from);
}

void tMeshEntity::fCollectTrianglesInBox(const Math::tAabbf& box, tGrowableArray<Math::tTrianglef>& out)
{
    const u32 from = out.fCount();
    mTree.fGatherTriangles(box.fTransform(fWorldToObject()), out);
    fToWorld(fGetMatrix(), out, from);
}

void tMeshEntity::fCollectTrianglesInObb(const Math::tObbf& box, tGrowableArray<Math::tTrianglef>& out)
{
    const Math::tMat3f toObject = fWorldToObject();
    Math::tObbf local;
    local.mCenter = toObject.fXformPoint(box.mCenter);
    for (int i = 0; i < 3; ++i)
    {
        // The axis carried into object space, its length kept in the half-length.
        const Math::tVec3f axis = toObject.fXformVector(box.mAxes[i]);
        // If the world-to-object matrix halves lengths, an axis of length 1 comes out at 0.5 and a
        // half-length of 4 becomes 2.
        const f32 length = axis.fLength();
        // An axis shrunk to almost nothing cannot be normalised without dividing by about zero, so
        // it and its half-length stay as they are.
        const bool degenerate = std::fabs(length) <= 1e-6f;
        local.mAxes[i] = degenerate ? axis : axis / length;
        local.mExtents[i] = box.mExtents[i] * (degenerate ? 1.0f : length);
    }
    const u32 from = out.fCount();
    // The tree is asked with the aligned box around the turned one, so triangles outside the
    // turned box can be among the results.
    mTree.fGatherTriangles(local.fToAabb(), out);
    fToWorld(fGetMatrix(), out, from);
}

tRefCounterPtr<tCollisionShape> tMeshEntity::fMakeCollisionShape()
{
    // A failed allocation gives a null pointer, which fOnSpawn checks before it adds the shape.
    return tRefCounterPtr<tCollisionShape>(new (std::nothrow) tMeshShape(*this));
}

// States count from 1 here, with 0 for none: state 3 gives bit 2, mask 0x4. In range mode the mask
// runs from bit mFirstState up to bit mState - 1, so first 1 and state 4 give 0xE.
u32 tMeshStateSwitch::fMask() const noexcept
{
    if (mRangeMode != 0)
    {
        u32 mask = 0;
        for (u32 bit = mFirstState; bit + 1 <= mState && bit < 32; ++bit)
        {
            mask |= 1u << bit;
        }
        return mask;
    }
    return mState > 0 && mState <= 32 ? 1u << (mState - 1) : 0u;
}

// The result tells fWalk whether to go on to the entity's children.
bool tMeshStateSwitch::fVisit(tEntity& entity, bool fallback)
{
    if (mSkipLogicEntities != 0 && entity.fLogic() != nullptr)
    {
        return false;
    }
    const bool skipped = (entity.fGameTags() & mSkipTagMask) != 0;
    tMeshEntity* mesh = fLogicCast<tMeshEntity>(&entity);
    if (mesh == nullptr)
    {
        if (skipped)
        {
            // A skipped tag on an entity that is no mesh cuts off its whole subtree; on a mesh,
            // further down, it passes over that mesh alone.
            return false;
        }
        // The first walk has already given these entities their state, so the fallback walk leaves
        // them alone.
        if (!fallback)
        {
            if (auto* stateable = fLogicCast<tStateableEntity>(&entity))
            {
                stateable->fStateMaskEnable(mState);
            }
        }
        return true;
    }
    if (skipped || !mesh->fStateSwitchingEnabled())
    {
        return true;
    }
    const u16 mask = mesh->fDef().mStateMask;
    if (fallback)
    {
        if ((mask & 1) != 0)
        {
            // The fallback collects meshes of either type that have state 0 in their mask.
            mCollected.fPushBack(tRefCounterPtr<tMeshEntity>(mesh));
        }
        return true;
    }
    if (mesh->fDef().mStateType == 0)
    {
        mHighest = std::max(mHighest, fHighestBit(mask));
        // Here mState is itself the bit number, unlike in fMask, where state n stands for bit n -
        // 1.
        mesh->fStateMaskEnable(mState);
    }
    else if (mNoCollect == 0 && (mask & fMask()) != 0)
    {
        mCollected.fPushBack(tRefCounterPtr<tMeshEntity>(mesh));
    }
    return true;
}

void tMeshStateSwitch::fWalk(tEntity& entity, bool fallback, bool root)
{
    // The root's children are walked even when the root itself is refused; a refusal further down
    // ends that branch.
    if (!fVisit(entity, fallback) && !root)
    {
        return;
    }
    for (u32 i = 0; i < entity.fChildCount(); ++i)
    {
        fWalk(*entity.fChild(i), fallback, false);
    }
}

void tMeshStateSwitch::fApply(tEntity& root)
{
    fWalk(root, false, true);
    // The second walk runs when the first collected nothing and mHighest is 0, meaning no mesh of
    // type 0 offered a state above 0.
    if (mNoCollect == 0 && mAllowFallback != 0 && mHighest == 0 && mCollected.fCount() == 0)
    {
        fWalk(root, true, true);
    }
}

void fCountMeshStates(tEntity& root, s32& highest, s32& highestPiece)
{
    // Both stay -1 when no mesh of that type has a state bit set. The root itself is not counted,
    // only what lies below it.
    highest = -1;
    highestPiece = -1;
    for (u32 i = 0; i < root.fChildCount(); ++i)
    {
        fForEachEntity(*root.fChild(i),
                       [&](tEntity& entity)
                       {
                           if (auto* mesh = fLogicCast<tMeshEntity>(&entity))
                           {
                               const s32 bit = fHighestBit(mesh->fDef().mStateMask);
                               // Type 0 meshes raise the first result, all other types the second.
                               s32& target = mesh->fDef().mStateType == 0 ? highest : highestPiece;
                               target = std::max(target, bit);
                           }
                       });
    }
}

void fSetMeshStateSwitching(tEntity& root, bool enabled)
{
    fForEachEntity(root,
                   [&](tEntity& entity)
                   {
                       if (auto* mesh = fLogicCast<tMeshEntity>(&entity))
                       {
                           mesh->fSetStateSwitchingEnabled(enabled);
                       }
                   });
}

Math::tAabbf fCombinedMeshObjectSpaceBox(tEntity& root)
{
    // Starts inverted so that the first corner sets both ends; if no visible mesh is found, the
    // box is returned in this invalid form.
    Math::tAabbf box(Math::tVec3f(1e10f, 1e10f, 1e10f), Math::tVec3f(-1e10f, -1e10f, -1e10f));
    const Math::tMat3f toRoot = root.fWorldToObject();
    fForEachEntity(root,
                   [&](tEntity& entity)
                   {
                       auto* mesh = fLogicCast<tMeshEntity>(&entity);
                       if (mesh == nullptr || (mesh->fFlags() & tRenderableEntity::cFlagHidden) != 0)
                       {
                           return;
                       }
                       // Read from the right, the product takes a mesh's box from its own space to
                       // the world and from there into the root's space.
                       const Math::tAabbf local =
                           mesh->fObjectSpaceBox().fTransform(toRoot * mesh->fGetMatrix());
                       box.fGrow(local.mMin);
                       box.fGrow(local.mMax);
                   });
    return box;
}

Math::tAabbf fCombinedMeshWorldSpaceBox(tEntity& root)
{
    const Math::tAabbf local = fCombinedMeshObjectSpaceBox(root);
    // An invalid box, from a tree without visible meshes, is passed on untouched so that callers
    // can still recognise it.
    return local.fIsValid() ? local.fTransform(root.fGetMatrix()) : local;
}
} // namespace Ekr::Gfx
