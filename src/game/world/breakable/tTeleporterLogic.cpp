/*
 * Adds a breakable to the level's teleporters when it spawns and switches named waypoints once its
 * damage reaches the triggered break state. The level owns the list of named path points, so
 * without a current level both steps do nothing. Scripts supply the names through the exported
 * variables.
 */
#include "game/world/breakable/tTeleporterLogic.hpp"

#include "game/level/tLevelLogic.hpp"
#include "game/world/path/tWaypointLogic.hpp"

#include "engine/scene/world/tPathEntity.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav
{
const Ekr::tLogicClassToken tTeleporterLogic::cClassToken{"tTeleporterLogic"};

void tTeleporterLogic::fOnSpawn()
{
    tBreakableLogic::fOnSpawn();
    if (tLevelLogic* level = tLevelLogic::fCurrent())
    {
        level->fAddTeleporter(fOwnerEntity());
    }
}

void tTeleporterLogic::fSetNamedWaypoints(const Ekr::tStringPtr& name, Ekr::u32 accessible)
{
    const tLevelLogic* level = tLevelLogic::fCurrent();
    // An unset name ends here; otherwise it would match every point that has no name.
    if (level == nullptr || name.fEmpty())
    {
        return;
    }
    for (Ekr::u32 i = 0; i < level->fNamedPathPointCount(); ++i)
    {
        Ekr::tPathEntity* point = level->fNamedPathPointAt(i);
        if (point == nullptr || point->fGetNameStr() != name)
        {
            // The walk goes on after a match, since several points may share a name.
            continue;
        }
        if (tWaypointLogic* waypoint = tWaypointLogic::fFromEntity(point))
        {
            waypoint->fSetAccessible(accessible);
        }
    }
}

void tTeleporterLogic::fOnDamageStateChanged()
{
    if (static_cast<Ekr::s16>(fDamageState()) < fTriggeredBreakState())
    {
        return;
    }
    // Closing comes first, so a waypoint matching both names ends up open.
    fSetNamedWaypoints(mDisableOnDestroy, 0);
    fSetNamedWaypoints(mEnableOnDestroy, 1);
}

void tTeleporterLogic::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fRootTable().fBind(
        "TeleporterLogic",
        Ekr::tScriptDerivedClass<tTeleporterLogic, tBreakableLogic, Ekr::tScriptCountedAlloc<tTeleporterLogic>>(
            vm.fVm())
            .fVar("ExitPathName", &tTeleporterLogic::mExitPathName)
            .fVar("DestroyedPathNameDisable", &tTeleporterLogic::mDisableOnDestroy)
            .fVar("DestroyedPathNameEnable", &tTeleporterLogic::mEnableOnDestroy));
}
} // namespace Gav
