#include "game/camera/tShellCamera.hpp"

#include "game/camera/tCameraControllerStack.hpp"
#include "game/camera/tFakeShellCameraServices_test.hpp"
#include "game/camera/tRTSCamera.hpp"

#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tLogic.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::Math::tMat3f;
using Ekr::Math::tVec3f;

tMat3f fAt(const tVec3f& position, const tVec3f& forward)
{
    tMat3f frame = tMat3f::cIdentity;
    frame.fSetOrientation(forward, tVec3f(0.0f, 1.0f, 0.0f));
    frame.fSetTranslation(position);
    return frame;
}

// A shell: a logic on its own entity.
struct tShell
{
    Ekr::tRefCounterPtr<Ekr::tEntity> mEntity{new Ekr::tEntity()};
    Ekr::tRefCounterPtr<Ekr::tLogic> mLogic{new Ekr::tLogic()};
    explicit tShell(const tVec3f& position, const tVec3f& forward = tVec3f(0.0f, 0.0f, 1.0f))
    {
        mLogic->fSetOwnerEntity(mEntity.fGetRawPtr());
        mEntity->fMoveToXForm(fAt(position, forward));
    }
    ~tShell() { mLogic->fSetOwnerEntity(nullptr); }
};

// A weapon whose trigger and end of the camera are the test's.
class tLentWeapon final : public tShellCameraWeapon
{
public:
    std::function<bool()> mKeepsCamera;
    std::function<void()> mOnEnded;

    bool fKeepsCamera() override { return !mKeepsCamera || mKeepsCamera(); }
    void fOnEnded() override
    {
        if (mOnEnded)
        {
            mOnEnded();
        }
    }
};

class ShellCamera : public ::testing::Test
{
protected:
    Ekr::tRefCounterPtr<tShellCamera> fMake(std::vector<const tShell*> shells,
                                            tShellCameraWeaponPtr weapon = {})
    {
        std::vector<const Ekr::tLogic*> logics;
        for (const tShell* shell : shells)
        {
            logics.push_back(shell->mLogic.fGetRawPtr());
        }
        return Ekr::tRefCounterPtr<tShellCamera>(new tShellCamera(
            nullptr, nullptr, logics.data(), static_cast<Ekr::u32>(logics.size()), std::move(weapon)));
    }
};

void fExpectNear(const tVec3f& v, f32 x, f32 y, f32 z, const char* what)
{
    EXPECT_NEAR(v.x, x, 1e-4f) << what;
    EXPECT_NEAR(v.y, y, 1e-4f) << what;
    EXPECT_NEAR(v.z, z, 1e-4f) << what;
}

// Without an attach point the eye rides 18 behind the shell; with one the point places it.
// Two shells are followed from their mean frame.
TEST_F(ShellCamera, TheEyeRidesBehindTheMeanFrameOfTheShells)
{
    const tShell shell(tVec3f(0.0f, 0.0f, 0.0f));
    Ekr::tRefCounterPtr<tShellCamera> camera = fMake({&shell});
    Ekr::Gfx::tTripod shown = camera->fUpdateTripod(1.0f / 30.0f);
    fExpectNear(shown.mEye, 0.0f, 0.0f, -18.0f, "eye");
    fExpectNear(shown.mLookAt, 0.0f, 0.0f, -17.0f, "look-at");
    fExpectNear(shown.mUp, 0.0f, 1.0f, 0.0f, "up");

    tFakeShellCameraServices hooks;
    hooks.mAttachPoint = [](Ekr::tEntity&, tMat3f& point)
    {
        point = tMat3f::cIdentity;
        point.fSetTranslation(tVec3f(0.0f, 2.0f, -5.0f));
        return true;
    };
    camera = fMake({&shell});
    fExpectNear(camera->fUpdateTripod(1.0f / 30.0f).mEye, 0.0f, 2.0f, -5.0f, "attach point");
    hooks.fEnd();

    // Mean of (0, 0, 0) along +z and (10, 0, 0) along +x: (5, 0, 0) along (1, 0, 1)/sqrt 2.
    const tShell other(tVec3f(10.0f, 0.0f, 0.0f), tVec3f(1.0f, 0.0f, 0.0f));
    camera = fMake({&shell, &other});
    const f32 d = 18.0f / std::sqrt(2.0f);
    fExpectNear(camera->fUpdateTripod(1.0f / 30.0f).mEye, 5.0f - d, 0.0f, -d, "mean");
}

// The lean follows the steering at 0.1 of the gap per 1/30 s, turning the up vector about
// the view by 20 degrees per unit of lean; half the time step leans half as far.
TEST_F(ShellCamera, TheViewLeansWithTheSteering)
{
    tFakeShellCameraServices hooks;
    hooks.mSteer = [](Ekr::tLogic&, tPlayer*, f32) { return 1.0f; };
    const tShell shell(tVec3f(0.0f, 0.0f, 0.0f));
    Ekr::tRefCounterPtr<tShellCamera> camera = fMake({&shell});
    camera->fUpdateTripod(1.0f / 30.0f);
    EXPECT_NEAR(camera->fLean(), 0.1f, 1e-6f);
    // Angle -2 degrees about +z: up = (sin 2deg, cos 2deg, 0).
    fExpectNear(camera->fTripod().mUp, 0.0348995f, 0.9993908f, 0.0f, "lean up");
    camera->fUpdateTripod(1.0f / 30.0f);
    EXPECT_NEAR(camera->fLean(), 0.19f, 1e-6f);

    camera = fMake({&shell});
    camera->fUpdateTripod(1.0f / 60.0f);
    EXPECT_NEAR(camera->fLean(), 0.05f, 1e-6f);
}

// A burst backs the camera off towards 10 units by 10 % of the rest per tick.
TEST_F(ShellCamera, ABurstBacksTheCameraOff)
{
    const tShell shell(tVec3f(0.0f, 0.0f, 0.0f));
    Ekr::tRefCounterPtr<tShellCamera> camera = fMake({&shell});
    camera->fUpdateTripod(0.1f);
    EXPECT_EQ(camera->fSetBack(), 0.0f);
    camera->fOnBurst();
    camera->fUpdateTripod(0.1f);
    EXPECT_NEAR(camera->fTripod().mEye.z, -19.0f, 1e-4f);
    camera->fUpdateTripod(0.1f);
    EXPECT_NEAR(camera->fSetBack(), 0.19f, 1e-6f);
    EXPECT_NEAR(camera->fTripod().mEye.z, -19.9f, 1e-4f);
}

// A shell that leaves while the followed one flies on keeps its last frame in the mean; the
// followed one leaving keeps nothing.
TEST_F(ShellCamera, AShellThatLeavesKeepsItsLastFrame)
{
    const tShell first(tVec3f(0.0f, 0.0f, 0.0f));
    const tShell last(tVec3f(10.0f, 0.0f, 0.0f));
    Ekr::tRefCounterPtr<tShellCamera> camera = fMake({&first, &last});
    camera->fRemoveShell(first.mLogic.fGetRawPtr());
    first.mEntity->fMoveToXForm(fAt(tVec3f(100.0f, 0.0f, 0.0f), tVec3f(0.0f, 0.0f, 1.0f)));
    EXPECT_EQ(camera->fShellCount(), 1u);
    EXPECT_EQ(camera->fBurstFrameCount(), 1u);
    fExpectNear(camera->fUpdateTripod(0.1f).mEye, 5.0f, 0.0f, -18.0f, "mean with the left frame");
    camera->fRemoveShell(last.mLogic.fGetRawPtr());
    EXPECT_EQ(camera->fBurstFrameCount(), 1u);
    EXPECT_EQ(camera->fShellCount(), 0u);
}

// Within the first 18 units nothing locks; afterwards the ray along the view to a wall at
// z = 10 holds the eye 17.75 short of it, and the shells detonate (last first) on the first
// tick after 0.5 s of lock.
TEST_F(ShellCamera, TheGroundStopsTheEyeAndThenDetonatesTheShells)
{
    std::vector<const Ekr::tLogic*> detonated;
    tFakeShellCameraServices hooks;
    hooks.mGroundRay = [](const tVec3f& from, const tVec3f& delta, Ekr::tLogic&, f32& t)
    {
        if (delta.z <= 0.0f)
        {
            return false;
        }
        t = (10.0f - from.z) / delta.z;
        return t >= 0.0f && t <= 1.0f;
    };
    hooks.mDetonate = [&detonated](Ekr::tLogic& shell) { detonated.push_back(&shell); };
    const tShell a(tVec3f(0.0f, 0.0f, 0.0f));
    const tShell b(tVec3f(0.0f, 0.0f, 0.0f));
    Ekr::tRefCounterPtr<tShellCamera> camera = fMake({&a, &b});
    const f32 dt = 0.125f;
    camera->fUpdateTripod(dt);
    const auto moveTo = [&](f32 z)
    {
        a.mEntity->fMoveToXForm(fAt(tVec3f(0.0f, 0.0f, z), tVec3f(0.0f, 0.0f, 1.0f)));
        b.mEntity->fMoveToXForm(fAt(tVec3f(0.0f, 0.0f, z), tVec3f(0.0f, 0.0f, 1.0f)));
    };
    moveTo(18.0f);
    camera->fUpdateTripod(dt);
    EXPECT_FALSE(camera->fFarEnough()) << "18 units from the start eye is not farther";
    EXPECT_FALSE(camera->fGroundLocked());
    moveTo(19.0f);
    camera->fUpdateTripod(dt);
    ASSERT_TRUE(camera->fGroundLocked());
    EXPECT_EQ(camera->fGroundTime(), dt);
    fExpectNear(camera->fLockedEye(), 0.0f, 0.0f, -7.75f, "locked eye");
    for (int tick = 2; tick <= 5; ++tick)
    {
        moveTo(19.0f + static_cast<f32>(tick));
        camera->fUpdateTripod(dt);
        EXPECT_TRUE(detonated.empty()) << tick;
    }
    EXPECT_EQ(camera->fGroundTime(), 0.625f);
    // The eye stays at the lock: 10 - 17.75.
    const Ekr::Gfx::tTripod shown = camera->fUpdateTripod(dt);
    ASSERT_EQ(detonated.size(), 2u);
    EXPECT_EQ(detonated[0], b.mLogic.fGetRawPtr());
    EXPECT_EQ(detonated[1], a.mLogic.fGetRawPtr());
    EXPECT_NEAR(camera->fSmoothed().mEye.z, shown.mEye.z, 1e-6f);
    // The blend by 0.2 per tick only approaches the held eye.
    EXPECT_LT(shown.mEye.z, 0.0f);
}

// With no shell left the death timer runs down with the exposure flash
// (1 + f * 2.5, f the spent fraction of 1.1 s), then the camera ends; on removal every shell
// is let go, the exposure returns to 1 and the weapon hears the end once.
TEST_F(ShellCamera, TheDeathFlashRunsThenTheCameraEnds)
{
    std::vector<f32> exposure;
    std::vector<const Ekr::tLogic*> released;
    tFakeShellCameraServices hooks;
    hooks.mFilmExposure = [&exposure](tPlayer*, f32 scale) { exposure.push_back(scale); };
    hooks.mFollow = [&released](Ekr::tLogic& shell, tShellCamera* camera)
    {
        if (camera == nullptr)
        {
            released.push_back(&shell);
        }
    };
    int ended = 0;
    const Ekr::tRefCounterPtr<tLentWeapon> weapon(new tLentWeapon);
    weapon->mOnEnded = [&ended] { ++ended; };
    const Ekr::tRefCounterPtr<tShellCamera> camera = fMake({}, tShellCameraWeaponPtr(weapon.fGetRawPtr()));
    camera->fOnTick(0.5f);
    camera->fOnTick(0.5f);
    camera->fOnTick(0.5f);
    ASSERT_EQ(exposure.size(), 3u);
    EXPECT_NEAR(exposure[0], 1.0f + (0.5f / 1.1f) * 2.5f, 1e-5f);
    EXPECT_NEAR(exposure[1], 1.0f + (1.0f / 1.1f) * 2.5f, 1e-5f);
    EXPECT_NEAR(exposure[2], 3.5f, 1e-6f);
    EXPECT_FALSE(camera->fIsOverlay());
    camera->fOnTick(0.5f);
    EXPECT_TRUE(camera->fIsOverlay());

    const tShell shell(tVec3f(0.0f, 0.0f, 0.0f));
    camera->fAddShell(shell.mLogic.fGetRawPtr());
    camera->fOnRemoved();
    camera->fOnRemoved();
    EXPECT_EQ(ended, 1);
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0], shell.mLogic.fGetRawPtr());
    EXPECT_EQ(exposure.back(), 1.0f);
}

// Releasing the trigger ends the camera at its next tick; a camera whose weapon needs no
// trigger, or without a weapon, goes on; popping it from the stack tells the weapon.
TEST_F(ShellCamera, ReleasingTheTriggerEndsTheCamera)
{
    const tShell shell(tVec3f(0.0f, 0.0f, 0.0f));
    bool held = true;
    int ended = 0;
    const Ekr::tRefCounterPtr<tLentWeapon> weapon(new tLentWeapon);
    weapon->mKeepsCamera = [&held] { return held; };
    weapon->mOnEnded = [&ended] { ++ended; };
    tCameraControllerStack stack;
    const Ekr::tRefCounterPtr<tShellCamera> camera =
        fMake({&shell}, tShellCameraWeaponPtr(weapon.fGetRawPtr()));
    stack.fPush(camera.fGetRawPtr());
    stack.fTick(0.1f);
    EXPECT_EQ(stack.fCount(), 1u);
    held = false;
    stack.fTick(0.1f);
    EXPECT_EQ(stack.fCount(), 0u);
    EXPECT_EQ(ended, 1);

    const Ekr::tRefCounterPtr<tShellCamera> free = fMake({&shell});
    stack.fPush(free.fGetRawPtr());
    stack.fTick(0.1f);
    stack.fTick(0.1f);
    EXPECT_EQ(stack.fCount(), 1u);
    EXPECT_TRUE(tShellCamera::fRemoveAll(stack));
    EXPECT_TRUE(stack.fEmpty());
    EXPECT_FALSE(tShellCamera::fRemoveAll(stack));
}

// Keeps the reactivation flags it found when it was last activated.
class tRecordingRTSCamera : public tRTSCamera
{
public:
    tRecordingRTSCamera() : tRTSCamera(nullptr, nullptr, false) {}
    void fSetActive(bool active) override
    {
        if (active)
        {
            mFlagsAtActivation = mReactivateFlags;
        }
        tRTSCamera::fSetActive(active);
    }
    Ekr::u8 mFlagsAtActivation = 0xFF;
};

// A shell camera tells the top RTS camera of its player's stack to keep its placement, and takes
// that back when it leaves unless the RTS camera is the one just below it, which then comes back
// where the view was.
TEST_F(ShellCamera, TheRTSCameraKeepsItsPlacementOnlyWhenItComesBackNext)
{
    tCameraControllerStack stack;
    tFakeShellCameraServices hooks;
    hooks.mCameraStack = [&stack](tPlayer*) { return &stack; };
    const Ekr::tRefCounterPtr<tRecordingRTSCamera> rts(new tRecordingRTSCamera());
    stack.fPush(rts.fGetRawPtr());
    const tShell shell(tVec3f(0.0f, 0.0f, 0.0f));
    stack.fPush(fMake({&shell}).fGetRawPtr());
    EXPECT_EQ(rts->mReactivateFlags, tRTSCamera::cKeepPlacement);
    stack.fPop();
    EXPECT_EQ(rts->mFlagsAtActivation, tRTSCamera::cKeepPlacement) << "the RTS camera comes back next";
    EXPECT_EQ(rts->mReactivateFlags, 0) << "its activation takes the flags";

    rts->mReactivateFlags = 0;
    stack.fPush(fMake({&shell}).fGetRawPtr());
    stack.fPush(fMake({&shell}).fGetRawPtr());
    EXPECT_EQ(rts->mReactivateFlags, tRTSCamera::cKeepPlacement);
    stack.fPop();
    EXPECT_EQ(rts->mReactivateFlags, 0) << "another shell camera comes back next";
    stack.fClear();
    EXPECT_EQ(rts->mReactivateFlags, 0);
}
} // namespace
} // namespace Gav
