/*
 * Ties a waypoint to the current level, to the points linked before it and to scripts. Spawning
 * and deletion update the level's records, and both look the level up afresh and cope with there
 * being none. A change of accessibility is stored on this logic first, then handed to the points
 * behind it by a walk over their previous links.
 */
#include "game/world/path/tWaypointLogic.hpp"

#include "engine/scene/world/tPathEntity.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"
#include "game/level/tLevelLogic.hpp"

#include <algorithm>
#include <vector>

namespace Gav
{
const Ekr::tLogicClassToken tWaypointLogic::cClassToken{"tWaypointLogic"};

// The run list is joined before the checks, so a waypoint without owner, level or name misses only
// the registration.
void tWaypointLogic::fOnSpawn()
{
    fOnPause(0);
    Ekr::tLogic::fOnSpawn();
    Ekr::tEntity* owner = fOwnerEntity();
    tLevelLogic* level = tLevelLogic::fCurrent();
    if (owner == nullptr || level == nullptr || owner->fGetNameStr().fEmpty())
    {
        return;
    }
    if (Ekr::tPathEntity* point = fLogicCast<Ekr::tPathEntity>(owner))
    {
        level->fAddPathPoint(point);
    }
}

void tWaypointLogic::fOnDelete()
{
    tLevelLogic* level = tLevelLogic::fCurrent();
    // The type counts as it is at deletion, not as it was when the start was registered.
    if (level != nullptr && mPathType == PATH_TYPE_GOAL && fOwnerEntity() != nullptr)
    {
        level->fUnregisterPathStart(fOwnerEntity());
    }
    Ekr::tLogic::fOnDelete();
}

void tWaypointLogic::fOnPause(Ekr::u32 pauseMask)
{
    // The second argument asks for removal: mask 0 inserts, any set bit removes.
    fRunListInsertOrRemove(Ekr::cRunListActST, pauseMask != 0);
}

void tWaypointLogic::fSetAccessible(Ekr::s32 accessible)
{
    // The walk writes only to other points, so this logic's own value has to be stored here.
    mAccessible = accessible;
    if (Ekr::tPathEntity* point = fLogicCast<Ekr::tPathEntity>(fOwnerEntity()))
    {
        fPropagateAccessible(*point, accessible);
    }
}

// With A leading to B and X, and B -> C -> D, a call on D with 0 writes C, then B; A has two next
// points and keeps its value. Earlier values are overwritten, so reopening D also reopens a B that
// was closed on its own.
void tWaypointLogic::fPropagateAccessible(Ekr::tPathEntity& point, Ekr::s32 accessible)
{
    // Walked with a list rather than by recursion: a ring of single-track points comes back to
    // where it started, and each point is visited once.
    std::vector<Ekr::tPathEntity*> visited{&point};
    std::vector<Ekr::tPathEntity*> pending{&point};
    while (!pending.empty())
    {
        Ekr::tPathEntity* current = pending.back();
        pending.pop_back();
        for (Ekr::u32 i = 0; i < current->fPrevPointCount(); ++i)
        {
            Ekr::tPathEntity* previous = current->fPrevPoint(i);
            if (previous == nullptr || previous->fNextPointCount() != 1 ||
                std::find(visited.begin(), visited.end(), previous) != visited.end())
            {
                continue;
            }
            visited.push_back(previous);
            if (tWaypointLogic* waypoint = fFromEntity(previous))
            {
                waypoint->mAccessible = accessible;
                pending.push_back(previous);
            }
        }
    }
}

void tWaypointLogic::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fRootTable().fBind(
        "WaypointLogic",
        Ekr::tScriptDerivedClass<tWaypointLogic, Ekr::tLogic, Ekr::tScriptCountedAlloc<tWaypointLogic>>(
            vm.fVm())
            .fProp("Accessible", &tWaypointLogic::fAccessible, &tWaypointLogic::fSetAccessible)
            .fProp("PathType", &tWaypointLogic::fPathType, &tWaypointLogic::fSetPathType));
    // PATH_TYPE_NONE gets no script constant; a script reads it as plain 6.
    vm.fConstTable()
        .fSetInt("PATH_TYPE_GOAL", PATH_TYPE_GOAL)
        .fSetInt("PATH_TYPE_TRENCH_PATH", PATH_TYPE_TRENCH_PATH)
        .fSetInt("PATH_TYPE_CAPTAIN_TRENCH_PATH", PATH_TYPE_CAPTAIN_TRENCH_PATH)
        .fSetInt("PATH_TYPE_EXIT_GENERATOR_PATH", PATH_TYPE_EXIT_GENERATOR_PATH)
        .fSetInt("PATH_TYPE_FLYING_PATH", PATH_TYPE_FLYING_PATH)
        .fSetInt("PATH_TYPE_CONTEXT_PATH", PATH_TYPE_CONTEXT_PATH);
}
} // namespace Gav
