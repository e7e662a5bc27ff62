#include "engine/math/EulerAngles.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Ekr::Math
{
namespace
{
bool fIsRepeated(u32 order)
{
    return (order & 1u) != 0;
}
bool fIsOdd(u32 order)
{
    return (order & 2u) != 0;
}

TEST(EulerAngles, RoundTripForAllTwelveOrders)
{
    for (u32 order = 0; order < 12; ++order)
    {
        // Angles inside the ranges the conversion returns: the middle angle in (-π/2, π/2), or for
        // repeating orders in (0, π), negated for odd orders.
        const f32 second = fIsRepeated(order) ? (fIsOdd(order) ? -0.9f : 0.9f) : 0.3f;
        const tVec3f angles(0.4f, second, -0.5f);
        const tMat3f m = fMatrixFromEuler(angles, order);
        EXPECT_TRUE(m.fTranslation().fIsZero(0.f));
        EXPECT_NEAR(m.fDeterminant(), 1.f, 1e-6f);
        EXPECT_TRUE((m * m.fTranspose3x3()).fEqual(tMat3f::cIdentity, 1e-6f)) << order;

        EXPECT_TRUE(fEulerFromMatrix(m, order, 1e-4f).fEqual(angles, 1e-5f)) << order;
        EXPECT_TRUE(fEulerFromQuat(fQuatFromEuler(angles, order), order).fEqual(angles, 1e-5f)) << order;
    }
    const tVec3f zyx(0.1f, 0.2f, 0.3f);
    EXPECT_TRUE(fEulerFromMatrix(fMatrixFromEuler(zyx, 10), 10, 1e-4f).fEqual(zyx, 1e-6f));
}

TEST(EulerAngles, GimbalLockPutsTheRotationOnTheThirdAngle)
{
    for (u32 order = 0; order < 12; ++order)
    {
        // Non-repeating orders lock at ±π/2 in the middle, repeating ones at 0 and π.
        const f32 locks[2] = {fIsRepeated(order) ? 0.f : cPiOver2, fIsRepeated(order) ? cPi : -cPiOver2};
        for (f32 lock : locks)
        {
            const tMat3f m = fMatrixFromEuler(tVec3f(0.7f, lock, 0.2f), order);
            const tVec3f angles = fEulerFromMatrix(m, order, 1e-4f);
            EXPECT_EQ(angles.x, 0.f) << order << " " << lock;
            EXPECT_TRUE(fMatrixFromEuler(angles, order).fEqual(m, 1e-5f)) << order << " " << lock;
        }
    }
}

TEST(EulerAngles, OnlyTheLowFourBitsOfTheOrderAreRead)
{
    const tVec3f angles(0.3f, -0.2f, 1.1f);
    for (u32 order = 12; order < 16; ++order)
    {
        EXPECT_TRUE(fMatrixFromEuler(angles, order).fEqual(fMatrixFromEuler(angles, order - 12), 0.f));
        EXPECT_TRUE(
            fMatrixFromEuler(angles, order | 0xF0u).fEqual(fMatrixFromEuler(angles, order - 12), 0.f));
    }
}

TEST(EulerAngles, MatrixIsTheTransposeOfTheColumnVectorForm)
{
    // One angle about the first axis X: the stored matrix is the transpose of the rotation
    // [[1, 0, 0], [0, c, -s], [0, s, c]].
    const f32 a = 0.6f;
    const tMat3f m = fMatrixFromEuler(tVec3f(a, 0.f, 0.f), 0);
    const tMat3f expected(1.f, 0.f, 0.f, 0.f, 0.f, std::cos(a), std::sin(a), 0.f, 0.f, -std::sin(a),
                          std::cos(a), 0.f);
    EXPECT_TRUE(m.fEqual(expected, 1e-6f));
}
} // namespace
} // namespace Ekr::Math
