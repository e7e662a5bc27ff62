/*
 * Copies one table row into mValues, each entry read from the column at its index in cColumns.
 */
#include "game/app/tDebrisRecord.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"

namespace Gav
{
using namespace Ekr;

void tDebrisRecord::fFill(const lip::tDataTable& table, u32 row)
{
    for (u32 i = 0; i < cValueCount; ++i)
    {
        mValues[i] = table.fReadFloat(static_cast<s32>(row), cColumns[i]);
    }
}
} // namespace Gav
