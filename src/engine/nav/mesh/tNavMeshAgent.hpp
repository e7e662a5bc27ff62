#pragma once

// The navigation of one ground unit: it plans a path of polygons on its tier, keeps the corners
// of the straightened path and takes part in the manager's crowd, whose proxy steers around
// other agents and obstacles. The unit keeps moving by its own logic: each frame it asks the
// agent to head for its waypoint, lets it advance along the corners and reads back a point to
// steer to and a speed factor. The proxy is tied to the unit like an elastic band: its top
// speed rises and falls so that it neither runs away from the unit nor falls behind.

#include "engine/base/core/Types.hpp"
#include "engine/math/tVector.hpp"

#include <recastnavigation/DetourNavMeshQuery.h>

#include <vector>

namespace Ekr
{
class tDebugDraw;
}

namespace Ekr::Pathfinding
{
class tNavMeshCrowd;

class tNavMeshAgent
{
public:
    static constexpr s32 cMaxPathPolys = 256;
    static constexpr s32 cMaxCorners = 256;

    // Results of planning and moving.
    enum tStatus : u32
    {
        cPathReady = 0,
        cNoStartPolygon = 1,
        cNoGoalPolygon = 2,
        cSearchFailed = 3,
        cPartialRefused = 4,
        cNoMesh = 5,
    };

    struct tCorner
    {
        Math::tVec3f mPosition;
        u8 mFlags;
        u32 mPoly;
    };

    tNavMeshAgent();
    ~tNavMeshAgent();
    tNavMeshAgent(const tNavMeshAgent&) = delete;
    tNavMeshAgent& operator=(const tNavMeshAgent&) = delete;

    bool fSetSize(f32 radius, f32 height, f32 speed);
    void fSetEnabled(bool enabled);
    bool fEnabled() const noexcept { return mEnabled; }

    u32 fFindPath(const Math::tVec3f& start, const Math::tVec3f& goal, bool allowPartial);
    void fClearPath() noexcept;
    bool fHasPath() const noexcept;
    bool fCurrentCorner(Math::tVec3f& out) const;
    bool fNextCorner();
    bool fIsNearCurrentCorner(const Math::tVec3f& point, f32 factor) const;
    bool fIsNearGoal(const Math::tVec3f& point, f32 factor) const;

    bool fJoinCrowd(tNavMeshCrowd& crowd, const Math::tVec3f& point);
    void fLeaveCrowd();
    // 0 under way, 1 nothing to move in (no crowd, disabled, or the proxy lost), 3 no path.
    u32 fMoveTo(const Math::tVec3f& target, const Math::tVec3f& unitPosition);
    void fUpdate(f32 dt, const Math::tVec3f& unitPosition, bool& outFinished);
    bool fSteerPoint(const Math::tVec3f& unitPosition, Math::tVec3f& out) const;
    bool fSpeedFactor(const Math::tVec3f& unitPosition, f32& out) const;
    // The planned polygons (start, goal, the rest) and the corner path raised by 0.4; only for
    // an agent in the crowd, enabled, with a path on a loaded tier.
    void fDebugRender(tDebugDraw& geometry) const;

    const Math::tVec3f& fStart() const noexcept { return mStart; }
    const Math::tVec3f& fGoal() const noexcept { return mGoal; }
    const Math::tVec3f& fExtents() const noexcept { return mExtents; }
    const std::vector<tCorner>& fCorners() const noexcept { return mCorners; }
    const std::vector<dtPolyRef>& fPath() const noexcept { return mPath; }
    s32 fCurrentCornerIndex() const noexcept { return mCurrentCorner; }
    s32 fCrowdIndex() const noexcept { return mCrowdIndex; }
    bool fFinished() const noexcept { return mFinished; }
    bool fFallbackKnown() const noexcept { return mFallbackKnown; }

private:
    bool fNear(const Math::tVec3f& a, const Math::tVec3f& b, f32 factor) const noexcept;
    bool fPolygonAround(const Math::tVec3f& point) const;

    Math::tVec3f mStart{0.f, 0.f, 0.f};
    Math::tVec3f mGoal{0.f, 0.f, 0.f};
    Math::tVec3f mExtents{2.f, 4.f, 2.f};
    dtQueryFilter mFilter;
    dtPolyRef mStartPoly = 0;
    dtPolyRef mGoalPoly = 0;
    std::vector<dtPolyRef> mPath;
    std::vector<tCorner> mCorners;
    s32 mStraightOptions = 0;
    s32 mCurrentCorner = -1;
    s32 mCrowdIndex = -1;
    tNavMeshCrowd* mCrowd = nullptr;
    f32 mSpeed = 0.f;
    f32 mRadius = 0.f;
    f32 mHeight = 0.f;
    bool mFinished = true;
    bool mEnabled = false;
    bool mFallbackKnown = false;
    Math::tVec3f mFallback{0.f, 0.f, 0.f};
};
} // namespace Ekr::Pathfinding
