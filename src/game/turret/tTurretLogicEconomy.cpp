// The turret's economy and long actions: construction after a purchase, upgrades along three
// tracks, repair, selling, replacement by another unit, and disruption. Every "TryTo" checks all
// it needs before money moves and changes nothing when it refuses.

#include "game/turret/TurretBuildActions.hpp"
#include "game/turret/TurretDevVars.hpp"
#include "game/turret/tTurretLogic.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/weapon/desc/tTableRowReader.hpp"
#include "game/weapon/desc/tWeaponDescTable.hpp"
#include "game/turret/tTurretServices.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/math/tAxisAngle.hpp"
#include "engine/math/tQuaternion.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/script/tScriptFunction.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using namespace Ekr;

namespace
{
using Ekr::Math::cDegToRad;
using Ekr::Math::cPi;
// A hero's data file holds its turrets ("t0") and their upgrade steps ("tu") at these places,
// after its three perk and three equipment tables.
constexpr s32 cTurretsTable = 6;
constexpr s32 cUpgradeStepsTable = 7;

// The names are built at the first call and returned by reference, which stays valid afterwards.
// Any name other than the first two gives the rescued statistic.
const tStringPtr& fStat(const char* name)
{
    // The few statistics the turret counts, interned once each.
    static const tStringPtr upgraded("SESSION_STATS_UNITS_UPGRADED");
    static const tStringPtr repaired("SESSION_STATS_UNITS_REPAIRED");
    static const tStringPtr rescued("SESSION_STATS_RESCUED");
    const std::string_view n(name);
    return n == "upgraded" ? upgraded : n == "repaired" ? repaired : rescued;
}

// The interned text of a stored string field, shared.
tStringPtr fKeyString(const lip::Str& key)
{
    return tStringPtr(tStringPtr::fShareId(key.fId()));
}

// Tracks are signed, and -1 is passed for actions without a track. This check has to come before
// the cast to u32, which would turn -1 into a huge index.
bool fValidTrack(s32 track) noexcept
{
    return track >= 0 && track < tTurretLogic::cTrackCount;
}

// A file that is still loading holds the caller until it has arrived, so the result is a table or
// null, with no "not yet" to handle.
const lip::tDataTable* fTableOf(const tResourcePtr& file, s32 index)
{
    if (!file)
    {
        return nullptr;
    }
    if (file->fIsLoading())
    {
        file->fBlockUntilLoaded();
    }
    const lip::tDataTableFile* tables = file->fFileAs<lip::tDataTableFile>(Rtti::FixedId::tDataTableFile);
    return tables != nullptr ? tables->fTable(index) : nullptr;
}

void fPostHostTutorial(s32 kind, bool flag, const tStringPtr& unitId)
{
    tTurretServices::fGet().fTutorialEvent(kind, flag, unitId);
}

void fTellActionNode(tPlayer* player, tTurretLogic::tAction action, s32 track, tTurretLogic& turret)
{
    if (player == nullptr)
    {
        return;
    }
    // Kept, so that a refusal of the match's host can take it back.
    const u32 type = action == tTurretLogic::cActionSell      ? tNetSellTurretPayload::cActionKind
                     : action == tTurretLogic::cActionUpgrade ? tNetUpgradeTurretPayload::cActionKind
                     : action == tTurretLogic::cActionRepair  ? tNetRepairTurretPayload::cActionKind
                                                              : tNetBuildActionSync::cTypeCount;
    // cTypeCount stands for an action with no kind to note, such as cActionReplaced. The action
    // node below is still told of it.
    if (type != tNetBuildActionSync::cTypeCount)
    {
        TurretBuildActions::fNoteOwnAction(*player, turret, type, track);
    }
    tTurretServices::fGet().fActionNode(*player, action, track, turret);
}
} // namespace

const lip::tDataTable* tTurretLogic::fTurretTable() const
{
    return fTableOf(mUpgradeTable.mFile, cTurretsTable);
}

const lip::tDataTable* tTurretLogic::fHeroTurretsTable(const tResourcePtr& file)
{
    return fTableOf(file, cTurretsTable);
}

const lip::tDataTable* tTurretLogic::fStepTable() const
{
    return fTableOf(mUpgradeTable.mFile, cUpgradeStepsTable);
}

// Tables and tracks ---------------------------------------------------------------------------

void tTurretLogic::fFindUpgradeTable()
{
    // The first hero of the turret's country whose table lists the unit id wins. mUpgradeTable and
    // mUpgradeRow belong together, as the row is an index into that hero's table. When nothing
    // matches, both stay as they were.
    for (const tHeroUpgrades& hero : tTurretServices::fGet().fHeroUpgrades())
    {
        if (hero.mCountry != fCountry())
        {
            continue;
        }
        const lip::tDataTable* table = fTableOf(hero.mFile, cTurretsTable);
        if (table == nullptr)
        {
            continue;
        }
        for (u32 row = 0; row < table->fRowCount(); ++row)
        {
            const tTableRowReader reader(*table, static_cast<s32>(row));
            if (reader.fString(cColTurretUnitId) != fUnitId())
            {
                continue;
            }
            fAddShotStat(reader.fString(cColTurretShotStat));
            mBaseValue = static_cast<s32>(reader.fU32(cColTurretValue));
            mUpgradeTable = hero;
            mUpgradeRow = static_cast<s32>(row);
            return;
        }
    }
}

void tTurretLogic::fBuildTracks()
{
    // Turns the keys listed for each track into rows of the step table. The front of mSteps is the
    // next step to buy. This needs the row from fFindUpgradeTable, and it must run before
    // fApplyEntityUpgradeLevels, which takes steps off the front.
    const lip::tDataTable* turrets = fTurretTable();
    const lip::tDataTable* steps = fStepTable();
    for (s32 t = 0; t < cTrackCount; ++t)
    {
        tTurretUpgradeTrack& track = mControlState->mTracks[static_cast<u32>(t)];
        // Cleared before the tables are checked, so a turret without tables ends up with empty
        // tracks, which the queries below report as maxed.
        track.mSteps.clear();
        if (turrets == nullptr || steps == nullptr || mUpgradeRow < 0)
        {
            continue;
        }
        const tTableRowReader reader(*turrets, mUpgradeRow);
        const tDataTableList<lip::Str> keys = reader.fRead<tDataTableList<lip::Str>>(cColTurretTrack0 + t);
        for (const lip::Str& key : keys)
        {
            // A key the step table lacks still takes its place in the track, so the number of
            // steps stays as listed. Such a step costs 0 and has no effect when applied.
            track.mSteps.push_back(steps->fRowIndex(fKeyString(key)));
        }
    }
}

void tTurretLogic::fApplyEntityUpgradeLevels()
{
    const tEntity* owner = fOwnerEntity();
    if (owner == nullptr)
    {
        return;
    }
    for (s32 t = 0; t < cTrackCount; ++t)
    {
        tTurretUpgradeTrack& track = mControlState->mTracks[static_cast<u32>(t)];
        // The owner entity can carry a starting level for each track, in enum values that follow
        // one another. These steps apply at once, with no payment, clock or flip. With rows 4, 7,
        // 9 and a level of 2, rows 4 and 7 are applied, 9 stays next, and mApplied rises by 2.
        const s32 levels = owner->fQueryEnumValue(static_cast<s32>(cEnumUpgradeLevel0) + t, 0);
        for (s32 i = 0; i < levels && !track.mSteps.empty(); ++i)
        {
            // The row is read before the erase, which moves the following step to the front.
            const s32 row = track.mSteps.front();
            track.mSteps.erase(track.mSteps.begin());
            fApplyUpgradeStep(row);
            ++track.mApplied;
        }
    }
}

// Queries -------------------------------------------------------------------------------------

namespace
{
// The next step's row of the track, -2 when there is none (a missing key is row -1).
s32 fNextStep(const tTurretControlState& state, s32 track) noexcept
{
    if (!fValidTrack(track) || state.mTracks[static_cast<u32>(track)].mSteps.empty())
    {
        return -2;
    }
    return state.mTracks[static_cast<u32>(track)].mSteps.front();
}
} // namespace

// While the level's tutorial switch is on, every track reads as maxed, which also makes
// fCanUpgrade and fTryToUpgrade refuse.
bool tTurretLogic::fUpgradeMaxed(s32 track) const
{
    const tLevelLogic* level = tLevelLogic::fCurrent();
    return (level != nullptr && level->fTutDisableUpgrade()) || fNextStep(*mControlState, track) == -2;
}

bool tTurretLogic::fUpgradeLocked(tPlayer* player, s32 track) const
{
    const s32 step = fNextStep(*mControlState, track);
    // This comes before the multiplayer rule, so a finished track stays locked even where upgrades
    // are unlocked.
    if (step == -2)
    {
        return true;
    }
    if (tTurretServices::fGet().fVersusOrCustomize() && TurretDevVars::gUpgradesUnlockedInMP.mValue)
    {
        return false;
    }
    const lip::tDataTable* steps = fStepTable();
    // Without a player, a table or a known row there is no name to ask about, and the step counts
    // as unlocked.
    if (player == nullptr || steps == nullptr || step < 0)
    {
        return false;
    }
    return tTurretServices::fGet().fStepLocked(*player, steps->fRowName(static_cast<u32>(step)));
}

// Money is not looked at here; fTryToUpgrade finds out by attempting the purchase.
bool tTurretLogic::fCanUpgrade(tPlayer* player, s32 track) const
{
    return !fUpgradeMaxed(track) && !fUpgradeLocked(player, track) && !mUpgrading && !mRepairing;
}

// The result is also 0 when there is no next step, so ask fUpgradeMaxed to tell a free step from a
// finished track.
s32 tTurretLogic::fUpgradeCost(s32 track) const
{
    const lip::tDataTable* steps = fStepTable();
    const s32 step = fNextStep(*mControlState, track);
    return steps != nullptr && step >= 0 ? static_cast<s32>(tTableRowReader(*steps, step).fU32(cColStepCost))
                                         : 0;
}

tFilePathPtr tTurretLogic::fUpgradeIcon(s32 track) const
{
    const lip::tDataTable* steps = fStepTable();
    const s32 step = fNextStep(*mControlState, track);
    return steps != nullptr && step >= 0 ? tTableRowReader(*steps, step).fPath(cColStepIcon) : tFilePathPtr();
}

tStringPtr tTurretLogic::fUpgradeName(s32 track) const
{
    const lip::tDataTable* steps = fStepTable();
    const s32 step = fNextStep(*mControlState, track);
    return steps != nullptr && step >= 0 ? tTableRowReader(*steps, step).fString(cColStepName)
                                         : tStringPtr("");
}

tStringPtr tTurretLogic::fUpgradeDesc(s32 track) const
{
    const lip::tDataTable* steps = fStepTable();
    const s32 step = fNextStep(*mControlState, track);
    return steps != nullptr && step >= 0 ? tTableRowReader(*steps, step).fString(cColStepDesc)
                                         : tStringPtr("");
}

// Counts the steps still to be bought, not the track's full length. Adding fUpgradeAppliedCount
// gives the length, and a step in progress already counts as applied.
s32 tTurretLogic::fUpgradeStepCount(s32 track) const
{
    return fValidTrack(track)
               ? static_cast<s32>(mControlState->mTracks[static_cast<u32>(track)].mSteps.size())
               : 0;
}

s32 tTurretLogic::fUpgradeAppliedCount(s32 track) const
{
    return fValidTrack(track) ? mControlState->mTracks[static_cast<u32>(track)].mApplied : 0;
}

f32 tTurretLogic::fUpgradeDuration() const
{
    const lip::tDataTable* steps = fStepTable();
    // The time belongs to the pending step, so it has to be asked between fBeginUpgrade and the
    // end of the upgrade. Without a pending row, as during construction, it is 1.
    return steps != nullptr && mPendingUpgradeRow >= 0
               ? tTableRowReader(*steps, mPendingUpgradeRow).fF32(cColStepBuildTime)
               : 1.0f;
}

bool tTurretLogic::fShouldRepair() const
{
    const f32 health = fHealthPercent();
    // Full health is 1. The narrow band keeps rounding errors from offering a repair, while a
    // value above the band counts as well as one below it.
    return health < 0.99999f || health > 1.00001f;
}

// Looks only at the turret's state and the tutorial switch. Whether there is damage to mend is up
// to fShouldRepair, and fRepair asks both.
bool tTurretLogic::fCanRepair() const
{
    const tLevelLogic* level = tLevelLogic::fCurrent();
    return !mRepairing && !mDisrupted && !mUpgrading && !(level != nullptr && level->fTutDisableRepair());
}

// Upgrades ------------------------------------------------------------------------------------

void tTurretLogic::fSetStationsEnabled(bool on)
{
    for (u32 i = 0; i < fWeaponStationCount(); ++i)
    {
        const tWeaponStation* station = fWeaponStationPtr(i);
        for (u32 j = 0; j < station->fBankCount(); ++j)
        {
            station->fBankPtr(j)->fSetEnabled(on);
        }
    }
}

// The clock lasts as long as the work. fBeginUpgrade and fBeginConstruction ask for it, a
// replacement takes it over in fTakeOverFrom, and fEndFlip or fTakeBackUpgrade deletes it.
void tTurretLogic::fSpawnClock(tPlayer* player)
{
    tEntity* owner = fOwnerEntity();
    tEntity* clock = nullptr;
    if (owner == nullptr ||
        !tTurretServices::fGet().fSpawnClock(player, fAttributeSize() == 1, *owner, clock))
    {
        return;
    }
    mClockEntity = clock;
    if (mClockEntity)
    {
        Math::tMat3f matrix = mClockEntity->fGetMatrix();
        matrix.fSetOrientation(Math::tVec3f(0.0f, 0.0f, 1.0f), Math::tVec3f(0.0f, -1.0f, 0.0f));
        mClockEntity->fMoveToXForm(matrix);
    }
}

bool tTurretLogic::fTryToUpgrade(tPlayer* player, s32 track, bool unlocksAside)
{
    // unlocksAside leaves out only the lock check. A maxed track, a running upgrade or a repair
    // still refuses.
    if (player == nullptr ||
        !(unlocksAside ? !fUpgradeMaxed(track) && !mUpgrading && !mRepairing : fCanUpgrade(player, track)))
    {
        return false;
    }
    // The cost is that of the front step, so it must be read before fTakeUpgrade takes this step
    // off the track. Afterwards the same call would give the cost of the following one.
    const s32 cost = fUpgradeCost(track);
    const bool ignoreMoney = tTurretServices::fGet().fPurchasesIgnoreMoney();
    // The purchase is the last thing that can refuse. Once the money is gone, the method runs
    // through to true.
    if (!player->fAttemptPurchase(cost, ignoreMoney))
    {
        return false;
    }
    player->fStats().fIncStat(fStat("upgraded"), 1.0f);
    mOwnerPlayer = player;
    fTellActionNode(player, cActionUpgrade, track, *this);
    fTakeUpgrade(player, track);
    return true;
}

// Takes an upgrade that has already been decided, so unlike fTryToUpgrade it checks no locks or
// state, counts no statistic and tells no action node.
void tTurretLogic::fApplyUpgrade(tPlayer* player, s32 track)
{
    if (player == nullptr)
    {
        return;
    }
    // Forced, as it was paid there: the money stops at 0 here where it stopped there.
    player->fSpendMoney(fUpgradeCost(track));
    fTakeUpgrade(player, track);
}

void tTurretLogic::fTakeUpgrade(tPlayer* player, s32 track)
{
    mOwnerPlayer = player;
    if (const lip::tDataTable* steps = fStepTable())
    {
        const s32 step = fNextStep(*mControlState, track);
        // The bonuses come from the front step, so they are added before fBeginUpgrade removes it.
        // fTakeBackUpgrade subtracts the same two columns. An unknown row adds nothing, but its
        // upgrade still begins.
        if (step >= 0)
        {
            const tTableRowReader reader(*steps, step);
            mSellValueBonus += static_cast<s32>(reader.fU32(cColStepSellBonus));
            mRepairCostBonus += static_cast<s32>(reader.fU32(cColStepRepairBonus));
        }
    }
    fBeginUpgrade(player, track);
}

void tTurretLogic::fBeginUpgrade(tPlayer* player, s32 track)
{
    if (!fValidTrack(track) || mControlState->mTracks[static_cast<u32>(track)].mSteps.empty())
    {
        return;
    }
    tTurretUpgradeTrack& steps = mControlState->mTracks[static_cast<u32>(track)];
    if (mStatusIndicator)
    {
        // fUpgradeIcon describes the next step, so it has to be asked before that step is erased
        // below.
        mStatusIndicator->fShowStatusIcon(fUpgradeIcon(track));
    }
    // The row and track are kept because the step leaves the list now but takes effect only in
    // fFinishStatUpgrade. fTakeBackUpgrade needs both to put it back.
    mPendingUpgradeRow = steps.mSteps.front();
    mPendingUpgradeTrack = track;
    steps.mSteps.erase(steps.mSteps.begin());
    mUpgrading = true;
    fSendEvent(GAME_EVENT_UPGRADE_BEGIN);
    // From here fMoveST rolls the turret toward a half turn. It takes no damage and its banks stay
    // off until fRiseFromUpgrade.
    mFlipping = true;
    mFlipDown = true;
    fSetTakesDamage(false);
    fSetStationsEnabled(false);
    fSpawnClock(player);
    fPostAudioEvent(cAudioSink);
    fPostAudioEvent(cAudioClock);
    bool allMaxed = true;
    for (s32 t = 0; t < cTrackCount; ++t)
    {
        // Asked after the step was taken off, so buying the last step of the last open track
        // already reports all tracks as maxed.
        allMaxed = allMaxed && fUpgradeMaxed(t);
    }
    fPostHostTutorial(cTutorialTurretUpgrade, allMaxed, fUnitId());
    ++steps.mApplied;
}

// Gives a step its effect and leaves the track lists to the callers. The rows of the upgrades
// table come first, then the script, then the invested value. A negative row changes nothing, the
// invested value included.
void tTurretLogic::fApplyUpgradeStep(s32 row)
{
    const lip::tDataTable* steps = fStepTable();
    if (steps == nullptr || row < 0)
    {
        return;
    }
    const tTableRowReader reader(*steps, row);
    const lip::tDataTable* upgrades = tTurretServices::fGet().fUpgradesTable();
    tWeapon* weapon = fWeapon0();
    if (upgrades != nullptr)
    {
        for (const lip::Str& key : reader.fRead<tDataTableList<lip::Str>>(cColStepUpgrades))
        {
            const tStringPtr name = fKeyString(key);
            const s32 u = name.fEmpty() ? -1 : upgrades->fRowIndex(name);
            // An empty or unknown key is skipped, and the step's other rows still apply.
            if (u < 0)
            {
                continue;
            }
            fApplyUpgradeRow(*upgrades, u);
            // Without a weapon 0 the row still has its effect on the turret itself, through the
            // call above.
            if (weapon == nullptr)
            {
                continue;
            }
            weapon->fOverrides().fApplyUpgradeRow(*upgrades, u, tWeaponDescTable::fInstance());
            // The limits are read after the row has changed the weapon, so the camera gets the new
            // range. Weapon pitch is in degrees and the camera's in radians: 45 becomes about
            // 0.785.
            mControlState->mCameraMinPitch = weapon->fMinPitch() * cDegToRad;
            mControlState->mCameraMaxPitch = weapon->fMaxPitch() * cDegToRad;
            // The row may move weapon 0's fire to another part of the turret (a second barrel
            // that the upgrade shows); a name nothing below the turret has keeps the old one.
            const tStringPtr firing = tTableRowReader(*upgrades, u).fString(cColUpgradeFiringEntity);
            if (tEntity* child = firing.fEmpty() || fOwnerEntity() == nullptr
                                     ? nullptr
                                     : fOwnerEntity()->fFirstChildWithName(firing, true))
            {
                weapon->fSetTurretEntity(child);
            }
        }
        if (tWeaponStation* station = fStation0())
        {
            // Once after the loop, so that the summary takes in all rows of the step together.
            station->fRecomputeSummary();
        }
    }
    if (const tEntity* owner = fOwnerEntity(); owner != nullptr && owner->fLogicHolder().fHasScriptObject())
    {
        const tScriptFunction apply(owner->fLogicHolder().fScriptObject(), "ApplyUpgrade");
        // The script function is optional; an object without it is passed over.
        if (!apply.fIsNull())
        {
            apply.fCall(reader.fString(cColStepArg0), reader.fString(cColStepArg1));
        }
    }
    // The cost counts as invested when the step takes effect, not when it is paid, so a pending
    // upgrade is not in it yet. Starting levels from the entity count too.
    mInvestedValue += static_cast<s32>(reader.fU32(cColStepCost));
}

// Writes the next step's rows into the caller's overrides and leaves the turret and its track
// unchanged. True means that there is a step, even if none of its keys names a known row.
bool tTurretLogic::fPreviewUpgrade(tWeaponOverrides& overrides, s32 track) const
{
    const s32 step = fNextStep(*mControlState, track);
    const lip::tDataTable* steps = fStepTable();
    const lip::tDataTable* upgrades = tTurretServices::fGet().fUpgradesTable();
    if (step < 0 || steps == nullptr)
    {
        return false;
    }
    if (upgrades != nullptr)
    {
        for (const lip::Str& key :
             tTableRowReader(*steps, step).fRead<tDataTableList<lip::Str>>(cColStepUpgrades))
        {
            const s32 u = upgrades->fRowIndex(fKeyString(key));
            if (u >= 0)
            {
                overrides.fApplyUpgradeRow(*upgrades, u, tWeaponDescTable::fInstance());
            }
        }
    }
    return true;
}

bool tTurretLogic::fTakeBackUpgrade(s32 track)
{
    // Only the pending upgrade of this same track can be taken back. Construction has no step to
    // return, and once fFinishStatUpgrade has cleared the pending row it is too late.
    if (!mUpgrading || mConstructing || mPendingUpgradeRow < 0 || track != mPendingUpgradeTrack ||
        !fValidTrack(track))
    {
        return false;
    }
    tTurretUpgradeTrack& steps = mControlState->mTracks[static_cast<u32>(track)];
    if (const lip::tDataTable* table = fStepTable())
    {
        const tTableRowReader reader(*table, mPendingUpgradeRow);
        mSellValueBonus -= static_cast<s32>(reader.fU32(cColStepSellBonus));
        mRepairCostBonus -= static_cast<s32>(reader.fU32(cColStepRepairBonus));
    }
    // The step goes back to the front, where it came from. With rows 4, 7, 9, taking the upgrade
    // leaves 7, 9 and one applied; this restores 4, 7, 9 and none applied. The money is not
    // touched here.
    steps.mSteps.insert(steps.mSteps.begin(), mPendingUpgradeRow);
    steps.mApplied = std::max(steps.mApplied - 1, 0);
    mPendingUpgradeRow = -1;
    mPendingUpgradeTrack = -1;
    if (mClockEntity)
    {
        mClockEntity->fDelete();
        mClockEntity.fRelease();
    }
    // Raises the turret without applying the step. It also clears mUpgrading, which is what makes
    // a later fUpgradeFinished do nothing.
    fRiseFromUpgrade();
    return true;
}

bool tTurretLogic::fTakeBackRepair(f32 hitPoints)
{
    if (!mRepairing)
    {
        return false;
    }
    mRepairing = false;
    fSetTakesDamage(true);
    fSetStationsEnabled(true);
    // The caller supplies the health to go back to, which undoes what fRepairProgress has added so
    // far. It is capped at the present maximum.
    fSetHitPoints(std::min(hitPoints, fMaxHitPoints()));
    fUpdateMarkerHealth();
    if (mStatusIndicator)
    {
        mStatusIndicator->fHideStatus();
    }
    return true;
}

void tTurretLogic::fUpgradeFinished()
{
    // An upgrade taken back has nothing left to finish.
    if (!mUpgrading)
    {
        return;
    }
    // Three kinds of work end here: a construction only rises, an upgrade to another unit replaces
    // this turret, and a step from a track is applied before the rise.
    if (mConstructing)
    {
        fRiseFromUpgrade();
    }
    else if (!mUpgradeUnitId.fEmpty())
    {
        fReplaceBy(mUpgradeUnitId, false);
    }
    else if (mPendingUpgradeRow != -1)
    {
        fFinishStatUpgrade();
    }
    fUpdateMarkerHealth();
    fPostAudioEvent(cAudioUpgradeApplied);
    fPostAudioEvent(cAudioUpgradeDone);
}

void tTurretLogic::fFinishStatUpgrade()
{
    const s32 row = mPendingUpgradeRow;
    // Cleared before the step is applied, so that fTakeBackUpgrade refuses a step that has taken
    // effect.
    mPendingUpgradeRow = -1;
    fPostAudioEvent(cAudioUpgradeApplied);
    fApplyUpgradeStep(row);
    // The build site learns its new owner player once build sites keep one.
    fRiseFromUpgrade();
}

// The common end of a construction, a finished step and an upgrade taken back. Damage and weapons
// return as the rise starts, while mFlipping stays set until fMoveST sees the flip value below
// 0.01 and calls fEndFlip.
void tTurretLogic::fRiseFromUpgrade()
{
    mFlipDown = false;
    mFlipping = true;
    mUpgrading = false;
    mConstructing = false;
    fSetTakesDamage(true);
    fSetStationsEnabled(true);
    fApplyShotStats();
    if (mStatusIndicator)
    {
        mStatusIndicator->fHideStatus();
    }
}

void tTurretLogic::fQuickSwitchTo(const tStringPtr& unitId)
{
    fReplaceBy(unitId, true);
}

// Serves two cases. After an upgrade the new unit takes over owner and name and the old one is
// deleted here. In a switch both exist for a while: the old one rolls down as the new one rolls
// up, and the new turret's fEndFlip deletes the old.
void tTurretLogic::fReplaceBy(const tStringPtr& unitId, bool isSwitch)
{
    if (isSwitch)
    {
        fPostAudioEvent(cAudioSink);
        fPostAudioEvent(cAudioClock);
        mFlipDown = true;
        mFlipping = true;
    }
    else
    {
        fPostAudioEvent(cAudioUpgradeApplied);
    }
    tEntity* owner = fOwnerEntity();
    tEntity* parent = owner != nullptr ? owner->fParent() : nullptr;
    // The new unit is spawned below the same parent, so a turret without one cannot be replaced.
    if (parent == nullptr)
    {
        return;
    }
    tEntity* spawned = tTurretServices::fGet().fSpawnUnitScene(unitId, fCountry(), *parent);
    tTurretLogic* next = spawned != nullptr ? fFromEntity(spawned) : nullptr;
    if (next == nullptr)
    {
        return;
    }
    Math::tMat3f placement = owner->fGetMatrix();
    // In a switch the old turret is still upright, so the new one starts a half turn away from it.
    // After an upgrade the old one is already rolled over, and its pose is used as it is.
    if (isSwitch)
    {
        placement =
            placement * Math::tMat3f(Math::tQuatf(Math::tAxisAnglef(Math::tVec3f(0.0f, 0.0f, 1.0f), cPi)),
                                     Math::tVec3f(0.0f, 0.0f, 0.0f));
    }
    spawned->fMoveToXForm(placement);
    next->fSetCreationType(isSwitch ? cCreationFromBuildSite : fCreationType());
    if (owner->fHasAnyGameTag(cTagSelectable))
    {
        spawned->fAddGameTags(cTagSelectable);
    }
    next->fSetTeam(fTeam());
    next->fTakeOverFrom(*this);
    if (!isSwitch)
    {
        next->mOwnerPlayer = mOwnerPlayer;
        next->fSetOwningPlayer(fOwningPlayer());
        spawned->fSetName(owner->fGetNameStr());
    }
    fTellActionNode(mOwnerPlayer.fGetRawPtr(), cActionReplaced, -1, *next);
    if (!isSwitch)
    {
        if (mStatusIndicator)
        {
            mStatusIndicator->fHideStatus();
        }
        owner->fDelete();
        return;
    }
    for (const tTurretUser& user : mControlState->mUsers)
    {
        // The users are only noted here. The new turret locks them in when its flip ends, just
        // before it deletes this one.
        next->mControlState->mRelockUsers.push_back(user);
    }
    next->mReplacedTurretEntity.fReset(owner);
    // Makes the new turret roll the opposite way, and makes fComputeFacing hold the copied facing
    // until the flip is over.
    next->mFlipReversed = true;
    constexpr u32 cTagSwitchCopied = 0x2000000;
    if (owner->fHasAnyGameTag(cTagSwitchCopied))
    {
        spawned->fAddGameTagsRecursive(cTagSwitchCopied);
    }
}

void tTurretLogic::fTakeOverFrom(const tTurretLogic& old)
{
    mFlipping = true;
    // A flip value of 1 matches the rolled placement that fReplaceBy gives the new entity, so the
    // rise starts without a jump.
    mFlipLerp.mValue = 1.0f;
    // The running clock passes to the new turret, whose fEndFlip deletes it.
    mClockEntity = old.mClockEntity;
    mBaseEntity = old.mBaseEntity;
    mBaseXForm = old.mBaseXForm;
    mFacing = old.mFacing;
    // Keeps fAttachToBase from working out a base of its own, which would replace the rest pose
    // copied above.
    mAttached = true;
}

void tTurretLogic::fBeginConstruction(tPlayer* player)
{
    // Construction runs as a kind of upgrade: fUpgradeFinished ends it, and until then the flag
    // blocks upgrades, repair and selling. mConstructing tells the two apart.
    mUpgrading = true;
    mConstructing = true;
    mFlipDown = true;
    mFlipping = true;
    // Value and target are both 1, so the turret stays turned over until fRiseFromUpgrade sets the
    // target to 0.
    mFlipLerp.mValue = 1.0f;
    fSetTakesDamage(false);
    fSetStationsEnabled(false);
    if (tEntity* owner = fOwnerEntity())
    {
        const Math::tMat3f turn(Math::tQuatf(Math::tAxisAnglef(Math::tVec3f(0.0f, 0.0f, 1.0f), cPi)),
                                Math::tVec3f(0.0f, 0.0f, 0.0f));
        // The entity is rolled by hand to match a flip value of 1. If fAttachToBase runs during
        // construction it takes the same half turn out again and finds the upright rest pose.
        owner->fMoveToXForm(owner->fGetMatrix() * turn);
    }
    fSpawnClock(player);
}

// Repair --------------------------------------------------------------------------------------

bool tTurretLogic::fRepair(tPlayer* player)
{
    if (player == nullptr || !fShouldRepair() || !fCanRepair())
    {
        return false;
    }
    // The cost is a float and loses its fraction: 99.7 is charged as 99, and a value too large for
    // s32 stops at its limit. The false means that a repair does not ignore money, where an
    // upgrade may.
    if (!player->fAttemptPurchase(Ekr::fTruncateSaturated<Ekr::s32>(fRepairCost()), false))
    {
        return false;
    }
    player->fStats().fIncStat(fStat("repaired"), 1.0f);
    // Health is read before the repair raises it. At or below the rescue percentage the repair
    // counts in both statistics.
    const bool rescue = fHealthPercent() <= TurretDevVars::gRescuePercent.mValue;
    if (rescue)
    {
        player->fStats().fIncStat(fStat("rescued"), 1.0f);
    }
    fPostHostTutorial(cTutorialTurretRepair, rescue, fUnitId());
    fTellActionNode(player, cActionRepair, -1, *this);
    fRepairEffects();
    return true;
}

// Puts the turret into repair without checks or payment. fRepairFinished and fTakeBackRepair undo
// the flag, the damage lock and the disabled banks.
void tTurretLogic::fRepairEffects()
{
    mRepairing = true;
    fSetTakesDamage(false);
    fSetStationsEnabled(false);
    fSendEvent(GAME_EVENT_REPAIR_BEGIN);
    if (mStatusIndicator)
    {
        mStatusIndicator->fShowStatusIcon(
            tFilePathPtr("gui\\textures\\cursor\\repair_wrench_indicator_g.png"));
    }
    fPostAudioEvent(cAudioRepairBegin);
}

// Moves in a straight line from the starting share of health to full as p goes from 0 to 1. With
// start 0.4, p 0.5 and a maximum of 200 the result is 140. If the turret already has 150 it keeps
// them, so progress does not lower health that is within the maximum.
f32 tTurretLogic::fRepairHitPoints(f32 start, f32 p, f32 current, f32 maximum) noexcept
{
    const f32 wanted = ((1.0f - start) * p + start) * maximum;
    return std::min(std::max(wanted, current), maximum);
}

void tTurretLogic::fRepairProgress(f32 p)
{
    // A repair taken back (fTakeBackRepair) makes no progress.
    if (!mRepairing)
    {
        return;
    }
    tHitPointSyncComponent* component = fLinkedHitPointComponent();
    // Only the side with authority writes hit points, or a turret without a sync component.
    // Elsewhere the call just updates the indicator and the marker.
    if (component == nullptr || component->fIsAuthority())
    {
        const f32 before = fHitPoints();
        const f32 after = fRepairHitPoints(mRepairStartHealth, p, before, fMaxHitPoints());
        fSetHitPoints(after);
        if (component != nullptr)
        {
            // Records the real gain, which is 0 when the health was already ahead of the progress.
            component->fRecordGain(after - before);
        }
    }
    if (mStatusIndicator)
    {
        mStatusIndicator->fSetStatusProgress(p);
    }
    fUpdateMarkerHealth();
}

void tTurretLogic::fRepairFinished()
{
    if (!mRepairing)
    {
        return;
    }
    mRepairing = false;
    fSetTakesDamage(true);
    fSetStationsEnabled(true);
    // Ends on full health even if the last progress call came before p reached 1.
    fResetHitPoints();
    fUpdateMarkerHealth();
    if (mStatusIndicator)
    {
        mStatusIndicator->fHideStatus();
    }
    fPostAudioEvent(cAudioRepairDone);
}

// Selling and disruption ----------------------------------------------------------------------

bool tTurretLogic::fTryToSell(tPlayer* player)
{
    const tLevelLogic* level = tLevelLogic::fCurrent();
    if (player == nullptr || mUpgrading || mRepairing || mDisrupted || mSellingDisabled ||
        (level != nullptr && level->fTutDisableSell()))
    {
        if (player != nullptr)
        {
            // A refused sale still refreshes the radial menu of a known player; the turret and the
            // money stay as they are.
            tTurretServices::fGet().fRefreshRadialMenu(*player);
        }
        return false;
    }
    // The price is worked out while the turret still exists, and loses its fraction as the repair
    // cost does.
    player->fAddInGameMoney(Ekr::fTruncateSaturated<Ekr::s32>(fSellValue()));
    tTurretServices::fGet().fPlayerAudio(*player, cAudioSold);
    fTellActionNode(player, cActionSell, -1, *this);
    // Last: an entity outside a scene graph is deleted at once, and this turret with it.
    fPostHostTutorial(cTutorialTurretSell, false, fUnitId());
    if (tEntity* owner = fOwnerEntity())
    {
        owner->fDelete();
    }
    return true;
}

void tTurretLogic::fSetDisrupted(bool on)
{
    // A repeated call with the same state does nothing, so use is not ended twice and each event
    // is sent once per change.
    if (on == mDisrupted)
    {
        return;
    }
    if (on)
    {
        fEndAllUse();
        fSetStationsEnabled(false);
        fSetSelectable(false);
        fSendEvent(GAME_EVENT_START_DISRUPTION);
    }
    else
    {
        // A turret caught in a flip heads back up once the disruption ends.
        mFlipDown = false;
        fSetStationsEnabled(true);
        fSetSelectable(true);
        fSendEvent(GAME_EVENT_END_DISRUPTION);
    }
    // Set last, so the calls above still run with the old state.
    mDisrupted = on;
}
} // namespace Gav
