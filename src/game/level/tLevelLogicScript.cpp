// The script face of the level logic: the class "LevelLogic" with the level's variables, its
// registration calls and its tutorial switches, and the class "TutorialEvent".

#include "game/level/tLevelLogic.hpp"
#include "game/level/tTutorialEvent.hpp"
#include "game/level/services/tLevelServices.hpp"

#include "engine/scene/world/EntityScriptExports.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tPathEntity.hpp"
#include "engine/script/ScriptStack.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptTable.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav
{
using namespace Ekr;

namespace
{
using tLevel = tLevelLogic;

// A switch of the turret menus: setting it marks the menus changed for two frames.
template <s32 tLevel::*tSwitch>
s32 fGetTurretSwitch(tLevel* level)
{
    // The member pointer is a template argument, so each instantiation is a plain function taking
    // just the level, the form the property binding takes as a getter.
    return level->*tSwitch;
}
// Setter half of the pair. TutDisableSell, TutDisableRepair, TutDisableUpgrade and TutDisableUse
// are bound through it, while the other Tut variables are bound with fVar and written straight
// into their members. Rebinding one of these four with fVar would still store the value but would
// no longer mark the menus changed.
template <s32 tLevel::*tSwitch>
void fSetTurretSwitch(tLevel* level, s32 value)
{
    level->*tSwitch = value;
    // The mark is set even when the value written equals the old one. It is assigned, not added,
    // so a script that sets Sell, Repair and Use in a row leaves 2 here, not 6.
    level->mTurretMenuChanged = 2;
}

// Scripts pass only the waypoint; the kind is fixed at compile time by the script name they call.
// RegisterFlightPathStart, for example, is the instance for cFlightPathStart. A further kind of
// path needs only another fFunc line with its own enumerator. The result of fRegisterPathStart
// goes back to the script unchanged.
template <tLevel::tPathKind tKind>
bool fRegisterPath(tLevel* level, tEntity* waypoint)
{
    return level->fRegisterPathStart(waypoint, tKind);
}

// The size is part of the script name and not an argument: RegisterBuildSiteSmall is bound with 0
// and RegisterBuildSiteLarge with 1, so a script cannot pass another size.
template <s32 tSize>
bool fScriptRegisterBuildSite(tLevel* level, tEntity* entity)
{
    return level->fRegisterBuildSite(entity, tSize);
}

// The index goes to the level as it comes from the script, with no range check here. The entity
// found is handed out as the script object that fEntityScriptObject makes for it, as in the other
// wrappers below that return an entity.
tScriptObject fScriptCameraPoint(tLevel* level, s32 index)
{
    return fEntityScriptObject(level->fCameraPoint(index));
}

// The build-site logic of the platform of that name, null when none.
tScriptObject fScriptBuildSiteNamed(tLevel* level, const tStringPtr& name)
{
    tEntity* platform = level->fPlatformNamed(name);
    // The script gets the object of the platform's logic, not of the platform entity. The test has
    // to come first because fLogic is called on the platform; an unknown name gives an empty
    // tScriptObject instead.
    return platform != nullptr ? fLogicScriptObject(platform->fLogic()) : tScriptObject();
}

tScriptObject fScriptNamedObject(tLevel* level, const tStringPtr& name)
{
    return fEntityScriptObject(level->fNamedObject(name));
}

tScriptObject fScriptNamedPathPoint(tLevel* level, const tStringPtr& name)
{
    return fEntityScriptObject(level->fNamedPathPoint(name));
}

// Takes the entity to respawn and returns the entity that fRespawnEntity hands back. A script
// should go on with the returned object rather than assume it is the one it passed in.
tScriptObject fScriptRespawnEntity(tLevel* level, tEntity* entity)
{
    return fEntityScriptObject(level->fRespawnEntity(entity));
}

// Needs a wrapper, unlike RegisterTriggerVolume and the other registrations bound straight to
// their members, because its result is an entity that must become a script object.
tScriptObject fScriptRegisterLevelBoundsVolume(tLevel* level, tEntity* entity)
{
    return fEntityScriptObject(level->fRegisterLevelBoundsVolume(entity));
}

// The level keeps whatever object the script passes, with no check of its type or of emptiness,
// and GetRootMenu returns that same member. The last call wins.
void fScriptSetRootMenu(tLevel* level, const tScriptObject& menu)
{
    level->mRootMenu = menu;
}

tScriptObject fScriptGetRootMenu(tLevel* level)
{
    return level->mRootMenu;
}

tGoalDrivenLogic* fScriptGoalDriven(tLevel* level)
{
    // The binding is given the bare pointer taken out of mGoalDriven, not the holder itself, so
    // this function's return type stays a plain tGoalDrivenLogic pointer.
    return level->mGoalDriven.fGetRawPtr();
}

s32 fScriptMapType(tLevel* level)
{
    return level->fMapType();
}

// Bound as a property with a getter and no setter. Scripts raise the mark only indirectly, by
// writing one of the four turret switches.
bool fScriptTurretMenuChanged(tLevel* level)
{
    return level->fTurretMenuChanged();
}

// Active3DUI is readable as a property but has no setter there; scripts change it by calling
// SetActive3DUI, which ends up here.
void fScriptSetActive3DUI(tLevel* level, s32 index)
{
    level->fSetActive3DUI(index);
}

s32 fScriptActive3DUI(tLevel* level)
{
    return level->fActive3DUI();
}

// A counted instance of the list, null for none.
tScriptObject fWaveListObject(tWaveList* list)
{
    HSQUIRRELVM vm = fCurrentScriptVm();
    // Both conditions are tested before the instance is made: a null list means the level had
    // nothing to give, and a null VM means there is nowhere to create the object. In either case
    // the script receives an empty object, so it should test the result before using it.
    return list != nullptr && vm != nullptr ? fMakeCountedScriptInstance(vm, list) : tScriptObject();
}
// One wrapper for AddWaveList, AddAllyWaveList and AddEnemyWaveList: the three level methods share
// a signature and differ only in the member function pointer given as template argument. The new
// list is passed through fWaveListObject, so these calls and WaveList return the same kind of
// object.
template <tWaveList* (tLevel::*cAdd)(const tStringPtr&)>
tScriptObject fScriptAddWaveList(tLevel* level, const tStringPtr& name)
{
    return fWaveListObject((level->*cAdd)(name));
}
tScriptObject fScriptWaveList(tLevel* level, s32 index)
{
    return fWaveListObject(level->fWaveList(index));
}

void fDestroyTurretsByTeamIndex(tLevel* level, s32 team)
{
    level->fDestroyTurretsByTeam(team);
}

// The level clock (tLevelLogic::fLevelTime): on a networked client, the owner's.
f32 fScriptLevelTime(tLevel* level)
{
    return level->fLevelTime();
}

s32 fScriptLevelNumber(tLevel* level)
{
    return level->fLevelNumber();
}

s32 fScriptDlcNumber(tLevel* level)
{
    return level->fDlcNumber();
}

// Turns the bool into 1 or 0, so the script receives an integer; in a Squirrel condition 0 counts
// as false and 1 as true.
s32 fScriptIsFlyInSkippable(tLevel* level)
{
    return level->fIsFlyInSkippable() ? 1 : 0;
}

// Names the level's scripts may call that change nothing here.
void fScriptSetPlayerMoney(tLevel*, s32) {}
void fScriptAddOffensiveWave(tLevel*, const tScriptObject&) {}
// Calling a name that does not exist raises an error in Squirrel. Keeping these three bound to
// empty bodies lets a script that calls them carry on with its next statement.
void fScriptOnHeroDestroyed(tLevel*) {}

void fScriptFocusTarget(tLevel*, tEntity* entity, const tStringPtr& item)
{
    // The service takes the entity by reference, so a null from the script has to be stopped here;
    // the call then does nothing.
    if (entity != nullptr)
    {
        tLevelServices::fGet().fFocusTarget(*entity, item);
    }
}

// The goals' script names take players and users; the level counts players by their index in
// the application's list (-1: none).
s32 fIndexOfUser(const tUser* user)
{
    // The service takes a reference, so a null user is answered here with -1 and never reaches it.
    // The goal queries below pass that -1 on to the level.
    return user != nullptr ? tLevelServices::fGet().fPlayerIndexOfUser(*user) : -1;
}

s32 fScriptRationTicketHasProgress(tLevel* level, s32 goal, tUser* user)
{
    return level->fRationTicketHasProgress(goal, fIndexOfUser(user));
}

// The goal comes first and the user second, as in RationTicketHasProgress. RationTicketInfo has
// them the other way round, so the argument order cannot be carried over from one to the other.
tScriptObject fScriptRationTicketStatus(tLevel* level, s32 goal, tUser* user)
{
    return level->fRationTicketStatus(goal, fIndexOfUser(user));
}

// The user is accepted because the script's call passes it, but it is unnamed and unused: the info
// depends on the goal alone, and any user gives the same answer.
tScriptObject fScriptRationTicketInfo(tLevel* level, tUser*, s32 goal)
{
    return level->fRationTicketInfo(goal);
}

void fScriptIncRankProgress(tLevel* level, tPlayer* player, s32 amount)
{
    const s32 index = player != nullptr ? tLevelServices::fGet().fPlayerIndexOf(*player) : -1;
    // The index must be tested while it is still signed. Cast to u32, -1 would become 4294967295
    // and be handed on as a player number. A null player, or one the service has no index for,
    // therefore earns nothing.
    if (index >= 0)
    {
        level->fIncRankProgress(static_cast<u32>(index), amount);
    }
}

tScriptObject fScriptRationTicketUI(tLevel* level)
{
    // Without a goal HUD the property reads as an empty object, so a script can ask for it at any
    // time but must check what it got.
    return level->mGoalHud ? level->mGoalHud->fScriptObject() : tScriptObject();
}

// SetMatchWon([level time]): a level whose own rules are met (its last wave out and no enemy
// left, say) ends its match with the players victorious. The level time is the level clock at
// which the script found them met (its clock's tick), which dates the end; without it the end
// is dated at the frame's end.
SQInteger fScriptSetMatchWon(HSQUIRRELVM vm)
{
    // This is a raw Squirrel function, so it reads its own stack: slot 1 holds the instance it was
    // called on and the first argument is in slot 2.
    tLevel* level = fScriptInstancePointer<tLevel>(vm, 1);
    if (level == nullptr)
    {
        // sq_throwerror returns the error code that makes the script's call fail, so its result
        // must be returned directly.
        return sq_throwerror(vm, "'this' pointer is NULL!");
    }
    SQFloat levelTime = 0.0f;
    // The count includes the instance, so SetMatchWon() has a top of 1 and takes the else branch.
    // SetMatchWon(125) has a top of 2, and sq_getfloat turns the integer into 125.0. An argument
    // that is not a number makes sq_getfloat fail, and the match then ends as if no time had been
    // given. The count is tested first so that slot 2 is read only when it exists.
    if (sq_gettop(vm) >= 2 && sq_getfloat(vm, 2, &levelTime) >= 0)
    {
        // The cast is there because SQFloat may be a double, depending on how Squirrel is built.
        // The first two arguments must stay equal to those of fEndMatch below, so that both
        // branches end the match with the same outcome and differ only in its date.
        level->fEndMatchAt(false, 0, static_cast<f32>(levelTime));
    }
    else
    {
        level->fEndMatch(false, 0);
    }
    // Zero tells Squirrel that no value is returned, so nothing is left on the stack for the
    // script.
    return 0;
}
} // namespace

// Registers all the script names of the level with one VM: first TutorialEvent, then the flash
// interface, then LevelLogic, and last the progression constants.
void tLevelLogic::fExportScriptInterface(tScriptVm& vm)
{
    tTutorialEvent::fExportScriptInterface(vm);
    fExportFlashInterface();
    // The quoted names are the contract with the level scripts and must match them letter for
    // letter; the C++ names may differ, as with OnHeroPurchaseAnimationFinished and
    // fShowHeroRewardsScreen. fVar exposes a member directly and runs no level code on a write,
    // fProp goes through functions, and fSquirrelFunc leaves the arguments to the function, which
    // SetMatchWon needs for its optional time. Some names share a target: SetCameraBox and
    // RegisterCameraBox call the same method, and RegisterTrenchStart and
    // RegisterCaptainTrenchStart register the same kind of path.
    vm.fRootTable().fBind(
        "LevelLogic", tScriptDerivedClass<tLevel, tLogic, tScriptCountedAlloc<tLevel>>(vm.fVm())
                          .fProp("GoalDriven", &fScriptGoalDriven)
                          .fFunc("SetRootMenu", &fScriptSetRootMenu)
                          .fFunc("GetRootMenu", &fScriptGetRootMenu)
                          .fFunc("RegisterCameraPoint", &tLevel::fRegisterCameraPoint)
                          .fFunc("CameraPointCount", &tLevel::fCameraPointCount)
                          .fFunc("GetCameraPoint", &fScriptCameraPoint)
                          .fFunc("IsFlyInSkippable", &fScriptIsFlyInSkippable)
                          .fFunc("SetCameraBox", &tLevel::fRegisterCameraBox)
                          .fFunc("RegisterCameraBox", &tLevel::fRegisterCameraBox)
                          .fFunc("RegisterTiltShiftCameraBox", &tLevel::fRegisterTiltShiftCameraBox)
                          .fFunc("RegisterBombDropperBox", &tLevel::fRegisterBombDropperBox)
                          .fFunc("RegisterCameraBlocker", &tLevel::fRegisterCameraBlocker)
                          .fFunc("RegisterCameraGround", &tLevel::fRegisterCameraGround)
                          .fFunc("RegisterBuildSiteSmall", &fScriptRegisterBuildSite<0>)
                          .fFunc("RegisterBuildSiteLarge", &fScriptRegisterBuildSite<1>)
                          .fFunc("BuildSiteNamed", &fScriptBuildSiteNamed)
                          .fFunc("RegisterPathStart", &fRegisterPath<tLevel::cPathStart>)
                          .fFunc("UnregisterPathStart", &tLevel::fUnregisterPathStart)
                          .fFunc("RegisterTrenchStart", &fRegisterPath<tLevel::cTrenchStart>)
                          .fFunc("RegisterCaptainTrenchStart", &fRegisterPath<tLevel::cTrenchStart>)
                          .fFunc("RegisterExitGenStart", &fRegisterPath<tLevel::cExitGenStart>)
                          .fFunc("RegisterContextPathStart", &fRegisterPath<tLevel::cContextPathStart>)
                          .fFunc("RegisterFlightPathStart", &fRegisterPath<tLevel::cFlightPathStart>)
                          .fFunc("RegisterNamedObject", &tLevel::fRegisterNamedObject)
                          .fFunc("RegisterAirSpace", &tLevel::fRegisterAirSpace)
                          .fFunc("RegisterObjectivePoint", &tLevel::fRegisterObjectivePoint)
                          .fFunc("RegisterVehicleLaunchPoint", &tLevel::fRegisterVehicleLaunchPoint)
                          .fFunc("NamedObject", &fScriptNamedObject)
                          .fFunc("NamedPathPoint", &fScriptNamedPathPoint)
                          .fFunc("RegisterGenerator", &tLevel::fRegisterGenerator)
                          .fFunc("RegisterBreakableUnitForSync", &tLevel::fRegisterBreakableUnitForSync)
                          .fFunc("RegisterGoalBox", &tLevel::fRegisterGoalBox)
                          .fFunc("RegisterHeroSpawner", &tLevel::fRegisterHeroSpawner)
                          .fFunc("SetTeamOrientation", &tLevel::fSetTeamOrientation)
                          .fFunc("PushStandardCameras", &tLevel::fPushStandardCameras)
                          .fFunc("AddWaveList", &fScriptAddWaveList<&tLevel::fAddWaveList>)
                          .fFunc("AddAllyWaveList", &fScriptAddWaveList<&tLevel::fAddAllyWaveList>)
                          .fFunc("AddEnemyWaveList", &fScriptAddWaveList<&tLevel::fAddEnemyWaveList>)
                          .fFunc("WaveList", &fScriptWaveList)
                          .fFunc("WaveListCount", &tLevel::fWaveListCount)
                          .fFunc("SetUIWaveList", &tLevel::fSetUIWaveList)
                          .fFunc("SetPlayerMoney", &fScriptSetPlayerMoney)
                          .fFunc("AddArtilleryBarragePt", &tLevel::fAddArtilleryBarragePoint)
                          .fFunc("AddArtilleryBarrageSpawnPt", &tLevel::fAddArtillerySpawnPoint)
                          .fFunc("AddBarrageDropPt", &tLevel::fAddBarrageDropPoint)
                          .fFunc("RegisterCameraPathStart", &fRegisterPath<tLevel::cCameraPathStart>)
                          .fFunc("SetCurrentLevelProgression", &tLevel::fSetCurrentLevelProgression)
                          .fVar("MatchEnded", &tLevel::mMatchEnded)
                          .fVar("GroundHeight", &tLevel::mGroundHeight)
                          .fFunc("AddOffensiveWave", &fScriptAddOffensiveWave)
                          .fFunc("LaunchOffensiveWave", &tLevel::fLaunchOffensiveWave)
                          .fFunc("PurchaseOffensiveWave", &tLevel::fPurchaseOffensiveWave)
                          .fFunc("RegisterToyBoxAlarm", &tLevel::fRegisterToyBoxAlarm)
                          .fFunc("SetMatchEnded", &tLevel::fSetMatchEnded)
                          .fSquirrelFunc("SetMatchWon", &fScriptSetMatchWon)
                          .fFunc("QuitNetGameEarly", &tLevel::fQuitNetGameEarly)
                          .fVar("DefeatedTeam", &tLevel::mDefeatedTeam)
                          .fFunc("RegisterPlayerSpawn", &tLevel::fRegisterPlayerSpawn)
                          .fProp("LevelNumber", &fScriptLevelNumber)
                          .fProp("DlcNumber", &fScriptDlcNumber)
                          .fProp("MapType", &fScriptMapType)
                          .fVar("ExtraMode", &tLevel::mExtraMode)
                          .fFunc("RespawnEntity", &fScriptRespawnEntity)
                          .fFunc("FocusTarget", &fScriptFocusTarget)
                          .fFunc("ShowWaveListUI", &tLevel::fShowWaveListUI)
                          .fVar("WavesEnabled", &tLevel::mWavesEnabled)
                          .fVar("NeutralAudioTimer", &tLevel::mNeutralAudioTime)
                          .fFunc("HandleTutorialEvent", &tLevel::fHandleTutorialEvent)
                          .fFunc("HandleTutorialEventObj", &tLevel::fHandleTutorialEventObj)
                          .fVar("TutUnitTimeMultiplier", &tLevel::mUnitTimeMultiplier)
                          .fVar("TutOnlyPlaceThisUnit", &tLevel::mTutOnlyPlaceThisUnit)
                          .fVar("TutDisablePlaceSmallUnits", &tLevel::mTutDisablePlaceSmallUnits)
                          .fVar("TutDisablePlaceLargeUnits", &tLevel::mTutDisablePlaceLargeUnits)
                          .fVar("TutDisableDepleteTurretHealth", &tLevel::mTutDisableDepleteTurretHealth)
                          .fProp("TutDisableSell", &fGetTurretSwitch<&tLevel::mTutDisableSell>,
                                 &fSetTurretSwitch<&tLevel::mTutDisableSell>)
                          .fProp("TutDisableRepair", &fGetTurretSwitch<&tLevel::mTutDisableRepair>,
                                 &fSetTurretSwitch<&tLevel::mTutDisableRepair>)
                          .fProp("TutDisableUpgrade", &fGetTurretSwitch<&tLevel::mTutDisableUpgrade>,
                                 &fSetTurretSwitch<&tLevel::mTutDisableUpgrade>)
                          .fProp("TutDisableUse", &fGetTurretSwitch<&tLevel::mTutDisableUse>,
                                 &fSetTurretSwitch<&tLevel::mTutDisableUse>)
                          .fProp("TurretMenuChanged", &fScriptTurretMenuChanged)
                          .fFunc("DestroyTurretsByTeamIndex", &fDestroyTurretsByTeamIndex)
                          .fVar("TutFreeUpgrades", &tLevel::mTutFreeUpgrades)
                          .fVar("TutHideKillHoverText", &tLevel::mTutHideKillHoverText)
                          .fVar("TutDisableBarrage", &tLevel::mTutDisableBarrage)
                          .fVar("TutDisableOvercharge", &tLevel::mTutDisableOvercharge)
                          .fVar("TutForceWeaponOvercharge", &tLevel::mTutForceWeaponOvercharge)
                          .fVar("TutDisableVehicleRespawn", &tLevel::mTutDisableVehicleRespawn)
                          .fVar("TutEnablePlatformLocking", &tLevel::mTutEnablePlatformLocking)
                          .fVar("TutDisableLaunchArrows", &tLevel::mTutDisableLaunchArrows)
                          .fVar("TutLockPlaceMenuUpUntilBuild", &tLevel::mTutLockPlaceMenuUpUntilBuild)
                          .fVar("TutLockSelectionMenuUpUntilUse", &tLevel::mTutLockSelectionMenuUpUntilUse)
                          .fVar("TutDisableRewind", &tLevel::mTutDisableRewind)
                          .fVar("TutAllowCoopTurrets", &tLevel::mTutAllowCoopTurrets)
                          .fVar("TutDisablePlaceMenu", &tLevel::mTutDisablePlaceMenu)
                          .fVar("TutDisableSelectionMenu", &tLevel::mTutDisableSelectionMenu)
                          .fVar("TutDisableVehicleInput", &tLevel::mTutDisableVehicleInput)
                          .fVar("TutSaveFirstWave", &tLevel::mTutSaveFirstWave)
                          .fVar("TutDisableRandomPickups", &tLevel::mTutDisableRandomPickups)
                          .fVar("TutContinuousCombo", &tLevel::mTutContinuousCombo)
                          .fVar("TutDisablePropMoney", &tLevel::mTutDisablePropMoney)
                          .fVar("DisableOverkills", &tLevel::mDisableOverkills)
                          .fVar("UseMinigameScoring", &tLevel::mUseMinigameScoring)
                          .fVar("TutDisableQuickSwitch", &tLevel::mTutDisableQuickSwitch)
                          .fVar("TutLightUpOnlyTutorialPlatforms", &tLevel::mTutLightUpOnlyTutorialPlatforms)
                          .fVar("TutAlwaysShowUnitControls", &tLevel::mTutAlwaysShowUnitControls)
                          .fVar("TutDisableBonusHoverText", &tLevel::mTutDisableBonusHoverText)
                          .fVar("TutDisableComboText", &tLevel::mTutDisableComboText)
                          .fVar("TutAllowSpeedBonus", &tLevel::mTutAllowSpeedBonus)
                          .fVar("TutDisableRTSRings", &tLevel::mTutDisableRTSRings)
                          .fVar("TutAllyLaunchArrows", &tLevel::mTutAllyLaunchArrows)
                          .fVar("MiniGameTime", &tLevel::mMiniGameTime)
                          .fVar("MiniGameCurrentScore", &tLevel::mMiniGameScore)
                          .fFunc("AwardRationTicket", &tLevel::fAwardRationTicket)
                          .fFunc("FailRationTicket", &tLevel::fFailRationTicket)
                          .fFunc("RationTicketProgress", &tLevel::fRationTicketProgress)
                          .fFunc("RationTicketHasProgress", &fScriptRationTicketHasProgress)
                          .fFunc("RationTicketActive", &tLevel::fRationTicketActive)
                          .fFunc("RationTicketStatus", &fScriptRationTicketStatus)
                          .fFunc("RationTicketInfo", &fScriptRationTicketInfo)
                          .fVar("PlatformPrice", &tLevel::mPlatformPrice)
                          .fVar("SurvivalLevelTime", &tLevel::mSurvivalTime)
                          .fVar("OffenseLevelTime", &tLevel::mOffenseTime)
                          .fStaticFunc("AllowDebugSkip", &tLevel::fAllowDebugSkip)
                          .fFunc("IncRankProgress", &fScriptIncRankProgress)
                          .fFunc("NukeGloablAudioState", &tLevel::fNukeAudioState)
                          .fProp("RationTicketUI", &fScriptRationTicketUI)
                          .fFunc("OnHeroDestroyed", &fScriptOnHeroDestroyed)
                          .fFunc("GetPointAtGround", &tLevel::fPointAtGround)
                          .fFunc("OnHeroPurchaseAnimationFinished", &tLevel::fShowHeroRewardsScreen)
                          .fFunc("RegisterTriggerVolume", &tLevel::fRegisterTriggerVolume)
                          .fFunc("RegisterLevelBoundsVolume", &fScriptRegisterLevelBoundsVolume)
                          .fFunc("RegisterBossSpawnPt", &tLevel::fRegisterBossSpawnPoint)
                          .fFunc("ShowBlindBoxRewards", &tLevel::fShowBlindBoxRewardsScreen)
                          .fProp("Active3DUI", &fScriptActive3DUI)
                          .fFunc("SetActive3DUI", &fScriptSetActive3DUI)
                          .fProp("LevelTime", &fScriptLevelTime));
    // Squirrel looks constants up while it compiles, so these must be set before any script that
    // uses the names is compiled. The value is then fixed in the compiled script: changing a
    // number here has no effect on a script until it is compiled again.
    vm.fConstTable()
        .fSetInt("LEVEL_PROGRESSION_INTRO", 0)
        .fSetInt("LEVEL_PROGRESSION_PLAYING", 1)
        .fSetInt("LEVEL_PROGRESSION_MINIGAME", 2)
        .fSetInt("LEVEL_PROGRESSION_BOSS", 3)
        .fSetInt("LEVEL_PROGRESSION_VICTORY", 4)
        .fSetInt("LEVEL_PROGRESSION_DEFEAT", 5);
}
} // namespace Gav
