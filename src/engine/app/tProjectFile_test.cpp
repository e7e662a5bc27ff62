#include "engine/app/tProjectFile.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
TEST(tProjectFile, ReadsTheRendererSettingsOverItsDefaults)
{
    tProjectFile file;
    const tRendererConfig& renderer = file.EngineConfig.Renderer;
    EXPECT_TRUE(file.fLoad("<ekrPROJ/>")) << "the root's letter case does not matter";
    EXPECT_EQ(renderer.EnableLOD, 0u);
    EXPECT_EQ(renderer.ShadowShaderGeneration.ShadowMapLayerCount, 4u);
    EXPECT_EQ(renderer.ShadowRuntime.ShadowDist[0], 0.55f);
    EXPECT_EQ(renderer.PointLightSizeMultiplier, 1.0f);

    EXPECT_TRUE(file.fLoad("<EkrProj><EngineConfig><Renderer>"
                           "<EnableLOD> 1</EnableLOD><enablelod>7</enablelod>"
                           "<PointLightSizeMultiplier>2.5</PointLightSizeMultiplier>"
                           "<BuildLOD/>"
                           "<ShadowRuntime><ShadowDist2>30</ShadowDist2><ShadowAmount>0.25</ShadowAmount>"
                           "</ShadowRuntime>"
                           "<ShadowShaderGeneration><ShadowMapLayerCount>9</ShadowMapLayerCount>"
                           "</ShadowShaderGeneration>"
                           "</Renderer></EngineConfig></EkrProj>"));
    EXPECT_EQ(renderer.EnableLOD, 1u) << "member names are matched exactly";
    EXPECT_EQ(renderer.BuildLOD, 0u) << "an element without text keeps the value";
    EXPECT_EQ(renderer.PointLightSizeMultiplier, 2.5f);
    EXPECT_EQ(renderer.ShadowRuntime.ShadowDist[0], 0.55f);
    EXPECT_EQ(renderer.ShadowRuntime.ShadowDist[2], 30.0f);
    EXPECT_EQ(renderer.ShadowRuntime.ShadowAmount, 0.25f);
    EXPECT_EQ(renderer.ShadowShaderGeneration.ShadowMapLayerCount, 4u);

    EXPECT_TRUE(file.fLoad("<EkrProj><EngineConfig><Renderer><ShadowShaderGeneration>"
                           "<ShadowMapLayerCount>0</ShadowMapLayerCount>"
                           "</ShadowShaderGeneration></Renderer></EngineConfig></EkrProj>"));
    EXPECT_EQ(renderer.ShadowShaderGeneration.ShadowMapLayerCount, 0u);
}

TEST(tProjectFile, RefusesMalformedTextAndOtherRoots)
{
    for (const char* text :
         {"<EkrProj><EngineConfig>", "<Project><EngineConfig><Renderer><EnableLOD>1</EnableLOD>"
                                     "</Renderer></EngineConfig></Project>"})
    {
        tProjectFile file;
        EXPECT_FALSE(file.fLoad(text)) << text;
        EXPECT_EQ(file.EngineConfig.Renderer.EnableLOD, 0u) << text;
    }
}
} // namespace
} // namespace Ekr
