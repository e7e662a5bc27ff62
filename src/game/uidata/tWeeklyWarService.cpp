/*
 * Finds the weekly war, week and last unlocked mission for the current time and serves them to the
 * front-end movie as menu data. fUpdate drives it: fAnswersStand skips frames where nothing it
 * reads has moved, fRecompute works out the state, and a change builds a new menu and then calls
 * the listed movie functions. The menu and its missions hold plain pointers back to their owner
 * and ask the host and its tracker afresh when questioned, so progress shows without a rebuild.
 * The export methods register the getters and actions the movie calls.
 */
#include "game/uidata/tWeeklyWarService.hpp"

#include "game/uidata/tDecorationTable.hpp"
#include "game/uidata/tLevelProgress.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "engine/ui/tFuiFunction.hpp"

#include <algorithm>
#include <ctime>

namespace Gav
{
using namespace Ekr;

namespace
{
// Which mission's reward the menu shows: 0 "LastLevel", 1 "NextReward".
tDevVarU32 gRewardSelection("WeeklyWarMenuData_RewardSelection", 0, 0, 1);

// The tracker's difficulty for weekly-war missions (DIFFICULTY_NORMAL).
constexpr u32 cNormalDifficulty = 1;
// A mission's time to unlock without a tracker.
constexpr f32 cNoTrackerSeconds = 1.0e10f;
} // namespace

// Missions ----------------------------------------------------------------------------------------
tStringPtr tWeeklyWarMenuMissionData::fMissionName() const
{
    // An index outside the list gives an empty name instead of reading past the vector; the sign
    // is tested before the cast, as a negative index would turn into a huge unsigned one.
    const std::vector<tStringPtr>& names = mMenu->fMissionNames();
    return mIndex >= 0 && static_cast<std::size_t>(mIndex) < names.size() ? names[static_cast<std::size_t>(mIndex)]
                                                                          : tStringPtr("");
}

// Asked of the host on each call and not kept, so a tracker that the game replaces is picked up at
// once. The callers below must handle null.
tLevelProgress* tWeeklyWarMenuMissionData::fTracker() const
{
    tWeeklyWarHost* const host = mMenu->fHost();
    return host != nullptr ? host->fWarTracker(mMenu->fWar()) : nullptr;
}

bool tWeeklyWarMenuMissionData::fIsComplete() const
{
    tLevelProgress* const tracker = fTracker();
    return tracker != nullptr && tracker->fIsComplete(cNormalDifficulty, mMenu->fWeek(), fMissionName());
}

// Not simply the opposite of locked: without a tracker a mission is neither available nor
// complete.
bool tWeeklyWarMenuMissionData::fIsAvailable() const
{
    tLevelProgress* const tracker = fTracker();
    return tracker != nullptr && !tracker->fIsLocked(cNormalDifficulty, mMenu->fWeek(), fMissionName());
}

f32 tWeeklyWarMenuMissionData::fTimeRemainingInSeconds() const
{
    tLevelProgress* const tracker = fTracker();
    return tracker != nullptr ? tracker->fSecondsLockedRemaining(mMenu->fWeek(), fMissionName()) : cNoTrackerSeconds;
}

// The returned pointer is borrowed from mReward, which belongs to this mission entry. A menu
// rebuild discards the entry together with its cached offer, so callers should fetch the pointer
// again and not store it.
tStoreOffer* tWeeklyWarMenuMissionData::fRewardOffer() const
{
    if (!mReward)
    {
        tLevelProgress* const tracker = fTracker();
        tWeeklyWarHost* const host = mMenu->fHost();
        const tStringPtr key =
            tracker != nullptr ? tracker->fRewardOfferKey(mMenu->fWeek(), fMissionName()) : tStringPtr("");
        if (!key.fEmpty() && host != nullptr)
        {
            // Cached once found; a key the store lacks is asked again next time.
            mReward = host->fFindStoreOffer(key);
        }
    }
    return mReward.fGetRawPtr();
}

tFilePathPtr tWeeklyWarMenuMissionData::fDecorationImagePath(s32 decoration) const
{
    tLevelProgress* const tracker = fTracker();
    if (tracker == nullptr)
    {
        return {};
    }
    // The result pairs a table with a row. fIsValid has to be tested before mTable is used, here
    // and in fDecorationText.
    const tDecorationRowRef found = tracker->fDecoration(mMenu->fWeek(), fMissionName(), decoration);
    if (!found.fIsValid())
    {
        return {};
    }
    return tracker->fIsDecorationComplete(mMenu->fWeek(), fMissionName(), decoration)
               ? found.mTable->fCompleteIconPath(found.mRow)
               : found.mTable->fIncompleteIconPath(found.mRow);
}

tLocalizedString tWeeklyWarMenuMissionData::fDecorationText(s32 decoration) const
{
    tLevelProgress* const tracker = fTracker();
    const tDecorationRowRef found =
        tracker != nullptr ? tracker->fDecoration(mMenu->fWeek(), fMissionName(), decoration) : tDecorationRowRef();
    return found.fIsValid() ? found.mTable->fDescription(found.mRow) : tLocalizedString();
}

// The week's menu ---------------------------------------------------------------------------------
tWeeklyWarMenuData::tWeeklyWarMenuData(const tWeeklyWarService& service, const tWeeklyWarTablePtr& wars,
                                       const tStringPtr& war, const tWeeklyWarMissionTablePtr& weeks,
                                       const tStringPtr& week)
    : mService(&service), mWars(wars), mWar(war), mWarRow(wars ? wars->fRowIndex(war) : -1), mWeeks(weeks), mWeek(week),
      mWeekRow(weeks ? weeks->fRowIndex(week) : -1)
{
    if (mWeeks)
    {
        mMissionNames = mWeeks->fMissions(mWeekRow);
    }
    mMissions.reserve(mMissionNames.size());
    for (std::size_t i = 0; i < mMissionNames.size(); ++i)
    {
        mMissions.emplace_back(*this, static_cast<s32>(i));
    }
}

tWeeklyWarHost* tWeeklyWarMenuData::fHost() const noexcept
{
    return mService->fHost();
}

// Points into mMissions, which is filled in the constructor and not changed afterwards, so the
// pointer holds until the menu itself is replaced.
const tWeeklyWarMenuMissionData* tWeeklyWarMenuData::fMission(s32 index) const
{
    return index >= 0 && index < fMissionCount() ? &mMissions[static_cast<std::size_t>(index)] : nullptr;
}

tLevelRowRef tWeeklyWarMenuData::fMissionLevel(s32 index) const
{
    return mWeeks ? mWeeks->fMissionLevel(mWeek, index) : tLevelRowRef();
}

tFilePathPtr tWeeklyWarMenuData::fThemeImagePath() const
{
    return mWeeks ? mWeeks->fThemeImage(mWeekRow) : tFilePathPtr();
}

tLocalizedString tWeeklyWarMenuData::fStoryText() const
{
    return mWeeks ? mWeeks->fLocalizedStoryText(mWeekRow) : tLocalizedString();
}

tFilePathPtr tWeeklyWarMenuData::fPlayerHeroBackgroundPath() const
{
    return fHost() != nullptr ? fHost()->fPlayerHeroBackgroundPath() : tFilePathPtr();
}

// With setting 0 the last mission is taken even if it has no offer. Otherwise the walk starts at
// the first mission, remembers the latest one with an offer, and stops after the first incomplete
// one. With missions 0 and 1 complete, 2 incomplete and offers on 0 and 2, the result is 2; with
// offers on 0 and 3 it is 0, because 3 is never reached. When all are complete, the last one with
// an offer wins.
const tWeeklyWarMenuMissionData* tWeeklyWarMenuData::fSelectedRewardMission() const
{
    if (mMissions.empty())
    {
        return nullptr;
    }
    if (gRewardSelection.mValue == 0)
    {
        return &mMissions.back();
    }
    const tWeeklyWarMenuMissionData* candidate = nullptr;
    for (const tWeeklyWarMenuMissionData& mission : mMissions)
    {
        // The offer is looked at before completion, so that the first incomplete mission can still
        // be chosen itself.
        if (mission.fRewardOffer() != nullptr)
        {
            candidate = &mission;
        }
        if (!mission.fIsComplete())
        {
            break;
        }
    }
    return candidate;
}

// Image and text each run the selection anew, so both follow progress made since the menu was
// built.
tFilePathPtr tWeeklyWarMenuData::fRewardImagePath() const
{
    const tWeeklyWarMenuMissionData* const mission = fSelectedRewardMission();
    tStoreOffer* const offer = mission != nullptr ? mission->fRewardOffer() : nullptr;
    return offer != nullptr ? offer->fPreviewPath() : tFilePathPtr();
}

tLocalizedString tWeeklyWarMenuData::fRewardText() const
{
    const tWeeklyWarMenuMissionData* const mission = fSelectedRewardMission();
    tStoreOffer* const offer = mission != nullptr ? mission->fRewardOffer() : nullptr;
    return offer != nullptr ? offer->fDescription() : tLocalizedString();
}

f32 tWeeklyWarMenuData::fTimeRemainingInSeconds() const
{
    if (!mWars || mWarRow < 0)
    {
        return 0.0f;
    }
    // The clock is read once for both the week and the difference; two readings could fall on
    // either side of a week's end. The week comes from this time and not from mWeek, so the
    // countdown does not depend on when the menu was built.
    const Time::tDateTime now = mService->fNow();
    const s32 week = mWars->fCurrentWeekIndex(mWarRow, now);
    // Subtracted before narrowing to float: a float holds whole numbers exactly only up to
    // 16777216, which covers a week's 604800 seconds but not a present-day count since a distant
    // epoch.
    return static_cast<f32>(mWars->fWeekEnd(mWarRow, week).fSeconds() - now.fSeconds());
}

// The service -------------------------------------------------------------------------------------
tWeeklyWarService& tWeeklyWarService::fInstance()
{
    // Made on the first call and never deleted, so the pointer registered with the UI store stays
    // good through the shutdown of other statics.
    static auto* service = new tWeeklyWarService;
    return *service;
}

Time::tDateTime tWeeklyWarService::fNow() const
{
    return mClock ? mClock() : Time::fUtcNow();
}

// The mission table was made from the old war table, so it goes as well. Clearing mAsked sets its
// second back to -1, which no clock reading matches, and so the next fUpdate recomputes even
// within the same second.
void tWeeklyWarService::fLoadTable(const tResourcePtr& file)
{
    mWarTable = file ? tWeeklyWarTable::fCreate(file) : tWeeklyWarTablePtr();
    mWeeks.fRelease();
    mAsked = tAsked();
}

// Reads mCurrentWar, so fRecompute must set that first. The table is made again only when the
// levels or the war's name differ from those it was built with, and it is dropped when the war
// table, the levels or the war is missing. The result refers to the member mWeeks and changes with
// the next call.
const tWeeklyWarMissionTablePtr& tWeeklyWarService::fWeeks(const tLevelTablePtr& levels)
{
    if (!mWarTable || !levels || mCurrentWar.fEmpty())
    {
        mWeeks.fRelease();
    }
    else if (!mWeeks || mWeeks->fLevels() != levels || mWeeks->fTableName() != mCurrentWar)
    {
        mWeeks = mWarTable->fWarMissionTable(levels, mCurrentWar);
    }
    return mWeeks;
}

void tWeeklyWarService::fRefresh()
{
    if (mWarTable)
    {
        mWarTable->fRefreshIfWithdrawn();
        // The reload may leave the same table object in place, and fAnswersStand compares
        // addresses only. Without this reset an update in the same second would be skipped and the
        // new contents missed until later.
        mAsked = tAsked();
        fUpdate();
    }
}

void tWeeklyWarService::fReset()
{
    mAsked = tAsked();
    mMenuData.reset();
    mWeeks.fRelease();
    mCurrentWar = tStringPtr();
    mCurrentWeek = tStringPtr();
    // A recompute gives at least 0, so -1 makes the next one count as a change and the menu is
    // built again, even when war and week come out the same. The refresh callbacks, host and clock
    // are kept.
    mUnlockedMissions = -1;
}

// The old values are copied first, since the members are overwritten on the way and the result is
// the comparison at the end. One reading of the clock serves both war and week, so the two belong
// to the same moment.
bool tWeeklyWarService::fRecompute()
{
    const tStringPtr oldWar = mCurrentWar;
    const tStringPtr oldWeek = mCurrentWeek;
    const s32 oldUnlocked = mUnlockedMissions;
    const Time::tDateTime now = fNow();
    const s32 war = mWarTable ? mWarTable->fCurrentWar(now) : -1;
    mCurrentWar = war >= 0 ? mWarTable->fRowName(war) : tStringPtr("");
    mCurrentWeek = war >= 0 ? mWarTable->fCurrentWeek(mCurrentWar, now) : tStringPtr("");

    // Holds the index of the last unlocked mission, not a count. It stays 0 without a tracker or
    // table and when nothing is unlocked, so 0 alone does not prove that the first mission is
    // open.
    mUnlockedMissions = 0;
    const tWeeklyWarMissionTablePtr& weeks = fWeeks(mHost != nullptr ? mHost->fWarLevels() : tLevelTablePtr());
    tLevelProgress* const tracker = mHost != nullptr && war >= 0 ? mHost->fWarTracker(mCurrentWar) : nullptr;
    if (weeks && tracker != nullptr)
    {
        const std::vector<tStringPtr> missions = weeks->fMissions(mCurrentWeek);
        // Walks from the last mission down and stops at the first one with no time left. With
        // missions 0, 1 and 2 open out of five, it tests 4, 3 and 2 and stores 2. The test comes
        // before the decrement, so an empty list never enters the body although the index is
        // unsigned.
        for (std::size_t i = missions.size(); i-- > 0;)
        {
            if (tracker->fSecondsLockedRemaining(mCurrentWeek, missions[i]) <= 0.0f)
            {
                mUnlockedMissions = static_cast<s32>(i);
                break;
            }
        }
    }
    return mCurrentWar != oldWar || mCurrentWeek != oldWeek || mUnlockedMissions != oldUnlocked;
}

// Has a side effect: the values just read replace the remembered ones even when they differ, so a
// second call right after would answer true without any recompute. Call it once per update and
// recompute when it says false.
bool tWeeklyWarService::fAnswersStand()
{
    // An injected clock may move at any call; the current UTC time moves by whole seconds.
    if (mClock)
    {
        return false;
    }
    tAsked asked;
    asked.mSecond = static_cast<Ekr::s64>(std::time(nullptr));
    asked.mTable = mWarTable.fGetRawPtr();
    if (mHost != nullptr)
    {
        asked.mLevels = mHost->fWarLevels().fGetRawPtr();
        // The tracker is that of the war found by the last recompute; the war for the present
        // second is not known yet.
        asked.mTracker = mCurrentWar.fEmpty() ? nullptr : mHost->fWarTracker(mCurrentWar);
    }
    const bool same = mAsked.mSecond == asked.mSecond && mAsked.mTable == asked.mTable &&
                      mAsked.mLevels == asked.mLevels && mAsked.mTracker == asked.mTracker;
    mAsked = asked;
    return same;
}

void tWeeklyWarService::fUpdate()
{
    // Within one second of the clock, with the same tables and tracker, the answers are the
    // last ones: the front end asks every frame, and each answer reads the time zone's file.
    if (fAnswersStand())
    {
        return;
    }
    const bool changed = fRecompute();
    // fAnswersStand noted the tracker of the war before the recompute. On the first update there
    // was no war and it noted null; left so, the next frame would see a different tracker and
    // recompute again within the same second.
    if (!mClock && mHost != nullptr && !mCurrentWar.fEmpty())
    {
        // The tracker of the war found now, for the next frame's comparison.
        mAsked.mTracker = mHost->fWarTracker(mCurrentWar);
    }
    if (!changed)
    {
        return;
    }
    // The new menu is complete before the old one is destroyed along with its missions, and
    // earlier pointers to them end here. The movie's functions are called only afterwards, so what
    // they read is the new menu. Without a current war the menu still exists, but has no missions.
    mMenuData = std::make_unique<tWeeklyWarMenuData>(*this, mWarTable, mCurrentWar, mWeeks, mCurrentWeek);
    if (mHost != nullptr)
    {
        // A callback may change the list: call the names listed now.
        const std::vector<std::string> callbacks = mRefreshCallbacks;
        for (const std::string& name : callbacks)
        {
            mHost->fCallMovieFunction(name);
        }
    }
}

// Since a name is held once, a single removal is enough however often it was added.
void tWeeklyWarService::fAddRefreshCallback(const std::string& name)
{
    if (std::find(mRefreshCallbacks.begin(), mRefreshCallbacks.end(), name) == mRefreshCallbacks.end())
    {
        mRefreshCallbacks.push_back(name);
    }
}

// Removal does not keep the order: taking "a" from a, b, c leaves c, b. An unknown name changes
// nothing.
void tWeeklyWarService::fRemoveRefreshCallback(const std::string& name)
{
    const auto found = std::find(mRefreshCallbacks.begin(), mRefreshCallbacks.end(), name);
    if (found != mRefreshCallbacks.end())
    {
        *found = std::move(mRefreshCallbacks.back());
        mRefreshCallbacks.pop_back();
    }
}

void tWeeklyWarService::fLoadToMission(s32 index)
{
    // Tested before the menu and index, so in a co-op lobby the match starts whatever index was
    // passed, even with no menu data.
    if (mHost != nullptr && mHost->fIsOnlineCoopLobby())
    {
        mHost->fStartCoopMatch();
        mRefreshCallbacks.clear();
        return;
    }
    if (!mMenuData || index < 0 || index >= mMenuData->fMissionCount())
    {
        return;
    }
    // Taken before the host is asked to load. The row may be invalid when the mission has no
    // level, and it is passed on as it is.
    const tLevelRowRef level = mMenuData->fMissionLevel(index);
    if (mHost != nullptr)
    {
        mHost->fLoadMission(level, mMenuData->fWar(), mMenuData->fWeek(),
                            mMenuData->fMissionNames()[static_cast<std::size_t>(index)]);
    }
    // Reached without a host too. After this the movie has to add its names again to hear of later
    // rebuilds.
    mRefreshCallbacks.clear();
}

void tWeeklyWarService::fSelectMission(s32 index)
{
    if (mHost == nullptr || !mHost->fIsInLobby() || !mMenuData || index < 0 || index >= mMenuData->fMissionCount())
    {
        return;
    }
    // The index was checked above against the same count fMission uses, so the pointer cannot be
    // null here.
    const bool complete = mMenuData->fMission(index)->fIsComplete();
    const tLevelRowRef level = mMenuData->fMissionLevel(index);
    u32 bits = 0;
    // Counts decorations 0 and 1 and stops at the first without a name, so a second one is
    // considered only when the first exists. A complete mission with two named decorations gives
    // bits 3, with one gives 1, and an incomplete mission gives 0. Validity is tested before
    // mTable is used; an invalid level is still published, with bits 0.
    for (s32 i = 0; i < 2 && level.fIsValid() && !level.mTable->fDecorationName(level.mRow, i).fEmpty(); ++i)
    {
        if (complete)
        {
            bits |= 1u << i;
        }
    }
    mHost->fPublishLobbyLevel(level, bits, mMenuData->fWar(), mMenuData->fWeek());
}

// UI ----------------------------------------------------------------------------------------------
namespace
{
// Copies the characters, because the getters return their paths by value and a view into such a
// temporary would not outlive the call.
std::string fPathText(const tFilePathPtr& path)
{
    return std::string(path.fView());
}
} // namespace

void tWeeklyWarMenuMissionData::fExportFuiInterface()
{
    using tFunction = tDataStoreFunction;
    using tArgs = tFuiFunctionArgs;
    // The store hands instances back as untyped pointers, so the cast is right only for objects
    // given to it under this class's cDataStoreName. The helper captures nothing, so the stored
    // functions can copy it freely.
    const auto mission = [](void* instance) -> const tWeeklyWarMenuMissionData&
    { return *static_cast<tWeeklyWarMenuMissionData*>(instance); };
    // Decoration 0 is exported under the "fDecoration" names and decoration 1 under the "fVictory"
    // names. Booleans go out as 1 or 0.
    tFuiDataStore::fInstance()
        .fRegisterClass(cDataStoreName)
        .fAddFunction({"fDecorationImagePath", tFunction::tStringFunction([=](void* i, tArgs&)
                                                                          { return fPathText(mission(i).fDecorationImagePath(0)); })})
        .fAddFunction({"fDecorationText", tFunction::tTextFunction([=](void* i, tArgs&)
                                                                   { return mission(i).fDecorationText(0); })})
        .fAddFunction({"fVictoryImagePath", tFunction::tStringFunction([=](void* i, tArgs&)
                                                                       { return fPathText(mission(i).fDecorationImagePath(1)); })})
        .fAddFunction({"fVictoryText", tFunction::tTextFunction([=](void* i, tArgs&)
                                                                { return mission(i).fDecorationText(1); })})
        .fAddFunction({"fIsComplete", tFunction::tIntFunction([=](void* i, tArgs&)
                                                              { return mission(i).fIsComplete() ? 1 : 0; })})
        .fAddFunction({"fIsAvailable", tFunction::tIntFunction([=](void* i, tArgs&)
                                                               { return mission(i).fIsAvailable() ? 1 : 0; })})
        .fAddFunction({"fTimeRemainingInSeconds", tFunction::tFloatFunction([=](void* i, tArgs&)
                                                                            { return mission(i).fTimeRemainingInSeconds(); })});
}

void tWeeklyWarMenuData::fExportFuiInterface()
{
    using tFunction = tDataStoreFunction;
    using tArgs = tFuiFunctionArgs;
    const auto menu = [](void* instance) -> const tWeeklyWarMenuData&
    { return *static_cast<tWeeklyWarMenuData*>(instance); };
    tFuiDataStore::fInstance()
        .fRegisterClass(cDataStoreName)
        .fAddFunction({"fMissionCount", tFunction::tIntFunction([=](void* i, tArgs&) { return menu(i).fMissionCount(); })})
        .fAddFunction({"fMissionAtIndex", tFunction::tObjectFunction(
                                              [=](void* i, tArgs& args)
                                              {
                                                  // The index comes from the movie unchecked; fMission
                                                  // turns a bad one into null, which becomes an empty
                                                  // object. The const_cast is needed for fObject only,
                                                  // as the getters cast back to a const reference.
                                                  const tWeeklyWarMenuMissionData* const mission =
                                                      menu(i).fMission(args.fNextInt());
                                                  return mission != nullptr
                                                             ? tFuiDataStore::fInstance().fObject(
                                                                   const_cast<tWeeklyWarMenuMissionData*>(mission),
                                                                   tWeeklyWarMenuMissionData::cDataStoreName)
                                                             : tDataStoreObject();
                                              })})
        .fAddFunction({"fThemeImagePath", tFunction::tStringFunction([=](void* i, tArgs&)
                                                                     { return fPathText(menu(i).fThemeImagePath()); })})
        .fAddFunction({"fStoryText", tFunction::tTextFunction([=](void* i, tArgs&) { return menu(i).fStoryText(); })})
        .fAddFunction({"fPlayerHeroBackgroundPath",
                       tFunction::tStringFunction([=](void* i, tArgs&)
                                                  { return fPathText(menu(i).fPlayerHeroBackgroundPath()); })})
        .fAddFunction({"fRewardImagePath", tFunction::tStringFunction([=](void* i, tArgs&)
                                                                      { return fPathText(menu(i).fRewardImagePath()); })})
        .fAddFunction({"fRewardText", tFunction::tTextFunction([=](void* i, tArgs&) { return menu(i).fRewardText(); })})
        .fAddFunction({"fTimeRemainingInSeconds", tFunction::tFloatFunction([=](void* i, tArgs&)
                                                                            { return menu(i).fTimeRemainingInSeconds(); })});
}

// Works on one service object and registers it as the instance, while the two menu classes are
// registered through static methods. They come first, so their class names are known to the store
// before the service can hand out such objects.
void tWeeklyWarService::fExportFuiInterface()
{
    using tFunction = tDataStoreFunction;
    using tArgs = tFuiFunctionArgs;
    const auto service = [](void* instance) -> tWeeklyWarService& { return *static_cast<tWeeklyWarService*>(instance); };
    tWeeklyWarMenuMissionData::fExportFuiInterface();
    tWeeklyWarMenuData::fExportFuiInterface();
    tFuiDataStore& store = tFuiDataStore::fInstance();
    store.fRegisterClass(cDataStoreName)
        .fAddFunction({"fWeeklyWarMenuData", tFunction::tObjectFunction(
                                                 [=](void* i, tArgs&)
                                                 {
                                                     const tWeeklyWarMenuData* const menu = service(i).fMenuData();
                                                     // Null before the first update and after fReset, in
                                                     // which case the movie gets an empty object.
                                                     return menu != nullptr
                                                                ? tFuiDataStore::fInstance().fObject(
                                                                      const_cast<tWeeklyWarMenuData*>(menu),
                                                                      tWeeklyWarMenuData::cDataStoreName)
                                                                : tDataStoreObject();
                                                 })})
        .fAddFunction({"fLoadToMission", tFunction::tVoidFunction([=](void* i, tArgs& args)
                                                                  { service(i).fLoadToMission(args.fNextInt()); })})
        .fAddFunction({"fAddRefreshCallback", tFunction::tVoidFunction([=](void* i, tArgs& args)
                                                                       { service(i).fAddRefreshCallback(args.fNextString()); })})
        .fAddFunction({"fRemoveRefreshCallback",
                       tFunction::tVoidFunction([=](void* i, tArgs& args)
                                                { service(i).fRemoveRefreshCallback(args.fNextString()); })})
        .fAddFunction({"fSelectMission", tFunction::tVoidFunction([=](void* i, tArgs& args)
                                                                  { service(i).fSelectMission(args.fNextInt()); })});
    // The store receives the plain pointer, so this service must live as long as the movie can
    // reach the instance.
    store.fRegisterInstance(cInstanceName, cDataStoreName, this);
}
} // namespace Gav
