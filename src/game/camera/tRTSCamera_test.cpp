#include "game/camera/tRTSCamera.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/scene/world/tSpatialEntity.hpp"
#include "engine/user/tUser.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::Math::tVec2f;
using Ekr::Math::tVec3f;

// The player's controller as the test sets it, a box when given and flat ground at 0.
class tFakeCameraServices : public tCameraServices
{
public:
    bool fReadInput(tPlayer*, tRTSCameraInput& input) override
    {
        input = mInput;
        return mHasUser;
    }
    Ekr::tEntity* fCameraBox(tPlayer*, bool) override { return mBox; }
    void fSetLevelViewer(tPlayer*, bool on) override
    {
        mViewer = on;
        ++mViewerChanges;
    }
    bool fGroundHeight(const tVec3f&, bool, f32& height) override
    {
        height = 0.0f;
        return true;
    }

    tRTSCameraInput mInput;
    bool mHasUser = true;
    Ekr::tEntity* mBox = nullptr;
    bool mViewer = false;
    int mViewerChanges = 0;
};

// A normal RTS camera over a viewport looking down at (0, 10, 0) from behind; the blend skipped
// so that input counts from the first frame.
class RTSCamera : public ::testing::Test
{
protected:
    RTSCamera()
    {
        Ekr::Gfx::tCamera camera;
        camera.fCopy(mViewport->fCamera());
        camera.fSetTripod(Ekr::Gfx::tTripod{tVec3f(0.0f, 30.0f, -40.0f), tVec3f(0.0f, 10.0f, 0.0f),
                                            tVec3f(0.0f, 1.0f, 0.0f)});
        mViewport->fSetCamera(camera);
    }
    Ekr::tRefCounterPtr<tRTSCamera> fMake(bool tiltShift = false, bool bombDropper = false)
    {
        Ekr::tRefCounterPtr<tRTSCamera> camera(
            new tRTSCamera(mViewport.fGetRawPtr(), nullptr, tiltShift, bombDropper));
        camera->mBlendRateStart = -1.0f;
        return camera;
    }
    tVec2f fLookAtXZ(const tRTSCamera& camera) const
    {
        return tVec2f(camera.fTripod().mLookAt.x, camera.fTripod().mLookAt.z);
    }

    tFakeCameraServices mServices;
    tCameraServices::tScoped mScope{mServices};
    Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> mViewport{new Ekr::Gfx::tViewport(0, nullptr)};
};

TEST_F(RTSCamera, TheDistanceCurveRunsFromItsNearToItsFarKey)
{
    const Ekr::tRefCounterPtr<tRTSCamera> camera = fMake();
    EXPECT_NEAR(camera->fDistanceCurve().fSample(nullptr, 0.0f).x, 32.0f, 1e-4f);
    EXPECT_NEAR(camera->fDistanceCurve().fSample(nullptr, 1.0f).x, 80.0f, 1e-4f);
    EXPECT_NEAR(camera->fDistanceCurve().fSample(nullptr, 0.5f).x, 56.0f, 1e-4f);
    // The tilt-shift camera comes closer: 4.5 near.
    EXPECT_NEAR(fMake(true)->fDistanceCurve().fSample(nullptr, 0.0f).x, 4.5f, 1e-4f);
}

// Left alone the camera settles at its zoom-0 placement over the ground (flat at 0 here): the
// look-at point 10 up, the eye 18 up and 32 behind it along the view's heading.
TEST_F(RTSCamera, LeftAloneItSettlesAtItsNearPlacement)
{
    const Ekr::tRefCounterPtr<tRTSCamera> camera = fMake();
    camera->fSetActive(true);
    for (int frame = 0; frame < 600; ++frame)
    {
        camera->fOnTick(1.0f / 60.0f);
    }
    const Ekr::Gfx::tTripod& tripod = camera->fTripod();
    EXPECT_NEAR(tripod.mLookAt.y, 10.0f, 1e-2f);
    EXPECT_NEAR(tripod.mEye.y, 18.0f, 1e-2f);
    const tVec3f flat(tripod.mLookAt.x - tripod.mEye.x, 0.0f, tripod.mLookAt.z - tripod.mEye.z);
    EXPECT_NEAR(flat.fLength(), 32.0f, 1e-2f);
    EXPECT_NEAR(flat.z / flat.fLength(), 1.0f, 1e-4f) << "the viewport looked along +z";
    // The viewport shows the camera's own tripod.
    EXPECT_NEAR(mViewport->fCamera().fEye().y, 18.0f, 1e-2f);
}

// The sub-stepped integrator by hand: v = (v + I / 60) (1 - d) for each full 1/60 s step, then
// v = (v + I r) (1 - 60 r d) for the rest r.
TEST_F(RTSCamera, SpringsStepInWholeSixtiethsAndAPartialLastStep)
{
    const struct
    {
        f32 mDt;
        f32 mDamping;
        double mExpected;
    } cases[] = {
        // Exactly 1/60 s: no full step; the last step's factor is 1 - 0.25.
        {1.0f / 60.0f, 0.25f, (600.0 / 60.0) * 0.75},
        // 0.04 s: two full steps and a rest of 0.04 - 2/60.
        {0.04f, 0.25f,
         ((600.0 / 60.0 * 0.75 + 600.0 / 60.0) * 0.75 + 600.0 * (0.04 - 2.0 / 60.0)) *
             (1.0 - (0.04 - 2.0 / 60.0) * 60.0 * 0.25)},
        // The rotation's damping, half a step.
        {1.0f / 120.0f, 0.15f, (600.0 / 120.0) * (1.0 - 0.5 * 0.15)},
    };
    for (const auto& c : cases)
    {
        f32 velocity = 0.0f;
        f32 impulse = 600.0f;
        tRTSCamera::fIntegrate(velocity, impulse, c.mDamping, c.mDt);
        EXPECT_NEAR(velocity, c.mExpected, 1e-3) << c.mDt;
        EXPECT_EQ(impulse, 0.0f) << "the impulse is spent";
    }
}

TEST_F(RTSCamera, ASpeedBumpWithScaleZeroStopsThePanForItsTime)
{
    const Ekr::tRefCounterPtr<tRTSCamera> camera = fMake();
    camera->fSetActive(true);
    camera->fSpeedBump();
    mServices.mInput.mSecond = tVec2f(0.0f, 1.0f);
    const tVec2f start = fLookAtXZ(*camera);
    // 0.25 s of 1/60 s frames: the first 14 ticks start with time left on the bump.
    for (int frame = 0; frame < 14; ++frame)
    {
        camera->fOnTick(1.0f / 60.0f);
        EXPECT_EQ(fLookAtXZ(*camera), start) << frame;
    }
    for (int frame = 0; frame < 4; ++frame)
    {
        camera->fOnTick(1.0f / 60.0f);
    }
    EXPECT_GT((fLookAtXZ(*camera) - start).fLength(), 0.1f) << "the pan runs once the bump is over";
}

// Which stick moves the camera how: the second stick pans, the first turns (x) and zooms (y).
// With keyboard and mouse the second stick pans unless look mode is held, and of the first
// only its y (the mouse wheel) counts outside look mode. Each case runs half a second from the
// same start (its input taking effect after the activation) and is compared with the camera
// left alone.
TEST_F(RTSCamera, WithKeyboardAndMouseThePanStopsAndTheTurnStartsInLookMode)
{
    struct tRun
    {
        tVec2f mLookAt;
        f32 mHeading;
        f32 mZoom;
    };
    // Every run starts over a viewport of its own, placed as the fixture places its own.
    Ekr::Gfx::tCamera start;
    start.fCopy(mViewport->fCamera());
    const auto fRun = [&](const tRTSCameraInput& input)
    {
        mViewport = Ekr::tRefCounterPtr<Ekr::Gfx::tViewport>(new Ekr::Gfx::tViewport(0, nullptr));
        mViewport->fSetCamera(start);
        mServices.mInput = tRTSCameraInput();
        const Ekr::tRefCounterPtr<tRTSCamera> camera = fMake();
        camera->fSetActive(true);
        mServices.mInput = input;
        for (int frame = 0; frame < 30; ++frame)
        {
            camera->fOnTick(1.0f / 60.0f);
        }
        const Ekr::Gfx::tTripod& tripod = camera->fTripod();
        return tRun{fLookAtXZ(*camera),
                    std::atan2(tripod.mLookAt.x - tripod.mEye.x, tripod.mLookAt.z - tripod.mEye.z),
                    camera->fZoom()};
    };
    const tRun still = fRun(tRTSCameraInput());
    const struct
    {
        const char* mName;
        tVec2f mFirst, mSecond;
        bool mKeyboardMouse, mLook;
        bool mPans, mTurns, mZooms;
    } cases[] = {
        {"gamepad, second stick", {0, 0}, {0, 1}, false, false, true, false, false},
        {"gamepad, first stick", {1, -1}, {0, 0}, false, false, false, true, true},
        {"keys", {0, 0}, {1, 0}, true, false, true, false, false},
        {"mouse moved", {1, 0}, {0, 0}, true, false, false, false, false},
        {"wheel", {0, -1}, {0, 0}, true, false, false, false, true},
        {"keys in look mode", {0, 0}, {1, 0}, true, true, false, false, false},
        {"mouse moved in look mode", {1, 0}, {0, 0}, true, true, false, true, false},
    };
    for (const auto& c : cases)
    {
        tRTSCameraInput input;
        input.mFirst = c.mFirst;
        input.mSecond = c.mSecond;
        input.mKeyboardMouse = c.mKeyboardMouse;
        input.mLook = c.mLook;
        const tRun run = fRun(input);
        EXPECT_EQ((run.mLookAt - still.mLookAt).fLength() > 0.1f, c.mPans) << c.mName;
        EXPECT_EQ(std::fabs(run.mHeading - still.mHeading) > 0.01f, c.mTurns) << c.mName;
        EXPECT_EQ(std::fabs(run.mZoom - still.mZoom) > 0.01f, c.mZooms) << c.mName;
    }
}

// The mouse wheel zooms by notches (120 of its delta, 0.25 of zoom each), from the start view at
// zoom 0 in along the near leg to -0.25, where the keys are the near placement (12 behind, the
// look-at point 4 up, the eye 12 up), and out to the far keys at 1 (80, 13, 60); the placement
// the camera settles at is the keys' linear blend, worked here by hand.
TEST_F(RTSCamera, TheWheelZoomsByNotchesPastTheStartViewToTheNearPlacementAndBack)
{
    const auto settled = [&](tRTSCamera& camera, f32 notches)
    {
        mServices.mInput = tRTSCameraInput{};
        mServices.mInput.mKeyboardMouse = true;
        mServices.mInput.mFirst = tVec2f(0.0f, 120.0f * notches);
        camera.fOnTick(1.0f / 60.0f);
        mServices.mInput.mFirst = tVec2f(0.0f, 0.0f);
        for (int frame = 0; frame < 600; ++frame)
        {
            camera.fOnTick(1.0f / 60.0f);
        }
    };
    const struct
    {
        f32 mNotches;
        f32 mZoom, mDistance, mLookAtHeight, mEyeHeight;
    } steps[] = {
        {0.5f, -0.125f, 22.0f, 7.0f, 15.0f}, {1.0f, -0.25f, 12.0f, 4.0f, 12.0f},
        {-1.0f, 0.0f, 32.0f, 10.0f, 18.0f},  {-2.0f, 0.5f, 56.0f, 11.5f, 39.0f},
        {-3.0f, 1.0f, 80.0f, 13.0f, 60.0f},  {4.0f, 0.0f, 32.0f, 10.0f, 18.0f},
        {9.0f, -0.25f, 12.0f, 4.0f, 12.0f},
    };
    const Ekr::tRefCounterPtr<tRTSCamera> camera = fMake();
    camera->fSetActive(true);
    f32 notches = 0.0f;
    for (const auto& step : steps)
    {
        notches += step.mNotches;
        settled(*camera, step.mNotches);
        const Ekr::Gfx::tTripod& tripod = camera->fTripod();
        const tVec3f flat(tripod.mLookAt.x - tripod.mEye.x, 0.0f, tripod.mLookAt.z - tripod.mEye.z);
        EXPECT_NEAR(camera->fZoom(), step.mZoom, 1e-5f) << notches;
        EXPECT_NEAR(camera->fEyeZoom(), step.mZoom, 1e-5f) << notches;
        EXPECT_NEAR(flat.fLength(), step.mDistance, 1e-2f) << notches;
        EXPECT_NEAR(tripod.mLookAt.y, step.mLookAtHeight, 1e-2f) << notches;
        EXPECT_NEAR(tripod.mEye.y, step.mEyeHeight, 1e-2f) << notches;
    }

    // The overview entered from the nearest placement takes its own keys (35 behind, the look-at
    // point on the ground, the eye 70 up at zoom 0), and a notch out raises its eye a quarter of
    // the way to 325; leaving it brings the nearest placement back.
    mServices.mInput = tRTSCameraInput{};
    mServices.mInput.mToggleOverview = true;
    camera->fOnTick(1.0f / 60.0f);
    ASSERT_TRUE(camera->fOverview());
    settled(*camera, 0.0f);
    {
        const Ekr::Gfx::tTripod& tripod = camera->fTripod();
        const tVec3f flat(tripod.mLookAt.x - tripod.mEye.x, 0.0f, tripod.mLookAt.z - tripod.mEye.z);
        EXPECT_NEAR(flat.fLength(), 35.0f, 1e-2f);
        EXPECT_NEAR(tripod.mLookAt.y, 0.0f, 1e-2f);
        EXPECT_NEAR(tripod.mEye.y, 70.0f, 1e-2f);
    }
    settled(*camera, -1.0f);
    EXPECT_NEAR(camera->fEyeZoom(), 0.25f, 1e-5f);
    EXPECT_NEAR(camera->fTripod().mEye.y, 70.0f + 255.0f * 0.25f, 1e-2f);
    mServices.mInput = tRTSCameraInput{};
    mServices.mInput.mToggleOverview = true;
    camera->fOnTick(1.0f / 60.0f);
    ASSERT_FALSE(camera->fOverview());
    settled(*camera, 0.0f);
    EXPECT_NEAR(camera->fEyeZoom(), -0.25f, 1e-5f);
    EXPECT_NEAR(camera->fTripod().mEye.y, 12.0f, 1e-2f);

    // A near key farther out than the zoom-0 key leaves that curve flat on the near leg.
    {
        const Ekr::tScopedDevVar distance{"Cameras_RTSCam_DistanceMin", "10"};
        const Ekr::tScopedDevVar lookAt{"Cameras_RTSCam_LookAtHeightMin", "0"};
        const Ekr::tScopedDevVar eye{"Cameras_RTSCam_EyeHeightMin", "10"};
        const Ekr::tRefCounterPtr<tRTSCamera> close = fMake();
        close->fSetActive(true);
        settled(*close, 2.0f);
        const Ekr::Gfx::tTripod& tripod = close->fTripod();
        const tVec3f flat(tripod.mLookAt.x - tripod.mEye.x, 0.0f, tripod.mLookAt.z - tripod.mEye.z);
        EXPECT_NEAR(flat.fLength(), 10.0f, 1e-2f);
        EXPECT_NEAR(tripod.mLookAt.y, 0.0f, 1e-2f);
        EXPECT_NEAR(tripod.mEye.y, 10.0f, 1e-2f);
    }
    // The tilt-shift camera has no near leg.
    const Ekr::tRefCounterPtr<tRTSCamera> tiltShift = fMake(true);
    tiltShift->fSetActive(true);
    settled(*tiltShift, 1.0f);
    EXPECT_EQ(tiltShift->fZoom(), 0.0f);
}

TEST_F(RTSCamera, TheOverviewZoomsOnlyItsEyeAndLeavingRestoresTheEyeZoom)
{
    const Ekr::tRefCounterPtr<tRTSCamera> camera = fMake();
    camera->fSetActive(true);
    // Zoom out a little first (a stick pushed down raises the zooms).
    mServices.mInput.mFirst = tVec2f(0.0f, -1.0f);
    camera->fOnTick(0.1f);
    const f32 zoom = camera->fZoom();
    const f32 eyeZoom = camera->fEyeZoom();
    ASSERT_NEAR(zoom, 0.1f, 1e-5f);
    ASSERT_NEAR(eyeZoom, 0.1f, 1e-5f);

    mServices.mInput = tRTSCameraInput{};
    mServices.mInput.mToggleOverview = true;
    camera->fOnTick(0.1f);
    ASSERT_TRUE(camera->fOverview());
    EXPECT_TRUE(mServices.mViewer) << "the level's units have the player's user as viewer";
    mServices.mInput = tRTSCameraInput{};
    mServices.mInput.mFirst = tVec2f(0.0f, -1.0f);
    for (int frame = 0; frame < 3; ++frame)
    {
        camera->fOnTick(0.1f);
    }
    EXPECT_EQ(camera->fZoom(), zoom);
    EXPECT_EQ(camera->fLookAtZoom(), zoom);
    EXPECT_NEAR(camera->fEyeZoom(), eyeZoom + 0.3f, 1e-5f);
    // The overview's depth of field is the ortho one.
    {
        const Ekr::tScopedDevVar ortho{"Renderer_PostEffects_RTSCam_OrthoDOF", "7"};
        f32 dof[4];
        camera->fDepthOfField(dof);
        EXPECT_EQ(dof[0], 7.0f);
    }

    mServices.mInput = tRTSCameraInput{};
    mServices.mInput.mToggleOverview = true;
    camera->fOnTick(0.1f);
    EXPECT_FALSE(camera->fOverview());
    EXPECT_EQ(camera->fEyeZoom(), eyeZoom) << "the saved eye zoom is back";
    EXPECT_FALSE(mServices.mViewer);
    camera->fSetActive(false);
    EXPECT_EQ(mServices.mViewerChanges, 2) << "a viewer it did not give is not taken";
}

TEST_F(RTSCamera, TheDropAngleTurnsAThirtySecondOfPiPerTickAtAnyFrameTime)
{
    const Ekr::tRefCounterPtr<tRTSCamera> camera = fMake(false, true);
    camera->fSetActive(true);
    mServices.mInput.mFirst = tVec2f(1.0f, 0.0f);
    f32 angle = camera->fDropAngle();
    for (const f32 dt : {1.0f / 60.0f, 0.1f, 0.5f})
    {
        camera->fOnTick(dt);
        EXPECT_NEAR(camera->fDropAngle(), angle - 3.14159265f / 32.0f, 1e-5f) << dt;
        angle = camera->fDropAngle();
    }
    // Bomb-dropper mode ignores the first stick otherwise: no zoom.
    EXPECT_EQ(camera->fZoom(), 0.0f);
}

TEST_F(RTSCamera, HeldUntilInputTheIdleCameraDoesNotMove)
{
    const Ekr::tRefCounterPtr<tRTSCamera> camera = fMake();
    camera->mReactivateFlags = tRTSCamera::cResumeHeld | tRTSCamera::cKeepPlacement;
    camera->fSetActive(true);
    ASSERT_TRUE(camera->fHoldUntilInput());
    const Ekr::Gfx::tTripod tripod = camera->fTripod();
    const tVec3f eye = mViewport->fCamera().fEye();
    for (int frame = 0; frame < 10; ++frame)
    {
        camera->fOnTick(1.0f / 30.0f);
    }
    EXPECT_EQ(camera->fTripod().mEye, tripod.mEye);
    EXPECT_EQ(camera->fTripod().mLookAt, tripod.mLookAt);
    EXPECT_EQ(mViewport->fCamera().fEye(), eye);
    // Input ends the hold.
    mServices.mInput.mSecond = tVec2f(1.0f, 0.0f);
    camera->fOnTick(1.0f / 30.0f);
    EXPECT_FALSE(camera->fHoldUntilInput());
}

TEST_F(RTSCamera, TheLookAtPointStaysInsideTheTeamsCameraBox)
{
    // A box 20 wide on x and 10 deep on z around (5, 0, 5).
    const Ekr::tRefCounterPtr<Ekr::tSpatialEntity> box(new Ekr::tSpatialEntity(
        Ekr::Math::tAabbf(tVec3f(-10.0f, -1.0f, -5.0f), tVec3f(10.0f, 1.0f, 5.0f)), 0));
    box->fMoveToXForm(Ekr::Math::tMat3f(tVec3f(1.0f, 0.0f, 0.0f), tVec3f(0.0f, 1.0f, 0.0f),
                                        tVec3f(0.0f, 0.0f, 1.0f), tVec3f(5.0f, 0.0f, 5.0f)));
    mServices.mBox = box.fGetRawPtr();
    const Ekr::tRefCounterPtr<tRTSCamera> camera = fMake();
    camera->fSetActive(true);
    for (const tVec2f stick :
         {tVec2f(1.0f, 0.0f), tVec2f(-1.0f, 0.0f), tVec2f(0.0f, 1.0f), tVec2f(0.0f, -1.0f)})
    {
        mServices.mInput.mSecond = stick;
        for (int frame = 0; frame < 60; ++frame)
        {
            camera->fOnTick(1.0f / 30.0f);
            const tVec3f& at = camera->fTripod().mLookAt;
            EXPECT_GE(at.x, -5.0f - 1e-3f);
            EXPECT_LE(at.x, 15.0f + 1e-3f);
            EXPECT_GE(at.z, 0.0f - 1e-3f);
            EXPECT_LE(at.z, 10.0f + 1e-3f);
        }
    }
    // Without the clamp the camera leaves it.
    const Ekr::tScopedDevVar off{"Cameras_DisableBlocker", "true"};
    mServices.mInput.mSecond = tVec2f(1.0f, 0.0f);
    for (int frame = 0; frame < 60; ++frame)
    {
        camera->fOnTick(1.0f / 30.0f);
    }
    const tVec3f& at = camera->fTripod().mLookAt;
    EXPECT_TRUE(at.x < -5.0f || at.x > 15.0f);
}

TEST_F(RTSCamera, WithoutAUserNoInputIsReadAndTheHoldIsDropped)
{
    mServices.mHasUser = false;
    const Ekr::tRefCounterPtr<tRTSCamera> camera = fMake();
    camera->mReactivateFlags = tRTSCamera::cResumeHeld;
    camera->fSetActive(true);
    EXPECT_FALSE(camera->fHoldUntilInput());
    mServices.mInput.mSecond = tVec2f(1.0f, 0.0f);
    const tVec2f start = fLookAtXZ(*camera);
    camera->fOnTick(1.0f / 30.0f);
    EXPECT_EQ(fLookAtXZ(*camera), start);
}
// Centring keeps the horizontal distance and the height difference and puts the eye behind the
// point along the transform's flattened forward; a timed move takes the look-at point to the
// goal's x and z linearly over its time, the eye with it.
TEST_F(RTSCamera, CentringAndTimedMovesPlaceTheLookAtPoint)
{
    const Ekr::tRefCounterPtr<tRTSCamera> camera = fMake();
    camera->fSetActive(true);
    const Ekr::Gfx::tTripod before = camera->fTripod();
    const f32 distance = tVec2f(before.mLookAt.x - before.mEye.x, before.mLookAt.z - before.mEye.z).fLength();
    const f32 rise = before.mEye.y - before.mLookAt.y;
    // Facing +x, tilted up: the flattened forward is +x.
    const f32 r = 0.70710678f;
    camera->fCentreOn(Ekr::Math::tMat3f(tVec3f(0.0f, 0.0f, -1.0f), tVec3f(-r, r, 0.0f), tVec3f(r, r, 0.0f),
                                        tVec3f(40.0f, 2.0f, -20.0f)));
    const Ekr::Gfx::tTripod& centred = camera->fTripod();
    EXPECT_EQ(centred.mLookAt, tVec3f(40.0f, 2.0f, -20.0f));
    EXPECT_NEAR(centred.mEye.x, 40.0f - r * distance, 1e-3f);
    EXPECT_NEAR(centred.mEye.z, -20.0f, 1e-3f);
    EXPECT_NEAR(centred.mEye.y, 2.0f + rise, 1e-3f);

    // Without input the look-at point moves only by the timed move: (40, -20) to (0, 20) in 1 s.
    camera->fMoveTo(tVec3f(0.0f, 0.0f, 20.0f), 1.0f);
    for (int frame = 0; frame < 15; ++frame)
    {
        camera->fOnTick(1.0f / 30.0f);
    }
    EXPECT_NEAR(camera->fTripod().mLookAt.x, 20.0f, 1e-3f) << "half way after half the time";
    EXPECT_NEAR(camera->fTripod().mLookAt.z, 0.0f, 1e-3f);
    for (int frame = 0; frame < 30; ++frame)
    {
        camera->fOnTick(1.0f / 30.0f);
    }
    EXPECT_NEAR(camera->fTripod().mLookAt.x, 0.0f, 1e-3f);
    EXPECT_NEAR(camera->fTripod().mLookAt.z, 20.0f, 1e-3f);
}

// Ground that rises along x and z, read by the workers when the ground rays run as a job.
class tSlopeServices : public tFakeCameraServices
{
public:
    bool fGroundHeight(const tVec3f& point, bool eye, f32& height) override
    {
        height = 0.05f * point.x + 0.02f * point.z + (eye ? 0.5f : 0.0f);
        return true;
    }
    void fRunParallel(void* data, Ekr::u32 (*fn)(void*, Ekr::u32), Ekr::u32 count) override
    {
        mJobs.fetch_add(1);
        mWorkers->fRunCallback(Ekr::tLogicThreadCallback{data, fn}, count, false);
    }
    Ekr::tRefCounterPtr<Ekr::tLogicThreadPool> mWorkers{new Ekr::tLogicThreadPool(4)};
    std::atomic<int> mJobs{0};
};

// The ground rays as a job of five items on four workers give the camera the same ground, tick
// for tick, as the rays on the calling thread: each item writes only its own sample.
TEST_F(RTSCamera, TheGroundRayJobOnTheWorkersGivesTheSameGround)
{
    tSlopeServices slope;
    slope.mInput.mSecond = tVec2f(0.6f, 0.8f);
    slope.mInput.mFirst = tVec2f(0.3f, 0.0f);
    const tCameraServices::tScoped scope(slope);
    Ekr::Gfx::tTripod tripods[2];
    const Ekr::Gfx::tCamera start = mViewport->fCamera();
    for (const bool job : {false, true})
    {
        mViewport->fSetCamera(start);
        const Ekr::tScopedDevVar distributed{"Cameras_RTSCam_UseDistributedFor", job ? "true" : "false"};
        const Ekr::tRefCounterPtr<tRTSCamera> camera = fMake();
        camera->fSetActive(true);
        for (int frame = 0; frame < 200; ++frame)
        {
            camera->fOnTick(1.0f / 60.0f);
        }
        tripods[job ? 1 : 0] = camera->fTripod();
    }
    EXPECT_GT(slope.mJobs.load(), 200) << "two jobs a tick (look-at and eye)";
    EXPECT_EQ(tripods[0].mEye, tripods[1].mEye);
    EXPECT_EQ(tripods[0].mLookAt, tripods[1].mLookAt);
    EXPECT_GT(std::fabs(tripods[0].mEye.y - 18.0f), 0.5f) << "the slope moves the camera off the flat height";
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
// The overlay's calls as text, in order.
class tRecordingOverlay : public tCameraOverlay
{
public:
    explicit tRecordingOverlay(std::string& log) : mLog(log) {}
    void fShow(bool shown) override { mLog += shown ? "show " : "hide "; }
    void fSetAngle(f32 angle) override
    {
        mLog += "angle " + std::to_string(std::lround(angle * 1000.0f)) + " ";
    }
    std::string& mLog;
};

class tOverlayServices : public tFakeCameraServices
{
public:
    Ekr::tUser* fLocalUser(tPlayer*) override { return mLocal ? mUser.fGetRawPtr() : nullptr; }
    tCameraOverlayPtr fMakeDropOverlay(tPlayer*, const Ekr::tFilePathPtr& script) override
    {
        mLog += std::string("make ") + script.fCStr() + " ";
        return tCameraOverlayPtr(new tRecordingOverlay(mLog));
    }
    void fShowInGameHud(tPlayer*, bool shown) override { mLog += shown ? "hud " : "nohud "; }
    bool mLocal = true;
    Ekr::tRefCounterPtr<Ekr::tUser> mUser{new Ekr::tUser(false)};
    std::string mLog;
};

// The bomb-dropper camera of a local player given an overlay script makes the overlay and
// gives it the drop angle (pi/2, negated by the element itself); while the camera is active the
// overlay is shown and the in-game HUD hidden, each turn of the drop angle reaching it; going
// inactive hides it and brings the HUD back, and a camera destroyed while active does the same.
// Without a script, a local player or the bomb-dropper mode no overlay is made.
TEST(RTSCameraDropOverlay, TheBombDropperShowsItsOverlayWhileActiveInPlaceOfTheHud)
{
    tOverlayServices services;
    const tCameraServices::tScoped scope(services);
    const Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> viewport(new Ekr::Gfx::tViewport(0, nullptr));
    const Ekr::tFilePathPtr script("Gui/Scripts/HUD/BombDrop.nut");
    {
        const Ekr::tRefCounterPtr<tRTSCamera> camera(
            new tRTSCamera(viewport.fGetRawPtr(), nullptr, false, true, script));
        ASSERT_NE(camera->fDropOverlay(), nullptr);
        EXPECT_EQ(services.mLog, std::string("make ") + script.fCStr() + " angle 1571 ");
        services.mLog.clear();
        camera->mBlendRateStart = -1.0f;
        camera->fSetActive(true);
        services.mInput.mFirst = tVec2f(1.0f, 0.0f);
        camera->fOnTick(1.0f / 30.0f);
        camera->fSetActive(false);
        EXPECT_EQ(services.mLog, "show nohud angle 1473 hide hud ");
        services.mLog.clear();
        camera->fSetActive(true);
        services.mLog.clear();
    }
    EXPECT_EQ(services.mLog, "hide hud ") << "destroyed while active";
    services.mLog.clear();
    services.mInput.mFirst = tVec2f(0.0f, 0.0f);

    struct tCase
    {
        bool mBombDropper;
        bool mLocal;
        const char* mScript;
    };
    for (const tCase& c : {tCase{false, true, "a.nut"}, tCase{true, false, "a.nut"}, tCase{true, true, ""}})
    {
        services.mLocal = c.mLocal;
        const Ekr::tRefCounterPtr<tRTSCamera> camera(new tRTSCamera(
            viewport.fGetRawPtr(), nullptr, false, c.mBombDropper, Ekr::tFilePathPtr(c.mScript)));
        camera->fSetActive(true);
        camera->fSetActive(false);
        EXPECT_EQ(camera->fDropOverlay(), nullptr);
        EXPECT_EQ(services.mLog, "") << c.mBombDropper << c.mLocal << c.mScript;
    }
}
} // namespace
} // namespace Gav
