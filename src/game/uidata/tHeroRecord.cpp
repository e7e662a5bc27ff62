/*
 * Answers questions about one hero's saved state and changes it: whether the hero is locked or
 * new, which statistics are fresh, and which items are unlocked. Item questions start from the
 * table name list built once here; forms by kind and row index first turn the row into its name
 * through the hero's data file, then meet in the forms by name, which use the unlock registry. The
 * counts walk the rows of the data file and ask for each row's lock state, so the file decides
 * which items exist and the registry only their state. Construction must leave a configuration and
 * a level tracker in place, because later calls dereference both.
 */
#include "game/uidata/tHeroRecord.hpp"
#include "game/services/DevelopmentBuild.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "game/uidata/tHeroTable.hpp"

#include <algorithm>
#include <array>

namespace Gav
{
namespace
{
// The unlock switches act only in development programs; the shipped program ignores them, from
// option files too.
Ekr::tDevVarBool gHeroesUnlockAll("Heroes_UnlockAll", false);
// Tested for non-zero in fResetUnlockedItems, which checks for a development build itself because
// fOn takes only bool variables.
Ekr::tDevVarS32 gNoBaseline("AAACheats_BlindBoxLockAllNoBaseline", 0);

bool fOn(const Ekr::tDevVarBool& variable)
{
    return fDevelopmentBuild() && static_cast<bool>(variable);
}

constexpr Ekr::u32 cItemKinds = tHeroTableRef::cItemTableCount;

const std::array<Ekr::tStringPtr, cItemKinds>& fItemTableNames()
{
    // Built on the first call and kept for the rest of the program, so callers may hold the
    // reference. The position in the array is the item kind, so loops over the names visit the
    // tables in kind order.
    static const std::array<Ekr::tStringPtr, cItemKinds> names = []
    {
        std::array<Ekr::tStringPtr, cItemKinds> made;
        for (Ekr::u32 kind = 0; kind < cItemKinds; ++kind)
        {
            made[kind] = tHeroTableRef::fTableName(kind);
        }
        return made;
    }();
    return names;
}

bool fIsItemTable(const Ekr::tStringPtr& table)
{
    const auto& names = fItemTableNames();
    // The null test comes first, so a null name is refused without being compared with the list.
    return !table.fNull() && std::find(names.begin(), names.end(), table) != names.end();
}

Ekr::tStringPtr fKindName(Ekr::u32 kind)
{
    return tHeroTableRef::fTableName(kind);
}

// The "UnlockAtLevel" column of a table, -1 without it.
Ekr::s32 fUnlockColumn(const Ekr::lip::tDataTable& table)
{
    static const Ekr::tStringPtr cUnlockAtLevel("UnlockAtLevel");
    return table.fColIndex(cUnlockAtLevel);
}

// The unlock level of a row; 0 without the column. Read as the signed cell the table holds.
Ekr::s32 fUnlockLevel(const Ekr::lip::tDataTable& table, Ekr::s32 column, Ekr::u32 row)
{
    return column >= 0 ? table.fReadInt(static_cast<Ekr::s32>(row), column) : 0;
}
} // namespace

// A null configuration is replaced by a new one, since fConfig, fIsLocked and fDataFile
// dereference mConfig without a test. fResetProgress then creates the level tracker, which
// fArchive and fLevelProgress dereference in the same way.
tHeroRecord::tHeroRecord(tHeroConfigInfoPtr config)
    : mConfig(config ? config : tHeroConfigInfoPtr(new tHeroConfigInfo))
{
    fResetProgress();
}

Ekr::tRefCounterPtr<tHeroRecord> tHeroRecord::fCreateForHero(const Ekr::tStringPtr& key)
{
    tHeroConfigInfoPtr config(new tHeroConfigInfo);
    // The key is tried on the configuration before a record exists, so an unlisted key returns
    // null and creates no record.
    if (!config->fSetHero(key))
    {
        return {};
    }
    return Ekr::tRefCounterPtr<tHeroRecord>(new tHeroRecord(config));
}

// Statistics, item unlocks and the configuration stay as they are. The tracker is replaced by a
// new object, so a pointer taken earlier from fLevelProgressPtr keeps the old results and does not
// follow the record.
void tHeroRecord::fResetProgress()
{
    mFlags = 0;
    mLevelProgress = tCampaignProgress::fCreateForRecord();
}

bool tHeroRecord::fRefreshLevelProgress()
{
    return mLevelProgress && mLevelProgress->fReload();
}

// The switches and the table default are checked on each call and never written to mFlags. Turning
// a switch off therefore brings back the state that the granted bit and the hero table give.
bool tHeroRecord::fIsLocked() const
{
    if (tUnlockRegistry::fUnlockAllCheat() || fOn(gHeroesUnlockAll))
    {
        return false;
    }
    if (tHeroTable::fInstance().fUnlockedByDefault(mConfig->fRow()))
    {
        return false;
    }
    return (mFlags & cHeroUnlocked) == 0;
}

bool tHeroRecord::fIsNew() const
{
    // With flags 2 (seen) the answer is false without asking the table; with flags 1 (granted, not
    // seen) the table's default decides.
    return (mFlags & cHeroSeen) == 0 && tHeroTable::fInstance().fNewByDefault(mConfig->fRow());
}

Ekr::f32 tHeroRecord::fStatBest(const Ekr::tStringPtr& key) const
{
    const tStatRecord* const stat = fStat(key);
    return stat != nullptr ? stat->mBest : 0.0f;
}

void tHeroRecord::fSetStatMark(const Ekr::tStringPtr& key, const Ekr::Time::tDateTime& mark)
{
    // Uses find so that an unknown key adds no entry; fAddStat, which indexes the map, is what
    // creates one.
    const auto found = mStats.find(key);
    if (found != mStats.end())
    {
        found->second.mMark = mark;
    }
}

void tHeroRecord::fAdvanceStatMarks(const Ekr::Time::tDateTime& time)
{
    for (auto& [key, stat] : mStats)
    {
        // The current mark is only copied, not moved. With time 500, a mark at 400 becomes the
        // previous mark too, while a mark at 500 or later leaves the previous one untouched.
        if (stat.mMark.fSeconds() < time.fSeconds())
        {
            stat.mPreviousMark = stat.mMark;
        }
    }
}

bool tHeroRecord::fHasNewStat(const Ekr::tStringPtr& key) const
{
    const tStatRecord* const stat = fStat(key);
    // A last update at or beyond cNeverSeconds stands for "never added to" and has to be ruled out
    // here, because as a plain number it could pass the comparisons below as a very late time.
    if (stat == nullptr || stat->mLastUpdate.fSeconds() >= tStatRecord::cNeverSeconds)
    {
        return false;
    }
    const Ekr::s64 last = stat->mLastUpdate.fSeconds();
    // With the mark at 1000, a total time last updated at 1059 is not new yet; at 1060 it goes on
    // to the ordinary comparison with both marks.
    if (key.fView() == cTotalTimeStat && last - stat->mMark.fSeconds() < 60)
    {
        return false;
    }
    return last > stat->mMark.fSeconds() && last > stat->mPreviousMark.fSeconds();
}

const Ekr::lip::tDataTableFile* tHeroRecord::fDataFile() const
{
    return mConfig->fDataFile();
}

Ekr::tStringPtr tHeroRecord::fRowName(Ekr::u32 kind, Ekr::u32 row) const
{
    const Ekr::lip::tDataTableFile* const file = fDataFile();
    // The kind is checked before its name is looked up. A missing file, a bad kind, a missing
    // table and a row past the end all end as the null name, which the unlocking calls ignore.
    const Ekr::lip::tDataTable* const table =
        file != nullptr && kind < cItemKinds ? file->fFindTable(fKindName(kind)) : nullptr;
    return table != nullptr && row < table->fRowCount() ? table->fRowName(row) : Ekr::tStringPtr();
}

const tUnlockedItem* tHeroRecord::fItem(const Ekr::tStringPtr& table, const Ekr::tStringPtr& row) const
{
    if (!fIsItemTable(table) || row.fNull())
    {
        return nullptr;
    }
    const auto found = mUnlocks.find(table);
    if (found == mUnlocks.end())
    {
        return nullptr;
    }
    const auto entry = found->second.mItems.find(row);
    return entry != found->second.mItems.end() ? &entry->second : nullptr;
}

bool tHeroRecord::fIsItemLocked(const Ekr::tStringPtr& table, const Ekr::tStringPtr& row) const
{
    if (!fIsItemTable(table))
    {
        return true;
    }
    return mUnlocks.fIsLocked(table, row);
}

bool tHeroRecord::fIsItemLocked(Ekr::u32 kind, Ekr::u32 row) const
{
    return fIsItemLocked(fKindName(kind), fRowName(kind, row));
}

bool tHeroRecord::fIsItemLocked(const Ekr::tStringPtr& table, Ekr::u32 row) const
{
    return fIsItemLocked(fKindName(tHeroTableRef::fTableKind(table)),
                         fRowName(tHeroTableRef::fTableKind(table), row));
}

bool tHeroRecord::fIsItemNew(const Ekr::tStringPtr& table, const Ekr::tStringPtr& row) const
{
    if (!fIsItemTable(table))
    {
        return false;
    }
    return mUnlocks.fIsNew(table, row);
}

bool tHeroRecord::fIsItemNew(Ekr::u32 kind, Ekr::u32 row) const
{
    return fIsItemNew(fKindName(kind), fRowName(kind, row));
}

bool tHeroRecord::fIsItemNew(const Ekr::tStringPtr& table, Ekr::u32 row) const
{
    return fIsItemNew(table, fRowName(tHeroTableRef::fTableKind(table), row));
}

const tStatRecord* tHeroRecord::fStat(const Ekr::tStringPtr& key) const
{
    const auto found = mStats.find(key);
    return found != mStats.end() ? &found->second : nullptr;
}

Ekr::f32 tHeroRecord::fStatTotal(const Ekr::tStringPtr& key) const
{
    const tStatRecord* const stat = fStat(key);
    return stat != nullptr ? stat->mTotal : 0.0f;
}

bool tHeroRecord::fIsItemUnlocked(const Ekr::tStringPtr& category, const Ekr::tStringPtr& item) const
{
    return !fIsItemLocked(category, item);
}

void tHeroRecord::fUnlockItem(const Ekr::tStringPtr& category, const Ekr::tStringPtr& item)
{
    // The null test also covers the form by kind and row, which passes a null name when the row
    // does not exist.
    if (!fIsItemTable(category) || item.fNull())
    {
        return;
    }
    mUnlocks.fSetLocked(category, item, false);
}

void tHeroRecord::fUnlockItem(Ekr::u32 kind, Ekr::u32 row)
{
    fUnlockItem(fKindName(kind), fRowName(kind, row));
}

void tHeroRecord::fSetItemUnlocked(const Ekr::tStringPtr& table, const Ekr::tStringPtr& row, bool isNew)
{
    if (!fIsItemTable(table) || row.fNull())
    {
        return;
    }
    mUnlocks.fSet(table, row, false, isNew);
}

void tHeroRecord::fSetItemUnlocked(Ekr::u32 kind, Ekr::u32 row, bool isNew)
{
    fSetItemUnlocked(fKindName(kind), fRowName(kind, row), isNew);
}

void tHeroRecord::fClearItemNew(const Ekr::tStringPtr& table, const Ekr::tStringPtr& row)
{
    // Goes to the registry only for an entry that fItem finds, so clearing the mark cannot bring
    // an absent item into being.
    if (fItem(table, row) != nullptr)
    {
        mUnlocks.fClearNew(table, row);
    }
}

void tHeroRecord::fClearItemNew(Ekr::u32 kind, Ekr::u32 row)
{
    fClearItemNew(fKindName(kind), fRowName(kind, row));
}

void tHeroRecord::fClearItemNew(const Ekr::tStringPtr& table, Ekr::u32 row)
{
    fClearItemNew(table, fRowName(tHeroTableRef::fTableKind(table), row));
}

void tHeroRecord::fUnlockItemsUpToLevel(Ekr::u32 level)
{
    const Ekr::lip::tDataTableFile* const file = fDataFile();
    if (file == nullptr)
    {
        return;
    }
    for (const Ekr::tStringPtr& name : fItemTableNames())
    {
        const Ekr::lip::tDataTable* const table = file->fFindTable(name);
        if (table == nullptr)
        {
            continue;
        }
        const Ekr::s32 column = fUnlockColumn(*table);
        for (Ekr::u32 row = 0; row < table->fRowCount(); ++row)
        {
            // The comparison is unsigned: a cell of -1 becomes 4294967295 and the row is skipped
            // for every lower level. For level 3, cells 0 to 3 pass and 4 does not; a table
            // without the column reads as 0 and passes whole.
            if (static_cast<Ekr::u32>(fUnlockLevel(*table, column, row)) > level)
            {
                continue;
            }
            const Ekr::tStringPtr rowName = table->fRowName(row);
            // Only locked rows go on, because unlocking an item that is already unlocked would
            // take its new mark away.
            if (fIsItemLocked(name, rowName))
            {
                fUnlockItem(name, rowName);
            }
        }
    }
}

void tHeroRecord::fResetUnlockedItems()
{
    // Clearing must come first, or the baseline unlocked below would be lost. Without a data file
    // the record ends with no unlocked items.
    mUnlocks.clear();
    if (!(fDevelopmentBuild() && gNoBaseline.fValue() != 0))
    {
        fUnlockItemsUpToLevel(0);
    }
}

Ekr::u32 tHeroRecord::fItemCount() const
{
    Ekr::u32 rows = 0;
    Ekr::u32 unlocked = 0;
    fCountItems(fDataFile(), rows, unlocked);
    return rows;
}

Ekr::u32 tHeroRecord::fUnlockedItemCount() const
{
    return fUnlockedItemCount(fDataFile());
}

Ekr::u32 tHeroRecord::fLevelItemCount() const
{
    Ekr::u32 rows = 0;
    Ekr::u32 unlocked = 0;
    fCountLevelItems(rows, unlocked);
    return rows;
}

Ekr::u32 tHeroRecord::fUnlockedLevelItemCount() const
{
    Ekr::u32 rows = 0;
    Ekr::u32 unlocked = 0;
    fCountLevelItems(rows, unlocked);
    return unlocked;
}

bool tHeroRecord::fAllLevelItemsUnlocked() const
{
    const Ekr::lip::tDataTableFile* const file = fDataFile();
    if (file == nullptr)
    {
        return false;
    }
    for (const Ekr::tStringPtr& name : fItemTableNames())
    {
        const Ekr::lip::tDataTable* const table = file->fFindTable(name);
        const Ekr::s32 column = table != nullptr ? fUnlockColumn(*table) : -1;
        // A missing table gives column -1, so testing the column first also keeps the null table
        // from being dereferenced.
        for (Ekr::u32 row = 0; column >= 0 && row < table->fRowCount(); ++row)
        {
            if (fUnlockLevel(*table, column, row) > 0 && fIsItemLocked(name, table->fRowName(row)))
            {
                return false;
            }
        }
    }
    // Also reached when the file has no row with a level above 0, so a hero without level items
    // counts as complete.
    return true;
}

void tHeroRecord::fCountLevelItems(Ekr::u32& rows, Ekr::u32& unlocked) const
{
    rows = 0;
    unlocked = 0;
    const Ekr::lip::tDataTableFile* const file = fDataFile();
    if (file == nullptr)
    {
        return;
    }
    for (const Ekr::tStringPtr& name : fItemTableNames())
    {
        const Ekr::lip::tDataTable* const table = file->fFindTable(name);
        const Ekr::s32 column = table != nullptr ? fUnlockColumn(*table) : -1;
        for (Ekr::u32 row = 0; column >= 0 && row < table->fRowCount(); ++row)
        {
            // Any non-zero level counts, negative ones included, whereas fAllLevelItemsUnlocked
            // looks only at levels above 0.
            if (fUnlockLevel(*table, column, row) != 0)
            {
                ++rows;
                unlocked += fIsItemLocked(name, table->fRowName(row)) ? 0u : 1u;
            }
        }
    }
}

void tHeroRecord::fLoadOptional(tArchiveReader& archive, Ekr::tRefCounterPtr<tHeroRecord>& slot)
{
    Ekr::u32 present = 0;
    archive.fU32(present);
    if (!archive.fOk())
    {
        return;
    }
    if (present == 0)
    {
        slot = {};
        return;
    }
    // A new record replaces the one in the slot instead of being read over it, so nothing of the
    // old statistics or unlocks mixes with the loaded ones.
    slot = fCreateDefault();
    slot->fArchive(archive);
}

void tHeroRecord::fCountItems(const Ekr::lip::tDataTableFile* file, Ekr::u32& rows, Ekr::u32& unlocked) const
{
    rows = 0;
    unlocked = 0;
    if (file == nullptr)
    {
        return;
    }
    for (const Ekr::tStringPtr& category : fItemTableNames())
    {
        const Ekr::lip::tDataTable* const table = file->fFindTable(category);
        for (Ekr::u32 row = 0; table != nullptr && row < table->fRowCount(); ++row)
        {
            ++rows;
            // The file supplies the rows, but the lock state comes from this record by table and
            // row name. Each row adds at most one, so unlocked never exceeds rows.
            unlocked += fIsItemUnlocked(category, table->fRowName(row)) ? 1u : 0u;
        }
    }
}

Ekr::u32 tHeroRecord::fUnlockedItemCount(const Ekr::lip::tDataTableFile* file) const
{
    Ekr::u32 rows = 0;
    Ekr::u32 unlocked = 0;
    fCountItems(file, rows, unlocked);
    return unlocked;
}

bool tHeroRecord::fIsFullyUnlocked(const Ekr::lip::tDataTableFile* file) const
{
    Ekr::u32 rows = 0;
    Ekr::u32 unlocked = 0;
    fCountItems(file, rows, unlocked);
    // With 12 rows, 12 unlocked is full and 3 is partial. With no rows both this and
    // fIsPartiallyUnlocked are false.
    return rows > 0 && unlocked == rows;
}

bool tHeroRecord::fIsPartiallyUnlocked(const Ekr::lip::tDataTableFile* file) const
{
    Ekr::u32 rows = 0;
    Ekr::u32 unlocked = 0;
    fCountItems(file, rows, unlocked);
    return unlocked > 0 && unlocked < rows;
}
} // namespace Gav
