#include "game/unit/controls/tWorldSpaceControl.hpp"

#include "engine/scene/render/tCamera.hpp"

#include <gtest/gtest.h>

namespace Gav::Gui
{
namespace
{
using Ekr::f32;
using Ekr::Math::tMat3f;
using Ekr::Math::tVec2f;
using Ekr::Math::tVec3f;

// The eye at the origin looking along +z with y up through a square lens of 90 degrees (near
// 0.1, far 5000): the camera's x axis is the world's, which a right-handed view shows to the
// left, so a point (x, y, d) shows at pixel (500 - 500 x / d, 500 - 500 y / d) of a 1000 x 1000
// viewport.
class WorldSpaceControl : public ::testing::Test
{
protected:
    WorldSpaceControl()
    {
        mCamera.fSet(Ekr::Gfx::tLens::fPerspective(0.1f, 5000.0f, 1.0f, 3.14159265f / 2.0f),
                     Ekr::Gfx::tTripod());
        mView.mLocalUser = true;
        mView.mCamera = &mCamera;
        mView.mWidth = 1000.0f;
        mView.mHeight = 1000.0f;
    }
    static tMat3f fAt(const tVec3f& position)
    {
        tMat3f m = tMat3f::cIdentity;
        m.fSetTranslation(position);
        return m;
    }

    Ekr::Gfx::tCamera mCamera;
    tUnitPlayerLooks::tView mView;
};

// The offset turns with the entity and the screen offset moves the pixel point: an entity at
// (2, 0, 10) with offset (0, 2.5, 0) and screen offset (10, -20) stands at (410, 355); half a
// turn about y takes the offset (2, 0, 0) of an entity at (0, 0, 10) to (-2, 0, 10): (600, 500).
TEST_F(WorldSpaceControl, TheEntitysPointAndOffsetAreProjectedIntoThePlayersViewport)
{
    tWorldSpaceControl control;
    control.fSetOffset(tVec3f(0.0f, 2.5f, 0.0f));
    control.fSetScreenOffset(tVec2f(10.0f, -20.0f));
    control.fFollow(0, mView, fAt(tVec3f(2.0f, 0.0f, 10.0f)));
    const tWorldSpaceControl::tPlacement* at = control.fPlacement(0);
    ASSERT_NE(at, nullptr);
    EXPECT_TRUE(at->mVisible);
    EXPECT_NEAR(at->mPoint.x, 410.0f, 1e-2f);
    EXPECT_NEAR(at->mPoint.y, 355.0f, 1e-2f);
    EXPECT_EQ(control.fPlacement(1), nullptr);

    tMat3f turned = fAt(tVec3f(0.0f, 0.0f, 10.0f));
    turned.fSetOrientation(tVec3f(0.0f, 0.0f, -1.0f), tVec3f(0.0f, 1.0f, 0.0f));
    control.fSetOffset(tVec3f(2.0f, 0.0f, 0.0f));
    control.fSetScreenOffset(tVec2f(0.0f, 0.0f));
    control.fFollow(0, mView, turned);
    control.fFollow(3, mView, fAt(tVec3f(0.0f, 0.0f, 10.0f)));
    at = control.fPlacement(0);
    ASSERT_NE(at, nullptr);
    EXPECT_NEAR(at->mPoint.x, 600.0f, 1e-2f);
    EXPECT_NEAR(at->mPoint.y, 500.0f, 1e-2f);
    ASSERT_NE(control.fPlacement(3), nullptr);
    EXPECT_NEAR(control.fPlacement(3)->mPoint.x, 400.0f, 1e-2f) << "(2, 0, 10) without a turn";
}

// A point behind the eye or past the far distance is hidden, as is every point of a view
// without a camera or an area; the alpha stays within 0..1.
TEST_F(WorldSpaceControl, PointsOutsideTheDepthRangeAndViewsWithoutACameraHideIt)
{
    struct tCase
    {
        tVec3f mPoint;
        bool mVisible;
    };
    const tCase cases[] = {
        {{0.0f, 0.0f, 10.0f}, true},
        {{0.0f, 0.0f, -10.0f}, false},
        {{0.0f, 0.0f, 6000.0f}, false},
        {{0.0f, 0.0f, 4999.0f}, true},
    };
    for (const tCase& c : cases)
    {
        EXPECT_EQ(tWorldSpaceControl::fPlace(mView, c.mPoint, tVec2f(0.0f, 0.0f)).mVisible, c.mVisible)
            << c.mPoint.z;
    }
    tUnitPlayerLooks::tView blind = mView;
    blind.mCamera = nullptr;
    EXPECT_FALSE(tWorldSpaceControl::fPlace(blind, tVec3f(0.0f, 0.0f, 10.0f), tVec2f(0.0f, 0.0f)).mVisible);
    tUnitPlayerLooks::tView flat = mView;
    flat.mWidth = 0.0f;
    EXPECT_FALSE(tWorldSpaceControl::fPlace(flat, tVec3f(0.0f, 0.0f, 10.0f), tVec2f(0.0f, 0.0f)).mVisible);

    tWorldSpaceControl control;
    EXPECT_EQ(control.fAlpha(), 1.0f);
    control.fSetAlpha(1.5f);
    EXPECT_EQ(control.fAlpha(), 1.0f);
    control.fSetAlpha(-0.25f);
    EXPECT_EQ(control.fAlpha(), 0.0f);
    control.fSetAlpha(0.4f);
    EXPECT_FLOAT_EQ(control.fAlpha(), 0.4f);
}
} // namespace
} // namespace Gav::Gui
