#pragma once

// Ground cover: grass, flowers and pebbles strewn in thousands over a terrain. A cloud
// definition carries, for every cell of a regular grid laid over the terrain and for every
// element (one kind of prop), the instance matrices placed offline. The cloud spawns each
// element's scene once as an invisible template, takes every renderable in it, and keeps per
// element the world matrices of the instances in the cells near the camera: cells are switched
// on and off as the camera moves, and an element's instance buffer is refilled only when its set
// of active cells changed. Each template renderable gets one render instance whose batch draws
// the template's geometry once per buffered matrix in one instanced draw: its material wraps the
// template's in a ground-cover material, its vertex format puts the instance-matrix rows before
// the template's, and its instance buffer holds the matrices on the device.

#include "engine/gfx/device/tGeometryBufferVRam.hpp"
#include "engine/gfx/drawing/tGroundCoverMaterial.hpp"
#include "engine/gfxscene/HeightFieldRecords.hpp"
#include "engine/scene/render/tCamera.hpp"
#include "engine/scene/world/tRenderableGroup.hpp"

#include <memory>
#include <vector>

namespace Ekr::Gfx
{
class tGroundCoverCloud : public tRenderableGroup
{
public:
    static const tLogicClassToken cClassToken;
    // The draw distance given to the render instances for an unlimited view distance.
    static constexpr f32 cForeverDistance = 1000000.0f;
    // A grid of more cells than this is refused (nothing is built) unless the file's instance
    // lists, which are checked against the image, account for every cell.
    static constexpr u64 cMaxEmptyCells = 1u << 22;
    // The sort bit the instanced batches carry beside the instancing bit.
    static constexpr u32 cSortGroundCover = tRenderBatchDesc::cSortGroundCover;
    // The flag that forces a template to its full detail (a mesh's full-detail flag).
    static constexpr u32 cFlagFullDetail = tRenderableEntity::cFlagCreation80;

    // Process-wide controls, set from the main thread. The split-screen flag and
    // "Renderer_GroundCover_Disable" make every cloud inactive; a distance override of 0 or more
    // replaces every cloud's view distance; the graphics settings scale it, or disable it.
    static void fSetSplitScreen(bool on) noexcept;
    static bool fIsGloballyDisabled() noexcept;
    static void fSetDistanceOverride(f32 distance) noexcept;
    static bool fHasDistanceOverride() noexcept;
    static void fSetDisabledBySettings(bool disabled) noexcept;
    static bool fDisabledBySettings() noexcept;
    static void fSetDistanceScale(f32 scale) noexcept;
    static f32 fDistanceScale() noexcept;
    // The grass-distance setting 0 to 3: disabled at 0, scales 1, 0.25, 0.5, 1.
    static void fApplyGrassDistanceSetting(u32 value) noexcept;

    // The definition's view distance: the override when there is one, else its fade distance
    // scaled.
    static f32 fViewDistance(const lip::tGroundCoverCloudDef& def) noexcept;
    static u32 fMemorySize(const lip::tGroundCoverCloudDef& def) noexcept;
    // The instance capacity a buffer of `capacity` takes for `total` instances: kept within
    // [total, 2 x total], else total x 5 / 4.
    static u32 fInstanceCapacity(u32 capacity, u32 total) noexcept;
    // Whether a loaded definition's sizes fit its lists (see cMaxEmptyCells).
    static bool fValidate(const lip::tGroundCoverCloudDef& def) noexcept;

    // The definition must outlive the cloud (it lives in the terrain's definition).
    explicit tGroundCoverCloud(const lip::tGroundCoverCloudDef& def) noexcept;
    ~tGroundCoverCloud() override;

    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    void fOnSpawn() override;
    void fOnDelete() override;
    void fOnMoved(bool recomputeRelative) override;

    bool fIsActive() const override { return !fIsGloballyDisabled(); }
    void fPrepareForCamera(const tCamera& camera) override;
    // Nothing in shadow passes while "Renderer_GroundCover_DisableShadows" is on, or while
    // inactive; in shadow passes only instances that cast shadows.
    void fCollectRenderables(tCollector collector, void* user, bool shadowPass) override;
    virtual bool fStreamsCells() const { return true; }

    // The active rectangle, max exclusive; the empty window is min 0xFFFFFFFF, max 0.
    struct tWindow
    {
        u32 mMinZ = 0xFFFFFFFFu, mMinX = 0xFFFFFFFFu, mMaxZ = 0, mMaxX = 0;
        bool operator==(const tWindow&) const noexcept = default;
        bool fIsEmpty() const noexcept { return !(mMaxX >= mMinX && mMaxZ >= mMinZ); }
    };
    void fSetWindow(u32 minX, u32 minZ, u32 maxX, u32 maxZ);
    // Draws the renderable once per instance of the element (the layers are built at spawn from
    // the elements' scenes; nothing for an element the definition does not have).
    void fAddTemplate(u32 element, tRenderableEntity& renderable);
    void fDeactivateAll();
    // The colour map laid over the whole cloud, which tints its elements by their colour factors
    // (the terrain hands over its definition's, resolved in its depot). Batches made before take
    // it too.
    void fSetColorMap(const tTextureReference& map);
    const tTextureReference& fColorMap() const noexcept { return mColorMap; }
    // Rebuilds the world matrices of every entry from the cloud's placement.
    void fTransformInstances();

    const tWindow& fWindow() const noexcept { return mWindow; }
    f32 fDrawDistance() const noexcept { return mDrawDistance; }
    u32 fLayerCount() const noexcept { return static_cast<u32>(mLayers.size()); }
    // The instances of the layer's active cells, and its buffer's capacity.
    u32 fLayerTotal(u32 layer) const noexcept { return mLayers[layer].mTotal; }
    u32 fLayerCapacity(u32 layer) const noexcept { return mLayers[layer].mCapacity; }
    const std::vector<Math::tMat3f>& fLayerBuffer(u32 layer) const noexcept { return mLayers[layer].mBuffer; }
    // The device buffer of the layer's batch holding its matrices (null for a template without a
    // render batch).
    const tGeometryBufferVRam* fInstanceBuffer(u32 layer, u32 batch) const noexcept
    {
        return mLayers[layer].mBatches[batch].mInstances.get();
    }
    u32 fCellCount() const noexcept { return static_cast<u32>(mCells.size()); }
    bool fCellActive(u32 cell) const noexcept { return mCells[cell].mActive; }
    const lip::tGroundCoverCloudDef& fDefinition() const noexcept { return mDef; }

private:
    struct tCellEntry
    {
        s32 mPosition = -1;
        std::vector<Math::tMat3f> mWorld;
    };
    struct tCell
    {
        bool mActive = false;
        std::vector<tCellEntry> mEntries;
    };
    struct tBatch
    {
        // The instance rows followed by the template's format, the matrices drawn and the
        // material: none for a template without a render batch. Declared first, they outlive
        // the render instance whose batch names them.
        std::unique_ptr<tVertexFormatVRam> mFormat;
        std::unique_ptr<tGeometryBufferVRam> mInstances;
        tRefCounterPtr<tGroundCoverMaterial> mMaterial;
        tRefCounterPtr<tRenderableEntity> mTemplate;
        tRefCounterPtr<tRenderableEntity> mInstance;
    };
    struct tLayer
    {
        std::vector<tBatch> mBatches;
        std::vector<tCellEntry*> mList;
        u32 mTotal = 0;
        u32 mCapacity = 0;
        bool mDirty = false;
        std::vector<Math::tMat3f> mBuffer;
    };

    void fBuildLayers();
    // The template's render batch drawn instanced from the batch's own buffer; null when the
    // template has no batch.
    tRefCounterPtr<tRenderBatch> fMakeInstancedBatch(tBatch& batch, u32 element);
    // Refills the batch's device buffer with the layer's matrices, reallocating it for the
    // layer's capacity first when it has another size.
    void fUploadInstances(tBatch& batch, const tLayer& layer);
    void fBuildCells();
    void fActivate(u32 cell);
    void fDeactivate(u32 cell);

    const lip::tGroundCoverCloudDef& mDef;
    std::vector<tLayer> mLayers;
    std::vector<tCell> mCells;
    tWindow mWindow;
    f32 mDrawDistance = -1.f;
    tTextureReference mColorMap;
};
} // namespace Ekr::Gfx
