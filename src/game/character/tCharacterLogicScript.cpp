// The script class "CharacterLogic" and the infantry goal classes it brings.

#include "game/character/tCharacterLogic.hpp"

#include "game/world/tContextBoxLogic.hpp"
#include "game/character/tInfantryGoal.hpp"
#include "game/character/tUserCharacterGoal.hpp"
#include "game/character/tInfantryMeleeGoal.hpp"

#include "engine/script/ScriptStack.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav
{
namespace
{
using Ekr::u8;

// Publishes the soldier to scripts as "CharacterLogic", derived from tUnitLogic.
// fExportScriptInterface first has the goal classes and the context box register themselves, then
// builds the class from three kinds of entry: member functions bound directly, accessors stamped
// from the templates here for plain flags and floats, and small free functions that convert,
// compare or forward. A script call lands straight on the live soldier, so a property written by a
// script is what the movement and weapon code reads next.
template <u8 tCharacterLogic::*tMember>
bool fFlag(tCharacterLogic& character)
{
    return character.*tMember != 0;
}
// The member is a template argument, so each property gets a plain function of its own that can be
// bound by address, with nothing to capture.
template <u8 tCharacterLogic::*tMember>
void fSetFlag(tCharacterLogic& character, bool on)
{
    // Stores exactly 1 or 0, while the getter takes a nonzero byte as true.
    character.*tMember = on ? 1 : 0;
}
template <Ekr::f32 tCharacterLogic::*tMember>
Ekr::f32 fFloat(tCharacterLogic& character)
{
    return character.*tMember;
}
// Stores the script's number as given, without a range check.
template <Ekr::f32 tCharacterLogic::*tMember>
void fSetFloat(tCharacterLogic& character, Ekr::f32 value)
{
    character.*tMember = value;
}

// Null once the soldier was deleted.
Ekr::tScriptObject fScriptUnitPath(tCharacterLogic& character)
{
    tUnitPath* path = character.fUnitPath();
    // Wraps the path for the script machine that is running at the moment of the call. A script
    // has to check for the empty object before it uses the path.
    return path != nullptr ? Ekr::fMakeScriptInstance(Ekr::fCurrentScriptVm(), path) : Ekr::tScriptObject();
}
// Soldiers never walk a context's own path.
Ekr::tScriptObject fContextUnitPath(tCharacterLogic&)
{
    return Ekr::tScriptObject();
}
// Called by the script when the jump has ended; it clears the flag and moves nothing.
void fContextAnimJumpLanded(tCharacterLogic& character)
{
    character.mContextAnimJump = 0;
}
Ekr::s32 fSurfaceType(tCharacterLogic& character)
{
    return character.mSurfaceType;
}
bool fIsCaptain(tCharacterLogic& character)
{
    // The role is not stored: a soldier whose text key differs from its unit id counts as a
    // captain, one with equal values as an ordinary soldier.
    return character.fLocKey() != character.fUnitId();
}
bool fIsHero(tCharacterLogic& character)
{
    return character.fUnitType() == tCharacterLogic::cUnitTypeHero;
}
bool fScriptIsUserControllable(tCharacterLogic& character)
{
    return character.fIsUserControllable();
}
// Bound without a setter. Scripts end the ride through ClearParentRelativeUntilLand, which also
// enables physics and reparents the entity; resetting the flag alone would do neither.
bool fParentRelativeUntilLand(tCharacterLogic& character)
{
    return character.mParentRelativeUntilLand != 0;
}
// The animatable is told that the goals were set; a plain one does nothing with it.
void fPostGoalSet(tCharacterLogic&) {}
// Toggles between banks 0 and 1 and refreshes the enables itself, so a script need not call
// RefreshWeaponEnables after it.
void fScriptSwitchWeapons(tCharacterLogic& character)
{
    character.fSwitchWeapons();
}
void fScriptRefreshWeaponEnables(tCharacterLogic& character)
{
    character.fRefreshWeaponEnables();
}
void fScriptClearWeaponEnables(tCharacterLogic& character)
{
    character.fClearWeaponEnables();
}
Ekr::tStringPtr fSingleShotWeaponID(tCharacterLogic& character)
{
    return character.mSingleShotWeaponID;
}
// An empty id turns the single-shot test off: TestAndSetFireTarget then returns false before it
// searches.
void fSetSingleShotWeaponID(tCharacterLogic& character, const Ekr::tStringPtr& id)
{
    character.mSingleShotWeaponID = id;
}
Ekr::tScriptObject fScriptMasterGoal(tCharacterLogic& character)
{
    // Hands out the script side of the goal, the same kind of object that the setter accepts, so a
    // script can read a goal and set it again.
    return character.fMasterGoal().fScriptObject();
}
void fScriptSetMasterGoal(tCharacterLogic& character, const Ekr::tScriptObject& goal)
{
    // A script supplies just the goal object; the reference made around it gets the fixed value 1.
    character.fSetMasterGoal(Ekr::AI::tGoalRef(goal, 1.0f));
}
} // namespace

// Called with the machine whose root table is to receive the class.
void tCharacterLogic::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    tInfantryGoal::fExportScriptInterface(vm);
    tUserCharacterGoal::fExportScriptInterface(vm);
    tInfantryMeleeGoal::fExportScriptInterface(vm);
    tContextBoxLogic::fExportScriptInterface(vm);
    // The strings are what scripts look up, so changing one breaks the scripts that use it, and
    // the compiler won't notice. Entries with a getter alone, such as UnitPath and
    // SurfaceTypeEnum, offer scripts no way to write them.
    vm.fRootTable().fBind(
        "CharacterLogic",
        Ekr::tScriptDerivedClass<tCharacterLogic, tUnitLogic, Ekr::tScriptCountedAlloc<tCharacterLogic>>(
            vm.fVm())
            .fProp("UnitPath", &fScriptUnitPath)
            .fFunc("ContextUnitPath", &fContextUnitPath)
            .fFunc("IsWithinLevelBounds", &tCharacterLogic::fIsWithinLevelBounds)
            .fProp("ContextAnimActive", &fFlag<&tCharacterLogic::mContextAnimActive>,
                   &fSetFlag<&tCharacterLogic::mContextAnimActive>)
            .fFunc("ContextAnimJump", &tCharacterLogic::fContextAnimJump)
            .fFunc("ContextAnimJumpLanded", &fContextAnimJumpLanded)
            .fProp("SurfaceTypeEnum", &fSurfaceType)
            .fProp("ChuteOpen", &fFlag<&tCharacterLogic::mChuteOpen>, &fSetFlag<&tCharacterLogic::mChuteOpen>)
            .fProp("DieImmediately", &fFlag<&tCharacterLogic::mDieImmediately>,
                   &fSetFlag<&tCharacterLogic::mDieImmediately>)
            .fProp("Parachuting", &fFlag<&tCharacterLogic::mParachuting>,
                   &fSetFlag<&tCharacterLogic::mParachuting>)
            .fProp("HasPackage", &fFlag<&tCharacterLogic::mHasPackage>,
                   &fSetFlag<&tCharacterLogic::mHasPackage>)
            .fFunc("DeletePackage", &tCharacterLogic::fDeletePackage)
            .fFunc("TestAndSetFireTarget", &tCharacterLogic::fTestAndSetFireTarget)
            .fProp("SingleShotWeaponID", &fSingleShotWeaponID, &fSetSingleShotWeaponID)
            .fFunc("DisablePhysics", &tCharacterLogic::fDisablePhysics)
            .fFunc("IsCaptain", &fIsCaptain)
            .fFunc("IsHero", &fIsHero)
            .fFunc("IsUserControllable", &fScriptIsUserControllable)
            .fProp("IsDummyCharacter", &fFlag<&tCharacterLogic::mIsDummyCharacter>,
                   &fSetFlag<&tCharacterLogic::mIsDummyCharacter>)
            .fProp("UseSingleShotTarget", &fFlag<&tCharacterLogic::mUseSingleShotTarget>,
                   &fSetFlag<&tCharacterLogic::mUseSingleShotTarget>)
            .fProp("ParentRelativeUntilLand", &fParentRelativeUntilLand)
            .fFunc("ClearParentRelativeUntilLand", &tCharacterLogic::fClearParentRelativeUntilLand)
            .fFunc("PostGoalSet", &fPostGoalSet)
            .fProp("AITargeting", &fFlag<&tCharacterLogic::mAITargeting>,
                   &fSetFlag<&tCharacterLogic::mAITargeting>)
            .fFunc("SwitchWeapons", &fScriptSwitchWeapons)
            .fFunc("RefreshWeaponEnables", &fScriptRefreshWeaponEnables)
            .fFunc("ClearWeaponEnables", &fScriptClearWeaponEnables)
            .fFunc("ExitCoverCompleted", &tCharacterLogic::fExitCoverCompleted)
            .fFunc("StopFiring", &tCharacterLogic::fStopFiring)
            .fFunc("ApplyMovementSpeedToRunAnimation", &tCharacterLogic::fApplyMovementSpeedToRunAnimation)
            .fFunc("AddContextAnimFilter", &tCharacterLogic::fAddContextAnimFilter)
            .fProp("OneShotTestFrequency", &fFloat<&tCharacterLogic::mOneShotTestFrequency>,
                   &fSetFloat<&tCharacterLogic::mOneShotTestFrequency>)
            .fProp("OneShotTestProbability", &fFloat<&tCharacterLogic::mOneShotTestProbability>,
                   &fSetFloat<&tCharacterLogic::mOneShotTestProbability>)
            .fFunc("SetOneShotAnimating", &tCharacterLogic::fSetOneShotAnimating)
            .fProp("AnimOutRunAltAI", &tCharacterLogic::fAnimOutRunAltAI,
                   &tCharacterLogic::fSetAnimOutRunAltAI)
            .fProp("MasterGoal", &fScriptMasterGoal, &fScriptSetMasterGoal));
}
} // namespace Gav
