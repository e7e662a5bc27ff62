#pragma once

// The views over the two tables that describe leaderboards: the board descriptors, one row per
// board keyed by the board id (which is also the Steam board's name), and the board groups.
// Every cell is read as an interned string of the board's row; a missing column or row gives
// the empty string. Main thread only.

#include "engine/resource/tables/tDataTableColCache.hpp"
#include "engine/resource/tables/tDataTableViewBase.hpp"

namespace Ekr
{
class tLeaderboardBoardTable : public tDataTableViewBase
{
public:
    enum eColumn : u32
    {
        cGroup,
        cFilters,
        cLayout,
        cLeaderboardLocId,
        cColumnGamerLocId,
        cColumnRankLocId,
        cColumnValueLocId,
        cRankingStatId,
        cRankingStatAggregation,
        cPs4LeaderboardId,
        cSteamLeaderboardId,
        cXboxOneLeaderboardId,
        cColumnCount,
    };
    // The layout whose result columns are rank, gamer name and value.
    static constexpr const char* cSimpleGlobalLayout = "SimpleGlobal";

    // Binds every column on the table as the view finds it now.
    tLeaderboardBoardTable(const tResourcePtr& file, const tStringPtr& tableName);

    static const tStringPtr& fColumnName(eColumn column);

    // Whether the id is a row key of the table.
    bool fHasBoard(const tStringPtr& boardId);
    tStringPtr fCell(const tStringPtr& boardId, eColumn column);

    tStringPtr fLayout(const tStringPtr& boardId) { return fCell(boardId, cLayout); }
    tStringPtr fBoardLocId(const tStringPtr& boardId) { return fCell(boardId, cLeaderboardLocId); }
    tStringPtr fColumnGamerLocId(const tStringPtr& boardId) { return fCell(boardId, cColumnGamerLocId); }
    tStringPtr fColumnRankLocId(const tStringPtr& boardId) { return fCell(boardId, cColumnRankLocId); }
    tStringPtr fColumnValueLocId(const tStringPtr& boardId) { return fCell(boardId, cColumnValueLocId); }
    tStringPtr fRankingStatId(const tStringPtr& boardId) { return fCell(boardId, cRankingStatId); }
    tStringPtr fRankingStatAggregation(const tStringPtr& boardId)
    {
        return fCell(boardId, cRankingStatAggregation);
    }
    // The header of a result column: rank, gamer name, then the value for every further column
    // of a "SimpleGlobal" board; the empty string for any other layout.
    tStringPtr fColumnTitleLocId(const tStringPtr& boardId, s32 column);

private:
    tDataTableColCache mColumns[cColumnCount];
};

class tLeaderboardGroupTable : public tDataTableViewBase
{
public:
    tLeaderboardGroupTable(const tResourcePtr& file, const tStringPtr& tableName);

    static const tStringPtr& fColumnName();
    tStringPtr fGroupTitleLocId(const tStringPtr& groupId);

private:
    tDataTableColCache mColumn;
};
} // namespace Ekr
