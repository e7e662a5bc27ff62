#include "engine/scene/render/tCamera.hpp"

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
TEST(Camera, LocalMovesFollowTheCameraAxes)
{
    // Looking along -x from (0, 0, 0): the camera's X axis is up x forward = (0, 0, 1).
    tTripod tripod;
    tripod.mLookAt = Math::tVec3f(-1, 0, 0);
    tCamera camera(tLens(), tripod);
    camera.fTranslateLocal(Math::tVec3f(2, 3, 4));
    EXPECT_NEAR(camera.fEye().x, -4.0f, 1e-6f);
    EXPECT_NEAR(camera.fEye().y, 3.0f, 1e-6f);
    EXPECT_NEAR(camera.fEye().z, 2.0f, 1e-6f);
    EXPECT_NEAR(camera.fTripod().mLookAt.x, -5.0f, 1e-6f) << "the look-at moves with the eye";
}

TEST(Camera, PerspectiveLensesAndTripodBlends)
{
    tLens lens = tLens::fPerspective(0.5f, 100.0f, 2.0f, 1.0f);
    EXPECT_NEAR(lens.mTop, 100.0f * std::tan(0.5f), 1e-4f) << "extents at the far distance";
    EXPECT_NEAR(lens.mRight, 2.0f * lens.mTop, 1e-4f);
    lens.fSetPerspectiveAngle(2.0f);
    EXPECT_EQ(lens.mFieldOfView, 2.0f);
    EXPECT_EQ(lens.mNear, 0.5f);
    EXPECT_NEAR(lens.fWidth() / lens.fHeight(), 2.0f, 1e-5f);
    tLens flat;
    flat.mKind = tLens::cOrthographic;
    flat.fSetPerspectiveAngle(2.0f);
    EXPECT_EQ(flat.mFieldOfView, 0.0f) << "other kinds are left alone";

    // A placement at (1, 2, 3) turned so that its Z axis is world x.
    const Math::tMat3f placement(Math::tVec3f(0, 0, -1), Math::tVec3f(0, 1, 0), Math::tVec3f(1, 0, 0),
                                 Math::tVec3f(1, 2, 3));
    const tTripod to = tTripod::fFromMatrix(placement);
    EXPECT_EQ(to.mEye, Math::tVec3f(1, 2, 3));
    EXPECT_EQ(to.mLookAt, Math::tVec3f(2, 2, 3));
    EXPECT_EQ(to.mUp, Math::tVec3f(0, 1, 0));
    tTripod from;
    from.mUp = Math::tVec3f(1, 0, 0);
    const tTripod half = tTripod::fBlendLinear(from, to, 0.5f);
    EXPECT_EQ(half.mEye, Math::tVec3f(0.5f, 1.0f, 1.5f));
    EXPECT_EQ(half.mLookAt, Math::tVec3f(1.0f, 1.0f, 2.0f));
    EXPECT_NEAR(half.mUp.x, std::sqrt(0.5f), 1e-6f) << "the up vector normalised";
    EXPECT_EQ(tTripod::fBlendLinear(from, to, 1.0f).mEye, to.mEye);
}
} // namespace
} // namespace Ekr::Gfx
