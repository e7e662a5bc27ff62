/*
 * Leads a unit along a navigation mesh path by means of a proxy agent in the crowd. A size has to
 * be set first, since it picks the mesh tier and the search box; a move request then joins the
 * crowd, finds the path and sends the proxy to the first corner. Each update sends the proxy on
 * corner by corner and trims its top speed so that the unit, which moves on its own, can keep up.
 * The steering point and speed factor are read back from the proxy. Path, current corner and crowd
 * index are shared by all these steps, and leaving the crowd drops the path too.
 */
#include "engine/nav/mesh/tNavMeshAgent.hpp"

#include "engine/math/tSphere.hpp"
#include "engine/nav/mesh/NavMeshDevVars.hpp"
#include "engine/nav/mesh/tNavMeshDebugDraw.hpp"
#include "engine/nav/mesh/tNavMeshManager.hpp"
#include "engine/scene/render/tDebugDraw.hpp"

#include <recastnavigation/DetourDebugDraw.h>

#include <algorithm>
#include <cmath>

namespace Ekr::Pathfinding
{
namespace
{
f32 fHorizontalDistance(const Math::tVec3f& a, const Math::tVec3f& b) noexcept
{
    const f32 dx = a.x - b.x;
    const f32 dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}
} // namespace

tNavMeshAgent::tNavMeshAgent()
{
    tNavMeshManager::fInstance().fRegisterAgent(this);
}

tNavMeshAgent::~tNavMeshAgent()
{
    // Leaving comes first because it still calls into the crowd through the stored index.
    fLeaveCrowd();
    tNavMeshManager::fInstance().fUnregisterAgent(this);
}

bool tNavMeshAgent::fSetSize(f32 radius, f32 height, f32 speed)
{
    mRadius = radius;
    mHeight = height;
    mSpeed = speed;
    // Half extents of the box searched for a nearby polygon: radius 0.5 and height 2 give 1, 3 and
    // 1, so the box reaches 3 up and 3 down from the point.
    mExtents = Math::tVec3f(2.f * radius, 1.5f * height, 2.f * radius);
    fSetStandardQueryFilter(mFilter);
    // The tier follows from radius and height, so polygon references found for the old size may
    // belong to another mesh.
    fClearPath();
    return true;
}

void tNavMeshAgent::fSetEnabled(bool enabled)
{
    mEnabled = enabled;
    if (!enabled)
    {
        fLeaveCrowd();
        fClearPath();
    }
}

void tNavMeshAgent::fClearPath() noexcept
{
    mPath.clear();
    mCorners.clear();
    mCurrentCorner = -1;
}

bool tNavMeshAgent::fHasPath() const noexcept
{
    // The index is -1 without a path and equals the corner count once the last corner is passed;
    // both count as no path, though in the second case the corners are still stored.
    return mCurrentCorner >= 0 && mCurrentCorner < static_cast<s32>(mCorners.size());
}

// Builds the path in two stages: a corridor of polygons, then the corners of the straight path
// through it. The old path is dropped first, so any result but cPathReady leaves the agent without
// one, while the start and goal are stored even on failure.
u32 tNavMeshAgent::fFindPath(const Math::tVec3f& start, const Math::tVec3f& goal, bool allowPartial)
{
    fClearPath();
    mStart = start;
    mGoal = goal;
    if (mRadius == 0.f)
    {
        return cNoMesh;
    }
    const tNavMeshManager& manager = tNavMeshManager::fInstance();
    const u32 tier = fTierForAgent(mRadius, mHeight);
    dtNavMeshQuery* query = manager.fQuery(tier);
    if (manager.fNavMesh(tier) == nullptr || query == nullptr)
    {
        return cNoMesh;
    }
    const f32 extents[3] = {mExtents.x, mExtents.y, mExtents.z};
    const f32 from[3] = {start.x, start.y, start.z};
    const f32 to[3] = {goal.x, goal.y, goal.z};
    f32 nearest[3];
    mStartPoly = 0;
    mGoalPoly = 0;
    query->findNearestPoly(from, extents, &mFilter, &mStartPoly, nearest);
    if (mStartPoly == 0)
    {
        return cNoStartPolygon;
    }
    query->findNearestPoly(to, extents, &mFilter, &mGoalPoly, nearest);
    if (mGoalPoly == 0)
    {
        return cNoGoalPolygon;
    }
    dtPolyRef polys[cMaxPathPolys];
    int count = 0;
    if (dtStatusFailed(
            query->findPath(mStartPoly, mGoalPoly, from, to, &mFilter, polys, &count, cMaxPathPolys)) ||
        count == 0)
    {
        return cSearchFailed;
    }
    f32 target[3] = {to[0], to[1], to[2]};
    // A corridor that ends elsewhere means that the goal can't be reached or that the path was cut
    // at cMaxPathPolys; Detour reports success for both, so only this comparison tells them apart.
    if (polys[count - 1] != mGoalPoly)
    {
        if (!allowPartial)
        {
            return cPartialRefused;
        }
        // The corners have to end inside the last polygon reached, so the goal is replaced by its
        // closest point there.
        query->closestPointOnPoly(polys[count - 1], to, target, nullptr);
    }
    f32 straight[cMaxCorners * 3];
    unsigned char flags[cMaxCorners];
    dtPolyRef refs[cMaxCorners];
    int corners = 0;
    if (dtStatusFailed(query->findStraightPath(from, target, polys, count, straight, flags, refs, &corners,
                                               cMaxCorners, mStraightOptions)) ||
        corners == 0)
    {
        return cSearchFailed;
    }
    mPath.assign(polys, polys + count);
    mCorners.resize(static_cast<size_t>(corners));
    for (int i = 0; i < corners; ++i)
    {
        mCorners[static_cast<size_t>(i)] = {
            Math::tVec3f(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]), flags[i], refs[i]};
    }
    mCurrentCorner = 0;
    return cPathReady;
}

bool tNavMeshAgent::fNear(const Math::tVec3f& a, const Math::tVec3f& b, f32 factor) const noexcept
{
    // Distance is measured on the ground and height apart, so a point on the floor above doesn't
    // count as near. With radius 0.5 and factor 10 the reach is 5 horizontally, still less than
    // one agent height vertically.
    return fHorizontalDistance(a, b) <= mRadius * factor && std::fabs(a.y - b.y) < mHeight;
}

bool tNavMeshAgent::fCurrentCorner(Math::tVec3f& out) const
{
    if (mCrowdIndex == -1 || !mEnabled || !fHasPath())
    {
        return false;
    }
    out = mCorners[static_cast<size_t>(mCurrentCorner)].mPosition;
    return true;
}

bool tNavMeshAgent::fNextCorner()
{
    if (mCrowdIndex == -1 || !mEnabled || !fHasPath())
    {
        return false;
    }
    // The step past the last corner makes this return false, and the path then counts as walked.
    ++mCurrentCorner;
    return fHasPath();
}

bool tNavMeshAgent::fIsNearCurrentCorner(const Math::tVec3f& point, f32 factor) const
{
    if (mCrowdIndex == -1 || !mEnabled || !fHasPath())
    {
        return false;
    }
    return fNear(point, mCorners[static_cast<size_t>(mCurrentCorner)].mPosition, factor);
}

bool tNavMeshAgent::fIsNearGoal(const Math::tVec3f& point, f32 factor) const
{
    // Asks for corners rather than a current one, so it still answers after the last corner is
    // passed.
    if (mCrowdIndex == -1 || !mEnabled || mCorners.empty())
    {
        return false;
    }
    // The last corner of a partial path can lie far from the goal, so both must be near.
    return fNear(point, mGoal, factor) && fNear(point, mCorners.back().mPosition, factor);
}

bool tNavMeshAgent::fJoinCrowd(tNavMeshCrowd& crowd, const Math::tVec3f& point)
{
    if (mRadius == 0.f)
    {
        return false;
    }
    if (mCrowd != nullptr)
    {
        // Also clears the path, so callers have to join before they look for a path, not after.
        fLeaveCrowd();
    }
    mCrowd = &crowd;
    return crowd.fAddAgent(point, mSpeed, mRadius, mHeight, mCrowdIndex);
}

void tNavMeshAgent::fLeaveCrowd()
{
    if (mCrowd != nullptr && mCrowdIndex != -1)
    {
        mCrowd->fRemoveAgent(mCrowdIndex);
    }
    mCrowd = nullptr;
    mCrowdIndex = -1;
    fClearPath();
}

// Whether the search box around the point touches a polygon the filter allows; the point itself
// may lie beside the mesh.
bool tNavMeshAgent::fPolygonAround(const Math::tVec3f& point) const
{
    dtNavMeshQuery* query = tNavMeshManager::fInstance().fQuery(fTierForAgent(mRadius, mHeight));
    if (query == nullptr)
    {
        return false;
    }
    const f32 pos[3] = {point.x, point.y, point.z};
    const f32 extents[3] = {mExtents.x, mExtents.y, mExtents.z};
    dtPolyRef ref = 0;
    f32 nearest[3];
    query->findNearestPoly(pos, extents, &mFilter, &ref, nearest);
    return ref != 0;
}

// Returns 0 when the unit is already there or on its way, 1 when the agent is disabled or the
// crowd can't take or place it, and 3 when no path leads to the target.
u32 tNavMeshAgent::fMoveTo(const Math::tVec3f& target, const Math::tVec3f& unitPosition)
{
    tNavMeshCrowd& crowd = tNavMeshManager::fInstance().fCrowd();
    if (!crowd.fIsInitialised() || !mEnabled)
    {
        return 1;
    }
    if (fHorizontalDistance(unitPosition, target) <= mRadius &&
        std::fabs(unitPosition.y - target.y) <= mHeight)
    {
        return 0;
    }
    // A target that shifts by at most half a radius on each axis keeps the present path: with
    // radius 0.5, a shift of 0.2 does. The comparison is with the goal the path was built for, so
    // small shifts add up and in the end cause a new search.
    const f32 keep = mRadius * 0.5f;
    if (fHasPath() && std::fabs(mGoal.x - target.x) <= keep && std::fabs(mGoal.y - target.y) <= keep &&
        std::fabs(mGoal.z - target.z) <= keep && fPolygonAround(unitPosition))
    {
        mFinished = false;
        return 0;
    }
    if (mCrowdIndex == -1 && !fJoinCrowd(crowd, unitPosition))
    {
        return 1;
    }
    Math::tVec3f proxy;
    if (!crowd.fAgentPosition(mCrowdIndex, proxy))
    {
        fLeaveCrowd();
        return 1;
    }
    // The proxy is on another level than the unit, so it is put back into the crowd at the unit's
    // position.
    if (std::fabs(proxy.y - unitPosition.y) > mHeight)
    {
        if (!fJoinCrowd(crowd, unitPosition) || !crowd.fAgentPosition(mCrowdIndex, proxy))
        {
            return 1;
        }
    }
    if (fFindPath(unitPosition, target, false) != cPathReady)
    {
        if (!mFallbackKnown)
        {
            return 3;
        }
        // The unit stands where no path starts, so the proxy is placed at the last position that
        // had a polygon around it and the search starts from there.
        if (!fJoinCrowd(crowd, mFallback))
        {
            return 1;
        }
        if (fFindPath(mFallback, target, false) != cPathReady)
        {
            return 3;
        }
    }
    Math::tVec3f corner;
    if (!fCurrentCorner(corner))
    {
        return 3;
    }
    if (crowd.fRequestMoveTarget(mCrowdIndex, corner))
    {
        mFinished = false;
        return 0;
    }
    // The crowd refused the corner, so the proxy is sent to where the path began, and the path is
    // dropped so that the next request searches again.
    crowd.fRequestMoveTarget(mCrowdIndex, mStart);
    fClearPath();
    return 3;
}

void tNavMeshAgent::fUpdate(f32 dt, const Math::tVec3f& unitPosition, bool& outFinished)
{
    outFinished = false;
    Math::tVec3f target;
    // Written as a negation so that a NaN time step is turned away along with zero and negative
    // ones.
    if (mCrowdIndex == -1 || mCrowd == nullptr || !mEnabled || !(dt > 0.f) ||
        !mCrowd->fAgentTarget(mCrowdIndex, target))
    {
        return;
    }
    // Remembered for fMoveTo, which starts from here when the unit has strayed off the mesh.
    if (fPolygonAround(unitPosition))
    {
        mFallback = unitPosition;
        mFallbackKnown = true;
    }
    // Corners on the way are passed from ten radii off, so the proxy gets its next target before
    // it stops; the last one has to be reached within one radius.
    const f32 factor = mCurrentCorner == static_cast<s32>(mCorners.size()) - 1 ? 1.f : 10.f;
    if (fIsNearCurrentCorner(unitPosition, factor))
    {
        Math::tVec3f corner;
        // The order matters: fNextCorner moves the index, so it runs only when the goal isn't
        // near, and fCurrentCorner then reads the new corner. Running out of corners or a refused
        // request ends the move as well.
        if (fIsNearGoal(unitPosition, factor) || !fNextCorner() || !fCurrentCorner(corner) ||
            !mCrowd->fRequestMoveTarget(mCrowdIndex, corner))
        {
            mFinished = true;
            outFinished = true;
        }
    }
    f32 speed = mSpeed;
    if (mFinished)
    {
        // Keeps the proxy with the unit after the move instead of at its last target.
        mCrowd->fRequestMoveTarget(mCrowdIndex, unitPosition);
    }
    else
    {
        Math::tVec3f proxy;
        Math::tVec3f velocity;
        f32 desired = 0.f;
        if (mCrowd->fAgentPosition(mCrowdIndex, proxy) && mCrowd->fAgentVelocity(mCrowdIndex, velocity) &&
            mCrowd->fAgentDesiredSpeed(mCrowdIndex, desired))
        {
            const f32 d = fHorizontalDistance(proxy, unitPosition);
            // The speed is adjusted only while the proxy moves away from the unit; otherwise it
            // may use the full speed to come back.
            if (velocity.fDot(proxy - unitPosition) >= 0.f)
            {
                const f32 band = 0.1f * mSpeed;
                const f32 step = mSpeed * dt;
                if (d > band)
                {
                    // With mSpeed 5 and a step of 0.02 s, the band is 0.5 and the step 0.1. A
                    // proxy 1 ahead with desired speed 4 is slowed to 4 - 2 * 0.1 = 3.8; one 0.4
                    // ahead gets 4 + 1.25 * 0.1 = 4.125. At 0.25 or less it keeps the full 5.
                    speed = desired - (d / band) * step;
                }
                else if (d > band * 0.5f)
                {
                    speed = (band / d) * step + desired;
                }
            }
        }
    }
    mCrowd->fSetAgentMaxSpeed(mCrowdIndex, std::clamp(speed, 0.f, mSpeed));
    tDebugDraw* geometry = tNavMeshManager::fInstance().fDebugGeometry();
    if (NavMeshDevVars::gShowCrowdAgents && geometry != nullptr)
    {
        Math::tVec3f proxy;
        if (mCrowd->fAgentTarget(mCrowdIndex, target) && mCrowd->fAgentPosition(mCrowdIndex, proxy))
        {
            const Math::tVec4f colour(0.f, 1.f, 1.f, 1.f);
            geometry->fAddLine(proxy, target, colour);
            geometry->fAddSphere(Math::tSpheref(target, mRadius), colour);
            geometry->fAddSphere(Math::tSpheref(proxy, mRadius), Math::tVec4f(1.f, 1.f, 0.f, 1.f));
        }
    }
}

bool tNavMeshAgent::fSteerPoint(const Math::tVec3f& unitPosition, Math::tVec3f& out) const
{
    Math::tVec3f proxy;
    Math::tVec3f velocity;
    if (mCrowdIndex == -1 || mCrowd == nullptr || !mEnabled || !mCrowd->fAgentPosition(mCrowdIndex, proxy) ||
        !mCrowd->fAgentVelocity(mCrowdIndex, velocity))
    {
        return false;
    }
    // The unit heads for the proxy itself unless that is close and ahead. Then the point lies one
    // unit along the proxy's velocity, since the direction to a very near point swings with every
    // small offset.
    out = proxy;
    const f32 length = velocity.fLength();
    if (fHorizontalDistance(proxy, unitPosition) <= 0.1f * mSpeed &&
        velocity.fDot(proxy - unitPosition) >= 0.f && length > 0.f)
    {
        out = unitPosition + velocity / length;
    }
    return true;
}

bool tNavMeshAgent::fSpeedFactor(const Math::tVec3f& unitPosition, f32& out) const
{
    if (mCrowdIndex == -1 || mCrowd == nullptr || !mEnabled)
    {
        return false;
    }
    if (mFinished)
    {
        out = 0.f;
        return true;
    }
    // Full speed holds while the proxy is further off than a tenth of mSpeed, so the unit catches
    // up. Closer in, it copies how much of its desired speed the proxy reaches: 3 out of 4 gives
    // 0.75.
    out = 1.f;
    Math::tVec3f proxy;
    Math::tVec3f velocity;
    f32 desired = 0.f;
    if (mCrowd->fAgentPosition(mCrowdIndex, proxy) &&
        fHorizontalDistance(proxy, unitPosition) <= 0.1f * mSpeed &&
        mCrowd->fAgentVelocity(mCrowdIndex, velocity) && mCrowd->fAgentDesiredSpeed(mCrowdIndex, desired))
    {
        out = desired > 0.f ? std::min(velocity.fLength() / desired, 1.f) : 0.f;
    }
    tDebugDraw* geometry = tNavMeshManager::fInstance().fDebugGeometry();
    if (NavMeshDevVars::gShowCrowdAgents && geometry != nullptr && mCrowd->fAgentPosition(mCrowdIndex, proxy))
    {
        Math::tVec3f toward = proxy - unitPosition;
        toward.y = 0.f;
        const f32 length = toward.fLength();
        if (length > 0.f)
        {
            const Math::tVec3f from = unitPosition + Math::tVec3f(0.f, 0.5f, 0.f);
            geometry->fAddLine(from, from + toward * (mSpeed * out / length),
                               Math::tVec4f(1.f, 1.f, 0.f, 1.f));
        }
    }
    return true;
}

void tNavMeshAgent::fDebugRender(tDebugDraw& geometry) const
{
    const tNavMeshManager& manager = tNavMeshManager::fInstance();
    const dtNavMesh* mesh = manager.fNavMesh(fTierForAgent(mRadius, mHeight));
    // The start and goal polygons outlive a cleared path, so an empty path has to stop the drawing
    // before they are used.
    if (mCrowdIndex == -1 || !mEnabled || mesh == nullptr || mPath.empty())
    {
        return;
    }
    static constexpr u32 cStartColour = 0xc0001980u;
    static constexpr u32 cGoalColour = 0x81006633u;
    static constexpr u32 cPathColour = 0x40000000u;
    static constexpr u32 cOffMeshColour = 0xdc006080u;
    static constexpr u32 cCornerColour = 0xff00ffffu;
    tNavMeshDebugDraw draw(geometry);
    duDebugDrawNavMeshPoly(&draw, *mesh, mStartPoly, cStartColour);
    duDebugDrawNavMeshPoly(&draw, *mesh, mGoalPoly, cGoalColour);
    for (const dtPolyRef ref : mPath)
    {
        if (ref != mStartPoly && ref != mGoalPoly)
        {
            duDebugDrawNavMeshPoly(&draw, *mesh, ref, cPathColour);
        }
    }
    if (mCorners.empty())
    {
        return;
    }
    draw.begin(DU_DRAW_LINES, 2.f);
    for (size_t i = 0; i + 1 < mCorners.size(); ++i)
    {
        // Detour sets this flag on the corner where an off-mesh connection begins, so it colours
        // the segment that leaves the corner.
        const u32 colour =
            (mCorners[i].mFlags & DT_STRAIGHTPATH_OFFMESH_CONNECTION) != 0 ? cOffMeshColour : cCornerColour;
        const Math::tVec3f& a = mCorners[i].mPosition;
        const Math::tVec3f& b = mCorners[i + 1].mPosition;
        // Raised by 0.4 so that the lines aren't hidden in the ground.
        draw.vertex(a.x, a.y + 0.4f, a.z, colour);
        draw.vertex(b.x, b.y + 0.4f, b.z, colour);
    }
    draw.end();
    draw.begin(DU_DRAW_POINTS, 6.f);
    for (size_t i = 0; i < mCorners.size(); ++i)
    {
        const Math::tVec3f& p = mCorners[i].mPosition;
        draw.vertex(p.x, p.y + 0.4f, p.z, i == 0 ? cStartColour : cCornerColour);
    }
    draw.end();
}
} // namespace Ekr::Pathfinding
