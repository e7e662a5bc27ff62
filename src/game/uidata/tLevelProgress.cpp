/*
 * Keeps stored level results in step with the level data and answers questions about completion,
 * locks, keys and decorations from the two together. A tracker is created first and attached to
 * its resource afterwards; the load callback then prunes what the data lacks and adds a record for
 * each listed level that has none. Completion is read from the store, keys and decorations from
 * the table rows, and locking needs both. The level tables file and the decorations table sit in
 * process-wide slots, so a change to either slot is seen by later calls from anywhere.
 */
#include "game/uidata/tLevelProgress.hpp"
#include "game/services/DevelopmentBuild.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"

#include <algorithm>
#include <vector>

namespace Gav
{
using namespace Ekr;

namespace
{
// The unlock switch acts only in development programs; the shipped program ignores it from
// option files too.
tDevVarBool gUnlockAllLevels("Gameplay_Profile_UnlockAllLevels", false);

// The pointer object is allocated on the first call and never deleted, so the slot can still be
// used while other static objects are being destroyed, whatever their order.
tResourcePtr& fLevelTablesSlot()
{
    static tResourcePtr* const file = new tResourcePtr();
    return *file;
}

tDecorationTablePtr& fDecorationsSlot()
{
    static tDecorationTablePtr* const table = new tDecorationTablePtr();
    return *table;
}

// Null stands for no file as well as for a file that has not loaded, so callers need one test
// before they use the tables.
const lip::tDataTableFile* fLoadedTables(const tResourcePtr& file)
{
    return file && file->fIsLoaded() ? file->fFileAs<lip::tDataTableFile>(Rtti::FixedId::tDataTableFile)
                                     : nullptr;
}

constexpr u32 cNormal = 1;
} // namespace

// The store -------------------------------------------------------------------------------------

void tLevelProgress::fSetDecorationTable(const tDecorationTablePtr& table)
{
    fDecorationsSlot() = table;
}

// Files are compared by identity. A second call with the same resource keeps the table already
// held, while a new resource object gets a new table even if its content is equal.
void tLevelProgress::fUseDecorationsFile(const tResourcePtr& file)
{
    const tDecorationTablePtr& held = fDecorationsSlot();
    if (!held || held->fResource().fGetRawPtr() != file.fGetRawPtr())
    {
        fDecorationsSlot() = tDecorationTable::fCreate(file);
    }
}

const tDecorationTablePtr& tLevelProgress::fDecorationTable()
{
    return fDecorationsSlot();
}

// A miss leaves the store unchanged, unlike fFindOrAddTable. The result points into the store, so
// it must not be used after the list is removed or pruned.
tLevelProgress::tTableEntry* tLevelProgress::fFindTable(const tStringPtr& table)
{
    const auto found = mTables.find(table);
    return found != mTables.end() ? &found->second : nullptr;
}

tLevelScores* tLevelProgress::fFindScores(tTableEntry& entry, const tStringPtr& level)
{
    const auto found = entry.find(level);
    return found != entry.end() ? &found->second : nullptr;
}

tLevelScores* tLevelProgress::fScores(const tStringPtr& table, const tStringPtr& level)
{
    tTableEntry* entry = fFindTable(table);
    return entry != nullptr ? fFindScores(*entry, level) : nullptr;
}

// Names are collected first and erased after the walk, because erasing the entry being visited
// would break the loop's iterator. A full batch may have left stale names behind, so the map is
// walked again. With exactly 128 stale names the second pass finds nothing and ends the loop,
// giving 2; an empty map still gives 1.
template <typename tMap, typename tKeep>
u32 tLevelProgress::fPruneMap(tMap& map, tKeep&& keep)
{
    u32 passes = 0;
    bool full = true;
    std::vector<tStringPtr> stale;
    stale.reserve(cPruneBatch);
    while (full)
    {
        ++passes;
        stale.clear();
        for (auto& [name, value] : map)
        {
            if (!keep(name, value))
            {
                stale.push_back(name);
                if (stale.size() == cPruneBatch)
                {
                    break;
                }
            }
        }
        full = stale.size() == cPruneBatch;
        for (const tStringPtr& name : stale)
        {
            // The name refers to the copy in the batch and not to the map's own key, so it stays
            // valid while the entry is destroyed.
            map.erase(name);
        }
    }
    return passes;
}

// Lists go first, so the levels of a stale list are not walked one by one. The answer counts at
// least one pass for the lists and one for each list that remains.
u32 tLevelProgress::fPrune()
{
    if (!fIsLoaded())
    {
        return 0;
    }
    u32 passes = fPruneMap(mTables, [&](const tStringPtr& table, tTableEntry&) { return fHasTable(table); });
    for (auto& entry : mTables)
    {
        const tStringPtr& table = entry.first;
        // Only the inner map loses entries here, so the walk over the lists stays valid.
        passes += fPruneMap(entry.second,
                            [&](const tStringPtr& level, tLevelScores&) { return fHasLevel(table, level); });
    }
    return passes;
}

bool tLevelProgress::fUnlockAllLevels()
{
    return fDevelopmentBuild() && static_cast<bool>(gUnlockAllLevels);
}

// Shared answers --------------------------------------------------------------------------------

bool tLevelProgress::fIsTableComplete(u32 difficulty, const tStringPtr& table)
{
    // The records are asked directly and not through the virtual fIsComplete, so the goal bits
    // that a weekly war mission also needs there play no part in this answer.
    const tTableEntry* entry = fFindTable(table);
    return entry != nullptr &&
           std::all_of(entry->begin(), entry->end(),
                       [difficulty](const auto& level) { return level.second.fIsCompleteOn(difficulty); });
}

// The virtual fLevelRow chooses the table, so one body serves both kinds: a campaign reads the
// table named by the argument, a weekly war reads its own level table. An unknown level gives an
// empty text.
tStringPtr tLevelProgress::fRewardOfferKey(const tStringPtr& table, const tStringPtr& level)
{
    const tLevelRowRef row = fLevelRow(table, level);
    return row.fIsValid() ? row.mTable->fText(tLevelTable::cRewardOfferKey, row.mRow) : tStringPtr("");
}

tStringPtr tLevelProgress::fSessionStatKey(const tStringPtr& table, const tStringPtr& level)
{
    const tLevelRowRef row = fLevelRow(table, level);
    return row.fIsValid() ? row.mTable->fText(tLevelTable::cSessionStatKey, row.mRow) : tStringPtr("");
}

tStringPtr tLevelProgress::fOrviaAction(const tStringPtr& table, const tStringPtr& level)
{
    const tLevelRowRef row = fLevelRow(table, level);
    return row.fIsValid() ? row.mTable->fText(tLevelTable::cOrviaAction, row.mRow) : tStringPtr("");
}

// Goes from the level's row to its list of decoration names, and from name n to a row of the
// shared decorations table. For a level listing KillFifty and NoLeaks, n = 1 looks up NoLeaks and
// n = 2 is past the end.
tDecorationRowRef tLevelProgress::fDecoration(const tStringPtr& table, const tStringPtr& level, s32 n)
{
    const tLevelRowRef row = fLevelRow(table, level);
    if (!row.fIsValid() || n < 0)
    {
        return {};
    }
    const std::vector<tStringPtr> names = row.mTable->fTextList(tLevelTable::cDecorations, row.mRow);
    const tDecorationTablePtr& decorations = fDecorationTable();
    if (static_cast<u32>(n) >= names.size() || !decorations)
    {
        return {};
    }
    const s32 decoration = decorations->fRowIndex(names[static_cast<u32>(n)]);
    return decoration >= 0 ? tDecorationRowRef{decorations, decoration} : tDecorationRowRef{};
}

// Campaign --------------------------------------------------------------------------------------

tCampaignProgress::tCampaignProgress(const tResourcePtr& levelTables) : mFile(levelTables) {}

// The counted pointer takes the tracker before the load starts, because the load callback can run
// inside fStartLoad and should find the tracker already owned.
tLevelProgressPtr tCampaignProgress::fCreate(const tResourcePtr& levelTables)
{
    if (!levelTables)
    {
        return tLevelProgressPtr();
    }
    tCampaignProgress* tracker = new tCampaignProgress(levelTables);
    tLevelProgressPtr held(tracker);
    tracker->fStartLoad();
    return held;
}

void tCampaignProgress::fSetLevelTablesFile(const tResourcePtr& levelTables)
{
    fLevelTablesSlot() = levelTables;
}

const tResourcePtr& tCampaignProgress::fLevelTablesFile()
{
    return fLevelTablesSlot();
}

// The slot is read once, at creation. A later fSetLevelTablesFile does not move existing trackers
// to the new file, since each holds its own pointer.
tLevelProgressPtr tCampaignProgress::fCreateForRecord()
{
    const tResourcePtr& file = fLevelTablesSlot();
    return file ? fCreate(file) : fCreateDetached();
}

// fStartLoad must not be called on this tracker, as it uses mFile without a null test.
tLevelProgressPtr tCampaignProgress::fCreateDetached()
{
    // Never loaded: every list and level is kept.
    return tLevelProgressPtr(new tCampaignProgress(tResourcePtr()));
}

// The observer carries a raw pointer to this tracker, and the file may outlive it. Without the
// detach, a load that finishes later would call into a destroyed object.
tCampaignProgress::~tCampaignProgress()
{
    mOnLoaded.fDetachAll();
}

// Runs at creation and again after fReload has changed mFile. Detaching first ends any wait on the
// earlier resource, so the single observer is tied to the current one.
void tCampaignProgress::fStartLoad()
{
    mOnLoaded.fDetachAll();
    if (!mFile->fIsLoaded())
    {
        mFile->fLoadDefault(this);
    }
    mFile->fCallWhenLoaded(mOnLoaded);
}

// Existing records are found and left alone, so stored scores survive; only levels without a
// record get a new zero one. A failed load returns before pruning and leaves the store whole.
void tCampaignProgress::fOnLoaded(void* object, tResource&, u32 success)
{
    auto& tracker = *static_cast<tCampaignProgress*>(object);
    if (success == 0 || !tracker.fIsLoaded())
    {
        return;
    }
    tracker.mOnLoaded.fDetachAll();
    tracker.fPrune();
    const lip::tDataTableFile* file = fLoadedTables(tracker.mFile);
    for (u32 t = 0; file != nullptr && t < file->fTableCount(); ++t)
    {
        const lip::tDataTable* table = file->fTable(static_cast<s32>(t));
        if (table == nullptr)
        {
            continue;
        }
        tTableEntry& entry = tracker.fFindOrAddTable(table->fName());
        for (u32 row = 0; row < table->fRowCount(); ++row)
        {
            fFindOrAddScores(entry, table->fRowName(row));
        }
    }
}

// A file with a load under way counts as not loaded, which makes fHasTable and fHasLevel answer
// true and fPrune do nothing. The tables are tested first because that test also catches the null
// mFile of a detached tracker.
bool tCampaignProgress::fIsLoaded()
{
    return fLoadedTables(mFile) != nullptr && !mFile->fIsLoading();
}

bool tCampaignProgress::fHasTable(const tStringPtr& table)
{
    if (!fIsLoaded())
    {
        return true;
    }
    return fLoadedTables(mFile)->fFindTable(table) != nullptr;
}

bool tCampaignProgress::fHasLevel(const tStringPtr& table, const tStringPtr& level)
{
    if (!fIsLoaded())
    {
        return true;
    }
    const lip::tDataTable* rows = fLoadedTables(mFile)->fFindTable(table);
    return rows != nullptr && rows->fRowIndex(level) >= 0;
}

// For a known table and an unknown level the view is still returned, with a negative row, so
// callers have to test fIsValid and not just the table pointer.
tLevelRowRef tCampaignProgress::fLevelRow(const tStringPtr& table, const tStringPtr& level)
{
    tLevelTablePtr view = tLevelTable::fFindOrCreate(mFile, table);
    if (!view)
    {
        return {};
    }
    const s32 row = view->fRowIndex(level);
    return {view, row};
}

s32 tCampaignProgress::fLevelIndex(const tStringPtr& table, const tStringPtr& level)
{
    return fLevelRow(table, level).mRow;
}

bool tCampaignProgress::fIsComplete(u32 difficulty, const tStringPtr& table, const tStringPtr& level)
{
    const tLevelScores* scores = fScores(table, level);
    return scores != nullptr && scores->fIsCompleteOn(difficulty);
}

// Position n is the number of the goal bit, and the bit is kept without a difficulty. Negative
// positions are refused before the conversion to unsigned.
bool tCampaignProgress::fIsDecorationComplete(const tStringPtr& table, const tStringPtr& level, s32 n)
{
    const tLevelScores* scores = fScores(table, level);
    return scores != nullptr && n >= 0 && scores->fIsGoalComplete(static_cast<u32>(n));
}

// Each requirement must be complete on the same difficulty that is asked about, and the first one
// that is not settles the answer. An unknown table or level counts as unlocked.
bool tCampaignProgress::fIsLocked(u32 difficulty, const tStringPtr& table, const tStringPtr& level)
{
    if (fUnlockAllLevels())
    {
        return false;
    }
    const tLevelTablePtr view = tLevelTable::fFindOrCreate(mFile, table);
    if (!view)
    {
        return false;
    }
    const s32 row = view->fRowIndex(level);
    if (!view->fHasRow(row))
    {
        return false;
    }
    // Requirements are levels of the same table; a level the store lacks is not complete.
    for (const tStringPtr& required : view->fTextList(tLevelTable::cUnlockRequirementList, row))
    {
        if (!fIsComplete(difficulty, table, required))
        {
            return true;
        }
    }
    return false;
}

f32 tCampaignProgress::fSecondsLockedRemaining(const tStringPtr&, const tStringPtr&)
{
    return -1.0f;
}

// Replaces a withdrawn file with the one the depot now gives for the same id. True means the new
// load was started, not that it has finished; when the depot has no successor the old file stays
// in use.
bool tCampaignProgress::fReload()
{
    if (!mFile || !mFile->fIsWithdrawn() || mFile->fDepot() == nullptr)
    {
        return false;
    }
    const tResourcePtr newer = mFile->fDepot()->fQuery(mFile->fId());
    if (!newer)
    {
        return false;
    }
    mFile = newer;
    fStartLoad();
    return true;
}

// Weekly war ------------------------------------------------------------------------------------

tWeeklyWarProgress::tWeeklyWarProgress(const tStringPtr& war, const tWeeklyWarTablePtr& wars,
                                       const tLevelTablePtr& warLevels)
    : mWar(war), mWars(wars), mWarLevels(warLevels), mClock(&Time::fUtcNow)
{
}

tLevelProgressPtr tWeeklyWarProgress::fCreate(const tStringPtr& war, const tWeeklyWarTablePtr& wars,
                                              const tLevelTablePtr& warLevels)
{
    if (war.fEmpty())
    {
        return tLevelProgressPtr();
    }
    tWeeklyWarProgress* tracker = new tWeeklyWarProgress(war, wars, warLevels);
    tLevelProgressPtr held(tracker);
    tracker->fWatch();
    return held;
}

tWeeklyWarProgress::~tWeeklyWarProgress()
{
    mOnLoaded.fDetachAll();
}

// Unlike the campaign's fStartLoad, this asks for no load and only waits for the file. A tracker
// without wars gets no callback and so stays unloaded.
void tWeeklyWarProgress::fWatch()
{
    mOnLoaded.fDetachAll();
    if (mWars && mWars->fResource())
    {
        mWars->fResource()->fCallWhenLoaded(mOnLoaded);
    }
}

void tWeeklyWarProgress::fOnLoaded(void* object, tResource& file, u32 success)
{
    auto& tracker = *static_cast<tWeeklyWarProgress*>(object);
    if (success == 0 || !file.fIsLoaded())
    {
        return;
    }
    tracker.mOnLoaded.fDetachAll();
    // A file without a table of the war leaves the tracker unloaded and empty.
    tracker.mMissions = tracker.mWars ? tracker.mWars->fWarMissionTable(tracker.mWarLevels, tracker.mWar)
                                      : tWeeklyWarMissionTablePtr();
    // A view with a negative table index is dropped, so from here on a non-null mMissions means
    // that the war has a table.
    if (tracker.mMissions && tracker.mMissions->fTableIndex() < 0)
    {
        tracker.mMissions = tWeeklyWarMissionTablePtr();
    }
    // This has to follow the assignment of mMissions, which fIsLoaded and fHasTable read. With
    // mMissions null the tracker counts as unloaded and nothing is pruned.
    tracker.fPrune();
    if (!tracker.mMissions)
    {
        return;
    }
    for (u32 week = 0; week < tracker.mMissions->fRowCount(); ++week)
    {
        tTableEntry& entry = tracker.fFindOrAddTable(tracker.mMissions->fRowName(static_cast<s32>(week)));
        for (const tStringPtr& mission : tracker.mMissions->fMissions(static_cast<s32>(week)))
        {
            fFindOrAddScores(entry, mission);
        }
    }
}

// Three sources must be there together: the list of wars, this war's missions and the war's level
// rows. If one is absent, pruning is held off.
bool tWeeklyWarProgress::fIsLoaded()
{
    const auto loaded = [](const tResourcePtr& file) { return fLoadedTables(file) != nullptr; };
    return mWars && loaded(mWars->fResource()) && mMissions && loaded(mMissions->fResource()) && mWarLevels &&
           loaded(mWarLevels->fResource());
}

bool tWeeklyWarProgress::fHasTable(const tStringPtr& week)
{
    return !fIsLoaded() || mMissions->fRowIndex(week) >= 0;
}

bool tWeeklyWarProgress::fHasLevel(const tStringPtr& week, const tStringPtr& mission)
{
    if (!fIsLoaded())
    {
        return true;
    }
    return fHasTable(week) && fLevelIndex(week, mission) >= 0;
}

// The answer is the mission's place within its week, which is also its place in the unlock order,
// and not its row in the level table; fLevelRow gives that row.
s32 tWeeklyWarProgress::fLevelIndex(const tStringPtr& week, const tStringPtr& mission)
{
    if (!mMissions)
    {
        return -1;
    }
    const s32 row = mMissions->fRowIndex(week);
    if (row < 0)
    {
        return -1;
    }
    const std::vector<tStringPtr> missions = mMissions->fMissions(row);
    const auto found = std::find_if(missions.begin(), missions.end(),
                                    [&](const tStringPtr& name) { return name.fId() == mission.fId(); });
    return found != missions.end() ? static_cast<s32>(found - missions.begin()) : -1;
}

tLevelRowRef tWeeklyWarProgress::fLevelRow(const tStringPtr& week, const tStringPtr& mission)
{
    // Without the war's own table no mission is known.
    if (!fHasLevel(week, mission) || !mWarLevels || fLevelIndex(week, mission) < 0)
    {
        return {};
    }
    return {mWarLevels, mWarLevels->fRowIndex(mission)};
}

bool tWeeklyWarProgress::fIsComplete(u32 difficulty, const tStringPtr& week, const tStringPtr& mission)
{
    const tLevelScores* scores = fScores(week, mission);
    if (scores == nullptr || !scores->fIsCompleteOn(difficulty))
    {
        return false;
    }
    // Also every decoration the mission has.
    for (s32 i = 0; i < 2; ++i)
    {
        // A position without a decoration passes, so a mission that lists none is complete on the
        // difficulty alone. The goal bits have no difficulty, so one earned bit counts for all of
        // them.
        if (fDecoration(week, mission, i).fIsValid() && !scores->fIsGoalComplete(static_cast<u32>(i)))
        {
            return false;
        }
    }
    return true;
}

// The position is ignored: being complete on NORMAL is enough. fIsComplete is not used here
// because it would also ask for the goal bits.
bool tWeeklyWarProgress::fIsDecorationComplete(const tStringPtr& week, const tStringPtr& mission, s32)
{
    const tLevelScores* scores = fScores(week, mission);
    return scores != nullptr && scores->fIsCompleteOn(cNormal);
}

f32 tWeeklyWarProgress::fSecondsLockedRemaining(const tStringPtr& week, const tStringPtr& mission)
{
    if (!fHasLevel(week, mission) || !mMissions || !mWars)
    {
        return -1.0f;
    }
    const Time::tDateTime now = mClock();
    const s32 w = mMissions->fRowIndex(week);
    const s32 m = fLevelIndex(week, mission);
    const Time::tDateTime unlock = mWars->fMissionUnlockTime(mWar, w, m);
    // An f32 holds whole seconds exactly up to 16777216, about 194 days; longer waits are rounded.
    return static_cast<f32>(unlock.fSecondsSince(now));
}

// A mission waits for the one before it on the same difficulty, and then for its time. A wait of
// exactly zero is already open, and so is the -1 of a mission without a time.
bool tWeeklyWarProgress::fIsLocked(u32 difficulty, const tStringPtr& week, const tStringPtr& mission)
{
    if (!fHasLevel(week, mission) || fUnlockAllLevels() || !mMissions)
    {
        return false;
    }
    const s32 i = fLevelIndex(week, mission);
    // The first mission has no predecessor, and an index of -1 skips the step too, so i - 1 stays
    // within the list.
    if (i > 0)
    {
        const std::vector<tStringPtr> missions = mMissions->fMissions(week);
        if (!fIsComplete(difficulty, week, missions[static_cast<u32>(i - 1)]))
        {
            return true;
        }
    }
    return fSecondsLockedRemaining(week, mission) > 0.0f;
}

bool tWeeklyWarProgress::fReload()
{
    // The missions are refreshed before the wars are tested, so both views get their turn even
    // when the method returns early.
    const bool missions = mMissions && mMissions->fRefreshIfWithdrawn();
    if (mWars && mWars->fRefreshIfWithdrawn())
    {
        fWatch();
        return true;
    }
    return missions;
}
} // namespace Gav
