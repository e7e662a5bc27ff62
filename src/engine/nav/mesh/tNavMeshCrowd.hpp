#pragma once

// The crowd that moves every navigation agent: one library crowd per tier, each over its
// tier's mesh (agents of different tiers do not avoid each other). An agent index names the
// tier and the agent inside its crowd; -1 is none.

#include "engine/base/core/Types.hpp"
#include "engine/math/tVector.hpp"
#include "engine/nav/mesh/tNavMeshSettings.hpp"

#include <recastnavigation/DetourCrowd.h>

#include <memory>

namespace Ekr::Pathfinding
{
struct tNavMeshCrowdTier
{
    f32 mAgentRadius = 0.f;
    f32 mAgentHeight = 0.f;
    dtNavMesh* mNavMesh = nullptr;
};

class tNavMeshCrowd
{
public:
    static constexpr s32 cMaxAgents = 200;
    static constexpr s32 cMaxAvoidanceSamples = 2048;

    tNavMeshCrowd();
    ~tNavMeshCrowd();
    tNavMeshCrowd(const tNavMeshCrowd&) = delete;
    tNavMeshCrowd& operator=(const tNavMeshCrowd&) = delete;

    // Starts a crowd for each tier that has a mesh; false when one of them fails.
    bool fInit(const tNavMeshCrowdTier (&tiers)[cNumNavMeshTiers]);
    // Drops every crowd and agent: indices handed out before are stale.
    void fPurge() noexcept;
    bool fIsInitialised() const noexcept { return mInitialised; }
    void fUpdate(f32 dt);

    bool fAddAgent(const Math::tVec3f& position, f32 speed, f32 radius, f32 height, s32& outIndex);
    void fRemoveAgent(s32 index);
    bool fRequestMoveTarget(s32 index, const Math::tVec3f& point);
    bool fAgentTarget(s32 index, Math::tVec3f& out) const;
    bool fAgentPosition(s32 index, Math::tVec3f& out) const;
    bool fAgentVelocity(s32 index, Math::tVec3f& out) const;
    bool fAgentDesiredSpeed(s32 index, f32& out) const;
    bool fAgentRadius(s32 index, f32& out) const;
    bool fSetAgentMaxSpeed(s32 index, f32 speed);
    bool fAgentIsMoving(s32 index, bool& out) const;

    const dtQueryFilter& fFilter() const noexcept { return mFilter; }
    // The crowd of a tier, null when it has none.
    dtCrowd* fTierCrowd(u32 tier) const noexcept { return tier < cNumNavMeshTiers ? mCrowds[tier] : nullptr; }

private:
    const dtCrowdAgent* fActiveAgent(s32 index) const;

    dtCrowd* mCrowds[cNumNavMeshTiers] = {nullptr, nullptr, nullptr};
    dtObstacleAvoidanceDebugData* mAvoidanceDebug = nullptr;
    dtCrowdAgentDebugInfo mDebugInfo{};
    dtQueryFilter mFilter;
    bool mInitialised = false;
};
} // namespace Ekr::Pathfinding
