#pragma once

// The strategy cursor's range volume: a box centred on the entity (half width w along x and z,
// half height h along y) drawn with the ring material, which gets the shape values and the
// sector. A shape change that moves the box's size only marks the box; the next update (the
// frame's act list, or an explicit fUpdate) rebuilds it from the shape then present. The volume
// belongs to its device: a restored device has it build the box again.

#include "engine/gfx/allocators/tDynamicGeometry.hpp"
#include "engine/gfx/device/tDeviceResource.hpp"
#include "engine/gfx/drawing/tProjCursorMaterial.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"

#include <array>

namespace Ekr::Gfx
{
class tProjCursorEntity : public tRenderableEntity, public tDeviceResource
{
public:
    static const tLogicClassToken cClassToken;
    // Twelve triangles over the eight corners.
    static const std::array<u16, 36> cCubeIndices;

    tProjCursorEntity() noexcept;
    ~tProjCursorEntity() override;

    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    bool fIgnoresRays() const override { return true; }
    // Decals and cursor volumes share a set.
    s32 fSpatialSetIndex() const override;
    // Joins the act list, whose runs rebuild a marked box.
    void fOnSpawn() override;
    void fActST(f32 step) override;

    // Creates the material on first use with its two textures (the ring's colour map, wrapped,
    // and the scene's depth, filtered and clamped) and file, takes the geometry's allocators,
    // joins the device and builds the box.
    void fInit(tDevice* device, tResource* firstTexture, tResource* secondTexture, tResource* materialFile,
               tGeometryBufferVRamAllocator* vertexAllocator, tIndexBufferVRamAllocator* indexAllocator);
    void fSetShape(u32 first, f32 halfWidth, f32 halfHeight, f32 last) noexcept;
    void fSetSector(f32 start, f32 arc) noexcept;
    bool fHasSector() const noexcept { return mMaterial && mMaterial->fHasSector(); }
    // Rebuilds a marked box (it stays marked when the ranges cannot be had), then hands the
    // shape values to the material in any case.
    void fBuildBox();
    // Corner 0 to 7 of the box for the half sizes.
    static Math::tVec3f fCorner(u32 index, f32 halfWidth, f32 halfHeight) noexcept;

    void fReleaseDeviceObjects() override {}
    // The box is built again in the restored buffers.
    void fRestoreDeviceObjects(tDevice&) override
    {
        mDirty = true;
        fBuildBox();
    }

    bool fIsDirty() const noexcept { return mDirty; }
    tProjCursorMaterial* fMaterial() const noexcept { return mMaterial.fGetRawPtr(); }
    const tDynamicGeometry& fGeometry() const noexcept { return mGeometry; }

private:
    // The material (made on first use) with its textures and file, bound to the geometry's batch.
    void fCreateMaterial(tResource* firstTexture, tResource* secondTexture, tResource* materialFile);
    tRefCounterPtr<tProjCursorMaterial> mMaterial;
    tDynamicGeometry mGeometry;
    u32 mFirstValue = 0;
    f32 mHalfWidth = 0.0f;
    f32 mHalfHeight = 0.0f;
    f32 mLastValue = 1.0f;
    bool mDirty = true;
};
} // namespace Ekr::Gfx
