/*
 * Keeps the mapping table's resource and looks up a bank's file in it by name. `fLoad` must come
 * first, and a lookup made before the table has arrived gives an empty path rather than waiting.
 */
#include "engine/audio/tSoundBankMapping.hpp"

#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"

namespace Ekr
{
tSoundBankMapping& tSoundBankMapping::fInstance()
{
    // Never destroyed: banks may still be looked up at exit.
    static auto* mapping = new tSoundBankMapping;
    return *mapping;
}

// With a list the table may still be on its way when this returns, so holding the resource does
// not mean that it can be read.
void tSoundBankMapping::fLoad(tResourceDepot& depot, tResourceLoadList* list)
{
    const tResourceId id = fResourceIdFromPath(tFilePathPtr(cTablePath));
    mTable = list != nullptr ? list->fAdd(id) : depot.fQueryLoadBlock(id, this);
}

void tSoundBankMapping::fUnload()
{
    mTable.fRelease();
}

bool tSoundBankMapping::fIsLoaded() const noexcept
{
    return mTable && mTable->fIsLoaded();
}

tFilePathPtr tSoundBankMapping::fFindPath(const tStringPtr& bank) const
{
    if (!fIsLoaded() || bank.fNull())
    {
        return {};
    }
    const auto* file = mTable->fFileAs<lip::tDataTableFile>(Rtti::FixedId::tDataTableFile);
    const lip::tDataTable* table = file != nullptr ? file->fFindTable(tStringPtr(cTableName)) : nullptr;
    if (table == nullptr)
    {
        return {};
    }
    const s32 row = table->fRowIndex(bank);
    const s32 column = table->fColIndex(tStringPtr(cPathColumn));
    const lip::tDataTableCellArray* cells = table->fColumn(column);
    // A negative row must stop here: cast to unsigned, -1 would become 4294967295. A missing
    // column is caught through its cells, not its index.
    if (row < 0 || cells == nullptr)
    {
        return {};
    }
    return cells->fReadFilePathPtr(static_cast<u32>(row));
}
} // namespace Ekr
