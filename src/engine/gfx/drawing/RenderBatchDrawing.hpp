#pragma once

// Drawing render batches on the calling thread's render context. Against the batch drawn
// before it, a batch binds only what differs (render state, vertex stream 0, index buffer;
// stream 1 every time) and lets its material apply itself only when the material, the
// re-apply sort bit or the instancing state changed. A run of consecutive alike instances
// (equal description words, the same lights, tints within 1e-5) of a material that can be
// instanced is drawn as one instanced draw: their world matrices go to the context's ring
// buffer, read on stream 1 through a vertex format made once per batch and context.

#include "engine/base/core/Types.hpp"
#include "engine/scene/render/tRenderBatch.hpp"
#include "engine/scene/render/tRenderInstance.hpp"

namespace Ekr
{
class tDevice;
} // namespace Ekr

namespace Ekr::Gfx
{
struct tPassContext;
class tVertexFormatVRam;

// The calling thread's render-context index (0 on a thread never bound).
u32 fBatchContextIndex(const tDevice& device) noexcept;
// Whether the batch's current run on this thread is drawn instanced (also through its sort bit).
bool fBatchDrawnInstanced(const tRenderBatch& batch, const tDevice& device) noexcept;
// The vertex format in effect on this thread: the instancing format during an instanced run.
const tVertexFormatVRam* fBatchVertexFormat(const tRenderBatch& batch, const tDevice& device) noexcept;

// Binds the render state, vertex stream 0 and the index buffer where they differ from the
// previous batch's description (null: everything), and stream 1 every time.
void fBindBuffers(const tRenderBatch& batch, tDevice& device, const tPassContext& pass,
                  const tRenderBatchDesc* previous);
// Binds what differs from the previous batch (null: everything) and lets the material apply.
void fApplyBatch(tRenderBatch& batch, tDevice& device, const tPassContext& pass,
                 const tRenderBatch* previous);
// The indexed draw of the batch's range, instanced during an instanced run or with the sort bit.
void fDrawBatch(const tRenderBatch& batch, tDevice& device);
// Whether two instances may share one draw.
bool fCanShareDraw(const tRenderRecord& a, const tRenderRecord& b) noexcept;
// Draws the run of instances that starts at `first` with the batch of that instance; returns
// the index after the run.
u32 fDrawRun(tDevice& device, const tPassContext& pass, const tRenderRecord* records, u32 count, u32 first,
             const tRenderBatch* previous);
} // namespace Ekr::Gfx
