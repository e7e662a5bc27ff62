#pragma once

// A player's statistics for one level: named values that gameplay code raises as the player
// plays, each change told to the listeners (the platform achievements, the climbing display of
// the leaderboards, and any other). Aggregate reads combine this level's values with the
// long-term values the profile keeps per hero. A new object is made for every level; while
// frozen, updates are dropped and "Session+" reads leave this level's values out.

#include "game/player/stats/tComboCounter.hpp"
#include "game/player/stats/tPlayerKill.hpp"

#include "engine/app/steam/tPlayerClimbingDisplay.hpp"
#include "engine/app/steam/tSessionStatsListener.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/scene/goals/tStatTable.hpp"
#include "engine/user/tUser.hpp"

#include <string_view>
#include <vector>

namespace Ekr
{
class tScriptVm;
namespace lip
{
struct tDataTable;
struct tDataTableFile;
} // namespace lip
} // namespace Ekr

namespace Gav
{
class tPlayer;
class tAchievementListener;

// The long-term values of the statistics, kept per hero by the player's profile.
class tLongTermStats
{
public:
    virtual ~tLongTermStats() = default;
    // Over every hero record.
    virtual Ekr::f32 fSum(const Ekr::tStringPtr& id) const = 0;
    // The current hero's record.
    virtual Ekr::f32 fHeroValue(const Ekr::tStringPtr& id) const = 0;
    virtual bool fHeroHas(const Ekr::tStringPtr& id) const = 0;
};

// The toy sets of the profile's hero records: sets fully unlocked, sets partly unlocked (not
// fully, at least one item), each of all heroes and of core heroes, and the unlocked items.
struct tToySetCounts
{
    Ekr::u32 mFull = 0;
    Ekr::u32 mCoreFull = 0;
    Ekr::u32 mPartial = 0;
    Ekr::u32 mCorePartial = 0;
    Ekr::u32 mItems = 0;
};

// A unit table file whose weapons count towards "used every turret and weapon"; the tables of
// heroes that are not core are skipped.
struct tWeaponUsageTable
{
    const Ekr::lip::tDataTableFile* mFile = nullptr;
    bool mSkip = false;
};

class tGameSessionStats : public Ekr::tStatTable, public Ekr::tSessionStats
{
public:
    // The statistics that the table's "SessionStat" rows turn into achievements, with the
    // resource that holds the table (kept while the table is in use). Setting it again counts
    // as a reload: every statistics object rebuilds its listeners at its next check.
    static void fSetSessionStatsTable(const Ekr::tResourcePtr& resource, const Ekr::lip::tDataTable* table);
    // The table last set; null when none is.
    static const Ekr::lip::tDataTable* fSessionStatsTable() noexcept;
    // The statistics that score at a level's end ("IsBonus" set), in the table's order, each
    // with its points per unit ("BonusValue") and the text id the end screen lists it by.
    struct tScoringStat
    {
        Ekr::tStringPtr mId;
        Ekr::f32 mPoints = 0.0f;
        Ekr::tStringPtr mLocId;
    };
    static std::vector<tScoringStat> fScoringStats();
    // A statistic's points per unit; 0 without a row.
    static Ekr::f32 fBonusValue(const Ekr::tStringPtr& id);
    // The points of the statistic's own points row (its id followed by "_Points"); 0 without.
    static Ekr::f32 fPointsRowValue(const Ekr::tStringPtr& id);
    // A statistic's "BonusLocID", or the statistic's own id without one.
    static Ekr::tStringPtr fBonusLocId(const Ekr::tStringPtr& id);

    // For the player (null for none); the climbing display reads through the given Steam
    // services (the game's own when null).
    explicit tGameSessionStats(tPlayer* player, Ekr::tSteamServices* services = nullptr);
    ~tGameSessionStats() override;
    tGameSessionStats(const tGameSessionStats&) = delete;
    tGameSessionStats& operator=(const tGameSessionStats&) = delete;

    tPlayer* fPlayer() const noexcept { return mPlayer; }
    Ekr::tUser* fUser() const override;
    void* fOwner() override { return mPlayer; }
    // The aggregate argument picks "Max" (0) or "Sum" (1); other values read 0.
    Ekr::f32 fEvaluatedValue(const Ekr::tStringPtr& key, Ekr::s32 argument, bool flag) override;

    void fSetStat(const Ekr::tStringPtr& id, Ekr::f32 value) { fUpdate(id, cUpdateSet, value); }
    void fIncStat(const Ekr::tStringPtr& id, Ekr::f32 value) { fUpdate(id, cUpdateAdd, value); }
    void fAddStat(const Ekr::tStringPtr& id, Ekr::f32 value) { fUpdate(id, cUpdateAdd, value); }
    void fMaxStat(const Ekr::tStringPtr& id, Ekr::f32 value) { fUpdate(id, cUpdateMax, value); }
    // This level's value; 0 for a statistic never updated.
    Ekr::f32 fStat(const Ekr::tStringPtr& id) const { return fStatValue(id); }
    // "Sum" (every hero's long-term value), "HeroSum" (the current hero's), "Max" (this
    // level's) or "Session+" followed by one of these (that plus this level's value unless
    // frozen); anything else reads 0.
    Ekr::f32 fAggStat(const Ekr::tStringPtr& id, std::string_view aggregate) const;
    bool fHasStat(const Ekr::tStringPtr& id) const override;
    bool fIsFrozen() const noexcept { return mFrozen != 0; }
    void fSetFrozen(bool frozen) noexcept { mFrozen = frozen ? 1 : 0; }
    bool fRefuseUpdate(const Ekr::tStringPtr&) override { return fIsFrozen(); }
    void fNotifyChange(const tChange& change) override;

    // Not owned; null reads no long-term values.
    void fSetLongTermStats(const tLongTermStats* values) noexcept { mLongTerm = values; }

    // Listeners held by the statistics, told after the table's own.
    using tStatTable::fAddListener;
    using tStatTable::fRemoveListener;
    void fAddListener(Ekr::tSessionStatsListener* listener);
    void fRemoveListener(Ekr::tSessionStatsListener* listener);
    // Empties the listeners and builds them again: the achievements (while
    // Gameplay_Stats_Steam_Enable is on) and a new climbing display.
    void fCreateListeners();
    // Makes every leaderboard the climbing display tracks read its rows afresh.
    void fResetListeners();
    // Rebuilds the listeners when the statistics table was set again since they were built.
    bool fReloadIfChanged();
    Ekr::tPlayerClimbingDisplay& fClimbingDisplay() noexcept { return *mClimbing; }
    // Null while achievements are off.
    tAchievementListener* fAchievements() const noexcept { return mAchievements; }
    // Once a frame: the climbing display's update.
    void fTick();

    // Gameplay events, each a few increments.
    void fOnBlindBoxPurchased();
    void fOnTurretBuilt();
    // A bought upgrade of a turret that now has that many upgrade levels (0 to 3); the third
    // makes it fully upgraded.
    void fOnTurretUpgraded(Ekr::u32 upgradeLevels);
    void fOnHitTaken();
    void fOnHeroChosen();
    void fOnTokens(Ekr::f32 amount, bool purchased);
    // A unit run over by the player's vehicle; only turrets count.
    void fOnUnitCrushed(Ekr::s32 victimUnitType);
    // A vehicle, barrage or boss called in through the action bar: in versus play its
    // statistic grows and "everything called" becomes the least of the three kinds.
    void fOnVersusCall(const Ekr::tStringPtr& id, bool versus);

    // A shot of a weapon the player holds: one more round of ammunition and one more of the
    // weapon's own statistic (when it names one) and of each of its usage statistics. The first
    // use of a usage statistic in the session (or every shot, while
    // Gameplay_Stats_CheckEveryWeaponEveryTime is on) checks whether everything was used.
    void fOnWeaponFired(const Ekr::tStringPtr& weaponStat, const Ekr::tStringPtr* usageStats, Ekr::u32 count);
    // The unit tables whose usage statistics the check reads; none makes the check do nothing.
    static void fSetWeaponUsageTables(std::vector<tWeaponUsageTable> tables);
    // "Used every turret and weapon" becomes 1 when every usage statistic the unit tables name
    // reads non-zero under "Session+Sum": column 16 of sheet 6, and column 14 of sheets 3 to 5
    // in the rows whose column 6 is at least 0 or missing. True when it was set.
    bool fCheckUsedEverything();
    // The toy-set statistics from the profile's counts, the hero table's rows and how many of
    // those are core heroes.
    void fRecountToySets(const tToySetCounts& counts, Ekr::u32 heroRows, Ekr::u32 coreHeroes);

    // Combos (tGameSessionStatsCombos.cpp) ---------------------------------------------------
    static constexpr Ekr::u32 cComboUnitTypes = 15;
    // The combo table (one combo per row) and the effects table (per shown count, the effect
    // of each unit type); new statistics build their combos from them. Not owned.
    static void fSetComboTables(const Ekr::lip::tDataTable* combos, const Ekr::lip::tDataTable* effects);
    // The combos from the combo table: colour (0), anchor (1), window (2), statistic (3), unit
    // types covered (4), bonus percent (5), "every" step (6) and bonus counts (7).
    void fBuildCombos();
    const std::vector<tComboCounter>& fCombos() const noexcept { return mCombos; }
    std::vector<tComboCounter>& fCombos() noexcept { return mCombos; }
    // The combo that counts kills of the unit type; -1 for none.
    Ekr::s32 fComboIndexOfType(Ekr::s32 unitType) const noexcept;
    // The combos' windows run down; the first combo drives the meter (0 to 2) and the progress
    // (0 to 1).
    void fTickCombos(Ekr::f32 dt);
    void fResetComboMeter();
    Ekr::f32 fComboMeter() const noexcept { return mComboMeter; }
    void fSetComboMeter(Ekr::f32 meter) noexcept { mComboMeter = meter; }
    Ekr::f32 fComboProgress() const noexcept { return mComboProgress; }
    Ekr::f32 fKillsPerMeterLevel() const noexcept { return mKillsPerMeterLevel; }
    // 0 turns the meter off.
    void fSetKillsPerMeterLevel(Ekr::f32 kills) noexcept { mKillsPerMeterLevel = kills; }
    void fSetComboUpdatesSuspended(bool suspended) noexcept { mComboSuspended = suspended ? 1 : 0; }
    bool fComboUpdatesSuspended() const noexcept { return mComboSuspended != 0; }
    // Whether a turret (the only kind that can) may overcharge, or call a combo barrage, on
    // the meter's strength.
    bool fCanOvercharge(Ekr::s32 unitType) const;
    bool fCanComboBarrage(Ekr::s32 unitType) const;
    // A kill of the player's: counts (the player made it itself, not a barrage) feed the
    // combo of the victim's type; a text and an effect show the counts that earn a bonus.
    tComboKillResult fOnComboKill(const tKillVictim& victim, bool counts);
    // "<count>x" over the victim, unless the level suppresses combo texts.
    void fShowComboText(Ekr::u32 count, const Ekr::Math::tVec3f& position, const Ekr::Math::tVec3f& colour,
                        const Ekr::tStringPtr& style) const;
    // Every effect the effects table names, for preloading.
    static std::vector<Ekr::tStringPtr> fComboEffects();

    // "GameSessionStats" with "IncStat" and "Stat".
    static void fExportScriptInterface(Ekr::tScriptVm& vm);
    // The UI class: "stat"(id) and "aggStat"(id, aggregate).
    static constexpr const char* cDataStoreName = "class Gav::tGameSessionStats";
    static void fExportFuiInterface();

private:
    tPlayer* mPlayer;
    Ekr::tSteamServices* mServices;
    const tLongTermStats* mLongTerm = nullptr;
    std::vector<Ekr::tRefCounterPtr<Ekr::tSessionStatsListener>> mListeners;
    Ekr::tPlayerClimbingDisplayPtr mClimbing;
    tAchievementListener* mAchievements = nullptr;
    Ekr::tResourcePtr mTableResource;
    Ekr::u32 mTableGeneration = 0;
    Ekr::u32 mFrozen = 0;
    std::vector<tComboCounter> mCombos;
    Ekr::s32 mComboIndexByType[cComboUnitTypes];
    Ekr::f32 mComboMeter = 0.0f;
    Ekr::f32 mKillsPerMeterLevel = 20.0f;
    Ekr::f32 mComboProgress = 0.0f;
    Ekr::u32 mComboSuspended = 0;
};
using tGameSessionStatsPtr = Ekr::tRefCounterPtr<tGameSessionStats>;
} // namespace Gav
