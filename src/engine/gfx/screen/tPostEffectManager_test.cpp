#include "engine/gfx/screen/tPostEffectManager.hpp"

#include "engine/gfx/device/tRecordingDeviceTest_test.hpp"
#include "engine/gfx/materials/ShaderGlobals.hpp"
#include "engine/gfx/textures/TextureFormats.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Ekr::Gfx
{
namespace
{
// A manager with no sequences of its own: only its pass builders are used.
class tBuilderManager final : public tPostEffectManager
{
public:
    bool fHasPasses(const tStringPtr&, u32) const override { return false; }
    void fRunStage(tScreen&, const tViewport&, u32, bool, bool) override {}
};

class PostEffectPassCatalogue : public tRecordingDeviceTest
{
protected:
    tRenderToTexture::tPtr fSet(u32 width, u32 height, u32 slices = 0)
    {
        return tRenderToTexture::fCreateSingleColor(*mDevice, width, height, cTextureFormatR8G8B8A8, nullptr,
                                                    0, slices, false);
    }
    static u32 fConstantId(const char* name)
    {
        return fShaderGlobalConstant(*fFindShaderGlobal(name)).mLocalId;
    }

    tBuilderManager mManager;
};

TEST_F(PostEffectPassCatalogue, SwizzlesPickTheirKindByTheSourcesLayers)
{
    const tRenderToTexture::tPtr flat = fSet(16, 16);
    const tRenderToTexture::tPtr layered = fSet(16, 16, 4);
    const tRenderToTexture::tPtr target = fSet(16, 16);
    const tPostEffectManager::tSwizzle swizzle = {{1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}};
    tPostEffectPassList list;
    // No layers acts as one: kind 2 over gSource0 at layer coordinate 0.5.
    const tPostEffectPass* pass = mManager.fAddSwizzleTargetPass(list, *flat, 0, 0, *target, swizzle);
    EXPECT_EQ(pass->mMaterial->mKind, 2u);
    EXPECT_EQ(pass->mMaterial->fInput(0).mConstant.mLocalId, fConstantId("gSource0"));
    EXPECT_EQ(pass->mMaterial->mTransformAdd, Math::tVec4f(0.0f, 0.0f, 0.5f, 0.0f));
    EXPECT_EQ(pass->mMaterial->mTint[3], Math::tVec4f(0, 0, 1, 0));
    EXPECT_EQ(std::string(pass->mName), "Swizzle Specific RT");
    pass = mManager.fAddSwizzleTargetPass(list, *layered, 0, 1, *target, swizzle);
    EXPECT_EQ(pass->mMaterial->mKind, 26u);
    EXPECT_EQ(pass->mMaterial->fInput(0).mConstant.mLocalId, fConstantId("gSource0_3D"));
    EXPECT_EQ(pass->mMaterial->mTransformAdd.z, 1.5f / 4.0f);
    EXPECT_EQ(pass->mTarget, target);
    EXPECT_EQ(list.fCount(), 2u);
}

TEST_F(PostEffectPassCatalogue, DepthOfFieldNamesAndKinds)
{
    const tRenderToTexture::tPtr scene = fSet(16, 16), blurred = fSet(4, 4), depth = fSet(16, 16),
                                 out = fSet(16, 16);
    tPostEffectPassList list;
    const Math::tVec4f params(10.0f, 5.0f, 0.1f, 0.2f);
    const tTextureReference none;
    const tPostEffectPass* pass =
        mManager.fAddDofOverlayPass(list, none, 0, 0, *scene, *blurred, *depth, *out, params, nullptr);
    EXPECT_EQ(std::string(pass->mName), "DOF");
    EXPECT_EQ(pass->mMaterial->mKind, 12u);
    EXPECT_EQ(pass->mMaterial->fInputCount(), 3u);
    EXPECT_EQ(pass->mMaterial->mDofParams, params);
    const Math::tVec3f grey(0.5f, 0.5f, 0.5f);
    pass = mManager.fAddDofPass(list, *scene, *blurred, *depth, *out, params, &grey);
    EXPECT_EQ(std::string(pass->mName), "DOF + Saturate");
    EXPECT_EQ(pass->mMaterial->mKind, 24u);
    EXPECT_EQ(pass->mMaterial->mSaturation, Math::tVec4f(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(pass->mMaterial->fInput(1).mWidth, 4u) << "each input carries its set's size";
}

TEST_F(PostEffectPassCatalogue, BlursToneMapAndAmbientOcclusion)
{
    const tRenderToTexture::tPtr set = fSet(32, 16), temporary = fSet(32, 16), layers = fSet(32, 16, 4);
    tPostEffectPassList list;
    mManager.fAddGaussBlurPasses(list, *set, *temporary, nullptr);
    ASSERT_EQ(list.fCount(), 2u) << "no material array: only the two passes";
    EXPECT_EQ(list.mPasses[0].mMaterial->mKind, tPostEffectMaterial::cKindGaussBlurH);
    EXPECT_EQ(list.mPasses[0].mTarget, temporary);
    EXPECT_EQ(list.mPasses[1].mMaterial->mKind, tPostEffectMaterial::cKindGaussBlurV);
    EXPECT_EQ(list.mPasses[1].mTarget, set);
    tGrowableArray<tPostEffectMaterialPtr> kept;
    mManager.fAddGaussBlurPasses(list, *set, *temporary, &kept);
    EXPECT_EQ(kept.fCount(), 2u);
    EXPECT_EQ(kept[1], list.mPasses[3].mMaterial);

    tPostEffectPassList hdr;
    mManager.fAddToneMapPass(hdr, *set, *temporary, *set, *set, {1, 2, 3, 4}, {0.18f, 0, 100, 2});
    EXPECT_EQ(hdr.mFlags, u32(tPostEffectPassList::cHasToneMap));
    EXPECT_EQ(hdr.mPasses[0].mMaterial->mVertexShader, 1u);
    EXPECT_EQ(hdr.mPasses[0].mMaterial->fInput(0).mConstant.mLocalId, fConstantId("gScene"));

    tPostEffectPassList ao;
    mManager.fAddAmbientOcclusionPasses(ao, *set, *temporary, *layers, {10, 0.5f, 1, 0}, {32, 8, 0, 0});
    ASSERT_EQ(ao.fCount(), 4u);
    EXPECT_EQ(ao.mFlags, u32(tPostEffectPassList::cHasAmbientOcclusion));
    const tRenderToTexture* writes[4] = {temporary.fGetRawPtr(), layers.fGetRawPtr(), temporary.fGetRawPtr(),
                                         layers.fGetRawPtr()};
    const u32 inputs[4] = {1, 2, 1, 1};
    for (u16 i = 0; i < 4; ++i)
    {
        EXPECT_EQ(ao.mPasses[i].mMaterial->mComputeShader, i);
        EXPECT_EQ(ao.mPasses[i].mTarget.fGetRawPtr(), writes[i]) << i;
        EXPECT_EQ(ao.mPasses[i].mMaterial->fInputCount(), inputs[i]) << i;
        EXPECT_EQ(ao.mPasses[i].mMaterial->fDispatchSize(321, 10)[0], i % 2 == 0 ? 2u : 1u) << i;
    }

    // A shadow layer's blur: the second pass writes slice 2 after clearing it to 65504.
    const tPostEffectPassListPtr blur = mManager.fCreateBlurPassList(*set, *temporary, *layers, 2, *mDevice);
    ASSERT_EQ(blur->fCount(), 2u);
    EXPECT_EQ(std::string(blur->mPasses[1].mName), "Log space Gauss Blur");
    EXPECT_EQ(blur->mPasses[1].mSlice, 2u);
    EXPECT_EQ(blur->mPasses[1].mClearColor, 1u);
    EXPECT_EQ(blur->mPasses[1].mClearValue[3], 65504.0f);
    EXPECT_EQ(blur->mPasses[0].mClearColor, 0u);
    EXPECT_TRUE(blur->mPasses[0].mMaterial->fBatch());
}

TEST_F(PostEffectPassCatalogue, AFilmGrainPassTakesANewGrainTexture)
{
    const tRenderToTexture::tPtr scene = fSet(16, 16), out = fSet(16, 16);
    tPostEffectPassList list;
    const tTextureReference grain, other;
    tPostEffectPass* pass = mManager.fAddFilmGrainPass(list, *scene, grain, 128, 128, *out);
    tPostEffectMaterial& material = *pass->mMaterial;
    ASSERT_EQ(material.fInputCount(), 2u);
    tPostEffectManager::fSetPassInput(material, other, 64, 32);
    ASSERT_EQ(material.fInputCount(), 2u);
    EXPECT_EQ(material.fInput(1).mTexture, &other);
    EXPECT_EQ(material.fInput(1).mWidth, 64u);
    EXPECT_EQ(material.fInput(1).mConstant.mLocalId, fConstantId("gFilmGrain"));
    // Another kind is left alone.
    tPostEffectMaterial copy;
    tPostEffectManager::fSetPassInput(copy, other, 64, 32);
    EXPECT_EQ(copy.fInputCount(), 0u);
}
} // namespace
} // namespace Ekr::Gfx
