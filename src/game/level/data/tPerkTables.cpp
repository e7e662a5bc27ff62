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

tPerkTableView::tPerkTableView(const tResourcePtr& file, const char* table, const tStringPtr* columns, u32 count)
    : tDataTableViewBase(file, tStringPtr(table)), mColumns(columns), mCaches(count)
{
}

s32 tPerkTableView::fRow(const tStringPtr& name)
{
    return name.fEmpty() ? -1 : fTable().fRowIndex(name);
}

const lip::tDataTableCellArray* tPerkTableView::fCell(s32 row, u32 column)
{
    if (row < 0 || column >= mCaches.size())
    {
        return nullptr;
    }
    const lip::tDataTable& table = fTable();
    const lip::tDataTableCellArray* cells = table.fColumn(mCaches[column].fIndex(table, mColumns[column]));
    return cells != nullptr && cells->fIsFilled(static_cast<u32>(row)) ? cells : nullptr;
}

bool tPerkTableView::fHas(s32 row, u32 column)
{
    return fCell(row, column) != nullptr;
}

f32 tPerkTableView::fFloat(s32 row, u32 column)
{
    const lip::tDataTableCellArray* cells = fCell(row, column);
    return cells != nullptr ? cells->fReadF32(static_cast<u32>(row)) : 0.0f;
}

u32 tPerkTableView::fU32(s32 row, u32 column)
{
    const lip::tDataTableCellArray* cells = fCell(row, column);
    return cells != nullptr ? cells->fReadU32(static_cast<u32>(row)) : 0u;
}

bool tPerkTableView::fBool(s32 row, u32 column)
{
    const lip::tDataTableCellArray* cells = fCell(row, column);
    return cells != nullptr && cells->fReadBool(static_cast<u32>(row));
}

tStringPtr tPerkTableView::fText(s32 row, u32 column)
{
    const lip::tDataTableCellArray* cells = fCell(row, column);
    return cells != nullptr ? cells->fReadStringPtr(static_cast<u32>(row)) : tStringPtr();
}

tFilePathPtr tPerkTableView::fPath(s32 row, u32 column)
{
    const lip::tDataTableCellArray* cells = fCell(row, column);
    return cells != nullptr ? cells->fReadFilePathPtr(static_cast<u32>(row)) : tFilePathPtr();
}

std::vector<tStringPtr> tPerkTableView::fNameList(s32 row, u32 column)
{
    std::vector<tStringPtr> names;
    const tStringPtr text = fText(row, column);
    std::string_view rest(text.fCStr());
    while (!rest.empty())
    {
        const std::size_t comma = rest.find(',');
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

bool tPerkTableView::fListHolds(s32 row, u32 column, const tStringPtr& name)
{
    const lip::tDataTableCellArray* cells = fCell(row, column);
    tDataTableList<lip::Str> items;
    if (cells == nullptr || name.fEmpty() || !cells->fReadAs(static_cast<u32>(row), items))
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

bool tPerkTableView::fEveryListId(s32 row, u32 column, bool (*test)(u32 id, const void* context),
                                  const void* context)
{
    const lip::tDataTableCellArray* cells = fCell(row, column);
    tDataTableList<lip::Str> items;
    if (cells == nullptr || !cells->fReadAs(static_cast<u32>(row), items))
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

tPerkTables::tPerkTables(const tResourcePtr& file)
    : mPerks(new tPerksTable(file)), mEffects(new tPerkEffectsTable(file)), mTriggers(new tPerkTriggersTable(file)),
      mModifiers(new tPerkModifiersTable(file))
{
}

tPerkTables* tPerkTables::fInstance() noexcept
{
    return gPerkTables;
}

void tPerkTables::fSetInstance(tPerkTables* tables) noexcept
{
    gPerkTables = tables;
}
} // namespace Gav
