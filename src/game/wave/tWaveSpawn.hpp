#pragma once

// One wave being produced by one spawn generator: it turns the wave's unit entries into units,
// one at a time at the pace the entries set, at the generator's spawn point; holds the units made
// while the wave is only readying in their trench slots until the launch and then releases them
// together; counts the launched units alive, makes again the held units that vanish, decides
// when the wave is wiped out and tells the players who wiped it out. The generator holds it
// while it works, and a player may hold it among his offensive waves.
//
// Each unit gets its route: out of the generator along the nearest exit path, into its trench
// slot while the wave is only readying, then down the nearest path start (an aircraft with a
// flight path in reach finds its own way). The first vehicle down a path with drop points drops
// smoke markers on them for the cargo carriers, and one unit per wave carries the launch arrows
// the local players see. The players' kills, bonus, chain and arrows are told through the host.

#include "game/level/tWaveList.hpp"
#include "game/player/tPlayerWeakPtr.hpp"

#include "engine/base/core/Types.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "engine/scene/world/tPathEntity.hpp"

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Gav
{
class tUnitLogic;

// A smoke marker a wave dropped on a waypoint; the marker's entity goes with it.
class tWaveSpawnSmokeMarker : public Ekr::tRefCounter
{
public:
    tWaveSpawnSmokeMarker(Ekr::tEntity& smoke, Ekr::tPathEntity& waypoint) : mSmoke(&smoke), mWaypoint(&waypoint) {}
    ~tWaveSpawnSmokeMarker() override;

    Ekr::tEntity* fSmoke() const noexcept { return mSmoke.fGetRawPtr(); }
    Ekr::tEntity* fWaypoint() const noexcept { return mWaypoint.fGetEntity(); }

private:
    Ekr::tRefCounterPtr<Ekr::tEntity> mSmoke;
    Ekr::tEntityWeakPtr mWaypoint;
};

class tWaveSpawn : public tWaveSpawnRecord
{
public:
    // What a spawn asks of the game goes to tWaveServices.
    // The unit-table column naming the focus item of a unit's first focus.
    static constexpr Ekr::s32 cFocusColumn = 43;

    // A unit produced before the launch, waiting in its trench slot.
    struct tHeldUnit
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> mEntity;
        Ekr::u32 mSlot = 0;
    };
    // The units of one unit id.
    struct tWaveSpawnUnitGroup
    {
        std::vector<tHeldUnit> mHeld;
        std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mAliveUnits;
        std::vector<Ekr::u32> mFreeSlots;
    };

    // `count` units of the wave at the generator's entity; "Gameplay_Waves_SpawnCountOverride"
    // replaces the count when it is not 0.
    tWaveSpawn(tWaveDesc& wave, Ekr::u32 count, Ekr::tEntity* generator);
    ~tWaveSpawn() override;

    // Counts down and produces the next unit when its time has come, while generating.
    void fTick(Ekr::f32 dt, const Ekr::Math::tMat3f& spawnTransform);
    // Releases the held units; later units are launched as they come.
    void fLaunch();
    void fSetGenerating(bool on) noexcept { mGenerating = on; }
    bool fIsGenerating() const noexcept { return mGenerating; }
    // Launched, wiped out and every unit produced.
    bool fIsDone() const noexcept { return mLaunched && fFinished() && mSpawned >= mTotal; }
    // The unit left the level; the killer is the seat of the player who killed it, null for
    // none. Each seat's kills of the wave are counted: the seat that wiped it out alone earns
    // the wave bonus, and the other seats fighting it lose their chains.
    void fOnUnitRemoved(tUnitLogic& unit, tPlayer* killer);
    void fOnUnitGone(Ekr::tLogic& unit, tPlayer* killer) override;
    // The wave's list has "DisableAIFire" set.
    bool fWaveDisablesAIFire() const override;
    // A unit a cargo carrier of the wave dropped joins the wave's alive units (made and total
    // stay), then walks from the point without a trench.
    void fAdoptUnit(tUnitLogic& unit);
    // The first call of the spawn only: the unit's focus item (its unit-table column 43), when
    // it names one, has the level focus the camera on the unit.
    void fFocusOnce(tUnitLogic& unit);
    bool fFocusUsed() const noexcept { return mFocusUsed; }
    // The route of an adopted unit from the point; starts are filtered by the path name (an
    // empty one passes every start).
    void fAssignAdoptedPath(tUnitLogic& unit, const Ekr::Math::tVec3f& point,
                            const Ekr::tStringPtr& pathName = Ekr::tStringPtr());
    // A cargo carrier dropped the unit at the point: when the carrier came from a wave spawn,
    // the unit joins it and walks from the point along the path of that name. Installed as the
    // cargo's drop hook.
    static void fOnCargoUnitDropped(tUnitLogic& carrier, tUnitLogic& unit, const Ekr::Math::tVec3f& point,
                                    const Ekr::tStringPtr& pathName);
    // Subscribers hear the launch once, and every change of the alive count.
    void fSubscribeLaunch(std::function<void(tWaveSpawn&)> subscriber) { mLaunchEvent.push_back(std::move(subscriber)); }
    void fSubscribeUnitCount(std::function<void(tWaveSpawn&)> subscriber)
    {
        mUnitCountEvent.push_back(std::move(subscriber));
    }
    // The current level hears of the launch and of every unit count change of a wave of a team
    // other than the primary player's, and of every wave in round-based play.
    void fWatchByLevel(Ekr::s32 primaryTeam, bool roundBased);
    Ekr::u32 fSmokeMarkerCount() const noexcept { return static_cast<Ekr::u32>(mSmokeMarkers.size()); }
    bool fArrowsShown() const noexcept { return mArrowsShown; }
    // Drops the units that are gone without a removal, and counts out the units awaiting the
    // owner's report that it has reported since.
    void fSweep();
    // Counts out the units awaiting the owner's report that it has reported since (the
    // generator's state does so as the reports arrive, the sweep again).
    void fCountOutReported();
    // In a networked game a copy's unit that leaves before the generator's owner reports it gone
    // stays counted (and alive) until the report arrives.
    Ekr::u32 fAwaitingReportCount() const noexcept { return static_cast<Ekr::u32>(mAwaitingReport.size()); }
    // Ends every unit at once: killed, or deleted a second later.
    void fKillAll();
    void fRemoveAll();
    // Drops the spawn's hold on the units whose spawning is still pending. Such a unit already
    // holds the spawn; should its level go before it spawns, nothing would delete it and the two
    // would keep each other alive. Its generator's deletion calls this.
    void fLetGoOfUnspawnedUnits();

    tWaveDesc* fWaveDesc() const noexcept { return mWave.fGetRawPtr(); }
    bool fIsOfWave(const tWaveDesc* wave) const noexcept { return mWave.fGetRawPtr() == wave; }
    Ekr::u32 fAliveCount() const noexcept { return mAlive; }
    Ekr::u32 fAliveCountOfIcon(const tWaveUnitEntry& entry) const;
    Ekr::u32 fSpawnedCount() const noexcept { return mSpawned; }
    Ekr::u32 fTotal() const noexcept { return mTotal; }
    Ekr::f32 fCountdown() const noexcept { return mCountdown; }
    // How long before the end of its tick's step the last unit of the count was due.
    Ekr::f32 fLastUnitLateness() const noexcept { return mLastUnitLateness; }
    // The next unit comes with the next tick (a copy whose generator's owner has put it out
    // already); the doors must still be clear.
    void fHurry() noexcept { mCountdown = std::min(mCountdown, 0.0f); }
    bool fLaunched() const noexcept { return mLaunched; }
    Ekr::tEntity* fLeadUnit() const noexcept { return mLeadUnit.fGetEntity(); }
    Ekr::tEntity* fGenerator() const noexcept { return mGenerator.fGetEntity(); }
    // The group of the unit id; null when none was made.
    const tWaveSpawnUnitGroup* fGroup(const Ekr::tStringPtr& unitId) const;
    // The route fraction of a unit given a trench slot: slot / total.
    Ekr::f32 fSlotFraction(Ekr::u32 slot) const noexcept
    {
        return mTotal > 0 ? static_cast<Ekr::f32>(slot) / static_cast<Ekr::f32>(mTotal) : 0.0f;
    }

    // The unit's route from the point: exit, trench (while readying, holding at the fraction of
    // the trench; a captain trench for the lead) and ground segments, then the path starts.
    // Starts are filtered by the trench name.
    void fAssignPath(tUnitLogic& unit, Ekr::Math::tVec3f point, Ekr::f32 fraction, bool readying, bool lead,
                     const Ekr::tStringPtr& trenchName);
    // Smoke markers on every waypoint with tag bit 7 reachable from the waypoint that has none
    // from this wave yet; each point is walked once.
    void fDropSmoke(tUnitLogic& unit, Ekr::tPathEntity& waypoint);
    // The launch arrows of the eligible local players ride on the unit; once per wave spawn.
    void fAttachLaunchArrows(tUnitLogic& unit);

    static constexpr Ekr::u32 cTagDropsSmoke = 1u << 7;

private:
    void fSpawnOne(const Ekr::Math::tMat3f& spawnTransform);
    void fFireUnitCount();
    // A launched unit joins its group's alive units and the counts.
    void fJoinAlive(tUnitLogic& unit, tWaveSpawnUnitGroup& group, Ekr::tEntity& entity);
    Ekr::s32 fGeneratorTeam() const;
    void fEndAll(bool kill);
    // The alive counts go by the unit's wave icon.
    static std::string fIconKey(const Ekr::tStringPtr& unitId, const Ekr::tStringPtr& country);
    void fCountAlive(tUnitLogic& unit);
    void fUncountAlive(tUnitLogic& unit);
    // A unit that left is made again or not (the replacement rule); launched tells which list
    // it was in.
    void fUncountSpawned(const Ekr::tEntity& unit, bool launched);
    // The generator's network node; null for none.
    tPlayerActionNode* fActionNode() const;
    // A launched unit with a tree of its own is kept in step by that tree: the node stops
    // tracking it, so that it is not made again when it leaves.
    void fHandOverToTree(tUnitLogic& unit, Ekr::tEntity& entity);
    bool fIsAwaitingReport(const Ekr::tEntity& entity) const;
    // Wiped out: every unit made and none alive.
    bool fWipedOut() const noexcept { return !fFinished() && mAlive == 0 && mSpawned >= mTotal; }

    std::vector<tWaveUnitEntry> mUnitEntries;
    std::unordered_map<std::string, Ekr::u32> mAliveByIcon;
    Ekr::tStringPtr mTrenchName;
    Ekr::tEntityWeakPtr mGenerator;
    tWaveDescPtr mWave;
    std::unordered_map<std::string, tWaveSpawnUnitGroup> mGroups;
    Ekr::tEntityWeakPtr mLeadUnit;
    std::vector<Ekr::tRefCounterPtr<tWaveSpawnSmokeMarker>> mSmokeMarkers;
    std::vector<Ekr::tEntityWeakPtr> mSmokedWaypoints;
    struct tSeatKills
    {
        tPlayerWeakPtr mSeat;
        Ekr::u32 mKills = 0;
    };
    std::vector<tSeatKills> mKillsBySeat;
    struct tAwaitedUnit
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> mEntity;
        tPlayerWeakPtr mKiller;
    };
    std::vector<tAwaitedUnit> mAwaitingReport;
    std::vector<std::function<void(tWaveSpawn&)>> mLaunchEvent;
    std::vector<std::function<void(tWaveSpawn&)>> mUnitCountEvent;
    Ekr::u32 mNextEntry = 0;
    Ekr::u32 mSpawned = 0;
    Ekr::u32 mAlive = 0;
    Ekr::u32 mTotal = 0;
    Ekr::f32 mUnitInterval = 0.0f;
    Ekr::f32 mCountdown = 0.0f;
    // How long before the end of the tick's step the unit that comes now was due: the next
    // unit's time counts from then. The first unit's is the launch's own (the list's lateness).
    Ekr::f32 mLateness = 0.0f;
    Ekr::f32 mLastUnitLateness = 0.0f;
    // While a launch's first unit waits for its generator to start on the doors the launch
    // opens: how long before the end of the last tick the launch was due (negative when no
    // launch waits), the level time at the end of the launch's frame, and the ticks of later
    // frames.
    Ekr::f32 mStartLateness = -1.0f;
    Ekr::f32 mLaunchFrameTime = 0.0f;
    Ekr::u32 mStartTicks = 0;
    Ekr::f32 mDestroyValue = 0.0f;
    bool mShutDown = false;
    bool mArrowsShown = false;
    bool mLaunched = false;
    bool mGenerating = false;
    bool mLeadSpawned = false;
    bool mFocusUsed = false;
};
using tWaveSpawnPtr = Ekr::tRefCounterPtr<tWaveSpawn>;
} // namespace Gav
