/*
 * Looks up unit data in a table file by table name, unit id and column, with each step passing a
 * miss on as null, -1 or an unset path.
 */
#include "game/level/tUnitTables.hpp"

#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/rtti/FixedClassIds.hpp"

namespace Gav
{
using namespace Ekr;

const lip::tDataTableFile* tUnitTables::fFile() const
{
    if (!mFile)
    {
        return nullptr;
    }
    if (mFile->fIsLoading())
    {
        // Waits for a load in progress, so a first lookup can stall the caller.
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

tFilePathPtr tUnitTables::fPath(const tStringPtr& unitId, const tStringPtr& tableName, s32 column) const
{
    const lip::tDataTable* table = fTable(tableName);
    const s32 row = fRow(unitId, tableName);
    tFilePathPtr path;
    // A row of 0 or more also proves that table is not null, because fRow looked up the same name;
    // the dereference below relies on it.
    if (row >= 0)
    {
        if (const lip::tDataTableCellArray* cells = table->fColumn(column))
        {
            cells->fReadAs(static_cast<u32>(row), path);
        }
    }
    return path;
}
} // namespace Gav
