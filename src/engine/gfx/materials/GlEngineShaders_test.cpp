// The engine's own material files, compiled from their sources in the data tree: each compiles,
// loads, and every shader pair its material kind binds compiles and links on the OpenGL back end.

#include "engine/gfx/device/tGlDeviceTest_test.hpp"
#include "engine/gfx/materials/tTestMaterialFamily_test.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Ekr::Gfx
{
namespace
{
struct tPair
{
    tShaderChoice mVertex;
    tShaderChoice mPixel;
};

struct tEngineFile
{
    const char* mSource;
    Rtti::tClassId mClass;
    std::vector<tPair> mPairs;
};

using GlEngineShaders = tGlDeviceTest;

TEST_F(GlEngineShaders, EveryFileCompilesWithThePairsItsKindBinds)
{
    const tEngineFile files[] = {
        {"default.mtlml", Rtti::FixedId::tDefaultMaterial, {{{0, 0}, {0, 1}}}},
        {"solidcolor.mtlml", Rtti::FixedId::tSolidColorMaterial, {{{0, 0}, {0, 1}}}},
        {"particle.mtlml", Rtti::FixedId::tParticleMaterial, {{{0, 0}, {0, 1}}}},
        // Plain, deferred, and ground cover's instances.
        {"fullbright.mtlml",
         Rtti::FixedId::tFullBrightMaterial,
         {{{0, 0}, {0, 1}}, {{0, 0}, {0, 2}}, {{0, 3}, {0, 4}}}},
        {"font.mtlml", Rtti::FixedId::tFontMaterial, {{{0, 1}, {0, 2}}}},
        {"decal.mtlml", Rtti::FixedId::tDecalMaterial, {{{0, 0}, {0, 1}}, {{0, 2}, {0, 3}}}},
        {"projcursor.mtlml", Rtti::FixedId::tProjCursorMaterial, {{{0, 0}, {0, 1}}}},
        {"deferredshading.mtlml",
         Rtti::FixedId::tDeferredShadingMaterial,
         {{{0, 0}, {0, 1}}, {{0, 0}, {0, 2}}, {{0, 0}, {0, 3}}, {{0, 0}, {0, 4}}, {{1, 0}, {1, 1}}, {{1, 2}, {1, 3}}}},
        // Lighting (no light, six lights), shadows (plain, the most a caster adds), deferred.
        {"phong.mtlml",
         Rtti::FixedId::tPhongMaterial,
         {{{0, 12}, {1, 11}},
          {{0, 12}, {1, 77}},
          {{2, 10}, {3, 4}},
          {{2, 14}, {3, 6}},
          {{4, 12}, {5, 11}},
          // A point light's halves, plain and instanced, and instanced shadows.
          {{2, 15}, {3, 4}},
          {{2, 16}, {3, 4}},
          {{2, 17}, {3, 4}}}},
        {"heightfield.mtlml",
         Rtti::FixedId::tHeightFieldMaterial,
         {{{0, 0}, {0, 2}}, {{0, 1}, {0, 2}}, {{0, 3}, {0, 2}}, {{1, 0}, {1, 2}}, {{1, 1}, {1, 2}}}},
    };
    for (const tEngineFile& engine : files)
    {
        SCOPED_TRACE(engine.mSource);
        const std::vector<u8> image = fCompileEngineMaterial(engine.mSource);
        ASSERT_FALSE(image.empty());
        const tPlacedMaterialFile file(image);
        ASSERT_EQ(file.fResult(), lip::tLoadResult::cOk);
        EXPECT_EQ(file.fFile().mMaterialCid, engine.mClass);
        ASSERT_TRUE(fBuildMaterialFileRuntime(file.fFile(), *mDevice));
        tMaterialFileRuntime& runtime = *fMaterialFileRuntime(file.fFile());
        for (const tPair& pair : engine.mPairs)
        {
            tShaderPass* const pass = runtime.fShaderPass(pair.mVertex, pair.mPixel);
            ASSERT_NE(pass, nullptr) << int(pair.mVertex.mList) << "," << int(pair.mVertex.mShader) << " "
                                     << int(pair.mPixel.mList) << "," << int(pair.mPixel.mShader);
            EXPECT_NE(pass->fVertexShader(), nullptr);
            EXPECT_NE(pass->fPixelShader(), nullptr);
        }
    }
}
} // namespace
} // namespace Ekr::Gfx
