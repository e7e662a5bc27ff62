#pragma once

// Drawing a view's render lists on the calling thread: each list walks its instances in order,
// skipping those its cull test refuses, and hands runs of alike instances to the batch drawing;
// a change of lights makes the next material apply itself again. A debug fill override of 3
// draws a list twice, solid and then as a wireframe overlay (instances exempt from the fill
// override only in the first). The first walk counts what was drawn in the list's statistics.

#include "engine/scene/render/tRenderableLists.hpp"

namespace Ekr
{
class tDevice;
} // namespace Ekr

namespace Ekr::Gfx
{
struct tPassContext;

void fRenderList(tRenderList& list, tDevice& device, const tPassContext& pass);
// The batch drawn once as a list of its own, for an object at the identity in white (full-screen
// and placed passes whose position comes from the pass).
void fRenderOnce(const tRefCounterPtr<tRenderBatch>& batch, tDevice& device, const tPassContext& pass);
// Lists 0 to 4, then list 5 (the depth variants) without colour writes, then list 6.
void fRenderAll(tRenderableLists& lists, tDevice& device, const tPassContext& pass);
} // namespace Ekr::Gfx
