/*
 * Checks quaternion conversions, algebra and interpolation, then the axis-angle and tPRSXform code
 * built on them. The typed tests run once in single and once in double precision, and the plain
 * ones fix their element types. Inputs mostly come from fAxisAngle, and results are compared by
 * component or, where the sign of the quaternion does not matter, through fSameRotation. No state
 * is shared between tests.
 */
#include "engine/math/tPRSXform.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Ekr::Math
{
namespace
{
// Holds no data; the template parameter carries the element type, which each typed test reads back
// as TypeParam.
template <class t>
class tQuaternionTest : public ::testing::Test
{
};
using tElementTypes = ::testing::Types<f32, f64>;
TYPED_TEST_SUITE(tQuaternionTest, tElementTypes);

// Both arguments deduce t, so the axis and the angle must have the same element type. The axis
// must be of unit length for the result to be a unit quaternion.
template <class t>
tQuaternion<t> fAxisAngle(const tVector3<t>& axis, t angle)
{
    tQuaternion<t> q;
    q.fFromAxisAngle(axis, angle);
    return q;
}

// Both inputs must be unit quaternions: the dot product is then the cosine of half the angle
// between them, and its absolute value makes q and -q equal. The tolerance applies to that cosine,
// so 1e-6 still accepts rotations about 0.0028 radians apart.
template <class t>
bool fSameRotation(const tQuaternion<t>& a, const tQuaternion<t>& b, f64 tolerance)
{
    return std::abs(std::abs(static_cast<f64>(a.fDot(b))) - 1.0) <= tolerance;
}

TYPED_TEST(tQuaternionTest, FromMatrixTakesEveryBranch)
{
    using t = TypeParam;
    struct tCase
    {
        tMatrix3<t> mMatrix;
        tQuaternion<t> mExpected;
    };
    const t h = std::sqrt(t(0.5));
    // The expected values fix the sign as well, since they are compared directly. For the half
    // turn about X the diagonal (1, -1, -1) has trace -1, so s = sqrt(1 + 1 + 1 + 1) = 2 and x =
    // 1, while the zero off-diagonal elements make the rest 0.
    const tCase cases[] = {
        {tMatrix3<t>::cIdentity, {0, 0, 0, 1}},                           // trace branch
        {tMatrix3<t>(tVector3<t>(1, -1, -1)), {1, 0, 0, 0}},              // 180° about X: branch 0
        {tMatrix3<t>(tVector3<t>(-1, 1, -1)), {0, 1, 0, 0}},              // 180° about Y: branch 1
        {tMatrix3<t>(tVector3<t>(-1, -1, 1)), {0, 0, 1, 0}},              // 180° about Z: branch 2
        {tMatrix3<t>(0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0), {0, 0, h, h}}, // 90° about Z: trace 1
        // m00 = m11 > m22 with a negative trace: the tie keeps branch 0 (180° about (1, 1, 0)).
        {tMatrix3<t>(0, 1, 0, 0, 1, 0, 0, 0, 0, 0, -1, 0), {h, h, 0, 0}},
    };
    for (const tCase& c : cases)
    {
        tQuaternion<t> q(c.mMatrix);
        EXPECT_TRUE(q == c.mExpected) << q.x << " " << q.y << " " << q.z << " " << q.w;
        // And back.
        tMatrix3<t> m = tMatrix3<t>::cIdentity;
        // Just x, y and z of each row are written, so m starts as the identity to have everything
        // else defined.
        q.fToMatrix(m);
        EXPECT_TRUE(m.fEqual(c.mMatrix, 1e-6f));
    }
}

TYPED_TEST(tQuaternionTest, MatrixRoundTripGivesTheSameRotation)
{
    using t = TypeParam;
    const tVector3<t> axes[] = {{1, 2, 3}, {-1, 0, 0.2}, {0, -1, 0}, {0.3, -0.9, -0.1}};
    // The angle 3.14159 leaves w close to zero. At 4.5 and 6.2 the half angle is past 90°, so w is
    // negative in q, while the trace branch returns a positive w; that is why -q is accepted
    // below.
    const t angles[] = {0.1, 1.5, 3.0, 3.14159, 4.5, 6.2};
    for (const tVector3<t>& axis : axes)
        for (t angle : angles)
        {
            // Normalised on a copy, because the array elements are const.
            const tQuaternion<t> q = fAxisAngle(tVector3<t>(axis).fNormalize(), angle);
            tMatrix3<t> m(t(0));
            q.fToMatrix(m);
            const tQuaternion<t> back(m);
            EXPECT_TRUE(back == q || back == -q) << angle;
            const tVector3<t> v(0.5, -2, 1);
            // The round trip alone would also pass if both conversions used the transposed matrix;
            // comparing with fRotate fixes the direction of the turn.
            EXPECT_TRUE(m.fXformVector(v).fEqual(q.fRotate(v), 1e-5f));
        }
}

TYPED_TEST(tQuaternionTest, RotateInverseAndNormalize)
{
    using t = TypeParam;
    const tQuaternion<t> z90 = fAxisAngle(tVector3<t>::cZAxis, t(cPiOver2));
    EXPECT_TRUE(z90.fRotate(tVector3<t>::cXAxis).fEqual(tVector3<t>::cYAxis, 1e-6f));
    // A non-unit quaternion also scales by its squared length.
    EXPECT_TRUE((z90 * t(2)).fRotate(tVector3<t>::cXAxis).fEqual(tVector3<t>(0, 4, 0), 1e-5f));

    // The conjugate (0, 0, 0, 2) over the squared length 4.
    EXPECT_TRUE(tQuaternion<t>(0, 0, 0, 2).fInverse() == tQuaternion<t>(0, 0, 0, 0.5));
    EXPECT_TRUE(z90.fConjugate().fRotate(tVector3<t>::cYAxis).fEqual(tVector3<t>::cXAxis, 1e-6f));

    // A length of 1e-7 is under the near-zero limit, so the first call changes nothing and the
    // second takes the fallback. w is compared on its own because the quaternion == would not tell
    // 1e-7 from 0.
    tQuaternion<t> tiny(0, 0, 0, t(1e-7));
    tiny.fNormalizeSafe();
    EXPECT_EQ(tiny.w, t(1e-7));
    tiny.fNormalizeSafe(tQuaternion<t>::cIdentity);
    EXPECT_EQ(tiny.w, t(1));
    // The squares add up to 1 + 4 + 4 + 16 = 25, so the length is exact in both precisions.
    tQuaternion<t> q(1, 2, 2, 4);
    EXPECT_EQ(q.fLength(), t(5));
    EXPECT_EQ(q.fNormalize().w, t(0.8));
    EXPECT_TRUE(z90.fIsOppositeHemisphere(-z90));
    EXPECT_FALSE(z90.fIsOppositeHemisphere(z90));
}

TEST(tQuaternion, LengthUsesTheElementPrecision)
{
    // Unlike vector lengths, a double quaternion takes a double-precision root.
    const tQuatd q(0.1, 0.0, 0.0, 0.0);
    EXPECT_EQ(q.fLength(), 0.1);
    // A root rounded to single precision gives about 0.1000000015 instead.
    EXPECT_NE(tVec3d(0.1, 0.0, 0.0).fLength(), 0.1);
}

TYPED_TEST(tQuaternionTest, SlerpTakesTheShorterArc)
{
    using t = TypeParam;
    // The turns are 1.6 radians apart, so the 4D angle is 0.8 and its cosine 0.697, which selects
    // the spherical branch.
    const tQuaternion<t> a = fAxisAngle(tVector3<t>::cZAxis, t(0.3));
    const tQuaternion<t> b = fAxisAngle(tVector3<t>::cZAxis, t(1.9));
    for (t fraction : {t(0), t(0.25), t(0.5), t(1)})
    {
        // The angle grows evenly with the fraction: 0.25 gives 0.3 + 0.4 = 0.7.
        const tQuaternion<t> expected = fAxisAngle(tVector3<t>::cZAxis, t(0.3) + t(1.6) * fraction);
        EXPECT_TRUE(tQuaternion<t>::fSlerp(a, b, fraction) == expected) << fraction;
        // The same rotation written with the other sign is blended the same way.
        EXPECT_TRUE(tQuaternion<t>::fSlerp(a, -b, fraction) == expected) << fraction;
        // Between q and −q every fraction gives q.
        EXPECT_TRUE(tQuaternion<t>::fSlerp(a, -a, fraction) == a);
    }

    // Rotations closer than about 16 degrees are blended linearly and renormalised.
    const tQuaternion<t> near = fAxisAngle(tVector3<t>::cZAxis, t(0.4));
    // Only 0.1 radians separate the two, so the cosine is cos(0.05) = 0.9987 and the linear branch
    // runs.
    const tQuaternion<t> mid = tQuaternion<t>::fSlerp(a, near, t(0.5));
    EXPECT_TRUE(mid == (a + near) / (a + near).fLength());
    EXPECT_NEAR(static_cast<f64>(mid.fLength()), 1.0, 1e-6);

    const tQuaternion<t> lerped = fLerp(tQuaternion<t>(0, 0, 0, 1), tQuaternion<t>(0, 0, 1, 0), t(0.5));
    EXPECT_TRUE(lerped == tQuaternion<t>(0, 0, 0.5, 0.5)); // not renormalised
    // The ends are q and -q and fNLerp does not flip either, so the halfway sum is zero and the
    // fallback b comes back.
    EXPECT_TRUE(tQuaternion<t>::fNLerp(tQuaternion<t>(0, 0, 0, 1), tQuaternion<t>(0, 0, 0, -1), t(0.5), b) ==
                b);
    // At the midpoint both ends weigh the same, so the normalised chord lands on the middle angle,
    // (0.3 + 1.9) / 2 = 1.1.
    EXPECT_TRUE(fSameRotation(tQuaternion<t>::fNLerp(a, b, t(0.5), a),
                              fAxisAngle(tVector3<t>::cZAxis, t(1.1)), 1e-6));
}

TEST(tQuaternion, SinglePrecisionSlerpMatchesTheDoubleInstanceClosely)
{
    // Its trigonometry runs in double precision, so only the final roundings differ.
    const tQuatf a(0.1f, 0.7f, -0.1f, 0.7f), b(-0.5f, 0.1f, 0.6f, 0.6f);
    // Widened from the rounded floats rather than written as double literals, so that both
    // instances start from identical values.
    const tQuatd ad(a.x, a.y, a.z, a.w), bd(b.x, b.y, b.z, b.w);
    for (f32 fraction : {0.1f, 0.5f, 0.9f})
    {
        const tQuatf s = tQuatf::fSlerp(a, b, fraction);
        const tQuatd sd = tQuatd::fSlerp(ad, bd, fraction);
        EXPECT_NEAR(s.x, sd.x, 1e-6);
        EXPECT_NEAR(s.y, sd.y, 1e-6);
        EXPECT_NEAR(s.z, sd.z, 1e-6);
        EXPECT_NEAR(s.w, sd.w, 1e-6);
    }
}

TYPED_TEST(tQuaternionTest, EulerAndAxisAngleConversions)
{
    using t = TypeParam;
    tQuaternion<t> q;
    // A half angle of 90° about Z leaves sz = 1 and cz near 0, so z alone remains.
    q.fFromEuler(0, 0, t(3.14159265358979));
    EXPECT_TRUE(q == tQuaternion<t>(0, 0, 1, 0));
    q.fFromEuler(t(0.5), 0, 0);
    EXPECT_TRUE(q == fAxisAngle(tVector3<t>::cXAxis, t(0.5)));

    // The vector part is zero and stays so, and atan2(0, 1) gives the zero angle.
    const tAxisAngle<t> none = tQuaternion<t>::cIdentity.fToAxisAngle();
    EXPECT_EQ(none.mAngle, t(0));
    EXPECT_TRUE(none.mAxis.fIsZero(0.f));

    // The length is positive, so the sign stays in the axis: the result is 2.5 about -Y, not -2.5
    // about Y.
    const tAxisAngle<t> turn = fAxisAngle(tVector3<t>(0, -1, 0), t(2.5)).fToAxisAngle();
    EXPECT_NEAR(static_cast<f64>(turn.mAngle), 2.5, 1e-6);
    EXPECT_TRUE(turn.mAxis.fEqual(tVector3<t>(0, -1, 0), 1e-6f));
    EXPECT_TRUE(tQuaternion<t>(turn) == fAxisAngle(tVector3<t>(0, -1, 0), t(2.5)));
}

TYPED_TEST(tQuaternionTest, RotationBetweenTwoDirections)
{
    using t = TypeParam;
    // Opposite directions without a fallback: y is the first smallest component of from.
    const tAxisAngle<t> flip(tVector3<t>::cXAxis, -tVector3<t>::cXAxis);
    // Every axis perpendicular to X turns it into -X, so the test pins down which one is chosen.
    EXPECT_NEAR(static_cast<f64>(flip.mAngle), 3.14159265358979, 1e-6);
    EXPECT_EQ(flip.mAxis, tVector3<t>::cZAxis);

    // No turn is needed and the directions define no axis, so the third argument is expected back
    // as the axis.
    const tAxisAngle<t> same(tVector3<t>::cYAxis, tVector3<t>::cYAxis, tVector3<t>::cXAxis);
    EXPECT_EQ(same.mAngle, t(0));
    EXPECT_EQ(same.mAxis, tVector3<t>::cXAxis);

    const tVector3<t> from = tVector3<t>(1, 2, 2) / t(3);
    const tVector3<t> to = tVector3<t>(-2, 1, 0.5) / tVector3<t>(-2, 1, 0.5).fLength();
    const tAxisAngle<t> turn(from, to);
    // Checks the whole path: directions to axis and angle, then to a quaternion, then applied to a
    // vector.
    EXPECT_TRUE(tQuaternion<t>(turn).fRotate(from).fEqual(to, 1e-5f));
}

TEST(tPRSXform, ScalesThenRotatesThenTranslates)
{
    tPRSXformf xform;
    xform.mPosition = tVec3f(0.f, 0.f, 5.f);
    xform.mRotation = fAxisAngle(tVec3f::cZAxis, cPiOver2);
    xform.mScale = tVec3f(2.f, 1.f, 1.f);
    const tMat3f m(xform);
    // The uneven scale reveals the order: (1, 0, 0) becomes (2, 0, 0), then (0, 2, 0), then (0, 2,
    // 5). Rotating before scaling would give (0, 1, 5).
    EXPECT_TRUE(m.fXformPoint(tVec3f(1.f, 0.f, 0.f)).fEqual(tVec3f(0.f, 2.f, 5.f), 1e-6f));
    EXPECT_TRUE(tMat3f(xform.mRotation, xform.mPosition)
                    .fXformPoint(tVec3f::cXAxis)
                    .fEqual(tVec3f(0.f, 1.f, 5.f), 1e-6f));
}
TYPED_TEST(tQuaternionTest, HamiltonProductAppliesTheRightFactorFirst)
{
    using t = TypeParam;
    EXPECT_TRUE(tQuaternion<t>(1, 0, 0, 0) * tQuaternion<t>(0, 1, 0, 0) ==
                tQuaternion<t>(0, 0, 1, 0)); // i j = k
    EXPECT_TRUE(tQuaternion<t>(0, 1, 0, 0) * tQuaternion<t>(1, 0, 0, 0) == tQuaternion<t>(0, 0, -1, 0));
    // A quarter turn about Z takes X to Y, then a quarter turn about X takes Y to Z.
    const tQuaternion<t> aboutZ = fAxisAngle(tVector3<t>::cZAxis, t(1.57079632679));
    const tQuaternion<t> aboutX = fAxisAngle(tVector3<t>::cXAxis, t(1.57079632679));
    // In the opposite order X would stay on its own axis during the first turn and end at Y.
    EXPECT_TRUE((aboutX * aboutZ).fRotate(tVector3<t>::cXAxis).fEqual(tVector3<t>::cZAxis, 1e-6f));
    EXPECT_TRUE((aboutZ * tQuaternion<t>::cIdentity) == aboutZ);
}

TEST(tPRSXform, BlendsScalesAndMakesRelative)
{
    const tQuatf quarterZ = fAxisAngle(tVec3f::cZAxis, cPiOver2);
    const tQuatf halfZ = fAxisAngle(tVec3f::cZAxis, cPi);
    tPRSXformf a = tPRSXformf::cIdentity;
    tPRSXformf b = tPRSXformf::cIdentity;
    b.mPosition = tVec3f(2.f, 0.f, 0.f);
    // A turn of 120° has a half angle of 60° and a cosine of 0.5 with the identity, so the
    // spherical branch runs and halfway is 60°.
    b.mRotation = fAxisAngle(tVec3f::cZAxis, 2.f * cPi / 3.f);
    b.mScale = tVec3f(4.f, 4.f, 9.f);
    const tPRSXformf slerped = tPRSXformf::fBlendSlerp(a, b, 0.5f);
    EXPECT_EQ(slerped.mPosition, tVec3f(1.f, 0.f, 0.f));
    EXPECT_TRUE(fSameRotation(slerped.mRotation, fAxisAngle(tVec3f::cZAxis, cPi / 3.f), 1e-6));
    // Scales blend geometrically: halfway from 1 to 4 is 2 and from 1 to 9 is 3, where an average
    // would give 2.5 and 5.
    EXPECT_TRUE(slerped.mScale.fEqual(tVec3f(2.f, 2.f, 3.f), 1e-6f));

    // Linear: the far rotation is taken in the near hemisphere and not renormalised.
    b.mRotation = -quarterZ;
    const tPRSXformf linear = tPRSXformf::fBlendLinear(a, b, 0.5f);
    const f32 s = std::sqrt(0.5f);
    // With s = 0.7071, -quarterZ is (0, 0, -s, -s) and its dot product with the identity is
    // negative, so it is flipped to (0, 0, s, s) before averaging with (0, 0, 0, 1). The length
    // stays at about 0.92.
    EXPECT_TRUE(linear.mRotation == tQuatf(0.f, 0.f, s / 2.f, (1.f + s) / 2.f));
    EXPECT_TRUE(linear.mScale.fEqual(tVec3f(2.f, 2.f, 3.f), 1e-6f));

    tPRSXformf base = tPRSXformf::cIdentity;
    base.mPosition = tVec3f(1.f, 2.f, 3.f);
    base.mRotation = quarterZ;
    base.mScale = tVec3f(2.f, 2.f, 2.f);
    tPRSXformf x = base;
    x.mPosition = tVec3f(2.f, 2.f, 3.f);
    x.mRotation = halfZ;
    x.mScale = tVec3f(4.f, 1.f, 2.f);
    const tPRSXformf change = tPRSXformf::fMakeRelative(base, x);
    // The position is a plain difference, neither turned nor scaled by the base, although the base
    // has both a rotation and a scale.
    EXPECT_EQ(change.mPosition, tVec3f(1.f, 0.f, 0.f));
    EXPECT_TRUE(fSameRotation(change.mRotation, quarterZ, 1e-6));
    // Component ratios: 4 / 2, 1 / 2 and 2 / 2.
    EXPECT_EQ(change.mScale, tVec3f(2.f, 0.5f, 1.f));

    x.mPosition = tVec3f(2.f, 4.f, 6.f);
    x.mScale = tVec3f(4.f, 9.f, 16.f);
    const tPRSXformf half = x.fScaledBy(0.5f);
    EXPECT_EQ(half.mPosition, tVec3f(1.f, 2.f, 3.f));
    // The factor multiplies the position but acts as an exponent on the scale, so 0.5 takes square
    // roots; the rotation is left as it was.
    EXPECT_TRUE(half.mScale.fEqual(tVec3f(2.f, 3.f, 4.f), 1e-6f));
    EXPECT_TRUE(half.mRotation == halfZ);
}
} // namespace
} // namespace Ekr::Math
