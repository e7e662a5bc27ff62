/*
 * Drives a fired volley while the shooter holds the volley button, and decides when the shell
 * camera may follow that volley. fUpdateShellCam runs the chance opened by a shot: it adds up
 * time, closes the chance if the trigger is let go too long, and after the weapon's delay pushes
 * one camera onto the player. From then on the camera talks back through tLentShellCamWeapon,
 * which asks fCanShellCam whether to go on and calls fClearShellCam at the end.
 */
#include "game/weapon/tWeapon.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "game/camera/tShellCamera.hpp"
#include "game/level/tTutorialEvent.hpp"
#include "game/controls/tGameController.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerWeakPtr.hpp"
#include "game/weapon/tWeaponUI.hpp"
#include "game/weapon/tWeaponShotServices.hpp"

#include <vector>

namespace Gav
{
using Ekr::f32;
using Ekr::u32;

namespace
{
Ekr::tDevVarFloat gIneligibilityTimer("Gameplay_Weapon_ShellCam_IneligibilityTimer", 0.25f);
constexpr Ekr::u16 cTypeNoGraceTime = 2;
constexpr Ekr::s32 cMuzzleModeNoTrigger = 2;
constexpr Ekr::s32 cTutorialKind = 0;
constexpr Ekr::s32 cTutorialShellCamValue = 35;
constexpr f32 cTutorialShellCamExtra = 5.0f;

// What a weapon lends the shell camera of its volley: its trigger, its end of the camera, its
// HUD's shell-camera view and the shooter's screen notification.
class tLentShellCamWeapon final : public tShellCameraWeapon
{
public:
    // The shooter is held weakly and looked up again at each use, because the player can go away
    // while the camera still runs.
    tLentShellCamWeapon(tWeapon& weapon, tPlayer* player, tWeaponUI* hud)
        : mWeapon(&weapon), mShooter(player), mHud(hud)
    {
    }

    bool fKeepsCamera() override { return mWeapon->fCanShellCam(); }
    void fOnEnded() override { mWeapon->fClearShellCam(); }
    bool fHasHud() const override { return mHud != nullptr; }
    // Call only when fHasHud is true, since mHud is used unchecked. With keepEffect set, the
    // overlay is left but the screen effect stays, and `on` is ignored.
    void fShowHud(bool on, Ekr::tEntity* shell, bool keepEffect) override
    {
        if (keepEffect)
        {
            mHud->fLeaveShellCamView(shell, mShooter.fGet());
        }
        else
        {
            mHud->fShowShellCam(on, shell, mShooter.fGet());
        }
    }
    void fScreenNotification(bool visible) override
    {
        const tPlayer* const who = mShooter.fGet();
        Gui::tScreenSpaceNotification* const notification =
            who != nullptr ? who->fScreenNotificationPtr() : nullptr;
        if (notification != nullptr)
        {
            notification->fSetVisible(visible);
        }
    }

private:
    const tWeaponPtr mWeapon;
    const tPlayerWeakPtr mShooter;
    const tWeaponUIPtr mHud;
};
} // namespace

void tWeapon::fDriveVolley(f32 dt)
{
    const tPlayer* const player = fPlayer();
    if (player == nullptr || !player->fGameController().fButtonDown(cVolleyInputSet, cVolleyAction))
    {
        return;
    }
    // A drive may end a projectile: take the live ones first.
    std::vector<Ekr::tLogic*> live;
    for (const Ekr::tEntityWeakPtr& projectile : mInstance->mVolley)
    {
        if (Ekr::tLogic* logic = projectile.fGet())
        {
            live.push_back(logic);
        }
    }
    tWeaponShotServices& shots = tWeaponShotServices::fGet();
    for (Ekr::tLogic* logic : live)
    {
        shots.fDriveProjectile(*logic, dt);
    }
}

bool tWeapon::fCanShellCam() const noexcept
{
    // Losing the player ends the camera in either mode; muzzle mode 2 merely waives the trigger.
    return fHasPlayer() && (mDesc->mMuzzleMode == cMuzzleModeNoTrigger || mTriggerHeld != 0);
}

void tWeapon::fUpdateShellCam(f32 dt)
{
    tPlayer* const player = fPlayer();
    if (player == nullptr || player->fUser() == nullptr || mShellCamEligible == 0 || fVolleyCount() == 0)
    {
        return;
    }
    // A continuous weapon waits until its burst is over. The timer does not advance on this path,
    // so the delay starts counting only at the reload.
    if (fIsContinuousFire() && !fIsReloading() && !fNeedsReload())
    {
        return;
    }
    mShellCamTimer += dt;
    if (mShellCamActive == 0 && !fCanShellCam())
    {
        // The comparison is strict: with 0.125 s frames and the default 0.25, the second frame
        // (0.25) keeps the chance and the third (0.375) closes it. Type 2 closes it on the first
        // frame without the trigger.
        if (mDesc->mWeaponType == cTypeNoGraceTime || mShellCamTimer > gIneligibilityTimer.mValue)
        {
            mShellCamEligible = 0;
        }
        return;
    }
    // mShellCamRequested limits a volley to one camera. With a 0.5 s delay and 0.25 s frames, the
    // second frame starts it, as 0.5 is no longer below the delay.
    if (mShellCamRequested != 0 || mShellCamTimer < mDesc->mShellCamDelay)
    {
        return;
    }
    std::vector<const Ekr::tLogic*> shells;
    for (const Ekr::tEntityWeakPtr& live : mInstance->mVolley)
    {
        if (const Ekr::tLogic* const shell = live.fGet())
        {
            shells.push_back(shell);
        }
    }
    const tShellCameraWeaponPtr lent(new tLentShellCamWeapon(*this, player, fWeaponUI()));
    lent->mLerp = mDesc->mShellCamBlend;
    lent->mLeanRateStart = mDesc->mShellCamParams.x;
    lent->mLeanRateEnd = mDesc->mShellCamParams.y;
    // On a null answer neither flag is set and the chance stays open, so the next update tries
    // again.
    if (player->fPushShellCamera(shells.data(), static_cast<u32>(shells.size()), lent.fGetRawPtr()) !=
        nullptr)
    {
        mShellCamRequested = 1;
        mShellCamActive = 1;
        // A tutorial waits for the shell camera: kind 0, value 35, extra value 5.
        tTutorialEvent event = tTutorialEvent::fConstruct(cTutorialKind, cTutorialShellCamValue);
        event.mExtra = cTutorialShellCamExtra;
        tTutorialEvent::fFire(event);
    }
}
} // namespace Gav
