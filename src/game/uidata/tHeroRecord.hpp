#pragma once

// What the user profile keeps of one hero: its configuration, its long-term statistics, the
// items unlocked per item category, its results per level and its flags (bit 0: the hero is
// granted, bit 1: the player has seen it). An item is unlocked when its entry exists and bit 0
// of the entry's flags (locked) is clear; bit 1 marks it new. An item without an entry is
// locked and not new.

#include "engine/base/core/tRefCounter.hpp"
#include "game/uidata/ProfileArchive.hpp"
#include "game/uidata/tHeroConfigInfo.hpp"
#include "game/uidata/tHeroTableRef.hpp"
#include "game/uidata/tStatRecord.hpp"
#include "game/uidata/tLevelProgress.hpp"
#include "game/uidata/tUnlockRegistry.hpp"

namespace Ekr::lip
{
struct tDataTableFile;
}

namespace Gav
{
class tHeroRecord : public Ekr::tRefCounter
{
public:
    static constexpr Ekr::u32 cHeroUnlocked = 1u << 0;
    static constexpr Ekr::u32 cHeroSeen = 1u << 1;
    // The statistic whose values count as new only a minute after its mark.
    static constexpr const char* cTotalTimeStat = "SESSION_STATS_TOTAL_TIME";

    // Over the given configuration, or a new one.
    explicit tHeroRecord(tHeroConfigInfoPtr config = {});
    static Ekr::tRefCounterPtr<tHeroRecord> fCreateDefault()
    {
        return Ekr::tRefCounterPtr<tHeroRecord>(new tHeroRecord);
    }
    // A record over a configuration of the listed hero of that key; null for a key the game's
    // hero list lacks.
    static Ekr::tRefCounterPtr<tHeroRecord> fCreateForHero(const Ekr::tStringPtr& key);

    tHeroConfigInfo& fConfig() const noexcept { return *mConfig; }
    // The campaign tracker of the hero, over the game's level-resources file.
    tLevelProgress& fLevelProgress() noexcept { return *mLevelProgress; }
    const tLevelProgressPtr& fLevelProgressPtr() const noexcept { return mLevelProgress; }
    // The flags go back to 0 (not granted, not seen) and the level results are dropped.
    void fResetProgress();
    // The level results brought up to date with the game's level tables (the tracker's
    // reload); false without a tracker.
    bool fRefreshLevelProgress();

    // The hero itself -------------------------------------------------------------------------
    // Locked unless an unlock-all switch is on (development builds), the hero table unlocks the
    // hero's row by default, or the hero was granted (bit 0 of the flags).
    bool fIsLocked() const;
    // Not new once seen (bit 1 of the flags); before that the hero table's "NewByDefault".
    bool fIsNew() const;

    // Statistics ------------------------------------------------------------------------------
    // A session value of which `stored` was added before adds the rest.
    void fAddStat(const Ekr::tStringPtr& key, Ekr::f32 value, Ekr::f32 stored = 0.0f)
    {
        mStats[key].fAddUnstored(value, stored);
    }
    // Null for a statistic never recorded.
    const tStatRecord* fStat(const Ekr::tStringPtr& key) const;
    Ekr::f32 fStatTotal(const Ekr::tStringPtr& key) const;
    Ekr::f32 fStatBest(const Ekr::tStringPtr& key) const;
    tTextMap<tStatRecord>& fStats() noexcept { return mStats; }
    // Sets the mark of a statistic already recorded; an unknown key stays unknown.
    void fSetStatMark(const Ekr::tStringPtr& key, const Ekr::Time::tDateTime& mark);
    // Every statistic whose mark is strictly before `time` keeps that mark as its previous one.
    void fAdvanceStatMarks(const Ekr::Time::tDateTime& time);
    // The statistic was added to after both its mark and its previous mark (the total time only
    // when at least 60 seconds after the mark); false when never added to or unknown.
    bool fHasNewStat(const Ekr::tStringPtr& key) const;

    // Items -----------------------------------------------------------------------------------
    // An item is (table name, row name) over the eleven item tables "p0" to "vu". A name that
    // is not one of them is locked and not new; the forms by kind and row index read the row's
    // name from the hero's data file.
    bool fIsItemUnlocked(const Ekr::tStringPtr& category, const Ekr::tStringPtr& item) const;
    bool fIsItemLocked(const Ekr::tStringPtr& table, const Ekr::tStringPtr& row) const;
    bool fIsItemLocked(Ekr::u32 kind, Ekr::u32 row) const;
    bool fIsItemLocked(const Ekr::tStringPtr& table, Ekr::u32 row) const;
    bool fIsItemNew(const Ekr::tStringPtr& table, const Ekr::tStringPtr& row) const;
    bool fIsItemNew(Ekr::u32 kind, Ekr::u32 row) const;
    bool fIsItemNew(const Ekr::tStringPtr& table, Ekr::u32 row) const;
    // False for an item already unlocked.
    bool fCanUnlockItem(const Ekr::tStringPtr& category, const Ekr::tStringPtr& item) const
    {
        return !fIsItemUnlocked(category, item);
    }
    // A locked (or absent) item becomes unlocked and new; an unlocked one loses its new mark.
    void fUnlockItem(const Ekr::tStringPtr& category, const Ekr::tStringPtr& item);
    void fUnlockItem(Ekr::u32 kind, Ekr::u32 row);
    // Unlocked, new or not as given.
    void fSetItemUnlocked(const Ekr::tStringPtr& table, const Ekr::tStringPtr& row, bool isNew);
    void fSetItemUnlocked(Ekr::u32 kind, Ekr::u32 row, bool isNew);
    // The new mark goes; an absent item stays absent.
    void fClearItemNew(const Ekr::tStringPtr& table, const Ekr::tStringPtr& row);
    void fClearItemNew(Ekr::u32 kind, Ekr::u32 row);
    void fClearItemNew(const Ekr::tStringPtr& table, Ekr::u32 row);
    // Unlocks (and marks new) every locked item whose "UnlockAtLevel" is at most `level`, every
    // item of a table without that column; nothing without the hero's data file.
    void fUnlockItemsUpToLevel(Ekr::u32 level);
    // Forgets every item, then unlocks the level-0 items unless the development switch
    // "AAACheats_BlindBoxLockAllNoBaseline" is set.
    void fResetUnlockedItems();
    tUnlockRegistry& fUnlocks() noexcept { return mUnlocks; }

    // Counts over the eleven item tables of the hero's data file (the configuration's); 0
    // without the file. Level items are the rows with a non-zero "UnlockAtLevel".
    Ekr::u32 fItemCount() const;
    Ekr::u32 fLevelItemCount() const;
    Ekr::u32 fUnlockedItemCount() const;
    Ekr::u32 fUnlockedLevelItemCount() const;
    // False without the file or while any level item is locked.
    bool fAllLevelItemsUnlocked() const;

    // Reads a presence word: 0 empties the slot, another value fills it with a new default
    // record read from the archive; nothing changes when the archive has failed.
    static void fLoadOptional(tArchiveReader& archive, Ekr::tRefCounterPtr<tHeroRecord>& slot);

    // The hero's items are the rows of the eleven item tables of its data file ("p0" to "vu");
    // without the file (null) there are none. The rows not locked; every row unlocked (false
    // without any row); some but not every row unlocked.
    Ekr::u32 fUnlockedItemCount(const Ekr::lip::tDataTableFile* file) const;
    bool fIsFullyUnlocked(const Ekr::lip::tDataTableFile* file) const;
    bool fIsPartiallyUnlocked(const Ekr::lip::tDataTableFile* file) const;

    Ekr::u32 mFlags = 0;

    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        // The configuration is always present when written; read, a flag 0 keeps the current one.
        Ekr::u32 present = 1;
        archive.fU32(present);
        if (archive.fOk() && present != 0)
        {
            mConfig->fArchive(archive);
        }
        fArchiveMap(archive, mStats,
                    [&](const Ekr::tStringPtr&, tStatRecord& stat) { stat.fArchive(archive); });
        fArchiveMap(archive, mUnlocks,
                    [&](const Ekr::tStringPtr&, tUnlockCategory& category)
                    {
                        archive.fText(category.mName);
                        fArchiveMap(archive, category.mItems,
                                    [&](const Ekr::tStringPtr&, tUnlockedItem& item)
                                    {
                                        archive.fText(item.mName);
                                        if (archive.fVersion() > 10)
                                        {
                                            archive.fU32(item.mFlags);
                                        }
                                    });
                    });
        mLevelProgress->fArchive(archive);
        archive.fU32(mFlags);
    }

private:
    // The item's entry, null when absent or the table is not an item table.
    const tUnlockedItem* fItem(const Ekr::tStringPtr& table, const Ekr::tStringPtr& row) const;
    // The row's name in the hero's data file; the null name without the file, table or row.
    Ekr::tStringPtr fRowName(Ekr::u32 kind, Ekr::u32 row) const;
    const Ekr::lip::tDataTableFile* fDataFile() const;

    // The item rows of the file and how many of them are unlocked.
    void fCountItems(const Ekr::lip::tDataTableFile* file, Ekr::u32& rows, Ekr::u32& unlocked) const;
    // The same over the level items of the hero's data file.
    void fCountLevelItems(Ekr::u32& rows, Ekr::u32& unlocked) const;

    tHeroConfigInfoPtr mConfig;
    tTextMap<tStatRecord> mStats;
    tUnlockRegistry mUnlocks;
    tLevelProgressPtr mLevelProgress;
};
using tHeroRecordPtr = Ekr::tRefCounterPtr<tHeroRecord>;
} // namespace Gav
