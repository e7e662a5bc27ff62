/*
 * Checks the post-effect manager and the screen parts beside it through the pass lists they build,
 * the targets those passes write and the device calls they record, with no comparison of rendered
 * pixels. One group of tests calls the pass-adding methods directly on small render targets. The
 * other attaches a manager to a screen, which creates the manager's targets, then builds named
 * sequences from settings and looks them up by name. Later tests reach through the screen to its
 * debug views, captures and shadow filters. Order matters throughout: the manager is attached
 * before sequences are built, new targets drop the sequences, and a screen is shut down before its
 * device goes.
 */
#include "engine/gfx/screen/tPostEffectManager.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/gfx/device/tRecordingDeviceTest_test.hpp"
#include "engine/gfx/materials/ShaderGlobals.hpp"
#include "engine/gfx/screen/tScreen.hpp"
#include "engine/gfx/screen/tScreenCapture.hpp"
#include "engine/gfx/screen/tScreenCaptures.hpp"
#include "engine/gfx/screen/tScreenOutput.hpp"
#include "engine/gfx/screen/tScreenPostEffects.hpp"
#include "engine/gfx/screen/tScreenShadows.hpp"
#include "engine/scene/render/tRenderableLists.hpp"
#include "engine/scene/render/tViewport.hpp"
#include "platform/gfx/D3d11.hpp"
#include "engine/gfx/textures/TextureFormats.hpp"

#include "engine/base/devvars/tDevMenu.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Ekr::Gfx
{
namespace
{
// Fixture for the pass-adding methods taken one at a time. There is no screen here: each test
// makes its own sets and pass lists and hands them straight to the manager, so an expectation
// depends only on the arguments in that test.
class PostEffectPassCatalogue : public tRecordingDeviceTest
{
protected:
    // A single-colour set without depth use. With slices left at 0 the set has no layers, which
    // the swizzle test relies on to get the flat variant; a count such as 4 gives the layered one.
    tRenderToTexture::tPtr fSet(u32 width, u32 height, u32 slices = 0)
    {
        return tRenderToTexture::fCreateSingleColor(*mDevice, width, height, cTextureFormatR8G8B8A8, nullptr,
                                                    0, slices, false);
    }
    // Turns a shader constant's name into the id that a pass input carries, so tests can compare
    // bindings by name. The lookup's result is dereferenced unchecked: the name has to be a known
    // shader global.
    static u32 fConstantId(const char* name)
    {
        return fShaderGlobalConstant(*fFindShaderGlobal(name)).mLocalId;
    }

    tPostEffectManager mManager;
};

// The source's layer count picks both the material kind and the constant it is bound to, while the
// caller makes the same call for either. Both passes go into one list, which must end up holding
// two.
TEST_F(PostEffectPassCatalogue, SwizzlesPickTheirKindByTheSourcesLayers)
{
    const tRenderToTexture::tPtr flat = fSet(16, 16);
    const tRenderToTexture::tPtr layered = fSet(16, 16, 4);
    const tRenderToTexture::tPtr target = fSet(16, 16);
    // Four rows, one for each output channel's weights. The last row differs from the others so
    // that finding it again in mTint[3] shows that rows keep their places.
    const tPostEffectManager::tSwizzle swizzle = {{1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}};
    tPostEffectPassList list;
    // No layers acts as one: kind 2 over gSource0 at layer coordinate 0.5.
    const tPostEffectPass* pass = mManager.fAddSwizzleTargetPass(list, *flat, 0, 0, *target, swizzle);
    EXPECT_EQ(pass->mMaterial->mKind, 2u);
    EXPECT_EQ(pass->mMaterial->fInput(0).mConstant.mLocalId, fConstantId("gSource0"));
    EXPECT_EQ(pass->mMaterial->mTransformAdd, Math::tVec4f(0.0f, 0.0f, 0.5f, 0.0f));
    EXPECT_EQ(pass->mMaterial->mTint[3], Math::tVec4f(0, 0, 1, 0));
    EXPECT_EQ(std::string(pass->mName), "Swizzle Specific RT");
    // The two numbers after the source are the colour target and the layer. Layer 1 of 4 is
    // sampled at its centre, (1 + 0.5) / 4 = 0.375, because a coordinate on a layer's edge would
    // lie between two layers.
    pass = mManager.fAddSwizzleTargetPass(list, *layered, 0, 1, *target, swizzle);
    EXPECT_EQ(pass->mMaterial->mKind, 26u);
    EXPECT_EQ(pass->mMaterial->fInput(0).mConstant.mLocalId, fConstantId("gSource0_3D"));
    EXPECT_EQ(pass->mMaterial->mTransformAdd.z, 1.5f / 4.0f);
    EXPECT_EQ(pass->mTarget, target);
    EXPECT_EQ(list.fCount(), 2u);
}

// The last argument chooses the variant: null gives plain depth of field, kind 12, and a
// saturation colour gives kind 24 under another name.
TEST_F(PostEffectPassCatalogue, DepthOfFieldNamesAndKinds)
{
    const tRenderToTexture::tPtr scene = fSet(16, 16), blurred = fSet(4, 4), depth = fSet(16, 16),
                                 out = fSet(16, 16);
    tPostEffectPassList list;
    const Math::tVec4f params(10.0f, 5.0f, 0.1f, 0.2f);
    // An empty overlay with a size of 0 x 0. The pass then has the three inputs that the scene,
    // blurred and depth sets account for, and the same kind number as a pass with no overlay.
    const tTextureReference none;
    const tPostEffectPass* pass =
        mManager.fAddDofOverlayPass(list, none, 0, 0, *scene, *blurred, *depth, *out, params, nullptr);
    EXPECT_EQ(std::string(pass->mName), "DOF");
    EXPECT_EQ(pass->mMaterial->mKind, 12u);
    EXPECT_EQ(pass->mMaterial->fInputCount(), 3u);
    EXPECT_EQ(pass->mMaterial->mDofParams, params);
    // Passed by pointer so that null can mean no saturation. The material widens the three
    // components to four with a w of 1.
    const Math::tVec3f grey(0.5f, 0.5f, 0.5f);
    pass = mManager.fAddDofPass(list, *scene, *blurred, *depth, *out, params, &grey);
    EXPECT_EQ(std::string(pass->mName), "DOF + Saturate");
    EXPECT_EQ(pass->mMaterial->mKind, 24u);
    EXPECT_EQ(pass->mMaterial->mSaturation, Math::tVec4f(0.5f, 0.5f, 0.5f, 1.0f));
    // Only the blurred set is 4 wide, the others being 16, so this width also shows that input 1
    // is the blurred set and not the scene or the depth.
    EXPECT_EQ(pass->mMaterial->fInput(1).mWidth, 4u) << "each input carries its set's size";
}

// Covers the effects made of several passes, where each pass must read what the one before it
// wrote. The sets are 32 x 16 so that a half-size case can be made against a 64 x 32 depth set
// further down.
TEST_F(PostEffectPassCatalogue, BlursToneMapAndAmbientOcclusion)
{
    const tRenderToTexture::tPtr set = fSet(32, 16), temporary = fSet(32, 16), layers = fSet(32, 16, 4);
    tPostEffectPassList list;
    // The blur goes across from the set into the temporary, then down from the temporary back into
    // the set. A second surface is needed because a pass cannot read the target it is writing.
    mManager.fAddGaussBlurPasses(list, *set, *temporary, nullptr);
    ASSERT_EQ(list.fCount(), 2u) << "no material array: only the two passes";
    EXPECT_EQ(list.mPasses[0].mMaterial->mKind, tPostEffectMaterial::cKindGaussBlurH);
    EXPECT_EQ(list.mPasses[0].mTarget, temporary);
    EXPECT_EQ(list.mPasses[1].mMaterial->mKind, tPostEffectMaterial::cKindGaussBlurV);
    EXPECT_EQ(list.mPasses[1].mTarget, set);
    tGrowableArray<tPostEffectMaterialPtr> kept;
    // The same list again: passes are appended, so the new pair sits at indices 2 and 3. The array
    // gets the same material objects as the list, not copies, which is why kept[1] equals the
    // material of pass 3.
    mManager.fAddGaussBlurPasses(list, *set, *temporary, &kept);
    EXPECT_EQ(kept.fCount(), 2u);
    EXPECT_EQ(kept[1], list.mPasses[3].mMaterial);

    // A fresh list, since the flags belong to the whole list and index 0 has to be the tone map's
    // own pass.
    tPostEffectPassList hdr;
    mManager.fAddToneMapPass(hdr, *set, temporary.fGetRawPtr(), *set, *set, {1, 2, 3, 4}, {0.18f, 0, 100, 2});
    EXPECT_EQ(hdr.mFlags, u32(tPostEffectPassList::cHasToneMap));
    EXPECT_EQ(hdr.mPasses[0].mMaterial->mVertexShader, 1u);
    EXPECT_EQ(hdr.mPasses[0].mMaterial->fInput(0).mConstant.mLocalId, fConstantId("gScene"));

    tPostEffectPassList ao;
    // The first set is the depth source. It is 32 x 16 like the two occlusion sets, so the blur
    // radius of 32 reaches the materials unscaled.
    mManager.fAddAmbientOcclusionPasses(ao, *set, *temporary, *layers, {10, 0.5f, 1, 0}, {32, 8, 0, 0});
    ASSERT_EQ(ao.fCount(), 4u);
    EXPECT_EQ(ao.mFlags, u32(tPostEffectPassList::cHasAmbientOcclusion));
    // The passes alternate between the temporary and the layered set, so none writes what it has
    // just been given to read, and the final result lands in the layered set.
    const tRenderToTexture* writes[4] = {temporary.fGetRawPtr(), layers.fGetRawPtr(), temporary.fGetRawPtr(),
                                         layers.fGetRawPtr()};
    // Only the second pass takes two inputs; the other three read one each.
    const u32 inputs[4] = {1, 2, 1, 1};
    for (u16 i = 0; i < 4; ++i)
    {
        EXPECT_EQ(ao.mPasses[i].mMaterial->mComputeShader, i);
        EXPECT_EQ(ao.mPasses[i].mTarget.fGetRawPtr(), writes[i]) << i;
        EXPECT_EQ(ao.mPasses[i].mMaterial->fInputCount(), inputs[i]) << i;
        // The dispatch size comes from the picture's size, rounded up to whole groups. For 321 x
        // 10 the passes at odd indices need two groups along the first axis and those at even
        // indices one.
        EXPECT_EQ(ao.mPasses[i].mMaterial->fDispatchSize(321, 10)[0], i % 2 == 0 ? 2u : 1u) << i;
        EXPECT_EQ(ao.mPasses[i].mMaterial->mAoBlurParams.x, 32.0f) << "sets of the depth's size: as given";
    }
    // Sets of half the depth's width blur as far over the screen in their own pixels: the sigma
    // (radius + 1) / 2 = 16.5 halved is 8.25, the radius 15.5.
    const tRenderToTexture::tPtr depth = fSet(64, 32);
    // Turning the halved sigma back into a radius gives 2 x 8.25 - 1 = 15.5. Halving the radius
    // itself would give 16, so the scaling has to go through the sigma.
    tPostEffectPassList half;
    mManager.fAddAmbientOcclusionPasses(half, *depth, *temporary, *layers, {10, 0.5f, 1, 0}, {32, 8, 0, 0});
    ASSERT_EQ(half.fCount(), 4u);
    for (u16 i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(half.mPasses[i].mMaterial->mAoBlurParams.x, 15.5f) << i;
        // Only the radius follows the size of the sets; the second parameter stays at the 8 it was
        // given.
        EXPECT_EQ(half.mPasses[i].mMaterial->mAoBlurParams.y, 8.0f) << i;
    }

    // A shadow layer's blur: the second pass writes slice 2 after clearing it to 65504.
    tPostEffectPassListPtr blur = mManager.fCreateBlurPassList(*set, *temporary, *layers, 2, *mDevice);
    ASSERT_EQ(blur->fCount(), 2u);
    EXPECT_EQ(std::string(blur->mPasses[1].mName), "Log space Gauss Blur");
    EXPECT_EQ(blur->mPasses[1].mSlice, 2u);
    // The first pass has no clear of its own and the second does, so the flag is per pass. The
    // clear value is read only together with this flag on the second pass.
    EXPECT_EQ(blur->mPasses[1].mClearColor, 1u);
    EXPECT_EQ(blur->mPasses[1].mClearValue[3], 65504.0f);
    EXPECT_EQ(blur->mPasses[0].mClearColor, 0u);
    // An assertion rather than an expectation, because the next check goes through the batch.
    ASSERT_TRUE(blur->mPasses[0].mBatch);
    EXPECT_EQ(blur->mPasses[0].mBatch->fMaterial(), blur->mPasses[0].mMaterial.fGetRawPtr());
    // The batch holds its material, the list both: once the list goes, the material is held by
    // the reference taken here alone (one it held to itself would keep it, its material file
    // and the device for ever).
    const tPostEffectMaterialPtr material = blur->mPasses[0].mMaterial;
    blur.fRelease();
    EXPECT_EQ(material->fRefCount(), 1);
}

// Swapping the grain must replace the texture and size of an existing input while keeping its
// place and its constant. Adding a third input instead would leave the shader reading the old
// grain.
TEST_F(PostEffectPassCatalogue, AFilmGrainPassTakesANewGrainTexture)
{
    const tRenderToTexture::tPtr scene = fSet(16, 16), out = fSet(16, 16);
    tPostEffectPassList list;
    // Two separate objects, told apart below by address. The input stores a pointer to the
    // reference it is given, so that reference must live as long as the material is used.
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

// Fixture for whole sequences, which need a screen for their sizes and output. The tests create
// the screen themselves, since they differ in device, size and shadow settings.
class PostEffectSequences : public tRecordingDeviceTest
{
protected:
    // The device is a parameter because one test builds a screen on a second, older device. The
    // manager is not attached here; a test that needs its targets calls fSetPostEffectManager
    // afterwards.
    tScreenPtr fScreen(tDevice& device, u32 side = 32, u32 shadowResolution = 1024, u32 shadowLayers = 4)
    {
        tScreenCreateOpts options;
        options.mWidth = side;
        options.mHeight = side;
        options.mShadowResolution = shadowResolution;
        options.mShadowLayerCount = shadowLayers;
        return tScreenPtr(new tScreen(&device, nullptr, options));
    }
    // The screen replaced by a full-screen one of 32 x 32.
    void fReplaceWithFullScreen()
    {
        // Shut down first, while the old screen is still held; the assignment at the end drops
        // that reference. The new screen starts without a post-effect manager and with default
        // shadow settings.
        mScreen->fShutdown();
        tScreenCreateOpts options;
        options.mWidth = 32;
        options.mHeight = 32;
        options.mFullScreen = 1;
        mScreen = new tScreen(mDevice.fGetRawPtr(), nullptr, options);
    }
    // Releases in order of dependence: the screen, which was handed the manager, then the manager
    // with its targets, and the device last in the base class. The test for null is needed because
    // a test may already have released its screen.
    void TearDown() override
    {
        if (mScreen)
        {
            mScreen->fShutdown();
            mScreen.fRelease();
        }
        mManager.fRelease();
        tRecordingDeviceTest::TearDown();
    }

    // Held by a counted pointer, unlike the manager of the other fixture, so a test can put a new
    // one in its place part of the way through.
    tPostEffectManagerPtr mManager{new tPostEffectManager()};
    tScreenPtr mScreen;
};

// Follows sequences through their life: built from settings, refused under a taken name, dropped
// with the targets, and built again under the same name. The later steps depend on the names
// registered by the earlier ones.
TEST_F(PostEffectSequences, BuildingAndNamingSequences)
{
    mScreen = fScreen(*mDevice);
    mScreen->fSetPostEffectManager(mManager.fGetRawPtr());
    ASSERT_NE(mManager->fSceneTarget(), nullptr) << "the targets follow the screen's";
    EXPECT_EQ(mManager->fSceneTarget()->fWidth(), 32u);

    // Nothing on: one copy of the HDR scene into the screen's colour target, accepted.
    const tStringPtr plain("plain");
    tPostEffectSettings none;
    ASSERT_TRUE(mManager->fCreateSequence(none, nullptr, *mScreen, plain, nullptr));
    const tPostEffectSequence* sequence = mManager->fFindSequence(plain);
    ASSERT_NE(sequence, nullptr);
    // Even with every effect off a sequence needs one pass, since the scene is drawn into an HDR
    // target and something has to bring it to the screen.
    ASSERT_EQ(sequence->mPassLists[tPostEffectManager::cPostAlphaStage].fCount(), 1u);
    const tPostEffectPass& copy = sequence->mPassLists[tPostEffectManager::cPostAlphaStage].mPasses[0];
    EXPECT_EQ(std::string(copy.mName), "Copy");
    EXPECT_EQ(copy.mTarget, sequence->mOutputTarget);
    EXPECT_EQ(copy.mTarget->fColorTarget(0), mScreen->fOutput().fBackBufferTarget());
    EXPECT_EQ(copy.mMaterial->fInput(0).mTexture, &mManager->fHdrTarget(0)->fTexture(0));
    EXPECT_TRUE(mManager->fHasPasses(plain, tPostEffectManager::cPostAlphaStage));
    EXPECT_FALSE(mManager->fHasPasses(plain, tPostEffectManager::cPreAlphaStage));

    // A known or empty name is refused and the sequence stays.
    tPostEffectSettings fog;
    fog.mFog = 1;
    EXPECT_FALSE(mManager->fCreateSequence(fog, nullptr, *mScreen, plain, nullptr));
    // Comparing the pointers shows that the refusal neither replaced nor rebuilt the sequence,
    // although the settings passed were different ones.
    EXPECT_EQ(mManager->fFindSequence(plain), sequence);
    EXPECT_FALSE(mManager->fCreateSequence(fog, nullptr, *mScreen, tStringPtr(""), nullptr));

    // Fog, depth of field and HDR: fog writes the second HDR target, depth of field the first,
    // which the transparent objects are then drawn over; the tone map's target is the output.
    tPostEffectSettings all;
    all.mFog = 1;
    all.mDepthOfField = 1;
    all.mHdr = 1;
    // Receives the materials of the effects that were built, one array per effect: slot 0 has the
    // fog's and slot 1 the depth of field's.
    tPostEffectHandles handles;
    const tStringPtr full("full");
    ASSERT_TRUE(mManager->fCreateSequence(all, &handles, *mScreen, full, nullptr));
    sequence = mManager->fFindSequence(full);
    const tPostEffectPassList& preAlpha = sequence->mPassLists[tPostEffectManager::cPreAlphaStage];
    ASSERT_EQ(preAlpha.fCount(), 5u) << "fog, downsample, two blurs, depth of field";
    EXPECT_EQ(preAlpha.mPasses[0].mTarget.fGetRawPtr(), mManager->fHdrTarget(1));
    EXPECT_EQ(preAlpha.mPasses[4].mTarget.fGetRawPtr(), mManager->fHdrTarget(0));
    // The stage target is a different set around the same colour surface. Depth of field wrote HDR
    // target 0 last, so whatever is drawn between the stages has to go there to be seen by the
    // tone map.
    EXPECT_EQ(sequence->mStageTarget->fColorTarget(0), mManager->fHdrTarget(0)->fColorTarget(0));
    ASSERT_EQ(handles[0].fCount(), 1u);
    EXPECT_EQ(handles[0][0]->mKind, tPostEffectMaterial::cKindFog);
    ASSERT_EQ(handles[1].fCount(), 1u);
    EXPECT_EQ(handles[1][0]->mKind, 12u);
    const tPostEffectPassList& postAlpha = sequence->mPassLists[tPostEffectManager::cPostAlphaStage];
    EXPECT_EQ(postAlpha.mFlags, u32(tPostEffectPassList::cHasToneMap));
    EXPECT_EQ(std::string(postAlpha.mPasses[postAlpha.fCount() - 1].mName), "Tone Map");
    EXPECT_TRUE(mManager->fUsesToneMap(full));
    EXPECT_FALSE(mManager->fUsesToneMap(plain)) << "a copy, no tone map";
    EXPECT_FALSE(mManager->fUsesToneMap(tStringPtr("unknown")));
    EXPECT_EQ(postAlpha.mPasses[postAlpha.fCount() - 1].mTarget, sequence->mOutputTarget);
    EXPECT_EQ(mManager->fSequenceTarget(full), sequence->mStageTarget.fGetRawPtr());
    // The average luminance: the means of the scene's logarithms at 4 x 4 points a texel into
    // 64 x 64 (256 x 256 samples), whose mean the exponential takes into 1 x 1.
    ASSERT_GE(postAlpha.fCount(), 2u);
    EXPECT_EQ(postAlpha.mPasses[0].mMaterial->mKind, tPostEffectMaterial::cKindLuminance4x4);
    const u32 sides[2] = {64, 1};
    const char* const names[2] = {"Luminance", "Exponential"};
    for (u32 i = 0; i < 2; ++i)
    {
        EXPECT_EQ(std::string(postAlpha.mPasses[i].mName), names[i]) << i;
        EXPECT_EQ(postAlpha.mPasses[i].mTarget->fWidth(), sides[i]) << i;
        EXPECT_EQ(postAlpha.mPasses[i].mTarget->fHeight(), sides[i]) << i;
    }

    // New targets drop the sequences: an old name does nothing until it is built again.
    mManager->fCreateTargets(*mScreen);
    EXPECT_EQ(mManager->fFindSequence(plain), nullptr);
    EXPECT_FALSE(mManager->fHasPasses(full, tPostEffectManager::cPostAlphaStage));
    Math::tRect whole;
    whole.mRight = 1.0f;
    whole.mBottom = 1.0f;
    // Nothing is asserted afterwards: the point is that rendering a dropped name returns quietly.
    mManager->fRenderStage(*mScreen, full, whole, tPostEffectManager::cPostAlphaStage, true);

    // The caller's final passes read the first display target and write the second: after FXAA
    // they read FXAA's result and the last one writes the screen's target.
    tPostEffectSettings fxaa;
    fxaa.mFxaa = 1;
    // Built after fCreateTargets so that the pass refers to the new display targets. Made before
    // it, the list would name targets the manager has replaced.
    const tPostEffectPassListPtr finals(new tPostEffectPassList());
    mManager->fAddSaturationPass(*finals, *mManager->fDisplayTarget(0), *mManager->fDisplayTarget(1),
                                 Math::tVec3f(0.5f, 0.5f, 0.5f));
    // The name full is accepted again because the new targets dropped its earlier sequence.
    ASSERT_TRUE(mManager->fCreateSequence(fxaa, nullptr, *mScreen, full, finals.fGetRawPtr()));
    const tPostEffectPassList& last =
        mManager->fFindSequence(full)->mPassLists[tPostEffectManager::cPostAlphaStage];
    ASSERT_EQ(last.fCount(), 2u);
    // The saturation pass was made to read display target 0 and write 1. With FXAA in front, FXAA
    // takes over the write to 1, and the saturation pass is redirected to read 1 and write the
    // output.
    EXPECT_EQ(last.mPasses[0].mTarget.fGetRawPtr(), mManager->fDisplayTarget(1));
    EXPECT_EQ(last.mPasses[1].mMaterial->fInput(0).mTexture, &mManager->fDisplayTarget(1)->fTexture(0));
    EXPECT_EQ(last.mPasses[1].mTarget, mManager->fFindSequence(full)->mOutputTarget);
}

// The bloom of n levels (the half-size level first): the high pass into the half-size level,
// n - 1 steps of 2 x 2 down, the smallest level blurred, then each larger level added to the
// blurred one below it and blurred in turn; the tone map reads the half-size level's blur. No
// level: the tone map of the scene alone, without a bloom input. The dev variable caps the
// levels, and more than four build four.
TEST_F(PostEffectSequences, TheBloomBuildsItsLevelsFromTheHalfSizeOne)
{
    mScreen = fScreen(*mDevice);
    mScreen->fSetPostEffectManager(mManager.fGetRawPtr());
    // Builds a sequence and returns its post-alpha list. The reference points into the manager's
    // sequence, so it holds only until the targets are created again. The check inside is an
    // EXPECT because a fatal assertion cannot be used in a function that returns a value.
    const auto fBuild = [&](u32 levels, const char* name) -> const tPostEffectPassList&
    {
        tPostEffectSettings hdr;
        hdr.mHdr = 1;
        hdr.mBloomLevels = levels;
        EXPECT_TRUE(mManager->fCreateSequence(hdr, nullptr, *mScreen, tStringPtr(name), nullptr));
        return mManager->fFindSequence(tStringPtr(name))->mPassLists[tPostEffectManager::cPostAlphaStage];
    };
    // (name, target side) after the two luminance passes, for each count of levels; the
    // screen is 32 x 32, so the levels are 16, 8, 4 and 2 texels a side.
    using tPassRow = std::pair<const char*, u32>;
    // For n levels, n of at least 1, the count is 1 high pass, n - 1 downsamples, 2 blurs, 3
    // passes for each of the n - 1 larger levels and 1 tone map, which is 4n in all: 16 here, 8
    // for two levels and 4 for one.
    const std::vector<tPassRow> four = {{"High Pass", 16},
                                        {"Downsample 2x2", 8},
                                        {"Downsample 2x2", 4},
                                        {"Downsample 2x2", 2},
                                        {"Gauss Blur", 2},
                                        {"Gauss Blur", 2},
                                        {"Add", 4},
                                        {"Gauss Blur", 4},
                                        {"Gauss Blur", 4},
                                        {"Add", 8},
                                        {"Gauss Blur", 8},
                                        {"Gauss Blur", 8},
                                        {"Add", 16},
                                        {"Gauss Blur", 16},
                                        {"Gauss Blur", 16},
                                        {"Tone Map", 32}};
    const std::vector<tPassRow> two = {{"High Pass", 16},  {"Downsample 2x2", 8}, {"Gauss Blur", 8},
                                       {"Gauss Blur", 8},  {"Add", 16},           {"Gauss Blur", 16},
                                       {"Gauss Blur", 16}, {"Tone Map", 32}};
    const std::vector<tPassRow> one = {
        {"High Pass", 16}, {"Gauss Blur", 16}, {"Gauss Blur", 16}, {"Tone Map", 32}};
    const std::vector<tPassRow> none = {{"Tone Map", 32}};
    // The level count wanted, the cap in the dev variable and the passes expected. Nine levels
    // under a cap of 4 give the same list as four, and a cap of 0 gives the same as asking for
    // none.
    const struct
    {
        u32 mLevels;
        const char* mCap;
        const std::vector<tPassRow>* mPasses;
    } cases[] = {{4, "4", &four}, {9, "4", &four}, {2, "4", &two}, {1, "4", &one},
                 {0, "4", &none}, {4, "2", &two},  {4, "0", &none}};
    u32 built = 0;
    for (const auto& row : cases)
    {
        // Has to be in place before fBuild, since the cap takes effect while the sequence is
        // built. It lasts for one turn of the loop, so no row sees the cap of the row before.
        const tScopedDevVar cap("Renderer_PostEffects_BloomLevels", row.mCap);
        // Each row needs a name of its own, as a name already in use is refused and the lookup
        // would return the earlier row's list.
        const std::string name = "bloom" + std::to_string(built++);
        const tPostEffectPassList& list = fBuild(row.mLevels, name.c_str());
        const std::string what = std::to_string(row.mLevels) + " levels, at most " + row.mCap;
        // The 2 stands for the luminance and exponential passes that come first whenever HDR is
        // on. It is fatal because the loop below indexes the list by the expected count.
        ASSERT_EQ(list.fCount(), 2u + row.mPasses->size()) << what;
        for (u32 i = 0; i < row.mPasses->size(); ++i)
        {
            const tPostEffectPass& pass = list.mPasses[2 + i];
            EXPECT_EQ(std::string(pass.mName), (*row.mPasses)[i].first) << what << ", pass " << i;
            EXPECT_EQ(pass.mTarget->fWidth(), (*row.mPasses)[i].second) << what << ", pass " << i;
        }
        const tPostEffectPass& toneMap = list.mPasses[list.fCount() - 1];
        EXPECT_EQ(list.mFlags, u32(tPostEffectPassList::cHasToneMap)) << what;
        // Compares addresses, not contents: the rows without bloom all point at the same vector.
        // Their tone map has another kind and one input fewer, so the checks on the bloom input
        // must be skipped.
        if (row.mPasses == &none)
        {
            EXPECT_EQ(toneMap.mMaterial->mKind, tPostEffectMaterial::cKindToneMapScene) << what;
            EXPECT_EQ(toneMap.mMaterial->fInputCount(), 2u) << what << ": the scene and the average";
            continue;
        }
        EXPECT_EQ(toneMap.mMaterial->mKind, tPostEffectMaterial::cKindToneMap) << what;
        // The bloom it adds is what the last blur wrote.
        const tPostEffectPass& blur = list.mPasses[list.fCount() - 2];
        EXPECT_EQ(toneMap.mMaterial->fInput(1).mTexture, &blur.mTarget->fTexture(0)) << what;
    }
}

// Runs the same settings on two devices. The sequence is built on both, but on the older one it
// has no occlusion passes, so callers must ask fUsesAmbientOcclusion instead of relying on the
// return value of fCreateSequence.
TEST_F(PostEffectSequences, AmbientOcclusionNeedsComputeShaders)
{
    tPostEffectSettings ao;
    ao.mAmbientOcclusion = 1;
    const tStringPtr name("ao");
    mScreen = fScreen(*mDevice);
    mScreen->fSetPostEffectManager(mManager.fGetRawPtr());
    ASSERT_TRUE(mManager->fCreateSequence(ao, nullptr, *mScreen, name, nullptr));
    EXPECT_EQ(mManager->fFindSequence(name)->mPassLists[tPostEffectManager::cPreLightingStage].fCount(), 4u);
    EXPECT_TRUE(mManager->fUsesAmbientOcclusion(name));
    ASSERT_NE(mManager->fAmbientOcclusionTarget(), nullptr);
    // At half the screen's size, rounded up (the screen is 32 x 32 here; 33 x 17 below).
    EXPECT_EQ(mManager->fAmbientOcclusionTarget()->fWidth(), 16u);
    EXPECT_EQ(mManager->fAmbientOcclusionTarget()->fHeight(), 16u);
    {
        tScreenCreateOpts odd;
        // Odd sizes show the rounding: (33 + 1) / 2 = 17 and (17 + 1) / 2 = 9. Rounding down would
        // give 16 and 8 and leave the last column and row without a texel of their own.
        odd.mWidth = 33;
        odd.mHeight = 17;
        odd.mFullScreen = 1;
        tScreenPtr other(new tScreen(mDevice.fGetRawPtr(), nullptr, odd));
        tPostEffectManagerPtr manager(new tPostEffectManager());
        other->fSetPostEffectManager(manager.fGetRawPtr());
        ASSERT_NE(manager->fAmbientOcclusionTarget(), nullptr);
        EXPECT_EQ(manager->fAmbientOcclusionTarget()->fWidth(), 17u);
        EXPECT_EQ(manager->fAmbientOcclusionTarget()->fHeight(), 9u);
        // The manager is declared after the screen and so is destroyed before it; the shutdown
        // comes first, while both still exist.
        other->fShutdown();
    }
    // The first screen goes before the manager it was given is replaced below.
    mScreen->fShutdown();
    mScreen.fRelease();

    // Level 10.0: no occlusion targets, an empty pre-lighting list.
    Platform::D3d11::fMachine().mBestLevel = Platform::D3d11::cLevel10_0;
    tDevicePtr older(new tDevice());
    ASSERT_TRUE(older->fUsable());
    mManager = new tPostEffectManager();
    mScreen = fScreen(*older);
    mScreen->fSetPostEffectManager(mManager.fGetRawPtr());
    ASSERT_TRUE(mManager->fCreateSequence(ao, nullptr, *mScreen, name, nullptr));
    // An empty list, not a refused sequence: the rest of the effects would still run on such a
    // device.
    EXPECT_TRUE(mManager->fFindSequence(name)->mPassLists[tPostEffectManager::cPreLightingStage].fEmpty());
    EXPECT_FALSE(mManager->fUsesAmbientOcclusion(name));
    EXPECT_EQ(mManager->fAmbientOcclusionTarget(), nullptr);
    // Nor an occlusion debug view.
    mManager->fAddDebugViews(*mScreen);
    EXPECT_NE(mManager->fFindSequence(tStringPtr("DidOvezed.Debug.LightAccumulation")), nullptr);
    EXPECT_EQ(mManager->fFindSequence(tStringPtr("DidOvezed.Debug.AO")), nullptr);
    // Everything made on the older device is released here, as that device is local to the test
    // and TearDown knows only the fixture's. Clearing the context's state then unbinds what it
    // still holds, so those references do not outlast the test.
    mScreen->fShutdown();
    mScreen.fRelease();
    mManager.fRelease();
    older->fImmediateContext()->ClearState();
}

// A debug view is registered as an ordinary named sequence, but only when the source it shows is
// there. The test gives some sources and leaves others out, then checks which names exist.
TEST_F(PostEffectSequences, DebugViewsFollowTheirSources)
{
    mScreen = fScreen(*mDevice);
    mScreen->fSetPostEffectManager(mManager.fGetRawPtr());
    // Both sets share this array; the count passed along with it decides how many entries are
    // used, one for the first set and three for the second.
    const u32 formats[3] = {cTextureFormatR8G8B8A8, cTextureFormatR8G8B8A8, cTextureFormatR8G8B8A8};
    const tRenderToTexture::tPtr one =
        tRenderToTexture::fCreateColorAndDepth(*mDevice, 32, 32, formats, 1, 0, 0, 0, false);
    const tRenderToTexture::tPtr three =
        tRenderToTexture::fCreateColorAndDepth(*mDevice, 32, 32, formats, 3, 0, 0, 0, false);
    const tRenderToTexture::tPtr layers =
        tRenderToTexture::fCreateSingleColor(*mDevice, 16, 16, cTextureFormatR16Float, nullptr, 0, 4, false);
    // Sources that are not filled in stay unset. Here that is the second shadow map and the depth,
    // and their views must be missing below.
    tDebugViewSources sources;
    sources.mGBuffer = one.fGetRawPtr();
    sources.mShadowMaps[0] = layers.fGetRawPtr();
    sources.mOutput = mScreen->fOutput().fSceneTargets();
    mManager->fAddDebugViews(*mScreen, sources);
    const auto has = [this](const char* name)
    { return mManager->fFindSequence(tStringPtr(name)) != nullptr; };
    EXPECT_TRUE(has("DidOvezed.Debug.GBuffer0"));
    EXPECT_FALSE(has("DidOvezed.Debug.GBuffer1")) << "one colour target";
    EXPECT_TRUE(has("DidOvezed.Debug.SpecPower"));
    // Four views in a row, matching the four layers of the one shadow map given.
    for (u32 view = 5; view <= 8; ++view)
    {
        EXPECT_TRUE(has(tPostEffectManager::fDebugViewName(view))) << view;
    }
    EXPECT_FALSE(has("DidOvezed.Debug.ShadowMap1.Layer0"));
    EXPECT_FALSE(has("DidOvezed.Debug.Depth"));
    EXPECT_TRUE(has("DidOvezed.Debug.LightAccumulation"));
    EXPECT_TRUE(has("DidOvezed.Debug.AO"));
    EXPECT_TRUE(mManager->fUsesAmbientOcclusion(tStringPtr("DidOvezed.Debug.AO")));
    // The view's pass ends in the screen's colour target.
    const tPostEffectSequence* spec = mManager->fFindSequence(tStringPtr("DidOvezed.Debug.SpecPower"));
    const tPostEffectPassList& last = spec->mPassLists[tPostEffectManager::cPostAlphaStage];
    ASSERT_EQ(last.fCount(), 1u);
    EXPECT_EQ(last.mPasses[0].mTarget, spec->mOutputTarget);
    EXPECT_EQ(last.mPasses[0].mMaterial->mTint[3], Math::tVec4f(1, 0, 0, 0));

    // Twice adds nothing; three colour targets add the second G-buffer view.
    const u32 count = mManager->fSequenceCount();
    mManager->fAddDebugViews(*mScreen, sources);
    EXPECT_EQ(mManager->fSequenceCount(), count);
    sources.mGBuffer = three.fGetRawPtr();
    mManager->fAddDebugViews(*mScreen, sources);
    EXPECT_EQ(mManager->fSequenceCount(), count + 1);
    EXPECT_TRUE(has("DidOvezed.Debug.GBuffer1"));
    // Numbers without a view give null, so a caller must check the result before making a name
    // from it.
    EXPECT_EQ(tPostEffectManager::fDebugViewName(0), nullptr);
    EXPECT_EQ(tPostEffectManager::fDebugViewName(14), nullptr);
    EXPECT_STREQ(tPostEffectManager::fDebugViewName(10), "DidOvezed.Debug.ShadowMap1.Layer1");
}

// A viewport's name selects the sequence it is drawn with, so the debug view works by overwriting
// names. The same screen then goes on to the capture, whose camera file has to hold a line for
// each of its two viewports.
TEST_F(PostEffectSequences, TheDebugViewNamesTheViewportsAndCapturesWriteTheirCameras)
{
    mScreen = fScreen(*mDevice);
    mScreen->fSetViewportCount(2);
    const tStringPtr game("gameCam");
    mScreen->fViewport(0)->fSetName(game);
    mScreen->fPostEffects().fApplyDebugView();
    EXPECT_EQ(mScreen->fViewport(0)->fName(), game) << "None leaves the names";
    {
        const tScopedDevVar view("Renderer_Debug_GBufferDebugDisplay", "SpecPower (Buffer0.A)");
        mScreen->fPostEffects().fApplyDebugView();
        EXPECT_EQ(mScreen->fViewport(0)->fName(), tStringPtr("DidOvezed.Debug.SpecPower"));
        EXPECT_EQ(mScreen->fViewport(1)->fName(), tStringPtr("DidOvezed.Debug.SpecPower"));
    }
    // The dev variable is back at its former value here, yet the names set inside the scope
    // remain. Code that switches a debug view off has to set the camera names again itself.
    mScreen->fPostEffects().fApplyDebugView();
    EXPECT_EQ(mScreen->fViewport(0)->fName(), tStringPtr("DidOvezed.Debug.SpecPower"))
        << "nothing restores it";

    // A windowed screen's capture: a dated folder, two cameras a recorded frame.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("gavrolt_screen_capture_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    mScreen->fCaptures().fStartCaptureNow(root.string());
    ASSERT_NE(mScreen->fCaptures().fCapture(), nullptr);
    // Copied now, because stopping the capture leaves no capture object to ask for its folder.
    const std::filesystem::path folder = mScreen->fCaptures().fCapture()->fFolder();
    EXPECT_EQ(folder.parent_path(), root);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    mScreen->fCaptures().fRecordCaptureCameras();
    mScreen->fCaptures().fStopCapture();
    EXPECT_EQ(mScreen->fCaptures().fCapture(), nullptr);
    // Opened in binary so that line ends arrive as written. getline takes off only the line feed,
    // which leaves the carriage return that the loop checks for.
    std::ifstream file(folder / "camera.txt", std::ios::binary);
    std::string line;
    u32 lines = 0;
    while (std::getline(file, line))
    {
        ++lines;
        EXPECT_EQ(line.back(), '\r');
    }
    EXPECT_EQ(lines, 3u) << "the header and one line per viewport";
    // The root has to be gone before the full-screen part, which takes its absence as proof that
    // no folder was created.
    std::filesystem::remove_all(root);

    // Full screen: nothing starts.
    fReplaceWithFullScreen();
    mScreen->fCaptures().fStartCaptureNow(root.string());
    EXPECT_EQ(mScreen->fCaptures().fCapture(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(root));
}
// The capture command starts a capture in "~captures" and stops it; with the debug menu switch on,
// starting closes the menus and a menu opened again stops the capture at the frame's end.
TEST_F(PostEffectSequences, TheCaptureCommandTogglesItsCaptureAndItsLabel)
{
    // Static so that the hooks below can reach them without capturing anything. They are set again
    // by assignment because a static is initialised only once and would carry its value over if
    // the test ran twice in one process.
    static bool sMenuOpen = false;
    static u32 sCloses = 0;
    sMenuOpen = false;
    sCloses = 0;
    const std::filesystem::path before = std::filesystem::current_path();
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("gavrolt_capture_command_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    // The command writes to a folder relative to the current directory, so the test moves into a
    // temporary one. The old directory is kept for restoring at the end.
    std::filesystem::current_path(root);
    tDevVarBase* command = tDevMenu::fInstance().fFindVariable("Renderer_Capture_PerformCapture");
    ASSERT_NE(command, nullptr);
    std::string label;

    mScreen = fScreen(*mDevice);
    // The first hook tells whether the menu is open and the second closes it. Counting the closes
    // lets the test tell a menu closed by the capture from one that the test set itself.
    mScreen->fSetDebugMenuHooks({[] { return sMenuOpen; },
                                 []
                                 {
                                     ++sCloses;
                                     sMenuOpen = false;
                                 }});
    sMenuOpen = true;
    // Each call to fSetFromText counts as one press of the command: the first starts a capture and
    // the next one stops it.
    command->fSetFromText("");
    ASSERT_NE(mScreen->fCaptures().fCapture(), nullptr);
    command->fValueText(label, 0);
    EXPECT_EQ(label, "stop");
    EXPECT_EQ(sCloses, 1u);
    EXPECT_FALSE(sMenuOpen);
    EXPECT_EQ(std::filesystem::path(mScreen->fCaptures().fCapture()->fFolder()).parent_path(), "~captures");
    // Ends a frame with the menu closed: the capture goes on and its frame counter moves from 0 to
    // 1.
    mScreen->fEndFrame();
    ASSERT_NE(mScreen->fCaptures().fCapture(), nullptr) << "the menu is closed";
    EXPECT_EQ(mScreen->fCaptures().fCapture()->mFrameCounter, 1u);
    sMenuOpen = true;
    mScreen->fEndFrame();
    EXPECT_EQ(mScreen->fCaptures().fCapture(), nullptr) << "opening the menu stopped it";
    command->fValueText(label, 0);
    EXPECT_EQ(label, "start");

    // Pressed twice with the switch off: started and stopped, the menu left open.
    {
        // The menu is still open from the step above. With the switch off, an open menu neither
        // gets closed at the start nor stops the capture when the frame ends, so only a second
        // press does.
        const tScopedDevVar manual("Renderer_Capture_AutoDevMenuOnOff", "false");
        command->fSetFromText("");
        EXPECT_NE(mScreen->fCaptures().fCapture(), nullptr);
        mScreen->fEndFrame();
        EXPECT_NE(mScreen->fCaptures().fCapture(), nullptr);
        command->fSetFromText("");
        EXPECT_EQ(mScreen->fCaptures().fCapture(), nullptr);
        EXPECT_TRUE(sMenuOpen);
        // Still the one close from the first capture, so neither press here called the hook.
        EXPECT_EQ(sCloses, 1u);
    }

    // Full screen: nothing starts and the label stays "start".
    fReplaceWithFullScreen();
    command->fSetFromText("");
    EXPECT_EQ(mScreen->fCaptures().fCapture(), nullptr);
    command->fValueText(label, 0);
    EXPECT_EQ(label, "start");
    // The gamma commands keep their labels.
    tDevVarBase* gamma = tDevMenu::fInstance().fFindVariable("Renderer_Debug_Gamma_05Mid");
    ASSERT_NE(gamma, nullptr);
    gamma->fSetFromText("");
    gamma->fValueText(label, 0);
    EXPECT_EQ(label, "50%");

    // Leave the folder before deleting it, so the process is not left in a directory that no
    // longer exists.
    std::filesystem::current_path(before);
    std::filesystem::remove_all(root);
}

// The screen's shadow layers filtered by the manager's own sequences: each cascade is drawn
// into shadow set 2, blurred across into set 3 and down into its layer of set 0 over the
// cascade's window; point lights keep their slices of set 1.
TEST_F(PostEffectSequences, ShadowCascadesAreFilteredIntoTheirLayers)
{
    // A shadow resolution of 16 with two layers keeps the numbers small: a fraction of the map
    // times 16 gives the pixel positions used below.
    mScreen = fScreen(*mDevice, 32, 16, 2);
    mScreen->fSetPostEffectManager(mManager.fGetRawPtr());
    ASSERT_EQ(mScreen->fShadows().fFilterCount(), 2u);
    tRenderToTexture* const layers = mScreen->fShadows().fTargets(0);
    tRenderToTexture* const depth = mScreen->fShadows().fTargets(2);
    tRenderToTexture* const temporary = mScreen->fShadows().fTargets(3);
    for (u32 layer = 0; layer < 2; ++layer)
    {
        const tPostEffectPassList* const filter = mScreen->fShadows().fFilter(layer);
        ASSERT_NE(filter, nullptr);
        ASSERT_EQ(filter->fCount(), 2u);
        const tPostEffectPass& across = filter->mPasses[0];
        EXPECT_EQ(across.mMaterial->mKind, tPostEffectMaterial::cKindLogGaussBlurH);
        EXPECT_EQ(across.mMaterial->fInput(0).mTexture, &depth->fTexture(0));
        EXPECT_EQ(across.mTarget.fGetRawPtr(), temporary);
        EXPECT_EQ(across.mClearColor, 0u);
        const tPostEffectPass& down = filter->mPasses[1];
        EXPECT_EQ(down.mMaterial->mKind, tPostEffectMaterial::cKindLogGaussBlurV);
        EXPECT_EQ(down.mMaterial->fInput(0).mTexture, &temporary->fTexture(0));
        EXPECT_EQ(down.mTarget.fGetRawPtr(), layers);
        EXPECT_EQ(down.mSlice, layer);
    }
    // The screen has filters 0 and 1 only; an index past the last gives null.
    EXPECT_EQ(mScreen->fShadows().fFilter(2), nullptr);

    // The flag marks a cascade as opposed to a point light. The four fractions are the window's
    // left, top, right and bottom, the same window that the extents 8 x 4 within 16 give below.
    mScreen->fShadows().fBeginShadowLayer(1, true, 0.25f, 0.375f, 0.75f, 0.625f);
    EXPECT_EQ(fBound().mDepthTarget.fGet(), depth->fDepthTarget()->fView(0)) << "a cascade into set 2";
    mScreen->fShadows().fEndShadowLayer();
    mScreen->fShadows().fBeginShadowLayer(1, false, 0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(fBound().mDepthTarget.fGet(), mScreen->fShadows().fTargets(1)->fDepthTarget()->fView(1))
        << "a point light's second half into slice 1 of set 1";
    mScreen->fShadows().fEndShadowLayer();

    // Cascade 1 of extents 8 x 4 within 16, lens 1 to 9, blur 4: window left (1 - 8/16) / 2,
    // top (1 - 4/16) / 2, pixels 4 to 12 and 6 to 10 of 16; scale 4/16, depth range 8.
    Platform::D3d11::fClearRecordedCalls();
    mScreen->fShadows().fFinishShadowCascade(1, Math::tVec2f(8.0f, 4.0f), 16.0f, 1.0f, 9.0f, 4.0f);
    for (const tPostEffectPass& pass : mScreen->fShadows().fFilter(1)->mPasses)
    {
        // The blur of 4 over the extent of 16 gives 0.25 on both axes, though the window is wider
        // than it is high. The values are written to the materials of this layer's filter only.
        EXPECT_EQ(pass.mMaterial->mBlurScale[0], 0.25f);
        EXPECT_EQ(pass.mMaterial->mBlurScale[1], 0.25f);
        // The lens range, 9 - 1 = 8, fills all four components.
        EXPECT_EQ(pass.mMaterial->mTransformMul, Math::tVec4f(8, 8, 8, 8));
    }
    EXPECT_EQ(mScreen->fShadows().fFilter(0)->mPasses[0].mMaterial->mBlurScale[0], 1.0f)
        << "layer 0 untouched";
    // One viewport at x 4 and y 6, 12 - 4 = 8 wide and 10 - 6 = 4 high, with depth from 0 to 1. It
    // is found twice because the scratch set and the layer use the same window.
    EXPECT_EQ(fCalls("immediate.RSSetViewports 1 4,6,8,4,0,1").size(), 2u) << "both passes over the window";
    // New sets hold nothing known: the scratch set is cleared black and the layer to the
    // largest half, whole.
    const std::vector<std::string> clears = fCalls("immediate.ClearRenderTargetView");
    ASSERT_EQ(clears.size(), 2u) << "the scratch set and the layer";
    EXPECT_NE(clears[0].find(" 0,0,0,0"), std::string::npos) << clears[0];
    EXPECT_NE(clears[1].find("65504"), std::string::npos) << clears[1];
    // The same window again overwrites all that was drawn: nothing is cleared. A smaller one
    // (4 x 4 within 16: pixels 6 to 10 both ways) clears what the last one drew, in its
    // rectangle, and no more.
    Platform::D3d11::fClearRecordedCalls();
    mScreen->fShadows().fFinishShadowCascade(1, Math::tVec2f(8.0f, 4.0f), 16.0f, 1.0f, 9.0f, 4.0f);
    // The shorter name is meant to cover both the whole-target clears and the rectangle clears
    // checked separately below.
    EXPECT_TRUE(fCalls("immediate.ClearRenderTarget").empty());
    Platform::D3d11::fClearRecordedCalls();
    mScreen->fShadows().fFinishShadowCascade(1, Math::tVec2f(4.0f, 4.0f), 16.0f, 1.0f, 9.0f, 4.0f);
    EXPECT_TRUE(fCalls("immediate.ClearRenderTargetView").empty());
    const std::vector<std::string> rects = fCalls("immediate.ClearRenderTargetRects");
    ASSERT_EQ(rects.size(), 2u);
    // The rectangle is left, top, right and bottom of the previous window, 4 to 12 by 6 to 10, not
    // of the new one. Clearing only the new window would leave old shadow at the sides, from 4 to
    // 6 and from 10 to 12.
    EXPECT_NE(rects[0].find(" 0,0,0,0 4,6,12,10"), std::string::npos) << rects[0];
    EXPECT_NE(rects[1].find("65504,65504,65504,65504 4,6,12,10"), std::string::npos) << rects[1];
    EXPECT_TRUE(fCalls("immediate.Marker ShadowCopy").empty()) << "filtered, not copied";
    EXPECT_EQ(fBound().mRenderTargets[0].fGet(), nullptr) << "nothing left bound";

    // Without a manager there are no filters and a cascade is drawn into slice 0 of set 1.
    mScreen->fSetPostEffectManager(nullptr);
    EXPECT_EQ(mScreen->fShadows().fFilterCount(), 0u);
    mScreen->fShadows().fBeginShadowLayer(1, true, 0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(fBound().mDepthTarget.fGet(), mScreen->fShadows().fTargets(1)->fDepthTarget()->fView(0));
    mScreen->fShadows().fEndShadowLayer();
}
} // namespace
} // namespace Ekr::Gfx
