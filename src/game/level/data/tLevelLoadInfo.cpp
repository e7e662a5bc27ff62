/*
 * Turns one row of a level table into the settings a level is started with. fReset gives the
 * numbers their starting values, fFillFromTable overwrites them with the cells it can read, and
 * fApplyDefaults completes what is still unset, so it belongs after the fill. The steps are tied
 * together by marker values such as -1 for money and tickets. fBuildLeaderboards relies on the map
 * type, row and mode that the fill stored.
 */
#include "game/level/data/tLevelLoadInfo.hpp"

#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "game/uidata/tLevelTable.hpp"

#include <string>

namespace Gav
{
using namespace Ekr;

namespace
{
// The bits a "GameModeFlags" entry adds, by the entry's place in the game-mode flag list.
constexpr u32 cGameModeFlagBits = 8;

// Reads of one row of a level table. A column the table lacks, or a cell that cannot be read as
// the wanted type, leaves the member as it was.
class tRowReader
{
public:
    // Keeps a reference, so the table must outlive the reader. The row is cast without a check;
    // the caller has to have refused negative ones.
    tRowReader(const lip::tDataTable& table, s32 row) noexcept : mTable(table), mRow(static_cast<u32>(row)) {}

    const lip::tDataTableCellArray* fColumn(const char* name) const noexcept
    {
        return mTable.fColumn(mTable.fColIndex(tStringPtr(name)));
    }
    template <typename T>
    void fRead(const char* name, T& member) const
    {
        if (const lip::tDataTableCellArray* column = fColumn(name))
        {
            column->fReadAs(mRow, member);
        }
    }
    // Reads into a local float and rounds it. The member is written only after a successful read,
    // so the local's starting 0 never replaces a default.
    void fReadInt(const char* name, s32& member) const
    {
        f32 value = 0.0f;
        if (const lip::tDataTableCellArray* column = fColumn(name);
            column != nullptr && column->fReadAs(mRow, value))
        {
            member = fRoundCellToInt(value);
        }
    }
    tDataTableList<f32> fNumbers(const char* name) const
    {
        tDataTableList<f32> list;
        fRead(name, list);
        return list;
    }
    tDataTableList<lip::Str> fStrings(const char* name) const
    {
        tDataTableList<lip::Str> list;
        fRead(name, list);
        return list;
    }

private:
    const lip::tDataTable& mTable;
    u32 mRow;
};

// Id 0 stands for no text and becomes the empty string; any other id is shared.
tStringPtr fStringOf(const lip::Str& field)
{
    return field.fId() == 0 ? tStringPtr("") : tStringPtr(tStringPtr::fShareId(field.fId()));
}
} // namespace

void tLevelLoadInfo::fReset()
{
    mMapType = -1;
    mLevelIndex = 0;
    mHighestRewindableWaveIndex = -1;
    mChallengeMode = 0;
    mChallengeFlags = ~0u;
    // -1 means not chosen yet: fApplyDefaults replaces it with the amount for the difficulty.
    mMoney = -1;
    mTickets = -1;
    mDifficulty = 1;
    mDlcNumber = 0;
    mReserved = 0;
    mDirectStart = 0;
    mSkipBriefing = 0;
    for (u32 i = 0; i < cResultCount; ++i)
    {
        mFirstRewards[i] = 0;
        mLastRewards[i] = 0;
    }
    mExtraNames.fSetCount(0);
    // The fill appends its tags, so without this a refill would keep those of the earlier row as
    // well.
    mTags.fSetCount(0);
    mTime = 0.0f;
    mOvertime = 0.0f;
    mReadyTime = 0.0f;
    for (f32& threshold : mRankThresholds)
    {
        threshold = 0.0f;
    }
    for (u32 i = 0; i < cDifficultyCount; ++i)
    {
        // Stays where the table has no readable ticket cell: at difficulty 1 without
        // NormalTickets, fApplyDefaults hands out 10.
        mTicketsPerDifficulty[i] = 10;
        // Read only after a fill from a table; 0 until then.
        mMoneyPerDifficulty[i] = 0;
    }
}

void tLevelLoadInfo::fFillFromTable(const lip::tDataTableFile* levels, s32 mapType, s32 row, s32 difficulty)
{
    const lip::tDataTable* table = levels != nullptr ? levels->fTable(mapType) : nullptr;
    // Returns before anything is written, so a bad request leaves the earlier values whole. The
    // sign is tested before the cast, which would turn -1 into 4294967295.
    if (table == nullptr || row < 0 || static_cast<u32>(row) >= table->fRowCount())
    {
        return;
    }
    const tRowReader cells(*table, row);
    mMapType = mapType;
    mLevelIndex = row;

    // The local starts with the present state, so a missing or unreadable cell writes the same
    // value back.
    u32 state = mGameMode.mState;
    cells.fRead("GameModeState", state);
    mGameMode.mState = static_cast<u8>(state);
    tDataTableList<u32> flags;
    cells.fRead("GameModeFlags", flags);
    for (const u32 flag : flags)
    {
        // Entries are bit numbers, not masks: 0 and 2 add 0x01 and 0x04, which makes online co-op.
        // They join the flags already set. Larger numbers are skipped, as their bit would not fit
        // the byte and a shift by 32 or more is undefined.
        if (flag < cGameModeFlagBits)
        {
            mGameMode.fAdd(static_cast<u8>(1u << flag));
        }
    }

    mDifficulty = difficulty;
    cells.fRead("Map", mMapPath);
    cells.fRead("LoadScript", mLoadScript);
    cells.fRead("EnvironmentEkrmlPath", mEnvironmentPath);
    cells.fRead("WaveListPath", mWaveList);
    cells.fRead("Description", mDescriptionLocId);
    cells.fRead("PreviewImage", mPreviewImage);
    cells.fRead("PreviewBackground", mPreviewBackground);
    cells.fRead("LoadingBackground", mLoadingBackground);
    cells.fRead("LoadingStoryBackground", mLoadingStoryBackground);
    cells.fRead("CampaignIconPath", mCampaignIcon);
    cells.fRead("Country", mCountry);
    cells.fRead("EnemyCountry", mEnemyCountry);
    tStringPtr nameId;
    cells.fRead("Name", nameId);
    // Without a name id the display name stays as it was, and fApplyDefaults can still supply one.
    if (!nameId.fEmpty())
    {
        mMapDisplayName = tLocMgr::fInstance().fLocString(nameId);
    }
    cells.fRead("AudioID", mAudioId);
    cells.fReadInt("DlcNumber", mDlcNumber);
    cells.fRead("RankDesc", mRankDesc);

    // Four reward columns fill the first four results; the fifth has none.
    static constexpr const char* cRewardColumns[] = {"DefeatReward", "VictoryBronzeReward",
                                                     "VictorySilverReward", "VictoryGoldReward"};
    for (u32 i = 0; i < 4; ++i)
    {
        const tDataTableList<f32> values = cells.fNumbers(cRewardColumns[i]);
        // A cell holds a list of which only the ends are kept: 50, 80, 120 gives 50 and 120, while
        // a single 100 gives 100 for both. An empty list leaves both rewards alone.
        if (values.mCount != 0)
        {
            mFirstRewards[i] = fRoundCellToInt(values.mItems[0]);
            mLastRewards[i] = fRoundCellToInt(values.mItems[values.mCount - 1]);
        }
    }
    for (const lip::Str& tag : cells.fStrings("Tags"))
    {
        mTags.fPushBack(fStringOf(tag));
    }
    cells.fRead("Time", mTime);
    cells.fRead("Overtime", mOvertime);
    cells.fRead("ReadyTime", mReadyTime);
    static constexpr const char* cRankColumns[] = {"RankValue0", "RankValue1", "RankValue2", "RankValue3"};
    for (u32 i = 0; i < cRankCount; ++i)
    {
        cells.fRead(cRankColumns[i], mRankThresholds[i]);
    }
    // Both name lists run in difficulty order, so difficulty 1 reads NormalTickets and
    // NormalMoney. A new difficulty needs a name in each, or the loop would read past their end.
    static constexpr const char* cTicketColumns[] = {"CasualTickets", "NormalTickets", "HardTickets",
                                                     "EliteTickets", "GeneralTickets"};
    static constexpr const char* cMoneyColumns[] = {"CasualMoney", "NormalMoney", "HardMoney", "EliteMoney",
                                                    "GeneralMoney"};
    for (u32 i = 0; i < cDifficultyCount; ++i)
    {
        cells.fReadInt(cTicketColumns[i], mTicketsPerDifficulty[i]);
        cells.fReadInt(cMoneyColumns[i], mMoneyPerDifficulty[i]);
    }
    mTableName = table->fName();
    mRowName = table->fRowName(static_cast<u32>(row));
}

namespace
{
// A text list cell of the board's row; empty without the table, row or column.
std::vector<tStringPtr> fBoardTexts(const lip::tDataTable* boards, s32 row, const char* column)
{
    std::vector<tStringPtr> texts;
    const lip::tDataTableCellArray* cells =
        boards != nullptr && row >= 0 ? boards->fColumn(boards->fColIndex(tStringPtr(column))) : nullptr;
    tDataTableList<lip::Str> list;
    if (cells != nullptr && cells->fReadAs(static_cast<u32>(row), list))
    {
        for (const lip::Str& text : list)
        {
            texts.push_back(fStringOf(text));
        }
    }
    return texts;
}

// The text must be longer than the head, which also makes back() valid. "OnlyVsHero(" fails,
// "OnlyVsHero(X)" passes; what stands between the brackets is not looked at.
bool fWrapped(std::string_view text, std::string_view head)
{
    return text.size() > head.size() && text.substr(0, head.size()) == head && text.back() == ')';
}
} // namespace

// Every filter has to accept the mode, and the first refusal ends the search. An empty list
// passes. With the flags for online co-op, 0x05, "CoopOnly" accepts and "SinglePlayerOnly"
// refuses.
bool tLevelLoadInfo::fPassesLeaderboardFilters(const tGameMode& mode, const std::vector<tStringPtr>& filters)
{
    static const tStringPtr cCoopOnly("CoopOnly");
    static const tStringPtr cVersusOnly("VersusOnly");
    static const tStringPtr cSinglePlayerOnly("SinglePlayerOnly");
    static const tStringPtr cCompleteOnly("CompleteOnly");
    static const tStringPtr cOrFrontend("OrFrontend");
    for (const tStringPtr& filter : filters)
    {
        bool accepts = false;
        if (filter == cCoopOnly)
        {
            accepts = mode.fHasFlag(0);
        }
        else if (filter == cVersusOnly)
        {
            accepts = mode.fHasFlag(1);
        }
        else if (filter == cSinglePlayerOnly)
        {
            accepts = mode.fIsSinglePlayer();
        }
        else
        {
            // These filters are accepted whatever the mode is. Any other text leaves the answer
            // false and so keeps the board out.
            accepts = filter == cCompleteOnly || filter == cOrFrontend || fWrapped(filter.fView(), "OnlyVsHero(") ||
                      fWrapped(filter.fView(), "OnlyAsHero(");
        }
        if (!accepts)
        {
            return false;
        }
    }
    return true;
}

bool tLevelLoadInfo::fPassesLeaderboardFilters(const lip::tDataTable* boards, const tStringPtr& board) const
{
    // Without a boards table the row is -1, the filter list comes back empty and the board passes.
    const s32 row = boards != nullptr ? boards->fRowIndex(board) : -1;
    return fPassesLeaderboardFilters(mGameMode, fBoardTexts(boards, row, "Filters"));
}

void tLevelLoadInfo::fBuildLeaderboards(const lip::tDataTableFile* levels, const lip::tDataTable* boards)
{
    const lip::tDataTable* table = levels != nullptr ? levels->fTable(mMapType) : nullptr;
    if (table == nullptr || mLevelIndex < 0 || static_cast<u32>(mLevelIndex) >= table->fRowCount())
    {
        return;
    }
    // Cleared only once the level's row is known to exist, so a failed call keeps the previous
    // list.
    mLeaderboards.fSetCount(0);
    const auto column = [table](const char* name) { return table->fColumn(table->fColIndex(tStringPtr(name))); };
    for (const tStringPtr& board : tLevelTable::fNameList(column("Leaderboard"), mLevelIndex))
    {
        if (fPassesLeaderboardFilters(boards, board))
        {
            mLeaderboards.fPushBack(board);
        }
    }
    // Boards named directly are listed even without this table; groups can only be resolved by
    // searching its rows.
    if (boards == nullptr)
    {
        return;
    }
    const s32 groupColumn = boards->fColIndex(tStringPtr("Group"));
    for (const tStringPtr& group : tLevelTable::fNameList(column("LeaderboardGroups"), mLevelIndex))
    {
        // Boards of a group follow in the table's row order. Without a "Group" column the
        // condition is false at once and no group adds anything.
        for (u32 row = 0; row < boards->fRowCount() && groupColumn >= 0; ++row)
        {
            const tStringPtr name = boards->fRowName(row);
            if (boards->fReadString(static_cast<s32>(row), groupColumn) == group &&
                fPassesLeaderboardFilters(boards, name))
            {
                mLeaderboards.fPushBack(name);
            }
        }
    }
}

void tLevelLoadInfo::fApplyDefaults(const std::function<bool(const tFilePathPtr&)>& hasTable)
{
    // An unknown state drops the flags too, so flags read from a row without a state do not
    // survive: the level becomes a normal single-player one.
    if (mGameMode.mState == tGameMode::cStateInvalid)
    {
        mGameMode.mState = tGameMode::cStateNormal;
        mGameMode.mFlags = 0;
    }
    if (mLoadScript.fEmpty())
    {
        mLoadScript = tFilePathPtr(cDefaultLoadScript);
    }
    if (mWaveList.fEmpty())
    {
        static const char* const cDifficultyNames[cDifficultyCount] = {"CASUAL", "NORMAL", "HARD", "ELITE", "GENERAL"};
        const std::string map(mMapPath.fView());
        const std::size_t dot = map.rfind('.');
        const std::size_t slash = map.find_last_of("/\\");
        // A dot counts as the start of an extension only after the last separator: "maps/a.tab"
        // becomes "maps/a", but "maps.v/a" stays whole.
        const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? map.substr(0, dot) : map;
        const char* name = mDifficulty >= 0 && mDifficulty < static_cast<s32>(cDifficultyCount) ? cDifficultyNames[mDifficulty] : "";
        const tFilePathPtr candidate(stem + "_" + name + ".tab");
        // The lookup asks for the ".tabb" name while the ".tab" name is stored. For stem "maps/a"
        // at difficulty 2 it asks for "maps/a_HARD.tabb" and stores "maps/a_HARD.tab", or
        // "maps/a.tab" if that is not found. An empty hasTable counts as not found; calling it
        // would throw.
        mWaveList = hasTable && hasTable(tFilePathPtr(stem + "_" + name + ".tabb")) ? candidate : tFilePathPtr(stem + ".tab");
    }
    if (mMapDisplayName.fLength() == 0)
    {
        mMapDisplayName = tLocalizedString::fFromCString("No level name");
    }
    // The difficulty indexes both arrays below, so one out of range leaves tickets and money
    // untouched.
    if (mDifficulty >= 0 && mDifficulty < static_cast<s32>(cDifficultyCount))
    {
        if (mTickets == -1)
        {
            mTickets = mTicketsPerDifficulty[mDifficulty];
        }
        // Any negative amount counts as unset, while 0 is a real choice and stays.
        if (mMoney < 0)
        {
            mMoney = mMoneyPerDifficulty[mDifficulty];
        }
    }
}

// Difficulty, money and tickets do not count by themselves. fApplyDefaults can change the mode and
// the wave list, so compare two infos at the same stage, both before it or both after.
bool tLevelLoadInfo::fIsSameLevel(const tLevelLoadInfo& other) const noexcept
{
    return mGameMode.mState == other.mGameMode.mState && mGameMode.mFlags == other.mGameMode.mFlags &&
           mMapPath == other.mMapPath && mWaveList == other.mWaveList;
}
} // namespace Gav
