// The registry of the level's objects: what the level script hands the level logic at start-up,
// what units report while they live, and the queries over both.

#include "game/flags/GameFlags.hpp"
#include "game/level/units/tLevelBuildSite.hpp"
#include "game/level/units/tLevelGoalBox.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/net/tNetLevelRoot.hpp"
#include "game/level/units/tLevelUnit.hpp"
#include "game/level/services/tLevelServices.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/files/tEntityDef.hpp"
#include "engine/scene/shapes/tShapeEntity.hpp"
#include "engine/scene/world/EntityScriptExports.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tEntityQueryFilter.hpp"
#include "engine/scene/world/tPathEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tSpatialQueries.hpp"
#include "engine/scene/world/tSpawnContext.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace Gav
{
using namespace Ekr;

namespace
{
// While this is true, fKillUnit hurts units instead of destroying them. That also covers the kills
// fRemoveFromAliveLists orders when a boss leaves, not just the debug commands.
tDevVarBool gKillOnlyDamage("AAACheats_Kill_OnlyDamage", false);

// The debug commands that kill the current player's enemies or friends (a non-null context).
void fKillCommand(void* friendly, tDevVarCallbackArgs& args)
{
    if (tLevelLogic* level = tLevelLogic::fCurrent())
    {
        tLevelServices& host = tLevelServices::fGet();
        // The context pointer is only a flag: null selects the units whose team differs from the
        // primary player's, non-null those on the same team.
        level->fKillTeamUnits(host.fPrimaryPlayerTeam(), friendly != nullptr);
    }
    args.mText = "Kill!";
}
// Only the address is used, as the non-null context of the friendly command; the value is not
// read.
u8 gFriendly = 1;
tDevVarCallback gKillEnemyUnits("AAACheats_Kill_EnemyUnits", "Kill!", {nullptr, &fKillCommand});
tDevVarCallback gKillFriendlyUnits("AAACheats_Kill_FriendlyUnits", "Kill!", {&gFriendly, &fKillCommand});

// Destroys (or, under the damage cheat, hurts) the unit.
void fKillUnit(tLevelUnit& unit)
{
    if (gKillOnlyDamage)
    {
        // Asks for 40% of the current hit points: a unit at 100 is dealt 40. The team passed along
        // is the opposite one, TEAM_1 for a TEAM_0 unit and TEAM_0 for any other.
        unit.fDealDamage(unit.fHitPoints() / 2.5f, unit.fTeam() == TEAM_0 ? TEAM_1 : TEAM_0);
    }
    else
    {
        unit.fDestroy();
    }
}

// The debug command that kills the current player's selected unit.
void fKillSelectedCommand(void*, tDevVarCallbackArgs& args)
{
    tLevelServices& host = tLevelServices::fGet();
    if (tLevelUnit* unit = tLevelUnit::fFromEntity(host.fSelectedUnit()))
    {
        fKillUnit(*unit);
    }
    args.mText = "Kill!";
}
tDevVarCallback gKillSelectedUnit("AAACheats_Kill_ASelectedUnit", "Kill!", {nullptr, &fKillSelectedCommand});

// Fallback for entities without a TEAM value; fRegisterTeamSlotted reads it as "fits every team".
constexpr s32 cNoTeam = -1;
// The NAVMESHWAYPOINTCONTROL answer of a waypoint without a value, and the value path starts
// take.
constexpr s32 cNoWaypointControl = 2;
// The value fRegisterPathStart writes into the waypoint's control.
constexpr s32 cNoPathFindToPoint = 1;
// Waypoint game tags: a flagged path, and a path that must reach a goal box to be valid.
constexpr u32 cFlaggedPathTag = 0x80;
constexpr u32 cGoalPathTag = 0x20000;

// Compares addresses in a linear search, so two entities with the same name or position still
// count as different.
template <typename tRefs>
bool fContains(const tRefs& refs, const tEntity* entity)
{
    for (u32 i = 0; i < refs.fCount(); ++i)
    {
        if (refs[i].fGetRawPtr() == entity)
        {
            return true;
        }
    }
    return false;
}

// Drops the first match only and keeps the order of the rest, so an entity that was appended twice
// stays in the list once. Without a match nothing changes.
template <typename tRefs>
void fRemove(tRefs& refs, const tEntity* entity)
{
    for (u32 i = 0; i < refs.fCount(); ++i)
    {
        if (refs[i].fGetRawPtr() == entity)
        {
            refs.fEraseOrdered(i);
            return;
        }
    }
}

// Removes the entity's pointer and every pointer whose entity is gone.
void fRemoveWeak(tGrowableArray<tEntityWeakPtr>& list, const tEntity* entity)
{
    // Runs backwards so that an erase shifts only entries that were already looked at.
    for (u32 i = list.fCount(); i-- > 0;)
    {
        const tLogic* target = list[i].fGet();
        if (target == nullptr || target == entity)
        {
            list.fEraseOrdered(i);
        }
    }
}

// Finds the first entity, in list order, whose position truncates to the cell; the height is
// ignored. An entity at x 12.9, z 5.2 answers to (12, 5). If several stand on one cell, the later
// ones cannot be reached this way.
tEntity* fEntityAt(const tGrowableArray<tRefCounterPtr<tEntity>>& refs, s32 x, s32 z)
{
    for (u32 i = 0; i < refs.fCount(); ++i)
    {
        const Math::tVec3f position = refs[i]->fGetPosition();
        if (Ekr::fTruncateSaturated<Ekr::s32>(position.x) == x &&
            Ekr::fTruncateSaturated<Ekr::s32>(position.z) == z)
        {
            return refs[i].fGetRawPtr();
        }
    }
    return nullptr;
}

// Appends the entity; false for no entity.
bool fAppend(tGrowableArray<tRefCounterPtr<tEntity>>& refs, tEntity* entity)
{
    if (entity == nullptr)
    {
        return false;
    }
    // The list holds a counted reference, so a registered entity stays alive until it is removed
    // or the list is cleared.
    refs.fPushBack(tRefCounterPtr<tEntity>(entity));
    return true;
}

// Appends the entity to the list of its TEAM value (TEAM_NONE without one).
bool fAppendByTeam(tGrowableArray<tRefCounterPtr<tEntity>> (&lists)[tLevelLogic::cTeamCount], tEntity* entity)
{
    // A null entity yields -1, which the range check below turns into false before any list is
    // indexed.
    const s32 team = entity != nullptr ? entity->fQueryEnumValue(tLevelLogic::cEnumTeam, TEAM_NONE) : -1;
    return team >= 0 && team < static_cast<s32>(tLevelLogic::cTeamCount) && fAppend(lists[team], entity);
}

// The types fKillTeamUnits may pick. Turrets are not among them; fDestroyTurretsByTeam takes those
// down.
bool fIsKillableType(s32 type)
{
    return type == UNIT_TYPE_HERO || type == UNIT_TYPE_INFANTRY || type == UNIT_TYPE_VEHICLE ||
           type == UNIT_TYPE_AIR || type == UNIT_TYPE_BOSS;
}
} // namespace

// Cameras -------------------------------------------------------------------------------------

bool tLevelLogic::fRegisterCameraPoint(tEntity* entity)
{
    return fAppend(mCameraPoints, entity);
}

// The index is the registration order. Negative and too large values give null.
tEntity* tLevelLogic::fCameraPoint(s32 index) const noexcept
{
    return index >= 0 && static_cast<u32>(index) < mCameraPoints.fCount() ? mCameraPoints[index].fGetRawPtr()
                                                                          : nullptr;
}

// Passes raw pointers in registration order; the references in mCameraPoints keep the entities
// alive during the call. With no points registered, the services still get the call, with an empty
// list.
void tLevelLogic::fPushStandardCameras() const
{
    std::vector<tEntity*> points;
    for (u32 i = 0; i < mCameraPoints.fCount(); ++i)
    {
        points.push_back(mCameraPoints[i].fGetRawPtr());
    }
    tLevelServices::fGet().fPushStandardCameras(points);
}

// Shared by the camera, bomb dropper and air space boxes, which each keep one entity per team. The
// result says only that there was an entity, not that a slot took it.
bool tLevelLogic::fRegisterTeamSlotted(tEntityRef (&slots)[cTeamCount], tEntity* entity)
{
    if (entity == nullptr)
    {
        return false;
    }
    entity->fAddGameTagsRecursive(cCameraGameTag);
    const s32 team = entity->fQueryEnumValue(cEnumTeam, cNoTeam);
    for (u32 slot = 0; slot < cTeamCount; ++slot)
    {
        // An entity without a team fills every slot, and a later one replaces an earlier one, so
        // the order of registration matters. A teamless box followed by a box of team 1 leaves the
        // second in slot 1 and the first in the others; the other way round, the teamless box ends
        // up in all of them.
        if ((team == cNoTeam || team == static_cast<s32>(slot)) && slots[slot].fGetRawPtr() != entity)
        {
            slots[slot] = tEntityRef(entity);
        }
    }
    return true;
}

bool tLevelLogic::fRegisterCameraBox(tEntity* entity)
{
    return fRegisterTeamSlotted(mCameraBoxes, entity);
}

bool tLevelLogic::fRegisterBombDropperBox(tEntity* entity)
{
    return fRegisterTeamSlotted(mBombDropperBoxes, entity);
}

bool tLevelLogic::fRegisterAirSpace(tEntity* entity)
{
    return fRegisterTeamSlotted(mAirSpaces, entity);
}

// There is one such box for all teams, and the last one registered wins. Unlike the other camera
// entities it gets no camera game tag here.
bool tLevelLogic::fRegisterTiltShiftCameraBox(tEntity* entity)
{
    if (entity == nullptr)
    {
        return false;
    }
    mTiltShiftCameraBox = tEntityRef(entity);
    return true;
}

bool tLevelLogic::fRegisterCameraBlocker(tEntity* entity)
{
    // The check only guards the tagging; fAppend is what turns a null entity into false.
    if (entity != nullptr)
    {
        entity->fAddGameTagsRecursive(cCameraGameTag);
    }
    return fAppend(mCameraBlockers, entity);
}

bool tLevelLogic::fRegisterCameraGround(tEntity* entity)
{
    if (entity != nullptr)
    {
        entity->fAddGameTagsRecursive(cCameraGameTag);
    }
    return fAppend(mCameraGrounds, entity);
}

// Null for a team out of range as well as for a slot that was not filled.
tEntity* tLevelLogic::fCameraBox(u32 team) const noexcept
{
    return team < cTeamCount ? mCameraBoxes[team].fGetRawPtr() : nullptr;
}

tEntity* tLevelLogic::fBombDropperBox(u32 team) const noexcept
{
    return team < cTeamCount ? mBombDropperBoxes[team].fGetRawPtr() : nullptr;
}

tEntity* tLevelLogic::fAirSpace(u32 team) const noexcept
{
    return team < cTeamCount ? mAirSpaces[team].fGetRawPtr() : nullptr;
}

bool tLevelLogic::fSetTeamOrientation(tEntity* entity)
{
    if (entity == nullptr)
    {
        return false;
    }
    const s32 team = entity->fQueryEnumValue(cEnumTeam, 3);
    if (team < 0 || team >= static_cast<s32>(cTeamCount))
    {
        return false;
    }
    // The matrix is copied now, so moving the entity later does not change the team's orientation.
    mTeamOrientations[team] = entity->fGetMatrix();
    mTeamOrientationSet[team] = 1;
    return true;
}

// The separate flag tells an orientation that was set from an array element that was not. The
// pointer leads into the member array, so a later fSetTeamOrientation for the same team changes
// what the caller sees.
const Math::tMat3f* tLevelLogic::fTeamOrientation(u32 team) const noexcept
{
    return team < cTeamCount && mTeamOrientationSet[team] != 0 ? &mTeamOrientations[team] : nullptr;
}

// Build sites ---------------------------------------------------------------------------------

bool tLevelLogic::fRegisterBuildSite(tEntity* entity, s32 size)
{
    // The size indexes the two-element arrays directly: 1 is the large kind, 0 the other.
    if (entity == nullptr || size < 0 || size > 1)
    {
        return false;
    }
    mBuildSites[size].fPushBack(tEntityRef(entity));
    entity->fForEachChild(
        [&](tEntity& child)
        {
            // A child counts as a platform as soon as it has any build site value; -1 marks
            // children without one. The value it came with is then overwritten with the size of
            // its site, so that child and list agree.
            if (child.fQueryEnumValue(cEnumBuildSite, -1) != -1)
            {
                mPlatforms[size].fPushBack(tEntityRef(&child));
                child.fSetEnumValue(cEnumBuildSite, size);
            }
        });
    return true;
}

// Doubles as the range check for fPlatform: a bad size has the count 0, so no index can pass.
u32 tLevelLogic::fPlatformCount(s32 size) const noexcept
{
    return size >= 0 && size <= 1 ? mPlatforms[size].fCount() : 0;
}

tEntity* tLevelLogic::fPlatform(s32 size, u32 index) const noexcept
{
    return index < fPlatformCount(size) ? mPlatforms[size][index].fGetRawPtr() : nullptr;
}

// Searches the large platforms before the others; with a repeated name the first match wins.
tEntity* tLevelLogic::fPlatformNamed(const tStringPtr& name) const noexcept
{
    for (const tEntityRefs* platforms : {&mPlatforms[1], &mPlatforms[0]})
    {
        for (u32 i = 0; i < platforms->fCount(); ++i)
        {
            if ((*platforms)[i]->fGetNameStr() == name)
            {
                return (*platforms)[i].fGetRawPtr();
            }
        }
    }
    return nullptr;
}

// When a large and a small platform share a cell, the large one is returned.
tEntity* tLevelLogic::fFindBuildSiteAt(s32 x, s32 z) const noexcept
{
    tEntity* large = fEntityAt(mPlatforms[1], x, z);
    return large != nullptr ? large : fEntityAt(mPlatforms[0], x, z);
}

// Goal boxes come first, so on a shared cell a goal box hides a counted unit.
tEntity* tLevelLogic::fFindLevelUnitAt(s32 x, s32 z) const noexcept
{
    tEntity* const box = fEntityAt(mGoalBoxes, x, z);
    return box != nullptr ? box : fEntityAt(mCountedUnits, x, z);
}

// The level's replicated root ----------------------------------------------------------------

void tLevelLogic::fSetNetLevelSync(const tNetSyncComponentPtr& root)
{
    if (mNetLevelRoot != nullptr && root.fGetRawPtr() != mNetLevelSync.fGetRawPtr())
    {
        // Detaching has to come before mNetLevelSync is overwritten, because that assignment may
        // release the last reference to the old root. Setting the same root again skips this and
        // leaves the level attached.
        mNetLevelRoot->fDetachLevel();
    }
    mNetLevelSync = root;
    // A component of another type, or none, leaves mNetLevelRoot null, which turns fStartNetSync
    // into a no-op. Otherwise it points to the object mNetLevelSync holds, so the two must change
    // together.
    mNetLevelRoot = dynamic_cast<tNetLevelRoot*>(root.fGetRawPtr());
}

void tLevelLogic::fStartNetSync()
{
    // Only the machine with authority adds the trees. A non-null mNetLevelRoot implies a non-null
    // mNetLevelSync, so the test order keeps the second half from going through null.
    if (mNetLevelRoot == nullptr || !mNetLevelSync->fIsAuthority())
    {
        return;
    }
    // Copies: adding a tree reaches the units, which may register or leave. The goal boxes
    // are level units too: the owner's hit points are every machine's.
    tEntityRefs units = mGoalBoxes;
    for (u32 i = 0; i < mCountedUnits.fCount(); ++i)
    {
        // A goal box may also be a counted unit; without this check it would be added to the root
        // twice.
        if (!fContains(units, mCountedUnits[i].fGetRawPtr()))
        {
            units.fPushBack(mCountedUnits[i]);
        }
    }
    for (u32 i = 0; i < units.fCount(); ++i)
    {
        mNetLevelRoot->fAddLevelUnitOf(*units[i]);
    }
    // The level's other units in the level's order: those that nothing else replicates (the
    // soldiers, vehicles and riders the level places) are simulated on every machine, and their
    // hit points are the owner's.
    const tGrowableArray<tEntityWeakPtr> all = mAllUnits;
    for (u32 i = 0; i < all.fCount(); ++i)
    {
        // A weak entry can have lost its entity by now, and whatever is in units was added above
        // as a level unit and must not be added again as an unreplicated one.
        if (tEntity* const entity = all[i].fGetEntity(); entity != nullptr && !fContains(units, entity))
        {
            mNetLevelRoot->fAddUnreplicatedUnitOf(*entity);
        }
    }
    // Large platforms first, the order fRegisterWithReplica uses too.
    for (const s32 size : {1, 0})
    {
        const tEntityRefs platforms = mPlatforms[size];
        for (u32 i = 0; i < platforms.fCount(); ++i)
        {
            mNetLevelRoot->fAddBuildSiteOf(*platforms[i]);
        }
    }
}

void tLevelLogic::fSetBuildSitesMode(s32 mode)
{
    // Sites are refreshed only when the mode changes, so a repeated call with the same mode does
    // not pick up sites that became free or taken in between. Outside single player and co-op the
    // mode is not even stored.
    if (mode == mBuildSiteMode || !(mGameMode.fIsSinglePlayer() || mGameMode.fIsCoOp()))
    {
        return;
    }
    for (s32 size = 0; size < 2; ++size)
    {
        // Mode 0 lights both sizes, mode 1 only the large platforms (size 1), and any other mode
        // none.
        const bool modeFits = size == 0 ? mode == 0 : mode == 0 || mode == 1;
        for (u32 i = 0; i < mPlatforms[size].fCount(); ++i)
        {
            tEntity* platform = mPlatforms[size][i].fGetRawPtr();
            tLevelBuildSite* site = tLevelBuildSite::fFromEntity(platform);
            if (site == nullptr)
            {
                continue;
            }
            // While the tutorial restriction is on, only platforms of the tutorial type may light
            // up; the site must still be free and fit the mode.
            const bool tutorialFits =
                mTutLightUpOnlyTutorialPlatforms == 0 ||
                platform->fQueryEnumValue(cEnumPlatformType, -1) == PLATFORM_TYPE_TUTORIAL;
            site->fSetHighlighted(site->fIsFree() && tutorialFits && modeFits);
            site->fRefreshLook();
        }
    }
    mBuildSiteMode = mode;
}

// Visits the goal boxes, then the large platforms, then the others, each in registration order.
// The lists are walked in place, not copied as in fStartNetSync, so the callback must not register
// or remove entries, and it must not be an empty function.
void tLevelLogic::fRegisterWithReplica(const std::function<void(tEntity&)>& registerEntity) const
{
    for (const tEntityRefs* entities : {&mGoalBoxes, &mPlatforms[1], &mPlatforms[0]})
    {
        for (u32 i = 0; i < entities->fCount(); ++i)
        {
            registerEntity(*(*entities)[i]);
        }
    }
}

// Path starts ---------------------------------------------------------------------------------

bool tLevelLogic::fRegisterPathStart(tEntity* entity, tPathKind kind)
{
    tPathEntity* waypoint = fLogicCast<tPathEntity>(entity);
    // Only tPathEntity objects get past this point, which is what lets fPathStart use a
    // static_cast on the stored references.
    if (waypoint == nullptr || kind >= cPathKindCount)
    {
        return false;
    }
    const s32 control = waypoint->fQueryEnumValue(cEnumNavMeshWaypointControl, cNoWaypointControl);
    if (kind == cPathStart || kind == cTrenchStart)
    {
        // For path and trench starts only a missing value is filled in: 2 becomes 1, while a value
        // set in the level stays as it is.
        if (control == cNoWaypointControl)
        {
            waypoint->fSetEnumValue(cEnumNavMeshWaypointControl, cNoPathFindToPoint);
        }
    }
    else if (kind == cExitGenStart && control != cNoWaypointControl)
    {
        // Exit generator starts work the other way round: a waypoint without a value is left
        // alone, and any value that was set becomes 1.
        waypoint->fSetEnumValue(cEnumNavMeshWaypointControl, cNoPathFindToPoint);
    }
    mPathStarts[kind].fPushBack(tEntityRef(waypoint));
    if (kind == cTrenchStart)
    {
        // mTrenchLengths runs parallel to the trench starts, one entry for each. A negative length
        // means "not measured yet" to fTrenchLength.
        mTrenchLengths.fPushBack(-1.0f);
    }
    return true;
}

// Works on the cPathStart list only, so the trench starts keep matching mTrenchLengths index by
// index.
bool tLevelLogic::fUnregisterPathStart(tEntity* entity)
{
    if (fLogicCast<tPathEntity>(entity) == nullptr || !fContains(mPathStarts[cPathStart], entity))
    {
        return false;
    }
    fRemove(mPathStarts[cPathStart], entity);
    return true;
}

tPathEntity* tLevelLogic::fPathStart(tPathKind kind, u32 index) const noexcept
{
    return kind < cPathKindCount && index < mPathStarts[kind].fCount()
               ? static_cast<tPathEntity*>(mPathStarts[kind][index].fGetRawPtr())
               : nullptr;
}

// Measures a trench on the first request and keeps the result, so waypoints that move afterwards
// do not change it. A trench of a single waypoint has the length 0, which is not negative and so
// is not measured again. An unknown index gives -1.
f32 tLevelLogic::fTrenchLength(u32 index)
{
    if (index >= mTrenchLengths.fCount())
    {
        return -1.0f;
    }
    if (mTrenchLengths[index] < 0.0f)
    {
        // Along the first next waypoint of each; a path that comes back on itself ends where it
        // closes.
        f32 length = 0.0f;
        std::vector<const tPathEntity*> visited;
        const tPathEntity* point = fPathStart(cTrenchStart, index);
        while (point != nullptr)
        {
            visited.push_back(point);
            const tPathEntity* next = point->fNextPoint(0);
            // For waypoints A, B, C where C leads back to B, the length is AB plus BC; the closing
            // stretch is not added. Without this test the loop would not end on such a path.
            if (next == nullptr || std::find(visited.begin(), visited.end(), next) != visited.end())
            {
                break;
            }
            length += (next->fGetPosition() - point->fGetPosition()).fLength();
            point = next;
        }
        mTrenchLengths[index] = length;
    }
    return mTrenchLengths[index];
}

// Neither names nor duplicates are checked here; fNamedPathPoint returns the first point added
// under a name.
void tLevelLogic::fAddPathPoint(tPathEntity* point)
{
    if (point != nullptr)
    {
        mPathPoints.fPushBack(tEntityRef(point));
    }
}

tPathEntity* tLevelLogic::fNamedPathPoint(const tStringPtr& name) const noexcept
{
    for (u32 i = 0; i < mPathPoints.fCount(); ++i)
    {
        if (mPathPoints[i]->fGetNameStr() == name)
        {
            // The cast holds because fAddPathPoint accepts nothing but tPathEntity objects.
            return static_cast<tPathEntity*>(mPathPoints[i].fGetRawPtr());
        }
    }
    return nullptr;
}

void tLevelLogic::fAddTeleporter(tEntity* entity)
{
    if (entity != nullptr)
    {
        mTeleporters.fPushBack(tEntityRef(entity));
    }
}

tPathEntity* tLevelLogic::fNamedPathPointAt(u32 index) const noexcept
{
    return index < mPathPoints.fCount() ? static_cast<tPathEntity*>(mPathPoints[index].fGetRawPtr())
                                        : nullptr;
}

// Fills the two per-start arrays that fPathStartValid and fPathStartFlagged read, and hands path
// ends to the goal boxes. The path starts, their waypoints and the goal boxes must be registered
// before, since later ones are not looked at. Each call hands the ends over again.
void tLevelLogic::fPreparePathStarts()
{
    const u32 count = mPathStarts[cPathStart].fCount();
    mPathStartValid.fSetCount(count);
    mPathStartFlagged.fSetCount(count);
    for (u32 i = 0; i < count; ++i)
    {
        const tPathEntity* start = fPathStart(cPathStart, i);
        // Depth first over the waypoint tree, each waypoint once, until a path ends inside a
        // goal box: the first such goal box, in registration order, takes the end.
        s32 flagged = 0;
        bool reachesGoal = false;
        std::vector<const tPathEntity*> stack{start};
        std::vector<const tPathEntity*> seen;
        while (!stack.empty() && !reachesGoal)
        {
            const tPathEntity* point = stack.back();
            stack.pop_back();
            // A waypoint reached over two branches can be on the stack twice, so the check belongs
            // here, when it is taken off. It also ends loops.
            if (std::find(seen.begin(), seen.end(), point) != seen.end())
            {
                continue;
            }
            seen.push_back(point);
            // The whole start counts as flagged as soon as one visited waypoint has the tag.
            // Branches left unvisited once a goal box is reached do not count.
            if (point->fHasAnyGameTag(cFlaggedPathTag))
            {
                flagged = 1;
            }
            if (point->fNextPointCount() == 0)
            {
                // An end outside every goal box returns false, and the search goes on with the
                // remaining branches. At most one end for each start is handed over, because
                // success stops the loop.
                reachesGoal = fHandPathEndToGoalBox(const_cast<tPathEntity*>(point));
                continue;
            }
            // Pushed in reverse because the stack returns the last one first: with three next
            // points, 2, 1, 0 go on and 0 is followed first.
            for (u32 n = point->fNextPointCount(); n-- > 0;)
            {
                if (const tPathEntity* next = point->fNextPoint(n))
                {
                    stack.push_back(next);
                }
            }
        }
        mPathStartFlagged[i] = flagged;
        // Only a start with the goal tag has to reach a goal box. Without the tag it is valid
        // wherever its paths end; with it, it is valid only if reachesGoal became true.
        mPathStartValid[i] = reachesGoal || !start->fHasAnyGameTag(cGoalPathTag) ? 1 : 0;
    }
}

bool tLevelLogic::fHandPathEndToGoalBox(tPathEntity* end)
{
    const Math::tVec3f position = end->fGetPosition();
    for (u32 i = 0; i < mGoalBoxes.fCount(); ++i)
    {
        tLevelGoalBox* goalBox = tLevelGoalBox::fFromEntity(mGoalBoxes[i].fGetRawPtr());
        // mGoalBoxes takes any entity, so entries without a tLevelGoalBox are stepped over.
        if (goalBox != nullptr && goalBox->fZoneContains(position))
        {
            goalBox->fAddPathPoint(end);
            return true;
        }
    }
    return false;
}

// Starts registered after fPreparePathStarts have no entry yet and read as not valid.
bool tLevelLogic::fPathStartValid(u32 index) const noexcept
{
    return index < mPathStartValid.fCount() && mPathStartValid[index] != 0;
}

bool tLevelLogic::fPathStartFlagged(u32 index) const noexcept
{
    return index < mPathStartFlagged.fCount() && mPathStartFlagged[index] != 0;
}

// Named objects, generators, goal boxes, spawners ------------------------------------------------

bool tLevelLogic::fRegisterNamedObject(tEntity* entity)
{
    // The name is the key, so an entity without one cannot be registered.
    if (entity == nullptr || entity->fGetNameStr().fEmpty())
    {
        return false;
    }
    // Reuses the entry if the name is taken, so the latest entity with a name replaces the earlier
    // one.
    tNamedEntity& named = mNamedObjects[entity->fGetNameStr().fId()];
    named.mName = entity->fGetNameStr();
    named.mEntity.fReset(entity);
    return true;
}

tEntity* tLevelLogic::fNamedObject(const tStringPtr& name) const noexcept
{
    const auto found = mNamedObjects.find(name.fId());
    return found != mNamedObjects.end() && !name.fNull() ? found->second.mEntity.fGetEntity() : nullptr;
}

void tLevelLogic::fOnPlatformPurchased(tEntity* site)
{
    if (site != nullptr)
    {
        fCallScriptHook("PlatformPurchased", fEntityScriptObject(site));
    }
}

// Nothing is stored in the level logic; the entity goes straight to the services, and only if it
// has a level unit.
bool tLevelLogic::fRegisterBreakableUnitForSync(tEntity* entity)
{
    if (tLevelUnit::fFromEntity(entity) == nullptr)
    {
        return false;
    }
    tLevelServices::fGet().fSyncBreakableUnit(*entity);
    return true;
}

// Builds a fresh copy of a proxy-spawned entity under the same parent and deletes the old one. If
// the parent, the spawn data or the definition is missing, or nothing is made, the result is null
// and the old entity stays as it was.
tEntity* tLevelLogic::fRespawnEntity(tEntity* entity)
{
    tEntity* parent = entity != nullptr ? entity->fParent() : nullptr;
    const tProxySpawnData* spawnData = entity != nullptr ? entity->fProxySpawnData() : nullptr;
    if (parent == nullptr || spawnData == nullptr || spawnData->mDefinition == nullptr)
    {
        return nullptr;
    }
    // The definition places what it makes under a holder outside the scene graph that stands
    // where the parent stands, so that the new entity exists at once; it then joins the parent.
    const tRefCounterPtr<tEntity> holder(new tEntity());
    holder->fMoveToXForm(parent->fGetMatrix());
    const tSpawnContext context;
    Ekr::fSpawn(*spawnData->mDefinition,
                tSpawnRequest{holder.fGetRawPtr(), &context, spawnData->mImage.fGetRawPtr()});
    if (holder->fChildCount() == 0)
    {
        return nullptr;
    }
    // The counted reference keeps the new entity alive while it moves from the holder to the
    // parent. Only the holder's first child is taken over.
    const tRefCounterPtr<tEntity> made(holder->fChild(0));
    made->fAttachAndSpawn(parent);
    if (!entity->fGetNameStr().fEmpty())
    {
        // The old name is dropped explicitly because the new entity may have another name or none;
        // then registering it would not replace the entry, which would keep naming the deleted
        // entity.
        mNamedObjects.erase(entity->fGetNameStr().fId());
    }
    fRegisterNamedObject(made.fGetRawPtr());
    // Deleted last, since its spawn data and its name are needed up to here.
    entity->fDelete();
    return made.fGetRawPtr();
}

bool tLevelLogic::fRegisterGenerator(tEntity* entity)
{
    if (entity == nullptr)
    {
        return false;
    }
    // Registering again succeeds without a second entry, so the services are not told twice about
    // the same generator.
    if (fContains(mGenerators, entity))
    {
        return true;
    }
    // The network names a generator by its position truncated in x and z; two generators on
    // one cell cannot be told apart there.
    const Math::tVec3f position = entity->fGetPosition();
    // Generators at (4.2, 7.9) and (4.8, 7.1) both truncate to (4, 7). This only warns: the second
    // one is registered all the same, but fFindGeneratorAt will return the first.
    if (tEntity* other = fEntityAt(mGenerators, Ekr::fTruncateSaturated<Ekr::s32>(position.x),
                                   Ekr::fTruncateSaturated<Ekr::s32>(position.z)))
    {
        fLogRaw(0, "Warning: level data: generators %s and %s share the cell (%d, %d)\n", other->fGetName(),
                entity->fGetName(), static_cast<int>(Ekr::fTruncateSaturated<Ekr::s32>(position.x)),
                static_cast<int>(Ekr::fTruncateSaturated<Ekr::s32>(position.z)));
    }
    mGenerators.fPushBack(tEntityRef(entity));
    if (mGameMode.fIsNetworked())
    {
        tLevelServices::fGet().fOnlineGenerator(*entity, true);
    }
    return true;
}

bool tLevelLogic::fUnregisterGenerator(tEntity* entity)
{
    // Only a generator that is in the list is reported to the services as gone.
    if (!fContains(mGenerators, entity))
    {
        return false;
    }
    fRemove(mGenerators, entity);
    if (mGameMode.fIsNetworked())
    {
        tLevelServices::fGet().fOnlineGenerator(*entity, false);
    }
    return true;
}

tEntity* tLevelLogic::fFindGeneratorAt(s32 x, s32 z) const noexcept
{
    return fEntityAt(mGenerators, x, z);
}

bool tLevelLogic::fRegisterGoalBox(tEntity* entity)
{
    if (!fAppend(mGoalBoxes, entity))
    {
        return false;
    }
    if (tLevelGoalBox* goalBox = tLevelGoalBox::fFromEntity(entity))
    {
        // Called once the box is in mGoalBoxes, so anything it asks of the registry already
        // includes it.
        goalBox->fOnRegistered();
    }
    return true;
}

// Keeps the goal boxes of one team at equal hit points by passing the damaged box's value on to
// the others. The damaged box itself is skipped, as it is the source. An entity that is not a goal
// box is ignored.
void tLevelLogic::fShareGoalBoxHitPoints(tEntity* damaged)
{
    const tLevelUnit* unit = tLevelUnit::fFromEntity(damaged);
    tLevelGoalBox* source = tLevelGoalBox::fFromEntity(damaged);
    if (unit == nullptr || source == nullptr)
    {
        return;
    }
    const f32 hitPoints = source->fGoalBoxHitPoints();
    for (u32 i = 0; i < mGoalBoxes.fCount(); ++i)
    {
        tEntity* other = mGoalBoxes[i].fGetRawPtr();
        const tLevelUnit* otherUnit = tLevelUnit::fFromEntity(other);
        tLevelGoalBox* goalBox = tLevelGoalBox::fFromEntity(other);
        if (other != damaged && goalBox != nullptr && otherUnit->fTeam() == unit->fTeam())
        {
            goalBox->fTakeTeamHitPoints(hitPoints);
        }
    }
}

// The function returns true to go on and false to stop after the current box. Registered entities
// without a tLevelGoalBox are passed over.
template <typename tFunction>
void tLevelLogic::fForEachGoalBoxOfTeam(s32 team, tFunction&& function) const
{
    for (u32 i = 0; i < mGoalBoxes.fCount(); ++i)
    {
        tEntity* entity = mGoalBoxes[i].fGetRawPtr();
        const tLevelUnit* unit = tLevelUnit::fFromEntity(entity);
        tLevelGoalBox* goalBox = tLevelGoalBox::fFromEntity(entity);
        if (goalBox != nullptr && unit->fTeam() == team && !function(*entity, *goalBox))
        {
            return;
        }
    }
}

// The highest value among the team's boxes, each rounded up, so a box with 0.2 left still counts
// as 1. A team without boxes has 0.
f32 tLevelLogic::fToyBoxHitPoints(s32 team) const
{
    f32 most = 0.0f;
    fForEachGoalBoxOfTeam(team,
                          [&](tEntity&, tLevelGoalBox& goalBox)
                          {
                              most = std::max(most, std::ceil(goalBox.fGoalBoxHitPoints()));
                              return true;
                          });
    return most;
}

// The plain mean of the boxes' health fractions: 0.5 and 1.0 give 0.75. It is forced to 0 once one
// of the team's boxes is the presentation's final unit, whatever health it has left, and it is 0
// for a team without boxes, which also avoids dividing by zero.
f32 tLevelLogic::fToyBoxHealthPercent(s32 team) const
{
    const tEntity* finalUnit = mPresentation->mFinalUnit.fGetEntity();
    f32 sum = 0.0f;
    u32 count = 0;
    bool ended = false;
    fForEachGoalBoxOfTeam(team,
                          [&](tEntity& entity, tLevelGoalBox& goalBox)
                          {
                              ended = ended || &entity == finalUnit;
                              sum += goalBox.fGoalBoxHealthFraction();
                              ++count;
                              return true;
                          });
    return count == 0 || ended ? 0.0f : sum / static_cast<f32>(count);
}

// Takes the first box of the team, rounded up, and stops there; 100 stands in when the team has
// none.
f32 tLevelLogic::fMaxToyBoxHitPoints(s32 team) const
{
    f32 most = 100.0f;
    fForEachGoalBoxOfTeam(team,
                          [&](tEntity&, tLevelGoalBox& goalBox)
                          {
                              most = std::ceil(goalBox.fGoalBoxMaxHitPoints());
                              return false;
                          });
    return most;
}

tEntity* tLevelLogic::fGoalBoxEntity(u32 index) const noexcept
{
    return index < mGoalBoxes.fCount() ? mGoalBoxes[index].fGetRawPtr() : nullptr;
}

// Asks only for a level unit of that team, so unlike fForEachGoalBoxOfTeam it also returns entries
// without a tLevelGoalBox.
tEntity* tLevelLogic::fGoalBoxOfTeam(s32 team) const noexcept
{
    for (u32 i = 0; i < mGoalBoxes.fCount(); ++i)
    {
        const tLevelUnit* unit = tLevelUnit::fFromEntity(mGoalBoxes[i].fGetRawPtr());
        if (unit != nullptr && unit->fTeam() == team)
        {
            return mGoalBoxes[i].fGetRawPtr();
        }
    }
    return nullptr;
}

// Every team other than the given one counts as the enemy.
bool tLevelLogic::fEnemyGoalBoxContains(s32 team, const Math::tVec3f& position) const
{
    for (const tEntityRef& entity : mGoalBoxes)
    {
        tLevelUnit* const box = tLevelUnit::fFromEntity(entity.fGetRawPtr());
        const tLevelGoalBox* goal = box != nullptr ? box->fGoalBox() : nullptr;
        if (goal != nullptr && box->fTeam() != team && goal->fZoneContains(position))
        {
            return true;
        }
    }
    return false;
}

tEntity* tLevelLogic::fFirstEnemyGoalBox(s32 team) const
{
    for (const tEntityRef& entity : mGoalBoxes)
    {
        tEntity* const box = entity.fGetRawPtr();
        const tLevelUnit* unit = tLevelUnit::fFromEntity(box);
        // An entry without a level unit is judged by its TEAM value, and TEAM_NONE if it has none.
        // Since any different team counts as the enemy, such a box can be the answer for a
        // player's team.
        const s32 boxTeam = unit != nullptr ? unit->fTeam() : box->fQueryEnumValue(cEnumTeam, TEAM_NONE);
        if (boxTeam != team)
        {
            return box;
        }
    }
    return nullptr;
}

bool tLevelLogic::fRegisterHeroSpawner(tEntity* entity)
{
    if (entity == nullptr)
    {
        return false;
    }
    // The PLAYERID value is the slot itself. Without one, or with one beyond the array, the
    // spawner is refused; a second spawner for the same player replaces the first.
    const s32 player = entity->fQueryEnumValue(cEnumPlayerId, -1);
    if (player < 0 || player >= static_cast<s32>(cHeroSpawnerCount))
    {
        return false;
    }
    mHeroSpawners[player] = tEntityRef(entity);
    return true;
}

tEntity* tLevelLogic::fHeroSpawner(u32 index) const noexcept
{
    return index < cHeroSpawnerCount ? mHeroSpawners[index].fGetRawPtr() : nullptr;
}

// Barrage and launch points -------------------------------------------------------------------

bool tLevelLogic::fAddArtilleryBarragePoint(tEntity* entity)
{
    return fAppendByTeam(mArtilleryBarragePoints, entity);
}

bool tLevelLogic::fAddBarrageDropPoint(tEntity* entity)
{
    return fAppendByTeam(mBarrageDropPoints, entity);
}

// Kept in one list for all teams, because these points are looked up by name and not by team.
bool tLevelLogic::fAddArtillerySpawnPoint(tEntity* entity)
{
    return fAppend(mArtillerySpawnPoints, entity);
}

tEntity* tLevelLogic::fFindArtillerySpawnPoint(const tStringPtr& name) const noexcept
{
    for (u32 i = 0; i < mArtillerySpawnPoints.fCount(); ++i)
    {
        if (mArtillerySpawnPoints[i]->fGetNameStr() == name)
        {
            return mArtillerySpawnPoints[i].fGetRawPtr();
        }
    }
    return nullptr;
}

bool tLevelLogic::fRegisterToyBoxAlarm(tEntity* entity)
{
    return fAppendByTeam(mToyBoxAlarms, entity);
}

bool tLevelLogic::fRegisterObjectivePoint(tEntity* entity)
{
    return fAppend(mObjectivePoints, entity);
}

// Returns the transform with a normalised basis, dropped or raised onto the ground at the same x
// and z. In the front end it comes back untouched, without even the normalising; without a scene
// graph only the basis is changed.
Math::tMat3f tLevelLogic::fPointAtGround(const Math::tMat3f& xform) const
{
    if (mGameMode.fIsFrontEnd())
    {
        return xform;
    }
    Math::tMat3f result = xform;
    result.fNormalizeBasis();
    const tSceneGraph* sceneGraph = fSceneGraph();
    if (sceneGraph == nullptr)
    {
        return result;
    }
    const Math::tVec3f position = xform.fTranslation();
    Math::tRayf segment;
    // The ray runs straight down from y 10000 to y -10000, so ground above the given position is
    // found as well.
    segment.mOrigin = Math::tVec3f(position.x, 10000.0f, position.z);
    segment.mExtent = Math::tVec3f(0.0f, -20000.0f, 0.0f);
    tEntityQueryFilter filter(nullptr, cTagGround, 0);
    // The sets chosen for ray queries; every set of the scene graph while none is chosen.
    bool chosen = false;
    for (u32 which = 0; which < 3; ++which)
    {
        // A negative set number means that the slot is not chosen; one chosen slot is enough to
        // use the filter's own ray query.
        chosen = chosen || tEntityQueryFilter::fRaySet(which) >= 0;
    }
    if (chosen)
    {
        filter.fQueryRay(*sceneGraph, segment);
    }
    else
    {
        for (u32 set = 0; set < sceneGraph->fSpatialSetCount(); ++set)
        {
            fRaySearchSet(*sceneGraph, segment, filter, set);
        }
    }
    // mBestT is the fraction of the segment: 0.49 lies at 10000 - 0.49 * 20000 = 200. Outside 0 to
    // 1 there is no usable hit, and the position stays as given.
    if (filter.mBestT >= 0.0f && filter.mBestT <= 1.0f)
    {
        result.fSetTranslation(Math::tVec3f(position.x, segment.fPointAt(filter.mBestT).y, position.z));
    }
    return result;
}

bool tLevelLogic::fRegisterVehicleLaunchPoint(tEntity* entity)
{
    return fAppend(mVehicleLaunchPoints, entity);
}

// Each launch point stands for a disc in the x-z plane, sized and turned by its matrix, and the
// point whose disc is nearest to the reference wins. Both out pointers may be null, and neither is
// written when no point fits.
tEntity* tLevelLogic::fNearestLaunchPoint(s32 team, const Math::tVec3f& reference,
                                          Math::tMat3f* objectToWorld, Math::tVec3f* projectedOut) const
{
    tEntity* best = nullptr;
    Math::tVec3f bestProjected = reference;
    f32 bestDistance = std::numeric_limits<f32>::max();
    for (u32 i = 0; i < mVehicleLaunchPoints.fCount(); ++i)
    {
        tEntity* point = mVehicleLaunchPoints[i].fGetRawPtr();
        const s32 pointTeam = point->fQueryEnumValue(cEnumTeam, -1);
        // A point without a team serves every team.
        if (pointTeam != -1 && pointTeam != team)
        {
            continue;
        }
        // The reference in the point's frame, pulled onto the unit circle of its x-z plane
        // when outside the unit disc.
        Math::tVec3f local = point->fWorldToObject().fXformPoint(reference);
        // The height difference is dropped so that only the distance in the point's own plane
        // counts.
        local.y = 0.0f;
        const f32 radius = std::sqrt(local.x * local.x + local.z * local.z);
        if (radius > 1.0f)
        {
            local.x /= radius;
            local.z /= radius;
        }
        const Math::tVec3f projected = point->fGetMatrix().fXformPoint(local);
        const f32 dx = projected.x - reference.x;
        const f32 dz = projected.z - reference.z;
        // A squared distance, zero inside the disc. For a point at the origin scaled by 5 and a
        // reference 20 away along x, the local radius is 4, the projected spot lies 5 out, and the
        // distance is 15 * 15 = 225.
        const f32 distance = radius > 1.0f ? dx * dx + dz * dz : 0.0f;
        // The strict comparison lets the first registered point win a tie, such as a reference
        // that lies inside two discs.
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = point;
            // Inside the disc the reference itself is the answer, with its own height; otherwise
            // it is the nearest spot found on the disc's edge.
            bestProjected = radius > 1.0f ? projected : reference;
        }
    }
    if (best != nullptr && objectToWorld != nullptr)
    {
        *objectToWorld = best->fGetMatrix();
    }
    if (best != nullptr && projectedOut != nullptr)
    {
        *projectedOut = bestProjected;
    }
    return best;
}

// Takes only shape entities, each of them once; anything else is ignored without notice.
void tLevelLogic::fRegisterCover(tEntity* entity)
{
    if (fLogicCast<tShapeEntity>(entity) != nullptr &&
        std::none_of(mCovers.begin(), mCovers.end(), [entity](const auto& cover) { return cover.fGetRawPtr() == entity; }))
    {
        mCovers.emplace_back(entity);
    }
}

void tLevelLogic::fUnregisterCover(const tEntity* entity)
{
    mCovers.erase(std::remove_if(mCovers.begin(), mCovers.end(),
                                 [entity](const auto& cover) { return cover.fGetRawPtr() == entity; }),
                  mCovers.end());
}

bool tLevelLogic::fRegisterTriggerVolume(tEntity* entity)
{
    if (entity == nullptr)
    {
        return false;
    }
    // With a trigger handler in place the volume is routed at once and not listed; before that it
    // is collected in mTriggerVolumes.
    if (mTriggerHandler)
    {
        fRouteTriggerVolume(entity);
        return true;
    }
    return fAppend(mTriggerVolumes, entity);
}

void tLevelLogic::fRouteTriggerVolume(tEntity* volume)
{
    // Starts at the volume itself and climbs through its parents. The nearest level unit gets the
    // volume, so the trigger handler sees only volumes that no unit carries.
    for (tEntity* carrier = volume; carrier != nullptr; carrier = carrier->fParent())
    {
        if (tLevelUnit* unit = tLevelUnit::fFromEntity(carrier))
        {
            unit->fAddTriggerVolume(volume);
            return;
        }
    }
    if (mTriggerHandler)
    {
        mTriggerHandler->fAddVolume(volume);
    }
}

// The first volume wins. A later caller gets that one back and can tell by comparing that its own
// was not taken.
tEntity* tLevelLogic::fRegisterLevelBoundsVolume(tEntity* entity)
{
    if (mLevelBoundsVolume.fIsNull() && entity != nullptr)
    {
        mLevelBoundsVolume.fReset(entity);
    }
    return mLevelBoundsVolume.fGetEntity();
}

bool tLevelLogic::fRegisterBossSpawnPoint(tEntity* entity)
{
    if (entity == nullptr)
    {
        return false;
    }
    const s32 team = entity->fQueryEnumValue(cEnumTeam, TEAM_0);
    // The key joins the name and the team's text with an underscore, so one name can serve both
    // teams. fBossSpawnPoint builds the same string; the two must be changed together. A second
    // point with the same name and team replaces the first.
    const std::string key =
        std::string(entity->fGetName()) + "_" + TEAMEnumToString(static_cast<u32>(team)).fCStr();
    const tStringPtr name(key);
    tNamedEntity& named = mBossSpawnPoints[name.fId()];
    named.mName = name;
    named.mEntity.fReset(entity);
    return true;
}

tEntity* tLevelLogic::fBossSpawnPoint(const tStringPtr& name, s32 team) const
{
    // Points can be stored under other teams, but only TEAM_0 and TEAM_1 can be asked for.
    if (team != TEAM_0 && team != TEAM_1)
    {
        return nullptr;
    }
    const tStringPtr key(std::string(name.fCStr()) + "_" + TEAMEnumToString(static_cast<u32>(team)).fCStr());
    const auto found = mBossSpawnPoints.find(key.fId());
    return found != mBossSpawnPoints.end() ? found->second.mEntity.fGetEntity() : nullptr;
}

bool tLevelLogic::fRegisterPlayerSpawn(tEntity* entity)
{
    if (entity == nullptr)
    {
        return false;
    }
    mPlayerSpawns.fPushBack(tEntityRef(entity));
    // One registered player spawn is enough to switch this on.
    mExtraMode = 1;
    return true;
}

void tLevelLogic::fAddBreakable(tEntity* entity)
{
    if (entity != nullptr && !fContains(mBreakables, entity))
    {
        mBreakables.fPushBack(tEntityRef(entity));
    }
}

bool tLevelLogic::fHasBreakable(tEntity* entity) const noexcept
{
    return fContains(mBreakables, entity);
}

// Units ---------------------------------------------------------------------------------------

const tGrowableArray<tEntityWeakPtr>& tLevelLogic::fAliveList(u32 team, u32 type) const noexcept
{
    // Gives a bad team or type something to refer to, since the function returns a reference. Both
    // branches below name existing lists, so no copy is made. A negative value passed in becomes a
    // huge unsigned one and ends up here too.
    static const tGrowableArray<tEntityWeakPtr> empty;
    return team < cTeamCount && type < cUnitTypeCount ? mAlive[team][type] : empty;
}

void tLevelLogic::fAddToTeamUnitList(u32 team, tLevelUnit& unit)
{
    if (tEntity* entity = unit.fOwnerEntity(); entity != nullptr && team < cTeamCount)
    {
        mTeamUnits[team].fPushBack(tEntityWeakPtr(entity));
    }
}

const tGrowableArray<tEntityWeakPtr>& tLevelLogic::fTeamUnitList(u32 team) const noexcept
{
    static const tGrowableArray<tEntityWeakPtr> empty;
    return team < cTeamCount ? mTeamUnits[team] : empty;
}

// Files the unit under its current team and type. fRemoveFromAliveLists looks it up by the same
// two values, so they must not change in between without the unit being taken out first.
void tLevelLogic::fAddToAliveLists(tLevelUnit& unit)
{
    tEntity* entity = unit.fOwnerEntity();
    const s32 team = unit.fTeam();
    const s32 type = unit.fUnitType();
    if (entity == nullptr || team < 0 || team >= static_cast<s32>(cTeamCount) || type < 0 ||
        type >= static_cast<s32>(cUnitTypeCount))
    {
        return;
    }
    mAlive[team][type].fPushBack(tEntityWeakPtr(entity));
    // Units without a type stay out of mAllUnits, so neither fKillTeamUnits nor the second pass of
    // fStartNetSync meets them.
    if (type != UNIT_TYPE_NONE)
    {
        mAllUnits.fPushBack(tEntityWeakPtr(entity));
    }
    const s32 special = entity->fQueryEnumValue(cEnumSpecialLevelObject, 2);
    if (special == SPECIAL_LEVEL_OBJECT_DEFAULT)
    {
        mSpecialObjects.fPushBack(tEntityRef(entity));
        fCallScriptHook("OnRegisterSpecialLevelObject", fEntityScriptObject(entity));
    }
    else if (special == SPECIAL_LEVEL_OBJECT_BOSS)
    {
        mSpecialObjects.fPushBack(tEntityRef(entity));
        fCallScriptHook("OnRegisterBoss", fEntityScriptObject(entity));
        // A boss joins the bars once, however often it registers.
        if (mBossHealthBars && !unit.fIsBossWithBar())
        {
            mBossHealthBars->fAddBoss(unit);
        }
        // Set even when there are no health bars. fRemoveFromAliveLists clears it, so a boss that
        // comes back gets a bar again.
        unit.fSetBossWithBar(true);
    }
}

// The wave manager keeps the counts; without one nothing is counted and fAliveCount answers 0. A
// unit must be taken off with the same key, country, team and looping flag it was added with.
void tLevelLogic::fCountAlive(const tStringPtr& locKey, const tStringPtr& country, s32 team, bool looping,
                              bool alive)
{
    if (!mWaveManager)
    {
        return;
    }
    if (alive)
    {
        mWaveManager->fAddLiveUnit(locKey, country, team, looping);
    }
    else
    {
        mWaveManager->fRemoveLiveUnit(locKey, country, team, looping);
    }
}

u32 tLevelLogic::fAliveCount(const tStringPtr& locKey, const tStringPtr& country, s32 team,
                             bool looping) const
{
    return mWaveManager ? mWaveManager->fLiveUnitCount(locKey, country, team, looping) : 0u;
}

void tLevelLogic::fRemoveFromAliveLists(tLevelUnit& unit)
{
    tEntity* entity = unit.fOwnerEntity();
    const s32 team = unit.fTeam();
    const s32 type = unit.fUnitType();
    if (team >= 0 && team < static_cast<s32>(cTeamCount) && type >= 0 &&
        type < static_cast<s32>(cUnitTypeCount))
    {
        fRemoveWeak(mAlive[team][type], entity);
    }
    // Done whatever the team and type are, and it also clears out entries whose entity is gone. It
    // has to come before the boss part below, so that fKillTeamUnits no longer finds this boss in
    // mAllUnits.
    fRemoveWeak(mAllUnits, entity);
    if (entity != nullptr && entity->fQueryEnumValue(cEnumSpecialLevelObject, 2) == SPECIAL_LEVEL_OBJECT_BOSS)
    {
        if (mBossHealthBars)
        {
            // Hides the bars of all bosses, not just the one that leaves.
            mBossHealthBars->fHideAll();
        }
        unit.fSetBossWithBar(false);
        // Outside versus, the end of a boss takes every killable unit with it that is not on the
        // primary player's team.
        if (!mGameMode.fIsVersus())
        {
            const s32 primaryTeam = tLevelServices::fGet().fPrimaryPlayerTeam();
            fKillTeamUnits(primaryTeam, false);
        }
    }
}

void tLevelLogic::fKillTeamUnits(s32 team, bool friendly)
{
    // Gathered first: a destroyed unit leaves the lists.
    std::vector<tLevelUnit*> victims;
    for (u32 i = 0; i < mAllUnits.fCount(); ++i)
    {
        tLevelUnit* unit = tLevelUnit::fFromEntity(mAllUnits[i].fGetEntity());
        // Units already destroyed are skipped, so a kill order given while units are dying does
        // not destroy them a second time.
        if (unit == nullptr || unit->fIsDestroyed() || !fIsKillableType(unit->fUnitType()))
        {
            continue;
        }
        // With friendly true the units of the given team are picked, with false those of all other
        // teams, neutral ones included.
        if ((unit->fTeam() == team) == friendly)
        {
            victims.push_back(unit);
        }
    }
    for (tLevelUnit* unit : victims)
    {
        fKillUnit(*unit);
    }
}

// Holds a counted reference, unlike the weak alive lists, so the unit must be taken out with
// fUnregisterUnit before it can go away.
void tLevelLogic::fRegisterUnit(tEntity* entity)
{
    if (entity != nullptr && !fContains(mCountedUnits, entity))
    {
        mCountedUnits.fPushBack(tEntityRef(entity));
    }
}

void tLevelLogic::fUnregisterUnit(tEntity* entity)
{
    fRemove(mCountedUnits, entity);
}

void tLevelLogic::fSetUnitsViewer(tUser* user)
{
    for (u32 i = 0; i < mCountedUnits.fCount(); ++i)
    {
        if (tLevelUnit* unit = tLevelUnit::fFromEntity(mCountedUnits[i].fGetRawPtr()))
        {
            unit->fSetViewer(user);
        }
    }
}

void tLevelLogic::fSetUnitsUser(tUser* user)
{
    for (u32 i = 0; i < mCountedUnits.fCount(); ++i)
    {
        tEntity* entity = mCountedUnits[i].fGetRawPtr();
        // Build sites and platforms can be counted units as well, but they do not take the user.
        // fSetUnitsViewer makes no such exception.
        if (fContains(mBuildSites[0], entity) || fContains(mBuildSites[1], entity) ||
            fContains(mPlatforms[0], entity) || fContains(mPlatforms[1], entity))
        {
            continue;
        }
        if (tLevelUnit* unit = tLevelUnit::fFromEntity(entity))
        {
            unit->fSetUser(user);
        }
    }
}

void tLevelLogic::fRegisterControllableUnit(tEntity* entity)
{
    // The placement lookup serves as the test for a duplicate. It also protects the stored matrix:
    // registering a unit again after it moved keeps the first placement.
    if (entity == nullptr || fControllableUnitPlacement(entity) != nullptr)
    {
        return;
    }
    mControllableUnits.fPushBack({tEntityRef(entity), entity->fGetMatrix()});
    const s32 slot = entity->fQueryEnumValue(cEnumPlayerId, -1);
    // Only units with a player id from 0 to 7 are reported to the services; the others are
    // registered all the same.
    if (slot >= 0 && slot <= 7)
    {
        const tLevelUnit* unit = tLevelUnit::fFromEntity(entity);
        tLevelServices::fGet().fTrackControllableUnit(
            slot, *entity, unit != nullptr && unit->fUnitType() == UNIT_TYPE_TURRET);
    }
}

void tLevelLogic::fUnregisterControllableUnit(tEntity* entity)
{
    for (u32 i = 0; i < mControllableUnits.fCount(); ++i)
    {
        if (mControllableUnits[i].mEntity.fGetRawPtr() == entity)
        {
            mControllableUnits.fEraseOrdered(i);
            return;
        }
    }
}

tEntity* tLevelLogic::fFindControllableUnit(const tStringPtr& name) const noexcept
{
    for (u32 i = 0; i < mControllableUnits.fCount(); ++i)
    {
        if (mControllableUnits[i].mEntity->fGetNameStr() == name)
        {
            return mControllableUnits[i].mEntity.fGetRawPtr();
        }
    }
    return nullptr;
}

// Returns where the unit stood when it was registered, not where it is now. The pointer leads into
// the array, so use it before another controllable unit is registered or removed.
const Math::tMat3f* tLevelLogic::fControllableUnitPlacement(tEntity* entity) const noexcept
{
    for (u32 i = 0; i < mControllableUnits.fCount(); ++i)
    {
        if (mControllableUnits[i].mEntity.fGetRawPtr() == entity)
        {
            return &mControllableUnits[i].mObjectToWorld;
        }
    }
    return nullptr;
}

void tLevelLogic::fAddTurret(tEntity* entity)
{
    if (entity != nullptr)
    {
        mTurrets.fPushBack(tEntityRef(entity));
    }
}

void tLevelLogic::fRemoveTurret(tEntity* entity)
{
    fRemove(mTurrets, entity);
}

void tLevelLogic::fDestroyTurretsByTeam(s32 team)
{
    // Runs backwards because a destroyed turret may call fRemoveTurret; that then shifts only
    // entries that were already handled.
    for (u32 i = mTurrets.fCount(); i-- > 0;)
    {
        tLevelUnit* unit = tLevelUnit::fFromEntity(mTurrets[i].fGetRawPtr());
        if (unit != nullptr && unit->fTeam() == team)
        {
            unit->fDestroy();
        }
    }
}

// Tear-down -------------------------------------------------------------------------------------

void tLevelLogic::fClearRegistries()
{
    // The counted references dropped below may be the last ones to their entities, so pointers
    // obtained from the getters must not be used after this.
    mPlayerSpawns.fSetCount(0);
    for (u32 team = 0; team < cTeamCount; ++team)
    {
        mCameraBoxes[team].fRelease();
        mBombDropperBoxes[team].fRelease();
        mAirSpaces[team].fRelease();
        // Clearing the flag is enough; fTeamOrientation does not hand out the old matrix without
        // it.
        mTeamOrientationSet[team] = 0;
        mArtilleryBarragePoints[team].fSetCount(0);
        mBarrageDropPoints[team].fSetCount(0);
        mToyBoxAlarms[team].fSetCount(0);
        for (tWeakList& list : mAlive[team])
        {
            list.fSetCount(0);
        }
    }
    mTiltShiftCameraBox.fRelease();
    mCameraPoints.fSetCount(0);
    mCameraBlockers.fSetCount(0);
    mCameraGrounds.fSetCount(0);
    for (u32 size = 0; size < 2; ++size)
    {
        mBuildSites[size].fSetCount(0);
        mPlatforms[size].fSetCount(0);
    }
    for (tEntityRefs& starts : mPathStarts)
    {
        starts.fSetCount(0);
    }
    // These arrays and the trench lengths are indexed like the path starts, so they are emptied
    // along with them.
    mPathStartValid.fSetCount(0);
    mPathStartFlagged.fSetCount(0);
    mTrenchLengths.fSetCount(0);
    mPathPoints.fSetCount(0);
    mTeleporters.fSetCount(0);
    mNamedObjects.clear();
    for (tEntityRef& spawner : mHeroSpawners)
    {
        spawner.fRelease();
    }
    mGoalBoxes.fSetCount(0);
    mGenerators.fSetCount(0);
    mCountedUnits.fSetCount(0);
    mControllableUnits.fSetCount(0);
    mSpecialObjects.fSetCount(0);
    mAllUnits.fSetCount(0);
    mArtillerySpawnPoints.fSetCount(0);
    mBreakables.fSetCount(0);
    mObjectivePoints.fSetCount(0);
    mVehicleLaunchPoints.fSetCount(0);
    mTurrets.fSetCount(0);
    mTriggerVolumes.fSetCount(0);
    // With the handler gone, fRegisterTriggerVolume goes back to collecting volumes in the list.
    mTriggerHandler.fRelease();
    // fRegisterLevelBoundsVolume keeps the first volume it gets, so without this the next level's
    // volume would be refused.
    mLevelBoundsVolume.fUnlink();
    mBossSpawnPoints.clear();
}
} // namespace Gav
