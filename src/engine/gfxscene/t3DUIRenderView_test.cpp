#include "engine/gfxscene/t3DUIRenderView.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Ekr::Gfx
{
namespace
{
using Math::tVec3f;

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
        {"scaled columns, wide", Math::tMat3f(tVec3f(1, 0, 0), tVec3f(0, 2, 0), tVec3f(0, 0, 4), tVec3f(5, 6, 7)),
         512, 256, {5, 6, 7}, {5, 6, 8}, {0, 1, 0}, 2.0f},
        // Looking along +x with +z up.
        {"turned", Math::tMat3f(tVec3f(0, 1, 0), tVec3f(0, 0, 3), tVec3f(3, 0, 0), tVec3f(0, 0, 0)), 100, 200,
         {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 0.5f},
        {"no height counts as square", Math::tMat3f::cIdentity, 64, 0, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 1.0f},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        t3DUIRenderView view;
        EXPECT_EQ(view.mBackgroundColor.w, 0.0f);
        view.fSetupView(c.mTransform, tResourcePtr(), c.mWidth, c.mHeight);
        const tTripod& tripod = view.mCamera.fTripod();
        fExpectNear(tripod.mEye, c.mEye);
        fExpectNear(tripod.mLookAt, c.mLookAt);
        fExpectNear(tripod.mUp, c.mUp);
        const tLens& lens = view.mCamera.fLens();
        EXPECT_NEAR(lens.fAspect(), c.mAspect, 1e-6f);
        EXPECT_EQ(lens.mNear, 1.0f);
        EXPECT_EQ(lens.mFar, 1000.0f);
        EXPECT_EQ(lens.mKind, tLens::cPerspective);
    }
}
} // namespace Ekr::Gfx
