#pragma once

// The typed view over one level table of the level-resources file: one row per level, the row
// name being the level's key. Views are shared: one file and table give one live view, found
// again whether it is asked for by the table's name or by its index (the map type), and handed
// out counted. Columns are looked up by name once, in the order of the schema, and again when a
// reloaded table moved them. Out-of-range rows and missing columns read as empty values.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tVector.hpp"
#include "engine/resource/tables/tDataTableColCache.hpp"
#include "engine/resource/tables/tDataTableViewBase.hpp"

#include <array>
#include <vector>

namespace Ekr::lip
{
struct tDataTableCellArray;
}

namespace Gav
{
class tLevelTable;
using tLevelTablePtr = Ekr::tRefCounterPtr<tLevelTable>;

class tLevelTable : public Ekr::tDataTableViewBase
{
public:
    // The schema, in the order its columns are resolved when a view is built.
    enum tColumn : Ekr::u32
    {
        cCountry,
        cEnemyCountry,
        cMap,
        cWaveListPath,
        cLoadScript,
        cEnvironmentEkrmlPath,
        cName,
        cDescription,
        cCampaignStoryText,
        cPreviewImage,
        cPreviewBackground,
        cLoadingBackground,
        cLoadingStoryBackground,
        cAudioID,
        cLocked,
        cUnlockRequirementList,
        cMapCoordinate,
        cCasualTickets,
        cNormalTickets,
        cHardTickets,
        cEliteTickets,
        cGeneralTickets,
        cCasualMoney,
        cNormalMoney,
        cHardMoney,
        cEliteMoney,
        cGeneralMoney,
        cRankDesc,
        cRankValue0,
        cRankValue1,
        cRankValue2,
        cRankValue3,
        cVictoryBronzeReward,
        cVictorySilverReward,
        cVictoryGoldReward,
        cVictoryPlatinumReward,
        cDefeatReward,
        cDecorations,
        cLeaderboard,
        cLeaderboardGroups,
        cGameModeState,
        cGameModeFlags,
        cTags,
        cTime,
        cOvertime,
        cRewardOfferKey,
        cReadyTime,
        cLoadingTextboxPosition,
        cCampaignIconPath,
        cSessionStatKey,
        cOrviaAction,
        cColumnCount
    };
    static_assert(cColumnCount == 51);

    // The numeric value of an enumeration cell with its name; -1 and empty when missing.
    struct tEnumValue
    {
        Ekr::s32 mValue = -1;
        Ekr::tStringPtr mName;
    };

    // The shared view of the named table; null without a file or with an empty name.
    static tLevelTablePtr fFindOrCreate(const Ekr::tResourcePtr& file, const Ekr::tStringPtr& tableName);
    // The shared view of the table at the index; null without a file or for index -1.
    static tLevelTablePtr fFindOrCreateByIndex(const Ekr::tResourcePtr& file, Ekr::s32 tableIndex);
    // How many views are alive (each one is in the global list once).
    static Ekr::u32 fLiveViewCount() noexcept;

    ~tLevelTable() override;

    static const Ekr::tStringPtr& fColumnName(tColumn column);
    Ekr::u32 fRowCount();
    Ekr::s32 fRowIndex(const Ekr::tStringPtr& name);
    Ekr::tStringPtr fRowName(Ekr::s32 row);
    bool fHasRow(Ekr::s32 row) { return row >= 0 && static_cast<Ekr::u32>(row) < fRowCount(); }

    // Cell reads by column; callers pass rows below the row count.
    Ekr::tStringPtr fText(tColumn column, Ekr::s32 row);
    Ekr::tFilePathPtr fPath(tColumn column, Ekr::s32 row);
    Ekr::u32 fU32(tColumn column, Ekr::s32 row);
    Ekr::f32 fF32(tColumn column, Ekr::s32 row);
    std::vector<Ekr::f32> fF32List(tColumn column, Ekr::s32 row);
    // Text lists, key lists (the row names the keys carry) and enumeration lists (their names).
    std::vector<Ekr::tStringPtr> fTextList(tColumn column, Ekr::s32 row);
    // The names a text-list or key-list cell holds; empty without the column or the cell.
    static std::vector<Ekr::tStringPtr> fNameList(const Ekr::lip::tDataTableCellArray* cells, Ekr::s32 row);
    Ekr::Math::tVec3f fVector(tColumn column, Ekr::s32 row);
    tEnumValue fEnum(tColumn column, Ekr::s32 row);
    std::vector<Ekr::s32> fEnumList(tColumn column, Ekr::s32 row);

    // The level's texts, localised; the empty text for a row out of range.
    Ekr::tLocalizedString fLocalizedName(Ekr::s32 row);
    Ekr::tLocalizedString fLocalizedDescription(Ekr::s32 row);
    Ekr::tLocalizedString fLocalizedStoryText(Ekr::s32 row);
    // Rank threshold k (any k past 2 is "RankValue3"); 4294967295 for a row out of range.
    Ekr::u32 fRankValue(Ekr::s32 row, Ekr::s32 k);
    // The highest rank whose threshold the value reaches; -1 for none.
    Ekr::s32 fRankForValue(Ekr::s32 row, Ekr::u32 value);
    // The first or last amount of a reward list, rounded: kind 0 defeat, 1 bronze, 2 silver,
    // 3 gold, others platinum; 0 for an empty list.
    Ekr::s32 fRewardFirst(Ekr::s32 row, Ekr::s32 kind);
    Ekr::s32 fRewardLast(Ekr::s32 row, Ekr::s32 kind);
    // The starting tickets and money of a difficulty (past ELITE: GENERAL).
    Ekr::u32 fTickets(Ekr::s32 row, Ekr::s32 difficulty);
    Ekr::u32 fMoney(Ekr::s32 row, Ekr::s32 difficulty);
    bool fIsCampaignLevel(Ekr::s32 row);
    // 3 for a row out of range.
    Ekr::s32 fLoadingTextboxPosition(Ekr::s32 row);
    // The row name of decoration i (0 or 1); empty past the list or for other places.
    Ekr::tStringPtr fDecorationName(Ekr::s32 row, Ekr::s32 i);

    // The same by the level's key.
    Ekr::tLocalizedString fLocalizedName(const Ekr::tStringPtr& level)
    {
        return fLocalizedName(fRowIndex(level));
    }
    Ekr::u32 fRankValue(const Ekr::tStringPtr& level, Ekr::s32 k) { return fRankValue(fRowIndex(level), k); }
    Ekr::s32 fRankForValue(const Ekr::tStringPtr& level, Ekr::u32 v)
    {
        return fRankForValue(fRowIndex(level), v);
    }
    Ekr::u32 fTickets(const Ekr::tStringPtr& level, Ekr::s32 d) { return fTickets(fRowIndex(level), d); }
    Ekr::u32 fMoney(const Ekr::tStringPtr& level, Ekr::s32 d) { return fMoney(fRowIndex(level), d); }
    Ekr::tStringPtr fDecorationName(const Ekr::tStringPtr& level, Ekr::s32 i)
    {
        return fDecorationName(fRowIndex(level), i);
    }

private:
    tLevelTable(const Ekr::tResourcePtr& file, const Ekr::tStringPtr& tableName);
    tLevelTable(const Ekr::tResourcePtr& file, Ekr::s32 tableIndex);
    void fLink();
    Ekr::s32 fColumnIndex(tColumn column);
    Ekr::tLocalizedString fLocalized(tColumn column, Ekr::s32 row);
    Ekr::s32 fReward(Ekr::s32 row, Ekr::s32 kind, bool last);

    std::array<Ekr::tDataTableColCache, cColumnCount> mColumns;
    tLevelTable* mPrevious = nullptr;
    tLevelTable* mNext = nullptr;
};
} // namespace Gav
