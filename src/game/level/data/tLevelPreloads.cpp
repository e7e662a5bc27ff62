/*
 * Walks the METADATA rows in order, finds the table each row is named after and passes that
 * table's row names to the visitor with the country. The visitor runs inside the call.
 */
#include "game/level/data/tLevelPreloads.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"

namespace Gav
{
using namespace Ekr;

void tLevelPreloads::fForEachUnit(const lip::tDataTableFile* file, const tUnitVisitor& visitor)
{
    const lip::tDataTable* metadata =
        file != nullptr ? file->fFindTable(tStringPtr(cMetadataTable)) : nullptr;
    if (metadata == nullptr)
    {
        return;
    }
    const lip::tDataTableCellArray* countries = metadata->fColumn(cCountryColumn);
    for (u32 row = 0; row < metadata->fRowCount(); ++row)
    {
        u32 kind = 0;
        // Tested before the list is looked up, so the stopping row's own list is not visited
        // either.
        if (countries != nullptr && countries->fReadAs(row, kind) && kind == cStopKind)
        {
            return;
        }
        const lip::tDataTable* list = file->fFindTable(metadata->fRowName(row));
        if (list == nullptr)
        {
            continue;
        }
        const tStringPtr country = metadata->fReadString(static_cast<s32>(row), cCountryColumn);
        for (u32 unit = 0; unit < list->fRowCount(); ++unit)
        {
            visitor(list->fRowName(unit), country);
        }
    }
}
} // namespace Gav
