#include "game/character/tUserCharacterGoal.hpp"

#include "game/character/tUserControllableCharacterLogic.hpp"
#include "game/player/tPlayer.hpp"
#include "game/weapon/bank/tWeaponStation.hpp"

#include "engine/scene/world/tEntity.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav
{
using Ekr::f32;

const Ekr::AI::tGoalClassToken tUserCharacterGoal::cClassToken{"tUserCharacterGoal"};
const Ekr::AI::tGoalClassToken tInfantryFireGoal::cClassToken{"tInfantryFireGoal"};
const Ekr::AI::tGoalClassToken tInfantryContinuousFireGoal::cClassToken{"tInfantryContinuousFireGoal"};
const Ekr::AI::tGoalClassToken tInfantryLockingFireGoal::cClassToken{"tInfantryLockingFireGoal"};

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

void tUserCharacterGoal::fOnActivate()
{
    fFindCharacter();
    tEkrAIGoal::fOnActivate();
}

tWeaponBank* tUserCharacterGoal::fCurrentBank() const
{
    const tWeaponStation* const station =
        mCharacter != nullptr && mCharacter->fWeaponStationCount() != 0 ? mCharacter->fWeaponStationPtr(0) : nullptr;
    return station != nullptr ? station->fBankPtr(mCharacter->fCurrentBank()) : nullptr;
}

bool tUserCharacterGoal::fLocalPlayerHoldsTheStation() const
{
    const tWeaponStation* const station =
        mCharacter != nullptr && mCharacter->fWeaponStationCount() != 0 ? mCharacter->fWeaponStationPtr(0) : nullptr;
    return station != nullptr && mCharacter->fOwnedByLocalUser() && station->fPlayer() != nullptr;
}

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
    if (tWeaponBank* const bank = fCurrentBank())
    {
        bank->fEndFire();
    }
}

void tInfantryContinuousFireGoal::fOnProcess(const Ekr::AI::tGoalRef& self, f32 dt)
{
    tEkrAIGoal::fOnProcess(self, dt);
    tWeaponBank* const bank = fCurrentBank();
    if (bank == nullptr || !bank->fAnyReadyToShoot() || bank->fNeedsReload())
    {
        fMarkAsComplete();
        return;
    }
    if (fLocalPlayerHoldsTheStation() && bank->fHandleInput(cInputSet, dt) == tWeaponBank::cInputEndFire)
    {
        fMarkAsComplete();
        return;
    }
    if (!bank->fAnyFiring() && mCharacter->fAimBlend() > cAimBlendToFire)
    {
        bank->fTryFire();
    }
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
    if (mCharacter->fOwnedByLocalUser())
    {
        if (fLocalPlayerHoldsTheStation() && bank->fHandleInput(cInputSet, dt) == tWeaponBank::cInputFire)
        {
            fMarkAsComplete();
        }
        return;
    }
    if (!bank->fAnyFiring())
    {
        bank->fTryFire();
    }
    if (!bank->fAnyHasTarget())
    {
        fMarkAsComplete();
    }
}

void tUserCharacterGoal::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    HSQUIRRELVM sq = vm.fVm();
    Ekr::tScriptTable& root = vm.fRootTable();
    root.fBind("InfantryContinuousFireGoal",
               Ekr::tScriptDerivedClass<tInfantryContinuousFireGoal, Ekr::AI::tEkrAIGoal>(sq));
    root.fBind("InfantryLockingFireGoal", Ekr::tScriptDerivedClass<tInfantryLockingFireGoal, Ekr::AI::tEkrAIGoal>(sq));
}
} // namespace Gav
