// The RTS cursor drawn through its line renderable on the OpenGL back end with the engine's
// solid-colour material, seen through the fixture's orthographic camera at z = -5 looking along
// +z, whose window spans -1 to 1 (32 pixels to a unit on the 64 x 64 target): the projection
// mirrors x, so world (-x, y) is the target's normalised point (x, y). The cursor's frame lays
// its circle in the plane z = 0.5 facing the camera, its forward axis world y: the circle's near
// half (toward -y) is solid, its far half fades out.

#include "game/cursor/tRTSCursorDisplay.hpp"

#include "game/player/tPlayer.hpp"
#include "game/turret/tFakeTurretServices_test.hpp"

#include "engine/gfx/allocators/tGeometryBufferVRamAllocator.hpp"
#include "engine/gfx/allocators/tIndexBufferVRamAllocator.hpp"
#include "engine/gfx/device/tGlFrameTest_test.hpp"
#include "engine/gfx/drawing/MaterialKinds.hpp"
#include "engine/gfx/drawing/RenderListDrawing.hpp"
#include "engine/gfx/formats/VertexFormats.hpp"
#include "engine/gfx/materials/tTestMaterialFamily_test.hpp"
#include "engine/gfxscene/tDebugLineEntity.hpp"
#include "engine/user/tUser.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::u32;
using Ekr::u8;
using Ekr::Math::tVec3f;
using Ekr::Math::tVec4f;

class GlRTSCursorDisplay : public Ekr::Gfx::tGlFrameTest
{
protected:
    void SetUp() override
    {
        tGlFrameTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        mFile = std::make_unique<Ekr::Gfx::tPlacedMaterialFile>(
            Ekr::Gfx::fCompileEngineMaterial("solidcolor.mtlml"));
        ASSERT_EQ(mFile->fResult(), Ekr::lip::tLoadResult::cOk);
        ASSERT_TRUE(Ekr::Gfx::fBuildMaterialFileRuntime(mFile->fFile(), *mDevice));
        mMaterial = new Ekr::Gfx::tSolidColorMaterial();
        mMaterial->fSetMaterialFile(&mFile->fFile());
        mVertices = new Ekr::Gfx::tGeometryBufferVRamAllocator();
        mVertices->fAllocate(*mDevice, Ekr::Gfx::VertexFormats::fPositionColor(), 1024,
                             Ekr::Gfx::tVRamBuffer::cLockable);
        mIndices = new Ekr::Gfx::tIndexBufferVRamAllocator();
        mIndices->fAllocate(
            *mDevice,
            Ekr::Gfx::tIndexFormat::fMake(Ekr::Gfx::cIndexStorage16, Ekr::Gfx::cPrimitiveTriangleList), 1024,
            1024 / 3, Ekr::Gfx::tVRamBuffer::cLockable);
        mUser->fSetViewport(nullptr, mViewport.fGetRawPtr());
        fLookAlongZ(0.0f);
        mFrame.fSetXAxis(tVec3f(1.0f, 0.0f, 0.0f));
        mFrame.fSetYAxis(tVec3f(0.0f, 0.0f, -1.0f));
        mFrame.fSetZAxis(tVec3f(0.0f, 1.0f, 0.0f));
        // Half a pixel up, so that the circles' near points lie on pixel centres.
        mFrame.fSetTranslation(tVec3f(0.0f, 0.015625f, 0.5f));
    }
    void TearDown() override
    {
        tRTSCursorDisplay::fCursorTint() = mTint;
        if (mUser)
        {
            mUser->fSetViewport(nullptr, nullptr);
        }
        mIndices = nullptr;
        mVertices = nullptr;
        mMaterial = nullptr;
        mFile.reset();
        tGlFrameTest::TearDown();
    }
    // The display's renderables drawn into the cleared target.
    void fDraw(const tRTSCursorDisplay& display)
    {
        fBindTarget();
        const f32 clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        mDevice->fImmediateContext()->ClearRenderTargetView(mTargetView.fGet(), clear);
        Ekr::Gfx::tRenderableLists lists;
        display.fCursorRenderable()->fAddToRenderLists(*mViewport, lists);
        if (display.fOtherCursorRenderable() != nullptr)
        {
            display.fOtherCursorRenderable()->fAddToRenderLists(*mViewport, lists);
        }
        lists.fSort();
        Ekr::Gfx::fRenderAll(lists, *mDevice, mPass);
    }
    tRTSCursorDisplay::tDrawSetup fSetup() const
    {
        tRTSCursorDisplay::tDrawSetup setup;
        setup.mDevice = mDevice.fGetRawPtr();
        setup.mLineMaterial = mMaterial.fGetRawPtr();
        setup.mLineVertices = mVertices.fGetRawPtr();
        setup.mLineIndices = mIndices.fGetRawPtr();
        return setup;
    }

    tFakeTurretServices mTurretHost;
    std::unique_ptr<Ekr::Gfx::tPlacedMaterialFile> mFile;
    Ekr::tRefCounterPtr<Ekr::Gfx::tSolidColorMaterial> mMaterial;
    Ekr::tRefCounterPtr<Ekr::Gfx::tGeometryBufferVRamAllocator> mVertices;
    Ekr::tRefCounterPtr<Ekr::Gfx::tIndexBufferVRamAllocator> mIndices;
    Ekr::tRefCounterPtr<Ekr::tUser> mUser{new Ekr::tUser(false)};
    tPlayerPtr mPlayer{new tPlayer(mUser)};
    Ekr::Math::tMat3f mFrame = Ekr::Math::tMat3f::cIdentity;
    const tVec4f mTint = tRTSCursorDisplay::fCursorTint();
};

// Over nothing with a gamepad the cursor is a white circle of radius R (0.8125 here) and a black
// one of 0.5, tinted with the cursor tint. The near point of the outer circle, world
// (0, 0.015625 - 0.8125), is the centre of row 57: white times the tint (1, 0.5, 0.25) at
// alpha 1. The inner circle's, y = -0.484375, the centre of row 47, is black; the centre and a
// point between the circles stay clear. In multiplayer the other
// cursor's look, drawn at the same place, never shows in a local player's viewport (its mask is
// 0): the pixels are those of the own cursor.
TEST_F(GlRTSCursorDisplay, TheCursorCircleIsDrawnInTheCursorTint)
{
    tRTSCursorDisplay::fCursorTint() = tVec4f(1.0f, 0.5f, 0.25f, 1.0f);
    for (const bool multiplayer : {false, true})
    {
        tRTSCursorDisplay display(mPlayer.fGetRawPtr(), multiplayer, false);
        display.fSetupDrawing(fSetup());
        display.fUpdate(1.0f / 60.0f, mFrame, 0.8125f, nullptr, false, false);
        fDraw(display);
        EXPECT_TRUE(fNear(fPixel(nullptr, 32, 57), {255, 128, 64, 255})) << multiplayer;
        EXPECT_TRUE(fNear(fPixel(nullptr, 32, 47), {0, 0, 0, 255})) << multiplayer;
        EXPECT_EQ(fPixel(nullptr, 32, 32), (std::vector<u8>{0, 0, 0, 0})) << "the centre";
        EXPECT_EQ(fPixel(nullptr, 32, 52), (std::vector<u8>{0, 0, 0, 0})) << "between the circles";
        EXPECT_EQ(fPixel(nullptr, 60, 32), (std::vector<u8>{0, 0, 0, 0})) << "outside";
    }
}

// With a mouse (keyboard-and-mouse mode) no cursor circle is drawn.
TEST_F(GlRTSCursorDisplay, AMouseDrawsNoCursorCircle)
{
    tRTSCursorDisplay display(mPlayer.fGetRawPtr(), false, false);
    display.fSetupDrawing(fSetup());
    display.fUpdate(1.0f / 60.0f, mFrame, 0.8125f, nullptr, true, false);
    fDraw(display);
    EXPECT_EQ(fPixel(nullptr, 32, 57), (std::vector<u8>{0, 0, 0, 0}));
    EXPECT_EQ(fPixel(nullptr, 32, 47), (std::vector<u8>{0, 0, 0, 0}));
}
} // namespace
} // namespace Gav
