// A player's direct use of a turret: taking it over with a turret camera, handing its station and
// control to the first user, leaving it, and turning it to another facing step.

#include "game/turret/tTurretLogic.hpp"

#include "game/camera/tTurretCamera.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/turret/TurretDevVars.hpp"
#include "game/vehicle/tVehicleLogic.hpp"
#include "game/turret/tTurretServices.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/user/tUser.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using namespace Ekr;
using Math::tVec3f;

namespace
{
// The session's player with that index; null outside the list.
tPlayer* fPlayerAt(s32 index)
{
    const std::vector<tPlayer*> players = tTurretServices::fGet().fPlayers();
    return index >= 0 && static_cast<u32>(index) < players.size() ? players[static_cast<u32>(index)]
                                                                  : nullptr;
}
// A player takes the primary controls unless the session has several players and another is
// its local primary one.
void fMarkPrimaryControl(tPlayer& player)
{
    const tPlayer* primary = tTurretServices::fGet().fLocalPrimaryPlayer();
    player.fSetPrimaryControl(primary == nullptr || primary == &player);
}
} // namespace

bool tTurretLogic::fTryToUse(s32 player)
{
    return fTryToUse(fPlayerAt(player));
}

bool tTurretLogic::fEndUse(s32 player)
{
    return fEndUse(fPlayerAt(player));
}

bool tTurretLogic::fUsedBy(const tPlayer* player) const noexcept
{
    const auto& users = mControlState->mUsers;
    return std::any_of(users.begin(), users.end(),
                       [player](const tTurretUser& user) { return user.mPlayer.fGetRawPtr() == player; });
}

bool tTurretLogic::fTryToUse(tPlayer* player)
{
    // A player already among the users takes nothing more; a driven turret takes a second
    // player only where the level shares turrets.
    if (player == nullptr || fUsedBy(player))
    {
        return false;
    }
    const bool shared = tTurretServices::fGet().fSharedTurrets();
    tNetUseLockSync* const lock = shared ? nullptr : fUseLock();
    if (lock != nullptr && !fMayTakeLockedUse(*lock, *player))
    {
        return false;
    }
    if (fUnderUserControl() && !shared)
    {
        return false;
    }
    tEntity* owner = fOwnerEntity();
    if (player->fIsLocalUser())
    {
        if (player->fIsLockedIn() || player->fCurrentUnitLogic() != nullptr)
        {
            player->fUnlockFromUnit(true);
        }
        if (mRepairing || mDisrupted || mUpgrading || owner == nullptr ||
            !owner->fHandleLogicEvent(tLogicEvent(GAME_EVENT_USER_CONTROL_BEGIN)))
        {
            return false;
        }
        for (u32 i = 0; i < fWeaponStationCount(); ++i)
        {
            fWeaponStation(i)->fResetWeaponUI();
            fWeaponStation(i)->fEndFire();
        }
    }
    // The turret camera sits on the player's stack while the player uses the turret; a local
    // player's turret first turns toward where he looks, within its constraint.
    tTurretUser user{tPlayerPtr(player)};
    mSkipNextCameraBlend = false;
    // The player controls the turret before its camera goes on the stack: the strategy camera
    // the push deactivates sounds its leaving for a unit.
    player->fSetCurrentUnit(this);
    if (const tUser* viewer = player->fUser(); viewer != nullptr && viewer->fViewport() != nullptr)
    {
        const Gfx::tTripod& view = viewer->fViewport()->fCamera().fTripod();
        const tVec3f look = view.mLookAt - view.mEye;
        const bool turnsToLook = player->fIsLocalUser() && look.fLength() > 1e-6f;
        if (turnsToLook)
        {
            mFacing = fClampToConstraint(fWorldToLocalDir(look / look.fLength()));
        }
        tTurretCamera* camera = new tTurretCamera(viewer->fViewport(), player, this);
        user.mCamera = camera;
        player->fPushCamera(camera);
        // The first user's aim starts where the turret points, a local player's where he looked
        // (the aim is what turns the turret from then on).
        if (mControlState->mUsers.empty() && owner != nullptr)
        {
            Math::tMat3f aim = owner->fGetMatrix();
            tVec3f flat = fLocalToWorldDir(mFacing);
            flat.y = 0.0f;
            if (turnsToLook && flat.fLength() > 1e-6f)
            {
                const tVec3f position = aim.fTranslation();
                aim.fSetOrientation(flat * (1.0f / flat.fLength()), tVec3f(0.0f, 1.0f, 0.0f));
                aim.fSetTranslation(position);
            }
            fInitUnitCamera(aim);
        }
    }
    mControlState->mUsers.push_back(user);
    fMarkPrimaryControl(*player);
    if (mControlState->mUsers.size() == 1)
    {
        fSetDriver(true);
    }
    tTurretServices::fGet().fActionNode(*player, cActionUse, -1, *this);
    if (lock != nullptr && player->fIsLocalUser())
    {
        lock->fRequest(*player);
    }
    return true;
}

bool tTurretLogic::fMayTakeLockedUse(const tNetUseLockSync& lock, tPlayer& player)
{
    const s32 holder = lock.fHolder();
    if (holder != tNetUseLockSync::cNone && holder != player.fNetSlotIndex())
    {
        fLogPrint(LOG_GROUP_NETWORK, "Turret %d is held by player %d: player %d is refused.\n",
                  static_cast<int>(fNetId()), static_cast<int>(holder),
                  static_cast<int>(player.fNetSlotIndex()));
        return false;
    }
    if (player.fIsLocalUser() || lock.fIsAuthority())
    {
        return true;
    }
    // Another machine's player took the turret there, which its lock's authority (his machine)
    // granted him at once: a user here who only asked for it will be refused, and gives way now.
    std::vector<tPlayerPtr> asking;
    for (const tTurretUser& user : mControlState->mUsers)
    {
        if (user.mPlayer && user.mPlayer->fIsLocalUser() && user.mPlayer->fNetSlotIndex() != holder)
        {
            asking.push_back(user.mPlayer);
        }
    }
    for (const tPlayerPtr& user : asking)
    {
        fLogPrint(LOG_GROUP_NONE,
                  "Turret %d: the other machine's player %d took it first; player %d's take-over ends.\n",
                  static_cast<int>(fNetId()), static_cast<int>(player.fNetSlotIndex()),
                  static_cast<int>(user->fNetSlotIndex()));
        fEndUse(user.fGetRawPtr());
    }
    return true;
}

void tTurretLogic::fOnUseLockLost(tPlayer& player)
{
    if (!fUsedBy(&player))
    {
        return;
    }
    fLogPrint(LOG_GROUP_NONE, "Turret %d: player %d does not hold its use lock; his use ends.\n",
              static_cast<int>(fNetId()), static_cast<int>(player.fNetSlotIndex()));
    const tPlayerPtr keep(&player);
    fEndUse(&player);
}

bool tTurretLogic::fEndUse(tPlayer* player)
{
    auto& users = mControlState->mUsers;
    const auto found =
        std::find_if(users.begin(), users.end(),
                     [player](const tTurretUser& user) { return user.mPlayer.fGetRawPtr() == player; });
    if (player == nullptr || found == users.end())
    {
        return false;
    }
    // A local player gives the lock back as he leaves; another machine's player gives it back
    // there, which tells its authority.
    if (tNetUseLockSync* const lock = fUseLock(); lock != nullptr && player->fIsLocalUser())
    {
        lock->fRelease(*player);
    }
    const bool wasDriver = fFirstUserPlayer() == player;
    if (player->fCurrentUnitLogic() == this)
    {
        player->fSetCurrentUnit(nullptr);
    }
    // Only the turret's own camera is popped, and only while it is on top.
    if (found->mCamera != nullptr && player->fTopCameraSlot() == found->mCamera)
    {
        player->fPopCamera();
    }
    const tPlayerPtr leaving = found->mPlayer;
    users.erase(found);
    fMarkPrimaryControl(*leaving);
    if (!users.empty())
    {
        // Another user drives when the driver left.
        if (wasDriver)
        {
            fSetDriver(true);
        }
        return false;
    }
    fSetDriver(false);
    tTurretServices::fGet().fActionNode(*leaving, cActionEndUse, -1, *this);
    // The entity heard of the taking over (GAME_EVENT_USER_CONTROL_BEGIN); it hears of the end
    // too, so that its script can let its control goal go.
    if (tEntity* owner = fOwnerEntity())
    {
        owner->fHandleLogicEvent(tLogicEvent(GAME_EVENT_USER_CONTROL_END));
    }
    return true;
}

void tTurretLogic::fEndAllUse()
{
    while (!mControlState->mUsers.empty())
    {
        const tPlayerPtr player = mControlState->mUsers.back().mPlayer;
        if (!fEndUse(player.fGetRawPtr()))
        {
            // A record fEndUse could not take (no player): dropped as it is.
            if (!mControlState->mUsers.empty() && mControlState->mUsers.back().mPlayer == player)
            {
                mControlState->mUsers.pop_back();
            }
        }
    }
    fSyncStationPlayer();
}

void tTurretLogic::fSetDriver(bool on)
{
    tPlayer* driver = on ? fFirstUserPlayer() : nullptr;
    if (driver != nullptr)
    {
        if (fHasBase())
        {
            fUpdateAimDirection();
        }
        fSetControllingPlayer(driver->fPlayerId());
        fSetSelectable(false);
    }
    else
    {
        fSetControllingPlayer(-1);
        fSetSelectable(true);
    }
    fSyncStationPlayer();
    // On a vehicle that links its turrets, the other turrets follow the driven one. The vehicle
    // is looked up again: this also runs while the turret is deleted.
    const tVehicleLogic* vehicle = nullptr;
    for (tEntity* e = mOnVehicle && fOwnerEntity() != nullptr ? fOwnerEntity()->fParent() : nullptr;
         e != nullptr && vehicle == nullptr; e = e->fParent())
    {
        vehicle = tVehicleLogic::fFromEntity(e);
    }
    if (vehicle == nullptr || !vehicle->fSlaveLinkTurrentChildren() || vehicle->fOwnerEntity() == nullptr)
    {
        return;
    }
    const tEntity& carrier = *vehicle->fOwnerEntity();
    for (u32 i = 0; i < carrier.fChildCount(); ++i)
    {
        tTurretLogic* other = tTurretLogic::fFromEntity(carrier.fChild(i));
        if (other != nullptr && other != this)
        {
            other->fSetMasterTurret(driver != nullptr ? this : nullptr);
        }
    }
}

void tTurretLogic::fRotateFacing(s32 steps, bool initialise)
{
    tUnitLogic::fRotateFacing(steps, initialise);
    // The driver's camera turns onto the new step.
    tUnitCameraState& camera = mControlState->mCamera;
    const tVec3f from = camera.fForward();
    camera.mYaw += static_cast<f32>(steps) * std::acos(std::clamp(from.fDot(fFacingDir()), -1.0f, 1.0f));
    mFacing = fFacingDir();
    // A blend of 1 starts over from 0, which turns the turret onto its new step frame by frame.
    if (std::fabs(mAimBlend - 1.0f) <= 1e-5f)
    {
        mAimBlend = 0.0f;
    }
    if (initialise)
    {
        return;
    }
    if (tWeapon* weapon = fWeapon0())
    {
        weapon->fSetAimCone(fLocalToWorldDir(fFacingDir()), fFacingStepAngle());
    }
    fPostAudioEvent(cAudioSink);
}

namespace
{
using Ekr::Math::cDegToRad;
using Ekr::Math::cRadToDeg;

// The signed turn about the up axis from d to v: the angle between them times the y of their
// turn axis (the axis across d's smallest component when they are parallel).
f32 fYawTurn(const tVec3f& d, const tVec3f& v)
{
    const f32 angle = std::acos(std::clamp(d.fDot(v), -1.0f, 1.0f));
    tVec3f axis = d.fCross(v);
    if (axis.fLength() < 1e-6f)
    {
        const tVec3f a(std::fabs(d.x), std::fabs(d.y), std::fabs(d.z));
        const tVec3f e = a.x <= a.y && a.x <= a.z ? tVec3f(1.0f, 0.0f, 0.0f)
                         : a.y <= a.z             ? tVec3f(0.0f, 1.0f, 0.0f)
                                                  : tVec3f(0.0f, 0.0f, 1.0f);
        axis = d.fCross(e);
    }
    axis.fNormalizeSafe(tVec3f(0.0f, 1.0f, 0.0f));
    return angle * axis.y;
}
} // namespace

void tTurretLogic::fInitUnitCamera(const Math::tMat3f& xform)
{
    Math::tMat3f rotation = xform;
    rotation.fSetTranslation(tVec3f(0.0f, 0.0f, 0.0f));
    if (const tWeapon* weapon = fWeapon0())
    {
        const Math::tQuatf lower(Math::tAxisAnglef(tVec3f(1.0f, 0.0f, 0.0f), -weapon->fPitch() * cDegToRad));
        rotation = rotation * Math::tMat3f(lower, tVec3f(0.0f, 0.0f, 0.0f));
    }
    tUnitCameraState& camera = mControlState->mCamera;
    camera.fSetPitchLimits(mControlState->mCameraMinPitch, mControlState->mCameraMaxPitch);
    camera.fSetFromMatrix(rotation);
}

void tTurretLogic::fControlStep(f32 dt)
{
    const tTurretUser* user = mControlState->mUsers.empty() ? nullptr : &mControlState->mUsers.front();
    tPlayer* driver = user != nullptr ? user->mPlayer.fGetRawPtr() : nullptr;
    if (driver == nullptr)
    {
        return;
    }
    tUnitCameraState& camera = mControlState->mCamera;
    tWeapon* weapon = fWeapon0();
    const bool cameraActive = user->mCamera != nullptr && driver->fTopCameraSlot() == user->mCamera;
    const bool blocked = weapon != nullptr && weapon->fShellCamActive();
    const tGameController& controller = driver->fGameController();
    if (blocked)
    {
        camera.mYawDelta = 0.0f;
        camera.mPitchDelta = 0.0f;
    }
    else
    {
        if (fFacingIndex() != -1 && !mDisableYawConstraintAdjust && mAimBlend >= 1.0f)
        {
            if (controller.fButtonDown(cUserInputSet, cInputNextFacing))
            {
                fRotateFacing(1, false);
            }
            else if (controller.fButtonDown(cUserInputSet, cInputPreviousFacing))
            {
                fRotateFacing(-1, false);
            }
        }
        if (cameraActive)
        {
            fSteerByCamera(dt, *driver);
        }
        else if (fFacingIndex() != -1)
        {
            fStepAimBlend(dt);
        }
    }
    static const tStringPtr cTimeUsingTurrets("SESSION_STATS_TIME_USING_TURRETS");
    for (const tTurretUser& each : mControlState->mUsers)
    {
        each.mPlayer->fStats().fAddStat(cTimeUsingTurrets, dt);
    }
}

void tTurretLogic::fSteerByCamera(f32 dt, tPlayer& driver)
{
    tUnitCameraState& camera = mControlState->mCamera;
    tWeapon* weapon = fWeapon0();
    tEntity* owner = fOwnerEntity();
    if (weapon != nullptr)
    {
        camera.mPitch = weapon->fPitch() * cDegToRad;
    }
    Math::tVec2f stick(0.0f, 0.0f);
    if (mAimBlend >= 1.0f)
    {
        stick = tTurretServices::fGet().fAimStick(driver);
    }
    const bool zoom = driver.fGameController().fButtonHeld(cUserInputSet, cInputZoom);
    camera.mZoom = zoom;
    camera.fUpdate(dt, stick.x, stick.y, owner, false);
    if (weapon != nullptr)
    {
        weapon->fSetZoomed(zoom);
        // The barrel follows the camera's pitch change from where it points.
        const f32 offset = camera.mPitchDelta * cRadToDeg;
        const f32 base = weapon->fPitch();
        weapon->fSetPitchClamped(base + offset);
        std::vector<tWeapon*> weapons;
        fAllWeapons(weapons);
        for (tWeapon* other : weapons)
        {
            if (other != weapon)
            {
                other->fAddPitch(offset);
            }
        }
    }
    // The turret turns toward the camera's direction, within its constraint, blending from where
    // it points after a facing-step turn. The direction is the camera's own: the body below is
    // placed in the base's frame without the rest's rotation, so a direction turned into the
    // rest's frame would turn the body away from the aim by that rotation.
    const tVec3f d = camera.fForward();
    mFacing = d;
    tVec3f v = d;
    if (fFacingIndex() != -1)
    {
        mFacing = fClampToConstraint(mFacing);
        const tVec3f c = owner != nullptr ? fWorldToLocalDir(owner->fGetMatrix().fZAxis()) : mFacing;
        v = c + (mFacing - c) * mAimBlend;
        fStepAimBlend(dt);
    }
    v.fNormalizeSafe(d);
    if (mAimBlend >= 1.0f)
    {
        camera.mYaw += fYawTurn(d, v);
    }
    if (fHasBase())
    {
        fUpdateAimDirection();
    }
    fTurnBodyAlong(v);
}

void tTurretLogic::fTurnBodyAlong(const tVec3f& direction)
{
    tEntity* owner = fOwnerEntity();
    if (owner == nullptr)
    {
        return;
    }
    // The body turns about its up axis only; the barrel carries the pitch.
    tVec3f flat(direction.x, 0.0f, direction.z);
    if (flat.fLength() < 1e-6f)
    {
        return;
    }
    flat = flat * (1.0f / flat.fLength());
    Math::tMat3f orientation = Math::tMat3f::cIdentity;
    orientation.fSetOrientation(flat, tVec3f(0.0f, 1.0f, 0.0f));
    orientation.fSetTranslation(mBaseXForm.fTranslation());
    const Math::tMat3f base = mBaseEntity ? mBaseEntity->fGetMatrix() : Math::tMat3f::cIdentity;
    owner->fMoveToXForm(base * orientation);
}

void tTurretLogic::fSetOverchargeEffect(bool on)
{
    tWeapon* weapon = fWeapon0();
    if (weapon == nullptr || (weapon->fInstanceParams().mOvercharged != 0) == on)
    {
        return;
    }
    // The other machines hear of the change through the unit's replicated state.
    if (tStateEventSyncComponent* events = fStateEventQueue())
    {
        events->fQueueRecord(tNetSyncComponent::cRecordOvercharge,
                             on ? tNetSyncComponent::cFlagOn : tNetSyncComponent::cFlagOff);
    }
    if (on)
    {
        fSendEvent(GAME_EVENT_CANCEL_RELOAD);
    }
    weapon->fInstanceParams().mOvercharged = on ? 1 : 0;
}

void tTurretLogic::fStepAimBlend(f32 dt) noexcept
{
    mAimBlend = std::min(1.0f, mAimBlend + TurretDevVars::gQuadrantLerpSpeed.mValue * dt);
}
} // namespace Gav
