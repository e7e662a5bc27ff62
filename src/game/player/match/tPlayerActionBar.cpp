// The hero's action bar: its vehicles, its barrage and the hero itself, paid for with the
// action meter's points and delivered to the player's side of the level.

#include "game/flags/GameFlags.hpp"
#include "game/level/net/tNetActionRecord.hpp"
#include "game/level/tPlayerActionNode.hpp"
#include "game/level/tTutorialEvent.hpp"
#include "game/level/tWaveDesc.hpp"
#include "game/level/tWaveList.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/player/match/tBarrage.hpp"
#include "game/uidata/tHeroConfigInfo.hpp"
#include "game/uidata/tHeroTable.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
namespace
{
// Builds the list of actions the hero can buy, answers whether one may be used, and carries each
// use out. fBuildActionBar fills mActions and starts the action meter from the same costs, so it
// has to run before the lock, refusal and affordability queries mean anything. Each action gets
// the listener of its kind; a boss use goes by the wave lists instead. A use that goes ahead works
// through the player host and ends in fFinishActionUse, which notes the meter's points, empties it
// and queues the use for the network.
Ekr::tDevVarFloat gStartingAction("Gameplay_Player_StartingAction", 0.0f, 0.0f, 1.0f);

// The hero data file's sheet of the hero's vehicles; column 2 names each vehicle.
constexpr Ekr::s32 cVehicleSheet = 9;
constexpr Ekr::s32 cVehicleNameColumn = 2;
// The platform action completed by a barrage called in from the bar.
constexpr const char* cBarrageCalledAction = "5";

// Null when the host has no hero data file for the player, so callers test the result before
// reading rows.
const Ekr::lip::tDataTable* fVehicleSheet(const tPlayer& player)
{
    const Ekr::lip::tDataTableFile* file = fPlayerHost().fHeroDataFile(player);
    return file != nullptr ? file->fTable(cVehicleSheet) : nullptr;
}
} // namespace

// Rebuilds from nothing: vehicles in sheet order, then the barrage, then the hero. Clearing
// mActions ends the life of the old entries, so pointers handed out by fAffordableActions must not
// be kept across a call.
void tPlayer::fBuildActionBar()
{
    mActions.clear();
    const tPlayerHost& host = fPlayerHost();
    const tGameMode mode = host.fGameMode();
    const bool versus = mode.fIsVersus();
    tHeroTable& heroes = tHeroTable::fInstance();
    const tHeroConfigInfo* const hero = mProfile.fCurrentHeroConfig();
    const Ekr::s32 heroRow = hero != nullptr ? hero->fRow() : -1;
    const auto cost = [&](tHeroTable::tColumn plain, tHeroTable::tColumn multi)
    { return heroes.fU32(versus ? multi : plain, heroRow); };

    if (const Ekr::lip::tDataTable* const sheet = fVehicleSheet(*this))
    {
        for (Ekr::u32 row = 0; row < sheet->fRowCount(); ++row)
        {
            const Ekr::tStringPtr vehicle =
                sheet->fReadString(static_cast<Ekr::s32>(row), cVehicleNameColumn);
            // The reference is good only until the next emplace_back, since growing the list may
            // move its entries; each action is therefore finished within its own block.
            tPlayerAction& action = mActions.emplace_back(
                host.fVehicleIcon(vehicle, fCountry()), Ekr::tFilePathPtr(),
                cost(tHeroTable::cActionMeterVehicleCost, tHeroTable::cActionMeterVehicleCostMulti));
            action.fAddListener(&mUseVehicleAction);
            action.mName = Ekr::tStringPtr(cVehicleActionName);
            // Ties the action to its sheet row: fUseVehicleAction reads the vehicle's name from
            // there again, and fActionUseRefusal compares it with the vehicle index of a use.
            action.mRow = static_cast<Ekr::s32>(row);
        }
    }
    {
        tPlayerAction& action = mActions.emplace_back(
            heroes.fPathCell(tHeroTable::cActionMeterBarrageIcon, heroRow), Ekr::tFilePathPtr(),
            cost(tHeroTable::cActionMeterBarrageCost, tHeroTable::cActionMeterBarrageCostMulti));
        action.fAddListener(&mUseBarrageAction);
        action.mName = Ekr::tStringPtr(cBarrageActionName);
    }
    // Round-based versus games offer no hero. fActionUseRefusal then finds no listed action for a
    // hero use and refuses it as not on the bar.
    if (!(versus && mode.fIsRoundBased()))
    {
        tPlayerAction& action = mActions.emplace_back(
            heroes.fPathCell(tHeroTable::cActionMeterHeroIcon, heroRow), Ekr::tFilePathPtr(),
            cost(tHeroTable::cActionMeterHeroCost, tHeroTable::cActionMeterHeroCostMulti));
        action.fAddListener(&mUseHeroAction);
        action.mName = Ekr::tStringPtr(cHeroActionName);
    }
    Ekr::u32 largest = 0;
    for (std::size_t i = 0; i < mActions.size(); ++i)
    {
        mActions[i].mIndex = static_cast<Ekr::u32>(i);
        largest = std::max(largest, mActions[i].mCost);
    }
    // The start is a share of the dearest action, rounded down: with costs of 100, 250 and 400 and
    // a share of 0.5 the meter starts at 200 points. The clamp holds the share between 0 and 1, so
    // the start can't pass the largest cost.
    const Ekr::f64 starting =
        std::floor(static_cast<Ekr::f64>(largest) * std::clamp(gStartingAction.mValue, 0.0f, 1.0f));
    mActionMeter.fInit(this, largest, Ekr::fTruncateSaturated<Ekr::u32>(starting), 1);
}

bool tPlayer::fActionLocked(Ekr::u32 index) const noexcept
{
    // The size test must come first, as it keeps an index past the end from reading mActions; such
    // an index counts as locked. Having exactly the cost is enough: 250 usable points unlock an
    // action of 250.
    return index >= mActions.size() || mActionMeter.fUsablePoints() < mActions[index].mCost;
}

// Returns null when the use may go ahead, otherwise the reason as text. The tests run in order:
// the action is listed, the barrage fits the hero, no hero is out, the meter covers the cost. The
// first that fails decides.
const char* tPlayer::fActionUseRefusal(Ekr::u32 kind, const Ekr::tStringPtr& barrage, Ekr::u32 vehicle,
                                       Ekr::u32& cost) const
{
    const char* const name = kind == tBarragePurchaseAction::cActionKind   ? cBarrageActionName
                             : kind == tVehicleDeliveryAction::cActionKind ? cVehicleActionName
                             : kind == tHeroDeliveryAction::cActionKind    ? cHeroActionName
                                                                           : nullptr;
    const auto action = std::find_if(mActions.begin(), mActions.end(),
                                     [&](const tPlayerAction& listed)
                                     {
                                         // An unknown kind leaves name null and so matches
                                         // nothing. Vehicles share one name and are told apart by
                                         // row, with a negative row read as 0 exactly as
                                         // fUseVehicleAction does when it writes mVehicleIndex;
                                         // both places have to change together.
                                         return name != nullptr && listed.mName.fView() == name &&
                                                (kind != tVehicleDeliveryAction::cActionKind ||
                                                 static_cast<Ekr::u32>(std::max(listed.mRow, 0)) == vehicle);
                                     });
    // Set before the refusals below, so the caller gets the cost along with a reason; it is 0 when
    // the action is not listed.
    cost = action != mActions.end() ? action->mCost : 0u;
    if (action == mActions.end())
    {
        return "his bar has no such action";
    }
    // A machine whose seat has no barrage set up (no user there: no perks) names none, and its
    // use gives none; a seat's copy here may lack them too, so the hero's data tells.
    if (kind == tBarragePurchaseAction::cActionKind && !barrage.fView().empty() &&
        barrage.fView() != fPerkKey(0).fView())
    {
        return "it is not his hero's barrage";
    }
    if (kind == tHeroDeliveryAction::cActionKind && mHeroUnit)
    {
        return "his hero is out";
    }
    if (mActionMeter.fUsablePoints() < cost)
    {
        return "his action meter holds less than it costs";
    }
    return nullptr;
}

std::vector<const tPlayerAction*> tPlayer::fAffordableActions(Ekr::u32 points) const
{
    std::vector<const tPlayerAction*> affordable;
    for (const tPlayerAction& action : mActions)
    {
        if (action.mCost <= points)
        {
            affordable.push_back(&action);
        }
    }
    return affordable;
}

namespace
{
// What every use of the bar ends with: the meter emptied, the tutorial told and, in a
// networked game, the use of that kind sent to the other machines. A delivery's box and the
// scene it carries are noted with the use, so that a refusal of the match's host takes them
// back.
void fFinishActionUse(tPlayer& player, Ekr::u32 kind, const tNetActionRecordPtr& record,
                      Ekr::tEntity* box = nullptr, const Ekr::tFilePathPtr& unitPath = Ekr::tFilePathPtr())
{
    // Has to come before fSpendAll: it notes the points the meter still holds, which would be gone
    // afterwards. The whole meter is spent, not just the action's cost, so using an action of 100
    // with 250 points leaves none.
    player.fNoteActionUse(kind, player.fActionMeter().fPoints(), box, unitPath);
    player.fActionMeter().fSpendAll();
    fPlayerHost().fFireTutorialEvent(tTutorialEvent::fConstruct(tPlayer::cActionUsedTutorialEvent, 0));
    if (tPlayerActionNode* const node = player.fActionNode())
    {
        node->fQueue(kind, record);
    }
}

// Takes the kind from the record, which must not be null here. The boss use has no record and
// calls the form above with its own kind.
void fFinishActionUse(tPlayer& player, const tNetActionRecordPtr& record, Ekr::tEntity* box = nullptr,
                      const Ekr::tFilePathPtr& unitPath = Ekr::tFilePathPtr())
{
    fFinishActionUse(player, record->fActionKind(), record, box, unitPath);
}

Ekr::s32 fHeroRow(tPlayer& player)
{
    const tHeroConfigInfo* const hero = player.fProfile().fCurrentHeroConfig();
    return hero != nullptr ? hero->fRow() : -1;
}

bool fCanPay(const tPlayer& player, const tPlayerAction* action)
{
    return action != nullptr && player.fActionMeter().fUsablePoints() >= action->mCost;
}

const Ekr::tStringPtr& fActionBarCalledIn()
{
    static const Ekr::tStringPtr id("SESSION_STATS_ACTIONBAR_CALLED_IN");
    return id;
}
// A delivery about to drop: the barrage music goes to its launch state and the unit's arrival
// sound, when its row names one, plays on the global source.
void fAnnounceDelivery(const tPlayerHost& host, const Ekr::tStringPtr& unit, const Ekr::tStringPtr& country)
{
    tBarrage::fSetAudioState(tBarrage::cAudioLaunched);
    const Ekr::tStringPtr sound = host.fUnitArrivalSound(unit, country);
    if (!sound.fEmpty())
    {
        host.fPostGlobalSound(sound);
    }
}
} // namespace

void tPlayer::fUseVehicleAction(tPlayerAction* action)
{
    if (!fCanPay(*this, action))
    {
        return;
    }
    const tPlayerHost& host = fPlayerHost();
    const bool versus = host.fGameMode().fIsVersus();
    mSessionStats->fIncStat(fActionBarCalledIn(), 1.0f);
    mSessionStats->fIncStat(Ekr::tStringPtr("SESSION_STATS_VEHICLES_PURCHASED"), 1.0f);
    mSessionStats->fOnVersusCall(Ekr::tStringPtr("SESSION_STATS_VERSUS_VEHICLES_CALLED"), versus);
    tVehicleDeliveryAction* const record = new tVehicleDeliveryAction;
    // Owns the record from here on; the plain pointer stays only to fill in fields of the derived
    // type.
    const tNetActionRecordPtr sent(record);
    const Ekr::lip::tDataTable* const sheet = fVehicleSheet(*this);
    Ekr::tEntity* box = nullptr;
    Ekr::tFilePathPtr unit;
    if (sheet != nullptr && action->mRow >= 0 && static_cast<Ekr::u32>(action->mRow) < sheet->fRowCount())
    {
        const Ekr::tStringPtr vehicle = sheet->fReadString(action->mRow, cVehicleNameColumn);
        const Ekr::tFilePathPtr boxPath = tHeroTable::fInstance().fVehicleDeliveryBoxPath(fHeroRow(*this));
        fAnnounceDelivery(host, vehicle, fCountry());
        unit = host.fUnitScenePath(vehicle, fCountry());
        box = host.fDeliverUnit(*this, boxPath, unit, record->mTransform, Ekr::tStringPtr());
    }
    record->mVehicleIndex = static_cast<Ekr::u32>(std::max(action->mRow, 0));
    fFinishActionUse(*this, sent, box, unit);
}

void tPlayer::fUseBarrageAction(tPlayerAction* action)
{
    if (!fCanPay(*this, action))
    {
        return;
    }
    const bool versus = fPlayerHost().fGameMode().fIsVersus();
    mSessionStats->fIncStat(fActionBarCalledIn(), 1.0f);
    mSessionStats->fIncStat(Ekr::tStringPtr("SESSION_STATS_BARRAGES_CALLED_IN"), 1.0f);
    mSessionStats->fIncStat(Ekr::tStringPtr("SESSION_STATS_MOST_BARRAGES_IN_A_SINGLE_MAP"), 1.0f);
    mSessionStats->fOnVersusCall(Ekr::tStringPtr("SESSION_STATS_BARRAGES_PURCHASED_IN_VERSUS"), versus);
    fCompleteOrviaAction(Ekr::tStringPtr(cBarrageCalledAction));
    tBarragePurchaseAction* const record = new tBarragePurchaseAction;
    const tNetActionRecordPtr sent(record);
    if (mBarrageController)
    {
        // The first key goes with slot 0, the barrage given just below. With no keys the name
        // keeps its initial value; fActionUseRefusal skips its barrage check for an empty name.
        if (!mBarrageController->fBarrageKeys().empty())
        {
            record->mBarrageName = mBarrageController->fBarrageKeys().front();
        }
        mBarrageController->fGiveBarrage(0, true);
    }
    fFinishActionUse(*this, sent);
}

void tPlayer::fUseHeroAction(tPlayerAction* action)
{
    // One hero at a time: while mHeroUnit is set the use ends without cost, the same rule
    // fActionUseRefusal applies with a reason.
    if (!fCanPay(*this, action) || mHeroUnit)
    {
        return;
    }
    const tPlayerHost& host = fPlayerHost();
    mSessionStats->fIncStat(fActionBarCalledIn(), 1.0f);
    mSessionStats->fIncStat(Ekr::tStringPtr("SESSION_STATS_HEROS_CALLED_IN"), 1.0f);
    const Ekr::s32 row = fHeroRow(*this);
    tHeroTable& heroes = tHeroTable::fInstance();
    tHeroDeliveryAction* const record = new tHeroDeliveryAction;
    const tNetActionRecordPtr sent(record);
    fAnnounceDelivery(host, heroes.fUnitID(row), heroes.fCountry(row));
    const Ekr::tFilePathPtr unit = host.fUnitScenePath(heroes.fUnitID(row), heroes.fCountry(row));
    Ekr::tEntity* const box = host.fDeliverUnit(*this, heroes.fHeroDeliveryBoxPath(row), unit,
                                                record->mTransform, Ekr::tStringPtr());
    if (box != nullptr)
    {
        record->mHasTransform = 1;
    }
    fFinishActionUse(*this, sent, box, unit);
}

// The first of the player's wave lists whose first wave starts with a boss, and for which the
// level has a boss spawn point of the player's team, brings its boss there; without such a
// list nothing happens and nothing is spent.
void tPlayer::fUseBossAction(tPlayerAction* action)
{
    if (!fCanPay(*this, action))
    {
        return;
    }
    const tPlayerHost& host = fPlayerHost();
    for (const tWaveListEntry& entry : mWaveLists)
    {
        const tWaveDesc* const wave = entry.mList ? entry.mList->fWave(0) : nullptr;
        // The null and empty tests come first because front() on an empty list is undefined. Only
        // the opening unit of the first wave counts, so a boss further back in the wave is passed
        // over.
        if (wave == nullptr || wave->mUnits.empty() || wave->mUnits.front().mUnitType != UNIT_TYPE_BOSS)
        {
            continue;
        }
        const tWaveUnitEntry& boss = wave->mUnits.front();
        Ekr::Math::tMat3f at = Ekr::Math::tMat3f::cIdentity;
        if (!host.fBossSpawnPoint(boss.mUnitId, fTeam(), at))
        {
            continue;
        }
        fAnnounceDelivery(host, boss.mUnitId, boss.mCountry);
        host.fDeliverUnit(*this, tHeroTable::fInstance().fBossDeliveryBoxPath(fHeroRow(*this)),
                          host.fUnitScenePath(boss.mUnitId, boss.mCountry), at, Ekr::tStringPtr());
        mSessionStats->fIncStat(fActionBarCalledIn(), 1.0f);
        mSessionStats->fOnVersusCall(Ekr::tStringPtr("SESSION_STATS_VERSUS_BOSSES_CALLED"),
                                     host.fGameMode().fIsVersus());
        fFinishActionUse(*this, tPlayerActionNode::cBossDeliveryKind, tNetActionRecordPtr());
        // Stops at the first list that delivered, so one use brings one boss and empties the meter
        // once.
        return;
    }
}
} // namespace Gav
