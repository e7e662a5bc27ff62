/*
 * Steps every wave list once per frame, then works out from the lists' state and a tally of live
 * units whether the level has run dry, and reports that once. The tally is fed by paired add and
 * remove calls that must use the same key, and the HUD's list is held by a reference separate from
 * the list vector. In versus play, purchases are stored per slot and copied into the team's list
 * on each purchase and again at launch, after which the slots are emptied. Versus code uses the
 * team number as the list's index.
 */
#include "game/level/tWaveManager.hpp"

#include "game/level/units/tLevelGenerator.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/units/tLevelUnit.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"

#include <algorithm>

namespace Gav
{
using namespace Ekr;

namespace
{
tDevVarS32 gPreventLaunch("Gameplay_HeroWave_PreventLaunch", 0);
tDevVarFloat gVersusCountdown("Gameplay_Waves_VersusLaunchCountdownS", 10.0f);
tDevVarBool gDebugOutput("Gameplay_Waves_DebugOutput", false);

// The debug command that skips a wave: every list of the level's manager that is not inactive
// moves on to its next group at once.
void fSkipWaveCommand(void*, tDevVarCallbackArgs& args)
{
    const tLevelLogic* level = tLevelLogic::fCurrent();
    if (level != nullptr && level->mWaveManager)
    {
        // A copy: an advance may reach the script, which may add or drop lists.
        const std::vector<tWaveListPtr> lists = level->mWaveManager->fLists();
        for (const tWaveListPtr& list : lists)
        {
            list->fAdvance();
        }
    }
    args.mText = "Skip";
}
tDevVarCallback gSkipWave("AAACheats_SkipWave", "Skip", {nullptr, &fSkipWaveCommand});
} // namespace

tWaveManager::tWaveManager(const char* name, bool versus) : mName(name), mVersus(versus ? 1 : 0) {}

tWaveManager::~tWaveManager() = default;

void tWaveManager::fApplySavedStates(const std::vector<tSavedListState>& states)
{
    for (const tSavedListState& state : states)
    {
        // An entry without a name (the versus entries) names no list.
        tWaveList* list =
            state.mTotalWaveIndex >= 0 && !state.mName.fEmpty() ? fFindWaveList(state.mName) : nullptr;
        // Covers a negative index, an empty name and a name that no list bears. Refusing negatives
        // here also keeps the cast to u32 below from turning -1 into 4294967295.
        if (list == nullptr)
        {
            continue;
        }
        // The reset runs before the setters, so nothing it puts back can overwrite the saved
        // values. The timer is zeroed last, whatever activation does to it.
        list->fReset();
        list->fSetLooping(state.mLooping);
        list->fSetTotalWaveIndex(static_cast<u32>(state.mTotalWaveIndex));
        list->fSetActive(state.mActive);
        list->fZeroTimer();
    }
}

void tWaveManager::fUpdate(f32 frameTime)
{
    // Counts held and waiting frames too. The early returns below leave the alive count and the
    // report flag as the last full update set them.
    ++mUpdates;
    if (gPreventLaunch.mValue != 0 || mHeld)
    {
        return;
    }
    // Online play waits until every slot of the lobby is set.
    if (tLevelLogic::fCurrentGameMode().fIsNetworked() && !fLobbySlotsSet())
    {
        return;
    }
    // The list vector may grow while a list's script call adds one: walk by index.
    for (std::size_t i = 0; i < mLists.size(); ++i)
    {
        // The pointer is copied, not referenced: a script call that grows the vector would leave a
        // reference dangling, and the copy keeps the list alive if it is removed during its own
        // update.
        if (const tWaveListPtr list = mLists[i])
        {
            list->fUpdate(frameTime);
        }
    }
    const tGameMode mode = tLevelLogic::fCurrentGameMode();
    const tLevelLogic* level = tLevelLogic::fCurrent();
    // A match already ended (lost when its goal box fell, say) is not won again when its last
    // enemies are gone.
    const bool check = !mode.fIsVersus() && fAllEnemyListsDone(mode.fIsSurvival()) && level != nullptr &&
                       level->mProgression > 0 && !level->fMatchEnded();
    // Counted after the lists have run, so units registered during this frame's list updates are
    // included.
    mAliveCount = fCountLiveEnemies();
    if (mAliveCount == 0)
    {
        for (std::size_t i = 0; i < mLists.size(); ++i)
        {
            if (const tWaveListPtr list = mLists[i])
            {
                list->fAutoFinishReadying();
            }
        }
    }
    if (check && mAliveCount == 0)
    {
        // The flag starts at 1, so a level that is empty from its first frame reports nothing:
        // some frame must first fail the outer test and clear it. While a generator is still not
        // clear the flag stays 0 and the question is asked again next frame.
        if (mNothingLeftReported == 0 && fAllEnemyGeneratorsClear())
        {
            // Set before the level is told, so an update reached from that call cannot report a
            // second time.
            mNothingLeftReported = 1;
            fLogPrint(tWaveDesc::cLogGroup, "No waves or enemies left\n");
            tLevelLogic::fCurrent()->fOnNoWavesOrEnemiesLeft();
        }
    }
    else
    {
        mNothingLeftReported = 0;
    }
}

void tWaveManager::fPauseAll()
{
    ++mPauses;
    for (const tWaveListPtr& list : mLists)
    {
        if (list)
        {
            // A paused list counts as done in fAllEnemyListsDone, which is why fUpdate also asks
            // whether the match has ended.
            list->fSetActive(false);
        }
    }
}

void tWaveManager::fShutDown()
{
    ++mShutDowns;
}

bool tWaveManager::fAllEnemyListsDone(bool survival) const
{
    const s32 ownTeam = tWaveList::fPlayerTeam(0);
    // With player 0 on team 0, one active list of team 1 gives false; if it loops, the result is
    // true outside survival and false in survival. Null places count as done, and so does an empty
    // vector.
    return std::all_of(mLists.begin(), mLists.end(),
                       [&](const tWaveListPtr& list)
                       {
                           return !list || list->fTeam() == ownTeam || (!survival && list->fIsLooping()) ||
                                  !list->fActive();
                       });
}

bool tWaveManager::fAllEnemyGeneratorsClear()
{
    const tLevelLogic* level = tLevelLogic::fCurrent();
    if (level == nullptr)
    {
        return true;
    }
    const s32 ownTeam = tWaveList::fPlayerTeam(0);
    for (u32 i = 0; i < level->fGeneratorCount(); ++i)
    {
        tEntity* entity = level->fGeneratorEntity(i);
        const tLevelUnit* unit = tLevelUnit::fFromEntity(entity);
        const tLevelGenerator* generator = tLevelGenerator::fFromEntity(entity);
        // The team is read from the unit without a check of its own, which relies on every
        // generator also being a level unit. Entities that are no generators are passed over.
        if (generator != nullptr && unit->fTeam() != ownTeam && !generator->fIsClear())
        {
            return false;
        }
    }
    return true;
}

void tWaveManager::fAddList(const tWaveListPtr& list)
{
    if (!list)
    {
        return;
    }
    mLists.push_back(list);
    if (!mUIWaveList && !tLevelLogic::fCurrentGameMode().fIsVersus())
    {
        fSelectUIWaveList(static_cast<u32>(mLists.size() - 1));
    }
}

tWaveListPtr tWaveManager::fCreateWaveListForPlayer(s32 playerId)
{
    tWaveListPtr list = mLists.emplace_back(new tWaveList(playerId));
    // Unlike fAddList, this takes the free HUD place in versus play as well.
    if (!mUIWaveList)
    {
        fSelectUIWaveList(static_cast<u32>(mLists.size() - 1));
    }
    return list;
}

s32 tWaveManager::fIndexOf(const tWaveList* list) const noexcept
{
    for (std::size_t i = 0; i < mLists.size(); ++i)
    {
        // The null test matters because released places stay in the vector as null pointers:
        // without it, a null argument would match one of them instead of giving -1.
        if (list != nullptr && mLists[i].fGetRawPtr() == list)
        {
            return static_cast<s32>(i);
        }
    }
    return -1;
}

void tWaveManager::fRemovePlayer(s32 slot)
{
    if (slot < 0)
    {
        return;
    }
    for (const tWaveListPtr& list : mLists)
    {
        if (list)
        {
            list->fRemovePlayer(static_cast<u32>(slot));
        }
    }
}

tWaveList* tWaveManager::fFindWaveList(const tStringPtr& name) const noexcept
{
    for (const tWaveListPtr& list : mLists)
    {
        // The first match wins when names repeat. The caller gets a plain pointer that keeps
        // nothing alive.
        if (list && list->fName() == name)
        {
            return list.fGetRawPtr();
        }
    }
    return nullptr;
}

void tWaveManager::fSelectUIWaveList(u32 index)
{
    if (index >= mLists.size())
    {
        return;
    }
    // This holds its own reference, so a list dropped from the manager stays the HUD's list until
    // another is selected or the selection is cleared.
    mUIWaveList = mLists[index];
    // Every local player's HUD shows the list anew ("tInGameRoot.fRefreshDisplayedWaveList").
    ++mUIWaveListSelections;
}

void tWaveManager::fSetUIWaveList(const tStringPtr& name)
{
    const s32 index = fIndexOf(fFindWaveList(name));
    // An unknown name raises the flag but leaves the earlier list selected.
    mNoUIWaveList = index < 0 ? 1 : 0;
    if (index >= 0)
    {
        fSelectUIWaveList(static_cast<u32>(index));
    }
}

u32 tWaveManager::fAddLiveUnit(const tStringPtr& unitId, const tStringPtr& country, s32 team, bool fromLoopingList)
{
    if (unitId.fEmpty())
    {
        return 0;
    }
    // A missing entry starts at 0, so the first unit of a key gives 1.
    return ++mLiveUnits[tLiveKey(unitId.fCStr(), country.fCStr(), team, fromLoopingList)];
}

u32 tWaveManager::fRemoveLiveUnit(const tStringPtr& unitId, const tStringPtr& country, s32 team,
                                  bool fromLoopingList)
{
    if (unitId.fEmpty())
    {
        return 0;
    }
    const auto found = mLiveUnits.find(tLiveKey(unitId.fCStr(), country.fCStr(), team, fromLoopingList));
    if (found == mLiveUnits.end())
    {
        return 0;
    }
    // Testing for 0 first keeps the unsigned count from wrapping. After two adds, the removals
    // give 1, then 0 with the entry erased, then 0 again because nothing is found.
    if (found->second == 0 || --found->second == 0)
    {
        mLiveUnits.erase(found);
        return 0;
    }
    return found->second;
}

u32 tWaveManager::fLiveUnitCount(const tStringPtr& unitId, const tStringPtr& country, s32 team,
                                 bool fromLoopingList) const
{
    const auto found = mLiveUnits.find(tLiveKey(unitId.fCStr(), country.fCStr(), team, fromLoopingList));
    return found != mLiveUnits.end() ? found->second : 0u;
}

u32 tWaveManager::fCountLiveEnemies() const
{
    const s32 ownTeam = tWaveList::fPlayerTeam(0);
    u32 count = 0;
    for (const auto& [key, units] : mLiveUnits)
    {
        // With player 0 on team 0, 3 ordinary units of team 1, 2 of team 1 from a looping list and
        // 4 of team 0 count as 3.
        count += std::get<2>(key) != ownTeam && !std::get<3>(key) ? units : 0u;
    }
    return count;
}

void tWaveManager::fDebugOutput(std::ostream& out) const
{
    if (tLevelLogic::fCurrentGameMode().fIsFrontEnd() || !gDebugOutput)
    {
        return;
    }
    out << mName.fCStr() << ":\n" << "Alive: " << mAliveCount << "\n";
    for (const tWaveListPtr& list : mLists)
    {
        if (!list)
        {
            continue;
        }
        out << "WL: " << list->fName().fCStr() << " IDX:" << list->fCurrentIndex()
            << " State:" << tWaveList::fStateName(list->fState()) << "\n";
        out << " ARK:" << (list->fAutoReadyOnKill() ? "Y" : "N") << "\n";
        out << " VFW:" << (list->fVeryFirstWave() ? "Y" : "N") << "\n";
        out << " FL:" << (list->fFinishedLaunching() ? "Y" : "N") << "\n";
        out << " T:" << list->fTimeRemaining() << "\n";
    }
}

tVersusWaveManager::tVersusWaveManager(const std::vector<u32>& playersOfTeam0, const std::vector<u32>& playersOfTeam1)
    : tWaveManager("VersusWaveManager", true)
{
    // Online both lists follow the session's host player.
    const tPlayerActionNodePtr node =
        tLevelLogic::fCurrentGameMode().fIsNetworked() ? fHostActionNode() : tPlayerActionNodePtr();
    for (s32 team = 0; team < 2; ++team)
    {
        tWaveListPtr list(new tWaveList());
        list->fSetCountryAndTeam(tStringPtr(), team);
        list->fSetPlayers(team == 0 ? playersOfTeam1 : playersOfTeam0);
        list->fSetOwnerActionNode(node);
        // Pushed in team order, so that index 0 is team 0 and index 1 is team 1, as the lookups by
        // team below require.
        mLists.push_back(list);
    }
}

void tVersusWaveManager::fShutDown()
{
    tWaveManager::fShutDown();
    for (tWaveListPtr& list : mLists)
    {
        // Only the pointers go. fList then gives null for both teams, and filling, launching and
        // removing waves return early on that.
        list.fRelease();
    }
}

s32 tVersusWaveManager::fAddPlayerWave(const tWaveDesc& wave, s32 slot, s32 team)
{
    // A negative slot is handed back as well. The slot should belong to the team, since the refill
    // reads only slots 2t and 2t + 1: slots 2 and 3 go with team 1.
    if (slot < 0 || slot > 3)
    {
        return slot;
    }
    mSlots[slot].emplace_back(new tWaveDesc(wave));
    fFillTeamList(team, false);
    return 0;
}

void tVersusWaveManager::fFillTeamList(s32 team, bool pairsTogether)
{
    tWaveList* list = team >= 0 && team < 2 ? fList(static_cast<u32>(team)) : nullptr;
    if (list == nullptr)
    {
        return;
    }
    // The list is rebuilt from the slots each time, so waves that are no longer in a slot vanish
    // from it.
    list->fClear();
    const std::vector<tWaveDescPtr>& first = mSlots[2 * team];
    const std::vector<tWaveDescPtr>& second = mSlots[2 * team + 1];
    const auto fCopy = [list](const tWaveDesc& wave, u32 index, s32 slot, f32 waiting)
    {
        tWaveDescPtr copy(new tWaveDesc(wave));
        copy->mList = list;
        copy->mWaitingTime = waiting;
        copy->mWaveId = static_cast<s32>(index);
        copy->mPlayerSlot = slot;
        // The slot's original stays unmultiplied, so refilling is repeatable: 3 units on 2
        // generators give 6 every time, where scaling the original would give 12 on the second
        // fill. A wave without generators ends up with 0 units.
        copy->mUnitCount *= static_cast<s32>(copy->mGenerators.size());
        list->fAddWave(copy);
    };
    // The slots alternate and the longer one runs on alone: A, B in the first and C in the second
    // give A, C, B with wave ids 0, 0, 1.
    for (u32 i = 0; i < std::max(first.size(), second.size()); ++i)
    {
        if (i < first.size())
        {
            fCopy(*first[i], i, 2 * team, gVersusCountdown.mValue);
        }
        if (i < second.size())
        {
            // With pairs together and a countdown of 10, A waits 10, its partner C 0 and the
            // unpaired B 10. A second-slot wave without a partner keeps the full countdown.
            fCopy(*second[i], i, 2 * team + 1, pairsTogether && i < first.size() ? 0.0f : gVersusCountdown.mValue);
        }
    }
    fSelectUIWaveList(static_cast<u32>(team));
}

void tVersusWaveManager::fLaunchTeamWaves(s32 team, f32 late)
{
    tWaveList* list = team >= 0 && team < 2 ? fList(static_cast<u32>(team)) : nullptr;
    if (list == nullptr)
    {
        return;
    }
    fFillTeamList(team, true);
    list->fSetActive(true, late);
    // The slots may be emptied only after the fill has read them; the list keeps its own copies.
    mSlots[2 * team].clear();
    mSlots[2 * team + 1].clear();
}

void tVersusWaveManager::fRemovePlayer(s32 slot)
{
    if (slot >= 0)
    {
        // Halving undoes the slot numbering: 0 and 1 give team 0, 2 and 3 give team 1. Higher
        // slots are turned away by the callee.
        fRemovePlayerWaves(slot, slot / 2);
    }
    tWaveManager::fRemovePlayer(slot);
}

void tVersusWaveManager::fRemovePlayerWaves(s32 slot, s32 team)
{
    tWaveList* list = team >= 0 && team < 2 ? fList(static_cast<u32>(team)) : nullptr;
    if (slot < 0 || slot > 3 || list == nullptr)
    {
        return;
    }
    mSlots[slot].clear();
    // Runs from the end so that a removal does not shift waves still to be visited. With 3 waves
    // it visits 2, 1, 0, and with none it does not start.
    for (u32 i = list->fWaveCount(); i-- > 0;)
    {
        if (list->fWave(i)->fPlayerSlot() == slot)
        {
            list->fRemoveWave(i);
        }
    }
    for (u32 i = 0; i < list->fWaveCount(); ++i)
    {
        // With one of the team's two slots gone, no pair is left, so a wave that had a wait of 0
        // beside its partner needs the full countdown again.
        list->fWave(i)->mWaitingTime = gVersusCountdown.mValue;
    }
    if (list->fActive())
    {
        // Selecting the list again, even if it is already shown, raises the selection count that
        // marks it for a fresh display.
        fSelectUIWaveList(static_cast<u32>(team));
    }
}
} // namespace Gav
