// The cursor's ring drawn on the OpenGL back end with the engine's cursor material: the volume
// of half width 0.5 at the origin, seen straight down through an orthographic window of 2 x 2 on
// the 64 x 64 target (16 pixels to a unit). The scene's depth comes from a one-texel depth map
// (under an orthographic camera the scene point's x and z do not depend on it); the ring map is
// one texel. Inside the ring's radius the pixel shows the ring map's texel; beyond it, and off
// the sector, the clear colour stays.

#include "engine/gfxscene/tProjCursorEntity.hpp"

#include "engine/gfx/allocators/tGeometryBufferVRamAllocator.hpp"
#include "engine/gfx/allocators/tIndexBufferVRamAllocator.hpp"
#include "engine/gfx/allocators/tSliceAllocator.hpp"
#include "engine/gfx/device/tGlFrameTest_test.hpp"
#include "engine/gfx/drawing/RenderListDrawing.hpp"
#include "engine/gfx/formats/VertexFormats.hpp"
#include "engine/gfx/materials/tTestMaterialFamily_test.hpp"
#include "engine/gfx/textures/TextureAccess.hpp"
#include "engine/gfx/textures/TextureFixtures_test.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace Ekr::Gfx
{
namespace
{
const u8 cRingTexel[4] = {200, 120, 40, 255};

class GlProjCursorEntity : public tGlFrameTest
{
protected:
    void SetUp() override
    {
        tGlFrameTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        mFile = std::make_unique<tPlacedMaterialFile>(fCompileEngineMaterial("projcursor.mtlml"));
        ASSERT_EQ(mFile->fResult(), lip::tLoadResult::cOk);
        ASSERT_TRUE(fBuildMaterialFileRuntime(mFile->fFile(), *mDevice));
        ASSERT_TRUE(fLoadTexels(mRing, *mDevice, cRingTexel, 1));
        const u8 depth[4] = {126, 126, 126, 255};
        ASSERT_TRUE(fLoadTexels(mDepth, *mDevice, depth, 1));

        mVertices = new tGeometryBufferVRamAllocator();
        mVertices->fAllocate(*mDevice, VertexFormats::fPosition(), 32, tVRamBuffer::cLockable);
        mIndices = new tIndexBufferVRamAllocator();
        mIndices->fAllocate(*mDevice, tIndexFormat::fMake(cIndexStorage16, cPrimitiveTriangleList), 72, 24,
                            tVRamBuffer::cLockable);
        mCursor = new tProjCursorEntity();
        mCursor->fSetShape(0, 0.5f, 1.0f, 1.0f);
        mCursor->fInit(mDevice.fGetRawPtr(), nullptr, nullptr, nullptr, mVertices.fGetRawPtr(),
                       mIndices.fGetRawPtr());
        tProjCursorMaterial& material = *mCursor->fMaterial();
        material.fSetMaterialFile(&mFile->fFile());
        material.mColorMap.fSetPlatformHandle(mRing.fHandle());
        material.mColorMap.fSetSampler(cFilterPoint, cAddressModeClamp);
        material.mDepthBuffer.fSetPlatformHandle(mDepth.fHandle());
        material.mDepthBuffer.fSetSampler(cFilterPoint, cAddressModeClamp);

        // Straight down from 5 above, the window 2 x 2 around the origin.
        mCamera = tCamera(tLens::fOrthographic(0.1f, 10.0f, 2.0f, 2.0f),
                          tTripod{Math::tVec3f(0.0f, 5.0f, 0.0f), Math::tVec3f(0.0f, 0.0f, 0.0f),
                                  Math::tVec3f(0.0f, 0.0f, 1.0f)});
        mViewport->fSetCamera(mCamera);
        mCameraMatrices.mWorldToProjection = mCamera.fWorldToProjection();
        mPass.mCamera = &mCameraMatrices;
    }
    void TearDown() override
    {
        mCursor.fRelease();
        mVertices.fRelease();
        mIndices.fRelease();
        mFile.reset();
        tGlFrameTest::TearDown();
    }
    // Clears the target to blue and draws the volume in the colour pass.
    void fDraw()
    {
        fBeginFrameAllAllocators();
        fBeginFrameAllIndexAllocators();
        fBindTarget();
        const f32 blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        mDevice->fImmediateContext()->ClearRenderTargetView(mTargetView.fGet(), blue);
        tRenderableLists lists;
        mCursor->fAddToRenderLists(*mViewport, lists);
        ASSERT_TRUE(mCursor->fRenderBatch());
        lists.fSort();
        mPass.mPassKind = 0;
        fRenderAll(lists, *mDevice, mPass);
        mDevice->fSetBoundPass(nullptr);
    }
    // The target pixel of a point of the ground.
    std::pair<u32, u32> fPixelOf(f32 x, f32 z) const
    {
        const Math::tVec3f p = mCamera.fProject(Math::tVec3f(x, 0.0f, z));
        return {static_cast<u32>(p.x * cSize), static_cast<u32>(p.y * cSize)};
    }
    bool fPainted(f32 x, f32 z)
    {
        const auto [px, py] = fPixelOf(x, z);
        return fPixel(nullptr, px, py) == std::vector<u8>(cRingTexel, cRingTexel + 4);
    }
    bool fClear(f32 x, f32 z)
    {
        const auto [px, py] = fPixelOf(x, z);
        return fPixel(nullptr, px, py) == std::vector<u8>{0, 0, 255, 255};
    }

    std::unique_ptr<tPlacedMaterialFile> mFile;
    tPlatformTexture mRing;
    tPlatformTexture mDepth;
    tCamera mCamera;
    tRefCounterPtr<tGeometryBufferVRamAllocator> mVertices;
    tRefCounterPtr<tIndexBufferVRamAllocator> mIndices;
    tRefCounterPtr<tProjCursorEntity> mCursor;
};

TEST_F(GlProjCursorEntity, TheFullRingPaintsTheGroundWithinItsHalfWidth)
{
    fDraw();
    ASSERT_FALSE(HasFatalFailure());
    // 0.3 from the centre is inside the radius 0.5 (and inside the box), 0.7 beyond the box.
    for (const auto& [x, z] :
         {std::pair{0.3f, 0.0f}, {-0.3f, 0.0f}, {0.0f, 0.3f}, {0.0f, -0.3f}, {0.0f, 0.0f}})
    {
        EXPECT_TRUE(fPainted(x, z)) << x << ", " << z;
    }
    for (const auto& [x, z] : {std::pair{0.7f, 0.0f}, {0.0f, -0.7f}})
    {
        EXPECT_TRUE(fClear(x, z)) << x << ", " << z;
    }
    // Inside the box's corner but beyond the radius: sqrt(0.42^2 + 0.42^2) = 0.59.
    EXPECT_TRUE(fClear(0.42f, 0.42f));
}

TEST_F(GlProjCursorEntity, ASectorKeepsTheDirectionsWithinHalfItsArc)
{
    // From -pi/2 over pi: the middle direction is angle 0, (sin 0, cos 0) = +z, half the arc
    // pi/2: the half with z > 0 stays.
    mCursor->fSetSector(-1.5707964f, 3.1415927f);
    fDraw();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(fPainted(0.0f, 0.3f));
    EXPECT_TRUE(fPainted(0.2f, 0.2f));
    EXPECT_TRUE(fClear(0.0f, -0.3f));
    EXPECT_TRUE(fClear(-0.2f, -0.2f));
}
} // namespace
} // namespace Ekr::Gfx
