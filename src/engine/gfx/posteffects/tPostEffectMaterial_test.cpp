#include "engine/gfx/posteffects/tPostEffectMaterial.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/gfx/materials/ShaderGlobals.hpp"
#include "engine/math/tRandom.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Ekr::Gfx
{
namespace
{
const tShaderConstant& fSource0()
{
    return fShaderGlobalConstant(*fFindShaderGlobal("gSource0"));
}

// The film-grain layers at frequency 0 never drop out: 1 x scale, and grain's own
// U() x 0.125 + 0.125 x scale. The draws, replayed here: three layers of two flicker draws and
// two scroll draws, then grain's two flicker and two scroll draws.
TEST(PostEffectFilmGrain, FlickersAndOffsetsFollowTheDraws)
{
    const tScopedDevVar smudges("Renderer_PostEffects_FilmGrain_Smudges_FlickerFreq", "0");
    const tScopedDevVar hairs("Renderer_PostEffects_FilmGrain_Hairs_FlickerFreq", "0");
    const tScopedDevVar lines("Renderer_PostEffects_FilmGrain_Lines_FlickerFreq", "0");
    const tScopedDevVar grain("Renderer_PostEffects_FilmGrain_Grain_FlickerFreq", "0");
    tPostEffectMaterial pass;
    tRandom generator(77);
    tRandom replay(77);
    pass.fStepFilmGrain(0.5f, generator, 1.0f);
    // Scales: smudges 0.3, hairs 0.7, lines -0.3, grain 0.9.
    f32 smudgesScroll = 0.0f;
    for (u32 layer = 0; layer < 3; ++layer)
    {
        replay.fFloatZeroToOne();
        replay.fFloatZeroToOne();
        const f32 a = replay.fFloatZeroToOne();
        const f32 b = replay.fFloatMinusOneToOne();
        if (layer == 0)
        {
            smudgesScroll = b * a * 0.5f;
        }
    }
    const f32 grainFlicker = (replay.fFloatZeroToOne() * 0.125f + 0.125f) * 0.9f;
    replay.fFloatZeroToOne();
    const f32 ga = replay.fFloatZeroToOne();
    const f32 gb = replay.fFloatMinusOneToOne();
    EXPECT_EQ(generator.fState(), replay.fState());
    EXPECT_FLOAT_EQ(pass.mFilmGrainFlicker.x, 0.3f);
    EXPECT_FLOAT_EQ(pass.mFilmGrainFlicker.y, 0.7f);
    EXPECT_FLOAT_EQ(pass.mFilmGrainFlicker.z, -0.3f);
    EXPECT_FLOAT_EQ(pass.mFilmGrainFlicker.w, grainFlicker);
    // Smudges scroll (x, y) of the first vector at (4, 23); grain (z, w) of the second at (3.8, 8).
    EXPECT_FLOAT_EQ(pass.mFilmGrainOffsets[0].x, 4.0f * smudgesScroll);
    EXPECT_FLOAT_EQ(pass.mFilmGrainOffsets[0].y, 23.0f * smudgesScroll);
    EXPECT_FLOAT_EQ(pass.mFilmGrainOffsets[1].z, 3.8f * (gb * ga * 0.5f));
    EXPECT_FLOAT_EQ(pass.mFilmGrainOffsets[1].w, 8.0f * (gb * ga * 0.5f));

    // dt 0 moves nothing but draws as many values; intensity 0 zeroes every flicker.
    const Math::tVec4f before[2] = {pass.mFilmGrainOffsets[0], pass.mFilmGrainOffsets[1]};
    tRandom still(5);
    tRandom moving(5);
    tPostEffectMaterial other;
    pass.fStepFilmGrain(0.0f, still, 0.0f);
    other.fStepFilmGrain(1.0f, moving, 1.0f);
    EXPECT_EQ(still.fState(), moving.fState());
    EXPECT_EQ(pass.mFilmGrainOffsets[0], before[0]);
    EXPECT_EQ(pass.mFilmGrainOffsets[1], before[1]);
    EXPECT_EQ(pass.mFilmGrainFlicker, Math::tVec4f(0.0f, 0.0f, 0.0f, 0.0f));

    // A frequency so high that F x 0.75 exceeds 1 always drops the smudges.
    const tScopedDevVar always("Renderer_PostEffects_FilmGrain_Smudges_FlickerFreq", "2");
    for (u32 i = 0; i < 20; ++i)
    {
        pass.fStepFilmGrain(0.1f, generator, 1.0f);
        EXPECT_EQ(pass.mFilmGrainFlicker.x, 0.0f);
    }
}

TEST(PostEffectFilmGrain, ParameterBlocksReportTheLiveValuesOnlyWhenAsked)
{
    const tScopedDevVar scale("Renderer_PostEffects_FilmGrain_Hairs_FlickerScale", "0.7");
    tPostEffectParams block;
    EXPECT_EQ(block.fExposure(), Math::tVec3f(1.7f, 1.5f, 1.35f));
    EXPECT_EQ(block.fLinesSpeed(), Math::tVec2f(-10.0f, -25.0f));
    EXPECT_FLOAT_EQ(block.fHairsFlickerScale(), 0.7f);
    const tScopedDevVar changed("Renderer_PostEffects_FilmGrain_Hairs_FlickerScale", "2");
    EXPECT_FLOAT_EQ(block.fHairsFlickerScale(), 0.7f) << "its own snapshot";
    const tScopedDevVar live("Renderer_PostEffects_FilmGrain_UseDevVarValues", "true");
    EXPECT_FLOAT_EQ(block.fHairsFlickerScale(), 2.0f);
    EXPECT_TRUE(tPostEffectSwitches::fAllowHdr());
}

TEST(PostEffectMaterial, GaussianTaps)
{
    tPostEffectMaterial blur;
    blur.mKind = tPostEffectMaterial::cKindGaussBlurH;
    tTextureReference texture;
    ASSERT_TRUE(blur.fSetInputTexture(fSource0(), texture, 64, 32));
    Math::tVec4f taps[tPostEffectMaterial::cSampleOffsetCount];

    // Scale 0: one tap of weight 1, the count 1 in w.
    blur.mBlurScale[0] = 0.0f;
    blur.fGaussianTaps(taps);
    EXPECT_EQ(taps[0], Math::tVec4f(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(taps[1], Math::tVec4f(0.0f, 0.0f, 0.0f, 0.0f));

    // Radius 6 at scale 2: six taps a side (sigma 2) two texels apart, 13 in all.
    blur.mBlurScale[0] = 2.0f;
    blur.fGaussianTaps(taps);
    const f32 w0 = 1.0f / std::sqrt(2.0f * 3.14159265f * 4.0f);
    EXPECT_FLOAT_EQ(taps[0].w, 13.0f);
    EXPECT_FLOAT_EQ(taps[6].y, w0);
    EXPECT_EQ(taps[6].x, 0.0f);
    EXPECT_FLOAT_EQ(taps[7].x, 2.0f / 64.0f);
    EXPECT_FLOAT_EQ(taps[12].x, 12.0f / 64.0f);
    EXPECT_FLOAT_EQ(taps[0].x, -12.0f / 64.0f);
    EXPECT_FLOAT_EQ(taps[7].y, w0 * std::exp(-1.0f / 8.0f));
    EXPECT_FLOAT_EQ(taps[5].y, taps[7].y);

    // A vertical blur takes the height and the second scale: radius 3 gives three a side.
    blur.mKind = tPostEffectMaterial::cKindLogGaussBlurV;
    blur.mBlurScale[1] = 0.5f;
    blur.fGaussianTaps(taps);
    EXPECT_FLOAT_EQ(taps[0].w, 7.0f);
    EXPECT_FLOAT_EQ(taps[4].x, 1.0f / 32.0f);
    EXPECT_EQ(taps[7], Math::tVec4f(0.0f, 0.0f, 0.0f, 0.0f));
}

// A Gaussian blur reads whole texels only where that gives the filtered sum: every tap on a
// texel of a source as large as the target, with the sampler's wrap the shader copies, and
// no tap a whole source or more away (the shader wraps once).
TEST(PostEffectMaterial, BlursReadWholeTexelsOnlyWhereEveryTapLandsOnOne)
{
    struct tCase
    {
        const char* mName;
        u16 mKind;
        f32 mScale;
        u32 mSide;
        u32 mTarget;
        u8 mAddress;
        u8 mExpected;
    };
    constexpr u8 cH = tPostEffectMaterial::cWholeTexelBlurShaderH;
    constexpr u8 cV = tPostEffectMaterial::cWholeTexelBlurShaderV;
    constexpr u8 cH13 = tPostEffectMaterial::cThirteenTexelBlurShaderH;
    constexpr u8 cV13 = tPostEffectMaterial::cThirteenTexelBlurShaderV;
    const tCase cases[] = {
        {"radius 6: thirteen taps one texel apart", tPostEffectMaterial::cKindGaussBlurH, 1.0f, 64, 64, 0,
         cH13},
        {"down the columns", tPostEffectMaterial::cKindGaussBlurV, 1.0f, 64, 64, 0, cV13},
        {"scale 0.5: seven taps one texel apart", tPostEffectMaterial::cKindGaussBlurH, 0.5f, 64, 64, 0, cH},
        {"scale 2: two texels apart", tPostEffectMaterial::cKindGaussBlurV, 2.0f, 64, 64, 0, cV},
        {"scale 0: the one centre tap", tPostEffectMaterial::cKindGaussBlurH, 0.0f, 64, 64, 0, cH},
        {"scale 1.5: halfway taps", tPostEffectMaterial::cKindGaussBlurH, 1.5f, 64, 64, 0, 6},
        {"a source of another size", tPostEffectMaterial::cKindGaussBlurH, 1.0f, 64, 32, 0, 6},
        {"a clamping sampler", tPostEffectMaterial::cKindGaussBlurV, 1.0f, 64, 64, 1, 7},
        {"taps past a whole source", tPostEffectMaterial::cKindGaussBlurH, 1.0f, 6, 6, 0, 6},
        {"the log-space blur", tPostEffectMaterial::cKindLogGaussBlurH, 1.0f, 64, 64, 0, 8},
    };
    for (const tCase& test : cases)
    {
        tPostEffectMaterial blur;
        blur.mKind = test.mKind;
        blur.mBlurScale[0] = test.mScale;
        blur.mBlurScale[1] = test.mScale;
        tTextureReference texture;
        texture.fSetSampler(0, test.mAddress);
        ASSERT_TRUE(blur.fSetInputTexture(fSource0(), texture, test.mSide, test.mSide));
        Math::tVec4f taps[tPostEffectMaterial::cSampleOffsetCount];
        blur.fGaussianTaps(taps);
        EXPECT_EQ(blur.fPixelShader(taps, test.mTarget, test.mTarget), test.mExpected) << test.mName;
    }
}

TEST(PostEffectMaterial, InputsDispatchAndDerivedConstants)
{
    tPostEffectMaterial pass;
    tTextureReference texture;
    for (u32 i = 0; i < tPostEffectMaterial::cMaxInputs; ++i)
    {
        EXPECT_TRUE(pass.fSetInputTexture(fSource0(), texture, 8, 8));
    }
    EXPECT_FALSE(pass.fSetInputTexture(fSource0(), texture, 8, 8)) << "a ninth input is refused";
    EXPECT_EQ(pass.fInputCount(), 8u);
    pass.fTruncateInputs(3);
    EXPECT_EQ(pass.fInputCount(), 3u);
    EXPECT_EQ(pass.fInput(3).mTexture, nullptr);
    pass.fClearInputs();
    EXPECT_EQ(pass.fInputCount(), 0u);

    EXPECT_EQ(tPostEffectMaterial::fDispatchAlongRows(321, 200), (tDispatchSize{2, 200, 1}));
    EXPECT_EQ(tPostEffectMaterial::fDispatchAlongRows(320, 200), (tDispatchSize{1, 200, 1}));
    EXPECT_EQ(tPostEffectMaterial::fDispatchAlongColumns(100, 641), (tDispatchSize{3, 100, 1}));
    pass.mDispatch = tPostEffectMaterial::tDispatch::cAlongColumns;
    EXPECT_EQ(pass.fDispatchSize(100, 641), (tDispatchSize{3, 100, 1}));

    // Defaults: focus 30 over 30, scales 0.05 and 0.01; tone map w 1; AO bias 10 degrees.
    EXPECT_EQ(pass.fTargetDepthValues(), Math::tVec4f(15.0f, 45.0f, 20.0f, 100.0f));
    pass.mToneMapParams.w = 2.0f;
    EXPECT_EQ(pass.fToneMapParams(), Math::tVec4f(0.18f, 0.0f, 10000.0f, 0.25f));
    EXPECT_FLOAT_EQ(pass.fAmbientOcclusionValues().x, 0.17632698f);
    EXPECT_FLOAT_EQ(pass.fAmbientOcclusionValues().y, 0.25f);
    // Blur radius 32: s = 16.5; radius 0.5 over sharpness 8.
    EXPECT_FLOAT_EQ(pass.fAmbientOcclusionBlurParams().x, 1.442695f / (2.0f * 16.5f * 16.5f));
    EXPECT_FLOAT_EQ(pass.fAmbientOcclusionBlurParams().y, 0.5f / 8.0f * 1.6651093f);
    pass.mFogColor = Math::tVec4f(1.0f, 0.5f, 0.25f, 0.5f);
    EXPECT_EQ(pass.fFogColor(), Math::tVec3f(0.5f, 0.25f, 0.125f));

    Math::tVec4f value;
    pass.mTint[2] = Math::tVec4f(0.1f, 0.2f, 0.3f, 0.4f);
    ASSERT_TRUE(pass.fGlobalVector(fShaderGlobalConstant(*fFindShaderGlobal("gRgbaTint2")).mLocalId, value));
    EXPECT_EQ(value, pass.mTint[2]);
    ASSERT_TRUE(
        pass.fGlobalVector(fShaderGlobalConstant(*fFindShaderGlobal("gToneMapParams")).mLocalId, value));
    EXPECT_EQ(value, pass.fToneMapParams());
    EXPECT_FALSE(
        pass.fGlobalVector(fShaderGlobalConstant(*fFindShaderGlobal("gLightParams")).mLocalId, value));
}
} // namespace
} // namespace Ekr::Gfx
