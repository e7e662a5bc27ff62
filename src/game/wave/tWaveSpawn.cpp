#include "game/wave/tWaveSpawn.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tQuaternion.hpp"
#include "engine/math/tRandom.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/tWaveList.hpp"
#include "game/level/data/tUnitTables.hpp"
#include "game/player/tPlayer.hpp"
#include "game/wave/tGeneratorLogic.hpp"
#include "game/wave/tNetGeneratorSync.hpp"
#include "game/world/path/tUnitPath.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/unit/tUnitServices.hpp"
#include "game/wave/tWaveServices.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Gav
{
using namespace Ekr;

namespace
{
tDevVarU32 gSpawnCountOverride("Gameplay_Waves_SpawnCountOverride", 0);
tDevVarFloat gArrowDuration("Gameplay_Gui_WaveLaunchArrow_Duration", 8.0f);
// The generator's ticks after the frame of a launch within which its first unit still counts
// from the launch: the doors a launch made after the generator's tick opens open in the first,
// where a script that starts it on them puts the unit out. A launch made before the generator's
// tick of its frame (by the level's lists, or by the generator's own manager) puts it out in
// that tick, which is no later tick.
constexpr u32 cStartTicks = 1;

// Removes the element at the index: the last element takes its place.
template <typename T>
void fEraseUnordered(std::vector<T>& list, std::size_t index)
{
    if (index + 1 < list.size())
    {
        list[index] = std::move(list.back());
    }
    list.pop_back();
}

std::string fKey(const tStringPtr& text)
{
    return text.fEmpty() ? std::string() : std::string(text.fCStr());
}

std::string fKey(const tFilePathPtr& path)
{
    return path.fEmpty() ? std::string() : std::string(path.fCStr());
}

// Gone: no unit logic, no hit points left, or out of any scene graph.
bool fGone(const tEntity& entity)
{
    const tUnitLogic* unit = tUnitLogic::fFromEntity(const_cast<tEntity*>(&entity));
    return unit == nullptr || unit->fHitPoints() <= 0.0f || entity.fSceneGraph() == nullptr;
}
} // namespace

tWaveSpawn::tWaveSpawn(tWaveDesc& wave, u32 count, tEntity* generator)
    : mUnitEntries(wave.mUnits), mTrenchName(wave.mTrenchName), mGenerator(generator), mWave(&wave),
      mTotal(gSpawnCountOverride.fValue() != 0 ? gSpawnCountOverride.fValue() : count),
      mUnitInterval(wave.mUnitInterval)
{
}

tWaveSpawn::~tWaveSpawn() = default;

tWaveSpawnSmokeMarker::~tWaveSpawnSmokeMarker()
{
    if (mSmoke && !mSmoke->fIsDeletedOrQueued())
    {
        mSmoke->fDelete();
    }
}

void tWaveSpawn::fTick(f32 dt, const Math::tMat3f& spawnTransform)
{
    // The first unit of a launch counts from the launch, also when its generator starts on the
    // doors the launch opens: they open in the generator's first tick after the launch, where
    // its script starts it before the spawn ticks. A generator that starts later than that
    // (held by its script) puts its first unit out as it comes.
    f32 launchLateness = 0.0f;
    if (mStartLateness >= 0.0f)
    {
        const tLevelLogic* level = tLevelLogic::fCurrent();
        if (level == nullptr || level->fFrameEndTime() != mLaunchFrameTime)
        {
            mStartLateness += dt;
            ++mStartTicks;
        }
        if (mGenerating || mStartTicks >= cStartTicks)
        {
            launchLateness = mGenerating && mStartTicks <= cStartTicks ? mStartLateness : 0.0f;
            mStartLateness = -1.0f;
        }
    }
    if (!mGenerating)
    {
        return;
    }
    // A unit due within the step came late by the rest of the step; one due before it (held
    // back by the doors, hurried) counts from its coming.
    const bool dueBefore = mCountdown <= 0.0f;
    mCountdown -= dt;
    if (mSpawned < mTotal && mCountdown <= 0.0f)
    {
        const f32 lateness = dueBefore ? launchLateness : -mCountdown;
        mLateness = lateness;
        fSpawnOne(spawnTransform);
        if (mSpawned >= mTotal)
        {
            mLastUnitLateness = lateness;
        }
    }
}

s32 tWaveSpawn::fGeneratorTeam() const
{
    tEntity* generator = fGenerator();
    if (generator == nullptr)
    {
        return -1;
    }
    if (const tUnitLogic* unit = tUnitLogic::fFromEntity(generator))
    {
        return unit->fTeam();
    }
    return generator->fQueryEnumValue(1, -1);
}

void tWaveSpawn::fSpawnOne(const Math::tMat3f& spawnTransform)
{
    tEntity* generator = fGenerator();
    tLevelLogic* level = tLevelLogic::fCurrent();
    tEntity* levelEntity = level != nullptr ? level->fOwnerEntity() : nullptr;
    if (generator == nullptr || mSpawned >= mTotal || levelEntity == nullptr || mUnitEntries.empty())
    {
        return;
    }
    // A vehicle at the doors holds the unit back; the countdown goes on meanwhile.
    if (const tGeneratorLogic* logic = tGeneratorLogic::fFromEntity(generator); logic != nullptr && logic->fIsBlocked())
    {
        return;
    }
    const bool lead = !mLeadSpawned && !mWave->mDisplayUnit.mUnitId.fEmpty();
    const tWaveUnitEntry& entry = lead ? mWave->mDisplayUnit : mUnitEntries[mNextEntry];
    mLeadSpawned = mLeadSpawned || lead;

    // Whatever comes of the entry, it counts as produced and the list moves on.
    const auto fAdvance = [this]
    {
        ++mSpawned;
        ++mNextEntry;
        if (mNextEntry < mUnitEntries.size())
        {
            mCountdown = mUnitEntries[mNextEntry - 1].mExtraLaunchTime;
        }
        else
        {
            mNextEntry = 0;
            mCountdown = mUnitEntries.back().mExtraLaunchTime + mUnitInterval;
        }
        mCountdown -= std::exchange(mLateness, 0.0f);
    };
    const tUnitTables* tables = tWaveDesc::fUnitTables();
    const tFilePathPtr path =
        tables != nullptr ? tables->fPath(entry.mUnitId, entry.mCountry, tUnitTables::cEntityColumn) : tFilePathPtr();
    tEntity* entity = nullptr;
    if (!path.fEmpty())
    {
        entity = tWaveServices::fGet().fSpawnScene(*levelEntity, path);
    }
    tUnitLogic* unit = entity != nullptr ? tUnitLogic::fFromEntity(entity) : nullptr;
    if (unit == nullptr)
    {
        fLogPrint(LOG_GROUP_NONE, "Warning: the wave unit %s (%s) gives no unit; skipped.\n", entry.mUnitId.fCStr(),
                  entry.mCountry.fCStr());
        if (entity != nullptr)
        {
            entity->fDelete();
        }
        fAdvance();
        return;
    }
    const s32 playerId = generator->fQueryEnumValue(60, -1);
    if (playerId >= 0 && playerId < 8)
    {
        entity->fSetEnumValue(60, playerId);
    }
    if (lead)
    {
        mLeadUnit.fReset(entity);
        // An enemy wave's lead carries a barrage roll for whoever stops it.
        if (tUnitServices::fGet().fMainPlayerTeam() != mWave->fTeam())
        {
            unit->fAssignPickup(PICKUPS_BARRAGE_ROLL);
        }
    }
    unit->fSetTeam(mWave->fTeam());
    unit->fSetCreationType(3);
    unit->fSetHitPointsModifier(entry.mHealthModifier);
    unit->fSetDamageModifier(entry.mThirdModifier);
    if (!unit->fDisableTimeScale())
    {
        unit->fSetTimeScale(entry.mTimeModifier);
    }
    unit->fSetWaveSpawn(this);
    // It comes out at the end of the step its time fell in, and walks that lateness in its
    // first frame.
    unit->fSetLateStart(mLateness);
    entity->fSetName(entry.mListName);
    if (tUnitPath* path = unit->fUnitPath())
    {
        path->fSetOwnerEntity(entity);
    }
    if (const tWaveList* list = mWave->fList(); list != nullptr && list->mAssignPickup != -1)
    {
        unit->fSetPickup(list->mAssignPickup);
    }

    // At the spawn point, facing its way, without its scale.
    Math::tQuatf rotation(spawnTransform);
    rotation.fNormalizeSafe();
    entity->fMoveToXForm(Math::tMat3f(rotation, spawnTransform.fTranslation()));

    const std::string key = fKey(unit->fUnitId());
    auto found = mGroups.find(key);
    if (found == mGroups.end())
    {
        tWaveSpawnUnitGroup group;
        for (u32 i = 0; i < mTotal; ++i)
        {
            group.mFreeSlots.push_back(i);
        }
        found = mGroups.emplace(key, std::move(group)).first;
    }
    tWaveSpawnUnitGroup& group = found->second;
    u32 slot = 0;
    if (!group.mFreeSlots.empty())
    {
        const u32 n = static_cast<u32>(group.mFreeSlots.size());
        const f32 r = tRandom::fObjectiveRand().fFloatZeroToOne();
        const f32 v = r * ((static_cast<f32>(n) - 1.0f) + 0.49f + 0.49f) - 0.49f;
        const f32 rounded = std::floor(v + 0.5f);
        const u32 index = rounded <= 0.0f ? 0u : std::min(n - 1, static_cast<u32>(rounded));
        slot = group.mFreeSlots[index];
        fEraseUnordered(group.mFreeSlots, index);
    }
    if (mLaunched)
    {
        fJoinAlive(*unit, group, *entity);
    }
    else
    {
        const tLevelLogic* current = tLevelLogic::fCurrent();
        if (!mArrowsShown && current != nullptr && current->mTutAllyLaunchArrows != 0)
        {
            fAttachLaunchArrows(*unit);
        }
        group.mHeld.push_back({tRefCounterPtr<tEntity>(entity), slot});
    }
    // The generator's node keeps the unit in step, unless it is the player's own to select.
    tPlayerActionNode* node = fActionNode();
    if (node != nullptr && !entity->fHasAnyGameTag(tUnitLogic::cTagSelectable))
    {
        node->fTrackUnit(*entity, false);
    }
    fAssignPath(*unit, spawnTransform.fTranslation(), fSlotFraction(slot), !mLaunched, lead, mTrenchName);
    // In a networked game the generator's state gives the unit a tree of its own (the same id on
    // every machine), unless it is the player's own to select.
    const tGeneratorLogic* owner = tGeneratorLogic::fFromEntity(generator);
    if (tNetGeneratorSync* sync = owner != nullptr ? tNetGeneratorSync::fOf(*owner) : nullptr;
        sync != nullptr && !entity->fHasAnyGameTag(tUnitLogic::cTagSelectable))
    {
        sync->fAddSpawnedUnit(*unit);
    }
    if (mLaunched)
    {
        fHandOverToTree(*unit, *entity);
    }
    fAdvance();
    fLogPrint(tWaveDesc::cLogGroup, "Wave unit %s %u of %u out of %s\n", unit->fUnitId().fCStr(), mSpawned,
              mTotal, generator->fGetName());
}

bool tWaveSpawn::fWaveDisablesAIFire() const
{
    const tWaveList* list = mWave ? mWave->fList() : nullptr;
    return list != nullptr && list->mDisableAIFire;
}

void tWaveSpawn::fJoinAlive(tUnitLogic& unit, tWaveSpawnUnitGroup& group, tEntity& entity)
{
    unit.fOnWaveLaunched();
    mDestroyValue += unit.fUnitAttributeDestroyValue();
    if (mWave->mExcludeFromLiveUnitCount == 0)
    {
        // The level's wave manager counts the unit among the live ones until it leaves.
        const tWaveList* list = mWave->fList();
        unit.fSetWaveListLooping(list != nullptr && list->fIsLooping());
        unit.fAddToAliveList();
        fCountAlive(unit);
    }
    fFireUnitCount();
    group.mAliveUnits.emplace_back(&entity);
    if (!mArrowsShown)
    {
        fAttachLaunchArrows(unit);
    }
}

void tWaveSpawn::fFireUnitCount()
{
    // A subscriber may subscribe again while it hears: the list is copied first.
    const std::vector<std::function<void(tWaveSpawn&)>> subscribers = mUnitCountEvent;
    for (const auto& subscriber : subscribers)
    {
        subscriber(*this);
    }
}

void tWaveSpawn::fLaunch()
{
    for (auto& [key, group] : mGroups)
    {
        // Taken first: a unit that leaves while it is released finds no held entry.
        const std::vector<tHeldUnit> held = std::move(group.mHeld);
        group.mHeld.clear();
        for (const tHeldUnit& unitHeld : held)
        {
            tUnitLogic* unit = tUnitLogic::fFromEntity(unitHeld.mEntity.fGetRawPtr());
            if (unit == nullptr)
            {
                group.mAliveUnits.push_back(unitHeld.mEntity);
                continue;
            }
            unit->fSetTrenchReleased(true);
            if (tUnitPath* path = unit->fUnitPath())
            {
                path->fResume();
            }
            fJoinAlive(*unit, group, *unitHeld.mEntity);
            fHandOverToTree(*unit, *unitHeld.mEntity);
        }
    }
    if (!mLaunched)
    {
        mLaunched = true;
        // A spawn that starts with its launch puts its first unit out as the list's launch came.
        if (mSpawned == 0 && mCountdown <= 0.0f)
        {
            const tWaveList* list = mWave ? mWave->fList() : nullptr;
            const tLevelLogic* level = tLevelLogic::fCurrent();
            mStartLateness = list != nullptr ? list->fLaunchLateness() : 0.0f;
            // Dated by the clock of the frame under way: the lists launch before the level's
            // clock takes the frame's step, and their lateness is counted from its end.
            mLaunchFrameTime = level != nullptr ? level->fFrameEndTime() : 0.0f;
            mStartTicks = 0;
        }
        const tEntity* generator = fGenerator();
        fLogPrint(tWaveDesc::cLogGroup, "Wave launched from %s with %u of %u units out\n",
                  generator != nullptr ? generator->fGetName() : "no generator", mSpawned, mTotal);
        const std::vector<std::function<void(tWaveSpawn&)>> subscribers = std::move(mLaunchEvent);
        mLaunchEvent.clear();
        for (const auto& subscriber : subscribers)
        {
            subscriber(*this);
        }
    }
}

void tWaveSpawn::fOnUnitGone(tLogic& unit, tPlayer* killer)
{
    // Only unit logics keep a wave spawn.
    fOnUnitRemoved(static_cast<tUnitLogic&>(unit), killer);
}

void tWaveSpawn::fFocusOnce(tUnitLogic& unit)
{
    if (mFocusUsed)
    {
        return;
    }
    mFocusUsed = true;
    const tUnitTables* tables = tWaveDesc::fUnitTables();
    const tStringPtr item =
        tables != nullptr ? tables->fString(unit.fUnitId(), unit.fCountry(), cFocusColumn) : tStringPtr();
    Ekr::tEntity* focus = unit.fFocusEntity();
    if (!item.fEmpty() && focus != nullptr)
    {
        tWaveServices::fGet().fFocusTarget(*focus, item);
    }
}

void tWaveSpawn::fAdoptUnit(tUnitLogic& unit)
{
    tEntity* entity = unit.fOwnerEntity();
    if (entity == nullptr)
    {
        return;
    }
    mDestroyValue += unit.fUnitAttributeDestroyValue();
    fCountAlive(unit);
    fFireUnitCount();
    // The group of the unit's own id; one made here has no trench slots.
    mGroups[fKey(unit.fUnitId())].mAliveUnits.emplace_back(entity);
    unit.fSetWaveSpawn(this);
}

void tWaveSpawn::fAssignAdoptedPath(tUnitLogic& unit, const Math::tVec3f& point, const tStringPtr& pathName)
{
    fAssignPath(unit, point, -1.0f, false, false, pathName);
}

void tWaveSpawn::fOnCargoUnitDropped(tUnitLogic& carrier, tUnitLogic& unit, const Math::tVec3f& point,
                                     const tStringPtr& pathName)
{
    tWaveSpawn* const spawn = dynamic_cast<tWaveSpawn*>(carrier.fWaveSpawn());
    if (spawn == nullptr || unit.fWaveSpawn() != nullptr)
    {
        return;
    }
    spawn->fAdoptUnit(unit);
    spawn->fAssignAdoptedPath(unit, point, pathName);
}

void tWaveSpawn::fAssignPath(tUnitLogic& unit, Math::tVec3f point, f32 fraction, bool readying, bool lead,
                             const tStringPtr& trenchName)
{
    tUnitPath* path = unit.fUnitPath();
    tLevelLogic* level = tLevelLogic::fCurrent();
    if (path == nullptr || level == nullptr)
    {
        return;
    }
    const tWaveList* list = mWave->fList();
    const s32 player = list != nullptr && list->fPlayerSlot() != -1 ? list->fPlayerSlot() : tUnitPath::cNoFilter;
    const s32 team = mWave->fTeam();
    const auto fStarts = [level](tLevelLogic::tPathKind kind)
    {
        tGrowableArray<tPathEntity*> starts;
        for (u32 i = 0; i < level->fPathStartCount(kind); ++i)
        {
            starts.fPushBack(level->fPathStart(kind, i));
        }
        return starts;
    };
    const auto fSegment = [path](tPathEntity* start, f32 distance, bool hold)
    {
        tPathSequenceEntry entry;
        entry.mPath = tPathEntityRef(start);
        entry.mDistance = distance;
        entry.mWaitAtEnd = hold ? 1 : 0;
        entry.mWaitOnArrival = 0;
        entry.mRandomLane = 1;
        entry.mRefreshEveryFrame = 0;
        path->fAppendSegment(entry);
    };
    // Starts that carry a unit type are for other kinds of units: the filter asks for none.
    const s32 noUnitType = -1;

    const tGrowableArray<tPathEntity*> exits = fStarts(tLevelLogic::cExitGenStart);
    const s32 exit = tUnitPath::fFindPathStart(point, exits, trenchName, noUnitType, player, team, -1);
    if (exit >= 0)
    {
        fSegment(exits[static_cast<u32>(exit)], -1.0f, false);
    }
    if (readying)
    {
        const tGrowableArray<tPathEntity*> trenches = fStarts(tLevelLogic::cTrenchStart);
        const s32 kind = lead ? 2 : 1;
        const s32 trench =
            tUnitPath::fFindPathStart(point, trenches, trenchName, noUnitType, player, team, kind);
        if (trench >= 0)
        {
            const f32 distance = level->fTrenchLength(static_cast<u32>(trench)) * fraction;
            tPathEntity* start = trenches[static_cast<u32>(trench)];
            start->fPointAlongPath(distance, point);
            fSegment(start, distance, true);
        }
    }
    const s32 unitType = unit.fUnitType();
    bool flies = false;
    if (unitType == UNIT_TYPE_AIR)
    {
        const tGrowableArray<tPathEntity*> flights = fStarts(tLevelLogic::cFlightPathStart);
        flies = tUnitPath::fFindPathStart(point, flights, trenchName, tUnitPath::cNoFilter, player, team,
                                          -1) >= 0;
    }
    if (!flies)
    {
        const tGrowableArray<tPathEntity*> grounds = fStarts(tLevelLogic::cPathStart);
        const s32 ground =
            tUnitPath::fFindPathStart(point, grounds, trenchName, noUnitType, player, team, -1);
        if (ground >= 0)
        {
            const u32 index = static_cast<u32>(ground);
            if (!level->fPathStartValid(index))
            {
                unit.fSetInvalidPath(true);
            }
            fSegment(grounds[index], -1.0f, false);
            const tGeneratorLogic* generator = tGeneratorLogic::fFromEntity(fGenerator());
            if (level->fPathStartFlagged(index) && unitType != UNIT_TYPE_INFANTRY &&
                unitType != UNIT_TYPE_BOSS && generator != nullptr &&
                !generator->fDropSmokeEkrml().fEmpty())
            {
                fDropSmoke(unit, *grounds[index]);
            }
        }
    }
    path->fStartPathSequence();
}

void tWaveSpawn::fDropSmoke(tUnitLogic& unit, tPathEntity& waypoint)
{
    tLevelLogic* level = tLevelLogic::fCurrent();
    const tGeneratorLogic* generator = tGeneratorLogic::fFromEntity(fGenerator());
    tEntity* levelEntity = level != nullptr ? level->fOwnerEntity() : nullptr;
    if (levelEntity == nullptr || generator == nullptr)
    {
        return;
    }
    const tFilePathPtr smoke = generator->fDropSmokeEkrml();
    const auto fSmoked = [this](const tEntity* point)
    {
        return std::any_of(mSmokedWaypoints.begin(), mSmokedWaypoints.end(),
                           [point](const tEntityWeakPtr& smoked) { return smoked.fGetEntity() == point; });
    };
    // Depth first in the order each point lists its next points; a point already walked ends
    // that branch, so a chain that comes back on itself ends.
    std::vector<tPathEntity*> visited;
    std::vector<tPathEntity*> pending{&waypoint};
    while (!pending.empty())
    {
        tPathEntity* point = pending.back();
        pending.pop_back();
        if (std::find(visited.begin(), visited.end(), point) != visited.end())
        {
            continue;
        }
        visited.push_back(point);
        if (point->fHasAnyGameTag(cTagDropsSmoke) && !fSmoked(point))
        {
            tEntity* marker = tWaveServices::fGet().fSpawnScene(*levelEntity, smoke);
            if (marker != nullptr)
            {
                mSmokedWaypoints.emplace_back(point);
                tRefCounterPtr<tWaveSpawnSmokeMarker> record(new tWaveSpawnSmokeMarker(*marker, *point));
                mSmokeMarkers.push_back(record);
                unit.fCargo().fAddDropMarker(record.fGetRawPtr());
                marker->fMoveTo(point->fGetPosition());
            }
        }
        for (u32 i = point->fNextPointCount(); i-- > 0;)
        {
            if (tPathEntity* next = point->fNextPoint(i))
            {
                pending.push_back(next);
            }
        }
    }
}

void tWaveSpawn::fAttachLaunchArrows(tUnitLogic& unit)
{
    tEntity* entity = unit.fOwnerEntity();
    if (fGenerator() == nullptr || entity == nullptr)
    {
        return;
    }
    mArrowsShown = true;
    const tLevelLogic* level = tLevelLogic::fCurrent();
    if (level == nullptr || level->fGameMode().fIsFrontEnd() || level->mTutDisableLaunchArrows != 0)
    {
        return;
    }
    const s32 team = fGeneratorTeam();
    const bool allies = level->mTutAllyLaunchArrows != 0;
    const u32 players = tWaveServices::fGet().fPlayerCount();
    for (u32 player = 0; player < players; ++player)
    {
        const s32 shown = allies ? (tWaveServices::fGet().fPlayerTeam(player))
                                 : (tWaveServices::fGet().fPlayerEnemyTeam(player));
        if (shown == team && tWaveServices::fGet().fPlayerIsLocal(player))
        {
            tWaveServices::fGet().fAttachLaunchArrow(player, *entity, gArrowDuration.fValue());
        }
    }
}

std::string tWaveSpawn::fIconKey(const tStringPtr& unitId, const tStringPtr& country)
{
    const tUnitTables* tables = tWaveDesc::fUnitTables();
    return tables != nullptr ? fKey(tables->fPath(unitId, country, tUnitTables::cWaveIconColumn)) : std::string();
}

void tWaveSpawn::fCountAlive(tUnitLogic& unit)
{
    ++mAlive;
    const std::string icon = fIconKey(unit.fUnitId(), unit.fCountry());
    ++mAliveByIcon[icon];
    tLevelLogic* level = tLevelLogic::fCurrent();
    if (level != nullptr && unit.fOwnerEntity() != nullptr)
    {
        level->fOnWaveUnitSpawned(*unit.fOwnerEntity(), unit.fUnitType(), tFilePathPtr(icon.c_str()),
                                  tWaveUnitEntry::fUnitTypeIconPath(unit.fUnitType()));
        level->fAddUnitsSpawned(1);
    }
}

void tWaveSpawn::fUncountAlive(tUnitLogic& unit)
{
    // A unit of a wave kept out of the count was never counted: the count stays at 0 or above.
    if (mAlive > 0)
    {
        --mAlive;
        // The versus round counts the wave units that died (not those that reached a goal).
        tLevelLogic* level = tLevelLogic::fCurrent();
        if (level != nullptr && unit.fHitPoints() <= 0.0f)
        {
            level->fAddUnitsKilled(1);
        }
    }
    const std::string key = fIconKey(unit.fUnitId(), unit.fCountry());
    auto icon = mAliveByIcon.find(key);
    // The level's display counted only the units this spawn counted.
    if (icon != mAliveByIcon.end() && icon->second > 0)
    {
        --icon->second;
        if (tLevelLogic* level = tLevelLogic::fCurrent())
        {
            level->fOnWaveUnitRemoved(tFilePathPtr(key.c_str()));
        }
    }
}

tPlayerActionNode* tWaveSpawn::fActionNode() const
{
    tEntity* generator = fGenerator();
    const tLevelGenerator* logic = generator != nullptr ? tLevelGenerator::fFromEntity(generator) : nullptr;
    return logic != nullptr ? logic->fActionNode() : nullptr;
}

void tWaveSpawn::fHandOverToTree(tUnitLogic& unit, tEntity& entity)
{
    // Held, the unit stays tracked: a copy makes a held unit again as its owner does.
    tPlayerActionNode* node = fActionNode();
    if (node != nullptr && unit.fSpawnedUnitSync() != nullptr)
    {
        node->fUntrackUnit(entity);
    }
}

void tWaveSpawn::fUncountSpawned(const tEntity& unit, bool launched)
{
    if (mSpawned == 0 || fGenerator() == nullptr)
    {
        return;
    }
    // A held unit is made again where this machine decides (no node, or the node's own
    // machine); otherwise a unit is made again only when the node kept it in step.
    tPlayerActionNode* node = fActionNode();
    if (!launched && (node == nullptr || node->fIsLocal()))
    {
        --mSpawned;
        if (node != nullptr)
        {
            node->fUntrackUnit(unit);
        }
        return;
    }
    if (node != nullptr && node->fTracksUnit(unit))
    {
        --mSpawned;
        node->fUntrackUnit(unit);
    }
}

u32 tWaveSpawn::fAliveCountOfIcon(const tWaveUnitEntry& entry) const
{
    const auto found = mAliveByIcon.find(fKey(entry.mWaveIconPath));
    return found != mAliveByIcon.end() ? found->second : 0u;
}

const tWaveSpawn::tWaveSpawnUnitGroup* tWaveSpawn::fGroup(const tStringPtr& unitId) const
{
    const auto found = mGroups.find(fKey(unitId));
    return found != mGroups.end() ? &found->second : nullptr;
}

void tWaveSpawn::fOnUnitRemoved(tUnitLogic& unit, tPlayer* killer)
{
    auto found = mGroups.find(fKey(unit.fUnitId()));
    tEntity* entity = unit.fOwnerEntity();
    if (mShutDown || found == mGroups.end() || entity == nullptr)
    {
        return;
    }
    tWaveSpawnUnitGroup& group = found->second;
    if (!mLaunched)
    {
        for (std::size_t i = 0; i < group.mHeld.size(); ++i)
        {
            if (group.mHeld[i].mEntity.fGetRawPtr() == entity)
            {
                fUncountSpawned(*entity, false);
                group.mFreeSlots.push_back(group.mHeld[i].mSlot);
                fEraseUnordered(group.mHeld, i);
                break;
            }
        }
        return;
    }
    // A unit the sweep already dropped is not counted out twice.
    const auto alive = std::find_if(group.mAliveUnits.begin(), group.mAliveUnits.end(),
                                    [entity](const tRefCounterPtr<tEntity>& unit) { return unit.fGetRawPtr() == entity; });
    if (alive == group.mAliveUnits.end())
    {
        return;
    }
    // Online, a copy counts its unit out only once the generator's owner reported it gone (a
    // unit without a tree of its own is counted at once).
    const tGeneratorLogic* owner = tGeneratorLogic::fFromEntity(fGenerator());
    tNetGeneratorSync* sync =
        owner != nullptr && unit.fSpawnedUnitSync() != nullptr ? tNetGeneratorSync::fOf(*owner) : nullptr;
    if (!tNetGeneratorSync::fCountUnitGone(sync, unit, false))
    {
        if (!fIsAwaitingReport(*entity))
        {
            mAwaitingReport.push_back({tRefCounterPtr<tEntity>(entity), tPlayerWeakPtr(killer)});
        }
        return;
    }
    // A launched unit that leaves is not made again.
    tRefCounterPtr<tEntity> keep(entity);
    fLogPrint(tWaveDesc::cLogGroup, "Wave unit %s %s\n", unit.fUnitId().fCStr(),
              unit.fReachedGoal()            ? "reached the goal box"
              : unit.fHitPoints() <= 0.0f ? "destroyed"
                                          : "removed");
    fEraseUnordered(group.mAliveUnits, static_cast<std::size_t>(alive - group.mAliveUnits.begin()));
    fUncountSpawned(*entity, true);
    fUncountAlive(unit);
    fFireUnitCount();
    // Kills are counted by the killer's seat, which every machine knows alike (the other
    // machine's player too), so that each machine pays the same bonuses to the same seats.
    const s32 generatorTeam = fGeneratorTeam();
    const bool counted = killer != nullptr && killer->fTeam() != generatorTeam;
    u32 kills = 0;
    if (counted)
    {
        auto seat = std::find_if(mKillsBySeat.begin(), mKillsBySeat.end(),
                                 [killer](const tSeatKills& entry) { return entry.mSeat.fGet() == killer; });
        if (seat == mKillsBySeat.end())
        {
            seat = mKillsBySeat.insert(mKillsBySeat.end(), tSeatKills{tPlayerWeakPtr(killer), 0u});
        }
        kills = ++seat->mKills;
    }
    if (fWipedOut())
    {
        fSetFinished();
        tWaveServices& host = tWaveServices::fGet();
        if (counted && kills == mSpawned)
        {
            host.fAwardWaveBonus(*killer, *entity, mDestroyValue);
        }
        for (tPlayer* const seat : host.fSeats())
        {
            if (seat != nullptr && seat != killer && seat->fTeam() != generatorTeam)
            {
                host.fResetWaveChain(*seat);
            }
        }
        if (tLevelLogic* level = tLevelLogic::fCurrent())
        {
            level->fOnWaveKilled();
        }
    }
}

bool tWaveSpawn::fIsAwaitingReport(const tEntity& entity) const
{
    return std::any_of(mAwaitingReport.begin(), mAwaitingReport.end(),
                       [&entity](const tAwaitedUnit& awaited) { return awaited.mEntity.fGetRawPtr() == &entity; });
}

void tWaveSpawn::fCountOutReported()
{
    // Those still unreported come back to the list.
    std::vector<tAwaitedUnit> awaited;
    awaited.swap(mAwaitingReport);
    for (const tAwaitedUnit& unit : awaited)
    {
        if (tUnitLogic* logic = tUnitLogic::fFromEntity(unit.mEntity.fGetRawPtr()))
        {
            fOnUnitRemoved(*logic, unit.mKiller.fGet());
        }
    }
}

void tWaveSpawn::fSweep()
{
    fCountOutReported();
    for (auto& [key, group] : mGroups)
    {
        for (std::size_t i = group.mHeld.size(); i-- > 0;)
        {
            if (fGone(*group.mHeld[i].mEntity))
            {
                const tRefCounterPtr<tEntity> gone = group.mHeld[i].mEntity;
                group.mFreeSlots.push_back(group.mHeld[i].mSlot);
                fEraseUnordered(group.mHeld, i);
                if (tUnitLogic::fFromEntity(gone.fGetRawPtr()) != nullptr)
                {
                    fUncountSpawned(*gone, false);
                }
                else if (mSpawned > 0)
                {
                    --mSpawned;
                }
            }
        }
        for (std::size_t i = group.mAliveUnits.size(); i-- > 0;)
        {
            tEntity& entity = *group.mAliveUnits[i];
            if (!fGone(entity) || fIsAwaitingReport(entity))
            {
                continue;
            }
            if (tUnitLogic* unit = tUnitLogic::fFromEntity(&entity))
            {
                fUncountSpawned(entity, true);
                fUncountAlive(*unit);
                fFireUnitCount();
            }
            if (fWipedOut())
            {
                fSetFinished();
            }
            fEraseUnordered(group.mAliveUnits, i);
        }
    }
}

void tWaveSpawn::fKillAll()
{
    fEndAll(true);
}

void tWaveSpawn::fWatchByLevel(s32 primaryTeam, bool roundBased)
{
    if (mWave->fTeam() == primaryTeam && !roundBased)
    {
        return;
    }
    // The level is looked up when the notice comes: it may have gone since.
    fSubscribeLaunch(
        [](tWaveSpawn& spawn)
        {
            tLevelLogic* level = tLevelLogic::fCurrent();
            const tWaveList* list = spawn.mWave->fList();
            if (level == nullptr)
            {
                return;
            }
            tLevelLogic::tWaveLaunch launch;
            if (list != nullptr)
            {
                launch.mListLoops = list->fIsLooping();
                launch.mCountedWaves = static_cast<u32>(list->fWaveCountWithoutContinuations());
                launch.mCountedBefore = static_cast<u32>(list->fWaveIndexWithoutContinuations());
            }
            level->fOnWaveLaunched(launch);
        });
    fSubscribeUnitCount(
        [](tWaveSpawn&)
        {
            if (tLevelLogic* level = tLevelLogic::fCurrent())
            {
                level->fOnWaveKilled();
            }
        });
}

void tWaveSpawn::fLetGoOfUnspawnedUnits()
{
    mAwaitingReport.clear();
    for (auto& [key, group] : mGroups)
    {
        for (std::size_t i = group.mHeld.size(); i-- > 0;)
        {
            if (group.mHeld[i].mEntity->fSceneGraph() == nullptr)
            {
                fEraseUnordered(group.mHeld, i);
            }
        }
        for (std::size_t i = group.mAliveUnits.size(); i-- > 0;)
        {
            if (group.mAliveUnits[i]->fSceneGraph() == nullptr)
            {
                fEraseUnordered(group.mAliveUnits, i);
            }
        }
    }
}

void tWaveSpawn::fRemoveAll()
{
    fEndAll(false);
}

void tWaveSpawn::fEndAll(bool kill)
{
    mSpawned = mTotal;
    mShutDown = mLaunched = true;
    fSetFinished();
    mAwaitingReport.clear();
    for (auto& [key, group] : mGroups)
    {
        std::vector<tRefCounterPtr<tEntity>> units = std::move(group.mAliveUnits);
        for (tHeldUnit& held : group.mHeld)
        {
            units.push_back(held.mEntity);
        }
        group.mHeld.clear();
        group.mAliveUnits.clear();
        for (const tRefCounterPtr<tEntity>& entity : units)
        {
            if (tUnitLogic* unit = tUnitLogic::fFromEntity(entity.fGetRawPtr()))
            {
                if (kill)
                {
                    unit->fDestroy();
                }
                else
                {
                    unit->fStartFadeOut(1.0f);
                }
            }
        }
    }
}
} // namespace Gav
