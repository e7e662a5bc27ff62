#include "engine/scene/render/tViewport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace Ekr::Gfx
{
namespace
{
class tTestScreen final : public tViewportScreen
{
public:
    tTestScreen(u32 width, u32 height) : mWidth(width), mHeight(height) {}
    u32 fBackBufferWidth() const override { return mWidth; }
    u32 fBackBufferHeight() const override { return mHeight; }
    u32 fViewportCount() const override { return 0; }
    const tViewport* fViewport(u32) const override { return nullptr; }

private:
    u32 mWidth;
    u32 mHeight;
};

void fExpectRect(const Math::tRect& r, f32 top, f32 left, f32 bottom, f32 right)
{
    EXPECT_FLOAT_EQ(r.mTop, top);
    EXPECT_FLOAT_EQ(r.mLeft, left);
    EXPECT_FLOAT_EQ(r.mBottom, bottom);
    EXPECT_FLOAT_EQ(r.mRight, right);
}

// Eye at the origin looking along +z; the extents at the far distance 100 make a 90 degree
// horizontal field of view, so a point (x, y, d) lands at normalised x = (1 - x / d) / 2.
tCamera fTestCamera()
{
    tLens lens;
    lens.mNear = 1.0f;
    lens.mFar = 100.0f;
    lens.mLeft = -100.0f;
    lens.mRight = 100.0f;
    lens.mBottom = -56.25f;
    lens.mTop = 56.25f;
    return tCamera(lens, tTripod());
}
} // namespace

TEST(Viewport, RectanglesFollowTheSixteenByNineFrame)
{
    struct tCase
    {
        u32 mWidth, mHeight;
        f32 mTop, mLeft, mBottom, mRight;
    };
    // 1920 x 1200 is letter-boxed by 5 % top and bottom: -0.05 / 0.9 of 720 is -40. 2560 x 1080
    // is pillar-boxed by (1 - (16/9) / (64/27)) / 2 = 1/8 on each side: -0.125 / 0.75 of 1280.
    const tCase cases[] = {
        {1920, 1080, 0, 0, 720, 1280},
        {1280, 720, 0, 0, 720, 1280},
        {1920, 1200, -40, 0, 760, 1280},
        {2560, 1080, 0, -213, 720, 1493},
    };
    for (const tCase& c : cases)
    {
        const tTestScreen screen(c.mWidth, c.mHeight);
        const tViewport viewport(0, &screen);
        SCOPED_TRACE(c.mWidth);
        fExpectRect(viewport.fVirtualRect(), c.mTop, c.mLeft, c.mBottom, c.mRight);
    }

    const tTestScreen screen(1920, 1080);
    tViewport full(0, &screen);
    fExpectRect(full.fSafeRect(), 36, 64, 684, 1216);
    fExpectRect(full.fRectInPixels(1920, 1080), 0, 0, 1080, 1920);

    // The left half of a split screen: its inner edge (at the frame's middle) moves by half a
    // margin, its outer edges by the whole.
    tViewport left(1, &screen);
    Math::tRect half;
    half.mBottom = 1.0f;
    half.mRight = 0.5f;
    left.fSetRect(half);
    fExpectRect(left.fSafeRect(), 36, 64, 684, 640 - 32);
}

// Off 16:9 a full view reaches past the 1280 x 720 frame the interface is drawn in, and the frame
// cuts off what lies beyond it: the view's drawn part and its safe area stay inside the frame at
// every aspect, as at 16:9, so that the HUD laid out from them shows. The top half of a split 4:3
// screen reaches from -120 (the frame's top is 1/8 of the screen down: -0.125 / 0.75 of 720) to
// 360; drawn from 0, its safe area loses the whole margin at the top and half of it at the
// bottom, inside the frame (342).
TEST(Viewport, TheDrawnPartAndTheSafeAreaStayInsideTheFrame)
{
    for (const auto& [width, height] :
         {std::pair{400u, 300u}, std::pair{1920u, 1200u}, std::pair{2560u, 1080u}})
    {
        SCOPED_TRACE(width);
        const tTestScreen screen(width, height);
        const tViewport full(0, &screen);
        fExpectRect(tViewport::fDrawnPart(full.fVirtualRect()), 0, 0, 720, 1280);
        fExpectRect(full.fSafeRect(), 36, 64, 684, 1216);
    }
    const tTestScreen screen(400, 300);
    tViewport top(0, &screen);
    Math::tRect half;
    half.mBottom = 0.5f;
    half.mRight = 1.0f;
    top.fSetRect(half);
    fExpectRect(top.fVirtualRect(), -120, 0, 360, 1280);
    fExpectRect(tViewport::fDrawnPart(top.fVirtualRect()), 0, 0, 360, 1280);
    fExpectRect(top.fSafeRect(), 36, 64, 342, 1216);
}

TEST(Viewport, ProjectionAndOffScreenMirroring)
{
    const tTestScreen screen(1920, 1080);
    tViewport viewport(0, &screen);
    viewport.fSetCamera(fTestCamera());

    Math::tVec3f point;
    // (1, 0, 2): normalised x = (1 - 0.5) / 2 = 0.25, y = 0.5, depth (100/99 * 2 - 100/99) / 2.
    ASSERT_TRUE(viewport.fOnScreen(Math::tVec3f(1, 0, 2), point));
    EXPECT_FLOAT_EQ(point.x, 320.0f);
    EXPECT_FLOAT_EQ(point.y, 360.0f);
    EXPECT_FLOAT_EQ(point.z, 0.0f);
    EXPECT_NEAR(viewport.fProject(Math::tVec3f(1, 0, 2)).z, (200.0f / 99.0f - 100.0f / 99.0f) / 2.0f, 1e-5f);

    // Behind the eye the projection reflects (-1, 0, -2) onto the same spot; it comes back
    // mirrored across the rectangle, depth (-200/99 - 100/99) / -2.
    ASSERT_FALSE(viewport.fOnScreen(Math::tVec3f(-1, 0, -2), point));
    EXPECT_FLOAT_EQ(point.x, 1280.0f - 320.0f);
    EXPECT_FLOAT_EQ(point.y, 720.0f - 360.0f);
    EXPECT_NEAR(point.z, 300.0f / 198.0f, 1e-5f);

    bool allBehind = false;
    const Math::tRect behind =
        viewport.fProjectBox(Math::tAabbf(Math::tVec3f(-1, -1, -6), Math::tVec3f(1, 1, -4)), allBehind);
    EXPECT_TRUE(allBehind);
    EXPECT_LT(behind.mLeft, behind.mRight);
    const Math::tRect ahead =
        viewport.fProjectBox(Math::tAabbf(Math::tVec3f(-1, -1, 4), Math::tVec3f(1, 1, 6)), allBehind);
    EXPECT_FALSE(allBehind);
    // The nearest corners (z 4) span x = (1 -+ 1/4) / 2 of 1280.
    EXPECT_FLOAT_EQ(ahead.mLeft, 480.0f);
    EXPECT_FLOAT_EQ(ahead.mRight, 800.0f);
}
} // namespace Ekr::Gfx

namespace Ekr::Gfx
{
namespace
{
// A full-screen viewport's rectangle in the back buffer's pixels is the whole back buffer at
// every aspect (the scissor rectangle, and the rectangle the HUD's movie is fitted into): at
// 4:3 the one relative to the 16:9 frame was 400 x 400 on 400 x 300, which the movie took for
// half of a split screen. Half a screen is half of it.
TEST(Viewport, AFullScreenViewportCoversTheScreenAtEveryAspect)
{
    for (const auto& [width, height] :
         {std::pair{400u, 300u}, std::pair{1280u, 540u}, std::pair{2560u, 1080u}, std::pair{1920u, 1200u},
          std::pair{1280u, 720u}})
    {
        SCOPED_TRACE(width);
        const tTestScreen screen(width, height);
        tViewport full(0, &screen);
        fExpectRect(full.fRectInPixels(static_cast<f32>(width), static_cast<f32>(height)), 0, 0,
                    static_cast<f32>(height), static_cast<f32>(width));
        EXPECT_FLOAT_EQ(full.fPixelAspect(), static_cast<f32>(width) / static_cast<f32>(height));
        tViewport right(1, &screen);
        Math::tRect half;
        half.mLeft = 0.5f;
        half.mRight = 1.0f;
        half.mBottom = 1.0f;
        right.fSetRect(half);
        fExpectRect(right.fRectInPixels(static_cast<f32>(width), static_cast<f32>(height)), 0,
                    static_cast<f32>(width / 2), static_cast<f32>(height), static_cast<f32>(width));
    }
}

// A perspective camera set on a viewport takes the viewport's aspect: its vertical extent
// stays and its horizontal one becomes the viewport's width over height, so that a square
// straight ahead shows as many pixels across as up and down. The test lens is 16:9 (a 90
// degree horizontal view); a unit square 10 ahead is 1 / (2 x 10 x 0.5625) of the height and
// as many of the viewport's height in pixels across at every aspect. Orthographic lenses stay.
TEST(Viewport, APerspectiveCameraTakesTheViewportsAspect)
{
    for (const auto& [width, height] :
         {std::pair{400u, 300u}, std::pair{1280u, 540u}, std::pair{1280u, 720u}})
    {
        SCOPED_TRACE(width);
        const tTestScreen screen(width, height);
        tViewport viewport(0, &screen);
        viewport.fSetCamera(fTestCamera());
        const tLens& lens = viewport.fRenderCamera().fLens();
        EXPECT_FLOAT_EQ(lens.mTop, 56.25f);
        EXPECT_FLOAT_EQ(lens.mBottom, -56.25f);
        EXPECT_NEAR(lens.fAspect(), static_cast<f32>(width) / static_cast<f32>(height), 1e-5f);
        const Math::tVec3f a = viewport.fRenderCamera().fProject(Math::tVec3f(-0.5f, -0.5f, 10.0f));
        const Math::tVec3f b = viewport.fRenderCamera().fProject(Math::tVec3f(0.5f, 0.5f, 10.0f));
        const f32 across = std::fabs(b.x - a.x) * static_cast<f32>(width);
        const f32 down = std::fabs(b.y - a.y) * static_cast<f32>(height);
        EXPECT_NEAR(down, static_cast<f32>(height) / 11.25f, 0.01f);
        EXPECT_NEAR(across / down, 1.0f, 1e-4f);
    }
    const tTestScreen screen(400, 300);
    tViewport viewport(0, &screen);
    const tCamera flat(tLens::fOrthographic(1.0f, 100.0f, 160.0f, 90.0f), tTripod());
    viewport.fSetCamera(flat);
    EXPECT_FLOAT_EQ(viewport.fCamera().fLens().fWidth(), 160.0f);
}
} // namespace
} // namespace Ekr::Gfx
