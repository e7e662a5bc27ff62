// The deferred light pass on the OpenGL back end: the engine's deferred shading material over a
// G-buffer of two texels (diffuse colour and normal), lit by directional lights through the
// full-screen quad. Expected pixels are the diffuse colour times (front colour by N.L plus
// ambient colour), worked out here from the texels. The quad passes light only the pixels whose
// depth is nearer than the far plane; the others keep what the target held.

#include "engine/gfx/drawing/tDeferredShadingMaterial.hpp"

#include "engine/gfx/device/tGlFrameTest_test.hpp"
#include "engine/gfx/lights/tTestDirectionalLight_test.hpp"
#include "engine/gfx/materials/tTestMaterialFamily_test.hpp"
#include "engine/gfx/textures/TextureHandles.hpp"
#include "engine/gfx/textures/tPlatformTexture.hpp"
#include "engine/scene/render/tRenderBatch.hpp"
#include "platform/gfx/ImageFile.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace Ekr::Gfx
{
namespace
{
namespace D3d = Platform::D3d11;

// Left: a red-brown surface facing up; right: a green surface facing +X.
const u8 cDiffuseTexels[2][4] = {{200, 160, 80, 255}, {40, 240, 120, 255}};
const u8 cNormals[2][4] = {{128, 255, 128, 255}, {255, 128, 128, 255}};

class GlDeferredLighting : public tGlFrameTest
{
protected:
    void SetUp() override
    {
        tGlFrameTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        mFile = std::make_unique<tPlacedMaterialFile>(fCompileEngineMaterial("deferredshading.mtlml"));
        ASSERT_EQ(mFile->fResult(), lip::tLoadResult::cOk);
        ASSERT_TRUE(fBuildMaterialFileRuntime(mFile->fFile(), *mDevice));
        fLoadTexture(mDiffuse, cDiffuseTexels);
        fLoadTexture(mNormals, cNormals);
        mMaterial = new tDeferredShadingMaterial();
        mMaterial->fSetMaterialFile(&mFile->fFile());
        mMaterial->mGBufferDiffuse.fSetPlatformHandle(mDiffuse.fHandle());
        mMaterial->mGBufferDiffuse.fSetSampler(cFilterPoint, cAddressModeClamp);
        mMaterial->mGBufferNormal.fSetPlatformHandle(mNormals.fHandle());
        mMaterial->mGBufferNormal.fSetSampler(cFilterPoint, cAddressModeClamp);

        mQuad = fQuadBatch(*mMaterial);
    }
    void TearDown() override
    {
        mQuad.fRelease();
        mMaterial.fRelease();
        mFile.reset();
        tGlFrameTest::TearDown();
    }
    void fLoadTexture(tPlatformTexture& texture, const u8 (&texels)[2][4])
    {
        D3d::ImageFile::tImage image;
        image.mWidth = 2;
        image.mHeight = 1;
        // The writer takes B8G8R8A8.
        image.mSubresources.push_back({texels[0][2], texels[0][1], texels[0][0], texels[0][3], texels[1][2],
                                       texels[1][1], texels[1][0], texels[1][3]});
        std::vector<u8> png;
        std::string error;
        ASSERT_TRUE(D3d::ImageFile::fWrite(image, D3d::cImageFilePng, png, error)) << error;
        ASSERT_EQ(texture.fLoadFromMemory(*mDevice, png.data(), png.size(), cTextureUsageDefault), D3d::cOk);
    }
    void fDraw(const std::vector<tSceneLight*>& lights)
    {
        fBindTarget();
        const f32 black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        mDevice->fImmediateContext()->ClearRenderTargetView(mTargetView.fGet(), black);
        std::vector<tDeferredShadingMaterial::tLightInput> inputs;
        for (tSceneLight* light : lights)
        {
            inputs.push_back({light, false});
        }
        mMaterial->fDrawLights(*mDevice, mPass, inputs.data(), static_cast<u32>(inputs.size()), false,
                               mQuad.fGetRawPtr(), nullptr);
    }
    // The texel lit by the lights (direction, front, ambient), in bytes.
    static std::vector<f32> fExpected(u32 texel, const std::vector<const tTestDirectionalLight*>& lights)
    {
        Math::tVec3f n(cNormals[texel][0] / 255.0f * 2.0f - 1.0f, cNormals[texel][1] / 255.0f * 2.0f - 1.0f,
                       cNormals[texel][2] / 255.0f * 2.0f - 1.0f);
        n = n / n.fLength();
        Math::tVec3f sum(0.0f, 0.0f, 0.0f);
        for (const tTestDirectionalLight* light : lights)
        {
            sum = sum + light->fShare(n);
        }
        return {std::min(255.0f, cDiffuseTexels[texel][0] * sum.x), std::min(255.0f, cDiffuseTexels[texel][1] * sum.y),
                std::min(255.0f, cDiffuseTexels[texel][2] * sum.z), 255.0f};
    }

    std::unique_ptr<tPlacedMaterialFile> mFile;
    tPlatformTexture mDiffuse;
    tPlatformTexture mNormals;
    tRefCounterPtr<tDeferredShadingMaterial> mMaterial;
    tRefCounterPtr<tRenderBatch> mQuad;
};

TEST_F(GlDeferredLighting, AQuadLitByADirectionalLightIsNDotLTimesItsColour)
{
    // Shining down and along +Z at 45 degrees: the upward surface takes cos 45 of the light, the
    // one facing +X only the ambient colour.
    tTestDirectionalLight light(Math::tVec3f(0.0f, -1.0f, 1.0f), Math::tVec3f(1.0f, 0.8f, 0.6f),
                                Math::tVec3f(0.1f, 0.1f, 0.1f));
    fDraw({&light});
    EXPECT_TRUE(fNear(fPixel(nullptr, 8, 32), fExpected(0, {&light}), 2.0f));
    EXPECT_TRUE(fNear(fPixel(nullptr, 56, 32), fExpected(1, {&light}), 2.0f));
}

TEST_F(GlDeferredLighting, EightLightsDrawInTwoPassesThatAdd)
{
    // Eight dim lights from above: six in the first pass, two added by the second.
    std::vector<std::unique_ptr<tTestDirectionalLight>> owned;
    std::vector<tSceneLight*> lights;
    std::vector<const tTestDirectionalLight*> expected;
    for (u32 i = 0; i < 8; ++i)
    {
        owned.push_back(std::make_unique<tTestDirectionalLight>(Math::tVec3f(0.0f, -1.0f, 0.0f),
                                                                Math::tVec3f(0.1f, 0.05f, 0.02f),
                                                                Math::tVec3f(0.0f, 0.0f, 0.0f)));
        lights.push_back(owned.back().get());
        expected.push_back(owned.back().get());
    }
    fDraw(lights);
    EXPECT_TRUE(fNear(fPixel(nullptr, 8, 32), fExpected(0, expected), 2.0f));
    // With six only, the pixel lacks two lights' share.
    lights.resize(6);
    expected.resize(6);
    fDraw(lights);
    EXPECT_TRUE(fNear(fPixel(nullptr, 8, 32), fExpected(0, expected), 2.0f));
}

TEST_F(GlDeferredLighting, PixelsWithoutGeometryAreNotLit)
{
    // Depth 1 (nothing drawn) on the left half, 0.5 on the right; the lighting reads it through a
    // read-only view, as the screen binds the scene's depth.
    D3d::tTexture2DDesc desc;
    desc.mWidth = cSize;
    desc.mHeight = cSize;
    desc.mFormat = D3d::cFormatD24UnormS8Uint;
    desc.mBindFlags = D3d::cBindDepthStencil;
    D3d::tTexture2D* texture = nullptr;
    ASSERT_EQ(mDevice->fD3DDevice()->CreateTexture2D(desc, nullptr, &texture), D3d::cOk);
    const auto depth = D3d::tRef<D3d::tTexture2D>::fAdopt(texture);
    D3d::tDepthStencilView* writable = nullptr;
    ASSERT_EQ(mDevice->fD3DDevice()->CreateDepthStencilView(depth.fGet(), nullptr, &writable), D3d::cOk);
    const auto writableView = D3d::tRef<D3d::tDepthStencilView>::fAdopt(writable);
    D3d::tViewDesc readOnlyDesc;
    readOnlyDesc.mFormat = D3d::cFormatD24UnormS8Uint;
    readOnlyDesc.mFlags = 1;
    D3d::tDepthStencilView* readOnly = nullptr;
    ASSERT_EQ(mDevice->fD3DDevice()->CreateDepthStencilView(depth.fGet(), &readOnlyDesc, &readOnly), D3d::cOk);
    const auto readOnlyView = D3d::tRef<D3d::tDepthStencilView>::fAdopt(readOnly);
    D3d::tDeviceContext* const context = mDevice->fImmediateContext();
    context->ClearDepthStencilView(writableView.fGet(), D3d::cClearDepth, 1.0f, 0);
    const D3d::tRect right{static_cast<std::int32_t>(cSize / 2), 0, static_cast<std::int32_t>(cSize),
                           static_cast<std::int32_t>(cSize)};
    context->ClearDepthStencilRects(writableView.fGet(), D3d::cClearDepth, 0.5f, 0, &right, 1);

    D3d::tRenderTargetView* const views[1] = {mTargetView.fGet()};
    context->OMSetRenderTargets(1, views, readOnlyView.fGet());
    const D3d::tViewport viewport{0.0f, 0.0f, static_cast<f32>(cSize), static_cast<f32>(cSize), 0.0f, 1.0f};
    context->RSSetViewports(1, &viewport);
    // A colour no light gives: what the target held.
    const f32 held[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    context->ClearRenderTargetView(mTargetView.fGet(), held);
    tTestDirectionalLight light(Math::tVec3f(-1.0f, 0.0f, 0.0f), Math::tVec3f(1.0f, 0.8f, 0.6f),
                                Math::tVec3f(0.1f, 0.1f, 0.1f));
    const tDeferredShadingMaterial::tLightInput input{&light, false};
    mMaterial->fDrawLights(*mDevice, mPass, &input, 1, false, mQuad.fGetRawPtr(), nullptr);
    EXPECT_TRUE(fNear(fPixel(nullptr, 8, 32), {0.0f, 0.0f, 255.0f, 255.0f}));
    EXPECT_TRUE(fNear(fPixel(nullptr, 56, 32), fExpected(1, {&light}), 2.0f));
}
} // namespace
} // namespace Ekr::Gfx
