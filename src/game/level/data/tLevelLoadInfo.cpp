#include "game/level/data/tLevelLoadInfo.hpp"

#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"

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
        mTicketsPerDifficulty[i] = 10;
        // Read only after a fill from a table; 0 until then.
        mMoneyPerDifficulty[i] = 0;
    }
}

void tLevelLoadInfo::fFillFromTable(const lip::tDataTableFile* levels, s32 mapType, s32 row, s32 difficulty)
{
    const lip::tDataTable* table = levels != nullptr ? levels->fTable(mapType) : nullptr;
    if (table == nullptr || row < 0 || static_cast<u32>(row) >= table->fRowCount())
    {
        return;
    }
    const tRowReader cells(*table, row);
    mMapType = mapType;
    mLevelIndex = row;

    u32 state = mGameMode.mState;
    cells.fRead("GameModeState", state);
    mGameMode.mState = static_cast<u8>(state);
    tDataTableList<u32> flags;
    cells.fRead("GameModeFlags", flags);
    for (const u32 flag : flags)
    {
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
} // namespace Gav
