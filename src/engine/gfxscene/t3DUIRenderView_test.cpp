/*
 * Checks the view in two stages. The table test needs no device: it feeds transforms and sizes to
 * the camera setup and compares eye, look-at, up and lens. The fixture tests run the whole setup
 * on a recording device, once with a texture file written beforehand and once with a path that has
 * no file, and look at the targets that result.
 */
#include "engine/gfxscene/t3DUIRenderView.hpp"

#include "engine/gfx/device/tDeviceFileTest_test.hpp"
#include "engine/gfx/device/tRecordingDeviceTest_test.hpp"
#include "engine/gfx/textures/TextureFixtures_test.hpp"
#include "engine/gfx/textures/tTextureFile.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Ekr::Gfx
{
namespace
{
using Math::tVec3f;

// Compares each component within 1e-6, since normalising may round; a failure prints the index of
// the component.
void fExpectNear(const tVec3f& got, const tVec3f& expected)
{
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(got[i], expected[i], 1e-6f) << i;
    }
}
} // namespace

TEST(UI3DRenderView, TheTransformPlacesTheCameraAndTheTextureGivesTheAspect)
{
    struct tCase
    {
        const char* mName;
        Math::tMat3f mTransform;
        u32 mWidth, mHeight;
        tVec3f mEye, mLookAt, mUp;
        f32 mAspect;
    };
    const tCase cases[] = {
        {"identity, square", Math::tMat3f::cIdentity, 256, 256, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 1.0f},
        // Z column (0, 0, 4) and Y column (0, 2, 0): still one unit ahead, unit up.
        {"scaled columns, wide",
         Math::tMat3f(tVec3f(1, 0, 0), tVec3f(0, 2, 0), tVec3f(0, 0, 4), tVec3f(5, 6, 7)),
         512,
         256,
         {5, 6, 7},
         {5, 6, 8},
         {0, 1, 0},
         2.0f},
        // Looking along +x with +z up.
        {"turned",
         Math::tMat3f(tVec3f(0, 1, 0), tVec3f(0, 0, 3), tVec3f(3, 0, 0), tVec3f(0, 0, 0)),
         100,
         200,
         {0, 0, 0},
         {1, 0, 0},
         {0, 0, 1},
         0.5f},
        {"no height counts as square", Math::tMat3f::cIdentity, 64, 0, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 1.0f},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        t3DUIRenderView view;
        EXPECT_EQ(view.mBackgroundColor.w, 0.0f);
        // An empty texture pointer is enough, because the camera depends only on the transform and
        // the two sizes passed in.
        view.fSetupView(c.mTransform, tResourcePtr(), c.mWidth, c.mHeight);
        const tTripod& tripod = view.mCamera.fTripod();
        fExpectNear(tripod.mEye, c.mEye);
        fExpectNear(tripod.mLookAt, c.mLookAt);
        fExpectNear(tripod.mUp, c.mUp);
        const tLens& lens = view.mCamera.fLens();
        EXPECT_NEAR(lens.fAspect(), c.mAspect, 1e-6f);
        // Near, far and lens kind are the same for every case, so they stand here and not in the
        // table.
        EXPECT_EQ(lens.mNear, 1.0f);
        EXPECT_EQ(lens.mFar, 1000.0f);
        EXPECT_EQ(lens.mKind, tLens::cPerspective);
    }
}
namespace
{
class UI3DRenderViewSetup : public tDeviceFileTest<tRecordingDeviceTest>
{
protected:
    void SetUp() override
    {
        tDeviceFileTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this test the
        // code below would go on to dereference a device that may not exist.
        if (HasFatalFailure())
        {
            return;
        }
        // The texture file classes are registered before a test loads a texture through the depot.
        fRegisterTextureFileClasses();
        // The screen's depth: depth with stencil, shader-readable (0x400 | 13), one sample.
        mScreenDepth = new tRenderTarget(*mDevice, 16, 16, 0x400 | 13, 1, tRenderTarget::cDepthFlag | 1);
    }
    void TearDown() override
    {
        // The target was made on the fixture's device, so it is let go before the base class tears
        // down.
        mScreenDepth.fRelease();
        tDeviceFileTest::TearDown();
    }
    void fWriteTexture(const std::string& name, u32 width, u32 height)
    {
        // The trailing b makes the compiled name that the setup looks for: "ui/portrait.png" is
        // written as "data/ui/portrait.pngb".
        fWriteRaw("data/" + name + "b", Gfx::fFlatTextureFile(width, height));
    }

    tRefCounterPtr<tRenderTarget> mScreenDepth;
};
} // namespace

TEST_F(UI3DRenderViewSetup, RendersIntoTheElementsTexture)
{
    // The size differs from the 16 by 16 screen depth, so the checks below show that the targets
    // follow the texture; 64 / 32 also gives the aspect of 2.
    fWriteTexture("ui/portrait.png", 64, 32);
    tRefCounterPtr<t3DUIRenderView> view(new t3DUIRenderView());
    // The path uses a backslash while the file was written with a slash, so the lookup has to
    // treat both as the same name.
    view->fSetup(*mDevice, *mDepot, *mScreenDepth, tResourcePtr(), Math::tMat3f::cIdentity,
                 tFilePathPtr("ui\\portrait.png"));
    ASSERT_TRUE(view->mTexture);
    EXPECT_TRUE(view->mTexture->fIsLoaded());
    ASSERT_TRUE(view->mTarget);
    EXPECT_EQ(view->mTarget->fWidth(), 64u);
    EXPECT_EQ(view->mTarget->fHeight(), 32u);
    ASSERT_EQ(view->mTarget->fColorTargetCount(), 1u);
    // The colour target is the texture itself; the depth target is the view's own.
    EXPECT_EQ(view->mTarget->fColorTarget(0)->fPlatformHandle(), view->mTextureHandle.fGetRawPtr());
    ASSERT_NE(view->mTarget->fDepthTarget(), nullptr);
    // Sharing the screen's depth target would fail here; the view takes only its format, less the
    // 0x400 bit, and its sample count.
    EXPECT_NE(view->mTarget->fDepthTarget(), mScreenDepth.fGetRawPtr());
    EXPECT_EQ(view->mTarget->fDepthTarget()->fFormat(), 13u);
    EXPECT_EQ(view->mTarget->fDepthTarget()->fSampleCount(), 1u);
    EXPECT_NEAR(view->mCamera.fLens().fAspect(), 2.0f, 1e-6f);
    EXPECT_FALSE(view->mLight) << "no element, no light";
}

TEST_F(UI3DRenderViewSetup, AMissingTextureLeavesNoTargets)
{
    tRefCounterPtr<t3DUIRenderView> view(new t3DUIRenderView());
    // No file was written for this path, so width and height stay 0 and the setup returns before
    // making targets.
    view->fSetup(*mDevice, *mDepot, *mScreenDepth, tResourcePtr(), Math::tMat3f::cIdentity,
                 tFilePathPtr("ui\\missing.png"));
    EXPECT_FALSE(view->mTarget);
    EXPECT_FALSE(view->mTextureHandle);
    // The camera is placed even so, with the square aspect used for a size of 0 by 0.
    EXPECT_NEAR(view->mCamera.fLens().fAspect(), 1.0f, 1e-6f);
}
} // namespace Ekr::Gfx
