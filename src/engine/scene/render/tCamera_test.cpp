#include "engine/scene/render/tCamera.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Ekr::Gfx
{
namespace
{
// The camera's axes are the rows of its world-to-camera matrix.
Math::tVec3f fAxis(const tCamera& camera, u32 row)
{
    const Math::tMat3f& m = camera.fWorldToCamera();
    const Math::tVec4f& r = row == 0 ? m.mRow0 : row == 1 ? m.mRow1 : m.mRow2;
    return Math::tVec3f(r.x, r.y, r.z);
}

TEST(Camera, TripodFallbacks)
{
    tTripod tripod;
    tripod.mEye = Math::tVec3f(3, 4, 5);
    tripod.mLookAt = tripod.mEye;
    tCamera camera;
    camera.fSetTripod(tripod);
    EXPECT_EQ(fAxis(camera, 2), Math::tVec3f(0, 0, 1)) << "looking at its eye, it faces +Z";

    tripod.mLookAt = Math::tVec3f(3, 10, 5);
    tripod.mUp = Math::tVec3f(0, 2, 0);
    camera.fSetTripod(tripod);
    EXPECT_EQ(fAxis(camera, 0), Math::tVec3f(1, 0, 0)) << "an up along the view gives the X axis";

    camera.fSetUp(Math::tVec3f(0, 0, 0));
    EXPECT_EQ(camera.fTripod().mUp, Math::tVec3f(0, 1, 0));
    camera.fSetUp(Math::tVec3f(0, 0, -4));
    EXPECT_EQ(camera.fTripod().mUp, Math::tVec3f(0, 0, -1));
}

TEST(Camera, WorldToScreen)
{
    tLens lens;
    lens.mNear = 1.0f;
    lens.mFar = 100.0f;
    lens.mLeft = -100.0f;
    lens.mRight = 100.0f;
    lens.mBottom = -100.0f;
    lens.mTop = 100.0f;
    const tCamera camera(lens, tTripod());
    // On the camera's plane (w = 0): nothing.
    EXPECT_EQ(camera.fWorldToScreen(Math::tVec3f(5, 5, 0)), Math::tVec3f(0, 0, 0));
    // Straight ahead: the centre; at the far distance depth 1.
    const Math::tVec3f centre = camera.fWorldToScreen(Math::tVec3f(0, 0, 100));
    EXPECT_NEAR(centre.x, 0.5f, 1e-6f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-6f);
    EXPECT_NEAR(centre.z, 1.0f, 1e-5f);
    // The top right corner of the far extents: the camera's X axis (up x forward) runs to the
    // screen's left.
    const Math::tVec3f corner = camera.fWorldToScreen(Math::tVec3f(-100, 100, 100));
    EXPECT_NEAR(corner.x, 1.0f, 1e-5f);
    EXPECT_NEAR(corner.y, 0.0f, 1e-5f);
}

TEST(Camera, FromMatricesKeepsLookAtAndUp)
{
    tTripod tripod;
    tripod.mLookAt = Math::tVec3f(0, 0, 7);
    tripod.mUp = Math::tVec3f(0, 1, 0);
    tCamera camera(tLens(), tripod);
    Math::tMat3f view = Math::tMat3f::cIdentity;
    view.mRow0.w = -2.0f;
    view.mRow2.w = -3.0f;
    camera.fSetFromMatrices(view, Math::tMat4f(1.0f));
    EXPECT_EQ(camera.fEye(), Math::tVec3f(2, 0, 3));
    EXPECT_EQ(camera.fTripod().mLookAt, Math::tVec3f(0, 0, 7));
    EXPECT_EQ(camera.fTripod().mUp, Math::tVec3f(0, 1, 0));
    EXPECT_EQ(camera.fWorldToProjection().mRow0.w, -2.0f);
}

::testing::AssertionResult fNear(const Math::tVec3f& value, const Math::tVec3f& expected)
{
    if ((value - expected).fLength() <= 1e-4f)
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << value.x << ", " << value.y << ", " << value.z << ") is not (" << expected.x << ", "
           << expected.y << ", " << expected.z << ")";
}

TEST(Camera, FrustumCornersAndLensMeasures)
{
    tLens lens;
    lens.mNear = 1.0f;
    lens.mFar = 10.0f;
    lens.mLeft = -4.0f;
    lens.mRight = 4.0f;
    lens.mBottom = -2.0f;
    lens.mTop = 2.0f;
    EXPECT_EQ(lens.fWidth(), 8.0f);
    EXPECT_EQ(lens.fHeight(), 4.0f);
    EXPECT_EQ(lens.fAspect(), 2.0f);
    // Half the diagonal of the 0.8 x 0.4 near rectangle.
    EXPECT_NEAR(lens.fNearRadius(), 0.4472136f, 1e-6f);

    // Eye at (1, 0, 0) looking along +Z: X, Y and Z are the world's axes.
    tTripod tripod;
    tripod.mEye = Math::tVec3f(1, 0, 0);
    tripod.mLookAt = Math::tVec3f(1, 0, 5);
    const tCamera camera(lens, tripod);
    Math::tVec3f corners[8];
    lens.fCorners(camera.fCameraToWorld(), corners);
    const Math::tVec3f expected[8] = {{-3, 2, 10},     {5, 2, 10},      {-3, -2, 10},     {5, -2, 10},
                                      {0.6f, 0.2f, 1}, {1.4f, 0.2f, 1}, {0.6f, -0.2f, 1}, {1.4f, -0.2f, 1}};
    for (u32 i = 0; i < 8; ++i)
    {
        EXPECT_TRUE(fNear(corners[i], expected[i])) << i;
    }
    const Math::tAabbf box = camera.fWorldFrustumBox();
    EXPECT_TRUE(fNear(box.mMin, Math::tVec3f(-3, -2, 1)));
    EXPECT_TRUE(fNear(box.mMax, Math::tVec3f(5, 2, 10)));
}

TEST(Camera, TripodMatricesAndFramingABox)
{
    struct tCase
    {
        Math::tVec3f mEye, mLookAt, mUp, mX, mZ;
    };
    const tCase cases[] = {
        {{1, 2, 3}, {1, 2, 8}, {0, 3, 0}, {1, 0, 0}, {0, 0, 1}},
        {{1, 2, 3}, {1, 2, 3}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, // looking at its eye
        {{0, 0, 0}, {0, 5, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}}, // up along the view
        {{0, 0, 0}, {4, 0, 0}, {0, 1, 0}, {0, 0, -1}, {1, 0, 0}},
    };
    for (const tCase& c : cases)
    {
        const tTripod tripod{c.mEye, c.mLookAt, c.mUp};
        const Math::tMat3f m = tripod.fCameraToWorld();
        EXPECT_TRUE(fNear(m.fXAxis(), c.mX));
        EXPECT_TRUE(fNear(m.fZAxis(), c.mZ));
        EXPECT_TRUE(fNear(m.fTranslation(), c.mEye));
        const tTripod back = tTripod::fFromMatrix(m);
        EXPECT_TRUE(fNear(back.mEye, c.mEye));
        EXPECT_TRUE(fNear(back.mLookAt, c.mEye + c.mZ));
    }

    // Seen from -Z: the corner nearest the eye is (2, 4, 0), 3 in front of the centre along the
    // view; the largest side is 6, so the eye stands 9 from the centre.
    tTripod tripod;
    tripod.mEye = Math::tVec3f(0, 0, -10);
    tripod.mLookAt = Math::tVec3f(0, 0, 0);
    tripod.fFrameBox(Math::tAabbf(Math::tVec3f(0, 0, 0), Math::tVec3f(2, 4, 6)));
    EXPECT_TRUE(fNear(tripod.mLookAt, Math::tVec3f(1, 2, 3)));
    EXPECT_TRUE(fNear(tripod.mEye, Math::tVec3f(1, 2, -6)));
    EXPECT_TRUE(fNear(tripod.mUp, Math::tVec3f(0, 1, 0)));
}

TEST(Camera, TripodBlendsHalfway)
{
    // A looks 10 along +Z from the origin, B 20 along +Y from (10, 0, 0) with X up.
    const tTripod a{{0, 0, 0}, {0, 0, 10}, {0, 1, 0}};
    const tTripod b{{10, 0, 0}, {10, 20, 0}, {1, 0, 0}};
    // Halfway: the directions give (0, 1, 1) / sqrt 2, the distance 15, the up (1, 1, 0) / sqrt 2.
    const f32 r = 15.0f / std::sqrt(2.0f);
    const Math::tVec3f up(1.0f / std::sqrt(2.0f), 1.0f / std::sqrt(2.0f), 0.0f);
    const tTripod eye = tTripod::fBlendAroundEye(a, b, 0.5f);
    EXPECT_TRUE(fNear(eye.mEye, Math::tVec3f(5, 0, 0)));
    EXPECT_TRUE(fNear(eye.mLookAt, Math::tVec3f(5, r, r)));
    EXPECT_TRUE(fNear(eye.mUp, up));
    const tTripod lookAt = tTripod::fBlendAroundLookAt(a, b, 0.5f);
    EXPECT_TRUE(fNear(lookAt.mLookAt, Math::tVec3f(5, 10, 5)));
    EXPECT_TRUE(fNear(lookAt.mEye, Math::tVec3f(5, 10 - r, 5 - r)));
    EXPECT_TRUE(fNear(lookAt.mUp, up));
    const tTripod linear = tTripod::fBlendLinear(a, b, 0.5f);
    EXPECT_TRUE(fNear(linear.mEye, Math::tVec3f(5, 0, 0)));
    EXPECT_TRUE(fNear(linear.mLookAt, Math::tVec3f(5, 10, 5)));
    // The ends are the tripods themselves.
    EXPECT_TRUE(fNear(tTripod::fBlendAroundEye(a, b, 1.0f).mLookAt, b.mLookAt));
    EXPECT_TRUE(fNear(tTripod::fBlendAroundLookAt(a, b, 0.0f).mEye, a.mEye));
}

TEST(Camera, TranslateAlongTheCameraAxes)
{
    // Looking along +X with Y up: the camera's X is -Z.
    tCamera camera;
    camera.fSetTripod(tTripod{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    camera.fTranslateLocal(Math::tVec3f(1, 2, 3));
    EXPECT_TRUE(fNear(camera.fEye(), Math::tVec3f(3, 2, -1)));
    EXPECT_TRUE(fNear(camera.fTripod().mLookAt, Math::tVec3f(4, 2, -1)));
    EXPECT_TRUE(fNear(Math::tVec3f(camera.fWorldToCamera().mRow0.w, camera.fWorldToCamera().mRow1.w,
                                   camera.fWorldToCamera().mRow2.w),
                      Math::tVec3f(-1, -2, -3)))
        << "the view moved with the eye";
}
TEST(Camera, PerspectiveLensesKeepDistancesAndAspect)
{
    tLens lens = tLens::fPerspective(0.5f, 100.0f, 2.0f, 1.0f);
    EXPECT_NEAR(lens.mTop, 100.0f * std::tan(0.5f), 1e-4f) << "extents at the far distance";
    EXPECT_NEAR(lens.mRight, 2.0f * lens.mTop, 1e-4f);
    lens.fSetPerspectiveAngle(2.0f);
    EXPECT_EQ(lens.mFieldOfView, 2.0f);
    EXPECT_EQ(lens.mNear, 0.5f);
    EXPECT_NEAR(lens.fAspect(), 2.0f, 1e-5f);
    tLens flat;
    flat.mKind = tLens::cOrthographic;
    flat.fSetPerspectiveAngle(2.0f);
    EXPECT_EQ(flat.mFieldOfView, 0.0f) << "other kinds are left alone";
}
} // namespace
} // namespace Ekr::Gfx

namespace Ekr::Gfx
{
TEST(Lens, FieldOfViewSetUpsUseTheArctangentAtTheFarDistance)
{
    tLens lens;
    lens.fSetFov(0.1f, 1.0f, 1.0f, 0.785398f);
    EXPECT_NEAR(lens.mRight, 0.665774f, 1e-6f);
    EXPECT_FLOAT_EQ(lens.mLeft, -lens.mRight);
    EXPECT_FLOAT_EQ(lens.mFieldOfView, 0.785398f);
    EXPECT_EQ(lens.mKind, tLens::cPerspective);

    // Aspect 2 halves the height; a new angle keeps the distances and that aspect.
    lens.fSetFov(0.5f, 10.0f, 2.0f, 0.5f);
    EXPECT_FLOAT_EQ(lens.mTop, lens.mRight / 2.0f);
    lens.fChangeFov(1.0f);
    EXPECT_FLOAT_EQ(lens.mNear, 0.5f);
    EXPECT_FLOAT_EQ(lens.mFar, 10.0f);
    EXPECT_FLOAT_EQ(lens.mRight, 10.0f * std::atan(1.0f));
    EXPECT_FLOAT_EQ(lens.mTop, 5.0f * std::atan(1.0f));
    EXPECT_FLOAT_EQ(lens.mFieldOfView, 1.0f);
}

TEST(Lens, TheForcedAngleReplacesEveryFieldOfView)
{
    const tScopedDevVar force("Cameras_Lens_UseFov", "true");
    const tScopedDevVar angle("Cameras_Lens_Fov", "1.5");
    tLens lens;
    lens.fSetFov(0.1f, 1.0f, 1.0f, 0.3f);
    EXPECT_FLOAT_EQ(lens.mFieldOfView, 1.5f);
    EXPECT_FLOAT_EQ(lens.mRight, std::atan(1.5f));
    lens.fChangeFov(0.2f);
    EXPECT_FLOAT_EQ(lens.mFieldOfView, 1.5f);
}

TEST(Lens, WindowAndBoxSetUpsKeepTheirValuesAndIgnoreANewAngle)
{
    struct tCase
    {
        const char* mName;
        void (tLens::*mSetUp)(f32, f32, f32, f32) noexcept;
        u32 mKind;
    };
    const tCase cases[] = {
        {"frustum", &tLens::fSetFrustumSize, tLens::cPerspective},
        {"ortho", &tLens::fSetOrthoSize, tLens::cOrthographic},
    };
    for (const tCase& c : cases)
    {
        tLens lens;
        (lens.*c.mSetUp)(1.0f, 50.0f, 8.0f, 6.0f);
        const tLens before = lens;
        lens.fChangeFov(0.9f);
        for (const tLens* l : {&before, static_cast<const tLens*>(&lens)})
        {
            EXPECT_EQ(l->mKind, c.mKind) << c.mName;
            EXPECT_FLOAT_EQ(l->mLeft, -4.0f) << c.mName;
            EXPECT_FLOAT_EQ(l->mRight, 4.0f) << c.mName;
            EXPECT_FLOAT_EQ(l->mBottom, -3.0f) << c.mName;
            EXPECT_FLOAT_EQ(l->mTop, 3.0f) << c.mName;
            EXPECT_FLOAT_EQ(l->mFieldOfView, 0.0f) << c.mName;
        }
    }
    tLens box;
    box.fSetOrtho(2.0f, 3.0f, -1.0f, 5.0f, -2.0f, 7.0f);
    EXPECT_EQ(box.mKind, tLens::cOrthographic);
    EXPECT_FLOAT_EQ(box.mRight, 5.0f);
    EXPECT_FLOAT_EQ(box.mTop, 7.0f);
}

// Lenses for picking: a perspective one whose extents at the far distance equal that distance
// (90 degrees both ways), and an orthographic one 20 by 10 units.
tCamera fPickingCamera(u32 kind)
{
    tLens lens;
    lens.mKind = kind;
    lens.mNear = 1.0f;
    lens.mFar = 100.0f;
    const f32 halfWidth = kind == tLens::cPerspective ? 100.0f : 10.0f;
    const f32 halfHeight = kind == tLens::cPerspective ? 100.0f : 5.0f;
    lens.mLeft = -halfWidth;
    lens.mRight = halfWidth;
    lens.mBottom = -halfHeight;
    lens.mTop = halfHeight;
    tTripod tripod;
    tripod.mEye = Math::tVec3f(1, 2, 3);
    tripod.mLookAt = Math::tVec3f(1, 2, 10);
    tripod.mUp = Math::tVec3f(0, 1, 0);
    return tCamera(lens, tripod);
}

TEST(Camera, PickingRaysLeaveThePixelTheyWereAskedFor)
{
    // Axes X = (1, 0, 0), Y = (0, 1, 0), Z = (0, 0, 1). The lens flips x: the left edge of the
    // view looks along +X. Perspective rays: the centre along Z, the top-left corner along
    // (1, 1, 1) (the extents equal the far distance). Orthographic rays start at
    // eye - X * a + Y * o + Z * 0.01 with a = l + (r - l) px / w, o = b + (t - b)(1 - py / h).
    struct tCase
    {
        u32 mKind;
        u32 mX, mY;
        Math::tVec3f mOrigin;
        Math::tVec3f mDirection;
    };
    const f32 third = 1.0f / std::sqrt(3.0f);
    const tCase cases[] = {
        {tLens::cPerspective, 50, 50, Math::tVec3f(1, 2, 3), Math::tVec3f(0, 0, 1)},
        {tLens::cPerspective, 0, 0, Math::tVec3f(1, 2, 3), Math::tVec3f(third, third, third)},
        {tLens::cOrthographic, 0, 0, Math::tVec3f(11, 7, 3.01f), Math::tVec3f(0, 0, 1)},
        {tLens::cOrthographic, 75, 25, Math::tVec3f(-4, 4.5f, 3.01f), Math::tVec3f(0, 0, 1)},
    };
    for (const tCase& c : cases)
    {
        const tCamera camera = fPickingCamera(c.mKind);
        Math::tVec3f origin;
        Math::tVec3f ray;
        camera.fScreenToRay(c.mX, c.mY, 100, 100, origin, ray);
        EXPECT_TRUE(fNear(origin, c.mOrigin)) << c.mKind << " " << c.mX;
        EXPECT_NEAR(ray.fLength() / 1e10f, 1.0f, 1e-5f);
        EXPECT_TRUE(fNear(ray / 1e10f, c.mDirection)) << c.mKind << " " << c.mX;
        // Projected back, a point along the ray lands on the pixel it came from.
        const Math::tVec3f back = camera.fWorldToScreen(origin + ray / 1e9f);
        EXPECT_NEAR(back.x, c.mX / 100.0f, 1e-4f) << c.mKind;
        EXPECT_NEAR(back.y, c.mY / 100.0f, 1e-4f) << c.mKind;
    }
    // An empty viewport gives the eye rather than a division by zero.
    const tCamera camera = fPickingCamera(tLens::cOrthographic);
    EXPECT_EQ(camera.fScreenToWorld(3, 4, 0, 100, Math::tMat4f(1.0f)), Math::tVec3f(1, 2, 3));
}

TEST(Camera, ViewRayConstantsAndTexelSnapping)
{
    // Perspective projection of the picking lens: m[0][0] = -2 far / w = -1, m[1][1] = 1.
    const tCamera perspective = fPickingCamera(tLens::cPerspective);
    const Math::tVec4f constants = perspective.fViewRayConstants(0.01f, 0.02f);
    EXPECT_NEAR(constants.x, 0.02f, 1e-6f);
    EXPECT_NEAR(constants.y, -0.99f, 1e-6f);
    EXPECT_NEAR(constants.z, 0.04f, 1e-6f);
    EXPECT_NEAR(constants.w, -0.98f, 1e-6f);

    // Orthographic, the eye moved to (1.3, 2.7, 3): m[0][0] = -2 / 20, m[1][1] = 2 / 10, so the
    // translations are -0.1 * -1.3 = 0.13 and 0.2 * -2.7 = -0.54, moved onto the grid of
    // size / 2 (integer halving: 7 gives 3, not 3.5).
    struct tCase
    {
        u32 mSize;
        f32 mX, mY;
    };
    const tCase cases[] = {
        {64, 4.0f / 32.0f, -18.0f / 32.0f},
        {7, 0.0f, -2.0f / 3.0f},
        {2, 0.0f, -1.0f},
    };
    for (const tCase& c : cases)
    {
        tCamera camera = fPickingCamera(tLens::cOrthographic);
        camera.fTranslate(Math::tVec3f(0.3f, 0.7f, 0.0f));
        ASSERT_NEAR(camera.fWorldToProjection().mRow0.w, 0.13f, 1e-6f);
        ASSERT_NEAR(camera.fWorldToProjection().mRow1.w, -0.54f, 1e-6f);
        camera.fSnapToTexels(c.mSize);
        EXPECT_NEAR(camera.fWorldToProjection().mRow0.w, c.mX, 1e-6f) << c.mSize;
        EXPECT_NEAR(camera.fWorldToProjection().mRow1.w, c.mY, 1e-6f) << c.mSize;
    }
}

TEST(Camera, ARectangleOfPixelsBoundsWhatItsRaysReach)
{
    // The top-left quarter of a 100 x 100 view. Perspective: its corner rays run from the eye
    // along (1, 1, 1) and (0, 0, 1), so it holds the directions with x / z and y / z between 0
    // and 1. Orthographic: it starts at z 3.01 and covers x from 1 to 11, y from 2 to 7.
    struct tCase
    {
        u32 mKind;
        Math::tVec3f mPoint;
        bool mInside;
    };
    const Math::tVec3f eye(1, 2, 3);
    const tCase cases[] = {
        {tLens::cPerspective, eye + Math::tVec3f(0.5f, 0.5f, 1) * 10.0f, true},
        {tLens::cPerspective, eye + Math::tVec3f(-0.5f, 0.5f, 1) * 10.0f, false},
        {tLens::cPerspective, eye + Math::tVec3f(0.5f, -0.5f, 1) * 10.0f, false},
        {tLens::cPerspective, eye + Math::tVec3f(1.5f, 0.5f, 1) * 10.0f, false},
        {tLens::cPerspective, eye - Math::tVec3f(0.5f, 0.5f, 1) * 10.0f, false},
        {tLens::cPerspective, eye + Math::tVec3f(0.5f, 0.5f, 1) * 2e7f, false},
        {tLens::cOrthographic, Math::tVec3f(6, 4.5f, 50), true},
        {tLens::cOrthographic, Math::tVec3f(0, 4.5f, 50), false},
        {tLens::cOrthographic, Math::tVec3f(12, 4.5f, 50), false},
        {tLens::cOrthographic, Math::tVec3f(6, 1, 50), false},
        {tLens::cOrthographic, Math::tVec3f(6, 8, 50), false},
        {tLens::cOrthographic, Math::tVec3f(6, 4.5f, 3), false},
    };
    for (const tCase& c : cases)
    {
        const Math::tFrustum<f32> frustum = fPickingCamera(c.mKind).fRectFrustum(0, 0, 50, 50, 100, 100);
        EXPECT_EQ(frustum.fContains(c.mPoint), c.mInside)
            << c.mKind << " (" << c.mPoint.x << ", " << c.mPoint.y << ", " << c.mPoint.z << ")";
    }
}
} // namespace Ekr::Gfx
