#include "engine/anim/files/tKeyFrameAnimation.hpp"

#include "engine/anim/AnimTestSupport_test.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Ekr
{
namespace
{
using AnimTest::fCompile;
using lip::tKeyFrameAnimation;
using Math::tPRSXformf;
using Math::tQuatf;
using Math::tVec3f;
using tPackImage = AnimTest::tLoadedImage<lip::tAnimPackFile>;

TEST(KeyFrameAnimation, BracketsAreFoundWhateverTheStartGuess)
{
    struct tCase
    {
        std::vector<u16> mFrames;
        f32 mRatio;
        u32 mLeft;
        f32 mFraction;
    };
    const tCase cases[] = {
        // The current frame is limited to 19: the last pair, at its end.
        {{0, 10, 20}, 1.0f, 1, 1.0f},
        // Uneven frames: t = 15 lies between frames 2 and 30.
        {{0, 1, 2, 30}, 0.5f, 2, 13.0f / 28.0f},
        {{0, 10, 20}, 0.0f, 0, 0.0f},
        {{0, 4, 5, 6, 100}, 0.055f, 2, 0.5f},
        // Beyond the range the outer pairs extrapolate.
        {{0, 10}, -0.5f, 0, -0.5f},
        {{0, 10, 20}, 1.5f, 1, 2.0f},
    };
    for (const char* even : {"true", "false"})
    {
        const tScopedDevVar guess("KeyFrameAnim_Bracket_AssumeEvenSpread", even);
        for (const tCase& c : cases)
        {
            const tKeyFrameAnimation::tBracket bracket = tKeyFrameAnimation::fFindBracket(
                c.mFrames.data(), static_cast<u32>(c.mFrames.size()), c.mRatio);
            EXPECT_EQ(bracket.mLeft, c.mLeft) << even << " " << c.mRatio;
            EXPECT_EQ(bracket.mRight, c.mLeft + 1) << even << " " << c.mRatio;
            EXPECT_FLOAT_EQ(bracket.mZeroToOne, c.mFraction) << even << " " << c.mRatio;
        }
    }
}

// One bone channel per case, compiled: the keys are quantised as the compiler does it.
constexpr const char* cSamplingPack = "pack\n"
                                      "anim sampled length 1\n"
                                      "bone 0\n" // moves 0 to 10 along x, turns a quarter about z
                                      "pos 0 0 0 0\n"
                                      "pos 10 10 0 0\n"
                                      "rot 0 0 0 0 1\n"
                                      "rot 10 0 0 0.70710677 0.70710677\n"
                                      "scale 0 1 1 1\n"
                                      "scale 10 3 3 3\n"
                                      "bone 1\n" // one key: the same at any ratio
                                      "pos 0 1 2 3\n"
                                      "rot 0 0 0.6 0 0.8\n"
                                      "bone 2\n" // the right key lies a dot of -0.5 away
                                      "rot 0 0 0 0 1\n"
                                      "rot 10 0 0 0.8660254 -0.5\n"
                                      "bone 3\n" // q and -q
                                      "rot 0 0 0.6 0 0.8\n"
                                      "rot 10 0 -0.6 0 -0.8\n"
                                      "bone 4 additive\n"
                                      "pos 0 1 0 0\n"
                                      "pos 10 3 0 0\n";

class KeyFrameSampling : public ::testing::Test
{
protected:
    const tKeyFrameAnimation::tBone& fBone(u32 index) const { return mPack->mAnims[0].mBones[index]; }
    tPRSXformf fSample(u32 bone, f32 ratio) const
    {
        tPRSXformf out = tPRSXformf::cIdentity;
        tKeyFrameAnimation::fSampleBone(out, ratio, fBone(bone));
        return out;
    }

    tPackImage mPack{fCompile(cSamplingPack), lip::cAnimPackFileType};
};

TEST_F(KeyFrameSampling, ChannelsInterpolateBetweenTheirBracketingKeys)
{
    ASSERT_EQ(mPack.fResult(), lip::tLoadResult::cOk);
    const tPRSXformf quarter = fSample(0, 0.25f);
    EXPECT_TRUE(quarter.mPosition.fEqual(tVec3f(2.5f, 0, 0), 1e-5f));
    EXPECT_TRUE(quarter.mScale.fEqual(tVec3f(1.5f, 1.5f, 1.5f), 0.01f)) << "8-bit scale keys";
    const tQuatf eighth(0.0f, 0.0f, std::sin(3.14159265f / 16.0f), std::cos(3.14159265f / 16.0f));
    EXPECT_NEAR(std::fabs(quarter.mRotation.fDot(eighth)), 1.0f, 1e-4f);

    // One key: used as it is decoded, at any ratio.
    for (const f32 ratio : {-1.0f, 0.0f, 0.5f, 2.0f})
    {
        const tPRSXformf single = fSample(1, ratio);
        EXPECT_TRUE(single.mPosition.fEqual(tVec3f(1, 2, 3), 1e-4f)) << "16-bit position keys";
        EXPECT_TRUE(single.mRotation == fBone(1).fRotation(0));
    }
    // A dot of -0.5: the right key is negated (a turn of -120 degrees about z), halfway is -60.
    const tPRSXformf opposite = fSample(2, 0.5f);
    EXPECT_TRUE(opposite.mRotation.fVector().fEqual(tVec3f(0, 0, -0.5f), 1e-3f));
    EXPECT_NEAR(opposite.mRotation.w, 0.8660254f, 1e-3f);
    // q and -q are one rotation.
    for (const f32 ratio : {0.0f, 0.3f, 0.5f, 1.0f})
    {
        EXPECT_NEAR(fSample(3, ratio).mRotation.fDot(tQuatf(0, 0.6f, 0, 0.8f)), 1.0f, 1e-3f) << ratio;
    }
}

TEST_F(KeyFrameSampling, FirstAndLastKeysAdditiveAndMappedSamples)
{
    ASSERT_EQ(mPack.fResult(), lip::tLoadResult::cOk);
    tPRSXformf first, last;
    fBone(0).fFirstKeyPose(first);
    fBone(0).fLastKeyPose(last);
    EXPECT_EQ(first.mPosition, tVec3f(0, 0, 0));
    EXPECT_EQ(last.mPosition, tVec3f(10, 0, 0));
    EXPECT_TRUE(last.mScale.fEqual(tVec3f(3, 3, 3), 1e-6f));

    // Additive: the change from the first key.
    tPRSXformf change = tPRSXformf::cIdentity;
    tKeyFrameAnimation::fSampleBoneAdditive(change, 0.5f, fBone(4));
    EXPECT_TRUE(change.mPosition.fEqual(tVec3f(1, 0, 0), 1e-4f));
    EXPECT_NEAR(change.mRotation.fDot(tQuatf::cIdentity), 1.0f, 1e-4f);

    // Mapped: the correction's position added, its rotation applied after, its scale multiplied.
    tPRSXformf correction = AnimTest::fMoved(0, 5, 0);
    correction.mRotation = tQuatf(0, 0, 1, 0);
    correction.mScale = tVec3f(2, 2, 2);
    tPRSXformf mapped = tPRSXformf::cIdentity;
    tKeyFrameAnimation::fSampleBoneMapped(mapped, 0.0f, fBone(1), &correction);
    EXPECT_TRUE(mapped.mPosition.fEqual(tVec3f(1, 7, 3), 1e-4f));
    EXPECT_TRUE(mapped.mRotation == fBone(1).fRotation(0) * tQuatf(0, 0, 1, 0));
}

TEST(KeyFrameAnimation, MemorySizeCountsBonesKeysAndEvents)
{
    const tPackImage pack(fCompile("pack\nanim one length 1\nbone 0\npos 0 0 0 0\npos 5 1 0 0\nbone 1\n"
                                   "event 0.5 1\nevent 0.6 1 tag\n"),
                          lip::cAnimPackFileType);
    ASSERT_EQ(pack.fResult(), lip::tLoadResult::cOk);
    // 144 + 2 events x 12 + 2 bones x 104, then per bone 2 bytes a frame number and 6, 8 and 3
    // bytes a position, rotation and scale key: bone 0 has 2 + 1 + 1 keys, bone 1 1 + 1 + 1.
    const u32 bone0 = 2 * 4 + 6 * 2 + 8 + 3;
    const u32 bone1 = 2 * 3 + 6 + 8 + 3;
    EXPECT_EQ(pack->mAnims[0].fMemorySize(), 144u + 24u + 208u + bone0 + bone1);
}
} // namespace
} // namespace Ekr
