// A player's direct use of a turret: taking it over with a turret camera, handing its station and
// control to the first user, leaving it, and turning it to another facing step.

#include "game/objects/tTurretLogic.hpp"

#include "game/camera/tUseUnitCamera.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/objects/TurretDevVars.hpp"
#include "game/objects/tVehicleLogic.hpp"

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
    const tTurretLogic::tHost& host = tTurretLogic::fHost();
    const std::vector<tPlayer*> players = host.mPlayers ? host.mPlayers() : std::vector<tPlayer*>();
    return index >= 0 && static_cast<u32>(index) < players.size() ? players[static_cast<u32>(index)]
                                                                  : nullptr;
}
// A player takes the primary controls unless the session has several players and another is
// its local primary one.
void fMarkPrimaryControl(tPlayer& player)
{
    const tTurretLogic::tHost& host = tTurretLogic::fHost();
    const tPlayer* primary = host.mLocalPrimaryPlayer ? host.mLocalPrimaryPlayer() : nullptr;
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
    if (player == nullptr || fUsedBy(player) ||
        (fUnderUserControl() && !(fHost().mSharedTurrets && fHost().mSharedTurrets())))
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
            fWeaponStation(i)->fEndFire();
        }
    }
    // The turret camera sits on the player's stack while the player uses the turret; a local
    // player's turret first turns toward where he looks, within its constraint.
    tTurretUser user{tPlayerPtr(player)};
    mSkipNextCameraBlend = false;
    if (const tUser* viewer = player->fUser(); viewer != nullptr && viewer->fViewport() != nullptr)
    {
        const Gfx::tTripod& view = viewer->fViewport()->fCamera().fTripod();
        const tVec3f look = view.mLookAt - view.mEye;
        if (player->fIsLocalUser() && look.fLength() > 1e-6f)
        {
            mFacing = fClampToConstraint(fWorldToLocalDir(look / look.fLength()));
        }
        tUseUnitCamera* camera = new tUseUnitCamera(viewer->fViewport(), player);
        user.mCamera = camera;
        player->fPushCamera(camera);
    }
    player->fSetCurrentUnit(this);
    mControlState->mUsers.push_back(user);
    fMarkPrimaryControl(*player);
    if (mControlState->mUsers.size() == 1)
    {
        fSetDriver(true);
    }
    if (fHost().mActionNode)
    {
        fHost().mActionNode(*player, cActionUse, -1, *this);
    }
    return true;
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
    const bool wasDriver = fFirstUserPlayer() == player;
    if (player->fCurrentUnitLogic() == this)
    {
        player->fSetCurrentUnit(nullptr);
    }
    // Only the turret's own camera is popped, and only while it is on top.
    if (found->mCamera != nullptr && player->fTopCamera() == found->mCamera)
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
    if (fHost().mActionNode)
    {
        fHost().mActionNode(*leaving, cActionEndUse, -1, *this);
    }
    return true;
}

void tTurretLogic::fEndAllUses()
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

void tTurretLogic::fControlStep(f32 dt)
{
    tPlayer* driver = fFirstUserPlayer();
    if (driver == nullptr)
    {
        return;
    }
    if (fFacingIndex() != -1)
    {
        if (!mDisableYawConstraintAdjust && mAimBlend >= 1.0f)
        {
            const tGameController& controller = driver->fGameController();
            if (controller.fButtonDown(cUserInputSet, cInputNextFacing))
            {
                fRotateFacing(1, false);
            }
            else if (controller.fButtonDown(cUserInputSet, cInputPreviousFacing))
            {
                fRotateFacing(-1, false);
            }
        }
        fStepAimBlend(dt);
    }
    static const tStringPtr cTimeUsingTurrets("SESSION_STATS_TIME_USING_TURRETS");
    for (const tTurretUser& user : mControlState->mUsers)
    {
        user.mPlayer->fStats().fAddStat(cTimeUsingTurrets, dt);
    }
}

void tTurretLogic::fSetOverchargeEffect(bool on)
{
    tWeapon* weapon = fWeapon0();
    if (weapon == nullptr || (weapon->fInstanceParams().mOvercharged != 0) == on)
    {
        return;
    }
    // The other machines hear of the change through the unit's replicated state.
    if (tStateEventSyncComponent* events = fStateEvents())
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
