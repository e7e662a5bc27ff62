#pragma once

// A segment (origin plus displacement) cast against one convex shape by conservative
// advancement: a point moves along the segment, a distance query measures the gap from it to
// the shape's core, and the point jumps to where the segment meets the plane through the
// closest point facing it, until the gap is within `Physics_Collision_GJK_RaycastTolerance`.
// The advancement is capped at cMaxSteps steps; a cast that has not closed the gap by then
// misses.
//
// The target's margin plays no part unless the cast is told to count it: then the segment meets
// the core grown by the margin (a sphere shape is a point whose margin is its radius, a box
// shape's core is its box less the margin), the gap being measured to that surface.
//
// A cast belongs to one thread at a time; it shares only the dev variables and the debug
// geometry.

#include "engine/math/tRay.hpp"
#include "engine/physics/queries/tGjkQuery.hpp"
#include "engine/physics/support/tPointSupportMapping.hpp"

namespace Ekr
{
class tGjkRaycast
{
public:
    static constexpr u32 cMaxSteps = 64;

    // The results start as a miss at fraction 0 with the normal (0, 1, 0).
    tGjkRaycast(tSupportMapping* target, const Math::tRayf& segment) noexcept;

    // Drops the simplex kept from the last cast.
    void fReset() noexcept { mQuery.fReset(); }
    // Runs the cast and fills the results. A segment that starts inside the shape misses.
    void fCast() noexcept;

    // Where the segment meets the plane through the point with the normal, as a fraction of the
    // segment; 0 when the segment runs parallel to the plane. Draws the plane when asked and
    // `Physics_Collision_GJK_RaycastDraw` is on.
    static f32 fPlaneHitFraction(const Math::tRayf& segment, const Math::tVec3f& normal,
                                 const Math::tVec3f& point, const Math::tVec4f& colour, bool draw) noexcept;

    // The segment for the next cast (the target is moved through its own transform).
    void fSetSegment(const Math::tRayf& segment) noexcept { mSegment = segment; }
    void fSetDrawEnabled(bool enabled) noexcept { mDrawEnabled = enabled; }
    void fSetMarginCounted(bool counted) noexcept { mMarginCounted = counted; }

    bool fHit() const noexcept { return mHit; }
    // On the shape's core, or on its surface when the margin counts.
    const Math::tVec3f& fHitPoint() const noexcept { return mHitPoint; }
    // From the shape towards the segment's origin side.
    const Math::tVec3f& fHitNormal() const noexcept { return mHitNormal; }
    // The hit lies at origin + fraction × displacement; after a miss beyond the segment's end,
    // the last plane's fraction.
    f32 fHitFraction() const noexcept { return mHitFraction; }
    const tGjkQuery& fQuery() const noexcept { return mQuery; }
    const Math::tVec4f& fDebugColour() const noexcept { return mDebugColour; }

private:
    void fSetHit(const Math::tVec3f& normal, f32 margin) noexcept;
    void fDrawStep(const Math::tVec3f& closest) const noexcept;

    bool mHit = false;
    Math::tVec3f mHitPoint{0.f};
    Math::tVec3f mHitNormal{0.f, 1.f, 0.f};
    f32 mHitFraction = 0.f;
    bool mDrawEnabled = true;
    bool mMarginCounted = false;
    Math::tRayf mSegment;
    tRefCounterPtr<tPointSupportMapping> mPointMapping;
    tGjkQuery mQuery;
    Math::tVec4f mDebugColour;
};
} // namespace Ekr
