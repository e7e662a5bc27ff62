#pragma once

// The weekly war's service: the war table of "DataTables/WeeklyWar.tab", the current war, week
// and last unlocked mission, asked every frame (recomputed once the current time's second, the
// tables or the tracker moved), and the current week's menu data (one entry per mission) that
// the front-end movie reads through the UI instance "WeeklyWarService". The movie lists the
// names of its functions to call when the menu data is rebuilt. What the service needs of the
// running game (the primary player's tracker and store, the movie, the lobby and the level
// load) comes through its host; without one every question has its neutral answer. Times are
// UTC. Main thread only.

#include "game/uidata/tStoreOffer.hpp"
#include "game/uidata/tWeeklyWarTable.hpp"

#include "engine/base/localisation/tDateTime.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Gav
{
class tLevelProgress;

// What the service asks of the running game; each answer here is the neutral one.
class tWeeklyWarHost
{
public:
    virtual ~tWeeklyWarHost() = default;
    // The primary player's progress tracker of the war; null without player or tracker.
    virtual tLevelProgress* fWarTracker(const Ekr::tStringPtr& /*war*/) { return nullptr; }
    // The primary player's store offer of the key; null for none.
    virtual tStoreOfferPtr fFindStoreOffer(const Ekr::tStringPtr& /*key*/) { return {}; }
    // The hero table's "TabIcon" of the primary player's selected hero; empty without one.
    virtual Ekr::tFilePathPtr fPlayerHeroBackgroundPath() { return {}; }
    // The shared view of the weekly-war level table (MAP_TYPE_WAR); null before the levels load.
    virtual tLevelTablePtr fWarLevels() { return {}; }
    // A function of the front end's movie called without arguments.
    virtual void fCallMovieFunction(const std::string& /*name*/) {}
    // Whether the session's lobby plays online co-op, and the start of its match.
    virtual bool fIsOnlineCoopLobby() { return false; }
    virtual void fStartCoopMatch() {}
    // Whether the network manager stands in its lobby state.
    virtual bool fIsInLobby() { return false; }
    // A level load of the mission's row, with its progress keys: the week's name as the table
    // key, the mission's as the level key, and the war's.
    virtual void fLoadMission(const tLevelRowRef& /*level*/, const Ekr::tStringPtr& /*war*/,
                              const Ekr::tStringPtr& /*week*/, const Ekr::tStringPtr& /*mission*/)
    {
    }
    // The mission published to the current lobby record's level data.
    virtual void fPublishLobbyLevel(const tLevelRowRef& /*level*/, Ekr::u32 /*decorationBits*/,
                                    const Ekr::tStringPtr& /*war*/, const Ekr::tStringPtr& /*week*/)
    {
    }
};

class tWeeklyWarMenuData;
class tWeeklyWarService;

// One mission of the week's menu.
class tWeeklyWarMenuMissionData
{
public:
    tWeeklyWarMenuMissionData(const tWeeklyWarMenuData& menu, Ekr::s32 index) : mMenu(&menu), mIndex(index) {}

    Ekr::s32 fIndex() const noexcept { return mIndex; }
    // The mission's name in the week's "Missions" list.
    Ekr::tStringPtr fMissionName() const;
    // The tracker's answers (normal difficulty); 0, 0 and 1e10 without a tracker.
    bool fIsComplete() const;
    bool fIsAvailable() const;
    Ekr::f32 fTimeRemainingInSeconds() const;
    // The reward offer the tracker names, looked up in the primary player's store once.
    tStoreOffer* fRewardOffer() const;
    // Decoration 0 (1) of the mission: its icon by completion and its localised description.
    Ekr::tFilePathPtr fDecorationImagePath(Ekr::s32 decoration) const;
    Ekr::tLocalizedString fDecorationText(Ekr::s32 decoration) const;

    static constexpr const char* cDataStoreName = "class Gav::tWeeklyWarMenuMissionData";
    static void fExportFuiInterface();

private:
    tLevelProgress* fTracker() const;

    const tWeeklyWarMenuData* mMenu;
    Ekr::s32 mIndex;
    mutable tStoreOfferPtr mReward;
};

// The current week's menu.
class tWeeklyWarMenuData
{
public:
    tWeeklyWarMenuData(const tWeeklyWarService& service, const tWeeklyWarTablePtr& wars, const Ekr::tStringPtr& war,
                       const tWeeklyWarMissionTablePtr& weeks, const Ekr::tStringPtr& week);

    Ekr::s32 fMissionCount() const noexcept { return static_cast<Ekr::s32>(mMissions.size()); }
    // Null when the index is not below the count.
    const tWeeklyWarMenuMissionData* fMission(Ekr::s32 index) const;
    Ekr::tFilePathPtr fThemeImagePath() const;
    Ekr::tLocalizedString fStoryText() const;
    Ekr::tFilePathPtr fPlayerHeroBackgroundPath() const;
    // The mission whose reward the menu shows ("WeeklyWarMenuData_RewardSelection": 0 the last
    // mission, 1 the next reward); null for none.
    const tWeeklyWarMenuMissionData* fSelectedRewardMission() const;
    Ekr::tFilePathPtr fRewardImagePath() const;
    Ekr::tLocalizedString fRewardText() const;
    // Seconds from now to the end of the current week; negative once past.
    Ekr::f32 fTimeRemainingInSeconds() const;

    const Ekr::tStringPtr& fWar() const noexcept { return mWar; }
    const Ekr::tStringPtr& fWeek() const noexcept { return mWeek; }
    const std::vector<Ekr::tStringPtr>& fMissionNames() const noexcept { return mMissionNames; }
    tWeeklyWarHost* fHost() const noexcept;
    // The level row of mission i; {null, -1} for none.
    tLevelRowRef fMissionLevel(Ekr::s32 index) const;

    static constexpr const char* cDataStoreName = "class Gav::tWeeklyWarMenuData";
    static void fExportFuiInterface();

private:
    const tWeeklyWarService* mService;
    tWeeklyWarTablePtr mWars;
    Ekr::tStringPtr mWar;
    Ekr::s32 mWarRow;
    tWeeklyWarMissionTablePtr mWeeks;
    Ekr::tStringPtr mWeek;
    Ekr::s32 mWeekRow;
    std::vector<Ekr::tStringPtr> mMissionNames;
    std::vector<tWeeklyWarMenuMissionData> mMissions;
};

class tWeeklyWarService
{
public:
    static constexpr const char* cDataStoreName = "class Gav::tWeeklyWarService";
    static constexpr const char* cInstanceName = "WeeklyWarService";
    using tClock = std::function<Ekr::Time::tDateTime()>;

    static tWeeklyWarService& fInstance();
    // The running game's host (null: none); the clock (the current UTC time unless set).
    void fSetHost(tWeeklyWarHost* host) noexcept { mHost = host; }
    tWeeklyWarHost* fHost() const noexcept { return mHost; }
    void fSetClock(tClock clock) { mClock = std::move(clock); }
    Ekr::Time::tDateTime fNow() const;

    // The war table of the weekly-war file (replacing the one held); with a null file none.
    void fLoadTable(const Ekr::tResourcePtr& file);
    // After a data reload: the table follows its file, then an update.
    void fRefresh();
    // Every frame: the current war, week and unlocked missions recomputed (on the current time,
    // once its second, the tables or the tracker moved); when any changed the menu data is
    // rebuilt and every refresh callback called.
    void fUpdate();
    // Drops the menu data and the state (the table stays).
    void fReset();

    const tWeeklyWarTablePtr& fWarTable() const noexcept { return mWarTable; }
    const Ekr::tStringPtr& fCurrentWar() const noexcept { return mCurrentWar; }
    const Ekr::tStringPtr& fCurrentWeek() const noexcept { return mCurrentWeek; }
    Ekr::s32 fUnlockedMissions() const noexcept { return mUnlockedMissions; }
    const tWeeklyWarMenuData* fMenuData() const noexcept { return mMenuData.get(); }

    // "fAddRefreshCallback" lists a name once; "fRemoveRefreshCallback" puts the last name in
    // the removed one's place.
    void fAddRefreshCallback(const std::string& name);
    void fRemoveRefreshCallback(const std::string& name);
    const std::vector<std::string>& fRefreshCallbacks() const noexcept { return mRefreshCallbacks; }
    // A mission loaded (or, in an online co-op lobby, the lobby's match started); the refresh
    // callbacks are cleared. Nothing without menu data or for an index not below the count.
    void fLoadToMission(Ekr::s32 index);
    // In the lobby, the mission published to the lobby's level data.
    void fSelectMission(Ekr::s32 index);

    // The UI class ("fWeeklyWarMenuData", "fLoadToMission", "fAddRefreshCallback",
    // "fRemoveRefreshCallback", "fSelectMission"), the menu classes, and the instance.
    void fExportFuiInterface();

private:
    // The recomputed state; true when it changed.
    bool fRecompute();
    // Whether the answers of the last recompute stand: the same second of the current time,
    // the same tables and the same tracker as then.
    bool fAnswersStand();
    // The current war's own table over the weekly-war levels, kept while war and levels stay.
    const tWeeklyWarMissionTablePtr& fWeeks(const tLevelTablePtr& levels);

    tWeeklyWarHost* mHost = nullptr;
    tClock mClock;
    std::vector<std::string> mRefreshCallbacks;
    std::unique_ptr<tWeeklyWarMenuData> mMenuData;
    tWeeklyWarTablePtr mWarTable;
    tWeeklyWarMissionTablePtr mWeeks;
    Ekr::tStringPtr mCurrentWar;
    Ekr::tStringPtr mCurrentWeek;
    Ekr::s32 mUnlockedMissions = -1;
    // What the last recompute read on the current time (none yet: a second of -1).
    struct tAsked
    {
        Ekr::s64 mSecond = -1;
        const void* mTable = nullptr;
        const void* mLevels = nullptr;
        const tLevelProgress* mTracker = nullptr;
    };
    tAsked mAsked;
};
} // namespace Gav
