// The player-controllable soldier: taking control and giving it back, its wait and expiry timers,
// the hero's battery, its respawn and the script class.

#include "game/character/tUserControllableCharacterLogic.hpp"

#include "game/camera/tCharacterCamera.hpp"
#include "game/camera/tCharacterUseCamera.hpp"
#include "game/character/tCharacterServices.hpp"
#include "game/level/net/tNetSyncComponent.hpp"
#include "game/level/data/tUnitTables.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/tTutorialEvent.hpp"
#include "game/player/tInGameMenu.hpp"
#include "game/controls/tGameController.hpp"
#include "game/player/tPlayer.hpp"
#include "game/unit/tUnitServices.hpp"
#include "game/world/UnitMenuSetup.hpp"
#include "game/weapon/bank/tWeaponBank.hpp"
#include "game/weapon/bank/tWeaponStation.hpp"
#include "game/weapon/desc/tWeaponDesc.hpp"
#include "game/weapon/tWeapon.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/input/tGamepad.hpp"
#include "engine/audio/tAudioSource.hpp"
#include "engine/math/tQuaternion.hpp"
#include "engine/scene/events/tEventContext.hpp"
#include "engine/scene/world/tDebugFocus.hpp"
#include "engine/scene/world/tMotionMapInstance.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptTable.hpp"
#include "engine/script/tScriptFunction.hpp"
#include "engine/script/tScriptVm.hpp"
#include "engine/user/tUser.hpp"

#include <cmath>

namespace Gav
{
using Ekr::f32;
using Ekr::s32;

namespace
{
// Runs a soldier that a player can take over, from spawn to replacement. fTryToUse checks the
// soldier is free, pushes a camera and records the player; fEndUse undoes that and starts an
// expiry countdown. In between, fThinkST drives everything timed: the wait timer, weapon
// targeting, the battery and the expiry. When the unit is destroyed, fOnDestroyedEvent spawns a
// fresh hero and starts its wait timer, which blocks selection and damage until it finishes. The
// two timer handles double as state, since an empty handle means that phase is not running. On a
// networked copy without authority, fMoveST follows the replicated placement instead.
Ekr::tDevVarFloat gExpireTime("Gameplay_Character_ExpireTime", 15.0f);
Ekr::tDevVarBool gDontDrainHeroBattery("AAACheats_DontDrainHeroBattery", false);
Ekr::tDevVarFloat gEmptyRumbleIntensity("Gameplay_EmptyBattery_CharacterRumbleIntensity", 0.3f);
Ekr::tDevVarFloat gEmptyRumbleDuration("Gameplay_EmptyBattery_CharacterRumbleDuration", 0.5f);
Ekr::tDevVarBool gAlwaysDebugHero("Gameplay_Character_AlwaysDebugHero", false);
Ekr::tDevVarBool gForceJetpack("Gameplay_Character_ForceJetpack", false);
Ekr::tDevVarFloat gJumpVel("Gameplay_Character_UserControl_JumpVel", 5.8f);

// Turns a player index into a player. A negative index, such as the -1 that fEndUse stores for
// nobody, gives null, so callers need only a null test.
tPlayer* fSessionPlayer(s32 index)
{
    return index >= 0 ? tUnitServices::fGet().fPlayerAt(index) : nullptr;
}
} // namespace

tUserControllableCharacterLogic::~tUserControllableCharacterLogic() = default;

tPlayer* tUserControllableCharacterLogic::fOwningPlayerPtr() const
{
    return fSessionPlayer(fOwningPlayer());
}

// Reads one number from the unit tables for this unit and country. With no tables loaded the
// result is 0, which callers cannot tell from a real 0 in the cell.
f32 tUserControllableCharacterLogic::fRowCell(s32 column) const
{
    const tUnitTables* tables = tUnitServices::fGet().fUnitTables();
    return tables != nullptr ? tables->fFloat(fUnitId(), fCountry(), column) : 0.0f;
}

void tUserControllableCharacterLogic::fSetNetSync(const Ekr::tRefCounterPtr<tNetSyncComponent>& sync)
{
    mNetSync = sync;
}

// Packs the control state for the network. The layout is a contract with fApplyNetControlBlock:
// both must use the same slot for the same value, so change them together.
tNetControlBlock tUserControllableCharacterLogic::fNetControlBlock() const
{
    tNetControlBlock block;
    block.mWords[0] = mSprinting ? 1u : 0u;
    block.mWords[1] = mAiming ? 1u : 0u;
    block.mWords[2] = mFiring ? 1u : 0u;
    // Signed values travel as raw 32-bit words: a -1 is sent as 0xFFFFFFFF and turns back into -1
    // when cast to s32 on arrival.
    block.mWords[3] = static_cast<Ekr::u32>(mCoverMove);
    block.mWords[4] = static_cast<Ekr::u32>(mSeatIndex);
    block.mFloats[0] = mMoveInputMagnitude;
    block.mFloats[1] = mAimPitch;
    return block;
}

void tUserControllableCharacterLogic::fApplyNetControlBlock(const tNetControlBlock& block)
{
    mSprinting = block.mWords[0] != 0;
    mAiming = block.mWords[1] != 0;
    mFiring = block.mWords[2] != 0;
    mCoverMove = static_cast<s32>(block.mWords[3]);
    // The seat is the vehicle's to give; a peer's value is not taken for it.
    if (std::isfinite(block.mFloats[0]) && std::isfinite(block.mFloats[1]))
    {
        mMoveInputMagnitude = block.mFloats[0];
        mAimPitch = block.mFloats[1];
    }
}

// Records two placements: mSpawnXForm, where fRespawn returns the soldier, and mHomeXForm, where
// fActST puts it after going out of bounds.
void tUserControllableCharacterLogic::fOnSpawn()
{
    tCharacterLogic::fOnSpawn();
    Ekr::tEntity* const owner = fOwnerEntity();
    if (gAlwaysDebugHero.mValue && owner != nullptr)
    {
        Ekr::tDebugFocus::fSetEntity(owner);
    }
    if (owner != nullptr)
    {
        mSpawnXForm = owner->fGetMatrix();
        mFacing = mSpawnXForm.fZAxis();
    }
    // In "OneManArmy" the hero carries its jetpack.
    const tCharacterServices& host = tCharacterServices::fGet();
    if (host.fOneManArmy() && (host.fHostJetpack() || gForceJetpack.mValue))
    {
        fSetVehicleBaseSpawned(true);
    }
    if (owner != nullptr)
    {
        // Read again after the vehicle base may have been spawned, so it holds wherever the owner
        // stands at this point, not necessarily mSpawnXForm.
        mHomeXForm = owner->fGetMatrix();
    }
    // The secondary and grenade banks carry their reserves; only the primary's is unlimited.
    fSetUnlimitedPool(false, 0, 1);
    fSetUnlimitedPool(false, 0, 2);
    if (mNetSync)
    {
        Ekr::Math::tQuatf rotation(mHomeXForm);
        // The identity rotation is the fallback for a matrix that yields no usable quaternion, so
        // the net component starts from a valid rotation.
        rotation.fNormalizeSafe(Ekr::Math::tQuatf(0.0f, 0.0f, 0.0f, 1.0f));
        mNetSync->fInitPlacement(rotation, mHomeXForm.fTranslation());
    }
}

// The base class moves first; on a copy without authority the replicated placement then overrides
// that result.
void tUserControllableCharacterLogic::fMoveST(f32 frameTime)
{
    tCharacterLogic::fMoveST(frameTime);
    Ekr::tEntity* const owner = fOwnerEntity();
    if (owner == nullptr)
    {
        return;
    }
    // A copy decided elsewhere goes where its replicated state says.
    if (mNetSync && !mNetSync->fIsAuthority())
    {
        const Ekr::Math::tMat3f& here = owner->fGetMatrix();
        // The current placement is passed in as the starting point and the advanced one comes back
        // in the same two variables. If fAdvancePlacement returns false, the entity stays where
        // the base class left it.
        Ekr::Math::tQuatf rotation(here);
        rotation.fNormalizeSafe(Ekr::Math::tQuatf(0.0f, 0.0f, 0.0f, 1.0f));
        Ekr::Math::tVec3f position = here.fTranslation();
        if (mNetSync->fAdvancePlacement(frameTime, rotation, position))
        {
            Ekr::Math::tMat3f placement = Ekr::Math::tMat3f::cIdentity;
            rotation.fToMatrix(placement);
            placement.fSetTranslation(position);
            owner->fMoveToXForm(placement);
        }
    }
    // Refreshed last so the facing matches the final placement of this step, including a
    // replicated one.
    mFacing = owner->fGetMatrix().fZAxis();
}

void tUserControllableCharacterLogic::fPhysicsMT(f32 frameTime)
{
    // Carrying a vehicle base the request is the ride's, taken in the think step.
    if (mJumpRequest != 0 && mVehicleBase == nullptr)
    {
        // Cleared before jumping so one request gives one jump. This runs ahead of the base
        // physics step, which therefore starts with the pending velocity already set.
        mJumpRequest = 0;
        fJump();
    }
    tCharacterLogic::fPhysicsMT(frameTime);
}

// Adds the jump speed to the current velocity rather than replacing it, so a soldier running at
// (3, 0, 0) leaves the ground at (3, 5.8, 0) with the default setting.
void tUserControllableCharacterLogic::fJump()
{
    mPhysics.mPendingVelocity = mPhysics.mVelocity + Ekr::Math::tVec3f(0.0f, gJumpVel.mValue, 0.0f);
    // The velocity is only stored as pending; this flag marks it as present, so the two must be
    // set together.
    mPhysics.fSetFlag(Ekr::Physics::tStandard::STANDARD_PHYSICS_PENDING_VELOCITY);
    mPhysics.mGroundCheckDelay = 0.1f;
}

void tUserControllableCharacterLogic::fRefreshWeaponEnables()
{
    tCharacterLogic::fRefreshWeaponEnables();
    const tWeapon* const weapon = fCurrentWeapon();
    if (weapon == nullptr)
    {
        return;
    }
    if (mWeaponSwitch != nullptr)
    {
        // The switch selects by animation kind, so weapons of the same kind share a position. The
        // value -1, set by fClearWeaponEnables, stands for no weapon.
        mWeaponSwitch->fSetValue(static_cast<s32>(weapon->fDesc().mAnimKind));
    }
    fWeaponStation(0)->fResetWeaponUI();
}

void tUserControllableCharacterLogic::fClearWeaponEnables()
{
    // The test skips the write when the switch is already cleared.
    if (mWeaponSwitch != nullptr && mWeaponSwitch->fValue() != -1)
    {
        mWeaponSwitch->fSetValue(-1);
    }
}

Gui::tRadialMenuPtr tUserControllableCharacterLogic::fCreateMenu(tPlayer& player)
{
    const Gui::tRadialMenuPtr menu(new Gui::tRadialMenu(tUnitServices::fGet().fOptionsMenuScript(),
                                                        player.fUserPtr(), &player.fGameController()));
    fUnitMenuDefaultSetup(*menu, *this, player);
    return menu;
}

// Lets go of everything this class holds before the base class tears down the rest. The vehicle
// base is despawned first, then its mount is released.
void tUserControllableCharacterLogic::fOnDelete()
{
    fSetVehicleBaseSpawned(false);
    mVehicleBaseMount.fRelease();
    mFacing = mSpawnXForm.fZAxis();
    mIKLegs.fRelease();
    mSeatCandidate.fRelease();
    mVehicle.fRelease();
    fDropTimer(mWaitTimer);
    fDropTimer(mExpireTimer);
    tCharacterLogic::fOnDelete();
}

// A soldier can be taken only when nobody controls it, it has hit points left and no package is
// attached to it.
bool tUserControllableCharacterLogic::fIsUsable() const
{
    if (fUnderUserControl() || fHitPoints() <= 0.0f)
    {
        return false;
    }
    return fPackage() == nullptr;
}

// A running wait timer blocks selection whatever the base setting says; selection returns once
// fShowWaitTimer(false) drops the timer.
bool tUserControllableCharacterLogic::fSelectionEnabled() const noexcept
{
    return fEnableSelection() && !mWaitTimer;
}

// Builds a countdown in the team's colours of ownership, shifted 30 units on screen and attached
// to the soldier if it has an entity. The caller stores the handle and must tick the timer itself,
// as fThinkST does.
Gui::tHoverTimerPtr tUserControllableCharacterLogic::fMakeTimer(const char* textKey, f32 seconds) const
{
    Gui::tHoverTimerPtr timer(new Gui::tHoverTimer(Ekr::tStringPtr(textKey), seconds, 0, fTeam()));
    timer->fSetScreenOffset(Ekr::Math::tVec2f(0.0f, -30.0f));
    if (Ekr::tEntity* const owner = fOwnerEntity())
    {
        timer->fReparentDeferred(owner);
    }
    return timer;
}

// Deletes the timer and empties the handle. Emptying matters because other methods test the handle
// to learn whether a countdown is running; calling this on an empty handle does nothing.
void tUserControllableCharacterLogic::fDropTimer(Gui::tHoverTimerPtr& timer)
{
    if (timer)
    {
        timer->fDelete();
        timer.fRelease();
    }
}

bool tUserControllableCharacterLogic::fTryToUse(s32 player)
{
    return fTryToUse(fSessionPlayer(player));
}

// Gives control to the player, or returns false before any camera, player or timer state has
// changed.
bool tUserControllableCharacterLogic::fTryToUse(tPlayer* player)
{
    Ekr::tEntity* const owner = fOwnerEntity();
    // The order of the tests matters: the begin event is sent last, so a missing player or an
    // unusable soldier never triggers it. A refusal by the entity also stops the takeover.
    if (player == nullptr || owner == nullptr || !fIsUsable() ||
        !owner->fHandleLogicEvent(Ekr::tLogicEvent(GAME_EVENT_USER_CONTROL_BEGIN)))
    {
        return false;
    }
    // A hero is followed by its third-person camera; a soldier taken by a local player by the
    // soldier's use camera. Both need a viewport to drive.
    if (const Ekr::tUser* viewer = player->fUser(); viewer != nullptr && viewer->fViewport() != nullptr)
    {
        if (fExtraMode() != 0)
        {
            tCharacterCamera* const camera = new tCharacterCamera(viewer->fViewport(), player, this);
            camera->fPresetFollowing();
            player->fPushCamera(camera);
        }
        else if (player->fIsLocalUser())
        {
            player->fPushCamera(new tCharacterUseCamera(viewer->fViewport(), player, this));
        }
    }
    if (tBarrageController* barrages = player->fBarrageControllerPtr())
    {
        barrages->fTellUnitUsed(*this, true);
    }
    fCommandoAudio(0);
    // The soldier is in use again, so the countdown that fEndUse started must not destroy it.
    fDropTimer(mExpireTimer);
    player->fSetCurrentUnit(this);
    fSetControllingPlayer(player->fPlayerId());
    fSetSelectable(false);
    return true;
}

bool tUserControllableCharacterLogic::fEndUse(s32 player)
{
    return fEndUse(fSessionPlayer(player));
}

// Gives control back. It accepts a null player: camera, current unit and menu are then skipped,
// but the weapons, the controlling player and the selectable state are still reset. The result is
// true in each case.
bool tUserControllableCharacterLogic::fEndUse(tPlayer* player)
{
    if (player != nullptr)
    {
        // Every use camera of either kind goes, wherever it stands on the stack.
        tCameraControllerStack& cameras = player->fCameraStack();
        if (fExtraMode() != 0)
        {
            cameras.fRemoveOfClass(tCharacterCamera::fClassId());
        }
        cameras.fRemoveOfClass(tCharacterUseCamera::fClassId());
        // Clears the player's current unit only if it is still this soldier, so a unit the player
        // has since moved to is left alone.
        if (player->fCurrentUnitLogic() == this)
        {
            player->fSetCurrentUnit(nullptr);
        }
        if (tInGameMenu* menu = player->fInGameMenu())
        {
            menu->fChargeHide();
        }
    }
    fActivateWeapons(false);
    fSetControllingPlayer(-1);
    fSetSelectable(true);
    mSkipInteractionOnce = true;
    if (tBarrageController* barrages = player != nullptr ? player->fBarrageControllerPtr() : nullptr)
    {
        barrages->fTellUnitUsed(*this, false);
    }
    // An abandoned soldier gets a limited life, but only while alive, and not while a wait timer
    // runs. A countdown already running is kept, so repeated calls do not extend it.
    if (!mExpireTimer && !mWaitTimer && fHitPoints() > 0.0f)
    {
        mExpireTimer = fMakeTimer("Vehicle_Expires", gExpireTime.mValue);
    }
    return true;
}

// Switching off needs no player, which lets fEndUse call it for nobody. Switching on does nothing
// unless an owning player is found, since the station is handed that player and the current bank.
void tUserControllableCharacterLogic::fActivateWeapons(bool on)
{
    if (fWeaponStationCount() == 0)
    {
        return;
    }
    tWeaponStation* const station = fWeaponStation(0);
    if (!on)
    {
        station->fReleaseControl();
        return;
    }
    if (tPlayer* owner = fSessionPlayer(fOwningPlayer()))
    {
        station->fSetPlayer(owner, fCurrentBank());
    }
}

// Picks the voice line: 0 is activate, 1 is use, and other values, such as 2 or -1, play exit.
void tUserControllableCharacterLogic::fCommandoAudio(s32 which)
{
    Ekr::tAudioSource* const source = fAudioSource();
    if (source == nullptr)
    {
        return;
    }
    const char* const name = which == 0   ? "Play_VO_Commando_Activate"
                             : which == 1 ? "Play_VO_Commando_Use"
                                          : "Play_VO_Commando_Exit";
    source->fPostEventByName(Ekr::tStringPtr(name));
}

// Starts or ends the wait phase. While it lasts the soldier takes no damage and fSelectionEnabled
// is false; ending it restores damage and removes the package.
void tUserControllableCharacterLogic::fShowWaitTimer(bool show)
{
    if (show)
    {
        // The row settings are applied before the wait time is read from them, so the timer uses
        // the values for this unit.
        fApplyRowSettings();
        const f32 wait = fWaitTime();
        // Written as a negated test so NaN is refused along with zero and negative times. In that
        // case no wait phase starts, and damage and existing timers are left as they were.
        if (!(wait > 0.0f))
        {
            return;
        }
        fDropTimer(mWaitTimer);
        mWaitTimer = fMakeTimer("Vehicle_Wait", wait);
        fSetTakesDamage(false);
        // Waiting and expiring exclude each other; fEndUse keeps to the same rule by starting no
        // expiry during a wait.
        fDropTimer(mExpireTimer);
        return;
    }
    fDropTimer(mWaitTimer);
    fSetTakesDamage(true);
    if (fPackage() != nullptr)
    {
        if (tUnitLogic* package = tUnitLogic::fFromEntity(fPackage()))
        {
            package->fDestroy(true);
        }
        // The handle must be emptied as well, because fIsUsable refuses the soldier for as long as
        // a package is set.
        mPackage.fRelease();
        mHasPackage = 0;
    }
    if (tPlayer* owner = fSessionPlayer(fOwningPlayer()); owner != nullptr && owner->fInGameMenu() != nullptr)
    {
        owner->fInGameMenu()->fShowOnScreenMessage(cOnScreenMessageHeroRespawn);
    }
}

// Restores full hit points and returns to the spawn placement. Timers, battery level and control
// are not touched.
void tUserControllableCharacterLogic::fRespawn()
{
    fSetHitPoints(fMaxHitPoints());
    if (Ekr::tEntity* owner = fOwnerEntity())
    {
        owner->fMoveToXForm(mSpawnXForm);
    }
}

// Drains the hero's battery while it is under control and destroys the hero when it runs out. A
// battery life of zero or less means there is no battery, which also keeps the division below away
// from zero.
void tUserControllableCharacterLogic::fTickBattery(f32 dt, bool authority)
{
    const f32 life = fBatteryLife();
    if (!(life > 0.0f))
    {
        return;
    }
    const tLevelLogic* level = tLevelLogic::fCurrent();
    if (!gDontDrainHeroBattery.mValue && (level == nullptr || level->mTutDisableVehicleInput == 0))
    {
        // The level is a fraction of the full charge, so with a life of 50 seconds a step of 0.5
        // seconds removes 0.01.
        fSetPowerLevel(std::min(1.0f, fPowerLevel() - dt / life));
    }
    fSetPowerLevel(std::min(fPowerLevel(), 1.0f));
    // Exactly zero is not yet empty; the level must drop below it. A copy without authority stops
    // here and leaves the destruction to the side that decides.
    if (!(fPowerLevel() < 0.0f) || !authority)
    {
        return;
    }
    fSetPowerLevel(1.0f);
    // Looked up before fDestroy below, while the controlling player is still known, so the rumble
    // reaches the right gamepad.
    tPlayer* const owner = fSessionPlayer(fOwningPlayer());
    if (level != nullptr)
    {
        level->fImpactText(Ekr::tStringPtr("Vehicle_Drained"),
                           fOwnerEntity() != nullptr ? fOwnerEntity()->fLogicHolder().fScriptObject()
                                                     : Ekr::tScriptObject());
    }
    tTutorialEvent event = tTutorialEvent::fConstruct(cTutorialEventUnitDestroyed, -1);
    event.mCurrentUnitId = fUnitId();
    tTutorialEvent::fFire(event);
    if (owner != nullptr)
    {
        const Ekr::tUser* user = owner->fUserPtr();
        if (Ekr::tGamepad* pad = user != nullptr ? user->fGamepad() : nullptr)
        {
            Ekr::tRumbleEvent rumble;
            rumble.mStrength = gEmptyRumbleIntensity.mValue;
            rumble.mHold = gEmptyRumbleDuration.mValue;
            rumble.mFade = 1.0f;
            rumble.mBalance = 0.5f;
            pad->fRumble().fAddEvent(rumble, 1.0f);
        }
    }
    fDestroy(true);
    fSetSelectable(false);
}

// The order within a step matters. A wait that finishes here drops its timer at once, so the
// selection test further down can already see the soldier as selectable in the same step.
void tUserControllableCharacterLogic::fThinkST(f32 frameTime)
{
    tCharacterLogic::fThinkST(frameTime);
    const f32 dt = frameTime;
    if (mWaitTimer)
    {
        mWaitTimer->fTick(dt);
        if (mWaitTimer->fFinished())
        {
            fShowWaitTimer(false);
        }
    }
    const bool authority = fHitPointsAuthoritative();
    if (fUnderUserControl())
    {
        if (fWeaponStationCount() != 0)
        {
            fWeaponStation(0)->fUpdatePlayerTargeting();
        }
        fTickBattery(dt, authority);
    }
    else if (fSelectionEnabled() && !fInsideTeamArea() && authority)
    {
        // A hero left idle outside its team's area destroys itself; its expiry is then moot.
        fDestroy(true);
        fSetSelectable(false);
        // Disarming keeps the expiry block below from running and calling fDestroy a second time
        // in this step.
        mExpireArmed = 0;
    }
    // The countdown runs only while armed. Copies without authority tick it too, so their display
    // keeps moving, but they never destroy the soldier.
    if (mExpireTimer && mExpireArmed != 0)
    {
        mExpireTimer->fTick(dt);
        if (mExpireTimer->fTimeLeft() <= 0.0f && authority)
        {
            fDestroy(true);
            fDropTimer(mExpireTimer);
        }
    }
    fUpdateVehicleBase(dt);
}

void tUserControllableCharacterLogic::fCoRenderMT(f32 frameTime)
{
    tCharacterLogic::fCoRenderMT(frameTime);
    // Only a hero that is not already in a vehicle looks for a seat; fSeatInput later acts on the
    // candidate found here.
    if (fExtraMode() != 0 && !mVehicle)
    {
        fFindSeat();
    }
}

void tUserControllableCharacterLogic::fFindSeat()
{
    // The old candidate is cleared first, so a hero that has walked away from a vehicle cannot
    // enter it through a stale result.
    mSeatCandidate.fRelease();
    mSeatIndex = -1;
    const Ekr::tEntity* owner = fOwnerEntity();
    if (owner == nullptr)
    {
        return;
    }
    s32 seat = -1;
    Ekr::tEntity* vehicle = tCharacterServices::fGet().fFindSeat(fTeam(), owner->fGetPosition(), seat);
    if (vehicle != nullptr && seat >= 0)
    {
        mSeatCandidate = vehicle;
        mSeatIndex = seat;
    }
}

// Carries mSeatIndex to the vehicle, so the index must be set before this is called, as fFindSeat
// and fRequestSeat do.
Ekr::tLogicEvent tUserControllableCharacterLogic::fEnterVehicleEvent() const
{
    // The script table {"SeatIndex"} of the open VM; without one the event goes without it.
    Ekr::tEventContext* context = nullptr;
    if (HSQUIRRELVM vm = Ekr::fCurrentScriptVm())
    {
        Ekr::tScriptTable table(vm);
        table.fSetInt("SeatIndex", mSeatIndex);
        context = new Ekr::tObjectEventContext(table);
    }
    return Ekr::tLogicEvent(GAME_EVENT_ENTER_VEHICLE, context);
}

void tUserControllableCharacterLogic::fActST(f32 frameTime)
{
    Ekr::tEntity* const owner = fOwnerEntity();
    if (mOutOfBoundsKill != 0 && owner != nullptr)
    {
        // Cleared first so one request is handled once.
        mOutOfBoundsKill = 0;
        if (tCharacterServices::fGet().fOneManArmy())
        {
            owner->fMoveToXForm(mHomeXForm);
        }
        else
        {
            // Only creation type 0 is destroyed as a unit before removal; other types are just
            // deleted.
            if (fCreationType() == 0)
            {
                fDestroy(true);
            }
            owner->fDelete();
            // The entity has been deleted, so the base step must not run on it.
            return;
        }
    }
    tCharacterLogic::fActST(frameTime);
}

// Stands the soldier up at a seat's position, keeping only its heading. A seat tilted so its
// forward is (0, 0.6, 0.8) gives side (0.8, 0, 0), scaled to (1, 0, 0), and a level forward of (0,
// 0, 1).
void tUserControllableCharacterLogic::fPlaceUpright(const Ekr::Math::tMat3f& world,
                                                    const Ekr::Math::tVec3f& vehicleVelocity)
{
    const Ekr::Math::tVec3f up(0.0f, 1.0f, 0.0f);
    Ekr::Math::tVec3f side = up.fCross(world.fZAxis());
    const f32 length = side.fLength();
    // When the seat points straight up or down the cross product is almost zero and has no
    // direction. The fixed side axis avoids dividing by it and gives forward (0, 0, 1).
    side = length > 1e-6f ? side / length : Ekr::Math::tVec3f(1.0f, 0.0f, 0.0f);
    const Ekr::Math::tVec3f forward = side.fCross(up);
    Ekr::Math::tMat3f upright = Ekr::Math::tMat3f::cIdentity;
    upright.fSetOrientation(forward, up);
    upright.fSetTranslation(world.fTranslation());
    if (Ekr::tEntity* owner = fOwnerEntity())
    {
        owner->fMoveToXForm(upright);
    }
    // What the animation and the controller move from next: the upright placement, not the seat.
    mPhysics.fSetTransform(upright);
    // The soldier leaves with the vehicle's velocity, so it does not stop dead when stepping off a
    // moving one.
    mPhysics.mVelocity = vehicleVelocity;
}

void tUserControllableCharacterLogic::fRequestSeat(s32 seat)
{
    // Stored before the event is built, because fEnterVehicleEvent reads the seat from this field.
    mSeatIndex = seat;
    if (Ekr::tEntity* owner = fOwnerEntity())
    {
        owner->fHandleLogicEvent(fEnterVehicleEvent());
    }
}

// Holds the soldier on the pad during the purchase: no damage, and an identity transform relative
// to the pad, so it follows the pad exactly. fPurchaseVehicleEnd clears the purchasing flag.
void tUserControllableCharacterLogic::fPurchaseVehicleStart(Ekr::tEntity* pad)
{
    Ekr::tEntity* const owner = fOwnerEntity();
    fSetTakesDamage(false);
    if (owner != nullptr)
    {
        owner->fHandleLogicEvent(Ekr::tLogicEvent(GAME_EVENT_PURCHASE_VEHICLE_START));
    }
    mParentRelative = 1;
    mParentRelativeXform = Ekr::Math::tMat3f::cIdentity;
    if (owner != nullptr && pad != nullptr)
    {
        owner->fReparent(pad);
        owner->fSetParentRelativeXForm(Ekr::Math::tMat3f::cIdentity);
    }
    mPurchasingVehicle = true;
}

void tUserControllableCharacterLogic::fPurchaseVehicleEnd(Ekr::tEntity* vehicle)
{
    // Fetched before fEndUse, which resets the controlling player to -1; afterwards this lookup
    // could no longer find the player.
    tPlayer* const player = fOwningPlayerPtr();
    fEndUse(player);
    // Must follow fEndUse, which makes the soldier selectable again.
    fSetSelectable(false);
    if (player != nullptr && vehicle != nullptr)
    {
        player->fLockInUnitDirect(vehicle);
        player->fUnlockFromUnit(false);
    }
    Ekr::tEntity* const owner = fOwnerEntity();
    if (owner != nullptr && vehicle != nullptr)
    {
        Ekr::tEntity* seat = vehicle->fFirstChildWithName(Ekr::tStringPtr("driver_seat"), true);
        // A vehicle without a child named "driver_seat" takes the soldier directly under its own
        // entity.
        owner->fReparent(seat != nullptr ? seat : vehicle);
    }
    mPurchasingVehicle = false;
}

// One button serves both directions. Being in a vehicle is tested first, so a press there exits;
// otherwise it enters the candidate seat, and with neither the press does nothing.
void tUserControllableCharacterLogic::fSeatInput()
{
    tPlayer* const owner = fOwningPlayerPtr();
    if (owner == nullptr || !owner->fGameController().fButtonDown(cInputSet, GAME_CONTROLS_ENTER_EXIT_UNIT))
    {
        return;
    }
    if (mVehicle)
    {
        fHandleLogicEvent(Ekr::tLogicEvent(GAME_EVENT_EXIT_VEHICLE));
    }
    else if (mSeatCandidate)
    {
        fHandleLogicEvent(fEnterVehicleEvent());
    }
}

// Handles the loss of this soldier and brings in its replacement. The player's hero link is
// cleared before the tests below, so it goes even when no replacement follows.
void tUserControllableCharacterLogic::fOnDestroyedEvent()
{
    tPlayer* const owner = fSessionPlayer(fOwningPlayer());
    if (owner != nullptr)
    {
        owner->fClearHeroLink();
    }
    const Ekr::tEntity* entity = fOwnerEntity();
    const tLevelLogic* level = tLevelLogic::fCurrent();
    // No pickup and no new hero on a copy without authority, without an entity or the selectable
    // tag, when the tutorial forbids respawning, or for a soldier delivered by a charger.
    if ((mNetSync && !mNetSync->fIsAuthority()) || entity == nullptr ||
        !entity->fHasAnyGameTag(cTagSelectable) ||
        (level != nullptr && level->mTutDisableVehicleRespawn != 0) || mDeliveredByCharger)
    {
        return;
    }
    if (entity->fLogicHolder().fHasScriptObject())
    {
        // Called before the owner test, so a soldier without a player still drops its pickup.
        Ekr::tScriptFunction(entity->fLogicHolder().fScriptObject(), "DropPickup").fCall();
    }
    if (owner == nullptr)
    {
        return;
    }
    Ekr::tEntity* const fresh = tCharacterServices::fGet().fSpawnHeroUnit(*owner);
    if (auto* hero =
            fresh != nullptr ? Ekr::fLogicCast<tUserControllableCharacterLogic>(fresh->fLogic()) : nullptr)
    {
        // The replacement takes over the level events before its wait begins; it then stays
        // unselectable until that timer ends.
        hero->fShareLevelEvents(*this);
        hero->fShowWaitTimer(true);
    }
}

bool tUserControllableCharacterLogic::fHandleLogicEvent(const Ekr::tLogicEvent& event)
{
    if (mNetSync)
    {
        // The net component sees each event first, before this class or its base reacts.
        mNetSync->fOnOwnerLogicEvent(event);
    }
    if (event.mId == GAME_EVENT_USER_CONTROL_BEGIN)
    {
        mUserControlBegan = true;
        tCharacterLogic::fHandleLogicEvent(event);
        // True whatever the base class answered, so this class never refuses a takeover at this
        // point; fTryToUse has already made its own checks.
        return true;
    }
    if (event.mId == GAME_EVENT_UNIT_DESTROYED)
    {
        // Runs before the base class handles the destruction, while this soldier's owner and
        // entity can still be read.
        fOnDestroyedEvent();
    }
    return tCharacterLogic::fHandleLogicEvent(event);
}
namespace
{
// The soldier's leg targets, made on first read; the instance holds a count on them, so a script
// that keeps it outlives nothing it points at.
Ekr::tScriptObject fScriptIKLegs(tUserControllableCharacterLogic& character)
{
    return Ekr::fMakeCountedScriptInstance(Ekr::fCurrentScriptVm(), &character.fIKLegs());
}
bool fScriptSprinting(tUserControllableCharacterLogic& character)
{
    return character.fSprinting();
}
void fScriptSetSprinting(tUserControllableCharacterLogic& character, bool on)
{
    character.fSetSprinting(on);
}
bool fScriptScopeInhibit(tUserControllableCharacterLogic& character)
{
    return character.fScopeInhibited();
}
void fScriptSetScopeInhibit(tUserControllableCharacterLogic& character, bool on)
{
    character.fSetScopeInhibit(on);
}
bool fScriptTryToUse(tUserControllableCharacterLogic& character, tPlayer* player)
{
    return character.fTryToUse(player);
}
// Scripts name no player here: the current owner is used, and with none the index resolves to
// null, which fEndUse accepts.
bool fScriptEndUse(tUserControllableCharacterLogic& character)
{
    return character.fEndUse(character.fOwningPlayer());
}
void fScriptShowWaitTimer(tUserControllableCharacterLogic& character, bool show)
{
    character.fShowWaitTimer(show);
}
void fScriptActivateWeapons(tUserControllableCharacterLogic& character, bool on)
{
    character.fActivateWeapons(on);
}
void fScriptCommandoAudio(tUserControllableCharacterLogic& character, s32 which)
{
    character.fCommandoAudio(which);
}
void fScriptRespawn(tUserControllableCharacterLogic& character)
{
    character.fRespawn();
}
Ekr::Math::tVec3f fScriptParentSprungMass(tUserControllableCharacterLogic& character)
{
    return character.fParentSprungMass();
}
} // namespace

// Publishes the class to scripts as a subclass of tCharacterLogic. The quoted names are what
// scripts use, so renaming one breaks the scripts that rely on it. IKLegs has only a getter and
// cannot be assigned, while the fVar entries expose the members directly, so script writes to them
// pass through no setter.
void tUserControllableCharacterLogic::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fRootTable().fBind(
        "UserControllableCharacterLogic",
        Ekr::tScriptDerivedClass<tUserControllableCharacterLogic, tCharacterLogic,
                                 Ekr::tScriptCountedAlloc<tUserControllableCharacterLogic>>(vm.fVm())
            .fProp("IKLegs", &fScriptIKLegs)
            .fProp("Sprinting", &fScriptSprinting, &fScriptSetSprinting)
            .fProp("ScopeInhibit", &fScriptScopeInhibit, &fScriptSetScopeInhibit)
            .fVar("AlwaysUseSprintControls", &tUserControllableCharacterLogic::mAlwaysUseSprintControls)
            .fVar("DiveRollEnabled", &tUserControllableCharacterLogic::mDiveRollEnabled)
            .fVar("ChargingOutOfAmmoAudioEnabled",
                  &tUserControllableCharacterLogic::mChargingOutOfAmmoAudioEnabled)
            .fVar("VehicleBasePath", &tUserControllableCharacterLogic::mVehicleBasePath)
            .fVar("VehicleBaseStarted", &tUserControllableCharacterLogic::mVehicleBaseStarted)
            .fFunc("TryToUse", &fScriptTryToUse)
            .fFunc("EndUse", &fScriptEndUse)
            .fFunc("ShowWaitTimer", &fScriptShowWaitTimer)
            .fFunc("ActivateWeapons", &fScriptActivateWeapons)
            .fFunc("CommandoAudio", &fScriptCommandoAudio)
            .fFunc("Respawn", &fScriptRespawn)
            .fFunc("ParentSprungMass", &fScriptParentSprungMass));
}
} // namespace Gav
