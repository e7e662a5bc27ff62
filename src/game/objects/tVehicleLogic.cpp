/*
 * Carries out what a vehicle does at the points of its route and finds the vehicle logic behind an
 * entity. A newly reached point first drops its cargo, then is announced to the owner entity as an
 * event; the event handler here turns such an event into weapon orders. Stopping for a drop and
 * resuming after it go through one shared check, so both leave the path alone unless the current
 * cargo stops its carrier.
 */
#include "game/objects/tVehicleLogic.hpp"

#include "game/objects/tUnitPath.hpp"

#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tPathEntity.hpp"

namespace Gav
{
using namespace Ekr;

const tLogicClassToken tVehicleLogic::cClassToken{"tVehicleLogic"};
const tLogicClassToken tVehiclePassengerLogic::cClassToken{"tVehiclePassengerLogic"};

tLogic* tVehicleLogic::fQueryDerived(const tLogicClassToken& token)
{
    // Tokens are matched by address, so the name inside a token plays no part.
    return &token == &cClassToken ? this : tUnitLogic::fQueryDerived(token);
}

tVehicleLogic* tVehicleLogic::fFromEntity(tEntity* entity) noexcept
{
    return static_cast<tVehicleLogic*>(fLogicCast<tVehicleLogic>(tUnitLogic::fFromEntity(entity)));
}

tVehicleLogic* tVehicleLogic::fFromEntityOrAncestor(tEntity* entity) noexcept
{
    for (; entity != nullptr; entity = entity->fParent())
    {
        if (tVehicleLogic* vehicle = fFromEntity(entity))
        {
            return vehicle;
        }
    }
    return nullptr;
}

bool tVehicleLogic::fOnWaypointReached(tPathEntity* point, tPathContext* context)
{
    // A repeat answers true with no second drop or event. A null point in between clears the
    // memory, so the sequence A, null, A handles A twice.
    if (point == mLastWaypoint)
    {
        return true;
    }
    // Stored before the drop and the event, so a report of the same point raised from within
    // either one ends at the test above.
    mLastWaypoint = point;
    if (point != nullptr)
    {
        fDropCargoAtPoint(*point);
    }
    tEntity* owner = fOwnerEntity();
    return owner != nullptr && owner->fHandleLogicEvent(tLogicEvent(GAME_EVENT_WAYPOINT_REACHED, context));
}

bool tVehicleLogic::fHandleLogicEvent(const tLogicEvent& event)
{
    switch (event.mId)
    {
        case GAME_EVENT_WAYPOINT_REACHED:
            if (const tPathContext* context = event.fContextAs<tPathContext>())
            {
                if (const tEntity* point = context->fWaypoint())
                {
                    fApplyWaypointWeaponOrders(*point);
                    static const tStringPtr cBossSmash("BossSmash");
                    tEntity* owner = fOwnerEntity();
                    if (owner != nullptr && point->fGetNameStr() == cBossSmash)
                    {
                        owner->fHandleLogicEvent(tLogicEvent(GAME_EVENT_DO_SPECIAL_MOVE));
                    }
                }
            }
            // Leaves the switch, so the base class handles the waypoint event as well; the cargo
            // event below ends here, even without a cargo.
            break;
        case tCargo::GAME_EVENT_CARGO_DROP_READY:
            if (tCargo* cargo = fCargoIfAny())
            {
                cargo->fSetDroppingEnabled(true);
            }
            return true;
        default:
            break;
    }
    return tUnitLogic::fHandleLogicEvent(event);
}

tUnitPath* tVehicleLogic::fPathForCargoStop() noexcept
{
    const tCargo* cargo = fCargoIfAny();
    return cargo != nullptr && cargo->fCurrentCargo().mStopCarrier != 0 ? fUnitPath() : nullptr;
}

void tVehicleLogic::fStopToDropCargo()
{
    if (tUnitPath* path = fPathForCargoStop())
    {
        path->fWait();
        // Resuming does not advance the path, so the move to the next point has to happen here.
        path->fAdvanceWaypoint();
    }
}

void tVehicleLogic::fResumeFromDropCargo()
{
    if (tUnitPath* path = fPathForCargoStop())
    {
        path->fResume();
    }
}

void tVehicleLogic::fReachGoalAtRouteEnd(const tUnitPath& path)
{
    // The wheeled vehicle's think step asks this every time, so a goal already reached must be
    // ruled out before it is reported. The goal box is checked last, only once the cheaper
    // conditions hold.
    if (path.fSequenceIndex() < 0 && path.fPathMode() == tUnitPath::PATH_MODE_STOP && !fReachedGoal() &&
        fGoalBoxCheck())
    {
        fReachedEnemyGoal();
    }
}

tLogic* tVehiclePassengerLogic::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tUnitLogic::fQueryDerived(token);
}

tVehiclePassengerLogic* tVehiclePassengerLogic::fFromEntity(tEntity* entity) noexcept
{
    return static_cast<tVehiclePassengerLogic*>(
        fLogicCast<tVehiclePassengerLogic>(tUnitLogic::fFromEntity(entity)));
}
} // namespace Gav
