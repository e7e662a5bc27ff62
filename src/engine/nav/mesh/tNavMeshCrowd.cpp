/*
 * Runs one Detour crowd for each tier that has a mesh and hides them behind a single agent index.
 * fInit creates the crowds and has to succeed before fUpdate does anything. fAddAgent picks the
 * tier from the agent's size and returns an index that encodes both tier and slot. The other agent
 * methods resolve that index through fActiveAgent, so an index that is out of range or inactive
 * makes them report failure or do nothing.
 */
#include "engine/nav/mesh/tNavMeshCrowd.hpp"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourObstacleAvoidance.h>

namespace Ekr::Pathfinding
{
namespace
{
constexpr u8 cAgentUpdateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE |
                                 DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;

u32 fTierOf(s32 index) noexcept
{
    return static_cast<u32>(index / tNavMeshCrowd::cMaxAgents);
}

s32 fLocalOf(s32 index) noexcept
{
    return index % tNavMeshCrowd::cMaxAgents;
}
} // namespace

tNavMeshCrowd::tNavMeshCrowd()
{
    // The filter is set up here because fInit copies it into each crowd and fRequestMoveTarget
    // searches with it.
    fSetStandardQueryFilter(mFilter);
    // Detour compares this with each agent's slot, so -1 selects no agent for debug samples.
    mDebugInfo.idx = -1;
}

tNavMeshCrowd::~tNavMeshCrowd()
{
    fPurge();
}

void tNavMeshCrowd::fPurge() noexcept
{
    // Detour's free functions accept null, and each pointer is cleared after its release, so
    // purging twice or before any fInit does no harm.
    for (dtCrowd*& crowd : mCrowds)
    {
        dtFreeCrowd(crowd);
        crowd = nullptr;
    }
    dtFreeObstacleAvoidanceDebugData(mAvoidanceDebug);
    mAvoidanceDebug = nullptr;
    // The debug info points at the avoidance data just freed, so it is reset along with it.
    mDebugInfo = dtCrowdAgentDebugInfo{};
    mDebugInfo.idx = -1;
    mInitialised = false;
}

bool tNavMeshCrowd::fInit(const tNavMeshCrowdTier (&tiers)[cNumNavMeshTiers])
{
    fPurge();
    for (u32 t = 0; t < cNumNavMeshTiers; ++t)
    {
        if (tiers[t].mNavMesh == nullptr)
        {
            // A tier without a mesh keeps a null crowd, and fAddAgent later refuses agents that
            // belong to it.
            continue;
        }
        mCrowds[t] = dtAllocCrowd();
        if (mCrowds[t] == nullptr || !mCrowds[t]->init(cMaxAgents, tiers[t].mAgentRadius, tiers[t].mNavMesh))
        {
            // One failing tier discards the crowds already made, so the object is never left half
            // initialised.
            fPurge();
            return false;
        }
        // init fills the avoidance slots with defaults, so this runs after it: copy slot 0, change
        // four values, write it back. fAddAgent gives its agents avoidance type 0, which selects
        // this slot.
        dtObstacleAvoidanceParams params = *mCrowds[t]->getObstacleAvoidanceParams(0);
        params.velBias = 0.5f;
        params.adaptiveDivs = 5;
        params.adaptiveRings = 2;
        params.adaptiveDepth = 2;
        mCrowds[t]->setObstacleAvoidanceParams(0, &params);
        *mCrowds[t]->getEditableFilter(0) = mFilter;
    }
    mAvoidanceDebug = dtAllocObstacleAvoidanceDebugData();
    if (mAvoidanceDebug == nullptr || !mAvoidanceDebug->init(cMaxAvoidanceSamples))
    {
        fPurge();
        return false;
    }
    mDebugInfo.idx = -1;
    mDebugInfo.vod = mAvoidanceDebug;
    // Set last, so that a true flag guarantees the avoidance data fUpdate uses without a null
    // check.
    mInitialised = true;
    return true;
}

void tNavMeshCrowd::fUpdate(f32 dt)
{
    if (!mInitialised)
    {
        return;
    }
    for (dtCrowd* crowd : mCrowds)
    {
        if (crowd != nullptr)
        {
            crowd->update(dt, &mDebugInfo);
        }
    }
    mAvoidanceDebug->normalizeSamples();
}

bool tNavMeshCrowd::fAddAgent(const Math::tVec3f& position, f32 speed, f32 radius, f32 height, s32& outIndex)
{
    // Every failure below leaves the caller with -1, which fActiveAgent rejects.
    outIndex = -1;
    const u32 tier = fTierForAgent(radius, height);
    dtCrowd* crowd = mCrowds[tier];
    if (crowd == nullptr)
    {
        return false;
    }
    dtCrowdAgentParams params{};
    params.radius = radius;
    params.height = height;
    // Twice the speed per second lets an agent reach full speed in half a second: speed 3 gives
    // acceleration 6.
    params.maxAcceleration = 2.f * speed;
    params.maxSpeed = speed;
    // Both ranges scale with the agent: a radius of 0.5 looks for neighbours within 6 and
    // optimises its path within 15.
    params.collisionQueryRange = 12.f * radius;
    params.pathOptimizationRange = 30.f * radius;
    params.separationWeight = 2.f;
    params.updateFlags = cAgentUpdateFlags;
    params.obstacleAvoidanceType = 0;
    params.queryFilterType = 0;
    params.userData = nullptr;
    const f32 pos[3] = {position.x, position.y, position.z};
    const int local = crowd->addAgent(pos, &params);
    // Detour returns -1 when the crowd has no free slot.
    if (local < 0)
    {
        return false;
    }
    // Each tier owns a block of cMaxAgents indices. If that were 100, slot 5 of tier 2 would be
    // 205, which fTierOf and fLocalOf turn back into 2 and 5.
    outIndex = static_cast<s32>(tier) * cMaxAgents + local;
    return true;
}

const dtCrowdAgent* tNavMeshCrowd::fActiveAgent(s32 index) const
{
    // The sign is tested first because a small negative index would divide to tier 0 and pass the
    // tier check.
    if (index < 0 || fTierOf(index) >= cNumNavMeshTiers || mCrowds[fTierOf(index)] == nullptr)
    {
        return nullptr;
    }
    const dtCrowdAgent* agent = mCrowds[fTierOf(index)]->getAgent(fLocalOf(index));
    // getAgent also returns unused slots, hence the active test. Detour reuses freed slots, so an
    // index kept after removal may later name a different agent.
    return agent != nullptr && agent->active ? agent : nullptr;
}

void tNavMeshCrowd::fRemoveAgent(s32 index)
{
    if (fActiveAgent(index) != nullptr)
    {
        mCrowds[fTierOf(index)]->removeAgent(fLocalOf(index));
    }
}

bool tNavMeshCrowd::fRequestMoveTarget(s32 index, const Math::tVec3f& point)
{
    const dtCrowdAgent* agent = fActiveAgent(index);
    if (agent == nullptr)
    {
        return false;
    }
    dtCrowd* crowd = mCrowds[fTierOf(index)];
    const f32 pos[3] = {point.x, point.y, point.z};
    dtPolyRef ref = 0;
    f32 nearest[3];
    // The goal is snapped to the nearest polygon within the crowd's query extents, under the same
    // filter values fInit gave the crowds.
    const dtStatus status =
        crowd->getNavMeshQuery()->findNearestPoly(pos, crowd->getQueryExtents(), &mFilter, &ref, nearest);
    // The search can succeed without finding a polygon, which shows only as a zero reference.
    if (dtStatusFailed(status) || ref == 0)
    {
        return false;
    }
    // True means the request was accepted, not that a path exists; the path is worked out during
    // later updates.
    return crowd->requestMoveTarget(fLocalOf(index), ref, nearest);
}

bool tNavMeshCrowd::fAgentTarget(s32 index, Math::tVec3f& out) const
{
    const dtCrowdAgent* agent = fActiveAgent(index);
    if (agent == nullptr)
    {
        return false;
    }
    // This is the goal snapped to the mesh, which may differ from the point passed to
    // fRequestMoveTarget.
    out = Math::tVec3f(agent->targetPos[0], agent->targetPos[1], agent->targetPos[2]);
    return true;
}

bool tNavMeshCrowd::fAgentPosition(s32 index, Math::tVec3f& out) const
{
    const dtCrowdAgent* agent = fActiveAgent(index);
    if (agent == nullptr)
    {
        return false;
    }
    out = Math::tVec3f(agent->npos[0], agent->npos[1], agent->npos[2]);
    return true;
}

bool tNavMeshCrowd::fAgentVelocity(s32 index, Math::tVec3f& out) const
{
    const dtCrowdAgent* agent = fActiveAgent(index);
    if (agent == nullptr)
    {
        return false;
    }
    out = Math::tVec3f(agent->vel[0], agent->vel[1], agent->vel[2]);
    return true;
}

bool tNavMeshCrowd::fAgentDesiredSpeed(s32 index, f32& out) const
{
    const dtCrowdAgent* agent = fActiveAgent(index);
    if (agent == nullptr)
    {
        return false;
    }
    // This is the speed steering aims for, not the length of the current velocity.
    out = agent->desiredSpeed;
    return true;
}

bool tNavMeshCrowd::fAgentRadius(s32 index, f32& out) const
{
    const dtCrowdAgent* agent = fActiveAgent(index);
    if (agent == nullptr)
    {
        return false;
    }
    out = agent->params.radius;
    return true;
}

bool tNavMeshCrowd::fSetAgentMaxSpeed(s32 index, f32 speed)
{
    const dtCrowdAgent* agent = fActiveAgent(index);
    if (agent == nullptr)
    {
        return false;
    }
    // updateAgentParameters replaces the whole set, so the current values are copied first. The
    // acceleration keeps its value from fAddAgent: an agent added at speed 3 and raised to 6 needs
    // a full second to reach it.
    dtCrowdAgentParams params = agent->params;
    params.maxSpeed = speed;
    mCrowds[fTierOf(index)]->updateAgentParameters(fLocalOf(index), &params);
    return true;
}

bool tNavMeshCrowd::fAgentIsMoving(s32 index, bool& out) const
{
    const dtCrowdAgent* agent = fActiveAgent(index);
    if (agent == nullptr)
    {
        // The output is left unwritten here, as in the getters above, so callers must check the
        // result before reading it.
        return false;
    }
    out = agent->disp[0] != 0.f || agent->disp[1] != 0.f || agent->disp[2] != 0.f;
    return true;
}
} // namespace Ekr::Pathfinding
