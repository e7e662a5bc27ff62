#include "game/camera/tUseUnitCamera.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Gav
{
namespace
{
using Ekr::Math::tVec3f;

const tVec3f cRest(3.0f, 4.0f, 5.0f);

// An RTS camera on a viewport of its own whose camera rests at (3, 4, 5) looking along +z, so
// that the camera's X axis is the world's x axis.
class UseUnitCamera : public ::testing::Test
{
protected:
    UseUnitCamera()
    {
        Ekr::Gfx::tCamera camera;
        camera.fCopy(mViewport->fCamera());
        camera.fSetTripod(
            Ekr::Gfx::tTripod{cRest, cRest + tVec3f(0.0f, 0.0f, 1.0f), tVec3f(0.0f, 1.0f, 0.0f)});
        mViewport->fSetCamera(camera);
    }
    const tVec3f& fEye() const { return mViewport->fCamera().fEye(); }

    Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> mViewport{new Ekr::Gfx::tViewport(0, nullptr)};
    Ekr::tRefCounterPtr<tRTSCamera> mCamera{new tRTSCamera(mViewport.fGetRawPtr(), nullptr, false)};
};

// A shake of amplitude (0.5, 0) for 0.09 s moves the camera along its X axis alone, each frame
// by less than 0.75 (the amplitude times a direction of length 1 at most times a factor below
// 1.5) about the rest (the last frame's offset is taken back first); once the shake has run out
// the camera is back at its rest. An inactive camera and a frame of no time leave the view alone.
TEST_F(UseUnitCamera, AShakeJittersTheActiveCameraAboutItsRestAndLeavesItThere)
{
    mCamera->fAddShake(Ekr::Math::tVec2f(0.5f, 0.0f), 0.09f);
    mCamera->fOnTick(1.0f / 60.0f);
    EXPECT_EQ(fEye().x, cRest.x) << "an inactive camera does not shake";
    mCamera->fSetActive(true);
    mCamera->fOnTick(0.0f);
    EXPECT_EQ(fEye().x, cRest.x) << "a paused frame does not shake";
    int frames = 0;
    bool moved = false;
    for (; mCamera->fShakeCount() != 0 && frames < 20; ++frames)
    {
        mCamera->fOnTick(1.0f / 60.0f);
        if (mCamera->fShakeCount() == 0)
        {
            break;
        }
        const float offset = std::fabs(fEye().x - cRest.x);
        moved = moved || offset > 0.0f;
        EXPECT_LT(offset, 0.75f + 1e-5f) << "frame " << frames;
        EXPECT_EQ(fEye().y, cRest.y);
        EXPECT_EQ(fEye().z, cRest.z);
    }
    // 0.09 s of 1/60 s frames: six frames shake, the seventh finds the shake run out.
    EXPECT_EQ(frames, 6);
    EXPECT_TRUE(moved);
    EXPECT_NEAR(fEye().x, cRest.x, 1e-5f);
    EXPECT_EQ(fEye().y, cRest.y);
    EXPECT_EQ(fEye().z, cRest.z);
    EXPECT_NEAR(mViewport->fCamera().fTripod().mLookAt.z, cRest.z + 1.0f, 1e-5f);
}
} // namespace
} // namespace Gav
