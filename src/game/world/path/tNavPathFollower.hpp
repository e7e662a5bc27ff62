#pragma once

// The navigation-mesh follower of one unit path: it plans a corridor from the unit to the path's
// target on the navigation mesh while the unit's AI asks for path finding, and offers the
// corners, a steering point and a throttle to the movement code. Without path finding it plans
// nothing and the unit steers straight.

#include "engine/math/tVector.hpp"

#include <memory>

namespace Ekr::Pathfinding
{
class tNavMeshAgent;
}

namespace Gav
{
class tNavPathFollower
{
public:
    // Results of a path request.
    static constexpr Ekr::u32 cRequestDone = 0;
    static constexpr Ekr::u32 cRequestNothingToDo = 1;
    static constexpr Ekr::u32 cRequestNoGoal = 2;
    static constexpr Ekr::u32 cRequestFailed = 3;

    tNavPathFollower();
    virtual ~tNavPathFollower();
    tNavPathFollower(const tNavPathFollower&) = delete;
    tNavPathFollower& operator=(const tNavPathFollower&) = delete;

    // The agent's size and the unit's path speed value; the search extents follow the size.
    virtual void fSetAgent(Ekr::f32 radius, Ekr::f32 height, Ekr::f32 value);
    const Ekr::Math::tVec3f& fExtents() const noexcept { return mExtents; }
    virtual void fSetPathFinding(bool on);
    bool fPathFinding() const noexcept { return mPathFinding; }
    // 0 or 1: planned or nothing to do; 2 or 3: the path cannot be found.
    virtual Ekr::u32 fRequestPath(const Ekr::Math::tVec3f& target, const Ekr::Math::tVec3f& position);
    virtual void fUpdate(Ekr::f32 dt, const Ekr::Math::tVec3f& position, bool& arrived);
    virtual bool fHasCorridor() const;
    virtual bool fCurrentCorner(Ekr::Math::tVec3f& out) const;
    // Non-zero when the point completes the corridor.
    virtual Ekr::s32 fCornerDone(const Ekr::Math::tVec3f& point, Ekr::s32 mode) const;
    // 0 rejects the point.
    virtual Ekr::s32 fCornerValid(const Ekr::Math::tVec3f& point, Ekr::s32 mode) const;
    virtual void fNextCorner();
    virtual bool fSteerTarget(const Ekr::Math::tVec3f& position, Ekr::Math::tVec3f& out) const;
    virtual bool fThrottle(const Ekr::Math::tVec3f& position, Ekr::f32& out) const;

private:
    std::unique_ptr<Ekr::Pathfinding::tNavMeshAgent> mAgent;
    Ekr::Math::tVec3f mExtents{2.0f, 4.0f, 2.0f};
    Ekr::f32 mValue = 0.0f;
    bool mPathFinding = false;
};
} // namespace Gav
