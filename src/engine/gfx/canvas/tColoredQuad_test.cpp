#include "engine/gfx/canvas/tColoredQuad.hpp"

#include "engine/gfx/device/tRecordingDeviceTest_test.hpp"
#include "engine/gfx/drawing/tDefaultAllocators.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace Ekr::Gui
{
namespace
{
TEST(ColoredQuadColor, ComponentsPackTruncatedAndClamped)
{
    struct tCase
    {
        f32 mComponent;
        u32 mByte;
    };
    for (const tCase c : {tCase{1.5f, 255}, {-0.2f, 0}, {0.5f, 127}, {1.0f, 255}, {0.999f, 254}, {0.0f, 0}})
    {
        EXPECT_EQ(tColoredQuad::fPackColor(Math::tVec4f(c.mComponent, 0.0f, 0.0f, 0.0f)), c.mByte) << c.mComponent;
    }
    // Red in the lowest byte, alpha in the highest.
    EXPECT_EQ(tColoredQuad::fPackColor(Math::tVec4f(1.0f, 0.0f, 0.5f, 1.0f)), 0xFF7F00FFu);
}

class ColoredQuad : public Gfx::tRecordingDeviceTest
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
        const auto& slice = quad.fGeometry().fVertexSlice();
        ASSERT_EQ(slice.mCount, 4u);
        std::memcpy(out, slice.mAllocator->fGetVertex(slice.mFirst, 4), sizeof(out));
    }

    Gfx::tDefaultAllocators mAllocators;
};

TEST_F(ColoredQuad, ANewQuadIsEmptyWhiteThenSpansItsRect)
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
    quad.fSetRect(Math::tVec2f(5.0f, 6.0f), Math::tVec2f(30.0f, 20.0f));
    fReadVertices(quad, v);
    EXPECT_EQ(v[0].mX, 5.0f);
    EXPECT_EQ(v[0].mY, 6.0f);
    EXPECT_EQ(v[1].mX, 35.0f);
    EXPECT_EQ(v[2].mY, 26.0f);
    EXPECT_EQ(quad.fLocalRect().mBottom, 26.0f);
}

TEST_F(ColoredQuad, CornerColoursMakeAGradientThatSurvivesAReset)
{
    tColoredQuad quad(mAllocators);
    quad.fSetRect(Math::tVec2f(10.0f, 10.0f));
    const Math::tVec4f red(1.0f, 0.0f, 0.0f, 1.0f);
    const Math::tVec4f blue(0.0f, 0.0f, 1.0f, 1.0f);
    quad.fSetVertColors(red, red, blue, blue);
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
} // namespace
} // namespace Ekr::Gui
