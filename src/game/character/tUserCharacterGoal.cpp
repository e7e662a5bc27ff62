/*
 * Carries a soldier's input from the controller or the AI to its weapons through a set of goals.
 * The control goals read input each frame and send events such as reload, fire, grenade and melee
 * to the soldier's entity, while the fire, reload and grenade goals work the weapon banks. They
 * share the soldier looked up at activation, so that lookup has to come before anything that needs
 * it. Weapons are reached through weapon station 0, and the bank in use is looked up afresh each
 * time rather than kept.
 */
#include "game/character/tUserCharacterGoal.hpp"

#include "game/character/tUserControllableCharacterLogic.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tInGameMenu.hpp"
#include "game/unit/weapons/tNetWeaponBankSync.hpp"
#include "game/weapon/bank/tWeaponStation.hpp"

#include "game/controls/tGameController.hpp"
#include "game/unit/tUnitServices.hpp"
#include "game/weapon/desc/tWeaponServices.hpp"
#include "game/weapon/tWeapon.hpp"

#include "engine/anim/skeleton/tKeyFrameEvent.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/user/tUser.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav
{
using Ekr::f32;

const Ekr::AI::tGoalClassToken tUserCharacterGoal::cClassToken{"tUserCharacterGoal"};
const Ekr::AI::tGoalClassToken tInfantryFireGoal::cClassToken{"tInfantryFireGoal"};
const Ekr::AI::tGoalClassToken tInfantryContinuousFireGoal::cClassToken{"tInfantryContinuousFireGoal"};
const Ekr::AI::tGoalClassToken tInfantryLockingFireGoal::cClassToken{"tInfantryLockingFireGoal"};
const Ekr::AI::tGoalClassToken tInfantryOneShotFireGoal::cClassToken{"tInfantryOneShotFireGoal"};
const Ekr::AI::tGoalClassToken tInfantryUnderUserControlGoal::cClassToken{"tInfantryUnderUserControlGoal"};
const Ekr::AI::tGoalClassToken tInfantryUserIdleFireGoal::cClassToken{"tInfantryUserIdleFireGoal"};
const Ekr::AI::tGoalClassToken tInfantryUnderAIControlGoal::cClassToken{"tInfantryUnderAIControlGoal"};
const Ekr::AI::tGoalClassToken tInfantryReloadGoal::cClassToken{"tInfantryReloadGoal"};
const Ekr::AI::tGoalClassToken tInfantryThrowGrenadeGoal::cClassToken{"tInfantryThrowGrenadeGoal"};
const Ekr::AI::tGoalClassToken tCharacterVehicleRidingGoal::cClassToken{"tCharacterVehicleRidingGoal"};

using tCharacter = tUserControllableCharacterLogic;

// The soldier is looked up once and then kept, so later calls cost nothing. An owner that is not
// itself such a soldier is replaced by the logic of its entity, which lets the goal work when it
// is pushed on another logic of the same entity.
void tUserCharacterGoal::fFindCharacter()
{
    if (mCharacter != nullptr)
    {
        return;
    }
    Ekr::tLogic* owner = fOwner();
    if (owner != nullptr && Ekr::fLogicCast<tUserControllableCharacterLogic>(owner) == nullptr)
    {
        Ekr::tEntity* const entity = owner->fOwnerEntity();
        owner = entity != nullptr ? entity->fLogic() : nullptr;
    }
    mCharacter = Ekr::fLogicCast<tUserControllableCharacterLogic>(owner);
}

// False means either that there is no entity to send to or that the entity did not handle the
// event. The goals here ignore the result.
bool tUserCharacterGoal::fSendToOwner(Ekr::u32 eventId, Ekr::tEventContext* context) const
{
    Ekr::tEntity* const owner = mCharacter != nullptr ? mCharacter->fOwnerEntity() : nullptr;
    const Ekr::tLogicEvent event(eventId, context);
    return owner != nullptr && owner->fHandleLogicEvent(event);
}

bool tUserCharacterGoal::fControlledLocally() const
{
    // The index is tested before the bot is considered, so a bot's soldier also needs a
    // controlling player of 0 or above.
    if (mCharacter == nullptr || mCharacter->fControllingPlayer() < 0)
    {
        return false;
    }
    // A player bot plays its user-less player on this machine: its hero bot gives the sticks a
    // local user's controller would.
    const tPlayer* const owner = mCharacter->fOwningPlayerPtr();
    return tUnitServices::fGet().fIsLocalUser(mCharacter->fControllingPlayer()) ||
           (owner != nullptr && owner->fPlayerBot() != nullptr);
}

void tUserCharacterGoal::fOnActivate()
{
    fFindCharacter();
    tEkrAIGoal::fOnActivate();
}

// Null when the soldier, its station or the bank is missing. A bank returned therefore proves that
// mCharacter is set, and the fire goals rely on this when they use mCharacter after testing only
// the bank.
tWeaponBank* tUserCharacterGoal::fCurrentBank() const
{
    const tWeaponStation* const station = mCharacter != nullptr && mCharacter->fWeaponStationCount() != 0
                                              ? mCharacter->fWeaponStationPtr(0)
                                              : nullptr;
    return station != nullptr ? station->fBankPtr(mCharacter->fCurrentBank()) : nullptr;
}

// Both conditions are needed: the soldier belongs to a user of this machine, and the station has a
// player. The fire goals ask this before they let the bank read input.
bool tUserCharacterGoal::fLocalPlayerHoldsTheStation() const
{
    const tWeaponStation* const station = mCharacter != nullptr && mCharacter->fWeaponStationCount() != 0
                                              ? mCharacter->fWeaponStationPtr(0)
                                              : nullptr;
    return station != nullptr && mCharacter->fOwnedByLocalUser() && station->fPlayer() != nullptr;
}

// mFiring is raised here and lowered in fOnSuspend, so a derived goal that overrides either one
// has to call through to it, or the flag goes stale. The base call comes first because it finds
// the soldier.
void tInfantryFireGoal::fOnActivate()
{
    tUserCharacterGoal::fOnActivate();
    if (mCharacter != nullptr)
    {
        mCharacter->mFiring = true;
    }
}

void tInfantryFireGoal::fOnSuspend()
{
    tEkrAIGoal::fOnSuspend();
    if (mCharacter != nullptr)
    {
        mCharacter->mFiring = false;
    }
}

void tInfantryContinuousFireGoal::fOnActivate()
{
    tInfantryFireGoal::fOnActivate();
    fPersist();
}

void tInfantryContinuousFireGoal::fOnSuspend()
{
    tInfantryFireGoal::fOnSuspend();
    // The bank is looked up again because no pointer to it is kept from activation; with none
    // there is no fire to end.
    if (tWeaponBank* const bank = fCurrentBank())
    {
        bank->fEndFire();
    }
}

void tInfantryContinuousFireGoal::fOnProcess(const Ekr::AI::tGoalRef& self, f32 dt)
{
    tEkrAIGoal::fOnProcess(self, dt);
    tWeaponBank* const bank = fCurrentBank();
    // Tested every frame, so the goal completes as soon as the weapons run dry or the bank goes
    // away. Below this point the bank is set, and with it mCharacter.
    if (bank == nullptr || !bank->fAnyReadyToShoot() || bank->fNeedsReload())
    {
        fMarkAsComplete();
        return;
    }
    // The bank reads input only for a local player. Any other soldier skips this and keeps firing
    // until the test above completes the goal.
    if (fLocalPlayerHoldsTheStation() && bank->fHandleInput(cInputSet, dt) == tWeaponBank::cInputEndFire)
    {
        fMarkAsComplete();
        return;
    }
    // Fire waits until the aim blend is above the threshold; a blend exactly at it still waits. As
    // the test repeats each frame, fire also starts again whenever no weapon is firing.
    if (!bank->fAnyFiring() && mCharacter->fAimBlend() > cAimBlendToFire)
    {
        bank->fTryFire();
    }
    // A bank that wants locks is stepped separately each frame, whatever the aim blend, unless it
    // holds its fire.
    if (bank->fWantsLocks() && !bank->fHoldsFire())
    {
        bank->fFireLockVolleyStep();
    }
}

void tInfantryLockingFireGoal::fOnActivate()
{
    tInfantryFireGoal::fOnActivate();
    fPersist();
}

void tInfantryLockingFireGoal::fOnSuspend()
{
    if (tWeaponBank* const bank = fCurrentBank())
    {
        bank->fEndFire();
    }
    tInfantryFireGoal::fOnSuspend();
}

void tInfantryLockingFireGoal::fOnProcess(const Ekr::AI::tGoalRef& self, f32 dt)
{
    tEkrAIGoal::fOnProcess(self, dt);
    tWeaponBank* const bank = fCurrentBank();
    if (bank == nullptr)
    {
        fMarkAsComplete();
        return;
    }
    // A local user's goal completes on cInputFire, where the continuous goal completes on
    // cInputEndFire. The return keeps the automatic firing below from running for a soldier whose
    // player decides when to shoot.
    if (mCharacter->fOwnedByLocalUser())
    {
        if (fLocalPlayerHoldsTheStation() && bank->fHandleInput(cInputSet, dt) == tWeaponBank::cInputFire)
        {
            fMarkAsComplete();
        }
        return;
    }
    // The attempt comes before the target test, so a goal that starts with no target and nothing
    // firing still tries one shot before it completes.
    if (!bank->fAnyFiring())
    {
        bank->fTryFire();
    }
    if (!bank->fAnyHasTarget())
    {
        fMarkAsComplete();
    }
}

// mFired is set first and even when there is no station to fire, so the shot counts as spent and
// fOnSuspend does not try it again.
void tInfantryOneShotFireGoal::fFire()
{
    mFired = 1;
    if (mCharacter != nullptr && mCharacter->fWeaponStationCount() != 0)
    {
        mCharacter->fWeaponStation(0)->fTryFireAll();
    }
}

void tInfantryOneShotFireGoal::fOnProcess(const Ekr::AI::tGoalRef& self, f32 dt)
{
    // The shot is held until the aim blend passes the threshold and is then made once. If the goal
    // ends sooner, fOnSuspend makes it.
    if (mFired == 0 && mCharacter != nullptr && mCharacter->fAimBlend() > cAimBlendToFire)
    {
        fFire();
    }
    tEkrAIGoal::fOnProcess(self, dt);
}

void tInfantryOneShotFireGoal::fOnSuspend()
{
    // A goal ended before the weapon was raised still fires its shot.
    if (mFired == 0)
    {
        fFire();
    }
    tInfantryFireGoal::fOnSuspend();
    if (mCharacter != nullptr && mCharacter->fWeaponStationCount() != 0)
    {
        tWeaponStation* const station = mCharacter->fWeaponStation(0);
        // Fire is ended before the reload check, and the reload is asked for here because the
        // single shot may have emptied the weapon.
        station->fEndFire();
        if (station->fNeedsReload())
        {
            fSendToOwner(tCharacter::GAME_EVENT_RELOAD_START);
        }
    }
}

namespace
{
// Weapon 0 of the character's current bank when it charges; null otherwise.
tWeapon* fChargingWeapon(const tUserCharacterGoal& goal)
{
    tWeaponBank* const bank = goal.fCurrentBank();
    tWeapon* const weapon = bank != nullptr && bank->fWeaponCount() != 0 ? &bank->fWeapon(0) : nullptr;
    return weapon != nullptr && weapon->fHasChargeStage() ? weapon : nullptr;
}

tInGameMenu* fUserMenu(const tUserControllableCharacterLogic& character)
{
    // The menu is null for a soldier without a player as well as for a player without a menu, so
    // callers need only one test.
    tPlayer* const player = character.fOwningPlayerPtr();
    return player != nullptr ? player->fInGameMenu() : nullptr;
}
} // namespace

// A charge beginning or stopping under the player's input goes to the replicated state.
void tInfantryUserIdleFireGoal::fReportCharge(tWeaponBank& bank, bool begin)
{
    tWeaponFireRecord record;
    // The bank id is narrowed to one byte, so it has to lie within 0 to 255 to arrive unchanged.
    record.mBankId = static_cast<Ekr::u8>(bank.fBankID());
    record.mAction = begin ? tWeaponFireRecord::cChargeBegin : tWeaponFireRecord::cChargeEnd;
    tWeaponServices::fGet().fOnFireRecord(bank, record);
}

void tInfantryUnderUserControlGoal::fOnActivate()
{
    // The soldier must be found before fControlledLocally and fChargingWeapon are asked, since
    // both give nothing without it. The menu gets the charge threshold once here, while the charge
    // itself is refreshed each frame by fUpdateChargeMeter.
    fFindCharacter();
    if (mCharacter != nullptr)
    {
        mCharacter->fActivateWeapons(true);
        const tWeapon* const weapon = fControlledLocally() ? fChargingWeapon(*this) : nullptr;
        if (tInGameMenu* const menu = weapon != nullptr ? fUserMenu(*mCharacter) : nullptr)
        {
            menu->fChargeThreshold(weapon->fChargeThreshold());
        }
    }
    tEkrAIGoal::fOnActivate();
}

void tInfantryUnderUserControlGoal::fUpdateChargeMeter() const
{
    const tWeapon* const weapon = fChargingWeapon(*this);
    // fChargingWeapon gives null without a soldier, so the weapon test also guards the use of
    // mCharacter on this line.
    if (tInGameMenu* const menu = weapon != nullptr ? fUserMenu(*mCharacter) : nullptr)
    {
        menu->fChargeUpdate(weapon->fCharge());
    }
}

void tInfantryUnderUserControlGoal::fOnProcess(const Ekr::AI::tGoalRef& self, f32 dt)
{
    // A true answer guarantees mCharacter. A soldier played from another machine gets no input
    // here and runs only the base step.
    if (fControlledLocally())
    {
        mCharacter->fUserInput(dt, mCharacter->fOwningPlayerPtr());
        fUpdateChargeMeter();
    }
    tEkrAIGoal::fOnProcess(self, dt);
}

void tInfantryUnderUserControlGoal::fOnSuspend()
{
    if (fControlledLocally())
    {
        mCharacter->fEndUse(mCharacter->fOwningPlayer());
        // The meter is written a last time so it does not keep showing the previous frame's
        // charge.
        fUpdateChargeMeter();
    }
    tEkrAIGoal::fOnSuspend();
}

// Tells whether a bank without a charge stage should fire this frame, and plays the dry sound when
// it cannot. The caller still checks that the bank is ready, so true is a wish and not yet a shot.
bool tInfantryUserIdleFireGoal::fTriggerInput(tWeaponBank& bank, tGameController& controller)
{
    const Ekr::u32 trigger = static_cast<Ekr::u32>(bank.fTriggerButton());
    if (tInGameMenu* const menu = fControlledLocally() ? fUserMenu(*mCharacter) : nullptr)
    {
        menu->fChargeHide();
    }
    tWeapon* empty = nullptr;
    bool loaded = false;
    // The search stops at the first weapon with ammunition or pool left, and only weapon 0 is
    // remembered for the dry sound. With counts 0 and 5, weapon 0 is remembered but weapon 1 sets
    // loaded, so nothing clicks; with 0 and 0 and empty pools, a press clicks on weapon 0.
    for (Ekr::u32 i = 0; i < bank.fWeaponCount() && !loaded; ++i)
    {
        tWeapon& weapon = bank.fWeapon(i);
        loaded = weapon.fAmmoCount() > 0 || weapon.fPoolCount() > 0.0f;
        if (!loaded && i == 0)
        {
            empty = &weapon;
        }
    }
    const bool down = controller.fButtonDown(cInputSet, trigger);
    if (!loaded && empty != nullptr && down)
    {
        empty->fPostAudioEvent(cDryFireEvent);
    }
    // For a user, a continuous weapon fires on every frame the trigger is held and another one
    // only on the press. A player without a user, such as a bot's, fires whenever a weapon has a
    // target, whatever its trigger does.
    if (mCharacter->fOwnedByUser())
    {
        return bank.fIsContinuousFire() ? controller.fButtonHeld(cInputSet, trigger) : down;
    }
    return bank.fAnyHasTarget();
}

// Works as a sequence over frames: the press announces the charge, holding builds it, the release
// fires if enough was built, and an untouched trigger drains it. Each of the first three steps
// returns, so the frame of the press adds no charge yet.
bool tInfantryUserIdleFireGoal::fChargeInput(tWeaponBank& bank, tGameController& controller)
{
    const Ekr::u32 trigger = static_cast<Ekr::u32>(bank.fTriggerButton());
    if (tInGameMenu* const menu = fControlledLocally() ? fUserMenu(*mCharacter) : nullptr)
    {
        menu->fChargeShow();
    }
    tWeapon* unusable = nullptr;
    bool usable = false;
    for (Ekr::u32 i = 0; i < bank.fWeaponCount() && !usable; ++i)
    {
        const Ekr::s32 clip = static_cast<Ekr::s32>(bank.fWeapon(i).fAmmoCount());
        // A weapon counts as usable when its clip size is not -1 and its ammunition count is not
        // 0. As in fTriggerInput, only weapon 0 is remembered for the dry sound.
        usable = bank.fWeapon(i).fClipSize(true) != -1 && clip != 0;
        if (!usable && i == 0)
        {
            unusable = &bank.fWeapon(i);
        }
    }
    if (controller.fButtonDown(cInputSet, trigger))
    {
        if (!usable && unusable != nullptr)
        {
            unusable->fPostAudioEvent(cDryFireEvent);
            // The charge loop can run on an empty weapon too. It is stopped on release, where the
            // loops of all the bank's weapons are stopped whether or not they were started.
            if (mCharacter->mChargingOutOfAmmoAudioEnabled)
            {
                unusable->fStartChargeLoop();
            }
        }
        // The event and the record go out on every press, even with no usable weapon, and the
        // release sends their counterparts, so the two stay paired.
        fSendToOwner(tCharacter::GAME_EVENT_BEGIN_CHARGING);
        fReportCharge(bank, true);
        return false;
    }
    if (controller.fButtonHeld(cInputSet, trigger))
    {
        // The order of the tests matters: charge is added only to a usable bank, and automatic
        // fire is considered only after fChargeUp succeeds. The charge is locked before returning
        // true, because the shot itself comes later through the fire event. The stop event still
        // waits for the release.
        if (usable && bank.fChargeUp(mFrameTime) && bank.fAnyChargedForAutoFire())
        {
            bank.fLockCharge();
            return true;
        }
        return false;
    }
    if (controller.fButtonUp(cInputSet, trigger))
    {
        for (Ekr::u32 i = 0; i < bank.fWeaponCount(); ++i)
        {
            bank.fWeapon(i).fStopChargeLoop();
        }
        fSendToOwner(tCharacter::GAME_EVENT_STOP_CHARGING);
        // Read once and kept, so the lock and the returned answer agree even if locking or
        // reporting changes the bank's state.
        const bool charged = bank.fAnyCharged();
        if (charged)
        {
            bank.fLockCharge();
        }
        fReportCharge(bank, false);
        return charged;
    }
    // Reached only when the trigger is neither pressed, held nor released. The charge is left
    // alone while a weapon is still firing.
    if (!bank.fAnyFiring())
    {
        bank.fDischarge(mFrameTime);
    }
    return false;
}

void tInfantryUserIdleFireGoal::fOnProcess(const Ekr::AI::tGoalRef& self, f32 dt)
{
    // Stored first because fChargeInput and its discharge step need the frame time but are not
    // passed it.
    mFrameTime = dt;
    tPlayer* const owner = mCharacter != nullptr ? mCharacter->fOwningPlayerPtr() : nullptr;
    // The station count is checked here so that station 0 can be used below without another test.
    if (owner != nullptr && mCharacter->fUnderUserControl() && mCharacter->fWeaponStationCount() != 0)
    {
        const tGameControllerPtr controller(&owner->fGameController());
        if (mCharacter->fExtraMode() != 0)
        {
            mCharacter->fSeatInput();
        }
        tWeaponStation* const station = mCharacter->fWeaponStation(0);
        tWeaponBank* const bank = fCurrentBank();
        // A reload takes the place of the trigger for this frame. A bank that needs one asks
        // without any button, while the button counts only if some weapon can take a reload.
        if (bank != nullptr &&
            (bank->fNeedsReload() ||
             (controller->fButtonDown(cInputSet, tCharacter::GAME_CONTROLS_RELOAD) && bank->fAnyCanReload())))
        {
            fSendToOwner(tCharacter::GAME_EVENT_RELOAD_START);
        }
        else if (bank != nullptr)
        {
            // The input is read before readiness is checked, because reading it also builds or
            // drains the charge, plays sounds and updates the menu. Those must go on while the
            // bank cannot shoot.
            const bool fire = bank->fAnyHasChargeStage() ? fChargeInput(*bank, *controller)
                                                         : fTriggerInput(*bank, *controller);
            if (fire && !bank->fAnyFiring() && bank->fAnyReadyToShoot())
            {
                fSendToOwner(tCharacter::GAME_EVENT_USER_FIRE_BEGIN, tNetWeaponBankSync::fBankContext(*bank));
            }
        }
        // Grenades sit in bank 2 and are thrown whichever bank is current. Without this ammunition
        // test the throw would start with nothing to throw.
        const tWeaponBank* const grenades = station->fBankPtr(2);
        if (controller->fButtonDown(cInputSet, tCharacter::GAME_CONTROLS_GRENADE) && grenades != nullptr &&
            grenades->fWeaponCount() != 0 && grenades->fWeapon(0).fAmmoCount() > 0)
        {
            fSendToOwner(tCharacter::GAME_EVENT_USER_THROW_GRENADE);
        }
        // Grenade, melee and weapon switch are tested independently of each other and of the
        // trigger, so one frame can send several of these events.
        if (controller->fButtonDown(cInputSet, tCharacter::GAME_CONTROLS_MELEE))
        {
            fSendToOwner(tCharacter::GAME_EVENT_USER_MELEE);
        }
        if (controller->fButtonDown(cInputSet, tCharacter::GAME_CONTROLS_SWITCH_WEAPON))
        {
            // Picks the other bank of the pair 0 and 1: current bank 0 gives 1 - 0 = 1, and
            // current bank 1 gives 1 - 1 = 0. No event is sent if that bank does not exist.
            if (station->fBankPtr(1u - (mCharacter->fCurrentBank() & 1u)) != nullptr)
            {
                fSendToOwner(tCharacter::GAME_EVENT_SWITCH_WEAPONS);
            }
            // Read once, whether or not there was another bank.
            controller->fConsumeButtonDown(cInputSet, tCharacter::GAME_CONTROLS_SWITCH_WEAPON);
        }
    }
    tEkrAIGoal::fOnProcess(self, dt);
}

void tInfantryUnderAIControlGoal::fOnActivate()
{
    fFindCharacter();
    // A soldier under AI control gets its weapons activated here only if it may target; under user
    // control this happens without that condition.
    if (mCharacter != nullptr && mCharacter->mAITargeting != 0)
    {
        mCharacter->fActivateWeapons(true);
    }
    tEkrAIGoal::fOnActivate();
}

void tInfantryUnderAIControlGoal::fOnProcess(const Ekr::AI::tGoalRef& self, f32 dt)
{
    if (mCharacter != nullptr)
    {
        mCharacter->fIdleInput(dt);
    }
    tEkrAIGoal::fOnProcess(self, dt);
}

// Handles reload and fire by pushing the goal that carries them out, and leaves other events to
// the base class.
bool tInfantryUnderAIControlGoal::fHandleLogicEvent(const Ekr::tLogicEvent& event)
{
    if (event.mId == tCharacter::GAME_EVENT_RELOAD_START)
    {
        fPushGoal(Ekr::AI::tGoalRef(new tInfantryReloadGoal()));
        return true;
    }
    if (event.mId == tCharacter::GAME_EVENT_USER_FIRE_BEGIN)
    {
        tWeaponStation* const station = mCharacter != nullptr && mCharacter->fWeaponStationCount() != 0
                                            ? mCharacter->fWeaponStation(0)
                                            : nullptr;
        if (station != nullptr && station->fAnyReadyToShoot())
        {
            // Continuous fire clears goals before it is pushed, whereas a single shot is pushed
            // without clearing. The shot gets a new goal each time because mFired lets one goal
            // fire only once.
            if (station->fIsContinuousFire())
            {
                fClearAndPushGoal(1, Ekr::AI::tGoalRef(new tInfantryContinuousFireGoal()));
            }
            else
            {
                fPushGoal(Ekr::AI::tGoalRef(new tInfantryOneShotFireGoal()));
            }
        }
        // The event counts as handled even when nothing was ready to shoot, so it does not travel
        // on to the base class.
        return true;
    }
    return tEkrAIGoal::fHandleLogicEvent(event);
}

void tInfantryReloadGoal::fSetTimedReload(bool on) const
{
    const tWeaponStation* const station = mCharacter != nullptr && mCharacter->fWeaponStationCount() != 0
                                              ? mCharacter->fWeaponStationPtr(0)
                                              : nullptr;
    if (const tWeaponBank* bank = station != nullptr ? station->fBankPtr(0) : nullptr)
    {
        // Every weapon of bank 0 is switched, on at activation and off again at suspension, so
        // both calls must stay paired or the weapons keep the timed setting.
        for (Ekr::u32 i = 0; i < bank->fWeaponCount(); ++i)
        {
            bank->fWeapon(i).fSetTimedReload(on);
        }
    }
}

void tInfantryReloadGoal::fOnActivate()
{
    fFindCharacter();
    fSetTimedReload(true);
    tEkrAIGoal::fOnActivate();
}

void tInfantryReloadGoal::fOnSuspend()
{
    // The weapons are refilled when the goal ends, not when it begins, and this happens however it
    // ends. The timed setting is cleared only after the reload has been made.
    if (tWeaponBank* bank = fCurrentBank())
    {
        bank->fReload();
    }
    fSetTimedReload(false);
    tEkrAIGoal::fOnSuspend();
}

bool tInfantryThrowGrenadeGoal::fHandleLogicEvent(const Ekr::tLogicEvent& event)
{
    const Ekr::tKeyFrameEventContext* context = event.mId == tCharacter::GAME_EVENT_ANIMATION
                                                    ? event.fContextAs<Ekr::tKeyFrameEventContext>()
                                                    : nullptr;
    // Anything but the throw key frame of an animation goes to the base class, as does a throw by
    // a soldier without a station.
    if (context == nullptr || context->mValue.mType != cKeyFrameThrow || mCharacter == nullptr ||
        mCharacter->fWeaponStationCount() == 0)
    {
        return tEkrAIGoal::fHandleLogicEvent(event);
    }
    tWeaponStation* const station = mCharacter->fWeaponStation(0);
    tWeaponBank* const bank = station->fBankPtr(2);
    const tPlayer* const player = station->fPlayer();
    const Ekr::tUser* const user = player != nullptr ? player->fUserPtr() : nullptr;
    // A throw by a user of another machine is not fired here. A station without a player or user,
    // as with an AI soldier or a bot, does fire.
    if (bank == nullptr || (user != nullptr && !user->fIsLocal()))
    {
        return tEkrAIGoal::fHandleLogicEvent(event);
    }
    // The grenade bank is enabled just for this shot and disabled again right after. Ending the
    // fire at once keeps one key frame to one attempt.
    bank->fSetEnabled(true);
    bank->fTryFire();
    bank->fEndFire();
    bank->fSetEnabled(false);
    return true;
}

void tCharacterVehicleRidingGoal::fOnProcess(const Ekr::AI::tGoalRef& self, f32 dt)
{
    // mCharacter is set by the base activation, which looks the soldier up; without one only the
    // base step runs.
    if (mCharacter != nullptr)
    {
        mCharacter->fSeatInput();
    }
    tEkrAIGoal::fOnProcess(self, dt);
}

// Scripts find these classes by the bound names, so renaming one breaks the scripts that derive
// from it. Each is bound as derived directly from tEkrAIGoal; the shared C++ bases
// tUserCharacterGoal and tInfantryFireGoal are not bound here.
void tUserCharacterGoal::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    HSQUIRRELVM sq = vm.fVm();
    Ekr::tScriptTable& root = vm.fRootTable();
    root.fBind("InfantryContinuousFireGoal",
               Ekr::tScriptDerivedClass<tInfantryContinuousFireGoal, Ekr::AI::tEkrAIGoal>(sq));
    root.fBind("InfantryLockingFireGoal",
               Ekr::tScriptDerivedClass<tInfantryLockingFireGoal, Ekr::AI::tEkrAIGoal>(sq));
    root.fBind("InfantryOneShotFireGoal",
               Ekr::tScriptDerivedClass<tInfantryOneShotFireGoal, Ekr::AI::tEkrAIGoal>(sq));
    root.fBind("InfantryUnderUserControlGoal",
               Ekr::tScriptDerivedClass<tInfantryUnderUserControlGoal, Ekr::AI::tEkrAIGoal>(sq));
    root.fBind("InfantryUserIdleFireGoal",
               Ekr::tScriptDerivedClass<tInfantryUserIdleFireGoal, Ekr::AI::tEkrAIGoal>(sq));
    root.fBind("InfantryUnderAIControlGoal",
               Ekr::tScriptDerivedClass<tInfantryUnderAIControlGoal, Ekr::AI::tEkrAIGoal>(sq));
    root.fBind("CharacterVehicleRidingGoal",
               Ekr::tScriptDerivedClass<tCharacterVehicleRidingGoal, Ekr::AI::tEkrAIGoal>(sq));
    root.fBind("InfantryReloadGoal", Ekr::tScriptDerivedClass<tInfantryReloadGoal, Ekr::AI::tEkrAIGoal>(sq));
    root.fBind("InfantryThrowGrenadeGoal",
               Ekr::tScriptDerivedClass<tInfantryThrowGrenadeGoal, Ekr::AI::tEkrAIGoal>(sq));
}
} // namespace Gav
