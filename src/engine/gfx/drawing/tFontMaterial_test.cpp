/*
 * Checks the shadow's tint and matrix as plain values, then draws one line of text through
 * fDrawRun on a recording device and counts the indexed draws. The drawing test compiles a small
 * material family and builds its runtime before the font material and its batch use it.
 */
#include "engine/gfx/drawing/tFontMaterial.hpp"

#include "engine/gfx/device/tRecordingDeviceTest_test.hpp"
#include "engine/gfx/drawing/RenderBatchDrawing.hpp"
#include "engine/gfx/formats/tIndexFormat.hpp"
#include "engine/gfx/materials/tTestMaterialFamily_test.hpp"
#include "engine/scene/render/tPassContext.hpp"

#include <gtest/gtest.h>

namespace Ekr::Gfx
{
namespace
{
// Vertex shader 1 and pixel shader 2 of list 0, as a font material binds them.
const char* const cFontFamily = R"(constant cColour 1 float4 0x7E570001
list
shader vertex quad.vs uses gRenderTargetDims
shader vertex quad.vs uses gRenderTargetDims gModelPosToWorld gInstanceTint
glue tVsGlueModelPosToWorld gModelPosToWorld
shader pixel colour.ps
glue tPsGlueMaterialVector cColour 0
)";

// Returns the address of its own settings, so the test can switch the shadow on between runs
// without rebuilding the record.
class tTextLine final : public tRenderInstance
{
public:
    const tTextSettings* fTextSettings() const override { return &mSettings; }
    tTextSettings mSettings;
};

using FontMaterial = tRecordingDeviceTest;

TEST(FontMaterialValues, ShadowTintAndMatrix)
{
    // Opacity is the limit here: min(1, 0.5) = 0.5, and 0.9 * 0.25 = 0.225.
    EXPECT_NEAR(tFontMaterial::fShadowTint(Math::tVec4f(1.0f, 0.5f, 0.2f, 0.5f)).w, 0.225f, 1e-6f);
    // The negative red is the brightest channel by size, so m is 0.4 and its square 0.16.
    EXPECT_NEAR(tFontMaterial::fShadowTint(Math::tVec4f(-0.4f, 0.1f, 0.2f, 1.0f)).w, 0.9f * 0.16f, 1e-6f);
    Math::tMat3f world = Math::tMat3f::cIdentity;
    // Row 0 doubles x, so an offset of 3 moves the shadow by 6, from 10 to 16. Row 1 is still the
    // identity's, so an offset of 4 moves it by 4. Neither row has a z part, which is why both
    // compare exactly, while row 2 receives only the small depth shift.
    world.mRow0 = Math::tVec4f(2.0f, 0.0f, 0.0f, 10.0f);
    const Math::tMat3f shadow = tFontMaterial::fShadowMatrix(world, 3, 4);
    EXPECT_EQ(shadow.mRow0.w, 16.0f);
    EXPECT_EQ(shadow.mRow1.w, 4.0f);
    EXPECT_NEAR(shadow.mRow2.w, 0.00001f, 1e-9f);
}

TEST_F(FontMaterial, AShadowedLineDrawsTwice)
{
    ASSERT_TRUE(mDevice->fCreateSystemResources());
    std::string error;
    const tPlacedMaterialFile file(fCompileTestMaterial(cFontFamily, &error));
    ASSERT_EQ(file.fResult(), lip::tLoadResult::cOk) << error;
    ASSERT_TRUE(fBuildMaterialFileRuntime(file.fFile(), *mDevice));
    const tRefCounterPtr<tFontMaterial> font(new tFontMaterial());
    font->fSetMaterialFile(&file.fFile());

    tRenderBatchDesc desc;
    desc.mState = &font->mRenderState;
    desc.mMaterial = font.fGetRawPtr();
    desc.mVertexFormat = &mDevice->fSysGeometry().fFormat();
    desc.mVertexBuffer = &mDevice->fSysGeometry();
    desc.mIndexBuffer = &mDevice->fSysIndices();
    desc.fSetPrimitives(2, cPrimitiveTriangleList);
    const tRefCounterPtr<tRenderBatch> batch = tRenderBatch::fCreate(desc);
    tTextLine line;
    tRenderRecord record;
    record.mInstance = &line;
    record.mBatch = batch;
    const tPassContext pass;

    for (const bool shadow : {false, true})
    {
        line.mSettings.mShadow = shadow;
        // Drops the calls recorded by the setup and by the previous round, so the count covers one
        // run.
        Platform::D3d11::fClearRecordedCalls();
        fDrawRun(*mDevice, pass, &record, 1, 0, nullptr);
        // One draw is the text itself; the shadow adds the second.
        EXPECT_EQ(fCalls("immediate.DrawIndexed ").size(), shadow ? 2u : 1u);
    }
    // Unsets the bound pass while the material file and the font, both locals of this test, still
    // exist.
    mDevice->fSetBoundPass(nullptr);
}
} // namespace
} // namespace Ekr::Gfx
