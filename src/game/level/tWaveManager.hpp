#pragma once

// A wave manager: it owns wave lists and updates them each frame, counts the live enemy units,
// tells the level once when neither waves nor enemies are left, and picks the list the HUD
// shows. The level holds one ("LevelWaveManager"); in versus play the versus manager with one
// list per team, filled from the players' purchases. The level creates it, updates it from
// ActST, pauses every list once the match has ended and shuts it down when play ends.

#include "game/level/tWaveList.hpp"

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"

#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace Ekr::lip
{
struct tDataTable;
struct tDataTableFile;
} // namespace Ekr::lip

namespace Gav
{
class tHeroConfigInfo;

class tWaveManager : public Ekr::tRefCounter
{
public:
    // What the managers ask of the game goes to tWaveListServices.
    // Online play waits for the lobby: the host's answer; true without a host to ask.
    static bool fLobbySlotsSet();
    // The host player's node; null without one.
    static tPlayerActionNodePtr fHostActionNode();

    explicit tWaveManager(const char* name = "UnnamedWaveManager", bool versus = false);
    ~tWaveManager() override;

    const Ekr::tStringPtr& fName() const noexcept { return mName; }
    void fSetName(const Ekr::tStringPtr& name) { mName = name; }
    bool fIsVersus() const noexcept { return mVersus != 0; }

    void fUpdate(Ekr::f32 frameTime);
    // While held, the lists stand still where they are (a development aid: a test's host keeps
    // its first wave back until the test's person has acted).
    void fHold(bool held) noexcept { mHeld = held; }
    bool fHeld() const noexcept { return mHeld; }
    // Every list pauses (the match is over).
    void fPauseAll();
    // The versus manager lets go of its lists (their places stay, empty); the plain one keeps
    // them.
    virtual void fShutDown();
    // Every list of the level's own team, looping (outside survival) or inactive.
    virtual bool fAllEnemyListsDone(bool survival) const;
    // Every registered generator of a team other than player 0's is clear; true without a level.
    static bool fAllEnemyGeneratorsClear();

    Ekr::u32 fUpdates() const noexcept { return mUpdates; }
    Ekr::u32 fPauses() const noexcept { return mPauses; }
    Ekr::u32 fShutDowns() const noexcept { return mShutDowns; }

    // The list joins the manager; outside versus play it becomes the HUD's list when there is
    // none yet.
    void fAddList(const tWaveListPtr& list);
    // A new wave list for the player of that id, registered with the manager.
    tWaveListPtr fCreateWaveListForPlayer(Ekr::s32 playerId);

    // Wave tables. The list of the table of that name in the level's table file (null when
    // there is none), added to the manager. The file's "METADATA" row of the name gives the
    // list's country (column 0), looping (1), auto-ready on kill (2, default on) and team (3).
    tWaveList* fAddWaveList(const Ekr::tStringPtr& name);
    tWaveList* fAddWaveListFromFile(const Ekr::lip::tDataTableFile& file, const Ekr::tStringPtr& name);
    // One row of a wave-list table: the wave, or nothing when its generators all fail.
    void fReadWaveRow(tWaveList& list, const Ekr::lip::tDataTable& table, Ekr::u32 row, Ekr::s32 removeAfterLaunch);
    // One row of a player's wave table into the list (of the player's slot, country and team).
    void fReadPlayerWaveRow(tWaveList& list, Ekr::s32 costIndex, const Ekr::lip::tDataTable& table,
                            Ekr::u32 row, const tHeroConfigInfo* hero, bool byUnitType);
    // The list of a player's wave table (player slot and team given); added when asked. Each
    // wave goes through the level's generators the player owns that serve it (by the unit types
    // of its units, or else by its trench name). With a cost index other than -1 every wave
    // costs the price at that index of the player's current hero (none: the price stays).
    tWaveListPtr fCreateWaveListForPlayer(Ekr::s32 slot, const Ekr::tStringPtr& country, Ekr::s32 team,
                                          const Ekr::lip::tDataTable& table, bool add, bool byUnitType = true,
                                          Ekr::s32 costIndex = -1, const tHeroConfigInfo* hero = nullptr);
    static void fResolvePlayerGenerators(tWaveDesc& wave, Ekr::s32 team, Ekr::s32 slot, bool byUnitType);
    // The references of the level's generators named in the text, separated by ",".
    static void fResolveGenerators(tWaveDesc& wave, const char* names);
    // "Script,Name": the function name.
    static bool fParseFunctionName(const char* rowName, Ekr::tStringPtr& functionName);
    const std::vector<tWaveListPtr>& fLists() const noexcept { return mLists; }
    tWaveList* fList(Ekr::u32 index) const noexcept
    {
        return index < mLists.size() ? mLists[index].fGetRawPtr() : nullptr;
    }
    // The list's position, -1 when the manager does not hold it.
    Ekr::s32 fIndexOf(const tWaveList* list) const noexcept;
    tWaveList* fFindWaveList(const Ekr::tStringPtr& name) const noexcept;
    void fReleaseAllLists() { mLists.clear(); }
    // The list leaves the manager's lists (nothing when it holds none such).
    void fRemoveList(const tWaveList* list)
    {
        std::erase_if(mLists, [list](const tWaveListPtr& held) { return held.fGetRawPtr() == list; });
    }
    // The player of that slot left the game: every list drops the player (a negative slot
    // names none).
    virtual void fRemovePlayer(Ekr::s32 slot);

    // A list's state as a saved game keeps it.
    struct tSavedListState
    {
        Ekr::tStringPtr mName;
        Ekr::s32 mTotalWaveIndex = 0;
        bool mActive = false;
        bool mLooping = false;
    };
    // Each list a saved state names starts over at the saved total index with the saved
    // looping and active switches and a zero timer (an active list leaves readying in its next
    // update). A state naming no list (an empty name names none), or with a negative index,
    // changes nothing.
    void fApplySavedStates(const std::vector<tSavedListState>& states);

    // The HUD's list: by index (out of range ignored), by name ("SetUIWaveList").
    void fSelectUIWaveList(Ekr::u32 index);
    void fSetUIWaveList(const Ekr::tStringPtr& name);
    void fClearUIWaveList() { mUIWaveList.fRelease(); }
    tWaveList* fUIWaveList() const noexcept { return mUIWaveList.fGetRawPtr(); }
    bool fNoUIWaveList() const noexcept { return mNoUIWaveList != 0; }
    Ekr::u32 fUIWaveListSelections() const noexcept { return mUIWaveListSelections; }

    // Live units by (unit id, country, team, from a looping list); the count after the change.
    // A unit without a unit id counts nothing; removing one never added gives 0.
    Ekr::u32 fAddLiveUnit(const Ekr::tStringPtr& unitId, const Ekr::tStringPtr& country, Ekr::s32 team,
                          bool fromLoopingList);
    Ekr::u32 fRemoveLiveUnit(const Ekr::tStringPtr& unitId, const Ekr::tStringPtr& country, Ekr::s32 team,
                             bool fromLoopingList);
    Ekr::u32 fLiveUnitCount(const Ekr::tStringPtr& unitId, const Ekr::tStringPtr& country, Ekr::s32 team,
                            bool fromLoopingList) const;
    // Live units of teams other than player 0's, not from looping lists; as of the last update.
    Ekr::u32 fAliveCount() const noexcept { return mAliveCount; }
    Ekr::u32 fCountLiveEnemies() const;
    bool fNothingLeftReported() const noexcept { return mNothingLeftReported != 0; }
    Ekr::s32 mWaveIdCounter = 0;

    void fDebugOutput(std::ostream& out) const;

protected:
    std::vector<tWaveListPtr> mLists;

private:
    using tLiveKey = std::tuple<std::string, std::string, Ekr::s32, bool>;

    Ekr::tStringPtr mName;
    Ekr::u32 mVersus = 0;
    Ekr::u32 mUpdates = 0;
    Ekr::u32 mPauses = 0;
    Ekr::u32 mShutDowns = 0;
    Ekr::u32 mAliveCount = 0;
    Ekr::u16 mNoUIWaveList = 0;
    Ekr::u16 mNothingLeftReported = 1;
    bool mHeld = false;
    Ekr::u32 mUIWaveListSelections = 0;
    tWaveListPtr mUIWaveList;
    std::map<tLiveKey, Ekr::u32> mLiveUnits;
};
using tWaveManagerPtr = Ekr::tRefCounterPtr<tWaveManager>;

// The versus play's manager: two lists, one per team, filled from the waves the players of
// slots 2t and 2t + 1 bought for team t.
class tVersusWaveManager : public tWaveManager
{
public:
    static constexpr Ekr::u32 cSlotCount = 4;

    // Team t's list is credited to the players of the other team.
    explicit tVersusWaveManager(const std::vector<Ekr::u32>& playersOfTeam0 = {},
                                const std::vector<Ekr::u32>& playersOfTeam1 = {});

    void fShutDown() override;
    bool fAllEnemyListsDone(bool) const override { return false; }

    // The wave bought by the player of the slot on the team: result 0, or the slot when it is
    // above 3 (nothing happens then).
    Ekr::s32 fAddPlayerWave(const tWaveDesc& wave, Ekr::s32 slot, Ekr::s32 team);
    // The round starts: team t's list takes the bought waves (pairs together) and activates,
    // its first readying counted from `late` seconds back, when the attack was due.
    void fLaunchTeamWaves(Ekr::s32 team, Ekr::f32 late = 0.0f);
    // A player leaves: its bought waves and its waves in the team's list go.
    void fRemovePlayerWaves(Ekr::s32 slot, Ekr::s32 team);
    // The slot's bought waves go from its team's list (slots 2t and 2t + 1 buy for team t),
    // then every list drops the player.
    void fRemovePlayer(Ekr::s32 slot) override;
    Ekr::u32 fSlotWaveCount(Ekr::u32 slot) const noexcept
    {
        return slot < cSlotCount ? static_cast<Ekr::u32>(mSlots[slot].size()) : 0u;
    }

private:
    void fFillTeamList(Ekr::s32 team, bool pairsTogether);

    std::vector<tWaveDescPtr> mSlots[cSlotCount];
};
} // namespace Gav
