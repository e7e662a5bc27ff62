#pragma once

// A renderable that draws a list of textured quads built on the processor: the owner writes four
// vertices per quad, each quad is drawn as two triangles with one material sampling one texture.
// The geometry takes its ranges from the slice allocators it is set up with (vertices of the
// position, colour and texture-coordinate format, 16-bit indices). 16-bit indices reach 16,384
// quads; a longer list draws nothing.

#include "engine/gfx/device/tDeviceResource.hpp"
#include "engine/gfx/allocators/tDynamicGeometry.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"

namespace Ekr::Gfx
{
class tQuadListEntity : public tRenderableEntity, public tDeviceResource
{
public:
    static const tLogicClassToken cClassToken;
    static constexpr u32 cMaxQuads = 16384;

    struct tVertex
    {
        f32 mX = 0.0f, mY = 0.0f, mZ = 0.0f;
        u32 mColour = 0;
        f32 mU = 0.0f, mV = 0.0f;
    };

    // The game tags every quad list and its descendants take when spawned.
    static void fSetQuadListGameTags(u32 mask) noexcept;

    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    void fOnSpawn() override;
    bool fIsPointInBoxes() const override { return true; }
    // Always the alternate rendered set.
    s32 fSpatialSetIndex() const override;
    void fReleaseDeviceObjects() override {}
    void fRestoreDeviceObjects(tDevice&) override { fRebuildGeometry(); }

    void fSetup(tDevice* device, const tTextureReference& texture, tResource* materialFile,
                tGeometryBufferVRamAllocator* vertices, tIndexBufferVRamAllocator* indices);
    void fSetMaterial(const tTextureReference& texture, tResource* materialFile);
    // Draws with a material made elsewhere (of the position, colour and texture format).
    void fSetMaterial(tMaterial* material);
    // Later batches draw with this state in place of the material's own (null for its own).
    void fSetRenderStateOverride(const tRenderState* state) noexcept { mGeometry.fSetRenderStateOverride(state); }
    void fSetQuadCount(u32 count);
    u32 fQuadCount() const noexcept { return mQuadCount; }
    tVertex& fVertex(u32 index) noexcept { return mVertices[index]; }
    // One quad centred on the origin spanned by the two axes; the object-space box follows it.
    void fSetSingleQuad(const Math::tVec3f& a, const Math::tVec3f& b);
    void fRebuildGeometry();

    tMaterial* fMaterial() const noexcept { return mMaterial.fGetRawPtr(); }
    const tDynamicGeometry& fGeometry() const noexcept { return mGeometry; }

private:
    tRefCounterPtr<tMaterial> mMaterial;
    tDynamicGeometry mGeometry;
    tGrowableArray<tVertex> mVertices;
    u32 mQuadCount = 0;
};
} // namespace Ekr::Gfx
