#pragma once

// A texture stamped onto the scene's geometry inside an oriented box: the decal collects, once,
// the triangles of the receiving objects (those whose flags share a bit with its mask) that lie
// in the box, gives each corner texture coordinates from the box's axes (projected along its
// axis 1), draws them with its own material from dynamic geometry, and fades out and deletes
// itself after its lifetime ("Gameplay_Decals_*"). The collection runs on the co-render run
// list's worker; the geometry is built on the main thread's act list from the first collection
// that found triangles, so the decal is never built empty. The decal belongs to its device: a
// restored device has it rebuild its buffers from the kept vertices, without a new collection.

#include "engine/gfx/allocators/tDynamicGeometry.hpp"
#include "engine/gfx/device/tDeviceResource.hpp"
#include "engine/math/tObb.hpp"
#include "engine/math/tTriangle.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/render/tRenderState.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"

namespace Ekr::Gfx
{
// Position, opaque white colour, texture coordinates: 24 bytes.
struct tDecalVertex
{
    Math::tVec3f mP;
    u32 mColor;
    Math::tVec2f mUv;
};
static_assert(sizeof(tDecalVertex) == 24 && offsetof(tDecalVertex, mColor) == 12 &&
              offsetof(tDecalVertex, mUv) == 16);

class tDecalEntity : public tRenderableEntity, public tDeviceResource
{
public:
    static const tLogicClassToken cClassToken;

    // Draws the texture with a full-bright material of its own on the engine's full-bright
    // material file (filter 0, clamped), from ranges of the engine's full-bright vertex and
    // shared index allocators, and joins the device.
    tDecalEntity(tResource* texture, const Math::tObbf& box, tDevice* device, u32 receiverMask);
    // The material draws the decal; the allocators hand out its ranges.
    tDecalEntity(tMaterial* material, const Math::tObbf& box, tGeometryBufferVRamAllocator* vertexAllocator,
                 tIndexBufferVRamAllocator* indexAllocator, u32 receiverMask);
    ~tDecalEntity() override;

    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    // Joins the act and co-render run lists.
    void fOnSpawn() override;
    // Collects the receivers' triangles (while none were found) and their vertices.
    void fCoRenderMT(f32 step) override;
    // Builds the geometry once vertices exist, ages, fades and at last deletes the decal.
    void fActST(f32 step) override;
    bool fIgnoresRays() const override { return true; }
    s32 fSpatialSetIndex() const override { return fDecalSpatialSet(); }
    // The spatial set of decals and other projected volumes.
    static s32 fDecalSpatialSet() noexcept;

    // u along axis 0 and v along axis 2 of the box, 0 to 1 across it.
    Math::tVec2f fProjectUV(const Math::tVec3f& point) const noexcept;
    void fBuildVertices();
    // Takes ranges for the vertices and their indices 0, 1, 2, ...; false (no batch) when
    // they cannot be had.
    bool fBuildGeometry();
    // Rebuilds from the kept vertices, without a new collection.
    void fOnDeviceRestored() { mGeometryBuilt = false; }
    void fReleaseDeviceObjects() override {}
    void fRestoreDeviceObjects(tDevice&) override { fOnDeviceRestored(); }

    const Math::tObbf& fBox() const noexcept { return mBox; }
    f32 fAge() const noexcept { return mAge; }
    bool fGeometryBuilt() const noexcept { return mGeometryBuilt; }
    const tGrowableArray<tDecalVertex>& fVertices() const noexcept { return mVertices; }
    const tGrowableArray<Math::tTrianglef>& fTriangles() const noexcept { return mTriangles; }
    const tDynamicGeometry& fGeometry() const noexcept { return mGeometry; }
    const tRenderState& fDecalState() const noexcept { return mRenderState; }
    tMaterial* fMaterial() const noexcept { return mMaterial.fGetRawPtr(); }

private:
    // A full-bright material of the texture on the engine's full-bright material file.
    static tRefCounterPtr<tMaterial> fCreateMaterial(tResource* texture);
    Math::tObbf mBox;
    Math::tAabbf mLocalBounds;
    tRefCounterPtr<tMaterial> mMaterial;
    tDynamicGeometry mGeometry;
    tRenderState mRenderState = tRenderState::fEngineDefault();
    u32 mReceiverMask;
    f32 mAge = 0.0f;
    bool mGeometryBuilt = false;
    tGrowableArray<tDecalVertex> mVertices;
    tGrowableArray<Math::tTrianglef> mTriangles;
};
} // namespace Ekr::Gfx
