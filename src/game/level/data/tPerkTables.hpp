#pragma once

// The four tables of the perk file, one view each: "Perks" (a perk's effects), "PerkEffects"
// (an effect's AND and OR triggers and its modifiers), "Triggers" (the conditions) and
// "Modifiers" (the timed changes). Rows are found by their interned names; each column has its
// cached index. A cell "has" a value when the row and the column exist and the cell is filled;
// a read of a cell that has none gives 0, false, the empty name or an empty list. The
// application builds the four views when it preloads the file and installs them; main thread.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/resource/tables/tDataTableColCache.hpp"
#include "engine/resource/tables/tDataTableViewBase.hpp"

#include <vector>

namespace Ekr::lip
{
struct tDataTable;
struct tDataTableCellArray;
} // namespace Ekr::lip

namespace Gav
{
class tPerkRow;

// Where a name's row was last found: the table it was found in and its index there. A record
// that keeps one looks its row up again when the view's table is another or the row at the index
// no longer has the name.
struct tPerkRowCache
{
    const Ekr::lip::tDataTable* mTable = nullptr;
    Ekr::s32 mRow = -1;
    // Bit n: the row's cell of the view's column n is present.
    Ekr::u32 mPresent = 0;
};

// One table of the perk file whose columns are named by the view that derives from it.
class tPerkTableView : public Ekr::tDataTableViewBase
{
public:
    tPerkTableView(const Ekr::tResourcePtr& file, const char* table, const Ekr::tStringPtr* columns,
                   Ekr::u32 count);

    // The row of the name, -1 for none (and for the empty name).
    Ekr::s32 fRow(const Ekr::tStringPtr& name);

private:
    friend class tPerkRow;
    // The columns' indices in the table, resolved again when the table is another one.
    const std::vector<Ekr::s32>& fColumnsOf(const Ekr::lip::tDataTable& table);

    const Ekr::tStringPtr* mColumns;
    std::vector<Ekr::tDataTableColCache> mCaches;
    const Ekr::lip::tDataTable* mResolvedFor = nullptr;
    std::vector<Ekr::s32> mResolved;
};

// One row of a view, found once by name: its cells are read through the view's cached columns.
// A row that does not exist has no cells.
class tPerkRow
{
public:
    tPerkRow(tPerkTableView& view, const Ekr::tStringPtr& name);
    // The same in the view's table already taken, through the cache.
    tPerkRow(tPerkTableView& view, const Ekr::lip::tDataTable& table, const Ekr::tStringPtr& name,
             tPerkRowCache& cache);

    bool fExists() const noexcept { return mRow >= 0; }
    bool fHas(Ekr::u32 column) const noexcept { return column < 32 && ((mPresent >> column) & 1u) != 0; }
    Ekr::f32 fFloat(Ekr::u32 column) const;
    Ekr::u32 fU32(Ekr::u32 column) const;
    bool fBool(Ekr::u32 column) const;
    Ekr::tStringPtr fText(Ekr::u32 column) const;
    Ekr::tFilePathPtr fPath(Ekr::u32 column) const;
    // A text cell split at its commas: the pieces as they are, the empty ones dropped.
    std::vector<Ekr::tStringPtr> fNameList(Ekr::u32 column) const;
    // A list-of-texts cell: whether one of its texts is the name (compared interned).
    bool fListHolds(Ekr::u32 column, const Ekr::tStringPtr& name) const;
    // A list-of-texts cell: whether the test holds for the interned id of each of its texts
    // (true for a cell without texts).
    bool fEveryListId(Ekr::u32 column, bool (*test)(Ekr::u32 id, const void* context), const void* context) const;

private:
    const Ekr::lip::tDataTableCellArray* fCell(Ekr::u32 column) const;
    // The presence bits of the row's cells.
    Ekr::u32 fFindPresent() const;

    const Ekr::lip::tDataTable& mTable;
    const std::vector<Ekr::s32>& mColumns;
    Ekr::s32 mRow;
    Ekr::u32 mPresent = 0;
};

class tPerksTable : public tPerkTableView
{
public:
    enum tColumn : Ekr::u32
    {
        cPerkEffects,
        cColumnCount,
    };
    explicit tPerksTable(const Ekr::tResourcePtr& file);
};

class tPerkEffectsTable : public tPerkTableView
{
public:
    enum tColumn : Ekr::u32
    {
        cANDTriggers,
        cORTriggers,
        cModifiers,
        cColumnCount,
    };
    explicit tPerkEffectsTable(const Ekr::tResourcePtr& file);
};

class tPerkTriggersTable : public tPerkTableView
{
public:
    enum tColumn : Ekr::u32
    {
        cResetOnActivate,
        cTeamFilter,
        cUnitTypesFilter,
        cAIFlagsFilter,
        cDistanceFromAllyHero,
        cNumEnemyTurretsDestroyed,
        cNumAllyTurretsDestroyed,
        cNumEnemyWaveUnitsDestroyed,
        cNumAllyWaveUnitsDestroyed,
        cTotalCash,
        cColumnCount,
    };
    explicit tPerkTriggersTable(const Ekr::tResourcePtr& file);
};

class tPerkModifiersTable : public tPerkTableView
{
public:
    enum tColumn : Ekr::u32
    {
        cDuration,
        cPrimaryWeaponDamageScalar,
        cSecondaryWeaponDamageScalar,
        cHealthScalar,
        cMovementSpeedScalar,
        cTurretCashRefund,
        cTurretDisruption,
        cReplenishSecondaryAmmo,
        cHealUnit,
        cPersistentDamage,
        cSpawnEkrmlOnTarget,
        cExecuteScriptForEachFilteredUnit,
        cColumnCount,
    };
    explicit tPerkModifiersTable(const Ekr::tResourcePtr& file);
};

// The four views over one perk file.
struct tPerkTables
{
    explicit tPerkTables(const Ekr::tResourcePtr& file);

    // The application's views; null until installed.
    static tPerkTables* fInstance() noexcept;
    static void fSetInstance(tPerkTables* tables) noexcept;

    Ekr::tRefCounterPtr<tPerksTable> mPerks;
    Ekr::tRefCounterPtr<tPerkEffectsTable> mEffects;
    Ekr::tRefCounterPtr<tPerkTriggersTable> mTriggers;
    Ekr::tRefCounterPtr<tPerkModifiersTable> mModifiers;
};
} // namespace Gav
