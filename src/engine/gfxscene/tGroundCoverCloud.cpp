/*
 * Keeps the instances near the camera ready to draw. Spawning makes one layer per element and one
 * cell per grid square, but activates nothing. Each camera preparation then picks a window of
 * cells, lists their entries in the layers, gathers the matrices of changed layers into their
 * buffers and rebuilds the list of render instances that the collection step hands out. Layers
 * point into the cells' entries, so cells must be deactivated before either container is rebuilt.
 * The switches and distances at the top are shared by all clouds.
 */
#include "engine/gfxscene/tGroundCoverCloud.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/drawing/tFileMaterial.hpp"
#include "engine/gfx/formats/VertexFormats.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Ekr::Gfx
{
namespace
{
tDevVarBool gDisable("Renderer_GroundCover_Disable", false);
tDevVarBool gDisableShadows("Renderer_GroundCover_DisableShadows", true);
tDevVarBool gLockFrustum("Renderer_GroundCover_LockFrustum", false);

// Negative means no override; 0 is a real override and means an unlimited distance.
f32 gDistanceOverride = -1.f;
f32 gDistanceScale = 1.f;
bool gSplitScreen = false;
bool gDisabledBySettings = false;

// Collects the renderables below `root`: its direct renderable children in order, then the same
// for each child's subtree, child by child.
void fCollectTemplates(tEntity& root, std::vector<tRenderableEntity*>& out)
{
    for (u32 i = 0; i < root.fChildCount(); ++i)
    {
        if (auto* renderable = fLogicCast<tRenderableEntity>(root.fChild(i)))
        {
            out.push_back(renderable);
        }
    }
    // Children that are not renderable are descended into as well. With children A and B, and C
    // below A, the result is A, B, C.
    for (u32 i = 0; i < root.fChildCount(); ++i)
    {
        fCollectTemplates(*root.fChild(i), out);
    }
}
} // namespace

const tLogicClassToken tGroundCoverCloud::cClassToken{"tGroundCoverCloud"};

void tGroundCoverCloud::fSetSplitScreen(bool on) noexcept
{
    gSplitScreen = on;
}
bool tGroundCoverCloud::fIsGloballyDisabled() noexcept
{
    // The graphics settings' switch is left out here: it doesn't make a cloud inactive but empties
    // its window in fPrepareForCamera.
    return gDisable || gSplitScreen;
}
void tGroundCoverCloud::fSetDistanceOverride(f32 distance) noexcept
{
    gDistanceOverride = distance;
}
bool tGroundCoverCloud::fHasDistanceOverride() noexcept
{
    return gDistanceOverride >= 0.f;
}
void tGroundCoverCloud::fSetDisabledBySettings(bool disabled) noexcept
{
    gDisabledBySettings = disabled;
}
bool tGroundCoverCloud::fDisabledBySettings() noexcept
{
    return gDisabledBySettings;
}
void tGroundCoverCloud::fSetDistanceScale(f32 scale) noexcept
{
    gDistanceScale = scale;
}
f32 tGroundCoverCloud::fDistanceScale() noexcept
{
    return gDistanceScale;
}

void tGroundCoverCloud::fApplyGrassDistanceSetting(u32 value) noexcept
{
    // The entry for 0 is 1, not 0: a scale of 0 would give a distance of 0, which
    // fPrepareForCamera takes as unlimited. Values above 3 count as 3.
    static constexpr f32 cScales[4] = {1.0f, 0.25f, 0.5f, 1.0f};
    fSetDisabledBySettings(value == 0);
    fSetDistanceScale(cScales[std::min(value, 3u)]);
}

f32 tGroundCoverCloud::fViewDistance(const lip::tGroundCoverCloudDef& def) noexcept
{
    // An override is used as it is, without the scale. With no override, a fade distance of 80 at
    // scale 0.25 gives 20.
    return gDistanceOverride >= 0.f ? gDistanceOverride : def.mFadeDist * gDistanceScale;
}

u32 tGroundCoverCloud::fMemorySize(const lip::tGroundCoverCloudDef& def) noexcept
{
    // Grows with the number of elements alone, not with the instances: 3 elements give 84 + 72 =
    // 156.
    return 84 + 24 * def.mElements.fCount();
}

u32 tGroundCoverCloud::fInstanceCapacity(u32 capacity, u32 total) noexcept
{
    // A capacity of 100 stays for 60 instances, becomes 50 for 40 (100 is over 80) and 150 for
    // 120. The slack lets the active set vary a little without a new device buffer each time. The
    // 64-bit products can't wrap.
    if (capacity < total || static_cast<u64>(capacity) > 2 * static_cast<u64>(total))
    {
        return static_cast<u32>(static_cast<u64>(total) * 5 / 4);
    }
    return capacity;
}

bool tGroundCoverCloud::fValidate(const lip::tGroundCoverCloudDef& def) noexcept
{
    const u64 cells = static_cast<u64>(def.mDimX) * def.mDimZ;
    const u64 entries = cells * def.mElements.fCount();
    // Written as a negated comparison so that a NaN unit size fails too. The unit size is a
    // divisor in fPrepareForCamera, so it must be above 0.
    if (!(def.mUnitSize > 0.f) || !std::isfinite(def.mUnitSize) || !std::isfinite(def.mWorldLengthX) ||
        !std::isfinite(def.mWorldLengthZ) || !std::isfinite(def.mFadeDist))
    {
        return false;
    }
    // With no instance lists to vouch for the grid's dimensions, the cell count itself is limited
    // before fBuildCells allocates that many.
    if (def.mInstanceMatrices.fCount() == 0)
    {
        return cells <= cMaxEmptyCells;
    }
    // One list per pair of cell and element: a 4 by 3 grid with 2 elements needs 24.
    return entries == def.mInstanceMatrices.fCount();
}

tGroundCoverCloud::tGroundCoverCloud(const lip::tGroundCoverCloudDef& def) noexcept : mDef(def) {}

tGroundCoverCloud::~tGroundCoverCloud() = default;

tLogic* tGroundCoverCloud::fQueryDerived(const tLogicClassToken& token)
{
    // Tokens are compared by address, so the class is identified by its one static token object.
    return &token == &cClassToken ? this : tRenderableGroup::fQueryDerived(token);
}

void tGroundCoverCloud::fOnSpawn()
{
    tRenderableGroup::fOnSpawn();
    fBuildLayers();
    fBuildCells();
}

void tGroundCoverCloud::fOnDelete()
{
    // Empties the layers' lists and the window; the layers and cells themselves stay allocated.
    fDeactivateAll();
    mRenderInstances.fSetCount(0);
    tRenderableGroup::fOnDelete();
}

void tGroundCoverCloud::fOnMoved(bool recomputeRelative)
{
    tRenderableGroup::fOnMoved(recomputeRelative);
    // Resetting the window makes the next camera preparation activate its cells again and so
    // refill the buffers. Otherwise an unchanged window would return early in fSetWindow and the
    // old matrices would go on being drawn.
    fDeactivateAll();
    fTransformInstances();
}

void tGroundCoverCloud::fBuildLayers()
{
    // Must come before the layers go: an active entry's position is an index into its layer's
    // list.
    fDeactivateAll();
    mLayers.clear();
    // An element without a scene still gets a layer, so that layer and element indices stay equal.
    mLayers.resize(mDef.mElements.fCount());
    for (u32 e = 0; e < mDef.mElements.fCount(); ++e)
    {
        const lip::tLoadInPlaceResourcePtr* scene = mDef.mElements[e].mSgFile.get();
        tEntity* root =
            scene != nullptr && scene->base.fPathId() != 0
                ? fSpawnChildImmediate(tFilePathPtr(tFilePathPtr::fShareId(scene->base.fPathId())))
                : nullptr;
        if (root == nullptr)
        {
            continue;
        }
        // The templates themselves are never drawn.
        tRenderableEntity::fSetInvisibleRecursive(*root, true);
        std::vector<tRenderableEntity*> templates;
        fCollectTemplates(*root, templates);
        for (tRenderableEntity* renderable : templates)
        {
            fAddTemplate(e, *renderable);
        }
    }
}

void tGroundCoverCloud::fAddTemplate(u32 element, tRenderableEntity& renderable)
{
    if (element >= mLayers.size())
    {
        return;
    }
    tBatch batch;
    batch.mTemplate = tRefCounterPtr<tRenderableEntity>(&renderable);
    // Full detail forced: the template's batch is its full-detail one, which a mesh only makes
    // in its level-of-detail update.
    renderable.fSetFlags(cFlagFullDetail, true);
    renderable.fUpdateLod(renderable.fGetMatrix().fTranslation());
    const tRefCounterPtr<tRenderBatch> drawn = fMakeInstancedBatch(batch, element);
    // For a template without a render batch, drawn is null. The entry is still added, so batch
    // indices follow the order of the templates.
    batch.mInstance = tRefCounterPtr<tRenderableEntity>(
        new tRenderableEntity(drawn.fGetRawPtr(), renderable.fObjectSpaceBox()));
    // Carries over the flag that fCollectRenderables tests in shadow passes.
    batch.mInstance->fSetFlags(tRenderableEntity::cFlagCreation2,
                               (renderable.fFlags() & tRenderableEntity::cFlagCreation2) != 0);
    // The render batch holds raw pointers to the format and the instance buffer. Both are separate
    // heap objects, so moving the batch or growing the vector leaves those pointers valid.
    mLayers[element].mBatches.push_back(std::move(batch));
    // The next preparation gives the new instance its distance and fills its buffer.
    mDrawDistance = -1.f;
    mLayers[element].mDirty = true;
}

void tGroundCoverCloud::fSetColorMap(const tTextureReference& map)
{
    // Kept for batches made later, which read it in fMakeInstancedBatch.
    mColorMap = map;
    for (tLayer& layer : mLayers)
    {
        for (tBatch& batch : layer.mBatches)
        {
            if (batch.mMaterial)
            {
                batch.mMaterial->mColorMap = map;
            }
        }
    }
}

tRefCounterPtr<tRenderBatch> tGroundCoverCloud::fMakeInstancedBatch(tBatch& batch, u32 element)
{
    const tRefCounterPtr<tRenderBatch> source = batch.mTemplate->fRenderBatch();
    if (!source)
    {
        return {};
    }
    // Works on a copy, so the template's own batch keeps its material and format.
    tRenderBatchDesc desc = source->fDesc();
    const tVertexFormatVRam* mesh = desc.mVertexFormat;
    batch.mFormat = std::make_unique<tVertexFormatVRam>(
        VertexFormats::fInstanced(mesh != nullptr ? &mesh->fFormat() : nullptr));
    // Has no storage yet; fUploadInstances allocates it once the layer's capacity is known.
    batch.mInstances = std::make_unique<tGeometryBufferVRam>();
    batch.mMaterial = tRefCounterPtr<tGroundCoverMaterial>(new tGroundCoverMaterial());
    tGroundCoverMaterial& material = *batch.mMaterial;
    const Math::tVec3f origin = fGetMatrix().fTranslation();
    material.mCentreX = origin.x;
    material.mCentreZ = origin.z;
    material.mWidth = mDef.mWorldLengthX;
    material.mDepth = mDef.mWorldLengthZ;
    material.mColorMap = mColorMap;
    material.mColorFactor = mDef.mElements[element].mColorFactor;
    material.mWindParameter = mDef.mElements[element].mBendFactor;
    // Stays null when the template's material is of another class; the state copied below is taken
    // over in either case.
    material.mWrapped = tRefCounterPtr<tFileMaterial>(dynamic_cast<tFileMaterial*>(desc.mMaterial));
    if (desc.mMaterial != nullptr)
    {
        // Filed, blended and culled as the template's material is.
        material.mRenderState = desc.mMaterial->mRenderState;
        material.mPassFlags = desc.mMaterial->mPassFlags;
        material.mBlendMode = desc.mMaterial->mBlendMode;
        material.mFlags = desc.mMaterial->mFlags;
    }
    desc.mMaterial = &material;
    desc.mVertexFormat = batch.mFormat.get();
    desc.mInstanceBuffer = batch.mInstances.get();
    // The new bits are added to the template's sort byte, so its own sorting bits survive.
    desc.fSetFirstVertexAndSort(desc.fFirstVertex(),
                                desc.fSortByte() | tRenderBatchDesc::cSortInstanced | cSortGroundCover);
    return tRenderBatch::fCreate(desc);
}

void tGroundCoverCloud::fUploadInstances(tBatch& batch, const tLayer& layer)
{
    tGeometryBufferVRam* buffer = batch.mInstances.get();
    const tRefCounterPtr<tDevice>& device = tDevice::fInstance();
    if (buffer == nullptr || !device)
    {
        return;
    }
    // Allocates only when the size differs. fInstanceCapacity holds the capacity steady over small
    // changes, so most refills can reuse the buffer.
    if (buffer->fNumVerts() != layer.mCapacity &&
        !buffer->fAllocate(*device, VertexFormats::fInstanceMatrix(), layer.mCapacity,
                           tVRamBuffer::cLockable | tVRamBuffer::cDynamic))
    {
        buffer->fDeallocate();
        return;
    }
    u8* rows = buffer->fLock();
    if (rows == nullptr)
    {
        // Draws nothing rather than rows left from an earlier set of cells.
        buffer->fSetNumInstances(0);
        return;
    }
    const u32 count = std::min(static_cast<u32>(layer.mBuffer.size()), buffer->fNumVerts());
    for (u32 i = 0; i < count; ++i)
    {
        // Source matrices are packed while rows are a stride apart, so the stride must be at least
        // the size of one matrix.
        std::memcpy(rows + static_cast<std::size_t>(i) * buffer->fStride(), &layer.mBuffer[i],
                    sizeof(Math::tMat3f));
    }
    buffer->fUnlock(0, count);
    buffer->fSetNumInstances(count);
}

void tGroundCoverCloud::fBuildCells()
{
    mWindow = tWindow();
    // The layers' lists point at entries inside mCells, so they must be emptied before the cells
    // are destroyed.
    fDeactivateAll();
    mCells.clear();
    if (!fValidate(mDef))
    {
        return;
    }
    mCells.resize(static_cast<std::size_t>(static_cast<u64>(mDef.mDimX) * mDef.mDimZ));
    // Such cells can become active but have no entries, so they add nothing to any layer.
    if (mDef.mInstanceMatrices.fCount() == 0)
    {
        return;
    }
    const u32 elements = mDef.mElements.fCount();
    for (std::size_t c = 0; c < mCells.size(); ++c)
    {
        mCells[c].mEntries.resize(elements);
        for (u32 e = 0; e < elements; ++e)
        {
            // Lists are ordered by cell, then element: with 3 elements, element 2 of cell 9 is
            // list 29. The size is set here once, and the layer totals rely on it not changing
            // while a cell is active.
            mCells[c].mEntries[e].mWorld.resize(
                mDef.mInstanceMatrices[static_cast<u32>(c * elements + e)].fCount());
        }
    }
    fTransformInstances();
}

// Overwrites matrices in place and marks no layer dirty, so active cells must be deactivated
// first, as fOnMoved does, for the new values to reach the buffers.
void tGroundCoverCloud::fTransformInstances()
{
    if (mDef.mInstanceMatrices.fCount() == 0)
    {
        return;
    }
    const Math::tMat3f& toWorld = fGetMatrix();
    const u32 elements = mDef.mElements.fCount();
    for (std::size_t c = 0; c < mCells.size(); ++c)
    {
        for (u32 e = 0; e < elements && e < mCells[c].mEntries.size(); ++e)
        {
            const lip::Array<lip::tGroundCoverInstanceData>& local =
                mDef.mInstanceMatrices[static_cast<u32>(c * elements + e)];
            tCellEntry& entry = mCells[c].mEntries[e];
            for (u32 k = 0; k < local.fCount() && k < entry.mWorld.size(); ++k)
            {
                entry.mWorld[k] = toWorld * local[k].mMatrix;
            }
        }
    }
}

// The cell must be inactive: a second activation would list its entries twice and count their
// instances twice. fSetWindow checks this.
void tGroundCoverCloud::fActivate(u32 cell)
{
    tCell& target = mCells[cell];
    for (std::size_t e = 0; e < target.mEntries.size() && e < mLayers.size(); ++e)
    {
        tCellEntry& entry = target.mEntries[e];
        tLayer& layer = mLayers[e];
        if (entry.mWorld.empty())
        {
            // Entries without instances are never listed; -1 makes fDeactivate pass over them.
            entry.mPosition = -1;
            continue;
        }
        // Remembers the slot so that fDeactivate can remove the entry without a search.
        entry.mPosition = static_cast<s32>(layer.mList.size());
        layer.mList.push_back(&entry);
        layer.mTotal += static_cast<u32>(entry.mWorld.size());
        layer.mDirty = true;
    }
    target.mActive = true;
}

void tGroundCoverCloud::fDeactivate(u32 cell)
{
    tCell& target = mCells[cell];
    if (!target.mActive)
    {
        return;
    }
    for (std::size_t e = 0; e < target.mEntries.size() && e < mLayers.size(); ++e)
    {
        tCellEntry& entry = target.mEntries[e];
        if (entry.mPosition < 0)
        {
            continue;
        }
        tLayer& layer = mLayers[e];
        const std::size_t at = static_cast<std::size_t>(entry.mPosition);
        // Fills the gap with the last entry, which must then learn its new slot. Removing a from
        // [a, b, c] gives [c, b] with c at 0. The order of a list therefore carries no meaning.
        if (at + 1 != layer.mList.size())
        {
            layer.mList[at] = layer.mList.back();
            layer.mList[at]->mPosition = entry.mPosition;
        }
        layer.mList.pop_back();
        layer.mTotal -= static_cast<u32>(entry.mWorld.size());
        layer.mDirty = true;
        entry.mPosition = -1;
    }
    target.mActive = false;
}

void tGroundCoverCloud::fDeactivateAll()
{
    for (u32 c = 0; c < mCells.size(); ++c)
    {
        fDeactivate(c);
    }
    // Back to the empty window, so that the next fSetWindow doesn't take these cells for active
    // ones.
    mWindow = tWindow();
}

void tGroundCoverCloud::fSetWindow(u32 minX, u32 minZ, u32 maxX, u32 maxZ)
{
    tWindow next;
    next.mMinX = minX;
    next.mMinZ = minZ;
    next.mMaxX = maxX;
    next.mMaxZ = maxZ;
    // An equal window means the same active cells, so a camera moving within its cells costs no
    // refill.
    if (!fStreamsCells() || next == mWindow)
    {
        return;
    }
    const u32 dimX = mDef.mDimX;
    // Gives -1 outside the grid or when no cells were built, so a window set from outside can't
    // index past mCells. Rows run along x: in a grid 4 wide, x 1 and z 2 is cell 9.
    const auto fCell = [&](u32 x, u32 z) -> s64
    { return x < dimX && z < mDef.mDimZ && !mCells.empty() ? s64(x) + s64(z) * dimX : -1; };
    if (!mWindow.fIsEmpty())
    {
        const tWindow old = mWindow;
        for (u32 z = old.mMinZ; z < old.mMaxZ; ++z)
        {
            for (u32 x = old.mMinX; x < old.mMaxX; ++x)
            {
                // Only cells outside the new window go. From x 2..6 to 4..8, max exclusive,
                // columns 2 and 3 leave, 6 and 7 enter, and 4 and 5 are untouched.
                const bool leaves = x < minX || x >= maxX || z < minZ || z >= maxZ;
                const s64 cell = fCell(x, z);
                if (leaves && cell >= 0)
                {
                    fDeactivate(static_cast<u32>(cell));
                }
            }
        }
    }
    mWindow = next;
    for (u32 z = minZ; z < maxZ; ++z)
    {
        for (u32 x = minX; x < maxX; ++x)
        {
            const s64 cell = fCell(x, z);
            if (cell >= 0 && !mCells[static_cast<u32>(cell)].mActive)
            {
                fActivate(static_cast<u32>(cell));
            }
        }
    }
}

void tGroundCoverCloud::fPrepareForCamera(const tCamera& camera)
{
    // A locked frustum keeps the last window and render instances, whatever the camera does. An
    // inactive cloud may keep its list too, since fCollectRenderables checks for that itself.
    if (!fIsActive() || gLockFrustum)
    {
        return;
    }
    const f32 distance = fViewDistance(mDef);
    // The stored distance starts at -1, and fAddTemplate sets it back to that, so new instances
    // get their fade here even when the view distance is unchanged.
    if (distance != mDrawDistance)
    {
        mDrawDistance = distance;
        for (tLayer& layer : mLayers)
        {
            for (tBatch& batch : layer.mBatches)
            {
                batch.mInstance->fSetFade(this, distance == 0.f ? cForeverDistance : distance, 0.f);
            }
        }
    }
    if (distance <= 0.f)
    {
        // An unlimited distance takes the whole grid, wherever the camera is, and comes before the
        // settings' switch.
        fSetWindow(0, 0, mDef.mDimX, mDef.mDimZ);
    }
    else if (fDisabledBySettings())
    {
        // Holds no cell, so whatever was active leaves.
        fSetWindow(0, 0, 0, 0);
    }
    else
    {
        // Measured in the cloud's own space, where the grid is aligned to the axes however the
        // cloud is turned.
        const Math::tVec3f local = fWorldToObject().fXformPoint(camera.fEye());
        const f32 unit = mDef.mUnitSize;
        // Shifts the origin from the grid's centre to half a unit before its edge, so cell k is
        // centred k units from the edge. With length 100, unit 10, the camera at 0 and distance
        // 20, u is 55 and the window runs from floor(3.5) = 3 to ceil(7.5) = 8, exclusive.
        const f32 u = local.x + mDef.mWorldLengthX / 2.f + unit / 2.f;
        const f32 v = local.z + mDef.mWorldLengthZ / 2.f + unit / 2.f;
        const auto fClamp = [](f32 value, u32 dim)
        {
            // First to at most the dimension, then to at least 0 (a NaN ends at 0).
            const f32 clamped = std::min(value, static_cast<f32>(dim));
            // The limits come before the cast because converting a negative or too large float to
            // an unsigned integer is undefined.
            return clamped > 0.f ? static_cast<u32>(clamped) : 0u;
        };
        fSetWindow(fClamp(std::floor((u - distance) / unit), mDef.mDimX),
                   fClamp(std::floor((v - distance) / unit), mDef.mDimZ),
                   fClamp(std::ceil((u + distance) / unit), mDef.mDimX),
                   fClamp(std::ceil((v + distance) / unit), mDef.mDimZ));
    }
    for (tLayer& layer : mLayers)
    {
        if (!layer.mDirty)
        {
            continue;
        }
        layer.mDirty = false;
        // Nothing to upload: the loop below leaves such a layer out, so its old device contents
        // aren't drawn.
        if (layer.mTotal == 0)
        {
            continue;
        }
        layer.mCapacity = fInstanceCapacity(layer.mCapacity, layer.mTotal);
        layer.mBuffer.clear();
        layer.mBuffer.reserve(layer.mCapacity);
        for (const tCellEntry* entry : layer.mList)
        {
            layer.mBuffer.insert(layer.mBuffer.end(), entry->mWorld.begin(), entry->mWorld.end());
        }
        for (tBatch& batch : layer.mBatches)
        {
            fUploadInstances(batch, layer);
        }
    }
    // Rebuilt on each preparation, as layers gain or lose their last instance when the window
    // moves.
    mRenderInstances.fSetCount(0);
    for (const tLayer& layer : mLayers)
    {
        if (layer.mTotal == 0)
        {
            continue;
        }
        for (const tBatch& batch : layer.mBatches)
        {
            mRenderInstances.fPushBack(batch.mInstance);
        }
    }
}

void tGroundCoverCloud::fCollectRenderables(tCollector collector, void* user, bool shadowPass)
{
    if ((shadowPass && gDisableShadows) || !fIsActive())
    {
        return;
    }
    for (u32 i = 0; i < mRenderInstances.fCount(); ++i)
    {
        tRenderableEntity* instance = mRenderInstances[i].fGetRawPtr();
        if (shadowPass && (instance->fFlags() & tRenderableEntity::cFlagCreation2) == 0)
        {
            continue;
        }
        // Passes the address of a local pointer, so the collector must read it during the call.
        collector(user, &instance, 1);
    }
}
} // namespace Ekr::Gfx
