#pragma once

// The level tables: the tables of the level-resources data-table file, one per map type (front
// end, head to head, offense, survival, mini-game, development, war, then the campaigns), one
// row per level. Look-ups by map type and row, the search by map path and the random pick.
// Every look-up answers as for an empty file when there is none.

#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"
#include "engine/base/text/tStringPtr.hpp"

namespace Ekr
{
class tRandom;
namespace lip
{
struct tDataTable;
struct tDataTableFile;
} // namespace lip
} // namespace Ekr

namespace Gav
{
class tLevelLoadInfo;

class tLevelTables
{
public:
    // The map type whose table also lists the development levels.
    static constexpr Ekr::s32 cDebugMapType = 5;
    static constexpr const char* cFinalCampaignTag = "FinalCampaignMission";

    explicit tLevelTables(const Ekr::lip::tDataTableFile* file) noexcept : mFile(file) {}

    bool fHasFile() const noexcept { return mFile != nullptr; }
    Ekr::u32 fTableCount() const noexcept;
    // The table of the map type; null when the map type is not below the table count.
    const Ekr::lip::tDataTable* fTable(Ekr::s32 mapType) const noexcept;
    Ekr::u32 fNumLevelsInTable(Ekr::s32 mapType) const noexcept;
    // The row's name; the empty text for a row or table that is not there.
    Ekr::tStringPtr fLevelNameInTable(Ekr::s32 mapType, Ekr::s32 row) const;

    // The level whose "Map" is the path (with ".ekrml" appended unless it ends in ".ekrb"),
    // searched in the preferred table when there is one, else in every table; rows of the given
    // country win over the others. Without a match the record holds the path alone. Answers
    // whether a row was found.
    bool fFindLevelByPath(tLevelLoadInfo& record, const Ekr::tFilePathPtr& mapPath, Ekr::s32 preferredMapType,
                          const Ekr::tStringPtr& country, Ekr::s32 difficulty) const;

    // Whether the row of a campaign table carries the final-campaign tag. False without a level
    // file: a missing table says nothing about the campaign's end.
    bool fIsFinalCampaignLevel(Ekr::s32 mapType, Ekr::s32 row) const;
    // The campaign row that follows the row: the first whose name holds "Campaign" and whose
    // "UnlockRequirementList" names the row; -1 outside the campaign tables or without one.
    Ekr::s32 fNextCampaignRow(Ekr::s32 mapType, Ekr::s32 row) const;
    // The first row after the row in its table that a single player or a co-op team plays (no
    // versus level); -1 when the table has none after it or no such row.
    Ekr::s32 fNextPlayableRow(Ekr::s32 mapType, Ekr::s32 row) const;
    // The row's localised "CampaignStoryText" (empty when missing) and its
    // "LoadingTextboxPosition" (3 for a row or table that is not there).
    Ekr::tLocalizedString fLevelLoadText(Ekr::s32 mapType, Ekr::s32 row) const;
    Ekr::s32 fLevelLoadTextPosition(Ekr::s32 mapType, Ekr::s32 row) const;

    // The row name of the level's goal at the place (0 or 1) of its "Decorations" list; the
    // empty text past the list's end, for other places, or a row or table that is not there.
    Ekr::tStringPtr fDecorationName(Ekr::s32 mapType, Ekr::s32 row, Ekr::s32 place) const;

    // A row of `rowCount` drawn at random, the first and last with weight 0.99 against 1 for
    // the others; -1 for an empty table.
    static Ekr::s32 fPickRandomRow(Ekr::tRandom& random, Ekr::u32 rowCount) noexcept;

private:
    const Ekr::lip::tDataTableFile* mFile;
};
} // namespace Gav
