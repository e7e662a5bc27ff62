/*
 * Looks up single cells of the unit tables by unit id, table name and column number. The typed
 * getters set a default, then let fRead overwrite it if the file, table, row and column are all
 * found. Nothing is cached between calls: each look-up finds the table and row again, so a file
 * set through fSetFile takes effect at once.
 */
#include "game/level/data/tUnitTables.hpp"

#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/rtti/FixedClassIds.hpp"
#include "game/flags/GameFlags.hpp"

namespace Gav
{
using namespace Ekr;

const lip::tDataTableFile* tUnitTables::fFile() const
{
    if (!mFile)
    {
        return nullptr;
    }
    // A look-up made while the file is still loading waits here until it is done, so the first
    // call can stall its thread.
    if (mFile->fIsLoading())
    {
        mFile->fBlockUntilLoaded();
    }
    return mFile->fFileAs<lip::tDataTableFile>(Rtti::FixedId::tDataTableFile);
}

const lip::tDataTable* tUnitTables::fTable(const tStringPtr& tableName) const
{
    const lip::tDataTableFile* file = fFile();
    return file != nullptr && !tableName.fEmpty() ? file->fFindTable(tableName) : nullptr;
}

s32 tUnitTables::fRow(const tStringPtr& unitId, const tStringPtr& tableName) const
{
    const lip::tDataTable* table = fTable(tableName);
    return table != nullptr && !unitId.fEmpty() ? table->fRowIndex(unitId) : -1;
}

// Leaves `value` untouched when something is missing, so callers must initialise it. The template
// is defined in this source file, and its uses are the getters below.
template <typename T>
void tUnitTables::fRead(const tStringPtr& unitId, const tStringPtr& tableName, s32 column, T& value) const
{
    const lip::tDataTable* table = fTable(tableName);
    // The same search as fRow, repeated here because the table itself is needed afterwards for the
    // column.
    const s32 row = table != nullptr && !unitId.fEmpty() ? table->fRowIndex(unitId) : -1;
    if (row < 0)
    {
        return;
    }
    if (const lip::tDataTableCellArray* cells = table->fColumn(column))
    {
        cells->fReadAs(static_cast<u32>(row), value);
    }
}

s32 tUnitTables::fUnitType(const tStringPtr& unitId, const tStringPtr& tableName) const
{
    // Separates a missing unit from one whose type cell is empty: without a row, the answer is -1
    // and no string is converted.
    if (fRow(unitId, tableName) < 0)
    {
        return -1;
    }
    return UNIT_TYPEValueStringToEnum(fString(unitId, tableName, cUnitTypeColumn));
}

tFilePathPtr tUnitTables::fPath(const tStringPtr& unitId, const tStringPtr& tableName, s32 column) const
{
    tFilePathPtr path;
    fRead(unitId, tableName, column, path);
    return path;
}

tStringPtr tUnitTables::fString(const tStringPtr& unitId, const tStringPtr& tableName, s32 column) const
{
    tStringPtr text;
    fRead(unitId, tableName, column, text);
    return text;
}

s32 tUnitTables::fInt(const tStringPtr& unitId, const tStringPtr& tableName, s32 column) const
{
    s32 value = 0;
    fRead(unitId, tableName, column, value);
    // Zero may mean a real 0 or a cell with no signed reading, so both cases go through a second
    // look-up. A real 0 normally comes back as 0 again, at the cost of searching twice.
    if (value == 0)
    {
        // Kinds that give no signed value (game enumerations) give an unsigned one.
        u32 word = 0;
        fRead(unitId, tableName, column, word);
        // The bits are kept, so an unsigned 4294967295 comes out as -1.
        value = static_cast<s32>(word);
    }
    return value;
}

f32 tUnitTables::fFloat(const tStringPtr& unitId, const tStringPtr& tableName, s32 column) const
{
    f32 value = 0.0f;
    fRead(unitId, tableName, column, value);
    return value;
}

Math::tVec2f tUnitTables::fPair(const tStringPtr& unitId, const tStringPtr& tableName, s32 column) const
{
    Math::tVec2f value(0.0f, 0.0f);
    fRead(unitId, tableName, column, value);
    return value;
}
} // namespace Gav
