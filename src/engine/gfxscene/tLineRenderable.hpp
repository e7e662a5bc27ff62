#pragma once

// A renderable that draws a set of coloured lines, as a list of pairs or as one strip through
// the points in order, from the vertex and index allocators it is reset onto.

#include "engine/gfxscene/DebugPrimitives.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"

namespace Ekr::Gfx
{
class tLineRenderable : public tRenderableEntity
{
public:
    static const tLogicClassToken cClassToken;

    tLineRenderable() noexcept = default;

    tLogic* fQueryDerived(const tLogicClassToken& token) override;

    // The geometry's device, material and allocators; the geometry's batch becomes the
    // entity's.
    void fReset(tDevice* device, tMaterial* material, tGeometryBufferVRamAllocator* vertices,
                tIndexBufferVRamAllocator* indices);
    // A list draws pairs (an odd last point is left out); a strip visits every point in order.
    // When the ranges cannot be had the entity draws nothing.
    void fSetLines(const tDebugVertex* points, u32 count, bool strip);
    // Draws with this state in place of the material's own.
    void fSetRenderStateOverride(const tRenderState* state) noexcept
    {
        mGeometry.fSetRenderStateOverride(state);
    }

    const tDeviceGeometry& fGeometry() const noexcept { return mGeometry; }

private:
    tDeviceGeometry mGeometry;
};
} // namespace Ekr::Gfx
