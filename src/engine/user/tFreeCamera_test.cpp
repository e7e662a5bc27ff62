#include "engine/user/tFreeCamera.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/input/tGamepad.hpp"
#include "engine/user/tUser.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Ekr
{
namespace
{
constexpr f32 cStep = 1.0f / 60.0f;

class tOneViewportScreen : public Gfx::tViewportScreen
{
public:
    u32 fBackBufferWidth() const override { return 1280; }
    u32 fBackBufferHeight() const override { return 720; }
    u32 fViewportCount() const override { return 1; }
    const Gfx::tViewport* fViewport(u32) const override { return mViewport.fGetRawPtr(); }

    tRefCounterPtr<Gfx::tViewport> mViewport{new Gfx::tViewport(0, this)};
};

struct tLine
{
    f32 mX, mY;
    std::string mText;
    Math::tVec4f mColour;
};
std::vector<tLine> gLines;
void fRecordLine(f32 x, f32 y, const char* text, const Math::tVec4f& colour)
{
    gLines.push_back({x, y, text, colour});
}

// A user on the one viewport with a gamepad of its own; the viewport's camera sits at the
// origin looking along +z.
class FreeCamera : public ::testing::Test
{
protected:
    FreeCamera()
    {
        mUser->fSetViewport(&mScreen, mScreen.mViewport.fGetRawPtr());
        mUser->fBindGamepad(mPad.fGetRawPtr());
        Gfx::tTripod tripod;
        tripod.mLookAt = Math::tVec3f(0.0f, 0.0f, 10.0f);
        mScreen.mViewport->fSetCamera(Gfx::tCamera(Gfx::tLens(), tripod));
        gLines.clear();
        tFreeCamera::fSetDebugTextSink(&fRecordLine);
    }
    ~FreeCamera() override { tFreeCamera::fSetDebugTextSink(nullptr); }

    // Presses for the next tick.
    void fPress(const tGamepadState& state) { mPad->fPushState(state); }
    tRefCounterPtr<tFreeCamera> fActiveCamera()
    {
        tRefCounterPtr<tFreeCamera> camera(new tFreeCamera(*mUser));
        camera->fSetActive(true);
        return camera;
    }

    tOneViewportScreen mScreen;
    tRefCounterPtr<tUser> mUser{new tUser(true)};
    tRefCounterPtr<tGamepad> mPad{new tGamepad(mUser.fGetRawPtr(), 2)};
};

TEST(FreeCameraDamping, WholeStepsThenOneRemainder)
{
    const struct
    {
        f32 mRate, mImpulse, mDt, mExpected;
    } cases[] = {
        // Exactly one step: the remainder with t = 1/60, keeping 0.85.
        {1.0f, 0.0f, cStep, 0.85f},
        // One whole step, then half a step keeping 1 - 0.5 x 0.15.
        {1.0f, 0.0f, 1.5f * cStep, 0.85f * 0.925f},
        {0.0f, 60.0f, cStep, 0.85f},
        {0.0f, 60.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        f32 rate = c.mRate;
        f32 impulse = c.mImpulse;
        tFreeCamera::fDamp(rate, impulse, c.mDt, 0.85f, 0.15f);
        EXPECT_NEAR(rate, c.mExpected, 1e-6f) << c.mRate << " " << c.mImpulse << " " << c.mDt;
        EXPECT_EQ(impulse, 0.0f);
    }
}

TEST_F(FreeCamera, StickAtRestAddsNoImpulse)
{
    auto camera = fActiveCamera();
    tGamepadState state;
    state.mRightStick = Math::tVec2f(0.00001f, -0.00001f);
    fPress(state);
    camera->fOnTick(cStep);
    EXPECT_EQ(camera->fYawRate(), 0.0f);
    EXPECT_EQ(camera->fPitchRate(), 0.0f);
    EXPECT_EQ(mScreen.mViewport->fCamera().fTripod().mLookAt, Math::tVec3f(0.0f, 0.0f, 10.0f));

    state.mRightStick = Math::tVec2f(0.5f, 0.0f);
    fPress(state);
    camera->fOnTick(cStep);
    EXPECT_NEAR(camera->fYawRate(), 0.85f * -7.5f * cStep, 1e-6f);
    EXPECT_LT(mScreen.mViewport->fCamera().fTripod().mLookAt.x, 0.0f) << "turned towards -x";
}

TEST_F(FreeCamera, ShouldersMoveVerticallyUnlessSelectIsHeld)
{
    const struct
    {
        u32 mButtons;
        f32 mVertical;
    } cases[] = {
        {GAMEPAD_BUTTON_LSHOULDER, -1.0f},
        {GAMEPAD_BUTTON_RSHOULDER, 1.0f},
        {GAMEPAD_BUTTON_LSHOULDER | GAMEPAD_BUTTON_RSHOULDER, 0.0f},
        {GAMEPAD_BUTTON_SELECT | GAMEPAD_BUTTON_RSHOULDER, 0.0f},
    };
    for (const auto& c : cases)
    {
        auto camera = fActiveCamera();
        tGamepadState state;
        state.mButtons = c.mButtons;
        fPress(state);
        camera->fOnTick(cStep);
        // Speed 15 along the camera's Y axis, one remainder step keeping 0.875.
        EXPECT_NEAR(camera->fVelocity().y, 0.875f * cStep * 15.0f * c.mVertical, 1e-6f) << c.mButtons;
        EXPECT_EQ(camera->fVelocity().x, 0.0f);
    }
}

TEST_F(FreeCamera, BothTriggersGiveFullSpeed)
{
    auto camera = fActiveCamera();
    tGamepadState state;
    state.mLeftStick = Math::tVec2f(0.0f, 1.0f);
    state.mLeftTrigger = 255;
    state.mRightTrigger = 255;
    fPress(state);
    camera->fOnTick(cStep);
    EXPECT_NEAR(camera->fVelocity().z, 0.875f * cStep * 1915.0f, 1e-3f);
    EXPECT_NEAR(mScreen.mViewport->fCamera().fEye().z, 0.875f * cStep * 1915.0f * cStep, 1e-4f);
}

TEST_F(FreeCamera, LookingStraightUpDoesNotPitchOverThePole)
{
    Gfx::tTripod up;
    up.mLookAt = Math::tVec3f(0.0f, 10.0f, 0.0f);
    up.mUp = Math::tVec3f(0.0f, 0.0f, -1.0f);
    const struct
    {
        f32 mStickY;
        bool mPitches;
    } cases[] = {{1.0f, false}, {0.0f, false}, {-1.0f, true}};
    for (const auto& c : cases)
    {
        mScreen.mViewport->fSetCamera(Gfx::tCamera(Gfx::tLens(), up));
        auto camera = fActiveCamera();
        tGamepadState state;
        state.mRightStick = Math::tVec2f(0.0f, c.mStickY);
        fPress(state);
        camera->fOnTick(cStep);
        const Math::tVec3f look = mScreen.mViewport->fCamera().fTripod().mLookAt;
        EXPECT_EQ(look.y < 9.99999f, c.mPitches) << c.mStickY << ": " << look.y;
    }
}

TEST_F(FreeCamera, InputToggleReadsTheNullGamepadAndSaysSo)
{
    auto camera = fActiveCamera();
    tGamepadState state;
    state.mButtons = GAMEPAD_BUTTON_A;
    fPress(state);
    camera->fOnTick(cStep);
    EXPECT_TRUE(camera->fLevelMode()) << "A went down";
    EXPECT_TRUE(gLines.empty()) << "no lines while the toggle is off";

    tScopedDevVar toggle("Debug_Camera_AllowInputToggle", "true");
    EXPECT_EQ(&camera->fGamepad(), &tGamepad::fNull());
    fPress(tGamepadState());
    fPress(state);
    camera->fOnTick(cStep);
    EXPECT_TRUE(camera->fLevelMode()) << "the null gamepad presses nothing";
    ASSERT_EQ(gLines.size(), 2u);
    EXPECT_EQ(gLines[0].mText, "FreeCam Input DISABLED");
    EXPECT_EQ(gLines[0].mColour, Math::tVec4f(0.7f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(gLines[0].mX, 240.0f);
    EXPECT_EQ(gLines[0].mY, 16.0f);
    EXPECT_EQ(gLines[1].mText, "Press B-button to toggle");
    EXPECT_EQ(gLines[1].mY, 28.0f);
    camera->fSetInputFlag(true);
    EXPECT_EQ(&camera->fGamepad(), mPad.fGetRawPtr());
}
} // namespace
} // namespace Ekr
