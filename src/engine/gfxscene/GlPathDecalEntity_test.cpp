// A path decal drawn on the OpenGL back end with the engine's decal material: the flat 1 x 1
// rectangle the scene compiler writes (facing up, its triangles as the compiler winds them) seen
// straight down through an orthographic window of 2 x 2, so it covers the middle half of the
// target. The colour passes show its diffuse map as it is; a decal accepting lights writes its
// diffuse map into the G-buffer's first target and its normal, 0.5 + 0.5 n, into the second.
// As in the program, recorded writes are not sent at a frame's start (no UI movie switched them
// on): the decal's own geometry must reach the device when it is set up.

#include "engine/gfxscene/tPathDecalEntity.hpp"

#include "engine/gfx/allocators/tGeometryBufferVRamAllocator.hpp"
#include "engine/gfx/allocators/tIndexBufferVRamAllocator.hpp"
#include "engine/gfx/allocators/tSliceAllocator.hpp"
#include "engine/gfx/device/tGlFrameTest_test.hpp"
#include "engine/gfx/drawing/RenderListDrawing.hpp"
#include "engine/gfx/drawing/tDecalMaterial.hpp"
#include "engine/gfx/formats/VertexFormats.hpp"
#include "engine/gfx/materials/tTestMaterialFamily_test.hpp"
#include "engine/gfx/textures/TextureFixtures_test.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace Ekr::Gfx
{
namespace
{
// The texel of the decal's one-texel map.
const u8 cTexel[4] = {200, 120, 40, 255};

class GlPathDecalEntity : public tGlFrameTest
{
protected:
    void SetUp() override
    {
        tGlFrameTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        fSetPendingUploadsEnabled(false);
        mFile = std::make_unique<tPlacedMaterialFile>(fCompileEngineMaterial("decal.mtlml"));
        ASSERT_EQ(mFile->fResult(), lip::tLoadResult::cOk);
        ASSERT_TRUE(fBuildMaterialFileRuntime(mFile->fFile(), *mDevice));

        ASSERT_TRUE(fLoadTexels(mTexture, *mDevice, cTexel, 1));

        mMaterial = new tDecalMaterial();
        mMaterial->fSetMaterialFile(&mFile->fFile());
        mMaterial->mDiffuseMap.fSetPlatformHandle(mTexture.fHandle());
        mMaterial->mDiffuseMap.fSetSampler(cFilterPoint, cAddressModeClamp);

        fMakeDecal(0xFFFFFFFFu);
        ASSERT_FALSE(HasFatalFailure());

        // Straight down from 5 above, the window 2 x 2 around the origin.
        const tCamera camera(tLens::fOrthographic(0.1f, 10.0f, 2.0f, 2.0f),
                             tTripod{Math::tVec3f(0.0f, 5.0f, 0.0f), Math::tVec3f(0.0f, 0.0f, 0.0f),
                                     Math::tVec3f(0.0f, 0.0f, 1.0f)});
        mViewport->fSetCamera(camera);
        mCameraMatrices.mWorldToProjection = camera.fWorldToProjection();
        mPass.mCamera = &mCameraMatrices;
    }
    // The decal with every vertex in the colour (0xAABBGGRR, as the decal vertex stores it).
    void fMakeDecal(u32 colour)
    {
        mDecal.fRelease();
        mVertices.fRelease();
        mIndices.fRelease();
        mVertices = new tGeometryBufferVRamAllocator();
        mVertices->fAllocate(*mDevice, VertexFormats::fDecal(), 64, tVRamBuffer::cLockable);
        mIndices = new tIndexBufferVRamAllocator();
        mIndices->fAllocate(*mDevice, tIndexFormat::fMake(cIndexStorage16, cPrimitiveTriangleList), 96, 32,
                            tVRamBuffer::cLockable);
        // The scene compiler's rectangle of 1 x 1: corners, texture coordinates and winding.
        const f32 corners[4][4] = {{-0.5f, -0.5f, 0.f, 0.f},
                                   {0.5f, -0.5f, 1.f, 0.f},
                                   {0.5f, 0.5f, 1.f, 1.f},
                                   {-0.5f, 0.5f, 0.f, 1.f}};
        tDecalRenderVertex vertices[4] = {};
        for (u32 i = 0; i < 4; ++i)
        {
            vertices[i].mP = Math::tVec3f(corners[i][0], 0.f, corners[i][1]);
            vertices[i].mN = Math::tVec3f(0.f, 1.f, 0.f);
            vertices[i].mTan = Math::tVec4f(1.f, 0.f, 0.f, 1.f);
            vertices[i].mUv = Math::tVec2f(corners[i][2], corners[i][3]);
            vertices[i].mColor = colour;
        }
        const u16 indices[6] = {0, 3, 1, 1, 3, 2};
        mDecal = new tPathDecalEntity(
            Math::tAabbf(Math::tVec3f(-0.5f, 0.f, -0.5f), Math::tVec3f(0.5f, 0.f, 0.5f)));
        ASSERT_TRUE(mDecal->fSetup(indices, 6, vertices, 4, mMaterial.fGetRawPtr(), mVertices.fGetRawPtr(),
                                   mIndices.fGetRawPtr()));
        mDecal->fSetDepthBias(-1, 0);
    }
    void TearDown() override
    {
        mDecal.fRelease();
        mMaterial.fRelease();
        mVertices.fRelease();
        mIndices.fRelease();
        mFile.reset();
        tGlFrameTest::TearDown();
    }
    // Starts a frame as the screen does, clears the target to blue and draws the decal in the
    // pass kind.
    void fDraw(u32 passKind)
    {
        fBeginFrameAllAllocators();
        fBeginFrameAllIndexAllocators();
        fBindTarget();
        const f32 blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        mDevice->fImmediateContext()->ClearRenderTargetView(mTargetView.fGet(), blue);
        tRenderableLists lists;
        mDecal->fAddToRenderLists(*mViewport, lists);
        ASSERT_TRUE(mDecal->fRenderBatch());
        lists.fSort();
        mPass.mPassKind = passKind;
        fRenderAll(lists, *mDevice, mPass);
        mDevice->fSetBoundPass(nullptr);
    }

    std::unique_ptr<tPlacedMaterialFile> mFile;
    tPlatformTexture mTexture;
    tRefCounterPtr<tDecalMaterial> mMaterial;
    tRefCounterPtr<tGeometryBufferVRamAllocator> mVertices;
    tRefCounterPtr<tIndexBufferVRamAllocator> mIndices;
    tRefCounterPtr<tPathDecalEntity> mDecal;
};

TEST_F(GlPathDecalEntity, TheDecalShowsItsDiffuseMapInTheColourAndGBufferPasses)
{
    const std::vector<u8> texel(cTexel, cTexel + 4);
    const std::vector<u8> blue{0, 0, 255, 255};
    struct tCase
    {
        u32 mPassKind;
        bool mLit;
        const char* mName;
    };
    // 0: the colour pass; 5: the G-buffer pass; 4: the G-buffer pass after the depth pre-pass.
    const tCase cases[] = {{0, false, "colour"}, {5, true, "G-buffer"}, {4, true, "G-buffer after pre-pass"}};
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        mMaterial->mAcceptsLights = c.mLit ? 1u : 0u;
        fDraw(c.mPassKind);
        // The middle half of the target, 16 to 47 both ways.
        for (const u32 at : {18u, 32u, 45u})
        {
            EXPECT_EQ(fPixel(nullptr, at, 32), texel) << at << ", 32";
            EXPECT_EQ(fPixel(nullptr, 32, at), texel) << "32, " << at;
        }
        EXPECT_EQ(fPixel(nullptr, 4, 32), blue);
        EXPECT_EQ(fPixel(nullptr, 32, 60), blue);
    }
}

TEST_F(GlPathDecalEntity, TheVertexColourTintsTheColourAndGBufferPassesAlike)
{
    // Red 0x40, green 0xFF, blue 0x80: the texel (200, 120, 40) becomes 200 x 64 / 255 = 50.2,
    // 120 and 40 x 128 / 255 = 20.1.
    fMakeDecal(0xFF80FF40u);
    ASSERT_FALSE(HasFatalFailure());
    const u8 expected[4] = {50, 120, 20, 255};
    for (const u32 passKind : {0u, 5u, 4u})
    {
        SCOPED_TRACE(passKind);
        mMaterial->mAcceptsLights = passKind != 0 ? 1u : 0u;
        fDraw(passKind);
        const std::vector<u8> pixel = fPixel(nullptr, 32, 32);
        ASSERT_EQ(pixel.size(), 4u);
        for (u32 c = 0; c < 4; ++c)
        {
            EXPECT_NEAR(pixel[c], expected[c], 1) << c;
        }
    }
}
} // namespace
} // namespace Ekr::Gfx
