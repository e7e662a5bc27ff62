/*
 * Pins the numeric edge behaviour of the vector templates and of a few scalar math helpers with
 * Google Test. Each test builds its own values and shares nothing but a constant NaN, so the tests
 * can run in any order. EXPECT_EQ on two float vectors goes through their tolerant operator==,
 * which accepts differences up to about 1e-5 per component. Where an exact result matters, the
 * checks compare single components or call fEqual with tolerance 0.
 */
#include "engine/math/tVector.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Ekr::Math
{
namespace
{
const f32 cNan = std::numeric_limits<f32>::quiet_NaN();

TEST(tVector, NormalizeSafeTreatsLengthsWithinOneMillionthAsZero)
{
    struct tCase
    {
        tVec3f mIn;
        tVec3f mOut;
    };
    const tCase cases[] = {
        {{1e-7f, 0.f, 0.f}, {1e-7f, 0.f, 0.f}}, // near zero: left unchanged
        {{2e-6f, 0.f, 0.f}, {1.f, 0.f, 0.f}},   // just above: normalised
        {{-1e-6f, 0.f, 0.f}, {-1e-6f, 0.f, 0.f}},
        {{0.f, 3.f, 4.f}, {0.f, 0.6f, 0.8f}},
    };
    // x is compared exactly because the tolerant vector comparison could not tell an untouched
    // 1e-7 from 0.
    for (const tCase& c : cases)
    {
        tVec3f v = c.mIn;
        v.fNormalizeSafe();
        EXPECT_EQ(v.x, c.mOut.x) << c.mIn.x;
        EXPECT_FLOAT_EQ(v.y, c.mOut.y);
        EXPECT_FLOAT_EQ(v.z, c.mOut.z);
    }

    tVec3f zero(0.f);
    zero.fNormalizeSafe(tVec3f::cZAxis);
    EXPECT_TRUE(zero.fEqual(tVec3f::cZAxis, 0.f));
    // Starts at a value no length can have, so a missing write would show.
    f32 length = -1.f;
    tVec3f small(1e-7f, 0.f, 0.f);
    small.fNormalizeSafe(tVec3f::cXAxis, length);
    EXPECT_EQ(length, 1e-7f); // the length is written in both cases
    EXPECT_EQ(small.x, 1.f);
    EXPECT_TRUE(tVec3f(0.f).fSetLength(5.f).fIsZero(0.f)); // only multiplied, not resized
    EXPECT_FLOAT_EQ(tVec3f(0.f, 2.f, 0.f).fSetLength(5.f).y, 5.f);

    // A NaN component is never near zero: the vector is divided and stays NaN.
    tVec3f nan(cNan, 0.f, 0.f);
    // The NaN length fails the near-zero test, so the fallback is not taken, and dividing by NaN
    // turns the zero components into NaN too.
    EXPECT_TRUE(nan.fNormalizeSafe(tVec3f::cXAxis).fIsNan());
}

TEST(tVector, LengthsUseSinglePrecisionRootsForEveryElementType)
{
    // (2^24 + 1)² rounds to single precision before the root: the length is 2^24.
    EXPECT_EQ(tVec3d(16777217.0, 0.0, 0.0).fLength(), 16777216.0);
    // The square is summed in f64, but the root is rounded to f32 and widened again, so the result
    // is 0.1f and not 0.1.
    EXPECT_EQ(tVec2d(0.1, 0.0).fLength(), static_cast<f64>(0.1f));
    EXPECT_EQ(tVec3d(1.0, 1.0, 0.0).fDistance(tVec3d(0.0)), static_cast<f64>(std::sqrt(2.f)));
    // Integers truncate the root.
    EXPECT_EQ(tVec3i(3, 4, 0).fLength(), 5);
    EXPECT_EQ(tVec2i(1, 1).fLength(), 1);
    EXPECT_EQ(tVec3u(2, 3, 6).fLength(), 7u);
    // y is left out: 1² + 2² = 5.
    EXPECT_EQ(tVec3f(1.f, 2.f, 2.f).fXZLength(), std::sqrt(5.f));
}

TEST(tVector, IntegerVectorsNormaliseByIntegerDivision)
{
    tVec3i v(3, 4, 0);
    v.fNormalize();
    EXPECT_EQ(v, tVec3i(0, 0, 0)); // 3 / 5 and 4 / 5
    tVec3i w(0, 7, 0);
    w.fNormalize();
    EXPECT_EQ(w, tVec3i(0, 1, 0));
    tVec3i zero(0);
    // Without the near-zero branch this would be an integer division by zero.
    zero.fNormalizeSafe(); // a truncated length of 0 counts as zero
    EXPECT_EQ(zero, tVec3i(0));
}

TEST(tVector, IndexOutsideTheVectorGivesX)
{
    tVec4f v(1.f, 2.f, 3.f, 4.f);
    EXPECT_EQ(v[3], 4.f);
    EXPECT_EQ(v[5], 1.f);
    EXPECT_EQ(v[-1], 1.f);
    // Index 3 is tested only in vectors of four components, so here it falls through to x.
    EXPECT_EQ(tVec3f(1.f, 2.f, 3.f)[3], 1.f);
}

TEST(tVector, ComponentExtremesKeepTheLowestIndexOnTies)
{
    EXPECT_EQ(tVec3f(2.f, 5.f, 5.f).fMaxComponentIndex(), 1);
    // The absolute values are 3, 3, 1; the second 3 is not strictly greater than the first, so
    // index 0 stays.
    EXPECT_EQ(tVec3f(-3.f, 3.f, 1.f).fMaxAbsComponentIndex(), 0);
    EXPECT_EQ(tVec3f(1.f, 1.f, 1.f).fMaxComponentIndex(), 0);
    EXPECT_EQ(tVec3f(-2.f, 2.f, -2.f).fMinAbsComponentIndex(), 0);
    EXPECT_EQ(tVec4i(4, -9, 2, 2).fMinComponentIndex(), 1);
    EXPECT_EQ(tVec4i(4, -9, 2, 2).fMaxAbsComponent(), 9);
    EXPECT_EQ(tVec1f(-7.f).fMinAbsComponentIndex(), 0);
    f32 value = 0.f;
    EXPECT_EQ(tVec3f(1.f, -6.f, 3.f).fMaxAbsComponentIndex(value), 1);
    EXPECT_EQ(value, 6.f);
    EXPECT_EQ(tVec3u(5u, 1u, 1u).fMinAbsComponent(), 1u);
}

TEST(tVector, ReciprocalUsesTheLibraryInfinityForZero)
{
    const tVec2f r = tVec2f(0.f, 4.f).fReciprocal();
    EXPECT_EQ(r.x, 1e10f);
    EXPECT_EQ(r.y, 0.25f);
    // -0.0 compares equal to 0, so it takes the zero branch and gives positive 1e10 instead of
    // negative infinity.
    EXPECT_EQ(tVec2d(-0.0, 8.0).fReciprocal().x, 1e10);
    // 1 / 3 is 0.333 in single precision and truncates to 0.
    const tVec3i ri = tVec3i(1, -1, 3).fReciprocal();
    EXPECT_EQ(ri, tVec3i(1, -1, 0));
    EXPECT_EQ(tVec2i(0, 2).fReciprocal().x, std::numeric_limits<s32>::max());
}

TEST(tVector, AnglesAndHeadingsInSinglePrecision)
{
    EXPECT_EQ(tVec2f(0.f, -1.f).fAngle(), std::atan2(-1.f, 0.f) + 6.2831855f);
    EXPECT_NEAR(tVec2f(0.f, -1.f).fAngle(), 4.712389f, 1e-6f);
    // atan2 already gives +π here; only negative angles have 2π added.
    EXPECT_FLOAT_EQ(tVec2f(-1.f, 0.f).fAngle(), cPi);
    EXPECT_EQ(tVec2f(1.f, 0.f).fAngle(), 0.f);
    EXPECT_FLOAT_EQ(tVec3f(0.f, 0.f, -1.f).fXZHeading(), cPi);
    EXPECT_EQ(tVec3f(0.f, 0.f, 1.f).fXZHeading(), 0.f);
    EXPECT_FLOAT_EQ(tVec3f(1.f, 0.f, 0.f).fXZHeading(), cPiOver2);

    // Left uninitialised on purpose of the check: fFromXZHeading assigns all three components.
    tVec3d heading;
    heading.fFromXZHeading(cPiOver2);
    EXPECT_EQ(heading.y, 0.0);
    EXPECT_NEAR(heading.x, 1.0, 1e-7);
    tVec3f flat(0.f, 5.f, 0.f);
    EXPECT_TRUE(flat.fXZNormalize().fEqual(tVec3f::cZAxis, 0.f));
    // y is cleared before the length is taken, so the divisor is 5 and x becomes 3 / 5.
    EXPECT_FLOAT_EQ(tVec3f(3.f, 9.f, 4.f).fXZNormalize().x, 0.6f);
}

TEST(tVector, NegationFlipsSignBitsAndWrapsUnsigned)
{
    const tVec2f n = -tVec2f(0.f, 0.f);
    EXPECT_TRUE(std::signbit(n.x) && std::signbit(n.y));
    EXPECT_EQ(n, tVec2f(0.f, 0.f));
    EXPECT_EQ((-tVec3u(1u, 0u, 2u)).x, 0xFFFFFFFFu);
    EXPECT_EQ((-tVec3u(1u, 0u, 2u)).y, 0u);
}

TEST(tVector, ZeroAndNanTests)
{
    EXPECT_FALSE(tVec3u(1u, 2u, 3u).fIsNan());
    EXPECT_FALSE(tVec3i(0, 1, 0).fIsZero(0.5f)); // integers ignore the epsilon
    EXPECT_TRUE(tVec3i(0, 1, 0).fHasZeroComponent(0.5f));
    EXPECT_TRUE(tVec2f(0.1f, -0.1f).fIsZero(0.1f)); // bounds included
    EXPECT_FALSE(tVec2f(0.1f, -0.11f).fIsZero(0.1f));
    EXPECT_TRUE(tVec3f(3.f, 0.001f, 4.f).fHasZeroComponent(0.01f));
    EXPECT_TRUE(tVec4d(0.0, 0.0, std::nan(""), 0.0).fIsNan());
    // NaN fails both bound comparisons, so no epsilon makes it zero and it does not even equal
    // itself.
    EXPECT_FALSE(tVec3f(cNan, 0.f, 0.f).fIsZero(1.f));
    EXPECT_FALSE(tVec3f(cNan, 0.f, 0.f).fEqual(tVec3f(cNan, 0.f, 0.f), 1.f));
}

TEST(tVector, ComparisonToleranceIsTheSinglePrecisionConstant)
{
    const tVec3d base(1.0, 2.0, 3.0);
    EXPECT_TRUE(base == tVec3d(1.0, 2.0 + 0.5e-5, 3.0));
    EXPECT_FALSE(base == tVec3d(1.0, 2.0 + 2e-5, 3.0));
    // 1e-5 as a double exceeds the widened single-precision tolerance 9.999999747e-6.
    EXPECT_FALSE(tVec3d(0.0) == tVec3d(1e-5, 0.0, 0.0));
    EXPECT_TRUE(tVec3d(0.0) != tVec3d(1e-5, 0.0, 0.0));
    EXPECT_TRUE(tVec3i(1, 2, 3) == tVec3i(1, 2, 3));
    EXPECT_FALSE(tVec3i(1, 2, 3) == tVec3i(1, 2, 4));
    // The bound is inclusive: 1 >= 1.5 - 0.5 holds exactly.
    EXPECT_TRUE(tVec3f(1.f).fEqual(tVec3f(1.5f), 0.5f));
}

TEST(tVector, ArithmeticPerElementType)
{
    EXPECT_EQ(tVec3i(7, -7, 9) / 2, tVec3i(3, -3, 4)); // signed division truncates
    EXPECT_EQ(tVec2u(7u, 9u) / 2u, tVec2u(3u, 4u));    // unsigned division
    EXPECT_EQ(tVec3f(1.f, 2.f, 3.f).fDot(tVec3f(4.f, 5.f, 6.f)), 32.f);
    EXPECT_EQ(tVec3f(1.f, 0.f, 0.f).fCross(tVec3f(0.f, 1.f, 0.f)), tVec3f::cZAxis);
    EXPECT_EQ(tVec3d(1.0, 2.0, 3.0).fComponentProduct(tVec3d(2.0)), tVec3d(2.0, 4.0, 6.0));
    EXPECT_EQ(tVec3d(1.0, 2.0, 3.0) + 1.0, tVec3d(2.0, 3.0, 4.0));
    // The operators are non-template friends, so the scalar converts implicitly to the element
    // type.
    EXPECT_EQ(tVec3d(1.0, 2.0, 3.0) * 2, tVec3d(2.0, 4.0, 6.0)); // s32 and f32 scalars widen
    EXPECT_EQ(tVec3d(1.0, 2.0, 3.0) / 2.f, tVec3d(0.5, 1.0, 1.5));
    EXPECT_EQ(tVec4f(tVec3f(1.f, 2.f, 3.f), 4.f).w, 4.f);
    EXPECT_EQ(tVec4f(2.f, 4.f, 6.f, 2.f).fDivideByW(), tVec4f(1.f, 2.f, 3.f, 1.f));
    EXPECT_EQ(fLerp(tVec2f(0.f, 10.f), tVec2f(10.f, 20.f), 1.5f), tVec2f(15.f, 25.f)); // extrapolates
    EXPECT_EQ(tVec3f(1.f, 2.f, 3.f).fXZ(), tVec2f(1.f, 3.f));
    EXPECT_EQ(tVec3f(1.f, 2.f, 3.f).fYZ(), tVec2f(2.f, 3.f));
}

TEST(tVector, ClampLengthPerpendicularAndProjection)
{
    EXPECT_EQ(tVec3d(3.0, 4.0, 0.0).fClampLength(10.0), tVec3d(3.0, 4.0, 0.0));
    // The length is 5, so the scale is 2.5 / 5 = 0.5.
    EXPECT_EQ(tVec3d(3.0, 4.0, 0.0).fClampLength(2.5), tVec3d(1.5, 2.0, 0.0));
    EXPECT_EQ(tVec3d(3.0, 4.0, 0.0).fClampLength(1e-7), tVec3d(3.0, 4.0, 0.0));
    // Each component is multiplied before it is divided: 30 · 10 / 50 = 6. Computing 10 / 50 first
    // would truncate to 0.
    EXPECT_EQ(tVec3i(30, 40, 0).fClampLength(10), tVec3i(6, 8, 0));
    EXPECT_EQ(tVec3i(30, 40, 0).fClampLength(0), tVec3i(30, 40, 0));

    // x and y tie at 0 and the lower index wins, so the axis is X; the cross product (0, 5, 0)
    // divided by 5 gives Y.
    EXPECT_EQ(tVec3d(0.0, 0.0, 5.0).fPerpendicular(), tVec3d(0.0, 1.0, 0.0));
    const tVec3f p = tVec3f(1.f, 2.f, 3.f).fPerpendicular();
    EXPECT_NEAR(p.fDot(tVec3f(1.f, 2.f, 3.f)), 0.f, 1e-6f);
    EXPECT_NEAR(p.fLength(), 1.f, 1e-6f);

    const tVec3f b(1.f, 1.f, 0.f), a(2.f, 0.f, 0.f);
    EXPECT_EQ(b.fProjectionFactor(a), 0.5f);
    EXPECT_EQ(b.fProjectOnto(a), tVec3f(1.f, 0.f, 0.f));
    // The factor 2 / 4 = 0.5 is raised to 0.6, and 2 · 0.6 = 1.2.
    EXPECT_EQ(b.fProjectOntoClamped(a, 0.6f, 1.f), tVec3f(1.2f, 0.f, 0.f));
}

TEST(MathScalars, BinomialCeilAndClamp)
{
    struct tCase
    {
        u32 mN, mK, mResult;
    };
    // C(40, 20) is 137846528820, which does not fit in u32; the expected value is its low 32 bits,
    // 137846528820 - 32 · 2^32. A k above n gives 0, even at the largest u32.
    const tCase cases[] = {{5, 2, 10},           {5, 7, 0}, {0, 0, 0},
                           {40, 20, 407575348u}, {6, 0, 1}, {5, 0xFFFFFFFFu, 0}};
    for (const tCase& c : cases)
        EXPECT_EQ(fBinomial(c.mN, c.mK), c.mResult) << c.mN << " " << c.mK;

    EXPECT_EQ(fCeil(1.0001f), 2.f);
    EXPECT_EQ(fCeil(-1.5f), -1.f);
    EXPECT_EQ(fClamp(5.f, 10.f, 0.f), 10.f); // the lower bound wins when reversed
    EXPECT_EQ(fClamp(0.5f, 0.f, 1.f), 0.5f);
    // An input just above 1 is outside the domain of acos and would otherwise give NaN.
    EXPECT_EQ(fAcosClamped(1.0000001), 0.0);
    EXPECT_TRUE(fInBounds(1.0, 1.0, 2.0));
    EXPECT_EQ(fMax(1, 7, 3), 7);
    EXPECT_EQ(fLerp(2.0, 4.0, 0.25), 2.5);
    const tVec3d run[4] = {};
    // The second pointer is exclusive: elements 0, 1 and 2 are counted.
    EXPECT_EQ(fElementCount(&run[0], &run[3]), 3);
}
} // namespace
} // namespace Ekr::Math
