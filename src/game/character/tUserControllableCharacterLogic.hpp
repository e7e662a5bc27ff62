#pragma once

// The player-controllable soldier or hero (script class "UserControllableCharacterLogic"). On top
// of the character it holds what the animation tracks read (its move input, length and direction
// in its own frame: x lateral, y up, z forward; whether it sprints; its aiming weight 0..1 and aim
// pitch, -1 fully up to 1 fully down; its leg targets, made on first use, "IKLegs"), and:
// - the hand-over from its AI to a player and back (TryToUse, EndUse), with the player's
//   current unit, its camera and its selection;
// - the hero's battery (a charge that drains while a player controls it), the wait timer after a
//   respawn (no damage, not selectable) and the expiry timer after the player left it;
// - a fresh hero for its owning player when a selectable hero is destroyed;
// - the per-frame input of its player (sprint, aim pose, scope) and of its AI.
// Hits reach it only once a player has taken control of it (`GAME_EVENT_USER_CONTROL_BEGIN`).
// Destroying it (battery, expiry, idle outside its team's area) runs only where its hit points
// are decided; its respawn only where its replicated state is decided.

#include "engine/anim/ik/tCharacterLegTargets.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "game/camera/tUnitCameraState.hpp"
#include "game/character/tCharacterLogic.hpp"
#include "game/hud/tRadialMenu.hpp"
#include "game/hud/world/tHoverTimer.hpp"
#include "game/level/units/tDerivedLogic.hpp"
#include "game/unit/net/tNetHeroCharacter.hpp"

namespace Ekr
{
class tCameraController;
}

namespace Ekr::Anim
{
class tMotionContext;
}

namespace Gav
{
class tGameController;
class tNetSyncComponent;
class tPlayer;

class tUserControllableCharacterLogic : public tDerivedLogic<tUserControllableCharacterLogic, tCharacterLogic>,
                                        public tNetHeroCharacter
{
public:
    static constexpr Ekr::u32 GAME_EVENT_USER_CONTROL_BEGIN = 4;
    static constexpr Ekr::u32 GAME_EVENT_USER_CONTROL_END = 5;
    static constexpr Ekr::u32 GAME_EVENT_RELOAD_START = 7;
    static constexpr Ekr::u32 GAME_EVENT_USER_FIRE_BEGIN = 11;
    static constexpr Ekr::u32 GAME_EVENT_UNIT_DESTROYED = 13;
    static constexpr Ekr::u32 GAME_EVENT_USER_THROW_GRENADE = 15;
    static constexpr Ekr::u32 GAME_EVENT_USER_MELEE = 16;
    static constexpr Ekr::u32 GAME_EVENT_SWITCH_WEAPONS = 43;
    static constexpr Ekr::u32 GAME_EVENT_CONTROL_OVERRIDE_BEGIN = 41;
    static constexpr Ekr::u32 GAME_EVENT_CONTROL_OVERRIDE_END = 42;
    static constexpr Ekr::u32 GAME_EVENT_SPRINT = 45;
    static constexpr Ekr::u32 GAME_EVENT_END_SPRINT = 46;
    static constexpr Ekr::u32 GAME_EVENT_BEGIN_CHARGING = 57;
    static constexpr Ekr::u32 GAME_EVENT_STOP_CHARGING = 58;
    // The controller actions the soldier reads.
    static constexpr Ekr::u32 GAME_CONTROLS_SELECT = 15;
    static constexpr Ekr::u32 GAME_CONTROLS_BOOST = 31;
    static constexpr Ekr::u32 GAME_CONTROLS_DIVE_ROLL = 64;
    static constexpr Ekr::u32 GAME_CONTROLS_TRIGGER_SECONDARY = 36;
    static constexpr Ekr::u32 GAME_CONTROLS_MELEE = 25;
    static constexpr Ekr::u32 GAME_CONTROLS_GRENADE = 59;
    static constexpr Ekr::u32 GAME_CONTROLS_RELOAD = 60;
    static constexpr Ekr::u32 GAME_CONTROLS_SWITCH_WEAPON = 61;
    // The input set of a controlled soldier.
    static constexpr Ekr::u32 cInputSet = 0;
    static constexpr Ekr::u32 cCoverSwitchId = 63;
    static constexpr Ekr::u32 cWeaponSwitchId = 66;
    // The unit-row columns of the battery life and of the wait after a respawn (seconds).
    static constexpr Ekr::s32 cColumnBatteryLife = 33;
    static constexpr Ekr::s32 cColumnWaitTime = 34;
    static constexpr Ekr::s32 cOnScreenMessageHeroRespawn = 5;
    static constexpr Ekr::s32 cTutorialEventUnitDestroyed = 2;
    // "CommandoAudio": 0 activate, 1 use, anything else (COMMANDO_AUDIO_DEATH = 2) exit.
    static constexpr Ekr::s32 COMMANDO_AUDIO_DEATH = 2;
    static inline const Ekr::tLogicClassToken cClassToken{"tUserControllableCharacterLogic"};

    tUserControllableCharacterLogic() { fSetUserControllable(true); }
    ~tUserControllableCharacterLogic() override;
    bool fIsUserControllable() const override { return true; }
    // Script class "UserControllableCharacterLogic", after "CharacterLogic"; its constructor
    // makes the native character, which the script instance counts (as "CharacterLogic" does).
    static void fExportScriptInterface(Ekr::tScriptVm& vm);
    bool fUserControlBegan() const noexcept override { return mUserControlBegan; }
    bool fHandleLogicEvent(const Ekr::tLogicEvent& event) override;
    Ekr::tScriptObject fMakeOwnScriptInstance(HSQUIRRELVM vm) override
    {
        return fOwnScriptInstanceAs(vm, this);
    }
    void fOnSpawn() override;
    void fOnDelete() override;
    void fThinkST(Ekr::f32 frameTime) override;
    // Out of bounds the soldier goes home in the "OneManArmy" mode, else is deleted (a soldier
    // placed with the level destroyed first); then the character's step.
    void fActST(Ekr::f32 frameTime) override;
    // The animation parameters (and, for a new motion map, their binding), then the character's.
    void fAnimateMT(Ekr::f32 frameTime) override;
    void fUpdateAnimParams();
    void fSetCoverMove(Ekr::s32 move);
    // Then, in extra mode and not seated, the seat search.
    void fCoRenderMT(Ekr::f32 frameTime) override;
    // A pending jump (without a vehicle base), then the character's step.
    void fPhysicsMT(Ekr::f32 frameTime) override;
    // The character's step; then a copy whose replicated state is decided elsewhere takes the
    // placement its state advanced to; the facing follows the entity.
    void fMoveST(Ekr::f32 frameTime) override;

    // Jumping -----------------------------------------------------------------------------------

    // Asks for a jump at the next physics step, or, carrying a vehicle base, for a ride on it
    // (or off it) at the next think step. Nothing in the game asks yet.
    void fRequestJump() noexcept { mJumpRequest = 1; }
    bool fJumpRequested() const noexcept { return mJumpRequest != 0; }
    // Leaves the ground with its velocity and the jump's upward speed: the launch is pending for
    // the controller, which makes no ground probe for 0.1 s.
    void fJump();

    // Seats -------------------------------------------------------------------------------------

    static constexpr Ekr::u32 GAME_EVENT_ENTER_VEHICLE = 30;
    static constexpr Ekr::u32 GAME_EVENT_EXIT_VEHICLE = 31;
    static constexpr Ekr::u32 GAME_CONTROLS_ENTER_EXIT_UNIT = 28;
    // The candidate is the team's vehicle (the last in the level's lists) that offers a free
    // seat in reach; none when no vehicle does.
    void fFindSeat();
    // The enter and exit button of the owning player: seated, a press asks to leave; beside a
    // candidate, to enter its seat (the entity's script pushes the transition).
    void fSeatInput();
    void fSetVehicle(Ekr::tEntity* vehicle) { mVehicle = vehicle; }
    // Out of a seat: stood upright (up +y, facing the placement's forward on the level), and
    // moving with the vehicle's velocity.
    void fPlaceUpright(const Ekr::Math::tMat3f& world, const Ekr::Math::tVec3f& vehicleVelocity);
    static constexpr Ekr::u32 GAME_EVENT_PURCHASE_VEHICLE_START = 47;
    // Buying a vehicle at a battery charger: the hero takes no damage and stands on the
    // charger's pad until the vehicle comes; then it gives up its control, becomes unselectable,
    // its player is handed the vehicle, and it rides on the vehicle's "driver_seat" (or the
    // vehicle itself).
    void fPurchaseVehicleStart(Ekr::tEntity* pad);
    void fPurchaseVehicleEnd(Ekr::tEntity* vehicle);
    bool fPurchasingVehicle() const noexcept { return mPurchasingVehicle; }
    // The soldier asks for that seat next (GAME_EVENT_ENTER_VEHICLE to its entity).
    void fRequestSeat(Ekr::s32 seat);
    // GAME_EVENT_ENTER_VEHICLE with the script table {"SeatIndex" = the seat asked for}.
    Ekr::tLogicEvent fEnterVehicleEvent() const;
    Ekr::tEntity* fVehicle() const noexcept { return mVehicle.fGetRawPtr(); }
    Ekr::tEntity* fSeatCandidate() const noexcept { return mSeatCandidate.fGetRawPtr(); }
    Ekr::s32 fSeatIndex() const noexcept { return mSeatIndex; }

    // The vehicle base ----------------------------------------------------------------------

    // true: the scene file "VehicleBasePath" spawned under the level (one spawned before removed
    // first), hung at the soldier's child "targetOffset"; false: let go (its entity stays).
    void fSetVehicleBaseSpawned(bool spawned);
    // The spawned base taken on: hung at the mount and marked as carried; null (a failed spawn)
    // carries nothing, the mount is still looked up.
    void fCarryVehicleBase(Ekr::tEntity* base);
    // The think step's part: a pending request starts or ends the ride; carried, the base follows
    // its mount; ridden, the soldier hangs under it with half its velocity.
    void fUpdateVehicleBase(Ekr::f32 dt);
    void fStartRiding();
    void fStopRiding();
    // Every weapon of the soldier fires as the entity's (the base while riding, else its own).
    void fSetWeaponsFiringEntity(Ekr::tEntity* entity);
    // The aim pitch limit, "Gameplay_Character_UserControl_PitchMax" in radians.
    static Ekr::f32 fPitchMax() noexcept;
    Ekr::tEntity* fVehicleBaseEntity() const noexcept { return mVehicleBaseEntity.fGetRawPtr(); }
    Ekr::tEntity* fVehicleBaseMount() const noexcept { return mVehicleBaseMount.fGetRawPtr(); }
    tUnitLogic* fVehicleBase() const noexcept { return mVehicleBase; }
    bool fVehicleBaseStarted() const noexcept { return mVehicleBaseStarted; }
    // Script "ParentSprungMass": the ridden hover base's acceleration in the soldier's frame,
    // smoothed.
    const Ekr::Math::tVec3f& fParentSprungMass() const noexcept { return mParentSprungMass; }

    // Taking control and giving it back ------------------------------------------------------

    // Usable unless under user control, without hit points or carrying a package.
    bool fIsUsable() const override;
    bool fSelectionEnabled() const noexcept override;
    bool fTryToUse(Ekr::s32 player) override;
    bool fTryToUse(tPlayer* player);
    // Always true. Starts the expiry timer unless a wait or expiry timer runs or the unit has
    // no hit points left.
    bool fEndUse(Ekr::s32 player) override;
    bool fEndUse(tPlayer* player);
    Ekr::s32 fDriverPlayer() const override { return fOwningPlayer(); }
    tPlayer* fDriverSeat() const override { return fOwningSeat(); }
    // The session's player who owns the soldier; null without one.
    tPlayer* fOwningPlayerPtr() const;
    void fPostSpawnHook() override {}
    // true: station 0 to the owning player with the current bank; false: taken back.
    void fActivateWeapons(bool on);
    void fCommandoAudio(Ekr::s32 which);
    // true starts the wait timer of the row's wait time (nothing when it is 0 or less); false
    // ends it, the unit takes damage again and its owning player hears of the respawn.
    void fShowWaitTimer(bool show);
    // Hit points to the maximum and the entity back to where it spawned; nothing else.
    void fRespawn();
    Gui::tHoverTimer* fWaitTimer() const noexcept { return mWaitTimer.fGetRawPtr(); }
    Gui::tHoverTimer* fExpireTimer() const noexcept { return mExpireTimer.fGetRawPtr(); }
    bool fExpireArmed() const noexcept { return mExpireArmed != 0; }
    // The row's battery life and wait time (0 when the row has no such column).
    Ekr::f32 fBatteryLife() const { return fRowCell(cColumnBatteryLife); }
    Ekr::f32 fWaitTime() const { return fRowCell(cColumnWaitTime); }
    // The battery of a controlled hero: drains by dt over its life, destroys the unit below 0
    // where its hit points are decided.
    void fTickBattery(Ekr::f32 dt, bool authority);
    // The replicated state that hears the soldier's events (may be absent).
    void fSetNetSync(const Ekr::tRefCounterPtr<tNetSyncComponent>& sync);
    tNetSyncComponent* fNetSync() const noexcept { return mNetSync.fGetRawPtr(); }
    // The hero's replicated state: its control values (sprinting, aiming, firing, cover move,
    // seat; move length and aim pitch), the weapon switch it replays, and the state kept. On a
    // copy the think step places the entity at the state's glide.
    tNetControlBlock fNetControlBlock() const override;
    void fApplyNetControlBlock(const tNetControlBlock& block) override;
    void fNetSwitchWeapons() override { fSwitchWeapons(); }
    void fKeepHeroSync(tNetSyncComponent* sync) override { fSetNetSync(Ekr::tRefCounterPtr<tNetSyncComponent>(sync)); }

    // Input -------------------------------------------------------------------------------------

    // The per-frame step of a local controlling player (nothing without an owning player).
    void fUserInput(Ekr::f32 dt, tPlayer* player);
    // The character's switch, then the weapon's camera (fApplyWeaponCamera); the replicated
    // state hears GAME_EVENT_SWITCH_WEAPONS.
    void fSwitchWeapons() override;
    // The character's refresh; then the motion map's weapon switch takes the current weapon's
    // animation kind and station 0 resets its weapon HUD (both only with a current weapon).
    void fRefreshWeaponEnables() override;
    // The weapon switch back to -1 (none).
    void fClearWeaponEnables() override;
    // The unit's radial menu for the player: the game's options menu script, set up with the unit
    // and the player ("DefaultSetup").
    Gui::tRadialMenuPtr fCreateMenu(tPlayer& player);
    // The same limits and tuning, and the camera aims along the placement.
    void fInitUnitCamera(const Ekr::Math::tMat3f& placement);
    // The camera's pitch limits of +-PitchMax degrees; with a current weapon its descriptor's
    // camera tuning becomes the camera's aim parameters.
    void fApplyWeaponCamera();
    // The move in the camera's frame, the camera's aim, and the facing: the camera's heading, or
    // while sprinting a turn toward the stick.
    void fMoveAndAim(const Ekr::Math::tVec2f& move, const Ekr::Math::tVec2f& aim, Ekr::f32 dt,
                     bool keyboardMouse);
    // Cover, the dive roll and interaction: a push along the cover leaves or switches it, the
    // select button takes the cover in reach, else opens the purchase menu or uses a build site;
    // the dive-roll button rolls along the stick once the facing is free again.
    void fCoverInput(tPlayer& player, tGameController& controller, const Ekr::Math::tVec2f& move);
    // Under AI: no move, no sprint, the aim pose relaxes.
    void fIdleInput(Ekr::f32 dt);
    // GAME_EVENT_SPRINT for true, GAME_EVENT_END_SPRINT for false, to the entity's script.
    void fRequestSprint(bool on);
    // The stick ends a sprint: shorter than 0.35 or more than 90 degrees from straight ahead.
    static bool fSprintStickTest(const Ekr::Math::tVec2f& move) noexcept;
    // The sprint button of this frame: in gamepad mode a press starts and a second press (or
    // the stick) ends; with keyboard and mouse holding it past the delay starts, release ends.
    void fSprintInput(Ekr::f32 dt, bool gamepad, bool down, bool held, const Ekr::Math::tVec2f& move);
    // The aim pose's blend toward raised (firing or aiming, held a while after) or relaxed.
    void fUpdateAimBlend(Ekr::f32 dt);
    void fSetAiming(bool on);
    // "Sprinting": voices the change and inhibits the scope while sprinting.
    void fSetSprinting(bool on);
    // "ScopeInhibit": true adds a reason, false takes one away (an unbalanced one wraps and
    // keeps the scope inhibited until balanced again).
    void fSetScopeInhibit(bool on) noexcept { mScopeInhibit += on ? 1u : ~0u; }
    bool fScopeInhibited() const noexcept { return mScopeInhibit != 0; }

    Ekr::f32 fMoveInputMagnitude() const noexcept { return mMoveInputMagnitude; }
    const Ekr::Math::tVec3f& fLocalMoveDirection() const noexcept { return mLocalMoveDirection; }
    bool fSprinting() const noexcept { return mSprinting; }
    bool fSprintsForCamera() const noexcept override { return mSprinting; }
    bool fCameraFacing(Ekr::Math::tVec3f& facing) const noexcept override
    {
        facing = mFacing;
        return true;
    }
    Ekr::f32 fAimBlend() const noexcept { return mAimBlend; }
    Ekr::f32 fAimPitch() const noexcept { return mAimPitch; }

    // The leg targets: the character's own, rays skipping tag 4 and needing tag 1, locks not held;
    // made switched on (planting the feet until the character moves).
    Ekr::IK::tCharacterLegTargets& fIKLegs()
    {
        if (mIKLegs.fGetRawPtr() == nullptr)
        {
            mIKLegs = new Ekr::IK::tCharacterLegTargets(this, 4, 1, false);
            mIKLegs->fSetEnabled(true);
        }
        return *mIKLegs;
    }
    // The movement update's part for the legs: planted while the character stands.
    void fUpdateLegs(Ekr::f32 speed)
    {
        if (mIKLegs.fGetRawPtr() != nullptr)
            mIKLegs->fSetEnabled(speed < 0.05f);
    }

    Ekr::f32 mMoveInputMagnitude = 0.0f;
    Ekr::Math::tVec3f mLocalMoveDirection{0.0f, 0.0f, 0.0f};
    bool mSprinting = false;
    Ekr::f32 mAimBlend = 0.0f;
    // The aim spring's rates, duration and time so far (its value is mAimBlend).
    Ekr::f32 mAimBlendStartRate = 0.25f;
    Ekr::f32 mAimBlendEndRate = 0.25f;
    Ekr::f32 mAimBlendDuration = 1.0f;
    Ekr::f32 mAimBlendElapsed = 0.0f;
    Ekr::f32 mAimHoldTime = -1.0f;
    Ekr::f32 mAimPitch = 0.0f;
    Ekr::f32 mSprintHoldTime = 0.0f;
    Ekr::Math::tVec3f mFacing{0.0f, 0.0f, 1.0f};
    Ekr::Math::tMat3f mSpawnXForm = Ekr::Math::tMat3f(0.0f);
    Ekr::Math::tMat3f mHomeXForm = Ekr::Math::tMat3f::cIdentity;
    tUnitCameraState mCamera;
    // A fire goal is active.
    bool mFiring = false;
    bool mAiming = false;
    bool mSkipInteractionOnce = true;
    bool mAlwaysUseSprintControls = false;
    bool mDiveRollEnabled = true;
    // The cover move the animation plays (7 a dive roll), also given to the motion map's cover
    // switch when it has one.
    Ekr::s32 mCoverMove = 0;
    // What the motion map blends with: "Aim", "AimUpDown", "AimLeftRight", "AimFrontBack",
    // "Scoped", "IdleRun", "MoveLeftRight", "MoveFrontBack".
    enum tAnimParam : Ekr::u32
    {
        cAnimAim,
        cAnimAimUpDown,
        cAnimAimLeftRight,
        cAnimAimFrontBack,
        cAnimScoped,
        cAnimIdleRun,
        cAnimMoveLeftRight,
        cAnimMoveFrontBack,
        cAnimParamCount
    };
    Ekr::f32 mAnimParams[cAnimParamCount] = {};
    // The motion map's cover (63) and weapon-kind (66) switches; null without them.
    Ekr::Anim::tMotionContext* mCoverSwitch = nullptr;
    Ekr::Anim::tMotionContext* mWeaponSwitch = nullptr;
    bool mChargingOutOfAmmoAudioEnabled = false;
    // Set by the battery charger on a unit it delivered: its destruction brings no fresh hero.
    bool mDeliveredByCharger = false;
    bool mPurchasingVehicle = false;
    Ekr::u8 mJumpRequest = 0;
    // Script "VehicleBasePath" and "VehicleBaseStarted".
    Ekr::tFilePathPtr mVehicleBasePath;
    bool mVehicleBaseStarted = false;
    Ekr::Math::tVec3f mParentSprungMass{0.0f, 0.0f, 0.0f};
    // Set on the character a player took as its hero (spawned or adopted).
    bool mIsHero = false;

private:
    Ekr::f32 fRowCell(Ekr::s32 column) const;
    void fDropTimer(Gui::tHoverTimerPtr& timer);
    Gui::tHoverTimerPtr fMakeTimer(const char* textKey, Ekr::f32 seconds) const;
    void fOnDestroyedEvent();

    Ekr::tRefCounterPtr<Ekr::IK::tCharacterLegTargets> mIKLegs;
    Ekr::tRefCounterPtr<tNetSyncComponent> mNetSync;
    Ekr::tRefCounterPtr<Ekr::tEntity> mSeatCandidate;
    Ekr::tRefCounterPtr<Ekr::tEntity> mVehicle;
    // The base's logic, valid while its entity is held.
    tUnitLogic* mVehicleBase = nullptr;
    Ekr::tRefCounterPtr<Ekr::tEntity> mVehicleBaseEntity;
    Ekr::tRefCounterPtr<Ekr::tEntity> mVehicleBaseMount;
    Ekr::s32 mSeatIndex = -1;
    Gui::tHoverTimerPtr mExpireTimer;
    Gui::tHoverTimerPtr mWaitTimer;
    Ekr::u32 mScopeInhibit = 0;
    bool mUserControlBegan = false;
    Ekr::u8 mExpireArmed = 1;
};
} // namespace Gav
