/*
 * Drives single tracks through fAdvance by hand and checks what they expose afterwards: blend,
 * blend-out level, time, wrap signal and the latched end. A test fills a descriptor, builds a
 * track from it and steps it with the fixture's bare skeleton, so no pose or child track takes
 * part. Descriptors are altered and used again between tracks, and such a change counts only for
 * tracks built after it.
 */
#include "engine/anim/tracks/tAnimTrack.hpp"

#include "engine/anim/AnimTestSupport_test.hpp"
#include "engine/anim/skeleton/tAnimatedSkeleton.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace Ekr::Anim
{
namespace
{
// Remembers the wrap signal of each step.
class tWrapTrack : public tAnimTrack
{
public:
    using tAnimTrack::tAnimTrack;
    void fStep(tAnimatedSkeleton&, f32, s32 wrap, f32) override { mWrap = wrap; }
    // Starts at a value the tests below do not expect, so a track whose fStep was not reached
    // fails the comparison.
    s32 mWrap = 99;
};

class AnimTrack : public ::testing::Test
{
protected:
    tRefCounterPtr<tAnimatedSkeleton> mSkeleton{new tAnimatedSkeleton(tResourcePtr(), nullptr)};
};

TEST_F(AnimTrack, BlendsInAtItsRate)
{
    tAnimTrackDesc desc;
    desc.mBlendIn = 0.2f;
    tAnimTrack track(desc);
    EXPECT_EQ(track.fBlend(), 0.0f);
    track.fAdvance(*mSkeleton, 1.0f / 60.0f, 1.0f);
    // One step adds dt / BlendIn: (1/60) / 0.2 = 1/12, so twelve steps fill the blend.
    EXPECT_FLOAT_EQ(track.fBlend(), 1.0f / 12.0f);
    for (u32 i = 1; i < 12; ++i)
    {
        track.fAdvance(*mSkeleton, 1.0f / 60.0f, 1.0f);
    }
    // Twelve rounded additions may land just beside 1, hence the tolerance. The thirteenth step
    // must then give exactly 1, which shows that the blend is capped.
    EXPECT_NEAR(track.fBlend(), 1.0f, 1e-6f);
    track.fAdvance(*mSkeleton, 1.0f / 60.0f, 1.0f);
    EXPECT_EQ(track.fBlend(), 1.0f);

    desc.mBlendIn = 0.0f;
    // With no blend-in time the track has its full weight from construction, before any advance.
    EXPECT_EQ(tAnimTrack(desc).fBlend(), 1.0f);
}

TEST_F(AnimTrack, AClampedOneShotBlendsOutOverTheEndOfItsRange)
{
    struct tCase
    {
        f32 mTimeScale;
        f32 mStartTime;
        // Time, blend-out level and blend after each step of 0.25 s.
        f32 mExpected[8][3];
    };
    // The level falls by 0.25 x 2 = 0.5 a step and the blend is the smaller of 1 and the level. It
    // therefore stays at 1 down to level 1, at 1.5 s, and drops to 0.5 only at 1.75 s.
    const tCase cases[] = {
        {1.0f,
         0.0f,
         {{0.25f, 3.5f, 1},
          {0.5f, 3, 1},
          {0.75f, 2.5f, 1},
          {1, 2, 1},
          {1.25f, 1.5f, 1},
          {1.5f, 1, 1},
          {1.75f, 0.5f, 0.5f},
          {2, 0, 0}}},
        // Backwards from the end: the blend-out comes at the start of the range.
        {-1.0f,
         2.0f,
         {{1.75f, 3.5f, 1},
          {1.5f, 3, 1},
          {1.25f, 2.5f, 1},
          {1, 2, 1},
          {0.75f, 1.5f, 1},
          {0.5f, 1, 1},
          {0.25f, 0.5f, 0.5f},
          {0, 0, 0}}},
    };
    for (const tCase& c : cases)
    {
        tAnimTrackDesc desc = AnimTest::fInstantDesc(ANIM_TRACK_CLAMP_TIME);
        desc.mMaxTime = 2.0f;
        desc.mBlendOut = 0.5f;
        desc.mTimeScale = c.mTimeScale;
        desc.mStartTime = c.mStartTime;
        tAnimTrack track(desc);
        EXPECT_EQ(track.fBlendOutLevel(), 4.0f) << "1 + 1.5 / 0.5";
        // The rate is -1 / BlendOut = -1 / 0.5, and it is the same for both play directions.
        EXPECT_EQ(track.fBlendOutRate(), -2.0f);
        for (const auto& expected : c.mExpected)
        {
            track.fAdvance(*mSkeleton, 0.25f, 1.0f);
            // Exact comparison works because the times and levels are multiples of 0.25, which
            // floats hold without rounding.
            EXPECT_EQ(track.fTime(), expected[0]);
            EXPECT_EQ(track.fBlendOutLevel(), expected[1]) << "at " << expected[0];
            EXPECT_EQ(track.fBlend(), expected[2]) << "at " << expected[0];
        }
    }
}

TEST_F(AnimTrack, TimeWrapsSignalsAndLatchesTheClampedEnd)
{
    tAnimTrackDesc looping = AnimTest::fInstantDesc();
    looping.mMaxTime = 1.0f;
    looping.mStartTime = 0.9f;
    tWrapTrack forwards(looping);
    // 0.9 + 0.3 = 1.2 passes the end at 1.0, so the time wraps to 0.2 and the step signals 1. The
    // next step ends at 0.5 inside the range and signals 0.
    forwards.fAdvance(*mSkeleton, 0.3f, 1.0f);
    EXPECT_NEAR(forwards.fTime(), 0.2f, 1e-6f);
    EXPECT_EQ(forwards.mWrap, 1);
    forwards.fAdvance(*mSkeleton, 0.3f, 1.0f);
    EXPECT_EQ(forwards.mWrap, 0);

    looping.mStartTime = 0.1f;
    looping.mTimeScale = -1.0f;
    tWrapTrack backwards(looping);
    // 0.1 - 0.3 = -0.2 passes the start, so the time wraps to 0.8 and the signal is -1.
    backwards.fAdvance(*mSkeleton, 0.3f, 1.0f);
    EXPECT_NEAR(backwards.fTime(), 0.8f, 1e-6f);
    EXPECT_EQ(backwards.mWrap, -1);

    // A clamped track reaches its end BlendOutStart (0.2) before MaxTime, once, until reset.
    tAnimTrackDesc clamped = AnimTest::fInstantDesc(ANIM_TRACK_CLAMP_TIME);
    clamped.mMaxTime = 2.0f;
    tWrapTrack oneShot(clamped);
    // The times reached are 1.5, 1.75, 2.0 and again 2.0. The end counts from 2.0 - 0.2 = 1.8, so
    // the third step is the first to report it and the fourth shows that it stays set.
    const f32 steps[] = {1.5f, 0.25f, 0.25f, 0.25f};
    const bool reached[] = {false, false, true, true};
    for (u32 i = 0; i < 4; ++i)
    {
        oneShot.fAdvance(*mSkeleton, steps[i], 1.0f);
        EXPECT_EQ(oneShot.fReachedEnd(), reached[i]) << "at " << oneShot.fTime();
        // Stopping at the bound is not a wrap, so a clamped track signals 0 even on the step that
        // hits its end.
        EXPECT_EQ(oneShot.mWrap, 0);
    }
    EXPECT_EQ(oneShot.fTime(), 2.0f);
    oneShot.fReset();
    EXPECT_FALSE(oneShot.fReachedEnd());
    EXPECT_EQ(oneShot.fTime(), 0.0f);
    EXPECT_FALSE(oneShot.fEndReported());

    // An empty range pins the time; an inverted one leaves it.
    clamped.mMinTime = 1.0f;
    clamped.mMaxTime = 1.0f;
    tAnimTrack pinned(clamped);
    pinned.fAdvance(*mSkeleton, 0.5f, 1.0f);
    EXPECT_EQ(pinned.fTime(), 1.0f);
    EXPECT_EQ(pinned.fRatio(), 0.0f) << "an empty range gives ratio 0";
    clamped.mMaxTime = 0.5f;
    tAnimTrack inverted(clamped);
    inverted.fAdvance(*mSkeleton, 0.5f, 1.0f);
    EXPECT_EQ(inverted.fTime(), 0.5f);
}

TEST_F(AnimTrack, UnboundedRangesBlendOutsAccumulatorsAndStillTracks)
{
    tAnimTrackDesc desc;
    tAnimTrack unbounded(desc);
    EXPECT_EQ(unbounded.fDesc().mMaxTime, 1e10f);

    tAnimTrack dropped(AnimTest::fInstantDesc());
    dropped.fBeginBlendOut(0.0f);
    EXPECT_EQ(dropped.fBlend(), 1.0f) << "the blend moves at the next advance";
    // A blend-out of no length removes the whole weight in one advance, however short that advance
    // is.
    dropped.fAdvance(*mSkeleton, 0.001f, 1.0f);
    EXPECT_EQ(dropped.fBlend(), 0.0f);

    // A later blend-out begun now starts from full weight.
    tAnimTrackDesc scheduled = AnimTest::fInstantDesc();
    scheduled.mMaxTime = 10.0f;
    scheduled.mBlendOut = 1.0f;
    tAnimTrack early(scheduled);
    // The scheduled blend-out starts at 10 - 1 = 9 s, which gives 1 + 9 / 1 = 10.
    EXPECT_EQ(early.fBlendOutLevel(), 10.0f);
    early.fBeginBlendOut(2.0f);
    EXPECT_EQ(early.fBlendOutLevel(), 1.0f);
    // One second of a two-second blend-out takes away half: 1 - 1/2 = 0.5.
    early.fAdvance(*mSkeleton, 1.0f, 1.0f);
    EXPECT_EQ(early.fBlend(), 0.5f);

    f32 full = 0.0f, partial = 0.0f, additive = 0.0f;
    // With both kind bits set the weight counts as additive alone, so it is not reported twice.
    tAnimTrack both(AnimTest::fInstantDesc(ANIM_TRACK_PARTIAL | ANIM_TRACK_ADDITIVE, 0.5f));
    both.fApplyBlend(full, partial, additive);
    EXPECT_EQ(full + partial, 0.0f);
    EXPECT_EQ(additive, 0.5f);

    tAnimTrackDesc frozen;
    frozen.mTimeScale = 0.0f;
    frozen.mStartTime = 0.5f;
    tAnimTrack still(frozen);
    // At time scale 0 a whole second of dt moves neither the time nor the blend.
    still.fAdvance(*mSkeleton, 1.0f, 1.0f);
    EXPECT_EQ(still.fTime(), 0.5f);
    EXPECT_EQ(still.fBlend(), 0.0f);

    std::ostringstream text;
    tAnimTrackDesc tagged = AnimTest::fInstantDesc();
    tagged.mMaxTime = 2.0f;
    tagged.mStartTime = 0.5f;
    tagged.mTag = tStringPtr("walk");
    tAnimTrack named(tagged);
    // The two calls together write one line. Indent 2 gives eight spaces, four a level, and the
    // ratio is 0.5 / 2 = 0.25.
    named.fDebugName(text, 2);
    named.fDebugText(text, 2);
    EXPECT_EQ(text.str(), std::string(8, ' ') +
                              " - walk (time = 0.500) (timeScale = 1.000) (blend = 1.000) (ratio = 0.250)\n");
}
} // namespace
} // namespace Ekr::Anim
