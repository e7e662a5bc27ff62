/*
 * Erases progress whose table or row the bound file cannot find, and leaves everything in place
 * while no file is bound.
 */
#include "game/uidata/tTableProgress.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"

#include <iterator>

namespace Gav
{
void tTableProgress::fPrune()
{
    if (mTable == nullptr)
    {
        return;
    }
    for (auto table = mTables.begin(); table != mTables.end();)
    {
        const Ekr::lip::tDataTable* const rows = mTable->fFindTable(table->first);
        if (rows == nullptr)
        {
            table = mTables.erase(table);
            continue;
        }
        for (auto row = table->second.begin(); row != table->second.end();)
        {
            // Erasing yields the following iterator, so the loop advances once either way.
            row = rows->fRowIndex(row->first) < 0 ? table->second.erase(row) : std::next(row);
        }
        ++table;
    }
}
} // namespace Gav
