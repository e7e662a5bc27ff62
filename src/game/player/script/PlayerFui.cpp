#include "game/player/script/PlayerFui.hpp"

#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerOnline.hpp"
#include "game/player/tPlayerStore.hpp"
#include "game/uidata/tLevelProgress.hpp"

#include "engine/ui/tFuiDataStore.hpp"

namespace Gav::PlayerFui
{
namespace
{
using Ekr::tDataStoreFunction;
using Ekr::tDataStoreObject;
using Ekr::tFuiFunctionArgs;

tPlayer& fPlayer(void* instance)
{
    return *static_cast<tPlayer*>(instance);
}

tDataStoreFunction fInt(const char* name, Ekr::s32 (*function)(tPlayer&, tFuiFunctionArgs&))
{
    return {name, tDataStoreFunction::tIntFunction([function](void* player, tFuiFunctionArgs& args)
                                                   { return function(fPlayer(player), args); })};
}

tDataStoreFunction fConstant(const char* name, Ekr::s32 value)
{
    return {name, tDataStoreFunction::tIntFunction([value](void*, tFuiFunctionArgs&) { return value; })};
}

tDataStoreFunction fNothing(const char* name)
{
    return {name, tDataStoreFunction::tVoidFunction([](void*, tFuiFunctionArgs&) {})};
}

// The raw value of a session statistic.
tDataStoreFunction fStat(const char* name, const char* stat)
{
    return {name,
            tDataStoreFunction::tFloatFunction([id = Ekr::tStringPtr(stat)](void* player, tFuiFunctionArgs&)
                                               { return fPlayer(player).fStats().fStat(id); })};
}

// A medal of the current hero's stored result of the current level; 0 without one.
tDataStoreFunction fMedal(const char* name, Ekr::u32 category)
{
    return {name,
            tDataStoreFunction::tIntFunction(
                [category](void* player, tFuiFunctionArgs&)
                {
                    const tLevelScores* const stored = fPlayer(player).fStoredLevelScores(false);
                    return stored != nullptr
                               ? static_cast<Ekr::s32>(stored->fMedalProgress(tPlayer::cScoreSlot, category))
                               : 0;
                })};
}

// A token purchase of a hero's item: the hero's place, then one or two item arguments.
tDataStoreFunction fPurchase(const char* name, tPlayer::tHeroItem kind, Ekr::u32 arguments)
{
    return {name, tDataStoreFunction::tIntFunction(
                      [kind, arguments](void* player, tFuiFunctionArgs& args)
                      {
                          const Ekr::s32 hero = args.fNextInt();
                          const Ekr::s32 first = args.fNextInt();
                          const Ekr::s32 second = arguments > 1 ? args.fNextInt() : 0;
                          return fPlayer(player).fPurchaseHeroItem(kind, hero, first, second) ? 1 : 0;
                      })};
}

tDataStoreObject fObject(void* instance, const char* className)
{
    return Ekr::tFuiDataStore::fInstance().fObject(instance, className);
}

tDataStoreFunction fObjectOf(const char* name, tDataStoreObject (*function)(tPlayer&))
{
    return {name, tDataStoreFunction::tObjectFunction([function](void* player, tFuiFunctionArgs&)
                                                      { return function(fPlayer(player)); })};
}
} // namespace

void fAddMembers(Ekr::tDataStoreClass& player)
{
    player.fAddFunction(fInt("team", [](tPlayer& p, tFuiFunctionArgs&) { return p.fTeam(); }))
        .fAddFunction(fInt("playerId", [](tPlayer& p, tFuiFunctionArgs&) { return p.fPlayerId(); }))
        .fAddFunction({"name", tDataStoreFunction::tTextFunction(
                                   [](void* p, tFuiFunctionArgs&) {
                                       return Ekr::tLocalizedString::fFromCString(fPlayer(p).fName().fCStr());
                                   })})
        .fAddFunction(fConstant("readyForMatch", 1))
        .fAddFunction(fNothing("setReadyForMatch"))
        .fAddFunction(fConstant("buyBarrage", 0))
        .fAddFunction(fInt("buyVehicle",
                           [](tPlayer& p, tFuiFunctionArgs& args) { return p.fBuyVehicle(args.fNextInt()); }))
        .fAddFunction(fPurchase("purchasePerk", tPlayer::tHeroItem::cPerk, 2))
        .fAddFunction(fPurchase("purchaseEquipment", tPlayer::tHeroItem::cEquipment, 2))
        .fAddFunction(fPurchase("purchaseWave", tPlayer::tHeroItem::cWave, 1))
        .fAddFunction(fPurchase("purchaseVehicle", tPlayer::tHeroItem::cVehicle, 1))
        .fAddFunction(fPurchase("purchaseVehicleUpgrade", tPlayer::tHeroItem::cVehicleUpgrade, 2))
        .fAddFunction(fPurchase("purchaseTurret", tPlayer::tHeroItem::cTurret, 1))
        .fAddFunction(fPurchase("purchaseTurretUpgrade", tPlayer::tHeroItem::cTurretUpgrade, 2))
        .fAddFunction(fInt("buyEquip",
                           [](tPlayer& p, tFuiFunctionArgs& args)
                           {
                               const Ekr::s32 slot = args.fNextInt();
                               return p.fBuyEquip(slot, args.fNextInt());
                           }))
        .fAddFunction(fInt("requestLeaveClan",
                           [](tPlayer& p, tFuiFunctionArgs&) { return p.fRequestLeaveClan() ? 1 : 0; }))
        .fAddFunction(fInt("getOrviaRewardCost", [](tPlayer& p, tFuiFunctionArgs& args)
                           { return p.fOnline().fOrviaRewardCost(args.fNextString()); }))
        .fAddFunction(
            fInt("handleOrviaAction", [](tPlayer& p, tFuiFunctionArgs& args)
                 { return static_cast<Ekr::s32>(p.fOnline().fHandleOrviaAction(args.fNextStringPtr())); }))
        .fAddFunction(
            {"pushMessageShownEvent", tDataStoreFunction::tVoidFunction(
                                          [](void* p, tFuiFunctionArgs& args)
                                          { fPlayer(p).fOnline().fMessageShown(args.fNextStringPtr()); })})
        .fAddFunction(
            {"pushMessageActionEvent", tDataStoreFunction::tVoidFunction(
                                           [](void* p, tFuiFunctionArgs& args)
                                           { fPlayer(p).fOnline().fMessageAction(args.fNextStringPtr()); })})
        .fAddFunction(fObjectOf("userProfile",
                                [](tPlayer& p) { return fObject(p.fGetUserProfile(), cUserProfileClass); }))
        .fAddFunction(fObjectOf("user", [](tPlayer& p) { return fObject(p.fUser(), cUserClass); }))
        .fAddFunction(fObjectOf("socialFeed", [](tPlayer& p) { return fObject(p.fOnline().fSocialFeed(), "tSocialFeed"); }))
        .fAddFunction(fObjectOf("data", [](tPlayer& p) { return fObject(&p.fData(), tPlayerUIData::cDataStoreName); }))
        .fAddFunction(fObjectOf("gamecontroller", [](tPlayer& p)
                                { return fObject(&p.fGameController(), cGameControllerClass); }))
        .fAddFunction(fStat("defenseScore", "SESSION_STATS_DEFENSE_SUB_SCORE"))
        .fAddFunction(fStat("aggressionScore", "SESSION_STATS_TIME_SUB_SCORE"))
        .fAddFunction(fStat("profitScore", "SESSION_STATS_MONEY_SUB_SCORE"))
        .fAddFunction(fStat("levelScore", "SESSION_STATS_SCORE"))
        .fAddFunction(fMedal("defenseMedal", 0))
        .fAddFunction(fMedal("aggressionMedal", 1))
        .fAddFunction(fMedal("profitMedal", 2))
        .fAddFunction(fMedal("levelMedal", 3))
        .fAddFunction(fInt("victorious", [](tPlayer& p, tFuiFunctionArgs&) { return p.fVictorious(); }))
        .fAddFunction(fInt("bonusScoreListCount", [](tPlayer& p, tFuiFunctionArgs&)
                           { return static_cast<Ekr::s32>(p.fBonusScoreIds().size()); }))
        .fAddFunction({"bonusScoreLocID", tDataStoreFunction::tTextFunction(
                                              [](void* p, tFuiFunctionArgs& args)
                                              {
                                                  const Ekr::s32 index = args.fNextInt();
                                                  const auto& ids = fPlayer(p).fBonusScoreIds();
                                                  return Ekr::tLocalizedString::fFromCString(
                                                      index >= 0 && static_cast<Ekr::u32>(index) < ids.size()
                                                          ? ids[static_cast<Ekr::u32>(index)].fCStr()
                                                          : "");
                                              })})
        .fAddFunction({"bonusScoreValue", tDataStoreFunction::tFloatFunction(
                                              [](void* p, tFuiFunctionArgs& args)
                                              {
                                                  const Ekr::s32 index = args.fNextInt();
                                                  const auto& values = fPlayer(p).fBonusScoreValues();
                                                  return index >= 0 &&
                                                                 static_cast<Ekr::u32>(index) < values.size()
                                                             ? values[static_cast<Ekr::u32>(index)]
                                                             : 0.0f;
                                              })})
        .fAddFunction(fObjectOf("lastScoreInput",
                                [](tPlayer& p)
                                {
                                    return fObject(const_cast<tScoreTable::tInputs*>(&p.fLastScoreInput()),
                                                   tScoreTable::cInputsDataStoreName);
                                }))
        .fAddFunction(fObjectOf("lastScoreOutput",
                                [](tPlayer& p)
                                {
                                    return fObject(const_cast<tScoreTable::tOutputs*>(&p.fLastScoreOutput()),
                                                   tScoreTable::cOutputsDataStoreName);
                                }))
        .fAddFunction(fStat("turretsBuilt", "SESSION_STATS_TURRETS_BUILT"))
        .fAddFunction(fStat("turretsKilled", "SESSION_STATS_KILLED_TURRET"))
        .fAddFunction(fStat("turretUpgradesUsed", "SESSION_STATS_TURRET_UPGRADES_USED"))
        .fAddFunction(fStat("wavesSpawned", "SESSION_STATS_VERSUS_WAVES_LAUNCHED"))
        .fAddFunction({"timeSaved", tDataStoreFunction::tFloatFunction([](void* p, tFuiFunctionArgs&)
                                                                       { return fPlayer(p).fTimeSaved(); })})
        .fAddFunction(fStat("moneyEarned", "SESSION_STATS_MONEY_EARNED"))
        .fAddFunction(fStat("moneySpent", "SESSION_STATS_MONEY_SPENT"))
        .fAddFunction(
            {"moneySaved", tDataStoreFunction::tFloatFunction([](void* p, tFuiFunctionArgs&)
                                                              { return fPlayer(p).fMoneySaved(); })})
        .fAddFunction(fObjectOf("store", [](tPlayer& p) { return fObject(p.fStore(), "tStore"); }))
        .fAddFunction(fInt("purchaseStoreOffer",
                           [](tPlayer& p, tFuiFunctionArgs& args)
                           {
                               const Ekr::s32 collection = args.fNextInt();
                               return p.fStoreCustomer().fPurchaseOffer(collection, args.fNextInt()) ? 1 : 0;
                           }))
        .fAddFunction(fInt("purchaseStoreOfferByID", [](tPlayer& p, tFuiFunctionArgs& args)
                           { return p.fStoreCustomer().fPurchaseOfferById(args.fNextStringPtr()) ? 1 : 0; }))
        .fAddFunction(fConstant("shouldShowEmptyStoreMessage", 0))
        .fAddFunction(fNothing("showEmptyStoreMessage"))
        .fAddFunction(
            fInt("IsLocalUser", [](tPlayer& p, tFuiFunctionArgs&) { return p.fIsLocalUser() ? 1 : 0; }))
        .fAddFunction(
            fInt("isLocalUser", [](tPlayer& p, tFuiFunctionArgs&) { return p.fIsLocalUser() ? 1 : 0; }))
        .fAddFunction({"saveProfile", tDataStoreFunction::tVoidFunction([](void* p, tFuiFunctionArgs&)
                                                                        { fPlayer(p).fSaveProfile(); })})
        .fAddFunction(fInt("activeOffensiveWaveCount", [](tPlayer& p, tFuiFunctionArgs&)
                           { return static_cast<Ekr::s32>(p.fActiveOffensiveWaveCount()); }))
        .fAddFunction(fInt("activeOffensiveWaveMax",
                           [](tPlayer&, tFuiFunctionArgs&) { return tPlayer::fActiveOffensiveWaveMax(); }))
        .fAddFunction(fInt("GetGameVar",
                           [](tPlayer& p, tFuiFunctionArgs& args)
                           {
                               const Ekr::tStringPtr name = args.fNextStringPtr();
                               return p.fGetUserProfile()->fGameVar(name, args.fNextInt());
                           }))
        .fAddFunction(fInt("heroRewardCount", [](tPlayer& p, tFuiFunctionArgs&)
                           { return static_cast<Ekr::s32>(p.fHeroRewardCount()); }))
        .fAddFunction({"heroReward", tDataStoreFunction::tObjectFunction(
                                         [](void* p, tFuiFunctionArgs& args)
                                         {
                                             const Ekr::s32 index = args.fNextInt();
                                             return fObject(index >= 0 ? fPlayer(p).fHeroReward(
                                                                             static_cast<Ekr::u32>(index))
                                                                       : nullptr,
                                                            tHeroRewardUI::cDataStoreName);
                                         })})
        .fAddFunction(
            {"clearHeroRewardCount", tDataStoreFunction::tVoidFunction([](void* p, tFuiFunctionArgs&)
                                                                       { fPlayer(p).fClearHeroRewards(); })})
        .fAddFunction({"rewardUIHero", tDataStoreFunction::tVoidFunction(
                                           [](void* p, tFuiFunctionArgs& args)
                                           { fPlayer(p).fSetHeroReward(args.fNextStringPtr()); })})
        .fAddFunction({"SetGameVar", tDataStoreFunction::tVoidFunction(
                                         [](void* p, tFuiFunctionArgs& args)
                                         {
                                             const Ekr::tStringPtr name = args.fNextStringPtr();
                                             fPlayer(p).fSetGameVar(name, args.fNextInt());
                                         })});
    tPlayerStore::fAddFuiMembers(player);
}
} // namespace Gav::PlayerFui
