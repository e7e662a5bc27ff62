/*
 * Puts a navigation-mesh agent behind a path-finding switch and turns its results into the codes
 * and flags that movement code reads. A request plans the corridor, updates advance the agent
 * along it, and the corner, steering and throttle queries read from it. With the switch off
 * nothing is planned and those queries return false.
 */
#include "game/world/path/tNavPathFollower.hpp"

#include "engine/nav/mesh/tNavMeshAgent.hpp"

namespace Gav
{
using Ekr::Pathfinding::tNavMeshAgent;

tNavPathFollower::tNavPathFollower() : mAgent(new tNavMeshAgent()) {}

// Defined here because the unique_ptr needs the complete agent type to delete it, and the header
// only declares that type.
tNavPathFollower::~tNavPathFollower() = default;

void tNavPathFollower::fSetAgent(Ekr::f32 radius, Ekr::f32 height, Ekr::f32 value)
{
    // A radius of 0.5 and a height of 2 give extents of (1, 3, 1).
    mExtents = Ekr::Math::tVec3f(2.0f * radius, 1.5f * height, 2.0f * radius);
    mValue = value;
    mAgent->fSetSize(radius, height, value);
}

void tNavPathFollower::fSetPathFinding(bool on)
{
    mPathFinding = on;
    if (!on)
    {
        // Dropping the path keeps an old corridor from coming back into use when path finding is
        // switched on again.
        mAgent->fClearPath();
    }
}

Ekr::u32 tNavPathFollower::fRequestPath(const Ekr::Math::tVec3f& target, const Ekr::Math::tVec3f& position)
{
    if (!mPathFinding)
    {
        return cRequestNothingToDo;
    }
    switch (mAgent->fFindPath(position, target, true))
    {
        case tNavMeshAgent::cPathReady:
            return cRequestDone;
        case tNavMeshAgent::cNoGoalPolygon:
            return cRequestNoGoal;
        case tNavMeshAgent::cSearchFailed:
            return cRequestFailed;
        default:
            // No mesh under the unit, or none loaded: it steers straight.
            return cRequestNothingToDo;
    }
}

void tNavPathFollower::fUpdate(Ekr::f32 dt, const Ekr::Math::tVec3f& position, bool& arrived)
{
    // Cleared first, so the caller gets false when the agent has no path or a negative crowd index
    // and is not updated.
    arrived = false;
    if (mPathFinding && mAgent->fHasPath() && mAgent->fCrowdIndex() >= 0)
    {
        mAgent->fUpdate(dt, position, arrived);
    }
}

bool tNavPathFollower::fHasCorridor() const
{
    return mPathFinding && mAgent->fHasPath();
}

bool tNavPathFollower::fCurrentCorner(Ekr::Math::tVec3f& out) const
{
    return fHasCorridor() && mAgent->fCurrentCorner(out);
}

Ekr::s32 tNavPathFollower::fCornerDone(const Ekr::Math::tVec3f& point, Ekr::s32 mode) const
{
    return mAgent->fIsNearGoal(point, static_cast<Ekr::f32>(mode)) ? 1 : 0;
}

Ekr::s32 tNavPathFollower::fCornerValid(const Ekr::Math::tVec3f&, Ekr::s32) const
{
    // The point itself is not examined: while a corridor exists, any point is accepted.
    return fHasCorridor() ? 1 : 0;
}

void tNavPathFollower::fNextCorner()
{
    mAgent->fNextCorner();
}

bool tNavPathFollower::fSteerTarget(const Ekr::Math::tVec3f& position, Ekr::Math::tVec3f& out) const
{
    return fHasCorridor() && mAgent->fSteerPoint(position, out);
}

bool tNavPathFollower::fThrottle(const Ekr::Math::tVec3f& position, Ekr::f32& out) const
{
    return fHasCorridor() && mAgent->fSpeedFactor(position, out);
}
} // namespace Gav
