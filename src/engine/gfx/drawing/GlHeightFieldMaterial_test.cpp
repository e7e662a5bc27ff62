// The height-field material's G-buffer pass on the OpenGL back end: a square of terrain whose
// diffuse map is one texel (200, 120, 40) drawn in pass kind 4, whose first target is the frame's.
// The terrain's damage layer darkens the diffuse colour by its damage: (1 - damage) x texel.

#include "engine/gfx/device/tGlFrameTest_test.hpp"
#include "engine/gfx/drawing/MaterialKinds.hpp"
#include "engine/gfx/drawing/RenderListDrawing.hpp"
#include "engine/gfx/formats/VertexFormats.hpp"
#include "engine/gfx/materials/tTestMaterialFamily_test.hpp"
#include "engine/gfx/textures/TextureHandles.hpp"
#include "engine/gfx/textures/tPlatformTexture.hpp"
#include "engine/gfx/textures/tTerrainDamageLayer.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace Ekr::Gfx
{
namespace
{
struct tLitVertex
{
    f32 mP[3];
    f32 mN[3];
};

class GlHeightFieldMaterial : public tGlFrameTest
{
protected:
    void SetUp() override
    {
        tGlFrameTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        mFile = std::make_unique<tPlacedMaterialFile>(fCompileEngineMaterial("heightfield.mtlml"));
        ASSERT_EQ(mFile->fResult(), lip::tLoadResult::cOk);
        ASSERT_TRUE(fBuildMaterialFileRuntime(mFile->fFile(), *mDevice));
        mDiffuse = fCreateSolidColorTexture(*mDevice, 1, 1, Math::tVec4f(200.f / 255.f, 120.f / 255.f, 40.f / 255.f, 1.f), 0);
        ASSERT_TRUE(mDiffuse);
        mMaterial = new tHeightFieldMaterial();
        mMaterial->fSetMaterialFile(&mFile->fFile());
        mMaterial->mRenderState = tRenderState::fEngineDefault();
        mMaterial->mRenderState.mFlags |= tRenderState::cNoCulling;
        mMaterial->mDiffuseMap.fSetPlatformHandle(mDiffuse->fHandle());
        mMaterial->mDiffuseMap.fSetSampler(cFilterPoint, cAddressModeClamp);

        const tLitVertex vertices[4] = {{{-0.5f, -0.5f, 0.f}, {0.f, 0.f, -1.f}},
                                        {{0.5f, -0.5f, 0.f}, {0.f, 0.f, -1.f}},
                                        {{0.5f, 0.5f, 0.f}, {0.f, 0.f, -1.f}},
                                        {{-0.5f, 0.5f, 0.f}, {0.f, 0.f, -1.f}}};
        mVertices.fSetFormat(VertexFormats::fPositionNormal(), 4, 0);
        ASSERT_TRUE(mVertices.fCreateFromFormat(*mDevice, vertices));
        mBatch = fSquareBatch(*mDevice, *mMaterial, mMaterial->mRenderState, mVertices, mIndices);
        ASSERT_TRUE(mBatch);
        fLookAlongZ(0.0f);
    }
    void TearDown() override
    {
        mBatch.fRelease();
        mMaterial.fRelease();
        mDiffuse.fRelease();
        mVertices.fDeallocate();
        mIndices.fDeallocate();
        mFile.reset();
        tGlFrameTest::TearDown();
    }
    // The square's centre after drawing it in the G-buffer pass over blue.
    std::vector<u8> fDrawnCentre()
    {
        fBindTarget();
        const f32 blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        mDevice->fImmediateContext()->ClearRenderTargetView(mTargetView.fGet(), blue);
        mPass.mPassKind = 4;
        fRenderOnce(mBatch, *mDevice, mPass);
        mDevice->fSetBoundPass(nullptr);
        EXPECT_EQ(fPixel(nullptr, 4, 4), (std::vector<u8>{0, 0, 255, 255})) << "outside the square";
        return fPixel(nullptr, 32, 32);
    }

    std::unique_ptr<tPlacedMaterialFile> mFile;
    tPlatformTexturePtr mDiffuse;
    tRefCounterPtr<tHeightFieldMaterial> mMaterial;
    tGeometryBufferVRam mVertices;
    tIndexBufferVRam mIndices;
    tRefCounterPtr<tRenderBatch> mBatch;
};

TEST_F(GlHeightFieldMaterial, TheDamageLayerDarkensTheDiffuseColour)
{
    // No layer, a layer of no damage, half damage (the texel 128 of 255, 0.502: the colour times
    // 0.498 gives (99.6, 59.8, 19.9)) and full damage (black).
    EXPECT_TRUE(fNear(fDrawnCentre(), {200, 120, 40, 255})) << "no layer";
    struct tCase
    {
        f32 mDamage;
        std::vector<f32> mExpected;
    };
    for (const tCase& c : {tCase{0.f, {200, 120, 40, 255}}, tCase{128.f / 255.f, {99.6f, 59.8f, 19.9f, 255}},
                           tCase{1.f, {0, 0, 0, 255}}, tCase{7.f, {0, 0, 0, 255}}})
    {
        mMaterial->mDamageTexture = new tTerrainDamageLayer(Math::tVec2f(1.f, 1.f), Math::tMat3f::cIdentity);
        ASSERT_TRUE(mMaterial->mDamageTexture->fCreateTexture(*mDevice, c.mDamage));
        EXPECT_TRUE(fNear(fDrawnCentre(), c.mExpected)) << c.mDamage;
    }
}
} // namespace
} // namespace Ekr::Gfx
