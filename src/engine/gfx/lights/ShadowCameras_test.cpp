#include "engine/gfx/lights/ShadowCameras.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Ekr
{
namespace
{
void fExpectNear(const Math::tVec3f& actual, const Math::tVec3f& expected, f32 tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// At the origin looking along +Z with a 90-degree square lens: the corner rays are (+-1, +-1, 1).
Gfx::tCamera fViewCamera()
{
    Gfx::tTripod tripod;
    tripod.mEye = Math::tVec3f(0, 0, 0);
    tripod.mLookAt = Math::tVec3f(0, 0, 1);
    tripod.mUp = Math::tVec3f(0, 1, 0);
    return Gfx::tCamera(Gfx::tLens::fPerspective(0.1f, 1000.0f, 1.0f, 3.14159265f * 0.5f), tripod);
}

TEST(ShadowCameras, LightMatrixAxes)
{
    struct tCase
    {
        Math::tVec3f mDirection;
        Math::tVec3f mX;
        Math::tVec3f mY;
        Math::tVec3f mZ;
    };
    // Z is the direction; X = up x Z with up (1, 0, 0) for vertical directions, else (0, 1, 0);
    // Y = Z x X. Worked by hand.
    const tCase cases[] = {
        {{0, 0, 0}, {0, 0, -1}, {1, 0, 0}, {0, -1, 0}}, {{0, -3, 0}, {0, 0, -1}, {1, 0, 0}, {0, -1, 0}},
        {{0, 2, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    };
    for (const tCase& c : cases)
    {
        const Math::tMat3f m = Gfx::fLightMatrixFromDirection(c.mDirection);
        fExpectNear(m.fXAxis(), c.mX);
        fExpectNear(m.fYAxis(), c.mY);
        fExpectNear(m.fZAxis(), c.mZ);
        EXPECT_EQ(m.fTranslation(), Math::tVec3f(0, 0, 0));
    }
    fExpectNear(Gfx::fShadowCameraUp(Math::tVec3f(0, -1, 0)), Math::tVec3f(1, 0, 0));
    const f32 tilt = 0.5f * 3.14159265f / 180.0f;
    fExpectNear(Gfx::fShadowCameraUp(Math::tVec3f(std::sin(tilt), -std::cos(tilt), 0)),
                Math::tVec3f(0, 1, 0));
}

TEST(ShadowCameras, PointCamerasLookDownThenUpWithAMirroredWindow)
{
    const Gfx::tCamera down = Gfx::fPointShadowCamera(Math::tVec3f(1, 2, 3), 0);
    const Gfx::tCamera up = Gfx::fPointShadowCamera(Math::tVec3f(1, 2, 3), 1);
    fExpectNear(down.fEye(), Math::tVec3f(1, 2, 3));
    fExpectNear(down.fCameraToWorld().fZAxis(), Math::tVec3f(0, -1, 0));
    fExpectNear(up.fCameraToWorld().fZAxis(), Math::tVec3f(0, 1, 0));
    EXPECT_EQ(down.fLens().mKind, Gfx::tLens::cOrthographic);
    EXPECT_EQ(down.fLens().mLeft, 1.0f);
    EXPECT_EQ(down.fLens().mRight, -1.0f);
    EXPECT_EQ(down.fLens().mFar, 1.0f);
}

TEST(ShadowCameras, CoarseCascadesFollowTheSlices)
{
    // Shining straight down, light space is x = -world z, y = world x, z = -world y. Slice i of
    // depths [a, b] spans light x [-b, -a], y and z [-b, b]: window (b - a + 0.5, 2b + 0.5), depth
    // 2b, eye at light (-(a + b) / 2, 0, -b), i.e. world (0, b, (a + b) / 2).
    const f32 sizes[4] = {50, 150, 200, 450};
    const f32 ends[4] = {50, 200, 400, 850};
    Gfx::tCamera cameras[4];
    Gfx::fSetDirectionalShadowCameras(fViewCamera(), Math::tVec3f(0, -1, 0), sizes, 4, cameras);
    f32 start = 0.0f;
    for (u32 i = 0; i < 4; ++i)
    {
        const f32 end = ends[i];
        const Gfx::tLens& lens = cameras[i].fLens();
        EXPECT_NEAR(lens.fWidth(), end - start + 0.5f, 1e-2f) << i;
        EXPECT_NEAR(lens.fHeight(), 2.0f * end + 0.5f, 1e-2f) << i;
        EXPECT_NEAR(lens.mFar, 2.0f * end, 1e-2f) << i;
        fExpectNear(cameras[i].fEye(), Math::tVec3f(0, end, (start + end) * 0.5f), 1e-2f);
        EXPECT_EQ(cameras[i].fTripod().mUp, Math::tVec3f(1, 0, 0)) << "straight down uses +X as up";
        start = end;
    }
    Gfx::fSetDirectionalShadowCameras(fViewCamera(), Math::tVec3f(0, -1, 1), sizes, 1, cameras);
    EXPECT_EQ(cameras[0].fTripod().mUp, Math::tVec3f(0, 1, 0));
}

TEST(ShadowCameras, FittedCascadeSnapsToWholeTexels)
{
    // Casters around the whole first slice: only the slice's corners count. In light space they
    // span x [-50, 0], y [-50, 50], z [-50, 50]; the slice's far diagonal is sqrt(2) * 100.
    const f32 sizes[2] = {50, 150};
    const Math::tAabbf boxes[2] = {
        Math::tAabbf(Math::tVec3f(-1000, -1000, -1000), Math::tVec3f(1000, 1000, 1000)),
        Math::tAabbf(Math::tVec3f(5000, 5000, 5000), Math::tVec3f(5001, 5001, 5001))};
    Gfx::tShadowCascadeFit fits[2];
    Gfx::fFitShadowCascades(fViewCamera(), Math::tVec3f(0, -1, 0), sizes, boxes, 2, 1024, fits);

    const f32 size = std::sqrt(20000.0f);
    const f32 texel = size / 1023.0f;
    EXPECT_NEAR(fits[0].mSize, size + texel, 1e-3f);
    const f32 cx = std::floor(-25.0f / texel + 0.5f) * texel;
    fExpectNear(fits[0].mCamera.fEye(), Math::tVec3f(0, 55, -cx), 1e-3f);
    EXPECT_NEAR(fits[0].mCamera.fLens().mFar, 105.0f, 1e-3f);
    const f32 w = std::ceil((50.0f + texel) / (2.0f * texel)) * 2.0f * texel;
    const f32 h = std::ceil((100.0f + texel) / (2.0f * texel)) * 2.0f * texel;
    EXPECT_NEAR(fits[0].mExtents.x, w, 1e-3f);
    EXPECT_NEAR(fits[0].mExtents.y, h, 1e-3f);
    // The centre is a whole number of texels along the light's x axis.
    const f32 texels = -fits[0].mCamera.fEye().z / texel;
    EXPECT_NEAR(texels, std::round(texels), 1e-2f);

    // Casters beside the slice leave only the origin: a camera over the light-space origin with
    // the smallest size.
    fExpectNear(fits[1].mCamera.fEye(), Math::tVec3f(0, 5, 0), 1e-3f);
    EXPECT_NEAR(fits[1].mSize, 1.0f + 1.0f / 1023.0f, 1e-5f);
}
} // namespace
} // namespace Ekr
