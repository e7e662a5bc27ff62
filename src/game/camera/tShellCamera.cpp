/*
 * Places a player's view behind a group of flying shells and brings it to an end once they are
 * gone. Each tick first asks whether the camera may go on, then averages the shells' frames into a
 * target tripod, applies lean, set back and ground lock, and blends the shown tripod towards that
 * target. While shells remain, a ground lock that lasts long enough detonates them; with none
 * left, the death timer runs instead and brightens the exposure. Shells are held by weak handles,
 * so one may vanish between ticks without being removed. The constructor hands the camera to the
 * shells, raises the RTS camera's flag and opens the HUD view, and fOnRemoved undoes these.
 */
#include "game/camera/tShellCamera.hpp"

#include "game/camera/tCameraControllerStack.hpp"
#include "game/camera/tRTSCamera.hpp"
#include "game/camera/tShellCameraServices.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tLogic.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using Ekr::f32;
using Ekr::u32;
using Ekr::Math::tMat3f;
using Ekr::Math::tVec3f;

namespace
{
Ekr::tDevVarFloat gDefaultFollowDistance("Gameplay_Weapon_ShellCam_DefaultFollowDistance", 18.0f);
Ekr::tDevVarFloat gLeanBlend("Gameplay_Weapon_ShellCam_LeanBlend", 0.1f);
Ekr::tDevVarFloat gLeanAngle("Gameplay_Weapon_ShellCam_LeanAngle", 20.0f);
Ekr::tDevVarFloat gDeathTimer("Gameplay_Weapon_ShellCam_DeathTimer", 1.1f);
Ekr::tDevVarFloat gDeathExposureScale("Gameplay_Weapon_ShellCam_DeathExposureScale", 2.5f);
Ekr::tDevVarFloat gBurstSetBack("Gameplay_Weapon_ShellCam_BurstCameraSetBack", 10.0f);
Ekr::tDevVarFloat gBurstSetBackLerp("Gameplay_Weapon_ShellCam_BurstCameraSetBackLerp", 0.1f);
Ekr::tDevVarFloat gMinDistFromTerrain("Gameplay_Weapon_ShellCam_MinDistFromTerrain", 18.0f);
Ekr::tDevVarFloat gMinDistBeforeCorrection("Gameplay_Weapon_ShellCam_MinDistBeforeCorrection", 18.0f);
Ekr::tDevVarFloat gDetonateTimer("Gameplay_Weapon_ShellCam_DetonateTimer", 0.5f);
// Registered with the others; the shells' idle speed change reads it.
Ekr::tDevVarFloat gSpeedChangeIdle("Gameplay_Weapon_ShellCam_SpeedChangeIdle", 1.2f);

constexpr f32 cDegreesToRadians = 0.017453292f;
constexpr f32 cRayBack = 0.25f;

// The frame at the position looking along the forward axis with the world up.
tMat3f fFrame(const tVec3f& position, const tVec3f& forward)
{
    tMat3f frame = tMat3f::cIdentity;
    frame.fSetOrientation(forward, tVec3f::cYAxis);
    frame.fSetTranslation(position);
    return frame;
}

// The vector turned about the unit axis by the angle.
tVec3f fTurn(const tVec3f& v, const tVec3f& axis, f32 angle)
{
    // Rodrigues' rotation, which holds only for an axis of unit length. Turning (0, 1, 0) about +z
    // by -90 degrees gives (1, 0, 0).
    const f32 c = std::cos(angle);
    const f32 s = std::sin(angle);
    return v * c + axis.fCross(v) * s + axis * (axis.fDot(v) * (1.0f - c));
}

Ekr::tLogic* fShellOf(const Ekr::tEntityWeakPtr& handle)
{
    return handle.fGet();
}
} // namespace

u32 tShellCamera::fClassId() noexcept
{
    static const u32 id = fNewClassId();
    return id;
}

bool tShellCamera::fRemoveAll(tCameraControllerStack& stack)
{
    return stack.fRemoveOfClass(fClassId());
}

tShellCamera::tShellCamera(Ekr::Gfx::tViewport* viewport, tPlayer* player, const Ekr::tLogic* const* shells,
                           u32 count, tShellCameraWeaponPtr weapon)
    : tUseUnitCamera(viewport, player), mWeapon(std::move(weapon)), mDeathTimer(gDeathTimer.mValue)
{
    mLeanRateStart = mWeapon ? mWeapon->mLeanRateStart : 0.01f;
    mLeanRateEnd = mWeapon ? mWeapon->mLeanRateEnd : 0.25f;
    mLerp = mWeapon ? mWeapon->mLerp : 0.2f;
    for (u32 i = 0; i < count; ++i)
    {
        // Null entries are skipped, so the last shell that is not null becomes the followed one.
        if (shells[i] != nullptr)
        {
            mShells.fPushBack(Ekr::tEntityWeakPtr(const_cast<Ekr::tLogic*>(shells[i])));
        }
    }
    // The default offset is replaced whole when the followed shell has an attach point, so the
    // follow distance then plays no part.
    mFollowOffset.fSetTranslation(tVec3f(0.0f, 0.0f, -gDefaultFollowDistance.mValue));
    if (mShells.fCount() > 0)
    {
        mFollowed = mShells.fBack();
        Ekr::tLogic* const followed = mFollowed.fGet();
        tMat3f point;
        if (followed->fOwnerEntity() != nullptr &&
            tShellCameraServices::fGet().fAttachPoint(*followed->fOwnerEntity(), point))
        {
            mFollowOffset = point;
        }
    }
    tShellCameraServices& services = tShellCameraServices::fGet();
    for (u32 i = 0; i < mShells.fCount(); ++i)
    {
        services.fFollow(*mShells[i].fGet(), this);
    }
    if (tRTSCamera* const rts = fTopRTSCamera())
    {
        // fOnRemoved takes this flag back unless the RTS camera lies directly below this one.
        rts->mReactivateFlags |= tRTSCamera::cKeepPlacement;
    }
    if (mWeapon && mWeapon->fHasHud())
    {
        const Ekr::tLogic* const followed = mFollowed.fGet();
        mWeapon->fShowHud(true, followed != nullptr ? followed->fOwnerEntity() : nullptr, false);
        mOverlayShown = true;
    }
    if (mWeapon)
    {
        mWeapon->fScreenNotification(false);
    }
}

tRTSCamera* tShellCamera::fTopRTSCamera() const
{
    tCameraControllerStack* const stack = tShellCameraServices::fGet().fCameraStack(fPlayer());
    // The index is signed so that -1 can stand for no stack as well as for no RTS camera on it.
    const Ekr::s32 index = stack != nullptr ? stack->fTopIndexOfClass(tRTSCamera::fClassId()) : -1;
    return index >= 0 ? (*stack)[static_cast<u32>(index)]->fCast<tRTSCamera>() : nullptr;
}

tShellCamera::~tShellCamera() = default;

Ekr::tCameraController* tShellCamera::fQueryDerived(u32 classId) noexcept
{
    return classId == fClassId() ? this : tUseUnitCamera::fQueryDerived(classId);
}

void tShellCamera::fAddShell(Ekr::tLogic* shell)
{
    if (shell == nullptr)
    {
        return;
    }
    // The new shell joins the mean but does not become the followed one. Duplicates are not looked
    // for, and a shell entered twice would weigh twice.
    mShells.fPushBack(Ekr::tEntityWeakPtr(shell));
    tShellCameraServices::fGet().fFollow(*shell, this);
}

void tShellCamera::fRemoveShell(Ekr::tLogic* shell)
{
    for (u32 i = 0; i < mShells.fCount(); ++i)
    {
        if (fShellOf(mShells[i]) != shell)
        {
            continue;
        }
        // The followed shell leaves no frame behind, and its handle is cleared so that the ground
        // ray turns to the first shell still listed.
        if (mFollowed.fGet() == shell)
        {
            mFollowed.fUnlink();
            mFollowed = Ekr::tEntityWeakPtr();
        }
        else if (shell->fOwnerEntity() != nullptr)
        {
            // A shell that leaves while others fly on keeps its last frame in the mean.
            mBurstFrames.fPushBack(shell->fOwnerEntity()->fGetMatrix());
        }
        mShells.fEraseOrdered(i);
        // mOverlayShown stays true here, so fOnRemoved still makes its own call, the one that
        // drops the screen effect.
        if (mShells.fCount() == 0 && mOverlayShown && mWeapon && mWeapon->fHasHud())
        {
            mWeapon->fShowHud(false, shell->fOwnerEntity(), true);
        }
        return;
    }
}

void tShellCamera::fDropGoneShells()
{
    // Walking backwards keeps the indices still to be visited valid after an erase. Shells dropped
    // here add no burst frame, unlike those that go through fRemoveShell.
    for (u32 i = mShells.fCount(); i-- > 0;)
    {
        if (mShells[i].fGet() == nullptr)
        {
            mShells.fEraseOrdered(i);
        }
    }
}

Ekr::Gfx::tTripod tShellCamera::fUpdateTripod(f32 dt)
{
    tShellCameraServices& services = tShellCameraServices::fGet();
    fDropGoneShells();
    // Starting from the last target keeps the view in place when no shell is left or none has an
    // entity.
    Ekr::Gfx::tTripod tripod = mTripod;
    if (mShells.fCount() > 0)
    {
        // Every shell is steered, but each answer overwrites the one before, so the last shell's
        // value drives the lean.
        f32 input = 0.0f;
        tVec3f position(0.0f, 0.0f, 0.0f);
        tVec3f forward(0.0f, 0.0f, 0.0f);
        u32 n = 0;
        for (u32 i = 0; i < mShells.fCount(); ++i)
        {
            Ekr::tLogic* const shell = mShells[i].fGet();
            // The services answer 0 for a player without a unit or a stick.
            input = services.fSteer(*shell, fPlayer(), dt);
            if (const Ekr::tEntity* const entity = shell->fOwnerEntity())
            {
                position += entity->fGetMatrix().fTranslation();
                forward += entity->fGetMatrix().fZAxis();
                ++n;
            }
        }
        // A kept frame weighs as much as a live shell: shells at x = 10 and 20 with a kept frame
        // at x = 0 give a mean of 10.
        for (u32 i = 0; i < mBurstFrames.fCount(); ++i)
        {
            position += mBurstFrames[i].fTranslation();
            forward += mBurstFrames[i].fZAxis();
            ++n;
        }

        mLeanRateStart = mLeanRateEnd = gLeanBlend.mValue;
        const f32 ramp = mLeanRampTime > 0.0f ? std::min(mLeanElapsed / mLeanRampTime, 1.0f) : 1.0f;
        const f32 rate = mLeanRateStart + (mLeanRateEnd - mLeanRateStart) * ramp;
        // The step is scaled to thirtieths of a second. With a rate of 0.1, a lean of 0.5, an
        // input of 1 and dt of 1/15, it adds 2 * 0.1 * 0.5, giving 0.6.
        mLean += (dt / (1.0f / 30.0f)) * rate * (input - mLean);
        mLeanElapsed += dt;
        // The minus sign makes a positive input tip the up vector towards +x when the view runs
        // along +z.
        const f32 leanAngle = -(gLeanAngle.mValue * cDegreesToRadians * mLean);

        if (mBurst)
        {
            // This is a fraction from 0 to 1 that grows per update, whatever dt is: 0.1, 0.19,
            // 0.271 at the default lerp.
            mSetBack += (1.0f - mSetBack) * gBurstSetBackLerp.mValue;
        }

        if (n > 0)
        {
            position = position / static_cast<f32>(n);
            // Forward axes that cancel out, as with two shells flying in opposite directions,
            // leave no direction to normalize.
            if (forward.fLengthSquared() > 0.0f)
            {
                forward.fNormalize();
            }
            else
            {
                forward = tVec3f(0.0f, 0.0f, 1.0f);
            }
            tMat3f camera = fFrame(position, forward);
            // The set back comes before the follow offset, so it runs along the shells' mean
            // heading even if the attach point is rotated.
            camera.fTranslateLocal(tVec3f(0.0f, 0.0f, -mSetBack * gBurstSetBack.mValue));
            camera = camera * mFollowOffset;
            tripod.mEye = camera.fTranslation();
            tripod.mLookAt = tripod.mEye + camera.fZAxis();
            tVec3f axis = camera.fZAxis();
            axis.fNormalizeSafe();
            tripod.mUp = fTurn(tVec3f::cYAxis, axis, leanAngle);
        }
        services.fTimeInCamera(fPlayer(), dt);
        // Stored before the ground lock replaces the eye, so mTripod goes on tracking the shells
        // while mSmoothed settles at the lock.
        mTripod = tripod;

        // The time tested is that of earlier updates, as this one adds its dt further down. The
        // comparison is strict, so exactly 0.5 s does not detonate yet.
        if (mGroundLocked && mGroundTime > gDetonateTimer.mValue)
        {
            // Detonating ends shells, which may leave the camera: hold them first.
            Ekr::tGrowableArray<Ekr::tEntityWeakPtr> shells = mShells;
            for (u32 i = shells.fCount(); i-- > 0;)
            {
                // The handle is checked again because detonating one shell may have ended another
                // in the copy.
                if (Ekr::tLogic* const shell = shells[i].fGet())
                {
                    services.fDetonate(*shell);
                }
            }
        }
    }
    else
    {
        // The timer runs only while no shell is listed. Halfway through 1.1 s, f is 0.5 and the
        // exposure scale 1 + 0.5 * 2.5 = 2.25.
        mDeathTimer -= dt;
        const f32 full = gDeathTimer.mValue;
        const f32 f = full > 0.0f ? std::clamp((full - mDeathTimer) / full, 0.0f, 1.0f) : 1.0f;
        services.fFilmExposure(fPlayer(), 1.0f + f * gDeathExposureScale.mValue);
    }

    if (!mStarted)
    {
        // Seeding the shown tripod with the first target keeps the view from sweeping in from a
        // default pose.
        mSmoothed = tripod;
        mStartEye = tripod.mEye;
        mStarted = true;
    }

    // Ground check: once the eye is far enough from its start, a ray along the view stops it
    // short of what it would reach.
    if (!mFarEnough && tripod.mEye.fDistance(mStartEye) > gMinDistBeforeCorrection.mValue)
    {
        // This stays set for the camera's life; fResetGroundLock does not clear it.
        mFarEnough = true;
    }
    if (mFarEnough)
    {
        tVec3f direction = tripod.mLookAt - tripod.mEye;
        direction.fNormalizeSafe();
        // After the followed shell has gone, the ray starts from the world of another.
        Ekr::tLogic* followed = mFollowed.fGet();
        if (followed == nullptr && mShells.fCount() > 0)
        {
            followed = mShells[0].fGet();
        }
        if (!mGroundLocked && followed != nullptr)
        {
            // The ray starts 0.25 behind the eye and is longer by as much, so it ends exactly 18
            // ahead of the eye at the default distance.
            const f32 length = gMinDistFromTerrain.mValue + cRayBack;
            const tVec3f from = tripod.mEye - direction * cRayBack;
            f32 t = 0.0f;
            if (services.fGroundRay(from, direction * length, *followed, t) && t >= 0.0f && t <= 1.0f)
            {
                mGroundLocked = true;
                // The hit point moved back by 18 - 0.25 = 17.75. With the eye at z = 5 and ground
                // at z = 20, the ray starts at 4.75, t is 15.25 / 18.25 and the eye locks at 2.25.
                mLockedEye =
                    (from + direction * (length * t)) - direction * (gMinDistFromTerrain.mValue - cRayBack);
            }
        }
        if (mGroundLocked)
        {
            // Only the eye is held; the look-at point still comes from the shells.
            tripod.mEye = mLockedEye;
            mGroundTime += dt;
        }
    }

    // The blend also covers the locked eye, so the view glides to the lock instead of jumping.
    mSmoothed = Ekr::Gfx::tTripod::fBlendAroundLookAt(mSmoothed, tripod, mLerp);
    return mSmoothed;
}

bool tShellCamera::fKeepsGoing() const
{
    if (mDeathTimer <= 0.0f)
    {
        return false;
    }
    return !mWeapon || mWeapon->fKeepsCamera();
}

void tShellCamera::fOnTick(f32 dt)
{
    if (mEnded)
    {
        return;
    }
    // Tested before the update, so the tick that uses up the death timer is still shown and the
    // camera ends on the next one.
    if (!fKeepsGoing())
    {
        mEnded = true;
        return;
    }
    const Ekr::Gfx::tTripod tripod = fUpdateTripod(dt);
    if (Ekr::Gfx::tViewport* const viewport = fViewport())
    {
        Ekr::Gfx::tCamera camera;
        // Copying the viewport's camera first keeps its other settings; only the tripod is
        // replaced.
        camera.fCopy(viewport->fCamera());
        camera.fSetTripod(tripod);
        // The tripod is placed afresh each frame, so the shakes ride on it without drifting.
        fUpdateShakes(dt, camera);
        viewport->fSetCamera(camera);
    }
}

void tShellCamera::fOnRemoved()
{
    if (mRemoved)
    {
        return;
    }
    // Set before the calls below, so the weapon hears of the end once even if this method is
    // entered again.
    mRemoved = true;
    mEnded = true;
    tShellCameraServices& services = tShellCameraServices::fGet();
    for (u32 i = 0; i < mShells.fCount(); ++i)
    {
        Ekr::tLogic* const shell = mShells[i].fGet();
        if (shell != nullptr)
        {
            services.fFollow(*shell, nullptr);
        }
    }
    mShells.fDeleteArray();
    // The RTS camera keeps its placement only when it comes back right after this camera.
    tCameraControllerStack* const stack = services.fCameraStack(fPlayer());
    bool rtsBelow = false;
    // This search needs the camera to be still on the stack when fOnRemoved runs. It starts at 1
    // because each entry is compared with the one beneath it.
    for (u32 i = 1; stack != nullptr && i < stack->fCount(); ++i)
    {
        rtsBelow = rtsBelow || ((*stack)[i] == this && (*stack)[i - 1]->fCast<tRTSCamera>() != nullptr);
    }
    tRTSCamera* const rts = fTopRTSCamera();
    if (rts != nullptr && !rtsBelow)
    {
        rts->mReactivateFlags &= static_cast<Ekr::u8>(~tRTSCamera::cKeepPlacement);
    }
    if (mOverlayShown && mWeapon && mWeapon->fHasHud())
    {
        mWeapon->fShowHud(false, nullptr, false);
    }
    mOverlayShown = false;
    // Clears whatever brightness the death flash had reached, also when the camera is removed
    // midway.
    services.fFilmExposure(fPlayer(), 1.0f);
    if (mWeapon)
    {
        mWeapon->fOnEnded();
        mWeapon->fScreenNotification(true);
    }
}
} // namespace Gav
