#include "engine/gfx/lights/DeferredLightPass.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Ekr::Gfx
{
namespace
{
// Each pass as "geometry:lights shader pair", lights by their input index.
std::string fDescribe(const tDeferredLightPlan& plan)
{
    std::string text;
    for (const tDeferredLightPass& pass : plan.mPasses)
    {
        text += pass.mGeometry == tDeferredLightPass::cQuad ? "quad" : "sphere";
        text += pass.mAdditive ? "+" : "=";
        for (u32 i = 0; i < pass.mCount; ++i)
        {
            text += std::to_string(plan.mOrder[pass.mFirst + i]);
        }
        text += " " + std::to_string(pass.mVertexList) + "." + std::to_string(pass.mVertexIndex) + "/" +
                std::to_string(pass.mPixelList) + "." + std::to_string(pass.mPixelIndex) + "; ";
    }
    return text;
}

TEST(DeferredLightPass, DirectionalGroupsThenPointSpheres)
{
    struct tCase
    {
        std::vector<tDeferredLightInput> mLights;
        bool mAo;
        const char* mPlan;
    };
    const tCase cases[] = {
        // Point A, directional B, directional C, point D: B and C on one quad, then A and D.
        {{{1, false}, {0, false}, {0, false}, {1, false}},
         false,
         "quad=12 0.0/0.1; sphere+0 1.0/1.1; sphere+3 1.0/1.1; "},
        // Eight directional lights: six, then two.
        {std::vector<tDeferredLightInput>(8, {0, false}), false, "quad=012345 0.0/0.1; quad+67 0.0/0.1; "},
        // The first light of a group decides its shadow; ambient occlusion moves the pixel shader.
        {{{0, true}, {0, false}, {1, true}}, true, "quad=01 0.0/0.4; sphere+2 1.2/1.3; "},
        {{{0, false}, {0, true}}, true, "quad=01 0.0/0.2; "},
        // Other kinds are skipped; nothing to draw draws nothing.
        {{{2, false}, {1, false}}, false, "sphere=1 1.0/1.1; "},
        {{}, false, ""},
    };
    for (const tCase& c : cases)
    {
        tDeferredLightPlan plan;
        fPlanDeferredLightPasses(c.mLights.data(), static_cast<u32>(c.mLights.size()), c.mAo, plan);
        EXPECT_EQ(fDescribe(plan), c.mPlan);
    }
}
} // namespace
} // namespace Ekr::Gfx
