/*
 * Reads perk data from four named tables of one data-table file, addressing cells by row name and
 * by a fixed column number. Each view turns its column names into indices of the current table and
 * keeps the result; a tPerkRow borrows that list along with the table. On creation a row
 * establishes which of its cells are filled, and its typed reads go through those bits, so a
 * missing row, column or value ends in one default. Code that looks up the same name repeatedly
 * can pass a tPerkRowCache, which spares both the row search and the scan of the cells.
 */
#include "game/level/data/tPerkTables.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"

#include <string_view>

namespace Gav
{
using namespace Ekr;

namespace
{
tPerkTables* gPerkTables = nullptr;

// The column names, interned once.
const tStringPtr* fPerkColumns()
{
    // The order must follow the view's tColumn enumerators, because position n here is the name
    // behind column n. The array is built on the first call and lasts until the program ends, so a
    // view can keep the bare pointer.
    static const tStringPtr names[] = {tStringPtr("PerkEffects")};
    return names;
}
const tStringPtr* fEffectColumns()
{
    static const tStringPtr names[] = {tStringPtr("ANDTriggers"), tStringPtr("ORTriggers"), tStringPtr("Modifiers")};
    return names;
}
const tStringPtr* fTriggerColumns()
{
    // Ten names for the ten enumerators before cColumnCount. Inserting one in the middle without
    // the same change in tPerkTriggersTable::tColumn would shift the later columns onto wrong
    // cells.
    static const tStringPtr names[] = {
        tStringPtr("ResetOnActivate"),           tStringPtr("TeamFilter"),
        tStringPtr("UnitTypesFilter"),           tStringPtr("AIFlagsFilter"),
        tStringPtr("DistanceFromAllyHero"),      tStringPtr("NumEnemyTurretsDestroyed"),
        tStringPtr("NumAllyTurretsDestroyed"),   tStringPtr("NumEnemyWaveUnitsDestroyed"),
        tStringPtr("NumAllyWaveUnitsDestroyed"), tStringPtr("TotalCash")};
    return names;
}
const tStringPtr* fModifierColumns()
{
    static const tStringPtr names[] = {tStringPtr("Duration"),
                                       tStringPtr("PrimaryWeaponDamageScalar"),
                                       tStringPtr("SecondaryWeaponDamageScalar"),
                                       tStringPtr("HealthScalar"),
                                       tStringPtr("MovementSpeedScalar"),
                                       tStringPtr("TurretCashRefund"),
                                       tStringPtr("TurretDisruption"),
                                       tStringPtr("ReplenishSecondaryAmmo"),
                                       tStringPtr("HealUnit"),
                                       tStringPtr("PersistentDamage"),
                                       tStringPtr("SpawnEkrmlOnTarget"),
                                       tStringPtr("ExecuteScriptForEachFilteredUnit")};
    return names;
}
} // namespace

// Keeps the pointer to the names without copying them, so the array must outlive the view and hold
// at least `count` entries. One index cache is made per column.
tPerkTableView::tPerkTableView(const tResourcePtr& file, const char* table, const tStringPtr* columns, u32 count)
    : tDataTableViewBase(file, tStringPtr(table)), mColumns(columns), mCaches(count)
{
}

s32 tPerkTableView::fRow(const tStringPtr& name)
{
    return name.fEmpty() ? -1 : fTable().fRowIndex(name);
}

// Returns the view's own vector, which is rewritten in place when another table comes in. A
// tPerkRow holds a reference to it, so a row should not be kept across a change of the view's
// table.
const std::vector<s32>& tPerkTableView::fColumnsOf(const lip::tDataTable& table)
{
    if (mResolvedFor != &table)
    {
        mResolvedFor = &table;
        mResolved.resize(mCaches.size());
        for (std::size_t i = 0; i < mCaches.size(); ++i)
        {
            mResolved[i] = mCaches[i].fIndex(table, mColumns[i]);
        }
    }
    return mResolved;
}

// The initialisers depend on the members' declaration order: mTable has to be bound before
// mColumns and mRow are derived from it.
tPerkRow::tPerkRow(tPerkTableView& view, const tStringPtr& name)
    : mTable(view.fTable()), mColumns(view.fColumnsOf(mTable)), mRow(name.fEmpty() ? -1 : mTable.fRowIndex(name))
{
    // Has to follow the initialisers, since the scan reads mRow and mColumns.
    mPresent = fFindPresent();
}

// The cache belongs to one view: its presence bits are numbered by that view's columns, and
// neither the view nor its columns are part of the check below. A name that was not found is
// stored as row -1, which fails the check, so it is searched for again next time.
tPerkRow::tPerkRow(tPerkTableView& view, const lip::tDataTable& table, const tStringPtr& name, tPerkRowCache& cache)
    : mTable(table), mColumns(view.fColumnsOf(table)), mRow(-1)
{
    // The row found before holds while the table is the same one and the row still has the name.
    const bool holds = cache.mTable == &table && cache.mRow >= 0 && cache.mRow < static_cast<s32>(table.fRowCount()) &&
                       table.mRowNames[static_cast<u32>(cache.mRow)].fId() == name.fId();
    if (!holds)
    {
        cache.mTable = &table;
        cache.mRow = name.fEmpty() ? -1 : table.fRowIndex(name);
        // fFindPresent works on mRow, so the new row must be set before the bits are computed;
        // with the initial -1 they would all come out 0.
        mRow = cache.mRow;
        cache.mPresent = fFindPresent();
    }
    mRow = cache.mRow;
    mPresent = cache.mPresent;
}

// Sets bit n when column n exists in the table and its cell in this row is filled. For example, a
// trigger row with only TeamFilter (1) and TotalCash (9) filled gives 0x202. A missing row gives
// 0.
u32 tPerkRow::fFindPresent() const
{
    u32 present = 0;
    // The limit of 32 matches the width of the mask; shifting a 32-bit value by 32 or more is
    // undefined. fHas applies the same limit.
    for (u32 column = 0; mRow >= 0 && column < mColumns.size() && column < 32; ++column)
    {
        const lip::tDataTableCellArray* cells = mTable.fColumn(mColumns[column]);
        if (cells != nullptr && cells->fIsFilled(static_cast<u32>(mRow)))
        {
            present |= 1u << column;
        }
    }
    return present;
}

// The gate for the typed reads below. A set bit implies a row of at least 0 and a column inside
// mColumns, which is why callers cast mRow to unsigned only after a non-null answer.
const lip::tDataTableCellArray* tPerkRow::fCell(u32 column) const
{
    return fHas(column) ? mTable.fColumn(mColumns[column]) : nullptr;
}

f32 tPerkRow::fFloat(u32 column) const
{
    const lip::tDataTableCellArray* cells = fCell(column);
    return cells != nullptr ? cells->fReadF32(static_cast<u32>(mRow)) : 0.0f;
}

u32 tPerkRow::fU32(u32 column) const
{
    const lip::tDataTableCellArray* cells = fCell(column);
    return cells != nullptr ? cells->fReadU32(static_cast<u32>(mRow)) : 0u;
}

bool tPerkRow::fBool(u32 column) const
{
    const lip::tDataTableCellArray* cells = fCell(column);
    return cells != nullptr && cells->fReadBool(static_cast<u32>(mRow));
}

tStringPtr tPerkRow::fText(u32 column) const
{
    const lip::tDataTableCellArray* cells = fCell(column);
    return cells != nullptr ? cells->fReadStringPtr(static_cast<u32>(mRow)) : tStringPtr();
}

tFilePathPtr tPerkRow::fPath(u32 column) const
{
    const lip::tDataTableCellArray* cells = fCell(column);
    return cells != nullptr ? cells->fReadFilePathPtr(static_cast<u32>(mRow)) : tFilePathPtr();
}

// Blanks are not trimmed: "a,, b," gives "a" and " b". An absent cell reads as the empty name and
// so gives an empty list.
std::vector<tStringPtr> tPerkRow::fNameList(u32 column) const
{
    std::vector<tStringPtr> names;
    const tStringPtr text = fText(column);
    // This is a view into the characters of `text`, so `text` must stay alive for the whole loop.
    std::string_view rest(text.fCStr());
    while (!rest.empty())
    {
        const std::size_t comma = rest.find(',');
        // With no comma left, the count is npos and substr takes everything that remains, which
        // makes the last piece.
        const std::string_view piece = rest.substr(0, comma);
        if (!piece.empty())
        {
            names.emplace_back(piece);
        }
        if (comma == std::string_view::npos)
        {
            break;
        }
        rest.remove_prefix(comma + 1);
    }
    return names;
}

// An absent cell, an unreadable list and an empty name all answer false, whereas fEveryListId
// answers true for the first two. A caller that treats an empty filter as "no restriction" has to
// test fHas itself.
bool tPerkRow::fListHolds(u32 column, const tStringPtr& name) const
{
    const lip::tDataTableCellArray* cells = fCell(column);
    tDataTableList<lip::Str> items;
    if (cells == nullptr || name.fEmpty() || !cells->fReadAs(static_cast<u32>(mRow), items))
    {
        return false;
    }
    for (const lip::Str& item : items)
    {
        if (item.fId() == name.fId())
        {
            return true;
        }
    }
    return false;
}

// Stops at the first id that fails. The context pointer is handed to the test untouched, so its
// type is a matter between the caller and the test.
bool tPerkRow::fEveryListId(u32 column, bool (*test)(u32 id, const void* context), const void* context) const
{
    const lip::tDataTableCellArray* cells = fCell(column);
    tDataTableList<lip::Str> items;
    if (cells == nullptr || !cells->fReadAs(static_cast<u32>(mRow), items))
    {
        return true;
    }
    for (const lip::Str& item : items)
    {
        if (!test(item.fId(), context))
        {
            return false;
        }
    }
    return true;
}

tPerksTable::tPerksTable(const tResourcePtr& file) : tPerkTableView(file, "Perks", fPerkColumns(), cColumnCount) {}

tPerkEffectsTable::tPerkEffectsTable(const tResourcePtr& file)
    : tPerkTableView(file, "PerkEffects", fEffectColumns(), cColumnCount)
{
}

tPerkTriggersTable::tPerkTriggersTable(const tResourcePtr& file)
    : tPerkTableView(file, "Triggers", fTriggerColumns(), cColumnCount)
{
}

tPerkModifiersTable::tPerkModifiersTable(const tResourcePtr& file)
    : tPerkTableView(file, "Modifiers", fModifierColumns(), cColumnCount)
{
}

// All four views are built over the same file resource, and each is held by its own counted
// pointer.
tPerkTables::tPerkTables(const tResourcePtr& file)
    : mPerks(new tPerksTable(file)), mEffects(new tPerkEffectsTable(file)), mTriggers(new tPerkTriggersTable(file)),
      mModifiers(new tPerkModifiersTable(file))
{
}

tPerkTables* tPerkTables::fInstance() noexcept
{
    return gPerkTables;
}

// Stores the pointer only: the previous set is not freed and no ownership is taken, so whoever
// installs a set also manages its lifetime. Passing null uninstalls it.
void tPerkTables::fSetInstance(tPerkTables* tables) noexcept
{
    gPerkTables = tables;
}
} // namespace Gav
