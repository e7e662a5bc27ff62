#pragma once

// The goals of a player-controllable soldier (all derived from "EkrAIGoal") over their base,
// which finds the soldier as it activates. The goal's bank is the character's current bank of
// station 0.
// - "InfantryUnderUserControlGoal" hands the weapons to the player and reads his input each
//   frame; ending it ends his control. "InfantryUnderAIControlGoal" relaxes the soldier and
//   pushes reload and fire goals on the events its script sends.
// - "InfantryUserIdleFireGoal" turns the player's buttons into logic events: reload, fire (or a
//   dry-fire click on an empty bank), grenade, melee and weapon switch.
// - The fire goals: a continuous bank fires while the trigger is held (its goal ends when it is
//   let go), a lock-on bank gathers locks until the volley is released, a one-shot goal fires
//   every bank once when the weapon is raised (or as it ends, never twice).
// - "InfantryReloadGoal" reloads the current bank as it ends; "InfantryThrowGrenadeGoal"
//   throws from bank 2 on each throw frame (key-frame event 14).
// - "CharacterVehicleRidingGoal" reads the exit button while the soldier is seated.

#include "engine/scene/goals/tEkrAIGoal.hpp"
#include "game/level/units/tDerivedLogic.hpp"

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
class tGameController;
class tUserControllableCharacterLogic;
class tWeaponBank;

class tUserCharacterGoal : public tDerivedLogic<tUserCharacterGoal, Ekr::AI::tEkrAIGoal>
{
public:
    static const Ekr::AI::tGoalClassToken cClassToken;
    // The trigger's input set of a controlled soldier.
    static constexpr Ekr::u32 cInputSet = 0;

    void fOnActivate() override;
    tUserControllableCharacterLogic* fCharacter() const noexcept { return mCharacter; }
    // The character's current bank of station 0; null without one.
    tWeaponBank* fCurrentBank() const;

    static void fExportScriptInterface(Ekr::tScriptVm& vm);

protected:
    void fFindCharacter();
    // The event to the soldier's entity; false without one or when nobody handled it.
    bool fSendToOwner(Ekr::u32 eventId, Ekr::tEventContext* context = nullptr) const;
    // The player who controls the soldier is a local user.
    bool fControlledLocally() const;
    // The owning player is a local user who holds station 0.
    bool fLocalPlayerHoldsTheStation() const;

    tUserControllableCharacterLogic* mCharacter = nullptr;
};

// Marks the character firing while active.
class tInfantryFireGoal : public tDerivedLogic<tInfantryFireGoal, tUserCharacterGoal>
{
public:
    static const Ekr::AI::tGoalClassToken cClassToken;
    void fOnActivate() override;
    void fOnSuspend() override;
};

class tInfantryContinuousFireGoal : public tDerivedLogic<tInfantryContinuousFireGoal, tInfantryFireGoal>
{
public:
    static const Ekr::AI::tGoalClassToken cClassToken;
    // Fires while the aim is raised past this blend.
    static constexpr Ekr::f32 cAimBlendToFire = 0.75f;
    void fOnActivate() override;
    void fOnSuspend() override;
    void fOnProcess(const Ekr::AI::tGoalRef& self, Ekr::f32 dt) override;
};

class tInfantryOneShotFireGoal : public tDerivedLogic<tInfantryOneShotFireGoal, tInfantryFireGoal>
{
public:
    static const Ekr::AI::tGoalClassToken cClassToken;
    // Fires once the aim is raised past this blend.
    static constexpr Ekr::f32 cAimBlendToFire = 0.9f;
    void fOnSuspend() override;
    void fOnProcess(const Ekr::AI::tGoalRef& self, Ekr::f32 dt) override;
    bool fFired() const noexcept { return mFired != 0; }

private:
    void fFire();
    Ekr::u32 mFired = 0;
};

class tInfantryUnderUserControlGoal : public tDerivedLogic<tInfantryUnderUserControlGoal, tUserCharacterGoal>
{
public:
    static const Ekr::AI::tGoalClassToken cClassToken;
    void fOnActivate() override;
    void fOnSuspend() override;
    void fOnProcess(const Ekr::AI::tGoalRef& self, Ekr::f32 dt) override;

private:
    // The charge meter of the user's in-game menu follows a charging current weapon.
    void fUpdateChargeMeter() const;
};

class tInfantryUserIdleFireGoal : public tDerivedLogic<tInfantryUserIdleFireGoal, tUserCharacterGoal>
{
public:
    static const Ekr::AI::tGoalClassToken cClassToken;
    // The dry-fire click of an empty bank.
    static constexpr Ekr::u32 cDryFireEvent = 1450296098u;
    void fOnProcess(const Ekr::AI::tGoalRef& self, Ekr::f32 dt) override;

private:
    static void fReportCharge(tWeaponBank& bank, bool begin);
    bool fTriggerInput(tWeaponBank& bank, tGameController& controller);
    bool fChargeInput(tWeaponBank& bank, tGameController& controller);
    // The charge runs by the frame's time.
    Ekr::f32 mFrameTime = 0.0f;
};

class tInfantryUnderAIControlGoal : public tDerivedLogic<tInfantryUnderAIControlGoal, tUserCharacterGoal>
{
public:
    static const Ekr::AI::tGoalClassToken cClassToken;
    void fOnActivate() override;
    void fOnProcess(const Ekr::AI::tGoalRef& self, Ekr::f32 dt) override;
    bool fHandleLogicEvent(const Ekr::tLogicEvent& event) override;
};

class tInfantryReloadGoal : public tDerivedLogic<tInfantryReloadGoal, tUserCharacterGoal>
{
public:
    static const Ekr::AI::tGoalClassToken cClassToken;
    void fOnActivate() override;
    void fOnSuspend() override;

private:
    void fSetTimedReload(bool on) const;
};

class tInfantryThrowGrenadeGoal : public tDerivedLogic<tInfantryThrowGrenadeGoal, tUserCharacterGoal>
{
public:
    static const Ekr::AI::tGoalClassToken cClassToken;
    // The key-frame event of the throw.
    static constexpr Ekr::u32 cKeyFrameThrow = 14;
    bool fHandleLogicEvent(const Ekr::tLogicEvent& event) override;
};

// While seated: the enter and exit button.
class tCharacterVehicleRidingGoal : public tDerivedLogic<tCharacterVehicleRidingGoal, tUserCharacterGoal>
{
public:
    static const Ekr::AI::tGoalClassToken cClassToken;
    void fOnProcess(const Ekr::AI::tGoalRef& self, Ekr::f32 dt) override;
};

class tInfantryLockingFireGoal : public tDerivedLogic<tInfantryLockingFireGoal, tInfantryFireGoal>
{
public:
    static const Ekr::AI::tGoalClassToken cClassToken;
    void fOnActivate() override;
    void fOnSuspend() override;
    void fOnProcess(const Ekr::AI::tGoalRef& self, Ekr::f32 dt) override;
};
} // namespace Gav
