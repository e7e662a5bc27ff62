/*
 * Tests the vertices that coloured quads, line lists, frame outlines and textured quads produce,
 * over a recording device. The fixture gives each of its tests a new allocator set, from which the
 * shapes take their ranges. Coloured quads are read back from the allocator's memory, so the copy
 * is tested too, while the other shapes are read through their own vertex accessors. Colour
 * packing needs no device and is tested without the fixture.
 */
#include "engine/ui/canvas/tColoredQuad.hpp"
#include "engine/ui/canvas/tLineList.hpp"
#include "engine/ui/canvas/tMutableTexturedQuad.hpp"
#include "engine/ui/canvas/tTexturedQuad.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"

#include "engine/gfx/device/tRecordingDeviceTest_test.hpp"
#include "engine/gfx/drawing/tDefaultAllocators.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace Ekr::Gui
{
namespace
{
// A component is clamped to 0..1, multiplied by 255 and cut off, not rounded: 0.5 gives 127.5 and
// so 127, 0.999 gives 254.7 and so 254.
TEST(VertexColor, ComponentsPackTruncatedAndClamped)
{
    struct tCase
    {
        f32 mComponent;
        u32 mByte;
    };
    for (const tCase c : {tCase{1.5f, 255}, {-0.2f, 0}, {0.5f, 127}, {1.0f, 255}, {0.999f, 254}, {0.0f, 0}})
    {
        EXPECT_EQ(fPackVertexColor(Math::tVec4f(c.mComponent, 0.0f, 0.0f, 0.0f)), c.mByte) << c.mComponent;
    }
    // Red in the lowest byte, alpha in the highest.
    EXPECT_EQ(fPackVertexColor(Math::tVec4f(1.0f, 0.0f, 0.5f, 1.0f)), 0xFF7F00FFu);
}

// Creates the allocators once the device exists and destroys them before it goes, since they are
// made on it. The quads are locals of the test body, so they give their ranges back before
// TearDown runs.
class CanvasGeometry : public Gfx::tRecordingDeviceTest
{
protected:
    void SetUp() override
    {
        tRecordingDeviceTest::SetUp();
        mAllocators.fCreateAllocators(*mDevice, Gfx::tDefaultAllocatorSizes());
    }
    void TearDown() override
    {
        mAllocators.fDestroyAllocators();
        tRecordingDeviceTest::TearDown();
    }
    // The four vertices as the quad's range holds them.
    static void fReadVertices(const tColoredQuad& quad, tColoredQuad::tVertex (&out)[4])
    {
        // Looks up the quad's current range on each call, as a rebuild may have moved it. A failed
        // count check leaves only this helper, not the calling test.
        const auto& slice = quad.fGeometry().fVertexSlice();
        ASSERT_EQ(slice.mCount, 4u);
        std::memcpy(out, slice.mAllocator->fGetVertex(slice.mFirst, 4), sizeof(out));
    }

    Gfx::tDefaultAllocators mAllocators;
};

TEST_F(CanvasGeometry, ANewQuadIsEmptyWhiteThenSpansItsRect)
{
    tColoredQuad quad(mAllocators);
    ASSERT_NE(quad.fRenderBatch(), nullptr);
    tColoredQuad::tVertex v[4];
    fReadVertices(quad, v);
    for (const tColoredQuad::tVertex& vertex : v)
    {
        EXPECT_EQ(vertex.mX, 0.0f);
        EXPECT_EQ(vertex.mY, 0.0f);
        EXPECT_EQ(vertex.mColor, 0xFFFFFFFFu);
    }
    quad.fSetRect(Math::tVec2f(30.0f, 20.0f));
    fReadVertices(quad, v);
    EXPECT_EQ(v[3].mX, 30.0f);
    EXPECT_EQ(v[3].mY, 20.0f);
    // The second argument is a size, not a corner: right is 5 + 30 = 35 and bottom 6 + 20 = 26.
    quad.fSetRect(Math::tVec2f(5.0f, 6.0f), Math::tVec2f(30.0f, 20.0f));
    fReadVertices(quad, v);
    EXPECT_EQ(v[0].mX, 5.0f);
    EXPECT_EQ(v[0].mY, 6.0f);
    EXPECT_EQ(v[1].mX, 35.0f);
    EXPECT_EQ(v[2].mY, 26.0f);
    EXPECT_EQ(quad.fLocalRect().mBottom, 26.0f);
}

TEST_F(CanvasGeometry, CornerColoursMakeAGradientThatSurvivesAReset)
{
    tColoredQuad quad(mAllocators);
    quad.fSetRect(Math::tVec2f(10.0f, 10.0f));
    const Math::tVec4f red(1.0f, 0.0f, 0.0f, 1.0f);
    const Math::tVec4f blue(0.0f, 0.0f, 1.0f, 1.0f);
    quad.fSetVertColors(red, red, blue, blue);
    // The reset takes ranges afresh, so the colours and rectangle read back below can only come
    // from what the quad stored.
    quad.fOnDeviceReset();
    tColoredQuad::tVertex v[4];
    fReadVertices(quad, v);
    EXPECT_EQ(v[0].mColor, 0xFF0000FFu);
    EXPECT_EQ(v[1].mColor, 0xFF0000FFu);
    EXPECT_EQ(v[2].mColor, 0xFFFF0000u);
    EXPECT_EQ(v[3].mColor, 0xFFFF0000u);
    EXPECT_EQ(v[3].mX, 10.0f);
    const auto& indices = quad.fGeometry().fIndexSlice();
    ASSERT_EQ(indices.mCount, 6u);
}

TEST_F(CanvasGeometry, LineListsHoldOneLineOrOneCircle)
{
    tLineList lines(mAllocators);
    EXPECT_EQ(lines.fRenderBatch(), nullptr) << "empty";
    // A radius of 0 puts every vertex on the centre. The circle is 20 segments with two ends each,
    // so 40 vertices, and the colour is clamped as it is packed: 1.5 to 255, -0.2 to 0.
    lines.fCircle(Math::tVec3f(5.0f, 6.0f, 2.0f), 0.0f, Math::tVec4f(1.5f, -0.2f, 0.5f, 1.0f));
    ASSERT_EQ(lines.fVertices().fCount(), 40u);
    for (const tLineList::tVertex& v : lines.fVertices())
    {
        EXPECT_EQ(v.mX, 5.0f);
        EXPECT_EQ(v.mY, 6.0f);
        EXPECT_EQ(v.mColor, 0xFF7F00FFu);
    }
    ASSERT_NE(lines.fRenderBatch(), nullptr);
    EXPECT_EQ(lines.fGeometry().fIndexSlice().mCount, 40u);
    lines.fCircle(Math::tVec3f(0.0f, 0.0f, 0.0f), 10.0f, Math::tVec4f(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_NEAR(lines.fVertices()[39].mX, 10.0f, 1e-4f) << "the last segment ends at 2 pi";
    // Each segment turns by 2 pi / 20 = 0.1 pi, so the first one ends at y = 10 x sin(0.1 pi),
    // about 3.09.
    EXPECT_NEAR(lines.fVertices()[1].mY, 10.0f * std::sin(0.1f * 3.14159265f), 1e-4f);
    lines.fLine(Math::tVec3f(1.0f, 2.0f, 0.0f), Math::tVec3f(3.0f, 4.0f, 0.0f), Math::tVec4f(1.0f, 1.0f, 1.0f, 1.0f));
    // The line replaces the circle's 40 vertices instead of adding to them.
    ASSERT_EQ(lines.fVertices().fCount(), 2u);
    EXPECT_EQ(lines.fVertices()[1].mX, 3.0f);
}

TEST_F(CanvasGeometry, FrameOutlinesShowOnlyAtTheChosenDepth)
{
    const tScopedDevVar testDepth("Debug_UI_CanvasFrameOutlinesTestHierDepth", "true");
    tCanvasFrame root;
    tCanvasFrame* const second = new tCanvasFrame;
    tCanvasFrame* const third = new tCanvasFrame;
    root.fAddChild(second);
    second->fAddChild(third);
    tCanvasFrameOutline* outlines[3] = {new tCanvasFrameOutline(mAllocators), new tCanvasFrameOutline(mAllocators),
                                        new tCanvasFrameOutline(mAllocators)};
    root.fAddChild(outlines[0]);
    second->fAddChild(outlines[1]);
    third->fAddChild(outlines[2]);
    EXPECT_EQ(outlines[0]->fVertices().fCount(), 0u);
    EXPECT_EQ(outlines[1]->fVertices().fCount(), 0u);
    // Eight vertices are four lines of two ends each; the outlines one and two levels down stay
    // empty.
    EXPECT_EQ(outlines[2]->fVertices().fCount(), 8u) << "three levels down from the root";
}

TEST_F(CanvasGeometry, TexturedQuadsPlaceTheirPivotAndFrames)
{
    tTexturedQuad quad(mAllocators);
    quad.fSetTexturePath(""); // changes nothing (the call stack is dumped)
    EXPECT_EQ(quad.fTextureDimensions(), Math::tVec2f(0.0f, 0.0f));
    quad.fSetTextureObject(Gfx::tTextureReference(), Math::tVec2f(32.0f, 16.0f));
    EXPECT_EQ(quad.fLocalRect().mRight, 32.0f);
    // The pivot becomes the origin, so the 32 x 16 rectangle moves by (-8, -4): left -8, right 24,
    // top -4, bottom 12. Centring moves it by (-16, -8) instead.
    quad.fSetPivot(Math::tVec2f(8.0f, 4.0f));
    const Math::tRect& r = quad.fLocalRect();
    EXPECT_EQ((std::vector<f32>{r.mTop, r.mLeft, r.mBottom, r.mRight}), (std::vector<f32>{-4.0f, -8.0f, 12.0f, 24.0f}));
    ASSERT_NE(quad.fRenderBatch(), nullptr);
    EXPECT_EQ(quad.fVertices()[3].mX, 24.0f);
    EXPECT_EQ(quad.fVertices()[3].mU, 1.0f);
    quad.fCenterPivot();
    EXPECT_EQ(quad.fLocalRect().mLeft, -16.0f);
    EXPECT_EQ(quad.fLocalRect().mBottom, 8.0f);

    tAnimatedQuad animated(mAllocators);
    animated.fSetTextureObject(Gfx::tTextureReference(), Math::tVec2f(256.0f, 128.0f));
    // A 256 x 128 texture holds four columns and two rows of 64 x 64 frames.
    animated.fSetFrameSize(Math::tVec2f(64.0f, 64.0f));
    animated.fSetFrameCount(4);
    animated.fOnTick(1.0f);
    EXPECT_EQ(animated.fFrame(), 0u) << "no frame rate";
    animated.fSetFramerate(10);
    animated.fOnTick(0.1f);
    EXPECT_EQ(animated.fFrame(), 0u) << "one period exactly is not more than one";
    // A new quad starts with nothing accumulated. At 10 frames a second a period is 0.1 s, so 0.35
    // s steps three frames and leaves 0.05 s.
    tAnimatedQuad fresh(mAllocators);
    fresh.fSetTextureObject(Gfx::tTextureReference(), Math::tVec2f(256.0f, 128.0f));
    fresh.fSetFrameSize(Math::tVec2f(64.0f, 64.0f));
    fresh.fSetFrameCount(4);
    fresh.fSetFramerate(10);
    fresh.fOnTick(0.35f);
    EXPECT_EQ(fresh.fFrame(), 3u);
    EXPECT_NEAR(fresh.fAccumulator(), 0.05f, 1e-6f);
    // Frame 5 is column 1 of row 1 (5 = 1 x 4 + 1), so u starts at 64 / 256 and v at 64 / 128. The
    // frame count of 4 does not limit a frame chosen directly.
    fresh.fShowFrame(5);
    const tTexturedQuad::tVertex* v = fresh.fVertices();
    EXPECT_FLOAT_EQ(v[0].mU, 0.25f);
    EXPECT_FLOAT_EQ(v[0].mV, 0.5f);
    EXPECT_FLOAT_EQ(v[3].mU - v[0].mU, 0.25f);
    EXPECT_FLOAT_EQ(v[3].mV - v[0].mV, 0.5f);
    // A frame wider than the texture shows frame 0.
    fresh.fSetFrameSize(Math::tVec2f(512.0f, 64.0f));
    fresh.fShowFrame(3);
    EXPECT_EQ(fresh.fVertices()[0].mU, 0.0f);
    EXPECT_EQ(fresh.fVertices()[0].mV, 0.0f);
}

TEST_F(CanvasGeometry, RadialWipeQuartersFillWithTheAngle)
{
    Math::tRect position;
    position.mBottom = 100.0f;
    position.mRight = 100.0f;
    Math::tRect texture;
    texture.mBottom = 1.0f;
    texture.mRight = 1.0f;
    // Both rectangles start at 0, so a point a fraction f down the edge has y = 100 f and v = f.
    // tan 0.1 is about 0.1003, which gives y near 10.03.
    const f32 tan01 = std::tan(0.1f);
    tMutableTexturedQuad quad(mAllocators);
    // Quarter 0 clockwise at 0.1: the triangle top-left, top-right, and the point tan 0.1 down
    // the right edge (where the bottom corners meet).
    quad.fSetAngleLayout(0, 0.1f, texture, position, tMutableTexturedQuad::cClockwise);
    // The pointer is taken once and read after each later layout, which relies on the quad keeping
    // its vertices in the same place.
    const tTexturedQuad::tVertex* v = quad.fVertices();
    EXPECT_EQ(v[0].mX, 0.0f);
    EXPECT_EQ(v[1].mX, 100.0f);
    for (const u32 corner : {2u, 3u})
    {
        EXPECT_FLOAT_EQ(v[corner].mX, 100.0f);
        EXPECT_NEAR(v[corner].mY, 100.0f * tan01, 1e-3f);
        EXPECT_NEAR(v[corner].mV, tan01, 1e-5f);
    }
    EXPECT_EQ(quad.fLocalRect().mRight, 0.0f) << "the rectangle stays while partial";
    // Past its end the quarter is whole.
    quad.fSetAngleLayout(0, std::numbers::pi_v<f32>, texture, position, tMutableTexturedQuad::cClockwise);
    EXPECT_EQ(v[3].mX, 100.0f);
    EXPECT_EQ(v[3].mY, 100.0f);
    EXPECT_EQ(v[3].mU, 1.0f);
    // Only a whole quarter passes its position on to the local rectangle, which was still empty
    // after the partial layout.
    EXPECT_EQ(quad.fLocalRect().mBottom, 100.0f);
    // Before its start it is empty: every vertex at its own corner.
    quad.fSetAngleLayout(1, 0.1f, texture, position, tMutableTexturedQuad::cClockwise);
    // All four meet at (100, 0), the top-right corner, so the quad covers no area.
    for (u32 corner = 0; corner < 4; ++corner)
    {
        EXPECT_EQ(v[corner].mX, 100.0f);
        EXPECT_EQ(v[corner].mY, 0.0f);
    }
    // -0.1 is 2 pi - 0.1: quarter 2 (3 pi / 2 to 2 pi) is past its middle; the bottom-right
    // corner moves up the right edge to 1 - tan 0.1.
    quad.fSetAngleLayout(2, -0.1f, texture, position, tMutableTexturedQuad::cClockwise);
    EXPECT_FLOAT_EQ(v[3].mX, 100.0f);
    EXPECT_NEAR(v[3].mY, 100.0f * (1.0f - tan01), 1e-3f);
    EXPECT_EQ(v[2].mY, 100.0f) << "the other three keep their corners";
    quad.fSetVertexUV(7, Math::tVec2f(0.5f, 0.5f)); // ignored
    quad.fSetVertexUV(1, Math::tVec2f(0.5f, 0.25f));
    EXPECT_EQ(v[1].mU, 0.5f);
    EXPECT_EQ(v[1].mV, 0.25f);
}
} // namespace
} // namespace Ekr::Gui
