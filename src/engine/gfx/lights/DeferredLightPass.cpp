/*
 * Sorts an index list by light kind and then cuts it into passes in one walk, so the caller's
 * array stays untouched and a pass's range refers to the sorted order, not to the input.
 */
#include "engine/gfx/lights/DeferredLightPass.hpp"

#include <algorithm>

namespace Ekr::Gfx
{
void fPlanDeferredLightPasses(const tDeferredLightInput* lights, u32 count, bool ambientOcclusion,
                              tDeferredLightPlan& plan)
{
    plan.mOrder.fSetCount(0);
    plan.mPasses.fSetCount(0);
    for (u32 i = 0; i < count; ++i)
    {
        plan.mOrder.fPushBack(i);
    }
    std::stable_sort(plan.mOrder.fBegin(), plan.mOrder.fBegin() + plan.mOrder.fCount(),
                     [lights](u32 a, u32 b) { return lights[a].mKind < lights[b].mKind; });
    const u32 ao = ambientOcclusion ? 1u : 0u;
    u32 i = 0;
    while (i < count)
    {
        const tDeferredLightInput& light = lights[plan.mOrder[i]];
        tDeferredLightPass pass;
        pass.mFirst = i;
        pass.mShadowed = light.mShadowed;
        // Depends on the passes pushed so far, not on the light's position, so exactly the first
        // pass overwrites.
        pass.mAdditive = plan.mPasses.fCount() != 0;
        const u32 shadowed = light.mShadowed ? 1u : 0u;
        if (light.mKind == 0)
        {
            u32 n = 0;
            while (i + n < count && n < cMaxLightsPerDeferredPass && lights[plan.mOrder[i + n]].mKind == 0)
            {
                ++n;
            }
            pass.mCount = n;
            pass.mGeometry = tDeferredLightPass::cQuad;
            // Gives 1 or 2 without shadow and 3 or 4 with it, the higher of each pair with ambient
            // occlusion.
            pass.mPixelIndex = 1 + ao + 2 * shadowed;
        }
        else if (light.mKind == 1)
        {
            pass.mCount = 1;
            pass.mGeometry = tDeferredLightPass::cSphere;
            pass.mVertexList = 1;
            pass.mVertexIndex = 2 * shadowed;
            pass.mPixelList = 1;
            pass.mPixelIndex = 1 + 2 * shadowed;
        }
        else
        {
            // No pass is pushed here, so the walk must step past the light itself or it would
            // never end.
            ++i;
            continue;
        }
        plan.mPasses.fPushBack(pass);
        i += pass.mCount;
    }
}
} // namespace Ekr::Gfx
