#pragma once

// A list of waves the level's generators launch one group after another (script class
// "WaveList"): for the level itself or for a player (a versus player's offensive waves). Each
// launch runs through three timed states: readying, waiting, then launching through the
// generators each wave names until they have put all of its units out. A wave whose readying
// and waiting times are both 0 goes with the one before it as a group. After the last wave the
// list stops and tells the level, or starts again when it loops; survival play lets one more
// wave in on each round and makes the units tougher and slower.
//
// In networked play a list may hold a player's action node: where the node is local the list
// is the authority, launches on its own timer and queues what it launched and skipped; a
// remote copy launches only up to the total index the authority has launched.

#include "game/level/tPlayerActionNode.hpp"
#include "game/level/tWaveDesc.hpp"

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"

#include <vector>

namespace Ekr
{
class tLogic;
class tScriptVm;
} // namespace Ekr

namespace Gav
{
class tLevelGenerator;
class tLevelLogic;
class tPlayer;

// What a launched wave leaves behind while its units are out: finished once they are gone.
class tWaveSpawnRecord : public Ekr::tRefCounter
{
public:
    bool fFinished() const noexcept { return mFinished; }
    void fSetFinished() noexcept { mFinished = true; }
    // A unit the record produced died (killed by that player, this machine's or another
    // machine's seat of the session; null for none) or left the level; each unit tells it once.
    virtual void fOnUnitGone(Ekr::tLogic& /*unit*/, tPlayer* /*killer*/) {}
    // The list the units came from keeps their AI from firing.
    virtual bool fWaveDisablesAIFire() const { return false; }

private:
    bool mFinished = false;
};
using tWaveSpawnRecordPtr = Ekr::tRefCounterPtr<tWaveSpawnRecord>;

class tWaveList : public Ekr::tRefCounter
{
public:
    enum tState : Ekr::s32
    {
        cReadying = 0,
        cWaiting = 1,
        cLaunching = 2,
        cInactive = 3,
        cStateCount = 4
    };
    static constexpr Ekr::u32 cSkipSoundId = 0x56F6FC51;
    // The unit-table columns of the sounds a launch of the unit's wave plays: the first only
    // from 27 s into the level.
    static constexpr Ekr::s32 cLaunchSoundColumn = 38;
    static constexpr Ekr::s32 cSecondLaunchSoundColumn = 39;
    static constexpr Ekr::f32 cFirstLaunchSoundAfterMs = 27000.0f;
    // A generator whose entity carries the game tag launches no enemy sound.
    static constexpr Ekr::u32 cTagSilentLaunch = 0x1000000;

    // What the list asks of the game goes to tWaveListServices; its player count and a
    // player's team (-1 without one).
    static Ekr::u32 fPlayerCount();
    static Ekr::s32 fPlayerTeam(Ekr::u32 player);

    // For the player of that id (-1 for the level's own list).
    explicit tWaveList(Ekr::s32 playerId = -1) noexcept : mPlayerId(playerId) {}
    ~tWaveList() override;

    // Script class "WaveList" with its waves' class "WaveDesc".
    static void fExportScriptInterface(Ekr::tScriptVm& vm);
    // The UI's functions of the type "tWaveList".
    static void fExportFlashInterface();
    static constexpr const char* cDataStoreName = "tWaveList";
    static const char* fStateName(Ekr::s32 state) noexcept;

    Ekr::s32 fPlayerId() const noexcept { return mPlayerId; }
    // The list's name, team and player slot, which its waves report as theirs.
    const Ekr::tStringPtr& fName() const noexcept { return mName; }
    void fSetName(const Ekr::tStringPtr& name) { mName = name; }
    Ekr::s32 fTeam() const noexcept { return mTeam; }
    void fSetTeam(Ekr::s32 team) noexcept { mTeam = team; }
    const Ekr::tStringPtr& fCountry() const noexcept { return mCountry; }
    void fSetCountryAndTeam(const Ekr::tStringPtr& country, Ekr::s32 team)
    {
        mCountry = country;
        mTeam = team;
    }
    Ekr::s32 fPlayerSlot() const noexcept { return mPlayerSlot; }
    void fSetPlayerSlot(Ekr::s32 slot) noexcept { mPlayerSlot = slot; }

    // The wave joins the list; a copy is made of a wave given by value.
    void fAddWave(const tWaveDescPtr& wave)
    {
        if (wave)
        {
            mWaves.push_back(wave);
        }
    }
    void fAddWave(const tWaveDesc& wave) { mWaves.emplace_back(new tWaveDesc(wave)); }
    // Removes the wave, keeping the current wave current and the loops out of the indices.
    void fRemoveWave(Ekr::u32 index);
    Ekr::u32 fWaveCount() const noexcept { return static_cast<Ekr::u32>(mWaves.size()); }
    // Null when out of range.
    tWaveDesc* fWave(Ekr::u32 index) const noexcept
    {
        return index < mWaves.size() ? mWaves[index].fGetRawPtr() : nullptr;
    }
    tWaveDesc* fCurrentWave() const noexcept { return fWave(mCurrentIndex); }
    // The waves in play: the leading ones of the survival round, else all.
    Ekr::u32 fLaunchLimit() const noexcept;
    // Every unit entry of every wave takes the health modifier.
    void fSetHealthModifier(Ekr::f32 modifier) noexcept;
    // One bit for each unit type below 15 that a wave of the list holds.
    Ekr::u32 fUnitTypeMask() const noexcept;

    // The per-frame update of the wave manager.
    void fUpdate(Ekr::f32 dt);
    // Activates (readying the current wave) or pauses (the generators stop). `elapsed`: how long
    // ago the activation was due, which the first readying counts as gone by already.
    void fSetActive(bool active, Ekr::f32 elapsed = 0.0f);
    bool fActive() const noexcept { return mState != cInactive; }
    void fReset();
    void fClear();
    // Launches the current group now (the offensive-wave queue of a player calls it too).
    void fLaunchCurrentWave();
    // The launch of the current group is complete: the next group readies.
    // `elapsed`: how much of the next readying time has gone by already.
    void fAdvance(Ekr::f32 elapsed = 0.0f);
    // The launch is done: no current group left, or every live generator of the group is clear.
    bool fFinishedLaunching() const;
    // Ends readying early when the enemy is gone (the manager asks).
    void fAutoFinishReadying();
    void fKillEveryone();
    void fReleaseTrenched();
    void fExpireUnits();

    // Launch requests made of the list, whether or not a group went out.
    Ekr::u32 fLaunchCount() const noexcept { return mLaunches; }
    Ekr::u32 fCurrentIndex() const noexcept { return mCurrentIndex; }
    Ekr::u32 fTotalWaveIndex() const noexcept { return mTotalIndex; }
    void fSetTotalWaveIndex(Ekr::u32 index) noexcept;
    Ekr::s32 fState() const noexcept { return mState; }
    bool fIsLaunching() const noexcept { return mState == cLaunching; }
    Ekr::f32 fTimeRemaining() const noexcept { return mTimer; }
    // While the list launches a group: how long before the end of this frame's step the group
    // was due (its waiting time ran out within the step). The generators' units count their
    // pace from then; 0 at any other time.
    Ekr::f32 fLaunchLateness() const noexcept { return mLateness; }
    void fZeroTimer() noexcept { mTimer = 0.0f; }
    // Script "FinishReadying".
    void fFinishReadying() noexcept
    {
        if (mState == cReadying)
        {
            mTimer = 0.0f;
        }
    }
    bool fIsLooping() const noexcept { return mLooping; }
    void fSetLooping(bool looping) noexcept { mLooping = looping; }
    bool fSurvivalMode() const noexcept { return mSurvivalMode; }
    Ekr::u32 fSurvivalRound() const noexcept { return mSurvivalRound; }
    // A survival list starting its first wave again: each local player of player 0's team
    // keeps the round reached as its best of the level's challenge mode.
    void fRaiseBestRound();
    Ekr::u32 fSurvivalWaveCount() const noexcept { return mSurvivalWaveCount; }
    void fSetAutoReadyOnKill(bool on) noexcept { mAutoReadyOnKill = on; }
    bool fAutoReadyOnKill() const noexcept { return mAutoReadyOnKill; }
    // No wave of the list has launched yet.
    bool fVeryFirstWave() const noexcept { return mVeryFirstWave; }
    void fSetRefreshHud(bool on) noexcept { mRefreshHud = on; }
    void fSetSkipToIndex(Ekr::s32 index) noexcept { mSkipToIndex = index; }
    void fSetAuthorisedIndex(Ekr::s32 index) noexcept { mAuthorisedIndex = index; }
    Ekr::s32 fAuthorisedIndex() const noexcept { return mAuthorisedIndex; }
    Ekr::s32 fSkipToIndex() const noexcept { return mSkipToIndex; }
    void fSetOwnerActionNode(const tPlayerActionNodePtr& node) { mActionNode = node; }
    tPlayerActionNode* fActionNode() const noexcept { return mActionNode.fGetRawPtr(); }
    void fSetPlayers(const std::vector<Ekr::u32>& players) { mPlayers = players; }
    void fRemovePlayer(Ekr::u32 player);
    const std::vector<Ekr::u32>& fPlayers() const noexcept { return mPlayers; }

    Ekr::s32 fWaveCountWithoutContinuations() const noexcept;
    Ekr::s32 fWaveIndexWithoutContinuations() const noexcept;
    // The UI's wave number: the shown waves among the positions 1 to the total index.
    Ekr::s32 fCurrentUIWaveListID() const noexcept;

    // Script properties.
    bool mSaveable = true;
    bool mBonusWave = false;
    bool mBonusWaveActive = false;
    bool mDisableAIFire = false;
    bool mMakeSelectableUnits = false;
    bool mAllowLaunchSFX = true;
    Ekr::s32 mAssignPickup = -1;

private:
    // Readying of the current wave, `elapsed` of its time already gone.
    void fEnterReadying(Ekr::f32 elapsed = 0.0f);
    void fNotifyChange();
    void fPrimeGenerators();
    void fSurvivalScaleUp(Ekr::u32 limit) noexcept;
    // The current wave and its continuations below the launch limit.
    template <typename tVisit>
    void fForEachGroupWave(tVisit&& visit) const;
    template <typename tVisit>
    void fForEachGenerator(tVisit&& visit) const;
    // The list's position among the level's wave manager's lists, -1 when absent.
    Ekr::s32 fManagerIndex() const noexcept;
    bool fCanLaunch() const noexcept;
    // How long before the end of the generators' last tick the current group's last unit was
    // due, of the group's generators that cleared in that tick; 0 when none did.
    Ekr::f32 fGroupClearLateness() const;
    // The launch sounds of the wave's first unit entry not found yet.
    static void fFindLaunchSounds(const tWaveUnitEntry& entry, const tLevelLogic* level, Ekr::tStringPtr (&sounds)[2]);
    void fSkipPresses();

    std::vector<tWaveDescPtr> mWaves;
    Ekr::s32 mPlayerId;
    Ekr::s32 mState = cInactive;
    Ekr::tStringPtr mName;
    Ekr::tStringPtr mCountry;
    std::vector<Ekr::u32> mPlayers;
    tPlayerActionNodePtr mActionNode;
    Ekr::f32 mTimer = 0.0f;
    Ekr::f32 mPrevTimer = 0.0f;
    // The part of the update's step that came after the timer ran out: the state that follows
    // counts its own time from then, so that no stage loses a part of a step.
    Ekr::f32 mLateness = 0.0f;
    // Readying was ended early (`fAutoFinishReadying`) after this step's update.
    bool mReadyingEndedBeforeStep = false;
    // Readying entered with more time gone by than it lasts: how long before the end of that
    // step it ran out (negative for none); the next update counts the waiting from then.
    Ekr::f32 mReadyingOverdue = -1.0f;
    Ekr::s32 mPlayerSlot = -1;
    Ekr::s32 mTeam = 0;
    Ekr::u32 mCurrentIndex = 0;
    Ekr::u32 mTotalIndex = 0;
    Ekr::u32 mSurvivalRound = 0;
    Ekr::u32 mSurvivalWaveCount = 1;
    Ekr::s32 mSkipToIndex = -1;
    Ekr::s32 mLastSkipIndex = -1;
    Ekr::s32 mAuthorisedIndex = -1;
    Ekr::u32 mLaunches = 0;
    bool mLooping = false;
    bool mAutoReadyOnKill = true;
    bool mVeryFirstWave = true;
    bool mOffensiveRegistered = false;
    bool mGeneratorsPrimed = false;
    bool mSurvivalMode = false;
    bool mRefreshHud = false;
};
using tWaveListPtr = Ekr::tRefCounterPtr<tWaveList>;
} // namespace Gav
