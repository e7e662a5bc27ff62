/*
 * Pins the generator's exact output: the integer sequence, the floats, integers and booleans made
 * from it, and the selection, seeding and global helpers. Some tests run from fixed seeds and
 * compare with stored results. Others use fBefore to make the next state a chosen bit pattern, so
 * that a single draw lands exactly on a boundary. Floats are compared without tolerance, so a
 * change in rounding fails as surely as a change in the step.
 */
#include "engine/math/tRandom.hpp"

#include "engine/base/containers/tGrowableArray.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <tuple>

namespace Ekr
{
namespace
{
// A generator whose next step produces `state`: the step is inverted with the multiplier's
// inverse modulo 2^32.
tRandom fBefore(u32 state)
{
    // Newton's iteration for an inverse modulo a power of two. An odd number is its own inverse
    // modulo 8, so the starting guess has 3 correct bits.
    u32 inverse = 1103515245u;
    // Each pass doubles the correct bits: 3, 6, 12, 24, 48. Four passes already cover 32 bits.
    // Unsigned wrap-around does the reduction modulo 2^32.
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - 1103515245u * inverse;
    // Undoes state = seed * 1103515245 + 12345, so the increment comes off before the
    // multiplication by the inverse.
    return tRandom((state - 12345u) * inverse);
}

TEST(tRandom, StepsTheLinearCongruentialSequence)
{
    tRandom r;
    // 1 * 1103515245 + 12345, so a default generator starts from state 1.
    EXPECT_EQ(r.fNext(), 1103527590u);
    EXPECT_EQ(r.fNext(), 2524885223u);
    EXPECT_EQ(tRandom().fFloatZeroToOne(), 0.5507400035858154f);
    EXPECT_EQ(fBefore(0xABCDEF01u).fNext(), 0xABCDEF01u);

    // A copy repeats the sequence of its original.
    tRandom original(99);
    // Stepping first makes the copy start from an advanced state, so a copy that went back to the
    // seed would fail.
    original.fNext();
    tRandom copy = original;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(copy.fFloatMinusOneToOne(), original.fFloatMinusOneToOne());
}

// Peers draw in the same order, so the outputs for fixed seeds are part of the shared simulation.
TEST(tRandom, FixedSeedsGiveFixedSequences)
{
    // The members stand in the order of the calls in the loop below, because every draw moves the
    // state that the next one uses.
    struct tDraws
    {
        u32 mNext;
        f32 mZeroToOne, mMinusOneToOne;
        s32 mInt;
        f32 mFloat;
        bool mBool;
        s32 mReversedInt, mCoin;
    };
    struct tCase
    {
        u32 mSeed;
        tDraws mDraws[3];
    };
    // Seed 0 yields 12345, the bare increment, so zero is used as it is and not replaced. Seed
    // 0xFFFFFFFF acts as -1 and exercises the wrap-around.
    const tCase cases[] = {
        {1u,
         {{1103527590u, 0.9897736310958862f, -0.970423698425293f, 8, 0.9637444019317627f, true, 4, 1},
          {3210001534u, 0.9284018278121948f, -0.04381275177001953f, 6, 2.849020004272461f, false, 4, 0},
          {3791773014u, 0.4971264600753784f, -0.2249288558959961f, 6, 1.3778202533721924f, true, 6, 1}}},
        {0u,
         {{12345u, 0.7194364070892334f, -0.9350664615631104f, 7, -0.3363407850265503f, false, 5, 0},
          {2941955441u, 0.7067668437957764f, 0.5812890529632568f, 0, -0.9185065031051636f, false, 4, 0},
          {2121308585u, 0.9461419582366943f, 0.699634313583374f, 10, -1.3689888715744019f, true, 6, 0}}},
        {12345u,
         {{3554416254u, 0.032466769218444824f, 0.5798444747924805f, 0, -0.78470778465271f, false, 6, 1},
          {551188310u, 0.7906445264816284f, -0.3004903793334961f, -2, -0.8008296489715576f, true, 6, 1},
          {3866696494u, 0.849817156791687f, 0.9673070907592773f, -3, 2.9896583557128906f, false, 5, 1}}},
        {0xDEADBEEFu,
         {{469847548u, 0.44667112827301025f, 0.10417795181274414f, 3, -1.245924949645996f, true, 4, 0},
          {2730713236u, 0.1672130823135376f, -0.004199504852294922f, 6, 0.49786376953125f, true, 6, 1},
          {87174700u, 0.9316698312759399f, -0.757901668548584f, 7, -0.3592081069946289f, true, 4, 0}}},
        {0xFFFFFFFFu,
         {{3191464396u, 0.44909918308258057f, -0.8997092247009277f, 6, -1.6364259719848633f, true, 4, 0},
          {2673909348u, 0.4851318597793579f, -0.7936091423034668f, 10, 0.3139667510986328f, false, 4, 0},
          {450844156u, 0.39515745639801025f, -0.37580251693725586f, -2, 0.8842020034790039f, false, 6, 0}}},
    };
    for (const tCase& c : cases)
    {
        // One generator runs through all three rows of a case, eight draws to a row, so a draw
        // that took an extra step would upset the values after it.
        tRandom r(c.mSeed);
        for (const tDraws& d : c.mDraws)
        {
            EXPECT_EQ(r.fNext(), d.mNext) << c.mSeed;
            EXPECT_EQ(r.fFloatZeroToOne(), d.mZeroToOne) << c.mSeed;
            EXPECT_EQ(r.fFloatMinusOneToOne(), d.mMinusOneToOne) << c.mSeed;
            EXPECT_EQ(r.fInt(-5, 10), d.mInt) << c.mSeed;
            EXPECT_EQ(r.fFloat(-2.f, 3.f), d.mFloat) << c.mSeed;
            EXPECT_EQ(r.fBool(), d.mBool) << c.mSeed;
            // The stored results are 4, 5 and 6, still between the swapped bounds.
            EXPECT_EQ(r.fInt(7, 3), d.mReversedInt) << c.mSeed; // min > max: the formula unchanged
            EXPECT_EQ(r.fInt(0, 1), d.mCoin) << c.mSeed;
        }
    }
}

TEST(tRandom, FloatsComeFromTheLow23Bits)
{
    // The low 23 bits of 0x12800000 are all zero and those of 0x127FFFFF all one; the higher bits
    // are set in both and must not matter. The draws are therefore 0 and (2^23 - 1) / 2^23, and
    // the signed form is 2r - 1.
    EXPECT_EQ(fBefore(0x12800000u).fFloatZeroToOne(), 0.f);
    EXPECT_EQ(fBefore(0x12800000u).fFloatMinusOneToOne(), -1.f);
    EXPECT_EQ(fBefore(0x127FFFFFu).fFloatZeroToOne(), 1.f - 0x1p-23f);
    EXPECT_EQ(fBefore(0x127FFFFFu).fFloatMinusOneToOne(), 1.f - 0x1p-22f);
    EXPECT_TRUE(fBefore(0x00400000u).fBool()); // r = 0.5 exactly
    // r = 0.5 - 2^-23, the last value below the threshold.
    EXPECT_FALSE(fBefore(0x003FFFFFu).fBool());
}

TEST(tRandom, IntegerRangesIncludeBothEnds)
{
    tRandom r(7);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(r.fInt(3, 3), 3);
    // Five values share [0, 1): r = 0 falls in the first fifth and the largest r in the last,
    // without reaching 3.
    EXPECT_EQ(fBefore(0u).fInt(-2, 2), -2);       // r = 0
    EXPECT_EQ(fBefore(0x7FFFFFu).fInt(-2, 2), 2); // the largest r
    EXPECT_EQ(fBefore(0x3FFFFFu).fInt(0, 1), 0);  // r just below 0.5
    EXPECT_EQ(fBefore(0x400000u).fInt(0, 1), 1);  // r = 0.5
    // Near 2^31 both ends are 2^31 in single precision: every draw is the range's top.
    EXPECT_EQ(fBefore(0u).fInt(2147483600, 2147483647), 2147483647);
    EXPECT_EQ(fBefore(0x7FFFFFu).fInt(2147483600, 2147483647), 2147483647);
    // Every value of a small range comes up over many draws.
    bool seen[6] = {};
    // The seed is fixed, so this outcome is the same on every run and cannot fail by chance.
    for (int i = 0; i < 200; ++i)
        seen[r.fInt(0, 5)] = true;
    for (bool s : seen)
        EXPECT_TRUE(s);
}

TEST(tRandom, ChoosesExactlyTheNumberWantedInIncreasingOrder)
{
    tRandom r(11);
    // Asking for more than there are gives them all, as 14 of 10 gives 10; wanting none or having
    // none adds nothing.
    for (const auto& [wanted, count, chosen] :
         {std::tuple{6u, 10u, 6u}, {10u, 10u, 10u}, {14u, 10u, 10u}, {0u, 10u, 0u}, {3u, 0u, 0u}})
    {
        tGrowableArray<u32> parts;
        parts.fPushBack(99u); // appended to, not replaced
        r.fChooseInOrder(wanted, count, parts);
        // The extra one is the 99 already in the array, which is also why the range check starts
        // at index 1.
        ASSERT_EQ(parts.fCount(), chosen + 1) << wanted << " of " << count;
        for (u32 i = 1; i < parts.fCount(); ++i)
        {
            EXPECT_LT(parts[i], count);
        }
        // Starts at 2 so that the first chosen index is not compared with the leading 99.
        for (u32 i = 2; i < parts.fCount(); ++i)
        {
            EXPECT_LT(parts[i - 1], parts[i]) << "increasing, each once";
        }
    }
}

TEST(tRandom, DrawsNearOneSeedInRangeModulo2To32)
{
    // floor(r x 2^32 + 0.5): 0.5 gives 2^31; the largest draw 1 - 2^-23 gives 2^32 - 2^9.
    EXPECT_EQ(tRandom::fSeedFromDraw(0.5f), 0x80000000u);
    EXPECT_EQ(tRandom::fSeedFromDraw(1.0f - 1.0f / 8388608.0f), 4294966784u);
    // 1.0 itself would be 2^32: it wraps to 0 instead of leaving the range.
    EXPECT_EQ(tRandom::fSeedFromDraw(1.0f), 0u);
}

TEST(tRandom, GlobalGenerators)
{
    tRandom::fSeedObjectiveRand(1);
    EXPECT_EQ(tRandom::fObjectiveRand().fNext(), 1103527590u);
    EXPECT_EQ(tRandom::fObjectiveRand().fState(), 1103527590u); // stepped in place
    // The global generator outlives this test, so it is put back to the seeded state after the
    // step above.
    tRandom::fSeedObjectiveRand(1);
    // Separate objects, so drawing from one does not advance the other.
    EXPECT_NE(&tRandom::fSubjectiveRand(), &tRandom::fObjectiveRand());
}
} // namespace
} // namespace Ekr
