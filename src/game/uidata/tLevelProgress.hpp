#pragma once

// A player's progress through lists of levels and the answers the menus ask of it: which levels
// exist, which are complete on a difficulty, which are locked and for how long, which decorations
// were earned, and the store offer, session statistic and platform action of a level. It owns
// the stored results: per list (a table name) per level (a level name) one tLevelScores.
//
// Two kinds: tCampaignProgress over the tables of the level-resources file (a list is a level
// table, a level one of its rows) and tWeeklyWarProgress over one weekly war (a list is a week,
// a level one of the week's missions). While their data is not loaded they answer that every
// list and level exists, so nothing stored is pruned by an early question.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/localisation/tDateTime.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "game/uidata/ProfileArchive.hpp"
#include "game/uidata/tDecorationTable.hpp"
#include "game/uidata/tLevelScores.hpp"
#include "game/uidata/tWeeklyWarTable.hpp"

#include <functional>

namespace Gav
{
class tLevelProgress;
using tLevelProgressPtr = Ekr::tRefCounterPtr<tLevelProgress>;

class tLevelProgress : public Ekr::tRefCounter
{
public:
    using tTableEntry = tTextMap<tLevelScores>;
    using tStore = tTextMap<tTableEntry>;
    // Names erased per pass when pruning.
    static constexpr Ekr::u32 cPruneBatch = 128;

    // The game's decorations table, which every decoration row points into.
    static void fSetDecorationTable(const tDecorationTablePtr& table);
    // A table over the decorations file unless the one held reads it already.
    static void fUseDecorationsFile(const Ekr::tResourcePtr& file);
    static const tDecorationTablePtr& fDecorationTable();

    // The store ----------------------------------------------------------------------------------
    tStore& fTables() noexcept { return mTables; }
    const tStore& fTables() const noexcept { return mTables; }
    tTableEntry* fFindTable(const Ekr::tStringPtr& table);
    tTableEntry& fFindOrAddTable(const Ekr::tStringPtr& table) { return mTables[table]; }
    static tLevelScores* fFindScores(tTableEntry& entry, const Ekr::tStringPtr& level);
    // A new record is all zero.
    static tLevelScores& fFindOrAddScores(tTableEntry& entry, const Ekr::tStringPtr& level)
    {
        return entry[level];
    }
    bool fRemoveTable(const Ekr::tStringPtr& table) { return mTables.erase(table) != 0; }
    static bool fRemoveScores(tTableEntry& entry, const Ekr::tStringPtr& level)
    {
        return entry.erase(level) != 0;
    }
    // The record of the level, or null.
    tLevelScores* fScores(const Ekr::tStringPtr& table, const Ekr::tStringPtr& level);
    // Erases the lists and levels the data no longer has, in passes of cPruneBatch names;
    // nothing while the data is not loaded. Answers the passes made over the lists and levels.
    Ekr::u32 fPrune();

    // Answered once for both kinds --------------------------------------------------------------
    // False without the list's entry; else whether every level in it is complete (true for an
    // entry without levels).
    virtual bool fIsTableComplete(Ekr::u32 difficulty, const Ekr::tStringPtr& table);
    virtual Ekr::tStringPtr fRewardOfferKey(const Ekr::tStringPtr& table, const Ekr::tStringPtr& level);
    // Decoration n of the level's "Decorations" list, in the decorations table; {null, -1} past
    // the list or for a name the table lacks.
    virtual tDecorationRowRef fDecoration(const Ekr::tStringPtr& table, const Ekr::tStringPtr& level,
                                          Ekr::s32 n);
    virtual Ekr::tStringPtr fSessionStatKey(const Ekr::tStringPtr& table, const Ekr::tStringPtr& level);
    virtual Ekr::tStringPtr fOrviaAction(const Ekr::tStringPtr& table, const Ekr::tStringPtr& level);

    // Answered by each kind ---------------------------------------------------------------------
    virtual bool fIsDecorationComplete(const Ekr::tStringPtr& table, const Ekr::tStringPtr& level,
                                       Ekr::s32 n) = 0;
    virtual bool fIsLoaded() = 0;
    virtual bool fIsLocked(Ekr::u32 difficulty, const Ekr::tStringPtr& table,
                           const Ekr::tStringPtr& level) = 0;
    virtual bool fIsComplete(Ekr::u32 difficulty, const Ekr::tStringPtr& table,
                             const Ekr::tStringPtr& level) = 0;
    virtual Ekr::s32 fLevelIndex(const Ekr::tStringPtr& table, const Ekr::tStringPtr& level) = 0;
    virtual tLevelRowRef fLevelRow(const Ekr::tStringPtr& table, const Ekr::tStringPtr& level) = 0;
    // Seconds until the level unlocks (negative once it has); -1 when it is not timed.
    virtual Ekr::f32 fSecondsLockedRemaining(const Ekr::tStringPtr& table, const Ekr::tStringPtr& level) = 0;
    virtual bool fReload() = 0;
    virtual bool fHasTable(const Ekr::tStringPtr& table) = 0;
    virtual bool fHasLevel(const Ekr::tStringPtr& table, const Ekr::tStringPtr& level) = 0;

    // The stored form: per list, per level, the record.
    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        fArchiveMap(archive, mTables,
                    [&](const Ekr::tStringPtr&, tTableEntry& levels)
                    {
                        fArchiveMap(archive, levels,
                                    [&](const Ekr::tStringPtr&, tLevelScores& scores)
                                    { scores.fArchive(archive); });
                    });
        fPrune();
    }

protected:
    // Whether `Gameplay_Profile_UnlockAllLevels` acts (development builds only).
    static bool fUnlockAllLevels();
    // Prunes one level of the store: erases the keys the test refuses, in batches.
    template <typename tMap, typename tKeep>
    static Ekr::u32 fPruneMap(tMap& map, tKeep&& keep);

    tStore mTables;
};

class tCampaignProgress final : public tLevelProgress
{
public:
    // A tracker over the level-resources file, whose load it starts; the store is filled when
    // the file has loaded (at once when it already has). Null without a file.
    static tLevelProgressPtr fCreate(const Ekr::tResourcePtr& levelTables);
    // The game's level-resources file, over which the profile's hero records track their
    // campaigns; and a tracker over it for a record, which keeps every entry while there is none.
    static void fSetLevelTablesFile(const Ekr::tResourcePtr& levelTables);
    static const Ekr::tResourcePtr& fLevelTablesFile();
    static tLevelProgressPtr fCreateForRecord();
    // A tracker over no file: it keeps every entry it is given (a stored record to read past).
    static tLevelProgressPtr fCreateDetached();
    ~tCampaignProgress() override;

    const Ekr::tResourcePtr& fFile() const noexcept { return mFile; }

    bool fIsDecorationComplete(const Ekr::tStringPtr& table, const Ekr::tStringPtr& level,
                               Ekr::s32 n) override;
    bool fIsLoaded() override;
    bool fIsLocked(Ekr::u32 difficulty, const Ekr::tStringPtr& table, const Ekr::tStringPtr& level) override;
    bool fIsComplete(Ekr::u32 difficulty, const Ekr::tStringPtr& table,
                     const Ekr::tStringPtr& level) override;
    Ekr::s32 fLevelIndex(const Ekr::tStringPtr& table, const Ekr::tStringPtr& level) override;
    tLevelRowRef fLevelRow(const Ekr::tStringPtr& table, const Ekr::tStringPtr& level) override;
    Ekr::f32 fSecondsLockedRemaining(const Ekr::tStringPtr& table, const Ekr::tStringPtr& level) override;
    bool fReload() override;
    bool fHasTable(const Ekr::tStringPtr& table) override;
    bool fHasLevel(const Ekr::tStringPtr& table, const Ekr::tStringPtr& level) override;

private:
    explicit tCampaignProgress(const Ekr::tResourcePtr& levelTables);
    static void fOnLoaded(void* tracker, Ekr::tResource& file, Ekr::u32 success);
    void fStartLoad();

    Ekr::tResourcePtr mFile;
    Ekr::tResource::tObserver mOnLoaded{this, &fOnLoaded};
};

class tWeeklyWarProgress final : public tLevelProgress
{
public:
    using tClock = std::function<Ekr::Time::tDateTime()>;

    // A tracker of the war's missions; its store is filled when the weekly-war file has loaded.
    // Null for an empty war name.
    static tLevelProgressPtr fCreate(const Ekr::tStringPtr& war, const tWeeklyWarTablePtr& wars,
                                     const tLevelTablePtr& warLevels);
    ~tWeeklyWarProgress() override;

    const Ekr::tStringPtr& fWar() const noexcept { return mWar; }
    // The time unlocks are measured against; the current UTC time unless set.
    void fSetClock(tClock clock) { mClock = std::move(clock); }

    bool fIsDecorationComplete(const Ekr::tStringPtr& week, const Ekr::tStringPtr& mission,
                               Ekr::s32 n) override;
    bool fIsLoaded() override;
    bool fIsLocked(Ekr::u32 difficulty, const Ekr::tStringPtr& week, const Ekr::tStringPtr& mission) override;
    bool fIsComplete(Ekr::u32 difficulty, const Ekr::tStringPtr& week,
                     const Ekr::tStringPtr& mission) override;
    Ekr::s32 fLevelIndex(const Ekr::tStringPtr& week, const Ekr::tStringPtr& mission) override;
    tLevelRowRef fLevelRow(const Ekr::tStringPtr& week, const Ekr::tStringPtr& mission) override;
    Ekr::f32 fSecondsLockedRemaining(const Ekr::tStringPtr& week, const Ekr::tStringPtr& mission) override;
    bool fReload() override;
    bool fHasTable(const Ekr::tStringPtr& week) override;
    bool fHasLevel(const Ekr::tStringPtr& week, const Ekr::tStringPtr& mission) override;

private:
    tWeeklyWarProgress(const Ekr::tStringPtr& war, const tWeeklyWarTablePtr& wars,
                       const tLevelTablePtr& warLevels);
    static void fOnLoaded(void* tracker, Ekr::tResource& file, Ekr::u32 success);
    void fWatch();

    Ekr::tStringPtr mWar;
    tWeeklyWarTablePtr mWars;
    // The war's own table; null until the weekly-war file has loaded with a table of the war.
    tWeeklyWarMissionTablePtr mMissions;
    tLevelTablePtr mWarLevels;
    tClock mClock;
    Ekr::tResource::tObserver mOnLoaded{this, &fOnLoaded};
};
} // namespace Gav
