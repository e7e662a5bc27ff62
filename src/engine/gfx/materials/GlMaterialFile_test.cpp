// A compiled material family drawn on the OpenGL back end (Mesa's software rasteriser): the
// system quad through the pass a feature value selects, whose shared glue writes the
// material's colour and the target's size; the pixels read back are that colour.

#include "engine/gfx/materials/tMaterialFile.hpp"

#include "engine/gfx/device/tGlDeviceTest_test.hpp"
#include "engine/gfx/formats/tIndexFormat.hpp"
#include "engine/gfx/materials/tTestMaterialFamily_test.hpp"
#include "engine/scene/render/tMaterial.hpp"
#include "engine/scene/render/tPassContext.hpp"
#include "engine/scene/render/tShadeMaterialGlueValues.hpp"

#include <gtest/gtest.h>

namespace Ekr::Gfx
{
namespace
{
using GlMaterialFiles = tGlDeviceTest;

// Runs the path from compiled image to pixels twice on one runtime, so the second round also shows
// that selecting another pass changes the colour.
TEST_F(GlMaterialFiles, ASelectedPassDrawsItsGluedColour)
{
    ASSERT_TRUE(mDevice->fCreateSystemResources());
    const tPlacedMaterialFile file(fCompileTestMaterial(cTestFamily));
    ASSERT_EQ(file.fResult(), lip::tLoadResult::cOk);
    ASSERT_TRUE(fBuildMaterialFileRuntime(file.fFile(), *mDevice));
    tMaterialFileRuntime& runtime = *fMaterialFileRuntime(file.fFile());

    tTestShadingMaterial material;
    material.mValues.mVectors = {Math::tVec4f(1.0f, 0.0f, 0.0f, 1.0f), Math::tVec4f(0.0f, 0.6f, 1.0f, 1.0f)};
    tPassContext context;
    context.mRenderTargetDims = Math::tVec4f(64.0f, 64.0f, 1.0f / 64.0f, 1.0f / 64.0f);
    // Colour channels are scaled by 255 on read-back: the second vector's 0.6 becomes 153.
    const std::vector<f32> expected[] = {{255.0f, 0.0f, 0.0f, 255.0f}, {0.0f, 153.0f, 255.0f, 255.0f}};
    for (u8 value = 0; value < 2; ++value)
    {
        tShaderChoice vertex, pixel;
        // The first feature stays at 0 and the second takes the loop value, so that one feature
        // decides which shaders are chosen.
        const u8 values[2] = {0, value};
        ASSERT_TRUE(fSelectShaders(file.fFile().mPasses[0], values, 2, vertex, pixel));
        tShaderPass* const pass = runtime.fShaderPass(vertex, pixel);
        ASSERT_NE(pass, nullptr);
        ASSERT_NE(pass->fVertexShader(), nullptr) << "the vertex shader compiles";
        ASSERT_NE(pass->fPixelShader(), nullptr) << "the pixel shader compiles";

        fBindTarget();
        // The clear uses zero alpha while both expected colours have alpha 255, so a pixel the
        // quad missed cannot pass.
        const f32 black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        mDevice->fImmediateContext()->ClearRenderTargetView(mTargetView.fGet(), black);
        const tGeometryBufferVRam& quad = mDevice->fSysGeometry();
        mDevice->fApplyShaderPass(pass, quad.fFormat());
        mDevice->fApplyDefaultRasterizerState();
        tMaterialConstantBlock& block = runtime.fConstantsForThread();
        // Both glue calls are given the constant block, and the commit then passes its contents
        // on, so all three steps have to come before the draw.
        fApplyMaterialGlue(*pass, material, block, *mDevice, context);
        fApplyInstanceGlue(*pass, material, block, *mDevice, context, nullptr);
        fCommitConstantBuffers(block);
        mDevice->fSetVertexStream(&quad, 0, 0);
        mDevice->fSetIndexBuffer(mDevice->fSysIndices());
        // The primitive type sits in the top byte and the count in the low bits: here 2, the
        // triangles that make up the quad.
        mDevice->fSysIndices().fDraw(*mDevice, 0, u32(cPrimitiveTriangleList) << 24 | 2);
        for (const auto& [x, y] : {std::pair{2u, 2u}, std::pair{32u, 32u}, std::pair{61u, 60u}})
        {
            EXPECT_TRUE(fNear(fPixel(nullptr, x, y), expected[value]))
                << "value " << u32(value) << " at " << x;
        }
    }
    // The device belongs to the fixture and outlives the local file whose runtime supplied the
    // pass, so the binding is cleared before the file goes out of scope.
    mDevice->fSetBoundPass(nullptr);
}
} // namespace
} // namespace Ekr::Gfx
