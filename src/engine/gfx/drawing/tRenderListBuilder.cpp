/*
 * Fills one viewport's record in a fixed order: lights, visible renderables, the optional prepass
 * copy, then sorting.
 */
#include "engine/gfx/drawing/tRenderListBuilder.hpp"

#include "engine/gfx/drawing/tViewportRenderLists.hpp"
#include "engine/gfx/lights/SceneLights.hpp"
#include "engine/scene/render/tViewport.hpp"

namespace Ekr::Gfx
{
void fBuildViewportLists(tRenderScene& scene, const tViewport& viewport, tViewportRenderLists& record,
                         const tListBuildOptions& options)
{
    scene.fGatherLights(viewport, record.mLights);
    fOrderViewportLights(record.mLights);
    // The collector receives the light array's start and count here, so gathering and ordering
    // must already be done.
    tLitInstanceCollector collector(record.mLists, record.mCombos, record.mLights.fBegin(),
                                    record.mLights.fCount(), options.mDeferred);
    scene.fAddVisibleRenderables(viewport, collector);
    if (options.mDepthPrepass)
    {
        // The opaque instances lay down depth first.
        const tRenderList& opaque = record.mLists.fList(tRenderableLists::cOpaque);
        tRenderList& prepass = record.mDepthPrepass.fList(tRenderableLists::cOpaque);
        for (const tRenderRecord& item : opaque.mRecords)
        {
            // Appends without clearing, so records left in the prepass list would stay beside the
            // new ones.
            prepass.mRecords.fPushBack(item);
        }
    }
    // Sorting follows the copy, and each set is sorted by itself.
    record.mLists.fSort();
    record.mDepthPrepass.fSort();
}
} // namespace Ekr::Gfx
