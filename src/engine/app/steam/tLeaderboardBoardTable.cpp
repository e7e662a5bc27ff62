/*
 * Turns a board or group id into cells of a data table: the id is looked up as a row key, a cached
 * column gives the column index, and the table reads the string at that crossing. The constructors
 * bind the columns up front, and the reads later pass the same column name to the same cache, so a
 * cache and its name must stay paired. No row index is kept between calls.
 */
#include "engine/app/steam/tLeaderboardBoardTable.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"

namespace Ekr
{
tLeaderboardBoardTable::tLeaderboardBoardTable(const tResourcePtr& file, const tStringPtr& tableName)
    : tDataTableViewBase(file, tableName)
{
    const lip::tDataTable& table = fTable();
    for (u32 column = 0; column < cColumnCount; ++column)
    {
        mColumns[column].fIndexChecked(table, fColumnName(static_cast<eColumn>(column)));
    }
}

const tStringPtr& tLeaderboardBoardTable::fColumnName(eColumn column)
{
    // The order must follow eColumn, since the enum value indexes both this array and mColumns.
    // With two names swapped, each of their accessors would read the other's column.
    static const tStringPtr cNames[cColumnCount] = {
        tStringPtr("Group"),
        tStringPtr("Filters"),
        tStringPtr("Layout"),
        tStringPtr("LeaderboardLocId"),
        tStringPtr("ColumnGamerLocId"),
        tStringPtr("ColumnRankLocId"),
        tStringPtr("ColumnValueLocId"),
        tStringPtr("RankingStatId"),
        tStringPtr("RankingStatAggregation"),
        tStringPtr("Ps4LeaderboardId"),
        tStringPtr("SteamLeaderboardId"),
        tStringPtr("XboxOneLeaderboardId"),
    };
    return cNames[column];
}

bool tLeaderboardBoardTable::fHasBoard(const tStringPtr& boardId)
{
    return fTable().fRowIndex(boardId) >= 0;
}

tStringPtr tLeaderboardBoardTable::fCell(const tStringPtr& boardId, eColumn column)
{
    const lip::tDataTable& table = fTable();
    // An id that is no row key gives a negative row here, which the table read answers with the
    // empty string.
    return table.fReadString(table.fRowIndex(boardId), mColumns[column].fIndex(table, fColumnName(column)));
}

tStringPtr tLeaderboardBoardTable::fColumnTitleLocId(const tStringPtr& boardId, s32 column)
{
    if (fLayout(boardId).fView() != cSimpleGlobalLayout)
    {
        return tStringPtr("");
    }
    switch (column)
    {
        case 0:
            return fColumnRankLocId(boardId);
        case 1:
            return fColumnGamerLocId(boardId);
        // Any column other than 0 and 1 lands here, so 2, 7 and -1 all give the value title.
        default:
            return fColumnValueLocId(boardId);
    }
}

tLeaderboardGroupTable::tLeaderboardGroupTable(const tResourcePtr& file, const tStringPtr& tableName)
    : tDataTableViewBase(file, tableName)
{
    mColumn.fIndexChecked(fTable(), fColumnName());
}

const tStringPtr& tLeaderboardGroupTable::fColumnName()
{
    static const tStringPtr cName("GroupTitleLocId");
    return cName;
}

tStringPtr tLeaderboardGroupTable::fGroupTitleLocId(const tStringPtr& groupId)
{
    const lip::tDataTable& table = fTable();
    return table.fReadString(table.fRowIndex(groupId), mColumn.fIndex(table, fColumnName()));
}
} // namespace Ekr
