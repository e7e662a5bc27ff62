/*
 * Turns rows of the decorations table into names, descriptions, icons and script details for the
 * menus. A read goes from a column's enumerator through an interned name to a column index and
 * then to the cell; a row out of range yields an empty or zero result. Descriptions are the one
 * text kept between calls, and that cache is dropped both by the file's load callback and by a
 * check on the file's address. tDecorationUIData sits on top: it pairs a row with an earned flag,
 * and its exported functions hand these reads to the UI.
 */
#include "game/uidata/tDecorationTable.hpp"

#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "game/uidata/tLevelTable.hpp"

namespace Gav
{
using namespace Ekr;

namespace
{
// The order must match tColumn, since the enumerator is the index into this list: cAwardCount is 7
// and so picks the eighth entry. An entry out of place would make a getter read another column.
const char* const cDecorationColumnNames[tDecorationTable::cColumnCount] = {"Name",
                                                                            "Description",
                                                                            "ProgressDescription",
                                                                            "CompleteIconPath",
                                                                            "IncompleteIconPath",
                                                                            "ScriptPath",
                                                                            "FunctionName",
                                                                            "AwardCount",
                                                                            "Args1",
                                                                            "Args2"};

const tStringPtr& fDecorationColumnName(tDecorationTable::tColumn column)
{
    // Interned once, on the first call, so later column lookups reuse the same string pointers.
    static const std::array<tStringPtr, tDecorationTable::cColumnCount> names = []
    {
        std::array<tStringPtr, tDecorationTable::cColumnCount> interned;
        for (u32 i = 0; i < tDecorationTable::cColumnCount; ++i)
        {
            interned[i] = tStringPtr(cDecorationColumnNames[i]);
        }
        return interned;
    }();
    return names[column];
}

const tStringPtr& fDecorationsTableName()
{
    static const tStringPtr name("Decorations");
    return name;
}
} // namespace

tDecorationTable::tDecorationTable(const tResourcePtr& file)
    : tDataTableViewBase(file, fDecorationsTableName())
{
}

tDecorationTablePtr tDecorationTable::fCreate(const tResourcePtr& file)
{
    if (!file)
    {
        return tDecorationTablePtr();
    }
    tDecorationTable* table = new tDecorationTable(file);
    tDecorationTablePtr held(table);
    // The observer holds the table's raw address. By now the table sits at its final place on the
    // heap, owned by the counted pointer, before the file gets to know it.
    file->fCallWhenLoaded(table->mOnReloaded);
    return held;
}

// Resets the remembered file as well as the texts: a newly loaded file could sit at the old one's
// address, and the comparison in fDescription would then see no change. The success flag is not
// looked at, so a call that reports failure empties the cache too.
void tDecorationTable::fOnReloaded(void* object, tResource&, u32)
{
    auto& table = *static_cast<tDecorationTable*>(object);
    table.mDescriptions.clear();
    table.mDescriptionsOf = nullptr;
}

u32 tDecorationTable::fRowCount()
{
    return fTable().fRowCount();
}

// The -1 for an empty key fails fHasRow, so the ByKey getters end in the empty text without a
// check of their own.
s32 tDecorationTable::fRowIndex(const tStringPtr& key)
{
    return key.fEmpty() ? -1 : fTable().fRowIndex(key);
}

const lip::tDataTableCellArray* tDecorationTable::fColumn(tColumn column)
{
    const lip::tDataTable& table = fTable();
    // The index is asked for against the current table on each call, and the getters test the
    // resulting column for null before they read a cell.
    return table.fColumn(mColumns[column].fIndex(table, fDecorationColumnName(column)));
}

tStringPtr tDecorationTable::fNameId(s32 row)
{
    const lip::tDataTableCellArray* cells = fColumn(cName);
    // fHasRow has to come before the cast: row -1 would otherwise become 4294967295.
    return cells != nullptr && fHasRow(row) ? cells->fReadStringPtr(static_cast<u32>(row)) : tStringPtr("");
}

tStringPtr tDecorationTable::fProgressDescriptionId(s32 row)
{
    const lip::tDataTableCellArray* cells = fColumn(cProgressDescription);
    return cells != nullptr && fHasRow(row) ? cells->fReadStringPtr(static_cast<u32>(row)) : tStringPtr("");
}

tStringPtr tDecorationTable::fFunctionName(s32 row)
{
    const lip::tDataTableCellArray* cells = fColumn(cFunctionName);
    return cells != nullptr && fHasRow(row) ? cells->fReadStringPtr(static_cast<u32>(row)) : tStringPtr("");
}

tLocalizedString tDecorationTable::fLocalizedName(s32 row)
{
    if (!fHasRow(row))
    {
        return tLocalizedString::fEmptyString();
    }
    return tLocMgr::fInstance().fLocString(fNameId(row));
}

// The reference points into the cache. Adding other rows leaves it valid, since map entries do not
// move, but a reload ends its life, so a caller that keeps the text must copy it.
const tLocalizedString& tDecorationTable::fDescription(s32 row)
{
    // Descriptions are built again for a reloaded file.
    const lip::tDataTableFile* file = &fFile();
    // Compared before the lookup because cached row numbers belong to the file they were read
    // from; row 3 of a new file may be another decoration.
    if (file != mDescriptionsOf)
    {
        mDescriptions.clear();
        mDescriptionsOf = file;
    }
    if (!fHasRow(row))
    {
        return tLocalizedString::fEmptyString();
    }
    const auto cached = mDescriptions.find(row);
    if (cached != mDescriptions.end())
    {
        return cached->second;
    }
    const lip::tDataTableCellArray* cells = fColumn(cDescription);
    const tStringPtr id = cells != nullptr ? cells->fReadStringPtr(static_cast<u32>(row)) : tStringPtr("");
    tLocalizedString text = tLocMgr::fInstance().fLocString(id);
    // The count is put in before the text is stored, so a cached description is already complete.
    // Without an "AwardCount" column the number is 0.
    text.fReplaceCString("AwardCount", fAwardCount(row));
    // Counts builds, not requests: asking for rows 0, 0 and 1 adds 2. A reload does not set it
    // back.
    ++mDescriptionsBuilt;
    return mDescriptions.emplace(row, std::move(text)).first->second;
}

u32 tDecorationTable::fAwardCount(s32 row)
{
    const lip::tDataTableCellArray* cells = fColumn(cAwardCount);
    return cells != nullptr && fHasRow(row) ? cells->fReadU32(static_cast<u32>(row)) : 0u;
}

tFilePathPtr tDecorationTable::fCompleteIconPath(s32 row)
{
    const lip::tDataTableCellArray* cells = fColumn(cCompleteIconPath);
    return cells != nullptr && fHasRow(row) ? cells->fReadFilePathPtr(static_cast<u32>(row)) : tFilePathPtr();
}

tFilePathPtr tDecorationTable::fIncompleteIconPath(s32 row)
{
    const lip::tDataTableCellArray* cells = fColumn(cIncompleteIconPath);
    return cells != nullptr && fHasRow(row) ? cells->fReadFilePathPtr(static_cast<u32>(row)) : tFilePathPtr();
}

tFilePathPtr tDecorationTable::fScriptPath(s32 row)
{
    const lip::tDataTableCellArray* cells = fColumn(cScriptPath);
    return cells != nullptr && fHasRow(row) ? cells->fReadFilePathPtr(static_cast<u32>(row)) : tFilePathPtr();
}

// List 0 selects "Args1"; any other number selects "Args2", not just 1.
std::vector<tStringPtr> tDecorationTable::fArgs(s32 row, u32 list)
{
    return fHasRow(row) ? tLevelTable::fNameList(fColumn(list == 0 ? cArgs1 : cArgs2), row)
                        : std::vector<tStringPtr>();
}

tFilePathPtr tDecorationUIData::fIconPath() const
{
    if (!mDecoration.mTable)
    {
        return tFilePathPtr();
    }
    // The row needs no check here, since both getters answer a bad row with an empty path.
    return mIsComplete != 0 ? mDecoration.mTable->fCompleteIconPath(mDecoration.mRow)
                            : mDecoration.mTable->fIncompleteIconPath(mDecoration.mRow);
}

void tDecorationUIData::fExportFuiInterface()
{
    using tFunction = tDataStoreFunction;
    const auto fData = [](void* instance) -> tDecorationUIData&
    { return *static_cast<tDecorationUIData*>(instance); };
    // The instance handed to these functions must be a tDecorationUIData, as the cast is
    // unchecked. "iconPath" copies its text into a string because the path it views is a temporary
    // that ends with the call.
    tFuiDataStore::fInstance()
        .fRegisterClass(cDataStoreName)
        .fAddFunction({"name", tFunction::tTextFunction(
                                   [fData](void* instance, tFuiFunctionArgs&)
                                   {
                                       tDecorationRowRef& row = fData(instance).mDecoration;
                                       return row.mTable ? row.mTable->fLocalizedName(row.mRow)
                                                         : tLocalizedString::fEmptyString();
                                   })})
        .fAddFunction({"description", tFunction::tTextFunction(
                                          [fData](void* instance, tFuiFunctionArgs&)
                                          {
                                              tDecorationRowRef& row = fData(instance).mDecoration;
                                              // The lambda returns by value, so the UI gets its
                                              // own copy and not a reference into the description
                                              // cache.
                                              return row.mTable ? row.mTable->fDescription(row.mRow)
                                                                : tLocalizedString::fEmptyString();
                                          })})
        .fAddFunction({"iconPath", tFunction::tStringFunction(
                                       [fData](void* instance, tFuiFunctionArgs&)
                                       { return std::string(fData(instance).fIconPath().fView()); })})
        .fAddFunction({"isComplete",
                       tFunction::tIntFunction([fData](void* instance, tFuiFunctionArgs&)
                                               { return static_cast<s32>(fData(instance).mIsComplete); })});
}
} // namespace Gav
