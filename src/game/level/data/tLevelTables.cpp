/*
 * Answers questions about levels by map type, which is the table's index in the file, and by row.
 * The look-ups go through fTable, which gives null without a file, and check the row before
 * reading a cell, so bad indices end in an empty text, -1, false or a fixed default. Columns are
 * found by name on each call and nothing is cached. Where a whole level description is needed, the
 * work is handed to tLevelLoadInfo::fFillFromTable.
 */
#include "game/level/data/tLevelTables.hpp"

#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "game/level/data/tLevelLoadInfo.hpp"

namespace Gav
{
using namespace Ekr;

namespace
{
// Callers test the result for null before reading from it, since a table need not have every
// column.
const lip::tDataTableCellArray* fColumnOf(const lip::tDataTable& table, const char* name) noexcept
{
    return table.fColumn(table.fColIndex(tStringPtr(name)));
}

// The sign is tested before the cast; otherwise -1 would turn into a huge unsigned row number.
bool fHasRow(const lip::tDataTable* table, s32 row) noexcept
{
    return table != nullptr && row >= 0 && static_cast<u32>(row) < table->fRowCount();
}

// Map paths in the level tables name scene sources; a compiled scene is looked up as it is.
tFilePathPtr fSearchedMapPath(const tFilePathPtr& mapPath)
{
    static constexpr std::string_view cCompiled = ".ekrb";
    const std::string_view text = mapPath.fView();
    // The length test comes first because the subtraction would wrap for a text shorter than the
    // ending. "levels/a.ekrb" is returned as it is, "levels/a" becomes "levels/a.ekrml".
    if (text.size() >= cCompiled.size() && text.substr(text.size() - cCompiled.size()) == cCompiled)
    {
        return mapPath;
    }
    return tFilePathPtr::fAppend(mapPath, ".ekrml");
}
} // namespace

u32 tLevelTables::fTableCount() const noexcept
{
    return mFile != nullptr ? mFile->fTableCount() : 0;
}

const lip::tDataTable* tLevelTables::fTable(s32 mapType) const noexcept
{
    return mFile != nullptr ? mFile->fTable(mapType) : nullptr;
}

u32 tLevelTables::fNumLevelsInTable(s32 mapType) const noexcept
{
    const lip::tDataTable* table = fTable(mapType);
    return table != nullptr ? table->fRowCount() : 0;
}

tStringPtr tLevelTables::fLevelNameInTable(s32 mapType, s32 row) const
{
    const lip::tDataTable* table = fTable(mapType);
    return fHasRow(table, row) ? table->fRowName(static_cast<u32>(row)) : tStringPtr("");
}

bool tLevelTables::fFindLevelByPath(tLevelLoadInfo& record, const tFilePathPtr& mapPath, s32 preferredMapType,
                                    const tStringPtr& country, s32 difficulty) const
{
    const tFilePathPtr searched = fSearchedMapPath(mapPath);
    const u32 tableCount = fTableCount();
    // A preferred type of 2 limits the search to table 2, with no fallback to the others. A type
    // of -1, or one past the last table, searches them all from 0.
    const bool preferred = preferredMapType >= 0 && static_cast<u32>(preferredMapType) < tableCount;
    const u32 first = preferred ? static_cast<u32>(preferredMapType) : 0;
    const u32 end = preferred ? first + 1 : tableCount;
    // The first pass wants the player's country as well; the second takes any row of the map.
    for (const bool matchCountry : {true, false})
    {
        // The tables are walked inside the country pass, so a row of the right country in a later
        // table wins over a row of another country in an earlier one.
        for (u32 t = first; t < end; ++t)
        {
            const lip::tDataTable* table = fTable(static_cast<s32>(t));
            const lip::tDataTableCellArray* maps = table != nullptr ? fColumnOf(*table, "Map") : nullptr;
            if (maps == nullptr)
            {
                continue;
            }
            const lip::tDataTableCellArray* countries = fColumnOf(*table, "Country");
            for (u32 row = 0; row < table->fRowCount(); ++row)
            {
                if (!(maps->fReadFilePathPtr(row) == searched))
                {
                    continue;
                }
                if (matchCountry && (countries == nullptr || !(countries->fReadStringPtr(row) == country)))
                {
                    continue;
                }
                // The fill starts from a fresh record, so nothing the caller had in it remains.
                record = tLevelLoadInfo();
                record.fFillFromTable(mFile, static_cast<s32>(t), static_cast<s32>(row), difficulty);
                return true;
            }
        }
    }
    // The path kept here is the searched one, with its ending added.
    record = tLevelLoadInfo(searched);
    return false;
}

bool tLevelTables::fIsFinalCampaignLevel(s32 mapType, s32 row) const
{
    // Map types below 7 are not campaigns and are refused before any table is read.
    if (mapType < tLevelLoadInfo::cFirstCampaignMapType)
    {
        return false;
    }
    const lip::tDataTable* table = fTable(mapType);
    if (!fHasRow(table, row))
    {
        return false;
    }
    const lip::tDataTableCellArray* tags = fColumnOf(*table, "Tags");
    tDataTableList<lip::Str> list;
    if (tags == nullptr || !tags->fReadAs(static_cast<u32>(row), list))
    {
        return false;
    }
    const tStringPtr wanted(cFinalCampaignTag);
    for (const lip::Str& tag : list)
    {
        // Texts are matched by their ids, not by their characters.
        if (tag.fId() == wanted.fId())
        {
            return true;
        }
    }
    return false;
}

tStringPtr tLevelTables::fDecorationName(s32 mapType, s32 row, s32 place) const
{
    const lip::tDataTable* table = fTable(mapType);
    if (table == nullptr || row < 0 || static_cast<u32>(row) >= table->fRowCount() || place < 0 || place > 1)
    {
        return tStringPtr("");
    }
    const lip::tDataTableCellArray* decorations = fColumnOf(*table, "Decorations");
    tDataTableList<lip::Str> list;
    // The order matters: the list must have been read and be long enough before its item is
    // touched. An item with id 0 counts as no decoration.
    if (decorations == nullptr || !decorations->fReadAs(static_cast<u32>(row), list) ||
        static_cast<u32>(place) >= list.mCount || list.mItems[place].fId() == 0)
    {
        return tStringPtr("");
    }
    return tStringPtr(tStringPtr::fShareId(list.mItems[place].fId()));
}

s32 tLevelTables::fNextCampaignRow(s32 mapType, s32 row) const
{
    const lip::tDataTable* table =
        mapType >= tLevelLoadInfo::cFirstCampaignMapType ? fTable(mapType) : nullptr;
    if (!fHasRow(table, row))
    {
        return -1;
    }
    const lip::tDataTableCellArray* unlocks = fColumnOf(*table, "UnlockRequirementList");
    if (unlocks == nullptr)
    {
        return -1;
    }
    const tStringPtr current = table->fRowName(static_cast<u32>(row));
    // The search starts at row 0, not after the given row, because the order comes from the unlock
    // lists. If row 5 requires "X" and row 2 does too, row 2 is the answer for "X".
    for (u32 candidate = 0; candidate < table->fRowCount(); ++candidate)
    {
        if (table->fRowName(candidate).fView().find("Campaign") == std::string_view::npos)
        {
            continue;
        }
        // Declared inside the loop so that each candidate starts with its own list, not the names
        // of the row before.
        tDataTableList<lip::Str> list;
        unlocks->fReadAs(candidate, list);
        for (const lip::Str& name : list)
        {
            if (name.fId() == current.fId())
            {
                return static_cast<s32>(candidate);
            }
        }
    }
    return -1;
}

s32 tLevelTables::fNextPlayableRow(s32 mapType, s32 row) const
{
    const lip::tDataTable* table = fTable(mapType);
    if (!fHasRow(table, row))
    {
        return -1;
    }
    // Unlike fNextCampaignRow this follows table order, works for any map type and does not wrap
    // round: the last row gives -1.
    for (u32 candidate = static_cast<u32>(row) + 1; candidate < table->fRowCount(); ++candidate)
    {
        tLevelLoadInfo record;
        // The record is filled only to learn the row's game mode and is then dropped, so
        // difficulty 0 does not affect the answer.
        record.fFillFromTable(mFile, mapType, static_cast<s32>(candidate), 0);
        if (record.mGameMode.fIsSinglePlayerOrCoop())
        {
            return static_cast<s32>(candidate);
        }
    }
    return -1;
}

tLocalizedString tLevelTables::fLevelLoadText(s32 mapType, s32 row) const
{
    tLocalizedString text;
    const lip::tDataTable* table = fTable(mapType);
    if (!fHasRow(table, row))
    {
        return text;
    }
    const lip::tDataTableCellArray* column = fColumnOf(*table, "CampaignStoryText");
    // A cell that reads directly as localised text is finished here; a missing column gives the
    // empty text.
    if (column == nullptr || column->fReadAs(static_cast<u32>(row), text))
    {
        return text;
    }
    // A column of text ids: the text of the id in the current language, empty when no table has it.
    const tStringPtr id = column->fReadStringPtr(static_cast<u32>(row));
    // An empty id skips the look-up, and either failure resets the text, so no partial result is
    // returned.
    if (id.fEmpty() || !tLocMgr::fInstance().fFindLocString(id, text))
    {
        text = tLocalizedString();
    }
    return text;
}

s32 tLevelTables::fLevelLoadTextPosition(s32 mapType, s32 row) const
{
    const lip::tDataTable* table = fTable(mapType);
    if (!fHasRow(table, row))
    {
        return 3;
    }
    return table->fReadIntByName(row, tStringPtr("LoadingTextboxPosition"));
}

// With 3 rows the formula below runs from 0.01 up to 2.99, so rows 0 and 2 each cover 0.99 of the
// range and row 1 covers 1.
s32 tLevelTables::fPickRandomRow(tRandom& random, u32 rowCount) noexcept
{
    // Zero rows must be caught first, as the upper bound below would be -1.
    if (rowCount == 0)
    {
        return -1;
    }
    // floor(r x (n - 1 + 0.98) - 0.49 + 0.5): the engine's ranged integer draw over [0, n - 1].
    return random.fInt(0, static_cast<s32>(rowCount) - 1);
}
} // namespace Gav
