#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/player/view/tPlayerCameraServices.hpp"

#include "game/camera/tFlyToCamera.hpp"
#include "game/camera/tFrontEndCamera.hpp"
#include "game/camera/tRTSCamera.hpp"
#include "game/camera/tUseUnitCamera.hpp"

#include "engine/camera/tCameraEntityController.hpp"
#include "engine/input/tGamepad.hpp"
#include "engine/input/tKeyboard.hpp"
#include "engine/input/tMouse.hpp"
#include "engine/scene/files/tCameraEntity.hpp"
#include "engine/user/tFreeCamera.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::Math::tVec3f;

// A local player whose user has a viewport (no screen: the 1280 x 720 layout).
class PlayerCameras : public ::testing::Test
{
protected:
    PlayerCameras()
    {
        mUser->fSetViewport(nullptr, mViewport.fGetRawPtr());
        mPlayer = new tPlayer(mUser);
    }

    Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> mViewport{new Ekr::Gfx::tViewport(0, nullptr)};
    Ekr::tRefCounterPtr<Ekr::tUser> mUser{new Ekr::tUser(false)};
    tPlayerPtr mPlayer;
};

// The front-end camera starts at the default view unless given a start, serves the user and
// moves nothing; without a camera entity no controller is pushed.
TEST_F(PlayerCameras, TheFrontEndCameraHoldsTheViewAndTheEntityCameraNeedsAnEntity)
{
    mPlayer->fPushFrontEndCamera(nullptr);
    ASSERT_EQ(mPlayer->fCameraStack().fCount(), 1u);
    tFrontEndCamera* const frontEnd = mPlayer->fTopCameraSlot()->fCast<tFrontEndCamera>();
    ASSERT_NE(frontEnd, nullptr);
    EXPECT_EQ(frontEnd->fPlayer(), mPlayer.fGetRawPtr());
    EXPECT_TRUE(frontEnd->fHasUser(mUser.fGetRawPtr()));
    EXPECT_TRUE(frontEnd->fIsActive());
    const Ekr::Gfx::tTripod& tripod = mViewport->fCamera().fTripod();
    EXPECT_NEAR(tripod.mEye.y, 15.0f, 1e-4f);
    EXPECT_NEAR(tripod.mEye.z, 120.0f, 1e-4f);
    mPlayer->fTickCameraPath(1.0f);
    EXPECT_NEAR(mViewport->fCamera().fTripod().mEye.z, 120.0f, 1e-4f);

    mPlayer->fPushCameraEntityController(nullptr);
    EXPECT_EQ(mPlayer->fCameraStack().fCount(), 1u);
    const tPlayerPtr remote(new tPlayer);
    remote->fPushFrontEndCamera(nullptr);
    EXPECT_EQ(remote->fCameraStack().fCount(), 0u) << "no user, no viewport";
}

// A camera entity gets its blend controller, pushed on top and driving the camera.
TEST_F(PlayerCameras, ACameraEntityGetsItsControllerPushed)
{
    const Ekr::tRefCounterPtr<Ekr::tCameraEntity> camera(
        new Ekr::tCameraEntity(Ekr::Math::tMat3f::cIdentity, 1.0f));
    mPlayer->fPushCameraEntityController(camera.fGetRawPtr());
    ASSERT_EQ(mPlayer->fCameraStack().fCount(), 1u);
    EXPECT_NE(mPlayer->fTopCameraSlot()->fCast<Ekr::tCameraEntityController>(), nullptr);
    EXPECT_TRUE(mPlayer->fTopCameraSlot()->fIsActive());
}

// Either debug input swaps a free camera in and out on top of the others; nothing happens
// without cameras or without the inputs.
TEST_F(PlayerCameras, TheDebugInputsToggleTheFreeCamera)
{
    mPlayer->fToggleFreeCamera(tPlayer::cFreeCameraInputs);
    EXPECT_EQ(mPlayer->fCameraStack().fCount(), 0u) << "no cameras";
    mPlayer->fPushRTSCamera(nullptr);
    mPlayer->fToggleFreeCamera(1u | 16u | 128u);
    EXPECT_EQ(mPlayer->fCameraStack().fCount(), 1u) << "other inputs";
    mPlayer->fToggleFreeCamera(32u);
    ASSERT_EQ(mPlayer->fCameraStack().fCount(), 2u);
    EXPECT_NE(mPlayer->fTopCameraSlot()->fCast<Ekr::tFreeCamera>(), nullptr);
    mPlayer->fToggleFreeCamera(64u);
    ASSERT_EQ(mPlayer->fCameraStack().fCount(), 1u);
    EXPECT_NE(mPlayer->fTopCameraSlot()->fCast<tRTSCamera>(), nullptr);
}

TEST_F(PlayerCameras, AFreeCameraOnAnEmptyStackStartsAtTheDefaultView)
{
    mPlayer->fPushFreeCamera(nullptr);
    ASSERT_EQ(mPlayer->fCameraStack().fCount(), 1u);
    Ekr::tCameraController* const top = mPlayer->fTopCameraSlot();
    EXPECT_NE(top->fCast<Ekr::tFreeCamera>(), nullptr);
    EXPECT_TRUE(top->fHasUser(mUser.fGetRawPtr()));
    mPlayer->fTick(1.0f / 60.0f);
    const Ekr::Gfx::tTripod& tripod = mViewport->fCamera().fTripod();
    EXPECT_NEAR(tripod.mEye.x, 0.0f, 1e-5f);
    EXPECT_NEAR(tripod.mEye.y, 15.0f, 1e-5f);
    EXPECT_NEAR(tripod.mEye.z, 120.0f, 1e-5f);
    // Facing the origin: the look-at point lies on the line from the eye to (0, 0, 0).
    const Ekr::f32 length = std::sqrt(14625.0f);
    const tVec3f look = tripod.mLookAt - tripod.mEye;
    EXPECT_NEAR(look.x, 0.0f, 1e-5f);
    EXPECT_NEAR(look.y, -15.0f / length, 1e-5f);
    EXPECT_NEAR(look.z, -120.0f / length, 1e-5f);
    // The lens is the RTS lens: 60 degrees.
    EXPECT_NEAR(mViewport->fCamera().fLens().mFieldOfView, 60.0f * 3.14159265f / 180.0f, 1e-5f);

    // A flight from the view in use to a pose 10 units higher is half-way after half its time,
    // with no scene to look at.
    Ekr::Math::tMat3f higher = tPlayer::fDefaultViewTransform();
    higher.fSetTranslation(tVec3f(0.0f, 25.0f, 120.0f));
    mPlayer->fPushFlyToCamera(higher, 4.0f);
    EXPECT_NE(mPlayer->fTopCameraSlot()->fCast<tFlyToCamera>(), nullptr);
    mPlayer->fTick(2.0f);
    EXPECT_NEAR(mViewport->fCamera().fTripod().mEye.y, 20.0f, 1e-4f);

    mPlayer->fClearCameraStack();
    EXPECT_TRUE(mPlayer->fCameraStack().fEmpty());
}

TEST_F(PlayerCameras, AnUnknownPathChangesNothingAndTheTiltShiftCountStopsAtZero)
{
    mPlayer->fPushRTSCamera(nullptr);
    mPlayer->fBeginCameraPath(Ekr::tStringPtr("nowhere"), true);
    EXPECT_EQ(mPlayer->fCameraStack().fCount(), 1u);
    EXPECT_EQ(mPlayer->fTiltShiftDisableCount(), 0u);
    EXPECT_FALSE(mPlayer->fCameraPathRunning());

    mPlayer->fSetDisableTiltShift(true);
    mPlayer->fStopCameraPath();
    mPlayer->fStopCameraPath();
    EXPECT_EQ(mPlayer->fTiltShiftDisableCount(), 0u);
    EXPECT_FALSE(mPlayer->fDisableTiltShift());
}

// Entering gameplay switches the strategy camera on again where it drives the view. Under a
// blocking camera (a flight begun before the level's play) it stays off; when that camera leaves,
// the strategy camera takes the view the viewport then shows (the flight's end), not the one of
// the moment gameplay began.
TEST_F(PlayerCameras, EnteringGameplayLeavesAStrategyCameraUnderAFlightForTheFlightsEnd)
{
    const auto fShow = [&](const tVec3f& eye, const tVec3f& lookAt)
    {
        Ekr::Gfx::tCamera camera;
        camera.fCopy(mViewport->fCamera());
        camera.fSetTripod(Ekr::Gfx::tTripod{eye, lookAt, tVec3f(0.0f, 1.0f, 0.0f)});
        mViewport->fSetCamera(camera);
    };
    fShow(tVec3f(0.0f, 30.0f, -40.0f), tVec3f(0.0f, 10.0f, 0.0f));
    mPlayer->fPushRTSCamera(nullptr);
    tRTSCamera* const rts = mPlayer->fTopCameraSlot()->fCast<tRTSCamera>();
    ASSERT_NE(rts, nullptr);
    mPlayer->fPushFreeCamera(nullptr);
    ASSERT_FALSE(rts->fIsActive());
    // Gameplay begins while the other camera flies from its first view...
    fShow(tVec3f(-20.0f, 12.0f, -20.0f), tVec3f(-5.0f, 0.0f, 0.0f));
    mPlayer->fReactivateRTSCameras();
    EXPECT_FALSE(rts->fIsActive());
    // ... and it leaves at its last.
    fShow(tVec3f(5.0f, 12.0f, -32.0f), tVec3f(5.0f, 0.0f, -6.0f));
    mPlayer->fPopCamera();
    ASSERT_TRUE(rts->fIsActive());
    EXPECT_NEAR(rts->fTripod().mLookAt.x, 5.0f, 1e-4f);
    EXPECT_NEAR(rts->fTripod().mLookAt.z, -6.0f, 1e-4f);
    // On top, it is switched on again and takes the view in use.
    fShow(tVec3f(30.0f, 20.0f, 0.0f), tVec3f(10.0f, 0.0f, 4.0f));
    mPlayer->fReactivateRTSCameras();
    EXPECT_TRUE(rts->fIsActive());
    EXPECT_NEAR(rts->fTripod().mLookAt.x, 10.0f, 1e-4f);
    EXPECT_NEAR(rts->fTripod().mLookAt.z, 4.0f, 1e-4f);
}

// The strategy view is the normal RTS camera on top, whether its input is held or not.
TEST_F(PlayerCameras, TheRtsCameraAnswersItsInputFreezeOnlyOnTop)
{
    EXPECT_EQ(mPlayer->fRTSCameraInputFrozen(), 0u) << "no cameras";
    EXPECT_FALSE(mPlayer->fInStrategyView()) << "no cameras";
    mPlayer->fPushRTSCamera(nullptr);
    tRTSCamera* const rts = mPlayer->fTopCameraSlot()->fCast<tRTSCamera>();
    ASSERT_NE(rts, nullptr);
    EXPECT_FALSE(rts->fTiltShift());
    EXPECT_TRUE(mPlayer->fInStrategyView());
    rts->mInputFrozen = 1;
    EXPECT_EQ(mPlayer->fRTSCameraInputFrozen(), 1u);
    EXPECT_TRUE(mPlayer->fInStrategyView());
    mPlayer->fPushTiltShiftCamera();
    ASSERT_NE(mPlayer->fTopCameraSlot()->fCast<tRTSCamera>(), nullptr);
    EXPECT_TRUE(mPlayer->fTopCameraSlot()->fCast<tRTSCamera>()->fTiltShift());
    EXPECT_EQ(mPlayer->fRTSCameraInputFrozen(), 0u);
    EXPECT_FALSE(mPlayer->fInStrategyView()) << "the tilt-shift camera";
    mPlayer->fPopTiltShiftCamera();
    EXPECT_EQ(mPlayer->fRTSCameraInputFrozen(), 1u);
    EXPECT_TRUE(mPlayer->fInStrategyView());
    mPlayer->fPushShellCamera(nullptr);
    EXPECT_EQ(mPlayer->fRTSCameraInputFrozen(), 0u) << "a shell camera is no RTS camera";
    EXPECT_FALSE(mPlayer->fInStrategyView()) << "a shell camera is no RTS camera";
    EXPECT_NE(mPlayer->fTopCameraSlot()->fCast<tUseUnitCamera>(), nullptr);
}

// With keyboard and mouse, the strategy camera's input: its first stick (turn and zoom) is the
// aim stick, the mouse's motion with the wheel on y; its second (pan) the movement stick, the
// movement keys and the pointer in a band at the screen's edge. A pointer moved over the level
// gives no pan. On a gamepad the first stick is the movement stick and the second the aim stick.
TEST_F(PlayerCameras, TheStrategyCamerasPanIsTheKeysAndTheScreensEdgeNotTheMousesMotion)
{
    const Ekr::tRefCounterPtr<Ekr::tKeyboard> keyboard(new Ekr::tKeyboard);
    const Ekr::tRefCounterPtr<Ekr::tMouse> mouse(new Ekr::tMouse);
    mUser->fBindKeyboard(keyboard.fGetRawPtr());
    mUser->fBindMouse(mouse.fGetRawPtr());
    tGameController& controller = mPlayer->fGameController();
    controller.fSetMode(tGameController::cModeKeyboardMouse);
    // MOVE_UP of the camera's set.
    controller.fSetKeyboardBinding(tGameController::cProfileCamera, 47, 'W');
    tGameController::fSetScreenSize(1920, 1080);
    const auto fPointer = [&](Ekr::s16 x, Ekr::s16 y, Ekr::s16 wheel = 0)
    {
        Ekr::tMouseState state;
        const Ekr::tMouseState& last = mouse->fNewestState();
        state.mX = x;
        state.mY = y;
        state.mDeltaX = static_cast<Ekr::s16>(x - last.mX);
        state.mDeltaY = static_cast<Ekr::s16>(y - last.mY);
        state.mWheel = static_cast<Ekr::s16>(last.mWheel + wheel);
        state.mWheelDelta = wheel;
        mouse->fPushState(state);
    };
    const auto fRead = [&]
    {
        tRTSCameraInput input;
        EXPECT_TRUE(tPlayerCameraServices::fInstance().fReadInput(mPlayer.fGetRawPtr(), input));
        EXPECT_TRUE(input.mKeyboardMouse);
        return input;
    };
    using tVec2f = Ekr::Math::tVec2f;
    const tVec2f none(0.0f, 0.0f);
    // The pointer moved 25 pixels right, in the middle of the screen.
    fPointer(960, 540);
    fPointer(960, 540);
    fPointer(985, 540);
    tRTSCameraInput input = fRead();
    EXPECT_GT(input.mFirst.x, 0.0f);
    EXPECT_EQ(input.mSecond, none) << "the mouse's motion pans nothing";
    // Held still there, with W held.
    fPointer(985, 540);
    Ekr::tKeyStates keys = {};
    keys.mDown[int('W')] = 1;
    keys.mDownBefore[int('W')] = 1;
    keyboard->fSetState(keys);
    input = fRead();
    EXPECT_EQ(input.mFirst, none);
    EXPECT_EQ(input.mSecond, tVec2f(0.0f, 1.0f));
    keyboard->fSetState(Ekr::tKeyStates{});
    // At the right edge's band (5% of 1920 pixels: from 1824 on), held there.
    fPointer(1824, 540);
    fPointer(1824, 540);
    input = fRead();
    EXPECT_EQ(input.mFirst, none);
    EXPECT_NEAR(input.mSecond.x, 1.0f, 1e-5f);
    EXPECT_NEAR(input.mSecond.y, 0.0f, 1e-5f);
    // A wheel notch, back in the middle.
    fPointer(960, 540);
    fPointer(960, 540, 120);
    input = fRead();
    EXPECT_FLOAT_EQ(input.mFirst.x, 0.0f);
    EXPECT_FLOAT_EQ(input.mFirst.y, 120.0f);
    EXPECT_EQ(input.mSecond, none);

    // On a gamepad the first stick is the left (movement) stick, the second the right.
    const Ekr::tRefCounterPtr<Ekr::tGamepad> pad(new Ekr::tGamepad(nullptr, 2));
    pad->fSetConnected(true);
    ASSERT_TRUE(mUser->fBindGamepad(pad.fGetRawPtr()));
    controller.fSetMode(tGameController::cModeGamepad);
    Ekr::tGamepadState sticks;
    sticks.mLeftStick = tVec2f(0.0f, 1.0f);
    sticks.mLeftMagnitude = 1.0f;
    sticks.mRightStick = tVec2f(1.0f, 0.0f);
    sticks.mRightMagnitude = 1.0f;
    pad->fPushState(sticks);
    input = tRTSCameraInput();
    EXPECT_TRUE(tPlayerCameraServices::fInstance().fReadInput(mPlayer.fGetRawPtr(), input));
    EXPECT_FALSE(input.mKeyboardMouse);
    EXPECT_EQ(input.mFirst, tVec2f(0.0f, 1.0f));
    EXPECT_EQ(input.mSecond, tVec2f(1.0f, 0.0f));
    mUser->fBindGamepad(nullptr);
    mUser->fBindKeyboard(nullptr);
    mUser->fBindMouse(nullptr);
}

// A use-unit camera made for the local player serves the player's user from its construction; one
// made for a player without a user of this machine serves nobody. The strategy camera's cursor
// mode lands on the player's controller and the camera-sound mute is the player's.
TEST_F(PlayerCameras, TheUseUnitCameraServesTheLocalUserAndTheFlagsReachThePlayer)
{
    const tCameraServices::tScoped scope(tPlayerCameraServices::fInstance());
    const Ekr::tRefCounterPtr<tUseUnitCamera> local(
        new tUseUnitCamera(mViewport.fGetRawPtr(), mPlayer.fGetRawPtr()));
    EXPECT_TRUE(local->fHasUser(mUser.fGetRawPtr()));
    const tPlayerPtr remote(new tPlayer);
    const Ekr::tRefCounterPtr<tUseUnitCamera> other(
        new tUseUnitCamera(mViewport.fGetRawPtr(), remote.fGetRawPtr()));
    EXPECT_EQ(other->fUsers().fCount(), 0u);

    tCameraServices& services = tCameraServices::fGet();
    EXPECT_FALSE(mPlayer->fGameController().fRtsCursorMode());
    services.fSetRtsCursorMode(mPlayer.fGetRawPtr(), true);
    EXPECT_TRUE(mPlayer->fGameController().fRtsCursorMode());
    EXPECT_FALSE(services.fMutesCameraSounds(mPlayer.fGetRawPtr()));
    mPlayer->fSetMuteCameraSounds(true);
    EXPECT_TRUE(services.fMutesCameraSounds(mPlayer.fGetRawPtr()));
    // Only this machine's player turns a turret towards its camera's heading.
    EXPECT_FALSE(services.fForbidsTurretAlign(mPlayer.fGetRawPtr()));
    EXPECT_TRUE(services.fForbidsTurretAlign(remote.fGetRawPtr()));
}

TEST(PlayerCamerasWithoutUser, NothingIsPushedForAPlayerWithoutAViewport)
{
    const tPlayerPtr player(new tPlayer);
    player->fPushFreeCamera(nullptr);
    player->fPushRTSCamera(nullptr);
    player->fPushShellCamera(nullptr);
    EXPECT_TRUE(player->fCameraStack().fEmpty());
    EXPECT_EQ(player->fMakeLens(1.0f).mFieldOfView, 1.0f);
}

// A host whose level is local co-op or versus play on one screen, or is not.
class tSplitScreenHost final : public tPlayerHost
{
public:
    explicit tSplitScreenHost(bool split) noexcept : mSplit(split) {}
    bool fIsLocalSplitScreen() const override { return mSplit; }

private:
    bool mSplit;
    tScoped mInstalled{*this};
};

// The strategy view of each player, after its camera's blend and in its steady frames: in split
// screen 60 degrees times the split-screen scale 0.8 (48 degrees) at its own half's aspect (640 x
// 720 side by side, 1280 x 360 one above the other); alone on the screen 60 degrees at 16:9.
TEST(PlayerCamerasInSplitScreen, EachViewsStrategyLensIsTheScaledFieldOfViewAtItsOwnAspect)
{
    using Ekr::Math::tRect;
    constexpr Ekr::f32 cRadians = 3.14159265f / 180.0f;
    struct tCase
    {
        const char* mName;
        bool mSplit;
        std::vector<tRect> mRects; // x, y, width, height
        Ekr::f32 mDegrees;
        Ekr::f32 mAspect;
    };
    const tCase cases[] = {
        {"side by side",
         true,
         {tRect(0.0f, 0.0f, 0.5f, 1.0f), tRect(0.5f, 0.0f, 0.5f, 1.0f)},
         48.0f,
         640.0f / 720.0f},
        {"one above the other",
         true,
         {tRect(0.0f, 0.0f, 1.0f, 0.5f), tRect(0.0f, 0.5f, 1.0f, 0.5f)},
         48.0f,
         1280.0f / 360.0f},
        {"full screen", false, {tRect(0.0f, 0.0f, 1.0f, 1.0f)}, 60.0f, 1280.0f / 720.0f},
    };
    for (const tCase& c : cases)
    {
        const tSplitScreenHost host(c.mSplit);
        std::vector<Ekr::tRefCounterPtr<Ekr::Gfx::tViewport>> viewports;
        std::vector<tPlayerPtr> players;
        for (const tRect& rect : c.mRects)
        {
            viewports.emplace_back(new Ekr::Gfx::tViewport(Ekr::s32(viewports.size()), nullptr));
            viewports.back()->fSetRect(rect);
            const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
            user->fSetViewport(nullptr, viewports.back().fGetRawPtr());
            players.emplace_back(new tPlayer(user));
            players.back()->fPushRTSCamera(nullptr);
        }
        for (int frame = 0; frame < 3; ++frame)
        {
            for (size_t i = 0; i < players.size(); ++i)
            {
                players[i]->fTick(frame == 0 ? 0.5f : 1.0f / 30.0f);
                const Ekr::Gfx::tLens& lens = viewports[i]->fCamera().fLens();
                EXPECT_NEAR(lens.mFieldOfView, c.mDegrees * cRadians, 1e-5f) << c.mName << ", view " << i;
                EXPECT_NEAR((lens.mRight - lens.mLeft) / (lens.mTop - lens.mBottom), c.mAspect, 1e-4f)
                    << c.mName << ", view " << i;
            }
        }
        for (const tPlayerPtr& player : players)
        {
            player->fClearCameraStack();
        }
    }
}
} // namespace
} // namespace Gav
