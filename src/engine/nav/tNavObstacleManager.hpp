#pragma once

// Obstacles that level geometry (shape entities) cuts into the navigation meshes: a sphere or an
// oriented box added to each of the three mesh tiers, one handle per tier, through the
// navigation-mesh manager. Until navigation meshes load there is nothing to cut, and every
// operation answers false.

#include "engine/base/core/Types.hpp"
#include "engine/math/tObb.hpp"
#include "engine/math/tVector.hpp"

#include <atomic>

namespace Ekr
{
template <typename T>
class tNeverDestroyed;

// A standing sphere as the meshes take it: the centre, the up axis, the radius and the height.
struct tNavObstacleSphere
{
    Math::tVec3f mCenter;
    Math::tVec3f mUp;
    f32 mRadius;
    f32 mHeight;
};

class tNavObstacleManager
{
public:
    static constexpr u32 cTierCount = 3;
    // Flags of an obstacle are the area id it gives the ground: 0 blocks, this one slows.
    static constexpr u32 cFlagSoft = 4;

    // Made on first use, never destroyed.
    static tNavObstacleManager& fInstance() noexcept;

    // Each fills the handles (0 where a tier took nothing) and answers whether every tier took it.
    bool fAddSphere(const tNavObstacleSphere& sphere, u32 flags, u32 (&handles)[cTierCount]) noexcept;
    bool fAddObb(const Math::tObbf& box, u32 flags, u32 (&handles)[cTierCount]) noexcept;
    // Sets the handles to 0.
    bool fRemove(u32 (&handles)[cTierCount]) noexcept;

    // What callers asked for, for tests and statistics.
    u32 fAddCount() const noexcept { return mAddCount.load(std::memory_order_relaxed); }
    u32 fRemoveCount() const noexcept { return mRemoveCount.load(std::memory_order_relaxed); }

private:
    friend class tNeverDestroyed<tNavObstacleManager>;
    tNavObstacleManager() noexcept = default;

    std::atomic<u32> mAddCount{0};
    std::atomic<u32> mRemoveCount{0};
};
} // namespace Ekr
