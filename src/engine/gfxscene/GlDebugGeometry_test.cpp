// Debug lines and a box drawn through a viewport's lists on the OpenGL back end with the
// engine's solid-colour material, seen through the fixture's orthographic camera at z = -5
// looking along +z whose window spans -1 to 1: the projection mirrors x, so world (-x, y) is the
// target's normalised point (x, y).

#include "engine/gfxscene/tDebugGeometry.hpp"

#include "engine/gfx/device/tGlFrameTest_test.hpp"
#include "engine/gfx/drawing/MaterialKinds.hpp"
#include "engine/gfx/drawing/RenderListDrawing.hpp"
#include "engine/gfx/materials/tTestMaterialFamily_test.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace Ekr::Gfx
{
namespace
{
// The world x that shows at the centre of pixel column `c`.
f32 fColumn(u32 c)
{
    return 1.0f - 2.0f * (static_cast<f32>(c) + 0.5f) / static_cast<f32>(tGlFrameTest::cSize);
}

class GlDebugGeometry : public tGlFrameTest
{
protected:
    void SetUp() override
    {
        tGlFrameTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        mFile = std::make_unique<tPlacedMaterialFile>(fCompileEngineMaterial("solidcolor.mtlml"));
        ASSERT_EQ(mFile->fResult(), lip::tLoadResult::cOk);
        ASSERT_TRUE(fBuildMaterialFileRuntime(mFile->fFile(), *mDevice));
        tRefCounterPtr<tSolidColorMaterial> material(new tSolidColorMaterial());
        material->fSetMaterialFile(&mFile->fFile());
        mGeometry = std::make_unique<tDebugGeometry>();
        mGeometry->fCreateDeviceResources(*mDevice, material.fGetRawPtr());
        fLookAlongZ(0.0f);
    }
    void TearDown() override
    {
        mGeometry.reset();
        mFile.reset();
        tGlFrameTest::TearDown();
    }

    std::unique_ptr<tPlacedMaterialFile> mFile;
    std::unique_ptr<tDebugGeometry> mGeometry;
};

TEST_F(GlDebugGeometry, LinesAndABoxGiveTheirColoursWhereTheyLie)
{
    // A red line down column 10, a blue one down column 50; a box over columns 32 to 47 tinted
    // green.
    mGeometry->fAddLine(Math::tVec3f(fColumn(10), -1.0f, 0.5f), Math::tVec3f(fColumn(10), 1.0f, 0.5f),
                        Math::tVec4f(1.0f, 0.0f, 0.0f, 1.0f));
    mGeometry->fAddLine(Math::tVec3f(fColumn(50), -1.0f, 0.5f), Math::tVec3f(fColumn(50), 1.0f, 0.5f),
                        Math::tVec4f(0.0f, 0.0f, 1.0f, 1.0f));
    mGeometry->fAddBox(Math::tAabbf(Math::tVec3f(-0.5f, -0.5f, 0.4f), Math::tVec3f(0.0f, 0.5f, 0.6f)),
                       Math::tVec4f(0.0f, 1.0f, 0.0f, 1.0f));

    fBindTarget();
    const f32 black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    mDevice->fImmediateContext()->ClearRenderTargetView(mTargetView.fGet(), black);
    tRenderableLists lists;
    mGeometry->fRender(*mViewport, lists);
    lists.fSort();
    fRenderAll(lists, *mDevice, mPass);

    EXPECT_EQ(fPixel(nullptr, 10, 32), (std::vector<u8>{255, 0, 0, 255}));
    EXPECT_EQ(fPixel(nullptr, 50, 32), (std::vector<u8>{0, 0, 255, 255}));
    // The face towards the camera (-z) is lit at 0.5: 127.5 truncated to 127, times the tint.
    EXPECT_EQ(fPixel(nullptr, 40, 32), (std::vector<u8>{0, 127, 0, 255}));
    EXPECT_EQ(fPixel(nullptr, 40, 4), (std::vector<u8>{0, 0, 0, 0})) << "above the box";
    EXPECT_EQ(fPixel(nullptr, 20, 32), (std::vector<u8>{0, 0, 0, 0})) << "between the lines";
}
} // namespace
} // namespace Ekr::Gfx
