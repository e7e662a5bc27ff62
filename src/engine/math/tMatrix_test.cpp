#include "engine/math/tMatrix4.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Ekr::Math
{
namespace
{
// A rotation by `angle` about Z with a translation.
template <class t>
tMatrix3<t> fRotationZ(t angle, const tVector3<t>& translation)
{
    const t c = std::cos(angle), s = std::sin(angle);
    return tMatrix3<t>(c, -s, 0, translation.x, s, c, 0, translation.y, 0, 0, 1, translation.z);
}

// A right-handed orthonormal frame, checked on its columns.
template <class t>
void fExpectOrthonormal(const tMatrix3<t>& m, f32 tolerance)
{
    EXPECT_NEAR(m.fXAxis().fLength(), 1, tolerance);
    EXPECT_NEAR(m.fYAxis().fLength(), 1, tolerance);
    EXPECT_NEAR(m.fZAxis().fLength(), 1, tolerance);
    EXPECT_NEAR(m.fXAxis().fDot(m.fYAxis()), 0, tolerance);
    EXPECT_NEAR(m.fYAxis().fDot(m.fZAxis()), 0, tolerance);
    EXPECT_TRUE(m.fXAxis().fCross(m.fYAxis()).fEqual(m.fZAxis(), tolerance));
}

template <class t>
class tMatrixTest : public ::testing::Test
{
};
using tElementTypes = ::testing::Types<f32, f64>;
TYPED_TEST_SUITE(tMatrixTest, tElementTypes);

TYPED_TEST(tMatrixTest, ProductAppliesTheRightOperandFirst)
{
    using t = TypeParam;
    const tMatrix3<t> a = fRotationZ<t>(t(0.7), tVector3<t>(1, 2, 3));
    tMatrix3<t> b = fRotationZ<t>(t(-1.9), tVector3<t>(-4, 0, 8));
    b.fScaleLocal(tVector3<t>(2, 3, 0.5));
    const tVector3<t> p(0.3, -2, 5);
    EXPECT_TRUE((a * b).fXformPoint(p).fEqual(a.fXformPoint(b.fXformPoint(p)), 1e-5f));
    const tVector4<t> v = a * tVector4<t>(p, t(7));
    EXPECT_EQ(v.w, t(7)); // the fourth component passes through

    const tMatrix4<t> a4(a), b4(b);
    const tVector4<t> p4 = tMatrix4<t>(a * b) * tVector4<t>(p, t(1));
    EXPECT_TRUE((a4 * b4 * tVector4<t>(p, t(1))).fEqual(p4, 1e-5f));
    EXPECT_TRUE((a4 * b4).fEqual(tMatrix4<t>(a * b), 1e-6f));
}

TYPED_TEST(tMatrixTest, GeneralInverseUndoesTheMatrix)
{
    using t = TypeParam;
    tMatrix3<t> m = fRotationZ<t>(t(0.4), tVector3<t>(5, -1, 2));
    m.fScaleLocal(tVector3<t>(2, 0.5, 3));
    m.mRow0.z = t(0.25); // shear
    EXPECT_TRUE((m * m.fInverse()).fEqual(tMatrix3<t>::cIdentity, 1e-5f));
    EXPECT_TRUE((m.fInverse() * m).fEqual(tMatrix3<t>::cIdentity, 1e-5f));

    const tMatrix4<t> p(2, 0, 1, 0, 0, 3, 0, 1, 1, 0, -1, 2, 0.5, 0, 0, 1);
    EXPECT_TRUE((p * p.fInverse()).fEqual(tMatrix4<t>::cIdentity, 1e-5f));
    EXPECT_NEAR(p.fDeterminant(), t(-6), 1e-5);
    EXPECT_NEAR(p.fTranspose().fDeterminant(), t(-6), 1e-5);
}

TYPED_TEST(tMatrixTest, NearSingularInverseIsTheZeroMatrix)
{
    using t = TypeParam;
    // Determinant 5e-5 lies within the 1e-4 threshold.
    const tMatrix3<t> m(t(5e-5), 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3);
    const tMatrix3<t> inverse = m.fInverse();
    for (int r = 0; r < 3; ++r)
        EXPECT_TRUE(inverse[r].fIsZero(0.f)) << r; // translation included

    const tMatrix4<t> m4(m);
    const tMatrix4<t> inverse4 = m4.fInverse();
    EXPECT_TRUE(inverse4.fEqual(tMatrix4<t>(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1), 0.f));

    // Just above the threshold the inverse is computed.
    const tMatrix3<t> invertible(t(2e-4), 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0);
    EXPECT_NEAR(invertible.fInverse()(0, 0), t(5000), 0.01);
}

TYPED_TEST(tMatrixTest, RigidInverseAndTrace)
{
    using t = TypeParam;
    const tMatrix3<t> m = fRotationZ<t>(t(cPiOver2), tVector3<t>(1, 2, 3));
    EXPECT_TRUE(m.fInverseRigid().fXformPoint(tVector3<t>(1, 2, 3)).fIsZero(1e-6f));
    const tMatrix4<t> m4(m);
    EXPECT_TRUE(m4.fInverseRigid().mRow3.fEqual(tVector4<t>(0, 0, 0, 1), 0.f));
    EXPECT_TRUE((m4 * m4.fInverseRigid()).fEqual(tMatrix4<t>::cIdentity, 1e-6f));
    EXPECT_EQ(tMatrix3<t>::cIdentity.fTrace(), t(4));
    EXPECT_EQ(tMatrix4<t>::cIdentity.fTrace(), t(4));
    EXPECT_TRUE(m.fInverseXformVector(m.fXformVector(tVector3<t>(0.5, -3, 2)))
                    .fEqual(tVector3<t>(0.5, -3, 2), 1e-6f));
}

TYPED_TEST(tMatrixTest, OrientationFromOneAxisAndAHint)
{
    using t = TypeParam;
    using tSetter = void (tMatrix3<t>::*)(const tVector3<t>&, const tVector3<t>&) noexcept;
    struct tCase
    {
        tSetter mSet;
        int mGiven;  // column that receives the direction
        int mHinted; // column the hint stands for
    };
    const tCase cases[] = {
        {&tMatrix3<t>::fSetOrientation, 2, 1},   {&tMatrix3<t>::fSetOrientationZX, 2, 0},
        {&tMatrix3<t>::fSetOrientationXY, 0, 1}, {&tMatrix3<t>::fSetOrientationXZ, 0, 2},
        {&tMatrix3<t>::fSetOrientationYX, 1, 0}, {&tMatrix3<t>::fSetOrientationYZ, 1, 2},
    };
    const tVector3<t> direction = tVector3<t>(1, 2, -2) / t(3);
    const tVector3<t> hint(0.3, 0.9, 0.1);
    for (const tCase& c : cases)
    {
        tMatrix3<t> m = tMatrix3<t>::cIdentity;
        m.fSetTranslation(tVector3<t>(7, 8, 9));
        (m.*c.mSet)(direction, hint);
        fExpectOrthonormal(m, 1e-5f);
        EXPECT_TRUE(m.fColumn(c.mGiven).fEqual(direction, 0.f));
        // The hinted axis is the part of the hint perpendicular to the direction.
        tVector3<t> expected = hint - direction * direction.fDot(hint);
        expected.fNormalize();
        EXPECT_TRUE(m.fColumn(c.mHinted).fEqual(expected, 1e-5f)) << c.mGiven << c.mHinted;
        EXPECT_EQ(m.fTranslation(), tVector3<t>(7, 8, 9));
    }

    // A hint along the direction falls back to a fixed axis.
    tMatrix3<t> m = tMatrix3<t>::cIdentity;
    m.fSetOrientation(tVector3<t>::cYAxis, tVector3<t>::cYAxis);
    EXPECT_EQ(m.fXAxis(), tVector3<t>(1, 0, 0));
    EXPECT_EQ(m.fYAxis(), tVector3<t>(0, 0, -1));
    EXPECT_EQ(m.fZAxis(), tVector3<t>(0, 1, 0));
}

TYPED_TEST(tMatrixTest, OrthonormalizeRepairsDegenerateAxes)
{
    using t = TypeParam;
    // No axis left: the identity rotation, translation kept.
    tMatrix3<t> none(0);
    none.fSetTranslation(tVector3<t>(1, 2, 3));
    none.fOrthonormalize(0.001f);
    EXPECT_TRUE(none.fEqual(tMatrix3<t>(1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3), 0.f));

    // One axis lost: rebuilt from the cross product of the other two.
    tMatrix3<t> one(tVector3<t>(2, 3, 0));
    one.fOrthonormalize(0.001f);
    EXPECT_TRUE(one.fEqual(tMatrix3<t>::cIdentity, 0.f));

    // Two axes lost: rebuilt around the survivor, right-handed.
    for (int survivor = 0; survivor < 3; ++survivor)
    {
        tMatrix3<t> two(0);
        two.fSetColumn(survivor, tVector3<t>(0.5, -2, 1));
        two.fOrthonormalize(0.001f);
        fExpectOrthonormal(two, 1e-5f);
        EXPECT_TRUE(
            two.fColumn(survivor).fEqual(tVector3<t>(0.5, -2, 1) / tVector3<t>(0.5, -2, 1).fLength(), 1e-6f));
    }

    // A sheared, scaled frame only has its axes normalised.
    tMatrix3<t> scaled(tVector3<t>(2, 0, 0), tVector3<t>(0, 0, 3), tVector3<t>(0, -4, 0), tVector3<t>(0));
    scaled.fOrthonormalize(0.001f);
    EXPECT_TRUE(scaled.fZAxis().fEqual(tVector3<t>(0, -1, 0), 0.f));
    EXPECT_TRUE(tMatrix3<t>(tVector3<t>(2, 3, 4)).fScale().fEqual(tVector3<t>(2, 3, 4), 0.f));
}

TYPED_TEST(tMatrixTest, TurnTowardsIsRateLimited)
{
    using t = TypeParam;
    tMatrix3<t> m = tMatrix3<t>::cIdentity;
    EXPECT_FALSE(m.fTurnTowards(tVector3<t>::cZAxis, t(1), t(1)));
    EXPECT_TRUE(m.fEqual(tMatrix3<t>::cIdentity, 0.f));

    // Half the remaining angle: π/4 toward X, Y kept up.
    EXPECT_TRUE(m.fTurnTowards(tVector3<t>::cXAxis, t(1) / t(60), t(0.5)));
    EXPECT_TRUE(m.fZAxis().fEqual(tVector3<t>(std::sqrt(0.5), 0, std::sqrt(0.5)), 1e-5f));
    EXPECT_TRUE(m.fYAxis().fEqual(tVector3<t>::cYAxis, 1e-6f));
    fExpectOrthonormal(m, 1e-5f);

    // A rate × 60 × scale of at least 1 arrives in one call.
    const tVector3<t> target = tVector3<t>(-1, 0, -1) / tVector3<t>(-1, 0, -1).fLength();
    tMatrix3<t> fast = tMatrix3<t>::cIdentity;
    fast.fSetTranslation(tVector3<t>(4, 5, 6));
    EXPECT_TRUE(fast.fTurnTowards(target, t(1), t(1)));
    EXPECT_TRUE(fast.fZAxis().fEqual(target, 1e-5f));
    EXPECT_EQ(fast.fTranslation(), tVector3<t>(4, 5, 6));

    // Steps of at most 0.001 radians are not taken.
    tMatrix3<t> slow = tMatrix3<t>::cIdentity;
    EXPECT_FALSE(slow.fTurnTowards(tVector3<t>::cXAxis, t(1e-6), t(0.5)));
}

TEST(tMatrix, ElementAccessAndEditing)
{
    tMat3f m(0.f, 1.f, 2.f, 3.f, 4.f, 5.f, 6.f, 7.f, 8.f, 9.f, 10.f, 11.f);
    EXPECT_EQ(m(1, 7), 4.f); // a column outside 0 to 3 reads column 0
    EXPECT_EQ(m(2, 3), 11.f);
    EXPECT_EQ(m.fColumn(1), tVec3f(1.f, 5.f, 9.f));
    EXPECT_EQ(m.fTranslation(), tVec3f(3.f, 7.f, 11.f));
    EXPECT_EQ(m.fTranspose3x3().fTranslation(), tVec3f(3.f, 7.f, 11.f));
    EXPECT_EQ(m.fTranspose3x3()(0, 1), 4.f);
    EXPECT_EQ(m.fDeterminant(), 0.f);

    tMat3f s = tMat3f::cIdentity;
    s.fScaleDiagonal(tVec3f(2.f, 3.f, 4.f));
    s.fTranslateLocal(tVec3f(1.f, 1.f, 1.f));
    EXPECT_EQ(s.fTranslation(), tVec3f(2.f, 3.f, 4.f));
    s.fTranslateGlobal(tVec3f(1.f, 1.f, 1.f));
    EXPECT_EQ(s.fTranslation(), tVec3f(3.f, 4.f, 5.f));
    s.fSetDiagonal(tVec3f(1.f));
    EXPECT_TRUE(s.fScale().fEqual(tVec3f(1.f), 0.f));
    s.mRow0.y = 2.f;
    s.fNormalizeBasis();
    EXPECT_FLOAT_EQ(s.fYAxis().fLength(), 1.f);

    tMat4f filled;
    filled.fFill(0);
    EXPECT_TRUE(filled.fEqual(
        tMat4f(0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f), 0.f));
    EXPECT_EQ(tMat4f(3.f).mRow3.w, 1.f);
    filled.mRow2.z = std::nanf("");
    EXPECT_TRUE(filled.fIsNan());
}
} // namespace
} // namespace Ekr::Math
