#pragma once

// The camera that rides behind a fired volley (a shell, a rocket salvo, the sub-shells of a
// burst). It follows the mean frame of the shells still flying and of those that left while
// others fly on, leans with the player's steering, backs off once a shell bursts, stops short of
// the ground and then detonates the shells, flashes the view while it dies and ends. Releasing
// the weapon's trigger ends it at once. The shells themselves are reached through the shell
// camera services, which the projectile library provides; the firing weapon lends its blend
// values and its trigger. Main thread only.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/scene/render/tCamera.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "game/camera/tUseUnitCamera.hpp"

namespace Ekr
{
class tEntity;
class tLogic;
} // namespace Ekr

namespace Gav
{
class tCameraControllerStack;
class tRTSCamera;
class tShellCamera;

// What the firing weapon lends the camera, kept by the camera while it lives; without one the
// defaults hold and nothing but the death timer ends the camera.
class tShellCameraWeapon : public Ekr::tRefCounter
{
public:
    // The blend of the shown view towards the shells per tick.
    Ekr::f32 mLerp = 0.2f;
    // The lean rates at the start and at the end of the ramp.
    Ekr::f32 mLeanRateStart = 0.01f;
    Ekr::f32 mLeanRateEnd = 0.25f;

    // True while the camera may go on (the trigger held, or a weapon that needs none).
    virtual bool fKeepsCamera() { return true; }
    // Told once when the camera ends.
    virtual void fOnEnded() {}
    // Whether the weapon has a HUD with a shell-camera view, which fShowHud enters and leaves.
    virtual bool fHasHud() const { return false; }
    // The weapon HUD's shell-camera view: entered (on) with the followed shell as the camera
    // starts; left (off) when the last shell is gone, the shell-camera screen effect kept, and
    // as the camera ends, the normal effect back.
    virtual void fShowHud(bool /*on*/, Ekr::tEntity* /*shell*/, bool /*keepEffect*/) {}
    // The player's screen notification: hidden as the camera starts, shown again as it ends.
    virtual void fScreenNotification(bool /*visible*/) {}
};
using tShellCameraWeaponPtr = Ekr::tRefCounterPtr<tShellCameraWeapon>;

class tShellCamera : public tUseUnitCamera
{
public:
    static Ekr::u32 fClassId() noexcept;
    // Removes every shell camera from the stack; whether one was there.
    static bool fRemoveAll(tCameraControllerStack& stack);

    // Follows the shells (logics); the last one's attach point places the eye.
    tShellCamera(Ekr::Gfx::tViewport* viewport, tPlayer* player, const Ekr::tLogic* const* shells,
                 Ekr::u32 count, tShellCameraWeaponPtr weapon = {});
    ~tShellCamera() override;

    Ekr::tCameraController* fQueryDerived(Ekr::u32 classId) noexcept override;
    void fOnTick(Ekr::f32 dt) override;
    bool fIsOverlay() override { return mEnded; }
    void fOnRemoved() override;

    // A bursting shell adds its sub-shells; a shell that ends leaves.
    void fAddShell(Ekr::tLogic* shell);
    void fRemoveShell(Ekr::tLogic* shell);
    void fOnBurst() noexcept { mBurst = true; }
    // The ground lock and its timer start again.
    void fResetGroundLock() noexcept
    {
        mGroundLocked = false;
        mGroundTime = 0.0f;
    }

    // One update of the view (the tripod shown); done by the tick. The use-unit camera's form
    // with a tripod, which this does not override, stays visible beside it.
    using tUseUnitCamera::fUpdateTripod;
    Ekr::Gfx::tTripod fUpdateTripod(Ekr::f32 dt);

    Ekr::u32 fShellCount() const noexcept { return mShells.fCount(); }
    Ekr::u32 fBurstFrameCount() const noexcept { return mBurstFrames.fCount(); }
    const Ekr::Math::tMat3f& fFollowOffset() const noexcept { return mFollowOffset; }
    Ekr::f32 fLean() const noexcept { return mLean; }
    Ekr::f32 fSetBack() const noexcept { return mSetBack; }
    Ekr::f32 fDeathTimer() const noexcept { return mDeathTimer; }
    Ekr::f32 fGroundTime() const noexcept { return mGroundTime; }
    bool fGroundLocked() const noexcept { return mGroundLocked; }
    bool fFarEnough() const noexcept { return mFarEnough; }
    bool fOverlayShown() const noexcept { return mOverlayShown; }
    const Ekr::Math::tVec3f& fLockedEye() const noexcept { return mLockedEye; }
    const Ekr::Gfx::tTripod& fTripod() const noexcept { return mTripod; }
    const Ekr::Gfx::tTripod& fSmoothed() const noexcept { return mSmoothed; }

private:
    void fDropGoneShells();
    // The top RTS camera of the player's stack, or null.
    tRTSCamera* fTopRTSCamera() const;
    bool fKeepsGoing() const;

    Ekr::tGrowableArray<Ekr::tEntityWeakPtr> mShells;
    Ekr::tEntityWeakPtr mFollowed;
    Ekr::Gfx::tTripod mTripod;
    Ekr::Gfx::tTripod mSmoothed;
    tShellCameraWeaponPtr mWeapon;
    // The blend of the shown view towards the shells per tick.
    Ekr::f32 mLerp = 0.2f;
    Ekr::Math::tMat3f mFollowOffset = Ekr::Math::tMat3f::cIdentity;
    Ekr::f32 mLean = 0.0f;
    Ekr::f32 mLeanRateStart = 0.0f;
    Ekr::f32 mLeanRateEnd = 0.0f;
    Ekr::f32 mLeanRampTime = 1.0f;
    Ekr::f32 mLeanElapsed = 0.0f;
    Ekr::tGrowableArray<Ekr::Math::tMat3f> mBurstFrames;
    Ekr::f32 mDeathTimer;
    Ekr::f32 mGroundTime = 0.0f;
    bool mBurst = false;
    bool mStarted = false;
    bool mGroundLocked = false;
    bool mFarEnough = false;
    bool mOverlayShown = false;
    bool mEnded = false;
    bool mRemoved = false;
    Ekr::Math::tVec3f mStartEye{0.0f, 0.0f, 0.0f};
    Ekr::Math::tVec3f mLockedEye{0.0f, 0.0f, 0.0f};
    Ekr::f32 mSetBack = 0.0f;
};
} // namespace Gav
