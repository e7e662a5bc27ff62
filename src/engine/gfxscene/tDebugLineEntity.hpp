#pragma once

// The renderable through which the debug geometry draws its lines: a line renderable's batch
// filed into a viewport's lists like any renderable entity's. When the lines find no room it
// holds no batch and draws nothing.

#include "engine/gfxscene/tLineListEntity.hpp"

namespace Ekr::Gfx
{
class tDebugLineEntity : public tRenderableEntity
{
public:
    static const tLogicClassToken cClassToken;

    tLogic* fQueryDerived(const tLogicClassToken& token) override;

    // The material, the allocators and the render state its lines draw with.
    void fReset(tMaterial* material, tGeometryBufferVRamAllocator* vertices,
                tIndexBufferVRamAllocator* indices, const tRenderState* state);
    void fSetLines(const tLineRenderable::tVertex* vertices, u32 count, bool strip);

    const tLineRenderable& fLines() const noexcept { return mLines; }

private:
    tLineRenderable mLines;
};
} // namespace Ekr::Gfx
