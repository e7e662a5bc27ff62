// The level's functions for the UI's movies, called on the current level through the
// application's "currentLevel": its fly-in service and wave lists, the HUD's timer, the kind of
// level, the active front-end display, the goal boxes' health by team, the versus round's
// figures, the victory particles and the barrage switch of tutorials.

#include "game/level/tLevelLogic.hpp"
#include "game/level/tWaveList.hpp"
#include "game/level/services/tLevelServices.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/ui/tFuiDataStore.hpp"

#include <cmath>

namespace Gav
{
using namespace Ekr;

namespace
{
// Builds the table of functions that the UI's movies can call on a level, and works out the versus
// damage figure behind one of them. The data store hands each callback an untyped instance
// pointer, which is cast back to the level without a check, so these functions must only be called
// with a tLevelLogic. Callbacks read their arguments through args.fNextInt, answer yes or no as 1
// or 0, and hand out wave lists, launched waves and the fly-in service as objects tagged with a
// class name. The front end's functions are added by a helper in two runs, between stretches of
// the level's own.
tLevelLogic& fLevel(void* instance)
{
    return *static_cast<tLevelLogic*>(instance);
}

// An object with the UI class of the type name; null for none.
tDataStoreObject fObject(void* instance, const char* typeName)
{
    return Ekr::tFuiDataStore::fInstance().fObject(instance, typeName);
}

// The list travels as a void pointer, so the class name paired with it here is what identifies its
// type to the store; the two must stay matched.
tDataStoreObject fWaveListDataObject(tWaveList* list)
{
    return fObject(list, tWaveList::cDataStoreName);
}

// The kind is a template argument, so each instantiation is a plain function whose address can be
// registered without captured state. Kind -1 accepts the current item whatever it is; another kind
// must equal the item's mKind. With an item of kind 1 current, the instantiation for 1 returns its
// object and the one for 2 an empty object.
template <s32 cKind>
tDataStoreObject fCurrentItemOfKind(void* level, tFuiFunctionArgs&)
{
    return fLevel(level).fCurrent3DUIItem(cKind);
}

// The front end's 3D menus, in two runs: the first after "GameTimer", the second after
// "IsSurvival".
void fExportFrontEndFunctions(tDataStoreClass& level, u32 run)
{
    using tFunction = tDataStoreFunction;
    // The index -1 asks for the active player slot's record. The written return type matters: with
    // a deduced one the lambda would return a copy, and calls such as fSwitchDisplay would change
    // that copy instead of the level's record.
    const auto fState = [](void* instance) -> tFrontEnd3DDisplay&
    { return fLevel(instance).fPlayerState(-1); };
    // Reads no argument and changes nothing. The movie functions bound to it can still be called
    // and get 0 back.
    const auto fZero = [](void*, tFuiFunctionArgs&) { return 0; };
    // Runs count from zero: run 1 is the second call, which adds the four functions below and
    // leaves, while run 0 falls through to the longer list.
    if (run == 1)
    {
        // SpawnPurchasedHero goes through the level and not straight to the record, because the
        // respawn needs to know whether the game mode is the front end, and the level holds that
        // mode.
        level
            .fAddFunction(
                {"ActivateBlindBoxReward",
                 tFunction::tVoidFunction([fState](void* instance, tFuiFunctionArgs& args)
                                          { fState(instance).fShowBlindBoxReward(args.fNextInt()); })})
            .fAddFunction({"ActivateHeroPurchase",
                           tFunction::tVoidFunction([](void* instance, tFuiFunctionArgs&)
                                                    { fLevel(instance).fActivateHeroPurchase(); })})
            .fAddFunction(
                {"SpawnPurchasedHero", tFunction::tVoidFunction([](void* instance, tFuiFunctionArgs&)
                                                                { fLevel(instance).fSpawnPurchasedHero(); })})
            .fAddFunction({"ShowCurrentDisplayCase",
                           tFunction::tVoidFunction([fState](void* instance, tFuiFunctionArgs& args)
                                                    { fState(instance).fSwitchDisplay(args.fNextInt()); })});
        return;
    }
    // Makes one callback for each menu state. The state is captured by value because the callback
    // lives on after fShow has returned. When called, it sets the state on the active record first
    // and then switches the display, and its result is 0 whatever happened.
    const auto fShow = [](s32 state)
    {
        return tFunction::tIntFunction([state](void* instance, tFuiFunctionArgs&)
                                       { return fLevel(instance).fShow3DFrontEnd(state); });
    };
    // GetCurrent3DUIIndex and fGetCurrentUIItemStuffIndex share one source and both give -1 when
    // there is no current display case, so a movie must test for that before using the index.
    level
        .fAddFunction(
            {"ToggleNext3DUIItem", tFunction::tIntFunction([fState](void* instance, tFuiFunctionArgs&)
                                                           { return fState(instance).fStepNext() ? 1 : 0; })})
        .fAddFunction({"TogglePrevious3DUIItem",
                       tFunction::tIntFunction([fState](void* instance, tFuiFunctionArgs&)
                                               { return fState(instance).fStepPrevious() ? 1 : 0; })})
        .fAddFunction(
            {"Current3DFrontEndState", tFunction::tIntFunction([fState](void* instance, tFuiFunctionArgs&)
                                                               { return fState(instance).fState(); })})
        .fAddFunction({"GetCurrent3DUIIndex",
                       tFunction::tIntFunction([](void* instance, tFuiFunctionArgs&)
                                               { return fLevel(instance).fCurrent3DUIIndex(); })})
        .fAddFunction({"SelectCurrent3DUIItem", tFunction::tIntFunction(fZero)})
        .fAddFunction({"Select3DUIItem", tFunction::tIntFunction(fZero)})
        .fAddFunction({"3DUILoading", tFunction::tIntFunction(
                                          [fState](void* instance, tFuiFunctionArgs&)
                                          {
                                              // There may be no current case; that counts as not
                                              // loading and gives 0.
                                              const tDisplayCase* current = fState(instance).fCurrentCase();
                                              return current != nullptr && current->fIsLoading() ? 1 : 0;
                                          })})
        .fAddFunction({"Show3DFrontEndStore", fShow(tFrontEnd3DDisplay::cStateStore)})
        .fAddFunction({"Show3DFrontEndHeroes", fShow(tFrontEnd3DDisplay::cStateHeroSelect)})
        .fAddFunction({"Show3DFrontEndCustomize", fShow(tFrontEnd3DDisplay::cStateHeroStuff)})
        .fAddFunction({"Hide3DFrontEnd", tFunction::tVoidFunction([fState](void* instance, tFuiFunctionArgs&)
                                                                  { fState(instance).fHideAll(); })})
        .fAddFunction(
            {"3DUIReadyForToggle", tFunction::tIntFunction(
                                       [fState](void* instance, tFuiFunctionArgs&)
                                       {
                                           // No current case gives 0 here too. 3DUILoading and
                                           // 3DUIReadyForToggle can therefore both be 0 at once,
                                           // and neither may be taken as the opposite of the
                                           // other.
                                           const tDisplayCase* current = fState(instance).fCurrentCase();
                                           return current != nullptr && current->fIsReadyForToggle() ? 1 : 0;
                                       })})
        .fAddFunction({"fGetCurrentUIItemDetails", tFunction::tObjectFunction(&fCurrentItemOfKind<-1>)})
        .fAddFunction({"fGetCurrentUIItemDetailsTurret", tFunction::tObjectFunction(&fCurrentItemOfKind<2>)})
        .fAddFunction({"fGetCurrentUIItemDetailsVehicle", tFunction::tObjectFunction(&fCurrentItemOfKind<1>)})
        .fAddFunction({"fGetCurrentUIItemDetailsHero", tFunction::tObjectFunction(&fCurrentItemOfKind<0>)})
        .fAddFunction({"fGetCurrentUIItemDetailsWave", tFunction::tObjectFunction(&fCurrentItemOfKind<3>)})
        .fAddFunction({"fGetCurrentBlindBoxItemDetails", tFunction::tObjectFunction(&fCurrentItemOfKind<4>)})
        .fAddFunction({"fGetCurrentHeroStoreItemDetails", tFunction::tObjectFunction(&fCurrentItemOfKind<5>)})
        .fAddFunction({"fSet3DUIFrontEndStuffVisible", tFunction::tIntFunction(fZero)})
        .fAddFunction({"fGetCurrentUIItemStuffIndex",
                       tFunction::tIntFunction([](void* instance, tFuiFunctionArgs&)
                                               { return fLevel(instance).fCurrent3DUIIndex(); })})
        .fAddFunction({"PurchaseSelectedItem",
                       tFunction::tIntFunction([fState](void* instance, tFuiFunctionArgs&)
                                               { return fState(instance).fPurchaseCurrentItem(); })});
}
} // namespace

// Registers the level's class under one name in several stretches. This relies on fRegisterClass
// giving back the class already begun when it is called again with the same name, so that each
// stretch adds to the functions before it.
void tLevelLogic::fExportFlashInterface()
{
    using tFunction = tDataStoreFunction;
    tFuiDataStore& store = tFuiDataStore::fInstance();
    // The fly-in service's class gets no functions here; its name is the tag on the object that
    // FlyInService returns.
    store.fRegisterClass(cFlyInServiceDataStoreName);
    using tLaunchedWave = tLevelPresentation::tLaunchedWave;
    store.fRegisterClass(cDataStoreName)
        .fAddFunction({"FlyInService", tFunction::tObjectFunction(
                                           [](void* level, tFuiFunctionArgs&) {
                                               // The object points at the member inside the level's
                                               // presentation, not at a copy, so it is good only
                                               // for as long as that presentation lives.
                                               return fObject(&fLevel(level).fPresentation().mFlyInService,
                                                              cFlyInServiceDataStoreName);
                                           })})
        .fAddFunction(
            {"GetWaveList", tFunction::tObjectFunction(
                                [](void* level, tFuiFunctionArgs& args)
                                { return fWaveListDataObject(fLevel(level).fWaveList(args.fNextInt())); })})
        .fAddFunction({"GetToyBoxIconForTeam", tFunction::tTextFunction(
                                                   [](void*, tFuiFunctionArgs& args)
                                                   {
                                                       // The level instance is not used: the icon depends
                                                       // only on the team, and the host services supply it.
                                                       const s32 team = args.fNextInt();
                                                       tLevelServices& host = tLevelServices::fGet();
                                                       // Kept in a local until the text is made, so that
                                                       // the pointer from fCStr is read while the path
                                                       // still exists.
                                                       const tFilePathPtr icon =
                                                           host.fToyBoxIconForTeam(team);
                                                       return tLocalizedString::fFromCString(icon.fCStr());
                                                   })})
        .fAddFunction({"GetEnemyUnit", tFunction::tObjectFunction(
                                           [](void* level, tFuiFunctionArgs& args)
                                           {
                                               // When there is no wave for the index, the movie
                                               // gets an empty object instead of one tagged with
                                               // the wave's class around a null pointer.
                                               auto* wave = fLevel(level).fLaunchedWaveUI(args.fNextInt());
                                               return wave != nullptr
                                                          ? fObject(wave, tLaunchedWave::cDataStoreName)
                                                          : tDataStoreObject();
                                           })})
        .fAddFunction({"GameTimer", tFunction::tFloatFunction([](void* level, tFuiFunctionArgs&)
                                                              { return fLevel(level).fGameTimer(); })})
        .fAddFunction({"MatchTime", tFunction::tFloatFunction([](void* level, tFuiFunctionArgs&)
                                                              { return fLevel(level).fMatchTime(); })});
    // The helper returns nothing and so cannot sit inside the chain. The chain stops after
    // MatchTime, the helper adds its functions, and a new chain takes up the same class.
    fExportFrontEndFunctions(store.fRegisterClass(cDataStoreName), 0);
    store.fRegisterClass(cDataStoreName)
        .fAddFunction({"ActivateTiltShiftCam", tFunction::tIntFunction(
                                                   [](void* level, tFuiFunctionArgs&)
                                                   {
                                                       // Both camera functions answer 0 in every case, so
                                                       // the result tells the movie nothing about the
                                                       // camera.
                                                       fLevel(level).fActivateTiltShiftCamera(true);
                                                       return 0;
                                                   })})
        .fAddFunction({"DeactivateTiltShiftCam", tFunction::tIntFunction(
                                                     [](void* level, tFuiFunctionArgs&)
                                                     {
                                                         fLevel(level).fActivateTiltShiftCamera(false);
                                                         return 0;
                                                     })})
        .fAddFunction({"IsWar", tFunction::tIntFunction([](void* level, tFuiFunctionArgs&)
                                                        { return fLevel(level).fIsWar() ? 1 : 0; })})
        .fAddFunction({"IsSurvival",
                       tFunction::tIntFunction([](void* level, tFuiFunctionArgs&)
                                               { return fLevel(level).fGameMode().fIsSurvival() ? 1 : 0; })});
    // The second run adds the reward and hero purchase functions, again as a statement of its own
    // between two chains.
    fExportFrontEndFunctions(store.fRegisterClass(cDataStoreName), 1);
    // VersusOffensiveTeam passes the attacking side on unchanged, even when it is neither 0 nor 1;
    // VersusToyboxDamage reads 0 in that case. VersusRoundNumber counts from one: with no round
    // played yet it gives 0 + 1 = 1, and during the third round, with two played, 3.
    store.fRegisterClass(cDataStoreName)
        .fAddFunction({"SetActive3DUI", tFunction::tIntFunction(
                                            [](void* level, tFuiFunctionArgs& args)
                                            {
                                                // The 0 returned is not the display now active; a
                                                // movie reads that back through Active3DUI.
                                                fLevel(level).fSetActive3DUI(args.fNextInt());
                                                return 0;
                                            })})
        .fAddFunction({"Active3DUI", tFunction::tIntFunction([](void* level, tFuiFunctionArgs&)
                                                             { return fLevel(level).fActive3DUI(); })})
        .fAddFunction(
            {"GetToyBoxHealthPercent",
             tFunction::tFloatFunction([](void* level, tFuiFunctionArgs& args)
                                       { return fLevel(level).fToyBoxHealthPercent(args.fNextInt()); })})
        .fAddFunction({"GetToyBoxHitPoints", tFunction::tIntFunction(
                                                 [](void* level, tFuiFunctionArgs& args) {
                                                     // The movie gets whole hit points with the fraction
                                                     // dropped: 99.7 reads as 99, and 0.4 already reads
                                                     // as 0 although the box still has some left. Use
                                                     // GetToyBoxHealthPercent where the fraction matters.
                                                     return Ekr::fTruncateSaturated<Ekr::s32>(
                                                         fLevel(level).fToyBoxHitPoints(args.fNextInt()));
                                                 })})
        .fAddFunction(
            {"GetMaxToyBoxHitPoints", tFunction::tIntFunction(
                                          [](void* level, tFuiFunctionArgs& args) {
                                              // Converted in the same way as the current hit
                                              // points, so a full box shows two equal numbers:
                                              // 1500.5 of 1500.5 reads as 1500 of 1500.
                                              return Ekr::fTruncateSaturated<Ekr::s32>(
                                                  fLevel(level).fMaxToyBoxHitPoints(args.fNextInt()));
                                          })})
        .fAddFunction({"GetLastDisplayWaveList",
                       tFunction::tObjectFunction(
                           [](void* level, tFuiFunctionArgs&)
                           { return fWaveListDataObject(fLevel(level).fLastDisplayWaveList()); })})
        .fAddFunction(
            {"VersusOffensiveTeam",
             tFunction::tIntFunction([](void* level, tFuiFunctionArgs&)
                                     { return fLevel(level).fPresentation().mRound.mAttackingSide; })})
        .fAddFunction(
            {"VersusCountdownTimeS",
             tFunction::tFloatFunction([](void* level, tFuiFunctionArgs&)
                                       { return fLevel(level).fPresentation().mRound.mPhaseTimer; })})
        .fAddFunction(
            {"IsOverTime", tFunction::tIntFunction([](void* level, tFuiFunctionArgs&)
                                                   { return fLevel(level).fIsOverTime() ? 1 : 0; })})
        .fAddFunction({"IsNonOverTimeGame",
                       tFunction::tIntFunction([](void* level, tFuiFunctionArgs&)
                                               { return fLevel(level).fIsNonOverTimeGame() ? 1 : 0; })})
        .fAddFunction({"SetVictoryParticlesVisible",
                       tFunction::tVoidFunction(
                           [](void* level, tFuiFunctionArgs& args)
                           {
                               // Any argument other than 0 becomes 1, so 5 and -1 both mean
                               // visible. It is read once into a local because two places need it
                               // and another fNextInt would ask for the next argument.
                               const Ekr::u32 visible = args.fNextInt() != 0 ? 1 : 0;
                               // The presentation's flag and the host's fireworks are set from the
                               // same value; change them together, or the recorded state and what
                               // is on screen drift apart.
                               fLevel(level).fPresentation().mVictoryParticlesVisible = visible;
                               tLevelServices::fGet().fSetVictoryFireworks(visible);
                           })})
        .fAddFunction(
            {"VersusRoundNumber",
             tFunction::tIntFunction([](void* level, tFuiFunctionArgs&)
                                     { return fLevel(level).fPresentation().mRound.mRoundsPlayed + 1; })})
        .fAddFunction({"VersusUnitsSpawned",
                       tFunction::tIntFunction([](void* level, tFuiFunctionArgs&)
                                               { return fLevel(level).fPresentation().mUnitsSpawned; })})
        .fAddFunction({"VersusUnitsKilled",
                       tFunction::tIntFunction([](void* level, tFuiFunctionArgs&)
                                               { return fLevel(level).fPresentation().mUnitsKilled; })})
        .fAddFunction({"VersusToyboxDamage",
                       tFunction::tFloatFunction([](void* level, tFuiFunctionArgs&)
                                                 { return fLevel(level).fVersusToyBoxDamage(); })})
        .fAddFunction({"VersusRoundBonusMoney",
                       tFunction::tIntFunction([](void* level, tFuiFunctionArgs&)
                                               { return fLevel(level).fPresentation().mRoundBonusMoney; })})
        .fAddFunction(
            {"DisableBarrage", tFunction::tIntFunction([](void* level, tFuiFunctionArgs&)
                                                       { return fLevel(level).mTutDisableBarrage; })});
}

// Gives the hit points that the defending side's toy box has lost since the round began. With side
// 0 attacking, a stored start of 1000 and 650 left on side 1, the result is 1000 - 650 = 350. It
// is negative if the box has more than at the start. The stored start is a single figure, not one
// for each side, so it must have been taken from the side now defending.
f32 tLevelLogic::fVersusToyBoxDamage() const
{
    const s32 offense = mPresentation->mRound.mAttackingSide;
    // Only sides 0 and 1 have an opponent that 1 - offense can name; a side of -1 would ask for
    // the box of team 2.
    if (offense != 0 && offense != 1)
    {
        return 0.0f;
    }
    // The subtraction swaps the sides: attacker 0 gives defender 1, and attacker 1 gives defender
    // 0.
    return mPresentation->mToyBoxHitPointsAtRoundStart - fToyBoxHitPoints(1 - offense);
}
} // namespace Gav
