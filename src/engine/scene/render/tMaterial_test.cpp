#include "engine/scene/render/tMaterial.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Ekr::Gfx
{
namespace
{
using Math::tMat3f;
using Math::tVec3f;

void fExpectColumn(const tMat3f& m, u32 k, const tVec3f& expected)
{
    const tVec3f c = m.fColumn(k);
    EXPECT_NEAR(c.x, expected.x, 1e-5f) << "column " << k;
    EXPECT_NEAR(c.y, expected.y, 1e-5f) << "column " << k;
    EXPECT_NEAR(c.z, expected.z, 1e-5f) << "column " << k;
}

tMat3f fMatrix(const tVec3f& x, const tVec3f& y, const tVec3f& z, const tVec3f& p)
{
    tMat3f m = tMat3f::cIdentity;
    m.fSetColumn(0, x);
    m.fSetColumn(1, y);
    m.fSetColumn(2, z);
    m.fSetColumn(3, p);
    return m;
}

TEST(MaterialObjectMatrices, NormalMatrix)
{
    // A zero axis gives a zero column, no division by zero.
    const tMat3f scaled = fMatrix({2, 0, 0}, {0, 0, 0}, {0, 0, 4}, {1, 2, 3});
    const tMat3f normal = tMaterial::fNormalMatrix(scaled);
    fExpectColumn(normal, 0, {0.5f, 0, 0});
    fExpectColumn(normal, 1, {0, 0, 0});
    fExpectColumn(normal, 2, {0, 0, 0.25f});
    fExpectColumn(normal, 3, {1, 2, 3});

    // Rotation (90 degrees about z) times scale (2, 3, 4): N transposed times W is the identity.
    const tMat3f world = fMatrix({0, 2, 0}, {-3, 0, 0}, {0, 0, 4}, {0, 0, 0});
    const tMat3f n = tMaterial::fNormalMatrix(world);
    for (u32 i = 0; i < 3; ++i)
    {
        for (u32 j = 0; j < 3; ++j)
        {
            EXPECT_NEAR(n.fColumn(i).fDot(world.fColumn(j)), i == j ? 1.0f : 0.0f, 1e-6f) << i << j;
        }
    }
}

TEST(MaterialObjectMatrices, Billboards)
{
    const tMat3f world = fMatrix({2, 0, 0}, {0, 3, 0}, {0, 0, 4}, {5, 6, 7});
    const f32 h = std::sqrt(0.5f);
    // A camera turned 45 degrees about y: right (h, 0, -h), up (0, 1, 0), back (h, 0, h).
    const tMat3f camera = fMatrix({h, 0, -h}, {0, 1, 0}, {h, 0, h}, {0, 0, 0});

    const tMat3f same = tMaterial::fBillboardMatrix(0, world, camera);
    fExpectColumn(same, 0, {2, 0, 0});

    for (const u32 mode : {1u, 2u, 3u, 4u, 6u, 7u})
    {
        const tMat3f facing = tMaterial::fBillboardMatrix(mode, world, camera);
        fExpectColumn(facing, 0, tVec3f(h, 0, -h) * 2.0f);
        fExpectColumn(facing, 1, {0, 3, 0});
        fExpectColumn(facing, 2, tVec3f(h, 0, h) * 4.0f);
        fExpectColumn(facing, 3, {5, 6, 7});
    }

    // Upright: turns about its own up axis towards the camera; side = up x facing.
    const tMat3f tilted = fMatrix({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0});
    const tMat3f cameraAbove = fMatrix({1, 0, 0}, {0, h, -h}, {0, h, h}, {0, 0, 0});
    const tMat3f upright = tMaterial::fBillboardMatrix(5, tilted, cameraAbove);
    fExpectColumn(upright, 0, {1, 0, 0});
    fExpectColumn(upright, 1, {0, 1, 0});
    fExpectColumn(upright, 2, {0, 0, 1});

    // Looking straight down the up axis: the fixed facing axis.
    const tMat3f cameraAlongUp = fMatrix({1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {0, 0, 0});
    const tMat3f fallback = tMaterial::fBillboardMatrix(5, world, cameraAlongUp);
    fExpectColumn(fallback, 0, {2, 0, 0});
    fExpectColumn(fallback, 1, {0, 3, 0});
    fExpectColumn(fallback, 2, {0, 0, 4});
    fExpectColumn(fallback, 3, {5, 6, 7});
}
} // namespace
} // namespace Ekr::Gfx
