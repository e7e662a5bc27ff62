#pragma once

// An entity that draws a set of points as lines, as separate segments (points two by two) or as
// one strip. It keeps its own copy of the points, so that it draws them again after a device
// reset, and keeps its object-space box around them. The lines are drawn by a line renderable:
// the points' positions become vertices of one colour in ranges of the allocators it is set up
// with, drawn with one material.

#include "engine/gfx/allocators/tDynamicGeometry.hpp"
#include "engine/gfx/device/tDeviceResource.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"

namespace Ekr::Gfx
{
// Points given to a line renderable: the position in the first three numbers; the fourth is
// not read.
using tLinePoint = Math::tVec4f;

class tLineRenderable
{
public:
    // Lines of more points draw nothing.
    static constexpr u32 cMaxPoints = 65536;

    struct tVertex
    {
        f32 mX = 0.0f, mY = 0.0f, mZ = 0.0f;
        u32 mColour = 0xFFFFFFFF;
    };

    // Takes the material file and the allocators later lines are drawn from; earlier ranges go.
    void fReset(tResource* materialFile, tGeometryBufferVRamAllocator* vertices,
                tIndexBufferVRamAllocator* indices);
    // The same with a material made elsewhere.
    void fReset(tMaterial* material, tGeometryBufferVRamAllocator* vertices,
                tIndexBufferVRamAllocator* indices);
    // Later batches draw with this state in place of the material's own (null for its own).
    void fSetRenderStateOverride(const tRenderState* state) noexcept
    {
        mGeometry.fSetRenderStateOverride(state);
    }
    // The lines of `count` points: a strip through them all, or one segment per pair (an odd
    // last point is left out). False, with nothing to draw, when the ranges cannot be had.
    // Index and vertex ranges come from allocators of 16-byte position-colour vertices and
    // 16-bit indices. Every vertex takes the packed colour.
    bool fSetLines(const tLinePoint* points, u32 count, bool strip, u32 colour = 0xFFFFFFFF);
    // The same for vertices with their own colours.
    bool fSetLines(const tVertex* vertices, u32 count, bool strip);
    tRenderBatch* fBatch() const noexcept { return mGeometry.fBatch(); }
    const tDynamicGeometry& fGeometry() const noexcept { return mGeometry; }
    tMaterial* fMaterial() const noexcept { return mMaterial.fGetRawPtr(); }

private:
    tRefCounterPtr<tMaterial> mMaterial;
    tDynamicGeometry mGeometry;
};

class tLineListEntity : public tRenderableEntity, public tDeviceResource
{
public:
    static const tLogicClassToken cClassToken;

    // The game tags every line list and its descendants take when spawned.
    static void fSetLineListGameTags(u32 mask) noexcept;

    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    void fOnSpawn() override;
    bool fIsPointInBoxes() const override { return true; }
    // Always the alternate rendered set.
    s32 fSpatialSetIndex() const override;
    void fReleaseDeviceObjects() override {}
    // A device reset draws the same lines again.
    void fRestoreDeviceObjects(tDevice&) override { fRebuild(); }

    void fSetup(tDevice* device, tResource* materialFile, tGeometryBufferVRamAllocator* vertices,
                tIndexBufferVRamAllocator* indices);
    // The same with a material made elsewhere.
    void fSetup(tDevice* device, tMaterial& material, tGeometryBufferVRamAllocator* vertices,
                tIndexBufferVRamAllocator* indices);
    // Exchanges the points with the caller's (who gets the earlier ones back) and draws them.
    void fSetPoints(tGrowableArray<tLinePoint>& points, bool strip);
    const tGrowableArray<tLinePoint>& fPoints() const noexcept { return mPoints; }
    // The packed vertex colour of the lines (white until set), from the next points on.
    void fSetColour(u32 colour) noexcept { mColour = colour; }
    u32 fColour() const noexcept { return mColour; }
    bool fIsStrip() const noexcept { return mStrip != 0; }
    const tLineRenderable& fLines() const noexcept { return mLines; }

private:
    void fRebuild();

    tLineRenderable mLines;
    tGrowableArray<tLinePoint> mPoints;
    u32 mStrip = 0;
    u32 mColour = 0xFFFFFFFF;
};
} // namespace Ekr::Gfx
