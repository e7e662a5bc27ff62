// Post-effect passes over a known 64 x 64 image on the OpenGL back end, run by the manager
// through the engine's post-effect material file: a tinted copy and a horizontal Gaussian blur
// match values computed here from the image, the taps' formula and the tint; a shadow layer's
// filter softens a depth edge as its log-space formula says.

#include "engine/gfx/screen/tPostEffectManager.hpp"

#include "engine/gfx/device/tGlDeviceTest_test.hpp"
#include "engine/gfx/materials/tMaterialFile.hpp"
#include "engine/gfx/screen/tGlScreenTest_test.hpp"
#include "engine/gfx/textures/ColorPacking.hpp"
#include "engine/gfx/textures/TextureFormats.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace Ekr::Gfx
{
namespace
{
class GlPostEffects : public tGlDeviceTest
{
protected:
    static constexpr u32 cSide = 64;

    void SetUp() override
    {
        tGlDeviceTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        ASSERT_TRUE(mDevice->fCreateSystemResources());
        mFile = std::make_unique<tPlacedMaterialFile>(fCompileEngineMaterial("posteffects.mtlml"));
        ASSERT_EQ(mFile->fResult(), lip::tLoadResult::cOk);
        ASSERT_TRUE(fBuildMaterialFileRuntime(mFile->fFile(), *mDevice));
        tScreenCreateOpts options;
        options.mWidth = cSide;
        options.mHeight = cSide;
        mScreen = new tScreen(mDevice.fGetRawPtr(), nullptr, options);
        mSource = fSet();
        mOutput = fSet();
        // A pattern without straight runs, so that a blur changes it.
        for (u32 y = 0; y < cSide; ++y)
        {
            for (u32 x = 0; x < cSide; ++x)
            {
                const std::size_t at = (static_cast<std::size_t>(y) * cSide + x) * 4;
                mImage[at] = static_cast<u8>((x * 37u) ^ (y * 11u));
                mImage[at + 1] = static_cast<u8>(x * 4u);
                mImage[at + 2] = static_cast<u8>((x * x + y) & 255u);
                mImage[at + 3] = 255;
            }
        }
        mDevice->fImmediateContext()->UpdateSubresource(
            mSource->fColorTarget(0)->fPlatformHandle()->fResource(), 0, nullptr, mImage, cSide * 4, 0);
    }
    void TearDown() override
    {
        mSource.fRelease();
        mOutput.fRelease();
        if (mScreen)
        {
            mScreen->fShutdown();
            mScreen.fRelease();
        }
        if (mDevice)
        {
            mDevice->fSetBoundPass(nullptr);
        }
        mFile.reset();
        tGlDeviceTest::TearDown();
    }
    // A set of the occlusion targets' kind: visibility and depth, written by compute passes.
    tRenderToTexture::tPtr fOcclusionSet()
    {
        return tRenderToTexture::fCreateSingleColor(*mDevice, cSide, cSide, cTextureFormatR16G16Float,
                                                    nullptr, 0, 0, true);
    }
    tRenderToTexture::tPtr fSet()
    {
        return tRenderToTexture::fCreateSingleColor(*mDevice, cSide, cSide, cTextureFormatR8G8B8A8, nullptr,
                                                    0, 0, false);
    }
    // Runs the list over the whole output (depth placed by the scene camera when given) and
    // reads it back.
    std::vector<u8> fRun(tPostEffectPassList& list, const tCamera* sceneCamera = nullptr)
    {
        return fRunAndRead(list, *mOutput, sceneCamera);
    }
    // The same, reading back another set.
    std::vector<u8> fRunAndRead(tPostEffectPassList& list, tRenderToTexture& result,
                                const tCamera* sceneCamera = nullptr, u32* pitch = nullptr,
                                const Math::tRect* viewport = nullptr)
    {
        for (tPostEffectPass& pass : list.mPasses)
        {
            pass.mMaterial->fSetMaterialFile(&mFile->fFile());
        }
        Math::tRect whole;
        whole.mRight = 1.0f;
        whole.mBottom = 1.0f;
        mManager.fRender(*mScreen, list, viewport != nullptr ? *viewport : whole, true, sceneCamera);
        std::vector<u8> bytes;
        u32 rowPitch = 0;
        mDevice->fImmediateContext()->ReadBack(result.fColorTarget(0)->fPlatformHandle()->fResource(), 0,
                                               &bytes, &rowPitch);
        if (pitch != nullptr)
        {
            *pitch = rowPitch;
        }
        return bytes;
    }
    u8 fSource(u32 x, u32 y, u32 channel) const
    {
        return mImage[(static_cast<std::size_t>(y) * cSide + x) * 4 + channel];
    }

    std::unique_ptr<tPlacedMaterialFile> mFile;
    tScreenPtr mScreen;
    tPostEffectManager mManager;
    tRenderToTexture::tPtr mSource;
    tRenderToTexture::tPtr mOutput;
    u8 mImage[cSide * cSide * 4] = {};
};

TEST_F(GlPostEffects, ACopyAndAGaussianBlurGiveTheComputedPixels)
{
    tPostEffectPassList copy;
    mManager.fAddCopyPass(copy, *mSource, *mOutput, Math::tVec4f(0.5f, 1.0f, 1.0f, 1.0f));
    const std::vector<u8> copied = fRun(copy);
    ASSERT_EQ(copied.size(), static_cast<std::size_t>(cSide) * cSide * 4);
    u32 mismatches = 0;
    for (u32 y = 0; y < cSide; ++y)
    {
        for (u32 x = 0; x < cSide; ++x)
        {
            const std::size_t at = (static_cast<std::size_t>(y) * cSide + x) * 4;
            mismatches += std::abs(copied[at] - fSource(x, y, 0) * 0.5f) > 1.0f ? 1 : 0;
            mismatches += copied[at + 1] != fSource(x, y, 1) ? 1 : 0;
            mismatches += copied[at + 2] != fSource(x, y, 2) ? 1 : 0;
        }
    }
    EXPECT_EQ(mismatches, 0u) << "the red channel halved, the others as they were";

    // Radius 6 at scale 1: 13 taps one texel apart, sigma 2, weights 1 / sqrt(8 pi) exp(-i^2 / 8).
    tPostEffectPassList blur;
    tPostEffectPass* pass = mManager.fAddCopyPass(blur, *mSource, *mOutput, Math::tVec4f(1, 1, 1, 1));
    pass->mMaterial->mKind = tPostEffectMaterial::cKindGaussBlurH;
    const std::vector<u8> blurred = fRun(blur);
    ASSERT_EQ(blurred.size(), copied.size());
    const f64 w0 = 1.0 / std::sqrt(2.0 * 3.14159265358979 * 4.0);
    mismatches = 0;
    u32 changed = 0;
    for (u32 y = 0; y < cSide; y += 3)
    {
        for (u32 x = 6; x + 6 < cSide; ++x)
        {
            for (u32 channel = 0; channel < 3; ++channel)
            {
                f64 sum = 0.0;
                for (s32 i = -6; i <= 6; ++i)
                {
                    sum += w0 * std::exp(-(i * i) / 8.0) *
                           fSource(static_cast<u32>(static_cast<s32>(x) + i), y, channel) / 255.0;
                }
                const u8 got = blurred[(static_cast<std::size_t>(y) * cSide + x) * 4 + channel];
                mismatches += std::abs(got - sum * 255.0) > 1.0 ? 1 : 0;
                changed += got != fSource(x, y, channel) ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(mismatches, 0u);
    EXPECT_GT(changed, 100u) << "the blur changed the image";
}

// The Gaussian blurs along either axis over every pixel, edges included, where the source's
// sampler wraps: at scale 1 the 13 taps land on whole texels (the passes then read the texels
// as stored), at scale 1.5 (radius 9: six taps a side, 1.5 texels apart) every other tap falls
// between two texels and takes their mean, as filtering does. The sums are the taps' formula
// (sigma 2, weights 1 / sqrt(8 pi) exp(-i^2 / 8), not renormalised) over the wrapped image.
TEST_F(GlPostEffects, GaussianBlursAlongEitherAxisGiveTheTapsSumsWithTheEdgesWrapped)
{
    struct tCase
    {
        u16 mKind;
        f32 mScale;
    };
    const tCase cases[] = {{tPostEffectMaterial::cKindGaussBlurH, 1.0f},
                           {tPostEffectMaterial::cKindGaussBlurV, 1.0f},
                           {tPostEffectMaterial::cKindGaussBlurH, 1.5f},
                           {tPostEffectMaterial::cKindGaussBlurV, 1.5f}};
    const f64 w0 = 1.0 / std::sqrt(2.0 * 3.14159265358979 * 4.0);
    for (const tCase& test : cases)
    {
        const bool across = test.mKind == tPostEffectMaterial::cKindGaussBlurH;
        tPostEffectPassList blur;
        tPostEffectPass* pass = mManager.fAddCopyPass(blur, *mSource, *mOutput, Math::tVec4f(1, 1, 1, 1));
        pass->mMaterial->mKind = test.mKind;
        pass->mMaterial->mBlurScale[across ? 0 : 1] = test.mScale;
        const std::vector<u8> blurred = fRun(blur);
        ASSERT_EQ(blurred.size(), static_cast<std::size_t>(cSide) * cSide * 4);
        // The source at a position along the blurred axis, between texels the mean of the two.
        const auto source = [this, across](s32 along, s32 other, u32 channel, bool half)
        {
            const auto at = [this, across, other, channel](s32 texel)
            {
                const u32 wrapped = static_cast<u32>((texel % static_cast<s32>(cSide) + cSide) % cSide);
                return across ? fSource(wrapped, static_cast<u32>(other), channel)
                              : fSource(static_cast<u32>(other), wrapped, channel);
            };
            return half ? (at(along) + at(along + 1)) * 0.5 : static_cast<f64>(at(along));
        };
        u32 mismatches = 0;
        for (u32 y = 0; y < cSide; ++y)
        {
            for (u32 x = 0; x < cSide; ++x)
            {
                for (u32 channel = 0; channel < 3; ++channel)
                {
                    f64 sum = 0.0;
                    for (s32 i = -6; i <= 6; ++i)
                    {
                        // Tap i lies 1.5 i texels out: on a texel for even i, halfway for odd.
                        const s32 centre = static_cast<s32>(across ? x : y);
                        const s32 whole = test.mScale == 1.0f ? i : (3 * i - ((i & 1) != 0 ? 1 : 0)) / 2;
                        const bool half = test.mScale != 1.0f && (i & 1) != 0;
                        sum += w0 * std::exp(-(i * i) / 8.0) *
                               source(centre + whole, static_cast<s32>(across ? y : x), channel, half) /
                               255.0;
                    }
                    const u8 got = blurred[(static_cast<std::size_t>(y) * cSide + x) * 4 + channel];
                    mismatches += std::abs(got - sum * 255.0) > 1.5 ? 1 : 0;
                }
            }
        }
        EXPECT_EQ(mismatches, 0u) << "kind " << test.mKind << " at scale " << test.mScale;
    }
}
// The HDR chain's own kinds over the 64 x 64 image, in linear light (the image's values are
// display-encoded, sRGB): the luminance pass writes log L (Rec. 709 weights over the decoded
// channels, at least 0.0001; or the mean of 4 x 4 of them a texel), two 4 x 4 downsamples and the exponential
// pass reduce it to the geometric mean e^(mean log L), and the tone map scales the decoded image by key /
// mean, maps l (1 + l / white^2) / (1 + l) (key 0.18, white 2, no bloom: a bloom weight of 0, or the tone map
// without a bloom input) and encodes the result (sRGB). Separately, a high pass above 0.5 and a 2 x 2
// downsample give the means of max(c - 0.5, 0) over each 2 x 2 block. All within 1.
TEST_F(GlPostEffects, TheToneMapAndTheBloomsPassesGiveTheComputedPixels)
{
    const auto fFloatSet = [this](u32 side)
    {
        return tRenderToTexture::fCreateSingleColor(*mDevice, side, side, cTextureFormatR16Float, nullptr, 0,
                                                    0, false);
    };
    const tRenderToTexture::tPtr logs = fFloatSet(64), sixteen = fFloatSet(16), four = fFloatSet(4),
                                 mean = fFloatSet(1);
    const tRenderToTexture::tPtr bloom = fSet();
    // The mean through 4 x 4 steps down to 4 x 4, and the exponential of the whole 64 x 64 at once.
    tPostEffectPassList chain;
    mManager.fAddLuminancePass(chain, *mSource, *logs);
    mManager.fAddDownsample4x4Pass(chain, *logs, *sixteen);
    mManager.fAddDownsample4x4Pass(chain, *sixteen, *four);
    mManager.fAddExponentialPass(chain, *four, *mean);
    mManager.fAddToneMapPass(chain, *mSource, bloom.fGetRawPtr(), *mean, *mOutput,
                             Math::tVec4f(0.0f, 0.0f, 0.0f, 0.0f), Math::tVec4f(0.18f, 0.0f, 0.0f, 2.0f));
    tPostEffectPassList direct;
    mManager.fAddLuminancePass(direct, *mSource, *logs);
    mManager.fAddExponentialPass(direct, *logs, *mean);
    mManager.fAddToneMapPass(direct, *mSource, bloom.fGetRawPtr(), *mean, *mOutput,
                             Math::tVec4f(0.0f, 0.0f, 0.0f, 0.0f), Math::tVec4f(0.18f, 0.0f, 0.0f, 2.0f));
    // The luminance of 4 x 4 points a texel into 16 x 16 (its points the 64 x 64 texels' centres)
    // gives the exponential the same mean.
    tPostEffectPassList fourByFour;
    mManager.fAddLuminancePass(fourByFour, *mSource, *sixteen, true);
    mManager.fAddExponentialPass(fourByFour, *sixteen, *mean);
    mManager.fAddToneMapPass(fourByFour, *mSource, bloom.fGetRawPtr(), *mean, *mOutput,
                             Math::tVec4f(0.0f, 0.0f, 0.0f, 0.0f), Math::tVec4f(0.18f, 0.0f, 0.0f, 2.0f));
    // The tone map of the scene alone (a sequence without a bloom) maps it the same.
    tPostEffectPassList alone;
    mManager.fAddLuminancePass(alone, *mSource, *logs);
    mManager.fAddExponentialPass(alone, *logs, *mean);
    mManager.fAddToneMapPass(alone, *mSource, nullptr, *mean, *mOutput, Math::tVec4f(0.0f, 0.3f, 0.0f, 0.0f),
                             Math::tVec4f(0.18f, 0.0f, 0.0f, 2.0f));
    for (tPostEffectPassList* list : {&chain, &direct, &fourByFour, &alone})
    {
        const std::vector<u8> mapped = fRun(*list);
        ASSERT_EQ(mapped.size(), static_cast<std::size_t>(cSide) * cSide * 4);
        // The sRGB transfer functions (IEC 61966-2-1).
        const auto fDecode = [](f64 c)
        { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        const auto fEncode = [](f64 l)
        { return l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055; };
        const auto fLinear = [&](u32 x, u32 y, u32 channel)
        { return fDecode(fSource(x, y, channel) / 255.0); };
        f64 logSum = 0.0;
        for (u32 y = 0; y < cSide; ++y)
        {
            for (u32 x = 0; x < cSide; ++x)
            {
                const f64 l =
                    0.2126 * fLinear(x, y, 0) + 0.7152 * fLinear(x, y, 1) + 0.0722 * fLinear(x, y, 2);
                logSum += std::log(std::max(l, 0.0001));
            }
        }
        const f64 scale = 0.18 / std::exp(logSum / (cSide * cSide));
        u32 mismatches = 0;
        u32 changed = 0;
        for (u32 y = 0; y < cSide; ++y)
        {
            for (u32 x = 0; x < cSide; ++x)
            {
                for (u32 channel = 0; channel < 3; ++channel)
                {
                    const f64 l = fLinear(x, y, channel) * scale;
                    const f64 expected = fEncode(std::min(1.0, l * (1.0 + l / 4.0) / (1.0 + l))) * 255.0;
                    const u8 got = mapped[(static_cast<std::size_t>(y) * cSide + x) * 4 + channel];
                    mismatches += std::abs(got - expected) > 1.0 ? 1 : 0;
                    changed += got != fSource(x, y, channel) ? 1 : 0;
                }
            }
        }
        EXPECT_EQ(mismatches, 0u) << (list == &chain    ? "in steps"
                                      : list == &direct ? "at once"
                                      : list == &alone  ? "no bloom"
                                                        : "4 x 4 points a texel");
        EXPECT_GT(changed, 1000u) << "the tone map changed the image";
    }

    const tRenderToTexture::tPtr bright = fSet();
    const tRenderToTexture::tPtr half = tRenderToTexture::fCreateSingleColor(
        *mDevice, cSide / 2, cSide / 2, cTextureFormatR8G8B8A8, nullptr, 0, 0, false);
    tPostEffectPassList bloomPasses;
    mManager.fAddHighPassPass(bloomPasses, *mSource, *bright, Math::tVec4f(0.5f, 1.0f, 0.0f, 0.0f));
    mManager.fAddDownsample2x2Pass(bloomPasses, *bright, *half);
    fRun(bloomPasses);
    std::vector<u8> blooms;
    u32 pitch = 0;
    mDevice->fImmediateContext()->ReadBack(half->fColorTarget(0)->fPlatformHandle()->fResource(), 0, &blooms,
                                           &pitch);
    ASSERT_EQ(blooms.size(), static_cast<std::size_t>(pitch) * (cSide / 2));
    u32 mismatches = 0;
    u32 lit = 0;
    for (u32 y = 0; y < cSide / 2; ++y)
    {
        for (u32 x = 0; x < cSide / 2; ++x)
        {
            for (u32 channel = 0; channel < 3; ++channel)
            {
                f64 sum = 0.0;
                for (u32 i = 0; i < 4; ++i)
                {
                    // What the high pass wrote, as the 8-bit target stored it.
                    const f64 above =
                        std::max(fSource(2 * x + (i & 1), 2 * y + (i >> 1), channel) / 255.0 - 0.5, 0.0);
                    sum += std::round(above * 255.0);
                }
                const u8 got = blooms[static_cast<std::size_t>(y) * pitch + x * 4 + channel];
                mismatches += std::abs(got - sum / 4.0) > 1.0 ? 1 : 0;
                lit += got > 0 ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(mismatches, 0u);
    EXPECT_GT(lit, 100u);
}

// A pass that clears its target first ("Add") gives the sum over a whole target whatever it held
// before, and over a viewport of a quarter the sum there and the cleared zero everywhere else; a
// source of another size than the target's is filtered.
TEST_F(GlPostEffects, AClearingPassLeavesNothingOfTheTargetsOldContents)
{
    const tRenderToTexture::tPtr second = fSet();
    std::vector<u8> grey(static_cast<std::size_t>(cSide) * cSide * 4, 40);
    mDevice->fImmediateContext()->UpdateSubresource(second->fColorTarget(0)->fPlatformHandle()->fResource(),
                                                    0, nullptr, grey.data(), cSide * 4, 0);
    std::vector<u8> white(grey.size(), 255);
    Math::tRect quarter;
    quarter.mLeft = 0.5f;
    quarter.mTop = 0.5f;
    quarter.mRight = 1.0f;
    quarter.mBottom = 1.0f;
    const Math::tRect* const viewports[2] = {nullptr, &quarter};
    for (const Math::tRect* viewport : viewports)
    {
        mDevice->fImmediateContext()->UpdateSubresource(
            mOutput->fColorTarget(0)->fPlatformHandle()->fResource(), 0, nullptr, white.data(), cSide * 4, 0);
        tPostEffectPassList add;
        mManager.fAddAddPass(add, *mSource, *second, *mOutput);
        const std::vector<u8> sums = fRunAndRead(add, *mOutput, nullptr, nullptr, viewport);
        ASSERT_EQ(sums.size(), white.size());
        u32 mismatches = 0;
        for (u32 y = 0; y < cSide; ++y)
        {
            for (u32 x = 0; x < cSide; ++x)
            {
                const bool inside = viewport == nullptr || (x >= cSide / 2 && y >= cSide / 2);
                for (u32 channel = 0; channel < 4; ++channel)
                {
                    const int expected = inside ? std::min(fSource(x, y, channel) + 40, 255) : 0;
                    const u8 got = sums[(static_cast<std::size_t>(y) * cSide + x) * 4 + channel];
                    mismatches += std::abs(got - expected) > 1 ? 1 : 0;
                }
            }
        }
        EXPECT_EQ(mismatches, 0u) << (viewport == nullptr ? "the whole target" : "a quarter");
    }
    // A source of half the size is filtered up: texel i holding 8 i gives 4 x - 2 at column x.
    const tRenderToTexture::tPtr half = tRenderToTexture::fCreateSingleColor(
        *mDevice, cSide / 2, cSide / 2, cTextureFormatR8G8B8A8, nullptr, 0, 0, false);
    std::vector<u8> ramp(static_cast<std::size_t>(cSide / 2) * (cSide / 2) * 4);
    for (std::size_t i = 0; i < ramp.size(); ++i)
    {
        ramp[i] = static_cast<u8>(8 * ((i / 4) % (cSide / 2)));
    }
    mDevice->fImmediateContext()->UpdateSubresource(half->fColorTarget(0)->fPlatformHandle()->fResource(), 0,
                                                    nullptr, ramp.data(), cSide / 2 * 4, 0);
    tPostEffectPassList upsampled;
    mManager.fAddAddPass(upsampled, *half, *mSource, *mOutput);
    const std::vector<u8> sums = fRun(upsampled);
    ASSERT_EQ(sums.size(), white.size());
    u32 mismatches = 0;
    for (u32 y = 0; y < cSide; y += 3)
    {
        for (u32 x = 2; x + 2 < cSide; ++x)
        {
            for (u32 channel = 0; channel < 3; ++channel)
            {
                const int expected = std::min(fSource(x, y, channel) + 4 * static_cast<int>(x) - 2, 255);
                const u8 got = sums[(static_cast<std::size_t>(y) * cSide + x) * 4 + channel];
                mismatches += std::abs(got - expected) > 1 ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(mismatches, 0u) << "a half-size source";
}

// The passes that read depth, over an R32F depth image whose column x holds the depth of view
// distance z = 2 + 1.5 x (d = f / (f - n) (1 - n / z), near 1, far 100) seen by a camera at the
// origin looking along +z with a vertical angle of 90 degrees (so a pixel's view height is
// z (1 - 2 v), v its row's centre over 64, the rows from the top). Worked out here from the
// shaders' formulas: fog (colour (0.2, 0.4, 1) at intensity 0.5, start 10, range 50, from 0 to
// 0.8) then vertical fog (red, start height 0, range 20, from 0 to 1); depth of field
// (focus 30, width 20, blur lengths 10 and 40) towards a flat blue picture; linear depth z / 400.
TEST_F(GlPostEffects, FogDepthOfFieldAndLinearDepthPlaceTheDepthWithTheSceneCamera)
{
    const tRenderToTexture::tPtr depth = tRenderToTexture::fCreateSingleColor(
        *mDevice, cSide, cSide, cTextureFormatR32Float, nullptr, 0, 0, false);
    std::vector<f32> depths(static_cast<std::size_t>(cSide) * cSide);
    const auto fZ = [](u32 x) { return 2.0 + 1.5 * x; };
    for (u32 y = 0; y < cSide; ++y)
    {
        for (u32 x = 0; x < cSide; ++x)
        {
            depths[static_cast<std::size_t>(y) * cSide + x] =
                static_cast<f32>(100.0 / 99.0 * (1.0 - 1.0 / fZ(x)));
        }
    }
    mDevice->fImmediateContext()->UpdateSubresource(depth->fColorTarget(0)->fPlatformHandle()->fResource(), 0,
                                                    nullptr, depths.data(), cSide * 4, 0);
    const tCamera camera(tLens::fPerspective(1.0f, 100.0f, 1.0f, 1.5707964f), tTripod());
    const auto fPixel = [](const std::vector<u8>& bytes, u32 x, u32 y, u32 channel)
    { return bytes[(static_cast<std::size_t>(y) * cSide + x) * 4 + channel]; };

    tPostEffectPassList fog;
    mManager.fAddFogPass(fog, *mSource, *depth, *mOutput, Math::tVec4f(0.2f, 0.4f, 1.0f, 0.5f),
                         Math::tVec4f(10.0f, 50.0f, 0.0f, 0.8f), Math::tVec4f(1.0f, 0.0f, 0.0f, 1.0f),
                         Math::tVec4f(0.0f, 20.0f, 0.0f, 1.0f));
    const std::vector<u8> fogged = fRun(fog, &camera);
    ASSERT_EQ(fogged.size(), depths.size() * 4);
    const f64 fogColour[3] = {0.1, 0.2, 0.5};
    const f64 red[3] = {1.0, 0.0, 0.0};
    u32 mismatches = 0;
    for (u32 y = 0; y < cSide; y += 3)
    {
        for (u32 x = 0; x < cSide; x += 2)
        {
            const f64 z = fZ(x);
            const f64 height = z * (1.0 - 2.0 * (y + 0.5) / cSide);
            const f64 f = 0.8 * std::clamp((z - 10.0) / 50.0, 0.0, 1.0);
            const f64 v = std::clamp(-height / 20.0, 0.0, 1.0);
            for (u32 channel = 0; channel < 3; ++channel)
            {
                const f64 s = fSource(x, y, channel) / 255.0;
                const f64 expected =
                    ((s + (fogColour[channel] - s) * f) * (1.0 - v) + red[channel] * v) * 255.0;
                mismatches += std::abs(fPixel(fogged, x, y, channel) - expected) > 1.0 ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(mismatches, 0u);
    EXPECT_EQ(fPixel(fogged, 2, 0, 1), fSource(2, 0, 1)) << "z 5, above the ground: no fog";
    // In a viewport of the lower right quarter the rows' heights are the viewport's own: its top
    // row is as high as the whole picture's.
    Math::tRect quarter;
    quarter.mLeft = 0.5f;
    quarter.mTop = 0.5f;
    quarter.mRight = 1.0f;
    quarter.mBottom = 1.0f;
    const std::vector<u8> corner = fRunAndRead(fog, *mOutput, &camera, nullptr, &quarter);
    ASSERT_EQ(corner.size(), fogged.size());
    mismatches = 0;
    for (u32 y = cSide / 2; y < cSide; y += 3)
    {
        for (u32 x = cSide / 2; x < cSide; x += 2)
        {
            const f64 z = fZ(x);
            const f64 height = z * (1.0 - 2.0 * (y - cSide / 2 + 0.5) / (cSide / 2));
            const f64 f = 0.8 * std::clamp((z - 10.0) / 50.0, 0.0, 1.0);
            const f64 v = std::clamp(-height / 20.0, 0.0, 1.0);
            for (u32 channel = 0; channel < 3; ++channel)
            {
                const f64 s = fSource(x, y, channel) / 255.0;
                const f64 expected =
                    ((s + (fogColour[channel] - s) * f) * (1.0 - v) + red[channel] * v) * 255.0;
                mismatches += std::abs(fPixel(corner, x, y, channel) - expected) > 1.0 ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(mismatches, 0u) << "a quarter viewport";

    const tRenderToTexture::tPtr blue = fSet();
    std::vector<u8> flat(static_cast<std::size_t>(cSide) * cSide * 4, 0);
    for (std::size_t i = 0; i < flat.size(); i += 4)
    {
        flat[i + 2] = 255;
        flat[i + 3] = 255;
    }
    mDevice->fImmediateContext()->UpdateSubresource(blue->fColorTarget(0)->fPlatformHandle()->fResource(), 0,
                                                    nullptr, flat.data(), cSide * 4, 0);
    tPostEffectPassList dof;
    mManager.fAddDofPass(dof, *mSource, *blue, *depth, *mOutput, Math::tVec4f(30.0f, 20.0f, 10.0f, 40.0f),
                         nullptr);
    const std::vector<u8> focused = fRun(dof, &camera);
    ASSERT_EQ(focused.size(), fogged.size());
    mismatches = 0;
    for (u32 y = 1; y < cSide; y += 5)
    {
        for (u32 x = 0; x < cSide; ++x)
        {
            const f64 z = fZ(x);
            const f64 blur = std::clamp(std::max((20.0 - z) * 0.1, (z - 40.0) * 0.025), 0.0, 1.0);
            for (u32 channel = 0; channel < 3; ++channel)
            {
                const f64 s = fSource(x, y, channel) / 255.0;
                const f64 expected = (s + ((channel == 2 ? 1.0 : 0.0) - s) * blur) * 255.0;
                mismatches += std::abs(fPixel(focused, x, y, channel) - expected) > 1.0 ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(mismatches, 0u);
    EXPECT_EQ(fPixel(focused, 16, 9, 0), fSource(16, 9, 0)) << "z 26, in focus";

    tPostEffectPassList linear;
    mManager.fAddLinearDepthPass(linear, *depth, *mOutput);
    const std::vector<u8> grey = fRun(linear, &camera);
    ASSERT_EQ(grey.size(), fogged.size());
    for (u32 x : {0u, 20u, 63u})
    {
        EXPECT_NEAR(fPixel(grey, x, 30, 0), fZ(x) / 400.0 * 255.0, 1.0) << x;
    }
}

// Blending by the second source's alpha lays it over the first by that alpha (column x holds
// alpha 4x over red); FXAA leaves flat regions and straight edges as they are and softens a
// staircase edge only along it.
TEST_F(GlPostEffects, BlendingByAlphaAndFxaaGiveTheExpectedPixels)
{
    const tRenderToTexture::tPtr over = fSet();
    std::vector<u8> image(static_cast<std::size_t>(cSide) * cSide * 4, 0);
    for (u32 y = 0; y < cSide; ++y)
    {
        for (u32 x = 0; x < cSide; ++x)
        {
            image[(static_cast<std::size_t>(y) * cSide + x) * 4] = 255;
            image[(static_cast<std::size_t>(y) * cSide + x) * 4 + 3] = static_cast<u8>(x * 4);
        }
    }
    mDevice->fImmediateContext()->UpdateSubresource(over->fColorTarget(0)->fPlatformHandle()->fResource(), 0,
                                                    nullptr, image.data(), cSide * 4, 0);
    tPostEffectPassList blend;
    mManager.fAddBlendSrc1AlphaPass(blend, *mSource, *over, *mOutput);
    const std::vector<u8> blended = fRun(blend);
    ASSERT_EQ(blended.size(), image.size());
    u32 mismatches = 0;
    for (u32 y = 0; y < cSide; y += 2)
    {
        for (u32 x = 0; x < cSide; ++x)
        {
            const f64 a = x * 4 / 255.0;
            for (u32 channel = 0; channel < 3; ++channel)
            {
                const f64 s = fSource(x, y, channel);
                const f64 expected = s + ((channel == 0 ? 255.0 : 0.0) - s) * a;
                mismatches += std::abs(blended[(static_cast<std::size_t>(y) * cSide + x) * 4 + channel] -
                                       expected) > 1.0;
            }
        }
    }
    EXPECT_EQ(mismatches, 0u);

    // White where x > y (a staircase), and a straight edge: white from column 48 on (its rows
    // 56 to 58 lie more than the longest tap of 4 rows from the staircase and the image's end).
    for (u32 y = 0; y < cSide; ++y)
    {
        for (u32 x = 0; x < cSide; ++x)
        {
            const u8 v = x > y || x >= 48 ? 255 : 0;
            u8* const at = &image[(static_cast<std::size_t>(y) * cSide + x) * 4];
            at[0] = at[1] = at[2] = v;
            at[3] = 255;
        }
    }
    mDevice->fImmediateContext()->UpdateSubresource(over->fColorTarget(0)->fPlatformHandle()->fResource(), 0,
                                                    nullptr, image.data(), cSide * 4, 0);
    tPostEffectPassList fxaa;
    mManager.fAddFxaaPass(fxaa, *over, *mOutput);
    const std::vector<u8> smoothed = fRun(fxaa);
    ASSERT_EQ(smoothed.size(), image.size());
    u32 flatChanged = 0;
    u32 softened = 0;
    for (u32 y = 2; y + 2 < cSide; ++y)
    {
        for (u32 x = 2; x + 2 < 46; ++x)
        {
            const u8 got = smoothed[(static_cast<std::size_t>(y) * cSide + x) * 4];
            const s32 off = static_cast<s32>(x) - static_cast<s32>(y);
            if (off < -1 || off > 2)
            {
                flatChanged += got != image[(static_cast<std::size_t>(y) * cSide + x) * 4] ? 1 : 0;
            }
            else
            {
                softened += got > 0 && got < 255 ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(flatChanged, 0u) << "pixels whose neighbours all match stay";
    EXPECT_GT(softened, 40u) << "the staircase's pixels take values between black and white";
    u32 straightChanged = 0;
    for (u32 y = 56; y + 5 < cSide; ++y)
    {
        for (u32 x = 46; x < 50; ++x)
        {
            const std::size_t at = (static_cast<std::size_t>(y) * cSide + x) * 4;
            straightChanged += std::abs(smoothed[at] - image[at]) > 1 ? 1 : 0;
        }
    }
    EXPECT_EQ(straightChanged, 0u) << "a straight edge is not aliased";
}

// Film grain over the 64 x 64 image: the grain image's four channels (g) at the pixel, its red
// read one column to the right (a smudge offset of 1/64) and its alpha one row down (a grain
// offset of 1/64, wrapping at the edge), weigh the flickers (0.5, 0.25, -0.5, 0.2) as
// s (1 + sum f (2 g - 1)), scaled by the exposure (1.2, 1, 0.8) in gContrast.
TEST_F(GlPostEffects, FilmGrainLaysItsFourScrolledLayersOverTheScene)
{
    const tRenderToTexture::tPtr grain = fSet();
    std::vector<u8> layers(static_cast<std::size_t>(cSide) * cSide * 4);
    const auto fGrain = [](u32 x, u32 y, u32 channel) -> u8
    {
        switch (channel)
        {
            case 0:
                return static_cast<u8>(x * 4);
            case 1:
                return static_cast<u8>(y * 4);
            case 2:
                return static_cast<u8>((x + y) * 2);
            default:
                return static_cast<u8>(96 + ((x * 5) ^ (y * 3)) % 128);
        }
    };
    for (u32 y = 0; y < cSide; ++y)
    {
        for (u32 x = 0; x < cSide; ++x)
        {
            for (u32 channel = 0; channel < 4; ++channel)
            {
                layers[(static_cast<std::size_t>(y) * cSide + x) * 4 + channel] = fGrain(x, y, channel);
            }
        }
    }
    mDevice->fImmediateContext()->UpdateSubresource(grain->fColorTarget(0)->fPlatformHandle()->fResource(), 0,
                                                    nullptr, layers.data(), cSide * 4, 0);
    tPostEffectPassList list;
    tPostEffectPass* pass =
        mManager.fAddFilmGrainPass(list, *mSource, grain->fTexture(0), cSide, cSide, *mOutput);
    ASSERT_NE(pass, nullptr);
    pass->mMaterial->mFilmGrainFlicker = Math::tVec4f(0.5f, 0.25f, -0.5f, 0.2f);
    pass->mMaterial->mFilmGrainOffsets[0] = Math::tVec4f(1.0f / cSide, 0.0f, 0.0f, 0.0f);
    pass->mMaterial->mFilmGrainOffsets[1] = Math::tVec4f(0.0f, 0.0f, 0.0f, 1.0f / cSide);
    pass->mMaterial->mContrast = Math::tVec4f(1.2f, 1.0f, 0.8f, 1.0f);
    const std::vector<u8> grained = fRun(list);
    ASSERT_EQ(grained.size(), layers.size());
    const f64 flicker[4] = {0.5, 0.25, -0.5, 0.2};
    const f64 exposure[3] = {1.2, 1.0, 0.8};
    u32 mismatches = 0;
    for (u32 y = 0; y < cSide; ++y)
    {
        for (u32 x = 0; x < cSide; ++x)
        {
            const f64 g[4] = {fGrain((x + 1) % cSide, y, 0) / 255.0, fGrain(x, y, 1) / 255.0,
                              fGrain(x, y, 2) / 255.0, fGrain(x, (y + 1) % cSide, 3) / 255.0};
            f64 sum = 0.0;
            for (u32 i = 0; i < 4; ++i)
            {
                sum += flicker[i] * (2.0 * g[i] - 1.0);
            }
            for (u32 channel = 0; channel < 3; ++channel)
            {
                const f64 expected =
                    std::min(255.0, std::max(0.0, fSource(x, y, channel) * (1.0 + sum)) * exposure[channel]);
                mismatches += std::abs(grained[(static_cast<std::size_t>(y) * cSide + x) * 4 + channel] -
                                       expected) > 1.0;
            }
        }
    }
    EXPECT_EQ(mismatches, 0u);
}

// The occlusion blur (compute shaders 2 and 3 over a set of visibility and depth) at blur radius
// 3 (sigma (3 + 1) / 2 = 2, taps out to 3 sigma = 6) over a flat depth is the pixel shaders'
// Gaussian blur of radius 6 (13 taps, sigma 2) with its weights normalised: those sum to
// 0.99895, so the two differ by at most 0.27 of 255. One direction within 1; both (the pixel
// blur rounding its 8-bit intermediate image) within 2. The compute passes write through the
// occlusion sets' unordered-access views.
TEST_F(GlPostEffects, TheComputeBlurEqualsThePixelShaderBlur)
{
    ASSERT_TRUE(mDevice->fSupportsComputeShaders());
    const tRenderToTexture::tPtr first = fOcclusionSet(), second = fOcclusionSet(), flat = fSet(),
                                 temporary = fSet();
    // The pattern's red as the visibility, a depth of 128 / 255 everywhere.
    std::vector<u8> image(mImage, mImage + sizeof(mImage));
    for (std::size_t at = 0; at < image.size(); at += 4)
    {
        image[at + 1] = 128;
    }
    mDevice->fImmediateContext()->UpdateSubresource(flat->fColorTarget(0)->fPlatformHandle()->fResource(), 0,
                                                    nullptr, image.data(), cSide * 4, 0);
    tPostEffectPassList occlusion;
    mManager.fAddAmbientOcclusionPasses(occlusion, *flat, *first, *second,
                                        Math::tVec4f(10.0f, 0.5f, 1.0f, 0.0f),
                                        Math::tVec4f(3.0f, 8.0f, 0.0f, 0.0f));
    ASSERT_EQ(occlusion.fCount(), 4u);
    const auto fRunCompute = [&](std::initializer_list<u32> passes) -> std::vector<f64>
    {
        tPostEffectPassList list;
        mManager.fAddCopyPass(list, *flat, *second, Math::tVec4f(1, 1, 1, 1));
        for (u32 i : passes)
        {
            list.mPasses.fPushBack(occlusion.mPasses[i]);
        }
        u32 pitch = 0;
        const std::vector<u8> bytes =
            fRunAndRead(list, passes.size() == 1 ? *first : *second, nullptr, &pitch);
        std::vector<f64> visibility;
        for (u32 y = 0; y < cSide && bytes.size() >= static_cast<std::size_t>(pitch) * cSide; ++y)
        {
            for (u32 x = 0; x < cSide; ++x)
            {
                u16 half = 0;
                std::memcpy(&half, bytes.data() + static_cast<std::size_t>(y) * pitch + x * 4, 2);
                visibility.push_back(fHalfToFloat(half) * 255.0);
            }
        }
        return visibility;
    };
    const auto fCompare = [](const std::vector<f64>& compute, const std::vector<u8>& pixels, f64 tolerance)
    {
        u32 mismatches = 0;
        for (u32 y = 6; y + 6 < cSide; ++y)
        {
            for (u32 x = 6; x + 6 < cSide; ++x)
            {
                const std::size_t at = static_cast<std::size_t>(y) * cSide + x;
                mismatches += std::abs(compute[at] - pixels[at * 4]) > tolerance ? 1 : 0;
            }
        }
        return mismatches;
    };

    tPostEffectPassList across;
    tPostEffectPass* pass = mManager.fAddCopyPass(across, *mSource, *mOutput, Math::tVec4f(1, 1, 1, 1));
    pass->mMaterial->mKind = tPostEffectMaterial::cKindGaussBlurH;
    const std::vector<u8> pixelAcross = fRun(across);
    const std::vector<f64> computeAcross = fRunCompute({2});
    ASSERT_EQ(computeAcross.size(), static_cast<std::size_t>(cSide) * cSide);
    EXPECT_EQ(fCompare(computeAcross, pixelAcross, 1.0), 0u);
    EXPECT_GT(std::abs(computeAcross[20 * cSide + 20] - fSource(20, 20, 0)), 1.0) << "it blurred";

    tPostEffectPassList both;
    mManager.fAddGaussBlurPasses(both, *mSource, *temporary, nullptr);
    const std::vector<u8> pixelBoth = fRunAndRead(both, *mSource);
    const std::vector<f64> computeBoth = fRunCompute({2, 3});
    ASSERT_EQ(computeBoth.size(), static_cast<std::size_t>(cSide) * cSide);
    EXPECT_EQ(fCompare(computeBoth, pixelBoth, 2.0), 0u);
}

// A wide occlusion blur keeps to 8 taps a side: at blur radius 31 (sigma 16) its reach of
// 3 sigma = 48 pixels is taken every 6th pixel (ceil(48 / 8)), each tap weighted by the Gaussian
// at its own distance, the weights normalised and the taps clamped at the edges. Over a flat
// depth (every depth weight 1) along the rows, the pattern's red comes out as that sum computed
// here, within half a level (the sets hold half floats).
TEST_F(GlPostEffects, AWideOcclusionBlurTakesEightTapsASide)
{
    ASSERT_TRUE(mDevice->fSupportsComputeShaders());
    const tRenderToTexture::tPtr first = fOcclusionSet(), second = fOcclusionSet(), flat = fSet();
    std::vector<u8> image(mImage, mImage + sizeof(mImage));
    for (std::size_t at = 0; at < image.size(); at += 4)
    {
        image[at + 1] = 128;
    }
    mDevice->fImmediateContext()->UpdateSubresource(flat->fColorTarget(0)->fPlatformHandle()->fResource(), 0,
                                                    nullptr, image.data(), cSide * 4, 0);
    tPostEffectPassList occlusion;
    mManager.fAddAmbientOcclusionPasses(occlusion, *flat, *first, *second,
                                        Math::tVec4f(10.0f, 0.5f, 1.0f, 0.0f),
                                        Math::tVec4f(31.0f, 8.0f, 0.0f, 0.0f));
    ASSERT_EQ(occlusion.fCount(), 4u);
    tPostEffectPassList list;
    mManager.fAddCopyPass(list, *flat, *second, Math::tVec4f(1, 1, 1, 1));
    list.mPasses.fPushBack(occlusion.mPasses[2]);
    u32 pitch = 0;
    const std::vector<u8> bytes = fRunAndRead(list, *first, nullptr, &pitch);
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(pitch) * cSide);
    u32 mismatches = 0;
    for (u32 y = 0; y < cSide; y += 7)
    {
        for (u32 x = 0; x < cSide; ++x)
        {
            f64 sum = 0.0;
            f64 total = 0.0;
            for (s32 t = -8; t <= 8; ++t)
            {
                const s32 i = t * 6;
                const s32 at = std::clamp(static_cast<s32>(x) + i, 0, static_cast<s32>(cSide) - 1);
                const f64 w = std::exp(-f64(i * i) / (2.0 * 16.0 * 16.0));
                sum += w * fSource(static_cast<u32>(at), y, 0);
                total += w;
            }
            u16 half = 0;
            std::memcpy(&half, bytes.data() + static_cast<std::size_t>(y) * pitch + x * 4, 2);
            const f64 got = fHalfToFloat(half) * 255.0;
            mismatches += std::abs(got - sum / total) > 0.5 ? 1 : 0;
            EXPECT_LE(std::abs(got - sum / total), 0.5) << x << "," << y;
        }
    }
    EXPECT_EQ(mismatches, 0u);
}

// The occlusion passes (compute shaders 0 and 1) over a wall at view depth 10 with its right half
// (x >= 32) stepped forward to 9.5, seen through a 90-degree lens (near 1, far 100), radius 2,
// strength 1, bias 10 degrees: along each row a pixel takes, per side, the largest rise towards
// the eye of its next 8 pixels within the radius, less the surface's own rise that way (the
// smaller of its two neighbours') and tan(10 degrees), times 1 - d^2 / 4; the
// visibility is 1 - the mean of the row's and the column's measures. Only the far wall's pixels
// next to the step are occluded; everything else sees the sky. Values computed here in double
// precision, within 0.01. Into occlusion sets of the depth's size, and of half of it (as the
// screen has them): there a pixel's depth is the depth texel under its centre.
TEST_F(GlPostEffects, OcclusionDarkensTheFarSideOfAStepOnly)
{
    ASSERT_TRUE(mDevice->fSupportsComputeShaders());
    const tRenderToTexture::tPtr depth = tRenderToTexture::fCreateSingleColor(
        *mDevice, cSide, cSide, cTextureFormatR32Float, nullptr, 0, 0, false);
    const auto fZ = [](s32 x) { return x < 32 ? 10.0 : 9.5; };
    std::vector<f32> depths(static_cast<std::size_t>(cSide) * cSide);
    for (u32 y = 0; y < cSide; ++y)
    {
        for (u32 x = 0; x < cSide; ++x)
        {
            depths[static_cast<std::size_t>(y) * cSide + x] =
                static_cast<f32>(100.0 / 99.0 * (1.0 - 1.0 / fZ(static_cast<s32>(x))));
        }
    }
    mDevice->fImmediateContext()->UpdateSubresource(depth->fColorTarget(0)->fPlatformHandle()->fResource(), 0,
                                                    nullptr, depths.data(), cSide * 4, 0);
    for (const u32 side : {cSide, cSide / 2})
    {
        SCOPED_TRACE(side);
        const s32 n = static_cast<s32>(side);
        const auto fSet = [&]
        {
            return tRenderToTexture::fCreateSingleColor(*mDevice, side, side, cTextureFormatR16G16Float,
                                                        nullptr, 0, 0, true);
        };
        const tRenderToTexture::tPtr first = fSet(), second = fSet();
        tPostEffectPassList all;
        mManager.fAddAmbientOcclusionPasses(all, *depth, *first, *second,
                                            Math::tVec4f(10.0f, 2.0f, 1.0f, 0.0f),
                                            Math::tVec4f(3.0f, 8.0f, 0.0f, 0.0f));
        tPostEffectPassList occlusion;
        occlusion.mPasses.fPushBack(all.mPasses[0]);
        occlusion.mPasses.fPushBack(all.mPasses[1]);
        const tCamera camera(tLens::fPerspective(1.0f, 100.0f, 1.0f, 1.5707964f), tTripod());
        u32 pitch = 0;
        const std::vector<u8> bytes = fRunAndRead(occlusion, *second, &camera, &pitch);
        ASSERT_EQ(bytes.size(), static_cast<std::size_t>(pitch) * side);
        const auto fRead = [&](u32 x, u32 y, u32 channel)
        {
            u16 half = 0;
            std::memcpy(&half, bytes.data() + static_cast<std::size_t>(y) * pitch + x * 4 + channel * 2, 2);
            return static_cast<f64>(fHalfToFloat(half));
        };
        // The view position of a pixel: x and y from its centre across the 90-degree view, its
        // depth the depth texel under that centre.
        struct tPoint
        {
            f64 x, y, z;
        };
        const auto fPosition = [&](s32 x, s32 y)
        {
            const f64 z = fZ(static_cast<s32>((x + 0.5) * cSide / side));
            return tPoint{((x + 0.5) / (n / 2.0) - 1.0) * z, (1.0 - (y + 0.5) / (n / 2.0)) * z, z};
        };
        const f64 bias = std::tan(10.0 * 0.017453292);
        const auto fInside = [n](s32 x, s32 y) { return x >= 0 && y >= 0 && x < n && y < n; };
        const auto fRise = [&](const tPoint& p, s32 qx, s32 qy)
        {
            const tPoint q = fPosition(qx, qy);
            const f64 d[3] = {q.x - p.x, q.y - p.y, q.z - p.z};
            const f64 length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
            return -(d[0] * p.x + d[1] * p.y + d[2] * p.z) / length /
                   std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        };
        const auto fSide = [&](s32 x, s32 y, s32 dx, s32 dy)
        {
            const tPoint p = fPosition(x, y);
            const bool hasAhead = fInside(x + dx, y + dy);
            const f64 ahead = hasAhead ? fRise(p, x + dx, y + dy) : 0.0;
            const f64 behind = fInside(x - dx, y - dy) ? -fRise(p, x - dx, y - dy) : ahead;
            const f64 tangent = !hasAhead || std::abs(behind) < std::abs(ahead) ? behind : ahead;
            f64 occluded = 0.0;
            for (s32 k = 1; k <= 8 && fInside(x + dx * k, y + dy * k); ++k)
            {
                const tPoint q = fPosition(x + dx * k, y + dy * k);
                const f64 d2 =
                    (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) + (q.z - p.z) * (q.z - p.z);
                if (d2 > 0.0 && d2 < 4.0)
                {
                    const f64 rise = fRise(p, x + dx * k, y + dy * k);
                    occluded =
                        std::max(occluded, std::clamp(rise - tangent - bias, 0.0, 1.0) * (1.0 - d2 / 4.0));
                }
            }
            return occluded;
        };
        u32 mismatches = 0;
        u32 darkened = 0;
        for (s32 y : {5 * n / 64, 32 * n / 64, 50 * n / 64})
        {
            for (s32 x = 0; x < n; ++x)
            {
                const f64 along = 0.5 * (fSide(x, y, -1, 0) + fSide(x, y, 1, 0));
                const f64 down = 0.5 * (fSide(x, y, 0, -1) + fSide(x, y, 0, 1));
                const f64 expected = std::clamp(1.0 - 0.5 * (along + down), 0.0, 1.0);
                const f64 got = fRead(static_cast<u32>(x), static_cast<u32>(y), 0);
                mismatches += std::abs(got - expected) > 0.01 ? 1 : 0;
                darkened += got < 0.99 ? 1 : 0;
                if (side == cSide && (x < 23 || x >= 32))
                {
                    EXPECT_NEAR(got, 1.0, 0.001) << "open sky at " << x << ", " << y;
                }
            }
            EXPECT_LT(fRead(side / 2 - 1, static_cast<u32>(y), 0), side == cSide ? 0.9 : 0.95)
                << "at the foot of the step, row " << y;
            EXPECT_NEAR(fRead(side / 6, static_cast<u32>(y), 0), 1.0, 0.001);
            EXPECT_NEAR(fRead(side / 6, static_cast<u32>(y), 1), 10.0, 0.01) << "the view depth beside it";
            EXPECT_NEAR(fRead(side - 2, static_cast<u32>(y), 1), 9.5, 0.01) << "the step's view depth";
        }
        EXPECT_EQ(mismatches, 0u);
        EXPECT_GT(darkened, side == cSide ? 6u : 2u);
    }
}

// A shadow layer's filter over a depth step at x = 32 (0.2 left, 0.8 right), filter scale 0.5
// (radius 3: taps i = -3..3 one texel apart, sigma 1) and depth range 4: across the edge each
// pixel is log(sum w_i exp(4 d(x + i))) / 4, the vertical pass leaving the constant columns as
// they are (its weights sum to 0.9997). Pixels 29 to 33 have taps on both sides and lie
// strictly between the depths (53.8 to 200.5 of 255); far from the edge the depth is kept.
TEST_F(GlPostEffects, AShadowLayersFilterSoftensTheEdgeBetweenItsDepths)
{
    const tRenderToTexture::tPtr depth = fSet(), temporary = fSet();
    std::vector<u8> step(static_cast<std::size_t>(cSide) * cSide * 4, 255);
    const f64 depths[2] = {51.0 / 255.0, 204.0 / 255.0};
    for (u32 y = 0; y < cSide; ++y)
    {
        for (u32 x = 0; x < cSide; ++x)
        {
            step[(static_cast<std::size_t>(y) * cSide + x) * 4] = x < 32 ? 51 : 204;
        }
    }
    mDevice->fImmediateContext()->UpdateSubresource(depth->fColorTarget(0)->fPlatformHandle()->fResource(), 0,
                                                    nullptr, step.data(), cSide * 4, 0);
    const tPostEffectPassListPtr filter =
        mManager.fCreateBlurPassList(*depth, *temporary, *mOutput, 0, *mDevice);
    for (tPostEffectPass& pass : filter->mPasses)
    {
        pass.mMaterial->fSetMaterialFile(&mFile->fFile());
    }
    Math::tRect whole;
    whole.mRight = 1.0f;
    whole.mBottom = 1.0f;
    mManager.fRenderShadowFilter(*mScreen, *filter, whole, Math::tVec2f(0.5f, 0.5f),
                                 Math::tVec4f(4, 4, 4, 4));
    std::vector<u8> bytes;
    u32 pitch = 0;
    mDevice->fImmediateContext()->ReadBack(mOutput->fColorTarget(0)->fPlatformHandle()->fResource(), 0,
                                           &bytes, &pitch);
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(cSide) * cSide * 4);
    const f64 w0 = 1.0 / std::sqrt(2.0 * 3.14159265358979);
    for (u32 y : {8u, 31u, 50u})
    {
        for (u32 x = 8; x < 56; ++x)
        {
            f64 sum = 0.0;
            for (s32 i = -3; i <= 3; ++i)
            {
                sum += w0 * std::exp(-(i * i) / 2.0) *
                       std::exp(4.0 * depths[static_cast<s32>(x) + i < 32 ? 0 : 1]);
            }
            const f64 expected = std::log(sum) / 4.0 * 255.0;
            const u8 got = bytes[(static_cast<std::size_t>(y) * cSide + x) * 4];
            // Two 8-bit targets round twice: within 2.
            EXPECT_NEAR(got, expected, 2.0) << x << ", " << y;
            if (x >= 29 && x <= 33)
            {
                EXPECT_GT(got, 52) << "a softened edge, above the near depth, at " << x;
                EXPECT_LT(got, 203) << "and below the far one, at " << x;
            }
        }
    }
    EXPECT_NEAR(bytes[(31 * cSide + 20) * 4], 51, 1) << "the near side as it was";
    EXPECT_NEAR(bytes[(31 * cSide + 44) * 4], 204, 1) << "the far side as it was";

    // Over a window of the layer's left 40 columns (a cascade's part): the same depths inside
    // it, and outside only the cleared far value (65504, read as 255: lit).
    Math::tRect window = whole;
    window.mRight = 40.0f / cSide;
    mManager.fRenderShadowFilter(*mScreen, *filter, window, Math::tVec2f(0.5f, 0.5f),
                                 Math::tVec4f(4, 4, 4, 4));
    std::vector<u8> windowed;
    mDevice->fImmediateContext()->ReadBack(mOutput->fColorTarget(0)->fPlatformHandle()->fResource(), 0,
                                           &windowed, &pitch);
    ASSERT_EQ(windowed.size(), bytes.size());
    u32 inside = 0, outside = 0;
    for (u32 y = 0; y < cSide; y += 7)
    {
        for (u32 x = 0; x < cSide; ++x)
        {
            const std::size_t at = (static_cast<std::size_t>(y) * cSide + x) * 4;
            if (x < 40)
            {
                inside += windowed[at] == bytes[at] ? 1 : 0;
            }
            else
            {
                outside += windowed[at] == 255 ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(inside, 10u * 40u) << "the window's pixels as over the whole layer";
    EXPECT_EQ(outside, 10u * 24u) << "beyond it only the clear";

    // The screen's filters read a cascade's depth target: a depth of 0.5 comes through as 0.5.
    const tRenderToTexture::tPtr cascade = tRenderToTexture::fCreateDepthOnly(*mDevice, cSide, cSide, 15, 0);
    cascade->fApplySingle(*mScreen, 0);
    Platform::D3d11::tDeviceContext* const context = mDevice->fImmediateContext();
    context->ClearDepthStencilView(context->fBoundState().mDepthTarget.fGet(), 1, 0.5f, 0);
    context->OMSetRenderTargets(0, nullptr, nullptr);
    const tPostEffectPassListPtr fromDepth =
        mManager.fCreateBlurPassList(*cascade, *temporary, *mOutput, 0, *mDevice);
    for (tPostEffectPass& pass : fromDepth->mPasses)
    {
        pass.mMaterial->fSetMaterialFile(&mFile->fFile());
    }
    mManager.fRenderShadowFilter(*mScreen, *fromDepth, whole, Math::tVec2f(0.5f, 0.5f),
                                 Math::tVec4f(4, 4, 4, 4));
    mDevice->fImmediateContext()->ReadBack(mOutput->fColorTarget(0)->fPlatformHandle()->fResource(), 0,
                                           &bytes, &pitch);
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(cSide) * cSide * 4);
    EXPECT_NEAR(bytes[(20 * cSide + 20) * 4], 127.5, 1.0) << "the depth read as a value, not compared";
}
} // namespace
} // namespace Ekr::Gfx
