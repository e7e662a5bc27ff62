#pragma once

// What the entity kinds that draw from a scene's geometry files share: finding a geometry file
// through the scene file's resource table, checking that a buffer's index lists address only its
// vertices, and giving an entity the batch of a vertex buffer with an index window.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/gfx/geometry/GeometryFileRecords.hpp"
#include "engine/resource/lip/tLoadInPlaceReferences.hpp"

namespace Ekr
{
class tResource;
} // namespace Ekr

namespace Ekr::Gfx
{
class tGeometryBufferVRam;
class tIndexBufferVRam;
class tMaterial;
class tRenderBatch;
class tRenderableEntity;

// The loaded geometry file the entry of the scene's resource table names; null when the scene,
// the entry or the file is missing or not loaded.
lip::tGeometryFile* fSceneGeometryFile(const lip::tLoadInPlaceResourcePtr* entry, tResource* scene);

// Whether vertex buffer `index` and index group `index` exist and every index list of the group
// addresses only vertices of the buffer.
bool fGeometryGroupFits(const lip::tGeometryFile& geometry, u32 index) noexcept;

// The entity's batch of the buffers and window with the material, shared with equal ones; the
// held batch is replaced only when it differs. Without either buffer the entity has none.
void fSetGeometryBatch(tRenderableEntity& entity, tRefCounterPtr<tRenderBatch>& held,
                       const tGeometryBufferVRam* vertices, const tIndexBufferVRam* indices,
                       const lip::tIndexWindow& window, tMaterial* material);
} // namespace Ekr::Gfx
