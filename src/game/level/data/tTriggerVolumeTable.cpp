/*
 * Answers what a trigger volume does, from the row that carries the volume's name. A caller gets
 * the row number once from fRow and passes it to the other reads, which fetch their cell through
 * one helper and fall back to a default when it gives null. A row of -1 is therefore a valid
 * argument throughout. Column indices are cached per column in the object, which is why even the
 * reads are not const.
 */
#include "game/level/data/tTriggerVolumeTable.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"
#include "game/flags/GameFlags.hpp"

namespace Gav
{
using namespace Ekr;

namespace
{
tTriggerVolumeTable* gInstance = nullptr;
// Indexed by tFunction, as mFunctions is, so the order has to stay enter, update, exit.
constexpr const char* cFunctionColumns[] = {"OnEnterFunction", "OnUpdateFunction", "OnExitFunction"};
} // namespace

tTriggerVolumeTable::tTriggerVolumeTable(const tResourcePtr& file)
    : tDataTableViewBase(file, tStringPtr("TriggerVolume"))
{
}

tTriggerVolumeTable* tTriggerVolumeTable::fInstance() noexcept
{
    return gInstance;
}

void tTriggerVolumeTable::fSetInstance(tTriggerVolumeTable* table) noexcept
{
    gInstance = table;
}

s32 tTriggerVolumeTable::fRow(const tStringPtr& name)
{
    return name.fEmpty() ? -1 : fTable().fRowIndex(name);
}

// The cache must always be used with the same column name, since it stands for that one column.
// The row is tested before the cast, because -1 as unsigned would be a huge index.
const lip::tDataTableCellArray* tTriggerVolumeTable::fFilledCell(s32 row, tDataTableColCache& cache,
                                                                 const char* column)
{
    const lip::tDataTable& table = fTable();
    const lip::tDataTableCellArray* cells = table.fColumn(cache.fIndex(table, tStringPtr(column)));
    return row >= 0 && cells != nullptr && cells->fIsFilled(static_cast<u32>(row)) ? cells : nullptr;
}

f32 tTriggerVolumeTable::fUpdateFrequency(s32 row)
{
    const lip::tDataTableCellArray* cells = fFilledCell(row, mUpdateFrequency, "UpdateFrequency");
    // Set beforehand, so a missing row or an unfilled cell yields 0.2 seconds.
    f32 seconds = cDefaultUpdateFrequency;
    if (cells != nullptr)
    {
        cells->fReadAs(static_cast<u32>(row), seconds);
    }
    return seconds;
}

bool tTriggerVolumeTable::fPassesTypeFilter(s32 row, s32 unitType)
{
    const lip::tDataTableCellArray* cells = fFilledCell(row, mUnitTypesFilter, "UnitTypesFilter");
    tDataTableList<lip::Str> types;
    // This comes before the look at the unit type, so a volume without a filter accepts even a
    // unit whose type is negative.
    if (cells == nullptr || !cells->fReadAs(static_cast<u32>(row), types) || types.mCount == 0)
    {
        return true;
    }
    // With a filter present, a unit without a type can't match; the test also keeps a negative
    // number out of the unsigned cast below.
    if (unitType < 0)
    {
        return false;
    }
    const tStringPtr& wanted = UNIT_TYPEEnumToValueString(static_cast<u32>(unitType));
    if (wanted.fEmpty())
    {
        return false;
    }
    for (const lip::Str& type : types)
    {
        // Compares interned ids and not characters, so the match is exact.
        if (type.fId() == wanted.fId())
        {
            return true;
        }
    }
    return false;
}

bool tTriggerVolumeTable::fUnderUserControlOnly(s32 row)
{
    const lip::tDataTableCellArray* cells = fFilledCell(row, mUnderUserControlOnly, "UnderUserControlOnly");
    return cells != nullptr && cells->fReadBool(static_cast<u32>(row));
}

tStringPtr tTriggerVolumeTable::fFunctionName(s32 row, tFunction function)
{
    const lip::tDataTableCellArray* cells = fFilledCell(row, mFunctions[function], cFunctionColumns[function]);
    return cells != nullptr ? cells->fReadStringPtr(static_cast<u32>(row)) : tStringPtr();
}
} // namespace Gav
