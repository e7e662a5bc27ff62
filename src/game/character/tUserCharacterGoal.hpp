#pragma once

// The fire goals of a player-controllable soldier ("InfantryContinuousFireGoal",
// "InfantryLockingFireGoal", both derived from "EkrAIGoal") over their base, which finds the
// soldier as it activates. The goal's bank is the character's current bank of station 0. While
// the soldier's owning player is a local user who holds the station, the bank reads his
// trigger: a continuous bank fires while it is held and its goal ends when it is let go, a
// lock-on bank gathers locks and its goal ends when the volley is released; otherwise the bank
// fires by its AI. The other goals of the controlled soldier are not here yet.

#include "engine/scene/goals/tEkrAIGoal.hpp"
#include "game/level/units/tDerivedLogic.hpp"

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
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

class tInfantryLockingFireGoal : public tDerivedLogic<tInfantryLockingFireGoal, tInfantryFireGoal>
{
public:
    static const Ekr::AI::tGoalClassToken cClassToken;
    void fOnActivate() override;
    void fOnSuspend() override;
    void fOnProcess(const Ekr::AI::tGoalRef& self, Ekr::f32 dt) override;
};
} // namespace Gav
