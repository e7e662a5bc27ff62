/*
 * Publishes a player to the UI as a class of named functions that movies can call. fAddMembers
 * registers them; fBind wraps a typed operation so that the UI's untyped arguments are read and
 * checked before the operation runs, and fConstant, fNothing, fStat and fMedal cover the simple
 * cases. Each call arrives with the player as a bare pointer, which fPlayer turns back into a
 * tPlayer. Numbers, texts and objects go back by the operation's return type, and native objects
 * pass through fObject so that they carry a UI class. Nothing is cached here apart from the names
 * and ids captured at registration.
 */
#include "game/player/script/PlayerFui.hpp"

#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/player/tPlayerOnline.hpp"
#include "game/player/tPlayerStore.hpp"
#include "game/uidata/tLevelProgress.hpp"
#include "game/uidata/tPlayerUIData.hpp"

#include "engine/ui/tFuiDataStore.hpp"

#include <tuple>
#include <type_traits>

namespace Gav::PlayerFui
{
namespace
{
using Ekr::s32;
using Ekr::tDataStoreFunction;
using Ekr::tDataStoreObject;
using Ekr::tDataStoreResult;
using Ekr::tFuiFunctionArgs;
using Ekr::tStringPtr;

// The cast checks nothing: these functions may only be registered on a class whose instances are
// tPlayer pointers, and the pointer must not be null.
tPlayer& fPlayer(void* instance)
{
    return *static_cast<tPlayer*>(instance);
}

// One argument of the UI's call, read by the kind the operation takes. A missing argument or
// one of another kind fails the reader for the rest of the call.
template <typename T>
T fRead(tFuiFunctionArgs& args)
{
    // The kind is chosen at compile time, and each read moves the reader on by one argument. An
    // operation's parameter list is therefore also the argument order the movie has to use.
    if constexpr (std::is_same_v<T, s32>)
    {
        return args.fNextInt();
    }
    else if constexpr (std::is_same_v<T, bool>)
    {
        // A movie's truth value, or a number (0 is false).
        return args.fHasNextInt() ? args.fNextInt() != 0 : args.fNextBoolValue();
    }
    else
    {
        // An operation with a parameter of another type, an f32 for example, stops the build here
        // instead of being read as a text.
        static_assert(std::is_same_v<T, tStringPtr>, "the UI passes ints, truth values and texts");
        return args.fNextStringPtr();
    }
}

// The result kind is only used to word the report of a refused call. Types not listed fall through
// to text, which is how the localized strings are named. There is no kind for bool, so operations
// with a yes or no answer return an s32 of 1 or 0.
template <typename R>
constexpr tDataStoreResult::eKind cKindOf = std::is_void_v<R>                     ? tDataStoreResult::cNone
                                            : std::is_same_v<R, s32>              ? tDataStoreResult::cInt
                                            : std::is_same_v<R, Ekr::f32>         ? tDataStoreResult::cFloat
                                            : std::is_same_v<R, std::string>      ? tDataStoreResult::cString
                                            : std::is_same_v<R, tDataStoreObject> ? tDataStoreResult::cObject
                                                                                  : tDataStoreResult::cText;

// A function of the player's UI class: its arguments are read first, and when one of them is
// missing or of another kind the operation is not run: the refusal is reported naming the
// function's kind, and the kind's neutral value is the answer.
template <typename R, typename... A>
tDataStoreFunction fBind(const char* name, R (*operation)(tPlayer&, A...))
{
    using tArgs = std::tuple<std::remove_cvref_t<A>...>;
    // Only the pointer to the name is captured, not its characters, so the name must live as long
    // as the registered function. The string literals used in fAddMembers do.
    const auto call = [name, operation](void* instance, tFuiFunctionArgs& args) -> R
    {
        // Braced: the arguments are read in their order.
        tArgs values{fRead<std::remove_cvref_t<A>>(args)...};
        // One test after all the reads is enough, because a failed read leaves the reader failed.
        // For buyEquip called with a single number, the slot is read, the item fails, and
        // fBuyEquip is never reached.
        if (!args.fIsValid())
        {
            Ekr::tFuiDataStore::fReportBadRequestType(name, Ekr::tFuiDataStore::fKindName(cKindOf<R>));
            if constexpr (!std::is_void_v<R>)
            {
                // The neutral value is 0 for numbers, an empty string, or an object without an
                // instance. The movie cannot tell it from a real answer of the same value; only
                // the report shows the difference.
                return R{};
            }
            else
            {
                return;
            }
        }
        // The tuple owns the values until the operation returns, so an operation may also take its
        // arguments by reference. The player is only touched once the arguments have passed.
        return std::apply([&](auto&... value) -> R { return operation(fPlayer(instance), value...); },
                          values);
    };
    // The wrapper type is named in each branch because it decides which kind of result the data
    // store function gives. The chain follows the same types as cKindOf, so a new result type
    // needs an entry in both.
    if constexpr (std::is_void_v<R>)
    {
        return {name, tDataStoreFunction::tVoidFunction(call)};
    }
    else if constexpr (std::is_same_v<R, s32>)
    {
        return {name, tDataStoreFunction::tIntFunction(call)};
    }
    else if constexpr (std::is_same_v<R, Ekr::f32>)
    {
        return {name, tDataStoreFunction::tFloatFunction(call)};
    }
    else if constexpr (std::is_same_v<R, std::string>)
    {
        return {name, tDataStoreFunction::tStringFunction(call)};
    }
    else if constexpr (std::is_same_v<R, tDataStoreObject>)
    {
        return {name, tDataStoreFunction::tObjectFunction(call)};
    }
    else
    {
        // What remains must convert to the text wrapper. An operation returning bool would end up
        // here too, which is why the operations below turn truth values into s32 first.
        return {name, tDataStoreFunction::tTextFunction(call)};
    }
}

// Neither the player nor the arguments are looked at, so a call with extra or wrong arguments is
// answered all the same and nothing is reported.
tDataStoreFunction fConstant(const char* name, s32 value)
{
    return {name, tDataStoreFunction::tIntFunction([value](void*, tFuiFunctionArgs&) { return value; })};
}

tDataStoreFunction fNothing(const char* name)
{
    // Keeps the name callable for movies while the call changes nothing.
    return {name, tDataStoreFunction::tVoidFunction([](void*, tFuiFunctionArgs&) {})};
}

// The raw value of a session statistic.
tDataStoreFunction fStat(const char* name, const char* stat)
{
    // The id is made from the text once, at registration, and kept in the function; the statistic
    // itself is read anew at each call, so the UI sees the value of that moment.
    return {name, tDataStoreFunction::tFloatFunction([id = tStringPtr(stat)](void* player, tFuiFunctionArgs&)
                                                     { return fPlayer(player).fStats().fStat(id); })};
}

// A medal of the current hero's stored result of the current level; 0 without one.
tDataStoreFunction fMedal(const char* name, Ekr::u32 category)
{
    return {name, tDataStoreFunction::tIntFunction(
                      [category](void* player, tFuiFunctionArgs&)
                      {
                          // The stored scores are looked up at each call, as the hero or the level
                          // may have changed since the last one. The category picks the medal: 0
                          // to 3 are defense, aggression, profit and level in the registrations
                          // below.
                          const tLevelScores* const stored = fPlayer(player).fStoredLevelScores(false);
                          return stored != nullptr
                                     ? static_cast<s32>(stored->fMedalProgress(tPlayer::cScoreSlot, category))
                                     : 0;
                      })};
}

// A token purchase of a hero's item: the hero's place, then one or two item arguments.
template <tPlayer::tHeroItem tKind>
s32 fPurchaseOne(tPlayer& player, s32 hero, s32 item)
{
    // The item kind is fixed by the template argument, so the movie passes numbers only.
    // purchaseWave called with 2 and 5 asks for item 5 of the hero at place 2 and answers 1 if the
    // purchase was accepted, else 0. The indices go on unchecked to fPurchaseHeroItem.
    return player.fPurchaseHeroItem(tKind, hero, item) ? 1 : 0;
}
template <tPlayer::tHeroItem tKind>
s32 fPurchaseTwo(tPlayer& player, s32 hero, s32 first, s32 second)
{
    // Three numbers are needed here: purchasePerk called with 1, 4 and 0 passes hero 1, then 4 and
    // 0 as the two item arguments. With only two numbers fBind refuses the call.
    return player.fPurchaseHeroItem(tKind, hero, first, second) ? 1 : 0;
}

// A native object goes to the UI as an instance of its class; while nobody registered that
// class it goes as the generic "Instance", which offers no members (null stays null).
constexpr const char* cGenericInstanceClass = "Instance";
tDataStoreObject fObject(void* instance, const char* className)
{
    Ekr::tFuiDataStore& store = Ekr::tFuiDataStore::fInstance();
    tDataStoreObject object = store.fObject(instance, className);
    // A null instance is left without a class, so only real objects get the generic one. The test
    // is made at each call: once the proper class is registered, later calls hand the object out
    // under it.
    if (object.mInstance != nullptr && object.mClass == nullptr)
    {
        object.mClass = &store.fRegisterClass(cGenericInstanceClass);
    }
    return object;
}

// An entry of a list by index; null at or past the count, and for a negative index.
template <typename T>
T* fAt(std::vector<T>& list, s32 index)
{
    // The sign is tested before the cast to an unsigned type. In a list of three, index 2 gives
    // the last entry, while 3 and -1 give null. The pointer leads into the vector and is only good
    // until the vector changes.
    return index >= 0 && static_cast<std::size_t>(index) < list.size()
               ? &list[static_cast<std::size_t>(index)]
               : nullptr;
}

// These names are lookup keys of the data store and must match the registered class names to the
// letter, including the word "class" in the weapon's. A name that matches none makes fObject fall
// back to the generic class.
constexpr const char* cClanClass = "Client::tClan";
constexpr const char* cStoreClass = "tStore";
constexpr const char* cWeaponClass = "class Gav::tWeapon";

} // namespace

// The plus before each lambda turns it into a plain function pointer; fBind deduces the result and
// argument types from such a pointer and could not do so from the lambda itself. For the same
// reason the lambdas capture nothing and reach everything through the player. The registered names
// are what movies call, so renaming one breaks its callers without a build error; "IsLocalUser"
// and "isLocalUser" are two entries with the same answer.
void fAddMembers(Ekr::tDataStoreClass& player)
{
    using tItem = tPlayer::tHeroItem;
    tPlayerStore::fExportRewardClass();
    // Who the player is.
    player
        .fAddFunction(fBind(
            "team", +[](tPlayer& p) { return p.fTeam(); }))
        .fAddFunction(fBind(
            "playerId", +[](tPlayer& p) { return p.fPlayerId(); }))
        .fAddFunction(fBind(
            "name", +[](tPlayer& p) { return Ekr::tLocalizedString::fFromCString(p.fName().fCStr()); }))
        .fAddFunction(fConstant("readyForMatch", 1))
        .fAddFunction(fNothing("setReadyForMatch"))
        .fAddFunction(fBind(
            "IsLocalUser", +[](tPlayer& p) -> s32 { return p.fIsLocalUser() ? 1 : 0; }))
        .fAddFunction(fBind(
            "isLocalUser", +[](tPlayer& p) -> s32 { return p.fIsLocalUser() ? 1 : 0; }))
        .fAddFunction(fBind(
            "data", +[](tPlayer& p) { return fObject(&p.fData(), tPlayerUIData::cDataStoreName); }))
        .fAddFunction(fBind(
            "stats", +[](tPlayer& p) { return fObject(&p.fStats(), tGameSessionStats::cDataStoreName); }))
        .fAddFunction(fBind(
            "userProfile", +[](tPlayer& p) { return fObject(p.fGetUserProfile(), cUserProfileClass); }))
        .fAddFunction(fBind(
            "user", +[](tPlayer& p) { return fObject(p.fUser(), cUserClass); }))
        .fAddFunction(fBind(
            "socialFeed", +[](tPlayer& p) { return fObject(p.fOnline().fSocialFeed(), "tSocialFeed"); }))
        .fAddFunction(fBind(
            "gamecontroller",
            +[](tPlayer& p) { return fObject(&p.fGameController(), cGameControllerClass); }))
        .fAddFunction(fBind(
            "clan", +[](tPlayer& p) { return fObject(p.fClan(), cClanClass); }));

    // Purchases in play and in the front end.
    player.fAddFunction(fConstant("buyBarrage", 0))
        .fAddFunction(fBind(
            "closePurchaseMenu", +[](tPlayer& p) { return p.fClosePurchaseMenu(); }))
        .fAddFunction(fBind(
            "buyVehicle", +[](tPlayer& p, s32 index) { return p.fBuyVehicle(index); }))
        .fAddFunction(fBind(
            "buyEquip", +[](tPlayer& p, s32 slot, s32 item) { return p.fBuyEquip(slot, item); }))
        .fAddFunction(fBind("purchasePerk", &fPurchaseTwo<tItem::cPerk>))
        .fAddFunction(fBind("purchaseEquipment", &fPurchaseTwo<tItem::cEquipment>))
        .fAddFunction(fBind("purchaseWave", &fPurchaseOne<tItem::cWave>))
        .fAddFunction(fBind("purchaseVehicle", &fPurchaseOne<tItem::cVehicle>))
        .fAddFunction(fBind("purchaseVehicleUpgrade", &fPurchaseTwo<tItem::cVehicleUpgrade>))
        .fAddFunction(fBind("purchaseTurret", &fPurchaseOne<tItem::cTurret>))
        .fAddFunction(fBind("purchaseTurretUpgrade", &fPurchaseTwo<tItem::cTurretUpgrade>))
        .fAddFunction(fBind(
            "activeOffensiveWaveCount",
            +[](tPlayer& p) { return static_cast<s32>(p.fActiveOffensiveWaveCount()); }))
        .fAddFunction(fBind(
            "activeOffensiveWaveMax", +[](tPlayer&) { return tPlayer::fActiveOffensiveWaveMax(); }))
        .fAddFunction(fBind(
            "versusWaveSelectCountdownTimeS",
            +[](tPlayer& p) { return fPlayerHost().fVersusWaveSelectCountdown(p); }));

    // The weapons of the station the player holds.
    player
        .fAddFunction(fBind(
            "currentWeapon",
            +[](tPlayer& p, s32 index)
            {
                // Two cases end in a null object: an index outside the list and an entry whose
                // weapon is null. The movie gets the weapon itself, not the list entry around it.
                const tPlayer::tCurrentWeapon* const weapon = fAt(p.mCurrentWeapons, index);
                return fObject(weapon != nullptr ? weapon->mWeapon : nullptr, cWeaponClass);
            }))
        .fAddFunction(fBind(
            "currentWeaponInUse",
            +[](tPlayer& p)
            {
                // The first weapon in use wins when several are marked. If the entries are marked
                // false, true, true, the answer is 1.
                for (std::size_t i = 0; i < p.mCurrentWeapons.size(); ++i)
                {
                    if (p.mCurrentWeapons[i].mInUse)
                    {
                        return static_cast<s32>(i);
                    }
                }
                // Zero is also the answer for an empty list or when no weapon is in use, so it
                // does not prove that the first weapon is the one in use.
                return s32{0};
            }));

    // The online face: clan, platform actions and rewards, telemetry of messages.
    player
        .fAddFunction(fBind(
            "requestLeaveClan", +[](tPlayer& p) -> s32 { return p.fRequestLeaveClan() ? 1 : 0; }))
        .fAddFunction(fBind(
            "requestSetClan",
            +[](tPlayer& p) -> s32 { return p.fStoreCustomer().fRequestSetClan() ? 1 : 0; }))
        .fAddFunction(fBind(
            "getOrviaAccountStatus", +[](tPlayer& p) { return p.fOnline().fGetOrviaAccountStatus(); }))
        .fAddFunction(fBind(
            "getOrviaRewardCost",
            +[](tPlayer& p, tStringPtr reward)
            { return p.fOnline().fGetOrviaRewardCost(reward.fEmpty() ? "" : reward.fCStr()); }))
        .fAddFunction(fBind(
            "handleOrviaAction", +[](tPlayer& p, tStringPtr action)
                                 { return static_cast<s32>(p.fOnline().fHandleOrviaAction(action)); }))
        .fAddFunction(fBind(
            "pushMessageShownEvent",
            +[](tPlayer& p, tStringPtr key) { p.fOnline().fPushMessageShownEvent(key); }))
        .fAddFunction(fBind(
            "pushMessageActionEvent",
            +[](tPlayer& p, tStringPtr key) { p.fOnline().fPushMessageActionEvent(key); }));

    // The level's scores from the session statistics and the stored results.
    player.fAddFunction(fStat("defenseScore", "SESSION_STATS_DEFENSE_SUB_SCORE"))
        .fAddFunction(fStat("aggressionScore", "SESSION_STATS_TIME_SUB_SCORE"))
        .fAddFunction(fStat("profitScore", "SESSION_STATS_MONEY_SUB_SCORE"))
        .fAddFunction(fStat("levelScore", "SESSION_STATS_SCORE"))
        .fAddFunction(fStat("turretsBuilt", "SESSION_STATS_TURRETS_BUILT"))
        .fAddFunction(fStat("turretsKilled", "SESSION_STATS_KILLED_TURRET"))
        .fAddFunction(fStat("turretUpgradesUsed", "SESSION_STATS_TURRET_UPGRADES_USED"))
        .fAddFunction(fStat("wavesSpawned", "SESSION_STATS_VERSUS_WAVES_LAUNCHED"))
        .fAddFunction(fStat("moneyEarned", "SESSION_STATS_MONEY_EARNED"))
        .fAddFunction(fStat("moneySpent", "SESSION_STATS_MONEY_SPENT"))
        .fAddFunction(fBind(
            "timeSaved", +[](tPlayer& p) { return p.fTimeSaved(); }))
        .fAddFunction(fBind(
            "moneySaved", +[](tPlayer& p) { return p.fMoneySaved(); }))
        .fAddFunction(fMedal("defenseMedal", 0))
        .fAddFunction(fMedal("aggressionMedal", 1))
        .fAddFunction(fMedal("profitMedal", 2))
        .fAddFunction(fMedal("levelMedal", 3))
        .fAddFunction(fBind(
            "victorious", +[](tPlayer& p) { return p.fVictorious(); }))
        .fAddFunction(fBind(
            "bonusScoreListCount", +[](tPlayer& p) { return static_cast<s32>(p.fBonusScoreIds().size()); }))
        .fAddFunction(fBind(
            "bonusScoreLocID",
            +[](tPlayer& p, s32 index)
            {
                // The list is bound by reference and read within this call only. With two ids,
                // index 1 gives the second, while 2 and -1 give a text made from an empty string,
                // so a movie may ask past bonusScoreListCount.
                const auto& ids = p.fBonusScoreIds();
                return Ekr::tLocalizedString::fFromCString(index >= 0 &&
                                                                   static_cast<Ekr::u32>(index) < ids.size()
                                                               ? ids[static_cast<Ekr::u32>(index)].fCStr()
                                                               : "");
            }))
        .fAddFunction(fBind(
            "bonusScoreValue",
            +[](tPlayer& p, s32 index)
            {
                // Checked against the size of its own list, not that of the ids. Outside it the
                // answer is 0, the same as for a bonus worth nothing.
                const auto& values = p.fBonusScoreValues();
                return index >= 0 && static_cast<Ekr::u32>(index) < values.size()
                           ? values[static_cast<Ekr::u32>(index)]
                           : 0.0f;
            }))
        .fAddFunction(fBind(
            "lastScoreInput",
            +[](tPlayer& p)
            {
                // The const is cast away only because the data store takes plain void pointers. No
                // copy is made: the UI gets the address of the inputs the getter refers to.
                return fObject(const_cast<tScoreTable::tInputs*>(&p.fLastScoreInput()),
                               tScoreTable::cInputsDataStoreName);
            }))
        .fAddFunction(fBind(
            "lastScoreOutput",
            +[](tPlayer& p)
            {
                return fObject(const_cast<tScoreTable::tOutputs*>(&p.fLastScoreOutput()),
                               tScoreTable::cOutputsDataStoreName);
            }));

    // The store and the reward lists of the end-game screens.
    player
        .fAddFunction(fBind(
            "store", +[](tPlayer& p) { return fObject(p.fStore(), cStoreClass); }))
        .fAddFunction(fBind(
            "purchaseStoreOffer",
            +[](tPlayer& p, s32 collection, s32 index) -> s32
            { return p.fStoreCustomer().fPurchaseStoreOffer(collection, index) ? 1 : 0; }))
        .fAddFunction(fBind(
            "purchaseStoreOfferByID",
            +[](tPlayer& p, tStringPtr key) -> s32
            { return p.fStoreCustomer().fPurchaseStoreOfferByID(key) ? 1 : 0; }))
        .fAddFunction(fConstant("shouldShowEmptyStoreMessage", 0))
        .fAddFunction(fNothing("showEmptyStoreMessage"))
        .fAddFunction(fBind(
            "blindBoxRewardCount",
            +[](tPlayer& p) { return static_cast<s32>(p.fStoreCustomer().fBlindBoxRewardCount()); }))
        .fAddFunction(fBind(
            "blindBoxReward",
            +[](tPlayer& p, s32 index)
            {
                // A negative index is caught before the cast, which would turn -1 into 4294967295.
                // An index past the count is passed on, so the bound at that end is up to
                // fBlindBoxReward.
                const tPlayerStore::tShownBoxReward* const reward =
                    index >= 0 ? p.fStoreCustomer().fBlindBoxReward(static_cast<Ekr::u32>(index)) : nullptr;
                return fObject(const_cast<tPlayerStore::tShownBoxReward*>(reward),
                               tPlayerStore::cBlindBoxRewardClass);
            }))
        .fAddFunction(fBind(
            "clearBlindBoxRewards", +[](tPlayer& p) { p.fStoreCustomer().fClearBlindBoxRewards(); }))
        .fAddFunction(fBind(
            "heroRewardCount", +[](tPlayer& p) { return static_cast<s32>(p.fHeroRewardCount()); }))
        .fAddFunction(fBind(
            "heroReward",
            +[](tPlayer& p, s32 index)
            {
                // Like the blind box rewards, only the negative side is checked here; the upper
                // bound is left to fHeroReward. A null reward reaches the movie as a null object.
                return fObject(index >= 0 ? p.fHeroReward(static_cast<Ekr::u32>(index)) : nullptr,
                               tHeroRewardUI::cDataStoreName);
            }))
        .fAddFunction(fBind(
            "clearHeroRewardCount", +[](tPlayer& p) { p.fClearHeroRewardCount(); }))
        .fAddFunction(fBind(
            "rewardUIHero", +[](tPlayer& p, tStringPtr hero) { p.fSetHeroReward(hero); }));

    // The content update.
    player
        .fAddFunction(fBind(
            "contentUpdateState",
            +[](tPlayer& p)
            { return static_cast<s32>(p.fStoreCustomer().fContentUpdate().fContentUpdateState()); }))
        .fAddFunction(fBind(
            "contentUpdatePercentComplete",
            +[](tPlayer& p) { return p.fStoreCustomer().fContentUpdate().fPercentComplete(); }))
        .fAddFunction(fBind(
            "contentUpdateTotalSize",
            +[](tPlayer& p) { return std::to_string(p.fStoreCustomer().fContentUpdate().fTotalSize()); }))
        .fAddFunction(fBind(
            "retryUpdateContent", +[](tPlayer& p) { p.fStoreCustomer().fContentUpdate().fRetry(); }))
        .fAddFunction(fBind(
            "cancelUpdateContent", +[](tPlayer& p) { p.fStoreCustomer().fContentUpdate().fCancel(); }))
        .fAddFunction(fBind(
            "confirmUpdateContent", +[](tPlayer& p, bool confirm)
                                    { p.fStoreCustomer().fContentUpdate().fConfirmContentUpdate(confirm); }));

    // The profile.
    player
        .fAddFunction(fBind(
            "saveProfile", +[](tPlayer& p) { p.fSaveProfile(); }))
        .fAddFunction(fBind(
            "GetGameVar", +[](tPlayer& p, tStringPtr name, s32 fallback)
                          { return p.fGetUserProfile()->fGameVar(name, fallback); }))
        .fAddFunction(fBind(
            "SetGameVar", +[](tPlayer& p, tStringPtr name, s32 value) { p.fSetGameVar(name, value); }));
}
} // namespace Gav::PlayerFui
