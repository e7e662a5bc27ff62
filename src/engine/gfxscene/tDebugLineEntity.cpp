/*
 * Keeps the entity's batch in step with the line renderable it owns, so that a batch is present
 * only after lines were placed successfully.
 */
#include "engine/gfxscene/tDebugLineEntity.hpp"

namespace Ekr::Gfx
{
const tLogicClassToken tDebugLineEntity::cClassToken{"tDebugLineEntity"};

tLogic* tDebugLineEntity::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tRenderableEntity::fQueryDerived(token);
}

void tDebugLineEntity::fReset(tMaterial* material, tGeometryBufferVRamAllocator* vertices,
                              tIndexBufferVRamAllocator* indices, const tRenderState* state)
{
    mLines.fReset(material, vertices, indices);
    mLines.fSetRenderStateOverride(state);
    // The earlier batch belongs to the previous setup, so none is held until fSetLines succeeds.
    fSetRenderBatch(nullptr);
}

void tDebugLineEntity::fSetLines(const tLineRenderable::tVertex* vertices, u32 count, bool strip)
{
    fSetRenderBatch(mLines.fSetLines(vertices, count, strip) ? mLines.fBatch() : nullptr);
}
} // namespace Ekr::Gfx
