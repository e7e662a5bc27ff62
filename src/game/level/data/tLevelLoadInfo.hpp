#pragma once

// The description of a level to load: which level table and row it comes from, its game mode,
// difficulty and challenge settings, and the paths and texts the load and the level need. A
// record is filled from a row of the level tables (tLevelTables); the application keeps the
// current level's record and the requested one's.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "game/level/data/tGameMode.hpp"

#include <functional>
#include <vector>

namespace Ekr::lip
{
struct tDataTable;
struct tDataTableFile;
}

namespace Gav
{
class tLevelLoadInfo
{
public:
    // The three challenge switches, bits of mChallengeFlags.
    static constexpr Ekr::u32 cChallengeVehicles = 1u << 0;
    static constexpr Ekr::u32 cChallengeBarrages = 1u << 1;
    static constexpr Ekr::u32 cChallengeTurretAI = 1u << 2;
    // Results a level ends in, the index of the reward values.
    static constexpr Ekr::u32 cResultCount = 5;
    static constexpr Ekr::u32 cRankCount = 4;
    static constexpr Ekr::u32 cDifficultyCount = 5;

    tLevelLoadInfo() { fReset(); }
    explicit tLevelLoadInfo(const Ekr::tFilePathPtr& mapPath) : mMapPath(mapPath) { fReset(); }

    // The start values of the numbers, flags and lists; paths, texts and the game mode stay.
    void fReset();

    // Fills the record from row `row` of table `mapType` of the level tables; leaves it as it is
    // when there is no such table or row. `difficulty` is the game's current difficulty setting.
    void fFillFromTable(const Ekr::lip::tDataTableFile* levels, Ekr::s32 mapType, Ekr::s32 row,
                        Ekr::s32 difficulty);

    // The leaderboards of the level in its game mode: the row's "Leaderboard" entries, then the
    // boards of each of its "LeaderboardGroups", each kept when its filters accept the record.
    // `boards` is the leaderboard table; without it, or without the level's row, the list stays.
    void fBuildLeaderboards(const Ekr::lip::tDataTableFile* levels, const Ekr::lip::tDataTable* boards);
    // Every filter of the board's "Filters" list accepts the game mode (an empty list accepts).
    bool fPassesLeaderboardFilters(const Ekr::lip::tDataTable* boards, const Ekr::tStringPtr& board) const;
    static bool fPassesLeaderboardFilters(const tGameMode& mode, const std::vector<Ekr::tStringPtr>& filters);
    // Completes a record about to be loaded: a normal game mode for none, the default load
    // script, a wave list (the map's "_<DIFFICULTY>" table when `hasTable` finds its compiled
    // form, else the map's own), "No level name", and the level's tickets (-1) and money
    // (negative) for the record's difficulty.
    void fApplyDefaults(const std::function<bool(const Ekr::tFilePathPtr&)>& hasTable);
    // The same game mode, map and wave list.
    bool fIsSameLevel(const tLevelLoadInfo& other) const noexcept;
    static constexpr const char* cDefaultLoadScript = "gui/scripts/loadscreens/default_level_load.nut";

    bool fChallenge(Ekr::u32 bit) const noexcept { return (mChallengeFlags & bit) != 0; }
    void fSetChallenge(Ekr::u32 bit, bool on) noexcept
    {
        mChallengeFlags = on ? (mChallengeFlags | bit) : (mChallengeFlags & ~bit);
    }
    // A campaign table is every map type from the default campaign's on.
    bool fIsCampaign() const noexcept { return mMapType >= cFirstCampaignMapType; }
    static constexpr Ekr::s32 cFirstCampaignMapType = 7;

    tGameMode mGameMode;
    Ekr::s32 mMapType = -1;
    Ekr::s32 mLevelIndex = 0;
    Ekr::s32 mHighestRewindableWaveIndex = -1;
    Ekr::s32 mChallengeMode = 0;
    Ekr::u32 mChallengeFlags = ~0u;
    Ekr::s32 mMoney = -1;
    Ekr::s32 mTickets = -1;
    Ekr::s32 mDifficulty = 1;
    Ekr::tFilePathPtr mMapPath;
    Ekr::tFilePathPtr mLoadScript;
    Ekr::tFilePathPtr mEnvironmentPath;
    Ekr::tFilePathPtr mWaveList;
    Ekr::tStringPtr mDescriptionLocId;
    Ekr::tFilePathPtr mPreviewImage;
    Ekr::tFilePathPtr mPreviewBackground;
    Ekr::tFilePathPtr mLoadingBackground;
    Ekr::tFilePathPtr mLoadingStoryBackground;
    Ekr::tFilePathPtr mCampaignIcon;
    Ekr::tStringPtr mCountry;
    Ekr::tStringPtr mEnemyCountry;
    Ekr::tLocalizedString mMapDisplayName;
    Ekr::tStringPtr mAudioId;
    Ekr::s32 mDlcNumber = 0;
    // Not used by the game; rewind saves carry it unchanged.
    Ekr::u32 mReserved = 0;
    Ekr::u32 mDirectStart = 0;
    Ekr::u32 mSkipBriefing = 0;
    Ekr::tStringPtr mRankDesc;
    Ekr::s32 mFirstRewards[cResultCount] = {};
    Ekr::s32 mLastRewards[cResultCount] = {};
    Ekr::tGrowableArray<Ekr::tStringPtr> mExtraNames;
    Ekr::tGrowableArray<Ekr::tStringPtr> mTags;
    Ekr::f32 mTime = 0.0f;
    Ekr::f32 mOvertime = 0.0f;
    Ekr::f32 mReadyTime = 0.0f;
    Ekr::f32 mRankThresholds[cRankCount] = {};
    Ekr::s32 mTicketsPerDifficulty[cDifficultyCount] = {};
    Ekr::s32 mMoneyPerDifficulty[cDifficultyCount] = {};
    Ekr::tStringPtr mTableName;
    Ekr::tStringPtr mRowName;
    Ekr::tStringPtr mMissionId;
    Ekr::tGrowableArray<Ekr::tStringPtr> mLeaderboards;
};
} // namespace Gav
