/*
 * Turns waves into wave spawns held in mWaveSpawns and ticks them in list order from fMoveST; the
 * doors, the readying signal and the clear state all derive from that list, mReadying and the hit
 * points. Waves enter through fStartWave and fLaunchWave, and in versus play fFeedAutoLaunch can
 * hand one to the generator's own wave manager. That manager exists only between fOnSpawn and
 * fOnDelete, so the methods that use it test it for null. fSetupByTable, bound for the script,
 * fills in the unit types and the launch switch on which selection and automatic launching depend.
 */
#include "game/wave/tGeneratorLogic.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/files/tSceneGraphFile.hpp"
#include "engine/scene/files/tSceneRefEntity.hpp"
#include "engine/scene/shapes/tShapeEntity.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/data/tUnitTables.hpp"
#include "game/weapon/desc/tTableRowReader.hpp"
#include "game/level/tWaveListServices.hpp"
#include "game/wave/tWaveServices.hpp"
#include "game/unit/tUnitServices.hpp"

#include <algorithm>
#include <ostream>
#include <string>

namespace Gav
{
using namespace Ekr;

namespace
{
// Global switch for self-launching. fIsAutoLaunchEnabled combines it with the generator's own
// flag, so 0 turns automatic launching off even where the table row asks for it.
tDevVarS32 gEnableAutoLaunch("Gameplay_Waves_EnableAutoLaunch", 1);

const tStringPtr& fSpawnPointName()
{
    static const tStringPtr cName("spawnPoint");
    return cName;
}
const tStringPtr& fVerreyPointName()
{
    static const tStringPtr cName("verreyPoint");
    return cName;
}
const tStringPtr& fLaunchIndicatorName()
{
    static const tStringPtr cName("launchIndicatorOffset");
    return cName;
}
const tStringPtr& fSpawnProximityName()
{
    static const tStringPtr cName("spawnProximity");
    return cName;
}

// fPathName uses this id both to query the entity's value and to turn that value into text; the
// two uses must name the same enum.
constexpr s32 cEnumPathNames = 61;
// Exclusive upper bound for parsed types. fFeedAutoLaunch tests against the same bound, written
// there as a literal, before it shifts by the type, so the two must change together.
constexpr s32 cUnitTypeCount = 15;

// Script members.
s32 fScriptOpenDoors(tGeneratorLogic& generator)
{
    return generator.fDoorsOpen() ? 1 : 0;
}
s32 fScriptReadying(tGeneratorLogic& generator)
{
    return generator.fReadying() ? 1 : 0;
}
tStringPtr fScriptDebugTypeName(tGeneratorLogic& generator)
{
    const tStringPtr& name = generator.fTableDrivenDebugTypeName();
    return name.fEmpty() ? tStringPtr("") : name;
}
// Null when the row named none.
tFilePathPtr fScriptAnimPackPath(tGeneratorLogic& generator)
{
    const tFilePathPtr& path = generator.fTableDrivenAnimPackPath();
    return path.fEmpty() ? tFilePathPtr() : path;
}
s32 fScriptIsOneShot(tGeneratorLogic& generator)
{
    return generator.fIsOneShot() ? 1 : 0;
}
} // namespace

const tLogicClassToken tGeneratorLogic::cClassToken{"tGeneratorLogic"};

tGeneratorLogic::tGeneratorLogic() = default;

tGeneratorLogic::~tGeneratorLogic() = default;

bool tGeneratorLogic::fRoundBased()
{
    // Without a current level this answers false, so callers then take the path for play that is
    // not round-based.
    const tLevelLogic* level = tLevelLogic::fCurrent();
    return level != nullptr && level->fGameMode().fHas(tGameMode::cRoundBased);
}

// Life -------------------------------------------------------------------------------------------

void tGeneratorLogic::fOnSpawn()
{
    tAnimatedBreakableLogic::fOnSpawn();
    fFindPoints();
    fSetupProximity();
    fAddHealthBar();
    mWaveManager = new tGeneratorWaveManager(*this);
}

void tGeneratorLogic::fFindPoints()
{
    tEntity* owner = fOwnerEntity();
    // Leaves before the resets below, so without an entity the points found earlier stay as they
    // are.
    if (owner == nullptr)
    {
        return;
    }
    // A later child of the same name wins.
    mSpawnPoint.fReset(nullptr);
    mVerreyPoint.fReset(nullptr);
    for (u32 i = 0; i < owner->fChildCount(); ++i)
    {
        tEntity* child = owner->fChild(i);
        const tStringPtr& name = child->fGetNameStr();
        if (name == fSpawnPointName())
        {
            mSpawnPoint.fReset(child);
        }
        else if (name == fVerreyPointName())
        {
            mVerreyPoint.fReset(child);
        }
        else if (name == fLaunchIndicatorName())
        {
            // Relative to the generator, since only its direct children are walked. Unlike the two
            // points it is not reset first: without such a child the previous or default offset
            // stays.
            mLaunchIndicatorOffset = child->fParentRelativeXForm().fTranslation();
        }
    }
    if (mSpawnPoint.fGetEntity() == nullptr)
    {
        mSpawnPoint.fReset(owner);
    }
    if (mVerreyPoint.fGetEntity() == nullptr)
    {
        mVerreyPoint.fReset(owner);
    }
}

void tGeneratorLogic::fSetupProximity()
{
    // Only vehicles block the doors: units of UNIT_TYPE VEHICLE, found through any of their
    // pieces, counted once by the entity that carries their logic.
    mProximity.fClearShapes();
    mProximity.fFilter().fAddProperty(tLevelLogic::cEnumUnitType, UNIT_TYPE_VEHICLE);
    mProximity.fSetRefreshFrequency(cPulseSeconds);
    mProximity.mFilterByLogicEnts = true;
    mProximity.mQueryInheritedProperties = true;
    if (tEntity* owner = fOwnerEntity())
    {
        for (u32 i = 0; i < owner->fChildCount(); ++i)
        {
            tEntity* child = owner->fChild(i);
            // Both the name and the type must match: a child of this name that is not a shape adds
            // no box. Several matching shapes add one box apiece.
            if (child->fGetNameStr() == fSpawnProximityName() && fLogicCast<tShapeEntity>(child) != nullptr)
            {
                // The box is in the shape's own space and the transform is relative to the parent,
                // so the area is stored in the generator's space. fCoRenderMT passes the owner
                // entity along with each update.
                mProximity.fAddObb(
                    Math::tObbf(child->fCombinedObjectSpaceBox(), child->fParentRelativeXForm()));
            }
        }
    }
    mProximity.fPrune();
}

void tGeneratorLogic::fOnDelete()
{
    mProximity.fClearShapes();
    mProximity.fClear();
    // The units stay in the world; they let go of their spawns as they leave.
    for (const tWaveSpawnPtr& spawn : mWaveSpawns)
    {
        spawn->fLetGoOfUnspawnedUnits();
    }
    mWaveSpawns.clear();
    mWaveManager.fRelease();
    // The node may hold the generator's entity: neither keeps the other alive past this.
    mActionNode.fRelease();
    // The owner entity is the key for unregistering, so this comes before the base class's own
    // clean-up, which runs last.
    if (tLevelLogic* level = tLevelLogic::fCurrent())
    {
        level->fUnregisterGenerator(fOwnerEntity());
    }
    tAnimatedBreakableLogic::fOnDelete();
}

void tGeneratorLogic::fOnPause(u32 pauseMask)
{
    fRunListInsertOrRemove(cRunListCoRenderMT, pauseMask != 0);
    tAnimatedBreakableLogic::fOnPause(pauseMask);
}

void tGeneratorLogic::fCoRenderMT(f32 frameTime)
{
    mProximity.fUpdate(frameTime, fOwnerEntity(), nullptr);
}

void tGeneratorLogic::fMoveST(f32 frameTime)
{
    tAnimatedBreakableLogic::fMoveST(frameTime);
    // The cursor offers an idle generator that serves unit types outside round-based play.
    fSetSelectable(!fRoundBased() && (!mWaveManager || mWaveManager->fIsIdle()) && !mUnitTypes.empty());
    // Feeding comes before the manager's update, so a wave handed over here is already part of
    // that update in the same frame.
    fFeedAutoLaunch();
    if (mWaveManager)
    {
        mWaveManager->fUpdate(frameTime);
    }

    // With 0.1 s left, a frame of 1.3 s takes the timer to -1.2; one sweep runs and the timer goes
    // back to 0.5, dropping the excess.
    mPulseTimer -= frameTime;
    if (mPulseTimer <= 0.0f)
    {
        // The sweep does not catch up after a long frame.
        mPulseTimer = cPulseSeconds;
        for (const tWaveSpawnPtr& spawn : mWaveSpawns)
        {
            spawn->fSweep();
        }
    }
    // The script starts and pauses production on the doors (its "OnTick"), so it runs here,
    // between the doors following this frame's waves and the spawns' tick: a wave launched
    // earlier in the frame, by the level's lists in its act step or by the generator's own
    // manager above, puts its first unit out in this frame, not a frame late.
    fUpdateDoors();
    if (const tScriptFunction& tick = fOnTickFunction(); !tick.fIsNull())
    {
        // The script gets the scaled frame time, whereas the manager, the pulse timer and the
        // spawns work with the unscaled one.
        tick.fCall(fScaledFrameTime(frameTime));
    }
    // Read after the script's tick, so a move it makes already counts for the units put out below.
    // If the point's entity is gone, the identity transform stands in.
    const tEntity* point = fSpawnPoint();
    const Math::tMat3f spawnTransform = point != nullptr ? point->fGetMatrix() : Math::tMat3f::cIdentity;
    const tLevelLogic* level = tLevelLogic::fCurrent();
    // Reset every tick, even while the level has not started, so the value describes one tick only
    // and has to be read before the next.
    mClearLateness = -1.0f;
    if (level != nullptr && level->fLevelStarted())
    {
        // Strictly one after the other: a spawn that has not put out its count stops the walk;
        // done spawns drop out and the next is handled in the same pass.
        const bool clearBefore = fIsClear();
        // Negative means that no spawn has completed in this pass yet.
        f32 lastLateness = -1.0f;
        for (std::size_t i = 0; i < mWaveSpawns.size();)
        {
            const tWaveSpawnPtr spawn = mWaveSpawns[i];
            const u32 spawnedBefore = spawn->fSpawnedCount();
            spawn->fTick(frameTime, spawnTransform);
            // Catches the tick in which the count is reached. A spawn that was already complete
            // and is kept only because it is not done must not report its lateness again.
            if (spawnedBefore < spawn->fTotal() && spawn->fSpawnedCount() >= spawn->fTotal())
            {
                // The latest due of the units that completed their spawns in this tick.
                const f32 lateness = spawn->fLastUnitLateness();
                // Lateness counts back from the end of the step, so the unit due last has the
                // smallest value: completions at 0.03 and 0.01 keep 0.01.
                lastLateness = lastLateness < 0.0f ? lateness : std::min(lastLateness, lateness);
            }
            // Suppose the spawns stand, once ticked, at done, 5/5 but not done, and 2/4, with a
            // fourth waiting. The first is erased and the index stays, since the next one slides
            // into its place; the second is kept and passed; the third stops the walk, so the
            // fourth is not ticked at all.
            if (spawn->fIsDone())
            {
                mWaveSpawns.erase(mWaveSpawns.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            if (spawn->fSpawnedCount() < spawn->fTotal())
            {
                break;
            }
            ++i;
        }
        // Only the change from not clear to clear is recorded. If one spawn completed but another
        // still has units to put out, fIsClear is false and the value stays at -1.
        if (!clearBefore && lastLateness >= 0.0f && fIsClear())
        {
            mClearLateness = lastLateness;
        }
    }
    mProximity.fPrune();
    // The second call shuts the doors in the same frame in which the last unit came out, instead
    // of one frame later.
    fUpdateDoors();
}

void tGeneratorLogic::fUpdateDoors()
{
    const bool signal = mReadying;
    // Readying outranks waiting units: a spawn at 0/5 leaves the doors shut while mReadying is
    // set, opens them once it is cleared, and lets them close at 5/5.
    const bool doors = !mReadying && !fIsClear();
    tEntity* owner = fOwnerEntity();
    if (doors != mDoorsOpen)
    {
        // The state is stored even without an entity, so that change is not announced later when
        // one is there. Events go out on changes only, not every frame.
        mDoorsOpen = doors;
        if (owner != nullptr)
        {
            owner->fHandleLogicEvent(tLogicEvent(doors ? cEventDoorsOpened : cEventDoorsClosed));
        }
    }
    // Only the rise of the flag posts an event. Its fall is just remembered, so that the next
    // readying is signalled again.
    if (signal != mReadyingSignalled)
    {
        mReadyingSignalled = signal;
        if (mReadying && owner != nullptr)
        {
            owner->fHandleLogicEvent(tLogicEvent(cEventReadying));
        }
    }
}

// Waves ------------------------------------------------------------------------------------------

tWaveSpawn* tGeneratorLogic::fStartWave(tWaveDesc& wave, u32 count)
{
    // Cleared before the checks below, so even a refused start ends the readying. A caller that
    // wants the readying state has to set it after starting the wave.
    mReadying = false;
    if (fIsDown() || wave.mUnits.empty())
    {
        return nullptr;
    }
    tWaveSpawn* spawn = new tWaveSpawn(wave, count, fOwnerEntity());
    // The list holds the spawn from here on. The returned pointer is only borrowed, and fMoveST
    // drops a spawn from the list once it is done.
    mWaveSpawns.emplace_back(spawn);
    if (const tLevelLogic* level = tLevelLogic::fCurrent())
    {
        tUnitServices& host = tUnitServices::fGet();
        spawn->fWatchByLevel(host.fMainPlayerTeam(), level->fGameMode().fHas(tGameMode::cRoundBased));
    }
    // The wave of a list this machine sends for its player counts among that player's active
    // offensive waves until it is finished.
    const tWaveList* list = wave.fList();
    const tPlayerActionNode* node = list != nullptr ? list->fActionNode() : nullptr;
    if (node != nullptr && node->fIsLocal() && node->fOwner() >= 0)
    {
        tWaveListServices::fGet().fAddActiveOffensiveWave(node->fOwner(), *spawn);
    }
    return spawn;
}

void tGeneratorLogic::fLaunchWave(tWaveDesc& wave, u32 count)
{
    mReadying = false;
    if (mWaveManager)
    {
        mWaveManager->fHideCapText();
    }
    tWaveSpawn* spawn = nullptr;
    // The last spawn of the wave not yet launched: the one started while readying.
    for (auto it = mWaveSpawns.rbegin(); it != mWaveSpawns.rend(); ++it)
    {
        if ((*it)->fIsOfWave(&wave) && !(*it)->fLaunched())
        {
            spawn = it->fGetRawPtr();
            break;
        }
    }
    if (spawn == nullptr)
    {
        // Reached when nothing was started ahead of the launch. The count matters only here: a
        // spawn found above keeps the count it was started with.
        spawn = fStartWave(wave, count);
    }
    // fStartWave refuses when the generator is down or the wave has no units; then there is no
    // launch and no flare.
    if (spawn == nullptr)
    {
        return;
    }
    spawn->fLaunch();
    tEntity* owner = fOwnerEntity();
    const tEntity* flare = fVerreyPoint();
    // The hit points are tested again because a spawn started earlier is found and launched even
    // when the generator has gone down since; only the flare is withheld.
    if (!fIsDown() && owner != nullptr && !owner->fHasAnyGameTag(cTagNoFlare) && flare != nullptr)
    {
        tWaveServices::fGet().fFireFlare(*this, flare->fGetPosition());
    }
}

s32 tGeneratorLogic::fOwnerPlayer() const
{
    const tEntity* owner = fOwnerEntity();
    if (owner == nullptr)
    {
        return -1;
    }
    const s32 players = static_cast<s32>(tWaveList::fPlayerCount());
    const s32 id = owner->fQueryEnumValue(tLevelLogic::cEnumPlayerId, -1);
    if (id >= 0 && id < 8)
    {
        return id < players ? id : -1;
    }
    // Only an id that is negative or above 7 leads here. Teams other than 0 and 1 have no player
    // and give -1.
    const s32 team = owner->fQueryEnumValue(tLevelLogic::cEnumTeam, -1);
    if (team != 0 && team != 1)
    {
        return -1;
    }
    return 2 * team < players ? 2 * team : 2 * team + 1 < players ? 2 * team + 1 : -1;
}

void tGeneratorLogic::fFeedAutoLaunch()
{
    tLevelLogic* level = tLevelLogic::fCurrent();
    if (!fIsAutoLaunchEnabled() || level == nullptr || !level->fGameMode().fIsVersus() || !mWaveManager)
    {
        return;
    }
    // Online play waits until every slot of the lobby is set.
    if (level->fGameMode().fIsNetworked() && !tWaveManager::fLobbySlotsSet())
    {
        return;
    }
    const s32 owner = fOwnerPlayer();
    if (owner < 0)
    {
        return;
    }
    const bool roundBased = fRoundBased();
    const tVersusRoundState& round = level->fPresentation().mRound;
    // Round-based play allows launches in a single phase of the round, and only for the side that
    // is attacking.
    if (roundBased && (round.mPhase != 6 || round.mAttackingSide != fTeam()))
    {
        return;
    }
    // One wave at a time: nothing more is offered to the manager until it is idle again.
    if (!mWaveManager->fIsIdle())
    {
        return;
    }
    // Outside round-based play the offer is rebuilt from the player's current entries on each idle
    // frame. In round-based play the list is used as it stands.
    if (!roundBased)
    {
        mOfferedWaves.clear();
        const std::vector<tOwnerWaveEntry> entries = tWaveServices::fGet().fPlayerWaveEntries(owner);
        for (const u32 type : mUnitTypes)
        {
            for (const tOwnerWaveEntry& entry : entries)
            {
                tWaveDesc* first = entry.mList ? entry.mList->fWave(0) : nullptr;
                // The bound comes before the shift because fSetUnitTypes accepts any number, and
                // shifting by 32 or more is undefined. An entry serving two types is offered
                // twice: for types 2 and 5, entry A with mask 36 and entry B with mask 32 give A,
                // A, B.
                if (entry.mLaunchable && type < 15 && (entry.mUnitTypeMask & (1u << type)) != 0 && first != nullptr)
                {
                    mOfferedWaves.emplace_back(first);
                }
            }
        }
        if (!mOfferedWaves.empty())
        {
            // Wraps the cursor after the last wave, or when the list has shrunk: with three waves,
            // cursor 3 becomes 0 and cursor 4 becomes 1. An empty list leaves it alone, which also
            // avoids a modulo by zero.
            mOfferCursor %= static_cast<u32>(mOfferedWaves.size());
        }
    }
    // The bound covers an empty list and, in round-based play, where the cursor does not wrap, the
    // end of the list; there nothing more launches until the cursor is reset or the list grows.
    if (mOfferCursor < mOfferedWaves.size() &&
        mWaveManager->fLaunchWave(*mOfferedWaves[mOfferCursor], tWaveServices::fGet().fPlayer(owner), owner))
    {
        // Moves on only when the manager took the wave, so a refused one is tried again on a later
        // idle frame.
        ++mOfferCursor;
    }
}

void tGeneratorLogic::fOnActionNodeReleased()
{
    fResetWaves();
    fClearOfferedWaves();
    fStopGenerating();
    if (mWaveManager)
    {
        mWaveManager->fWaveList().fClear();
        mWaveManager->fReleaseAllLists();
    }
    mActionNode.fRelease();
}

void tGeneratorLogic::fShowCapText()
{
    if (mWaveManager)
    {
        mWaveManager->fShowCapText();
    }
}

bool tGeneratorLogic::fIsClear() const
{
    // A downed generator counts as clear whatever its spawns still hold, which is what shuts its
    // doors in fUpdateDoors.
    if (fIsDown())
    {
        return true;
    }
    // With no spawns this is true. Only the number put out matters: a spawn at 5/5 is clear even
    // while its units live on and it remains in the list.
    return std::all_of(mWaveSpawns.begin(), mWaveSpawns.end(),
                       [](const tWaveSpawnPtr& spawn) { return spawn->fSpawnedCount() >= spawn->fTotal(); });
}

void tGeneratorLogic::fStartGenerating()
{
    // Reaches only the spawns present now; one started later is not touched by this call.
    for (const tWaveSpawnPtr& spawn : mWaveSpawns)
    {
        spawn->fSetGenerating(true);
    }
}

void tGeneratorLogic::fPauseGenerating()
{
    // The spawns keep their place and their counts, so fStartGenerating can resume them, unlike
    // fStopGenerating, which discards them.
    for (const tWaveSpawnPtr& spawn : mWaveSpawns)
    {
        spawn->fSetGenerating(false);
    }
}

void tGeneratorLogic::fStopGenerating()
{
    mReadying = false;
    // Units not yet put out are given up with their spawns. The doors and their event follow at
    // the next fUpdateDoors.
    mWaveSpawns.clear();
}

void tGeneratorLogic::fKillAllWaveUnits()
{
    // A copy: killing a unit may reach back into the generator.
    const std::vector<tWaveSpawnPtr> spawns = mWaveSpawns;
    for (const tWaveSpawnPtr& spawn : spawns)
    {
        spawn->fKillAll();
    }
}

void tGeneratorLogic::fRemoveAllWaveUnits()
{
    // Copied for the same reason as in fKillAllWaveUnits. The list itself is not emptied here.
    const std::vector<tWaveSpawnPtr> spawns = mWaveSpawns;
    for (const tWaveSpawnPtr& spawn : spawns)
    {
        spawn->fRemoveAll();
    }
}

void tGeneratorLogic::fReleaseTrenched()
{
    const std::vector<tWaveSpawnPtr> spawns = mWaveSpawns;
    for (const tWaveSpawnPtr& spawn : spawns)
    {
        // Launches the spawns directly, so no flare goes up and mReadying stays as it was, unlike
        // fLaunchWave.
        spawn->fLaunch();
    }
}

s32 tGeneratorLogic::fLaunchedUnitCount() const
{
    s32 count = 0;
    for (const tWaveSpawnPtr& spawn : mWaveSpawns)
    {
        // Units of a spawn that is still waiting for its launch are left out, even when they are
        // already alive.
        count += spawn->fLaunched() ? static_cast<s32>(spawn->fAliveCount()) : 0;
    }
    return count;
}

s32 tGeneratorLogic::fLaunchedUnitCountOfWave(const tWaveDesc& wave) const
{
    s32 count = 0;
    for (const tWaveSpawnPtr& spawn : mWaveSpawns)
    {
        count += spawn->fLaunched() && spawn->fIsOfWave(&wave) ? static_cast<s32>(spawn->fAliveCount()) : 0;
    }
    return count;
}

s32 tGeneratorLogic::fLaunchedUnitCountOfEntry(const tWaveDesc& wave, u32 entry) const
{
    // Guards the index into mUnits below; an entry past the end simply counts no units.
    if (entry >= wave.mUnits.size())
    {
        return 0;
    }
    s32 count = 0;
    for (const tWaveSpawnPtr& spawn : mWaveSpawns)
    {
        if (spawn->fLaunched() && spawn->fIsOfWave(&wave))
        {
            count += static_cast<s32>(spawn->fAliveCountOfIcon(wave.mUnits[entry]));
        }
    }
    return count;
}

bool tGeneratorLogic::fServesWave(const tWaveDesc& wave, bool byUnitTypes) const
{
    if (!byUnitTypes)
    {
        return wave.mTrenchName == fPathName();
    }
    const tUnitTables* tables = tWaveDesc::fUnitTables();
    for (const tWaveUnitEntry& entry : wave.mUnits)
    {
        // Without the tables every unit gets -1 and the wave is refused. A wave with no units
        // skips the loop and is served.
        const s32 type = tables != nullptr ? tables->fUnitType(entry.mUnitId, entry.mCountry) : -1;
        // The sign is tested first because -1 cast to u32 would become a huge type number.
        if (type < 0 || std::find(mUnitTypes.begin(), mUnitTypes.end(), static_cast<u32>(type)) == mUnitTypes.end())
        {
            return false;
        }
    }
    return true;
}

tStringPtr tGeneratorLogic::fPathName() const
{
    const tEntity* owner = fOwnerEntity();
    if (owner == nullptr)
    {
        return tStringPtr();
    }
    const s32 value = owner->fQueryEnumValue(cEnumPathNames, -1);
    if (value >= 0)
    {
        const tStringPtr& name = GameFlags::fEnumToValueStringById(cEnumPathNames, static_cast<u32>(value));
        // A value whose text is empty is treated like no value at all and falls through to the
        // entity's name.
        if (!name.fEmpty())
        {
            return name;
        }
    }
    return owner->fGetNameStr();
}

// The table row -----------------------------------------------------------------------------------

tStringPtr tGeneratorLogic::fTableRowName(const tFilePathPtr& scenePath)
{
    if (scenePath.fEmpty())
    {
        return tStringPtr();
    }
    // The row is keyed by the source path of the scene, written with backslashes; it is only
    // compared with the table's row names.
    std::string text = fSceneSourcePath(scenePath.fView());
    std::replace(text.begin(), text.end(), '/', '\\');
    return tStringPtr(text.c_str());
}

std::vector<u32> tGeneratorLogic::fParseUnitTypes(const char* cell)
{
    std::vector<u32> types;
    const std::string text = cell != nullptr ? cell : "";
    std::size_t begin = 0;
    // The comparison includes the end so that the last piece is read too. "A, ,B" has size 5: A is
    // read, the blank piece is dropped, B ends at 5, and begin becomes 6, which ends the loop. A
    // null cell gives one empty piece and no types.
    while (begin <= text.size())
    {
        std::size_t end = text.find(',', begin);
        if (end == std::string::npos)
        {
            end = text.size();
        }
        const std::string piece = text.substr(begin, end - begin);
        const std::size_t first = piece.find_first_not_of(" \t");
        if (first != std::string::npos)
        {
            // The search from the back cannot fail, because a character that is not blank was
            // already found from the front. Blanks inside the word are kept.
            const std::string word = piece.substr(first, piece.find_last_not_of(" \t") - first + 1);
            const s32 type = UNIT_TYPEValueStringToEnum(tStringPtr(word.c_str()));
            if (type >= 0 && type < cUnitTypeCount)
            {
                // Repeated names are kept, in cell order. The order matters, since fFeedAutoLaunch
                // offers waves type by type, and a repeated type repeats its offers.
                types.push_back(static_cast<u32>(type));
            }
        }
        begin = end + 1;
    }
    return types;
}

void tGeneratorLogic::fSetupByTable()
{
    const tSceneRefEntity* scene = fLogicCast<tSceneRefEntity>(fOwnerEntity());
    const lip::tDataTable* table = tWaveServices::fGet().fGeneratorTable();
    // Without a scene, a table or a matching row, the method returns before changing anything, so
    // values set by other means survive.
    if (scene == nullptr || table == nullptr)
    {
        return;
    }
    const tStringPtr rowName = fTableRowName(scene->fResourcePath());
    const s32 row = rowName.fEmpty() ? -1 : table->fRowIndex(rowName);
    if (row < 0)
    {
        return;
    }
    const tTableRowReader cells(*table, row);
    // Cells are read by position, so the order of the table's columns must match these indices.
    // Empty unit id and country cells keep the current values, while the other cells overwrite
    // theirs.
    mDebugTypeName = cells.fString(0);
    if (const tStringPtr unitId = cells.fString(1); !unitId.fEmpty())
    {
        fSetUnitID(unitId);
    }
    if (const tStringPtr country = cells.fString(2); !country.fEmpty())
    {
        fSetCountry(country);
    }
    mAnimPackPath = cells.fPath(3);
    const tStringPtr types = cells.fString(4);
    mUnitTypes = fParseUnitTypes(types.fEmpty() ? "" : types.fCStr());
    // Round-based play switches this on whatever the cell says. The mode is read once, here, so
    // the level must already be current when the script calls for the setup.
    mAutoLaunch = cells.fRead<bool>(5) || fRoundBased();
    mIsOneShot = cells.fRead<bool>(6);
    // Depends on the flag just set. A generator with unit types that launches by itself outside
    // round-based play gets no tag; in round-based play it gets one regardless.
    if (!mUnitTypes.empty() && (!fIsAutoLaunchEnabled() || fRoundBased()))
    {
        if (tEntity* owner = fOwnerEntity())
        {
            owner->fAddGameTags(cTagSelectable);
        }
    }
}

bool tGeneratorLogic::fIsAutoLaunchEnabled() const
{
    // The switch is read on each call, so changing it takes effect at the next feed; the tag given
    // in fSetupByTable is not revisited.
    return mAutoLaunch && gEnableAutoLaunch.fValue() != 0;
}

// Debugging ----------------------------------------------------------------------------------------

void tGeneratorLogic::fDebugText(std::ostream& out)
{
    out << "tGeneratorLogic:\n";
    out << "Doors: " << (mDoorsOpen ? "Open" : "Closed") << "\n";
    out << "Proximity: " << (fIsBlocked() ? "BLOCKED" : "Clear") << "\n";
    out << "Readying: " << (mReadying ? "True" : "False") << "\n";
    out << "Waves: " << mWaveSpawns.size() << "\n";
    for (std::size_t i = 0; i < mWaveSpawns.size(); ++i)
    {
        const tWaveSpawn& spawn = *mWaveSpawns[i];
        const tWaveDesc* wave = spawn.fWaveDesc();
        // Only the wave's last unit entry is named, with "x" standing in when the wave, its
        // entries or the id is missing.
        const char* unit = wave != nullptr && !wave->mUnits.empty() && !wave->mUnits.back().mUnitId.fEmpty()
                               ? wave->mUnits.back().mUnitId.fCStr()
                               : "x";
        out << "W[" << i << "]: DONE: " << (spawn.fIsDone() ? "True " : "False ") << "\n";
        out << "Generating: " << (spawn.fIsGenerating() ? "ON: " : "OFF: ") << unit << " - " << spawn.fSpawnedCount()
            << "/" << spawn.fTotal() << " - " << spawn.fCountdown() << "\n";
    }
    tAnimatedBreakableLogic::fDebugText(out);
}

// Script -------------------------------------------------------------------------------------------

void tGeneratorLogic::fExportScriptInterface(tScriptVm& vm)
{
    // The script class derives from the unit's class, not from the direct C++ base. "OpenDoors"
    // and "Readying" are bound with a getter only, so the script can watch them but steers
    // production through the functions.
    vm.fRootTable().fBind(
        "GeneratorLogic",
        tScriptDerivedClass<tGeneratorLogic, tUnitLogic, tScriptCountedAlloc<tGeneratorLogic>>(vm.fVm())
            .fProp("DropSmokeEkrml", &tGeneratorLogic::fDropSmokeEkrml, &tGeneratorLogic::fSetDropSmokeEkrml)
            .fProp("OpenDoors", &fScriptOpenDoors)
            .fProp("Readying", &fScriptReadying)
            .fFunc("SetupByTable", &tGeneratorLogic::fSetupByTable)
            .fFunc("StartGenerating", &tGeneratorLogic::fStartGenerating)
            .fFunc("StopGenerating", &tGeneratorLogic::fStopGenerating)
            .fFunc("PauseGenerating", &tGeneratorLogic::fPauseGenerating)
            .fFunc("TableDrivenDebugTypeName", &fScriptDebugTypeName)
            .fFunc("TableDrivenAnimPackPath", &fScriptAnimPackPath)
            .fFunc("IsOneShot", &fScriptIsOneShot));
}
} // namespace Gav
