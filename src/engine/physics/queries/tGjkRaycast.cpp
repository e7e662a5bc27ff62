#include "engine/physics/queries/tGjkRaycast.hpp"

#include "engine/base/threads/tThread.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/math/tSphere.hpp"
#include "engine/physics/queries/GjkDevVars.hpp"
#include "engine/scene/render/tDebugDraw.hpp"

namespace Ekr
{
namespace
{
// The colour of a cast's debug drawing: drawn from the physics' own generator on the main
// thread, which alone touches it; casts made on workers share one fixed colour.
Math::tVec4f fNewDebugColour() noexcept
{
    if (fCurrentThreadId() != fMainThreadId())
    {
        return Math::tVec4f(0.75f, 0.75f, 0.75f, 0.5f);
    }
    static tRandom generator(1);
    const f32 red = 0.5f + 0.5f * generator.fFloatZeroToOne();
    const f32 green = 0.5f + 0.5f * generator.fFloatZeroToOne();
    const f32 blue = 0.5f + 0.5f * generator.fFloatZeroToOne();
    return Math::tVec4f(red, green, blue, 0.5f);
}
} // namespace

tGjkRaycast::tGjkRaycast(tSupportMapping* target, const Math::tRayf& segment) noexcept
    : mSegment(segment), mPointMapping(tPointSupportMapping::fCreate(segment.mOrigin, 0.f)),
      mQuery(target, mPointMapping.fGetRawPtr()), mDebugColour(fNewDebugColour())
{
}

f32 tGjkRaycast::fPlaneHitFraction(const Math::tRayf& segment, const Math::tVec3f& normal,
                                   const Math::tVec3f& point, const Math::tVec4f& colour, bool draw) noexcept
{
    if (draw && GjkDevVars::gRaycastDraw)
    {
        if (tDebugDraw* geometry = tDebugDraw::fInstance())
        {
            geometry->fAddPlane(normal, point, 2.f, colour);
        }
    }
    const f32 along = normal.fDot(segment.mExtent);
    if (along == 0.f)
    {
        return 0.f;
    }
    return normal.fDot(point - segment.mOrigin) / along;
}

void tGjkRaycast::fCast() noexcept
{
    mHit = false;
    mHitFraction = 0.f;
    mHitPoint = Math::tVec3f(0.f);
    mHitNormal = Math::tVec3f::cYAxis;
    if (!mPointMapping || mQuery.fShapeA() == nullptr)
    {
        return;
    }
    const f32 tolerance = GjkDevVars::gRaycastTolerance.fValue();
    const f32 toleranceSquared = tolerance * tolerance;
    const f32 margin = mMarginCounted ? mQuery.fShapeA()->fMargin() : 0.f;
    Math::tVec3f normal = Math::tVec3f::cYAxis;
    bool advanced = false;
    Math::tVec3f point = mSegment.mOrigin;
    for (u32 step = 0; step < cMaxSteps; ++step)
    {
        mPointMapping->fSetPoint(point);
        mQuery.fReset();
        mQuery.fCompute();
        if (mQuery.fOverlap())
        {
            if (advanced)
            {
                fSetHit(normal, margin);
            }
            return;
        }
        const Math::tVec3f closest = mQuery.fClosestPointA();
        const Math::tVec3f gap = point - closest;
        const f32 gapSquared = gap.fLengthSquared();
        // No gap at all is the surface whatever the tolerance (and gives no direction).
        if (gapSquared == 0.f)
        {
            fSetHit(normal, margin);
            return;
        }
        if (margin == 0.f && gapSquared < toleranceSquared)
        {
            fSetHit(normal, margin);
            return;
        }
        const f32 distance = fLengthInDouble(gap);
        if (margin != 0.f && distance - margin < tolerance)
        {
            // A segment that starts inside the margin starts inside the shape.
            if (!advanced && distance - margin < -tolerance)
            {
                return;
            }
            fSetHit(advanced ? normal : gap / distance, margin);
            return;
        }
        if (mSegment.mExtent.fDot(gap) >= GjkDevVars::gRaycastDotTolerance.fValue())
        {
            // Once advanced onto a plane that touches the shape, a gap this small is the surface
            // as closely as the distance query resolves it (its progress test needs the squared
            // distance to fall by its tolerance squared each step), and the gap's direction says
            // nothing any more: the segment has reached the shape.
            if (advanced && distance - margin < 2.f * tolerance)
            {
                fSetHit(normal, margin);
            }
            return;
        }
        advanced = true;
        normal = gap / distance;
        if (normal.fDot(mSegment.mExtent) == 0.f)
        {
            // A plane along the segment is never reached (only a dot tolerance above zero lets
            // such a step through).
            return;
        }
        const f32 fraction =
            fPlaneHitFraction(mSegment, normal, closest + normal * margin, mDebugColour, mDrawEnabled);
        mHitFraction = fraction;
        if (mDrawEnabled && GjkDevVars::gRaycastDraw)
        {
            fDrawStep(closest);
        }
        if (fraction > 1.f)
        {
            return;
        }
        point = mSegment.fPointAt(fraction);
    }
}

void tGjkRaycast::fSetHit(const Math::tVec3f& normal, f32 margin) noexcept
{
    mHit = true;
    mHitNormal = normal;
    mHitPoint = mQuery.fClosestPointA() + normal * margin;
    mHitFraction = fPlaneHitFraction(mSegment, normal, mHitPoint, mDebugColour, false);
}

void tGjkRaycast::fDrawStep(const Math::tVec3f& closest) const noexcept
{
    tDebugDraw* geometry = tDebugDraw::fInstance();
    if (geometry == nullptr)
    {
        return;
    }
    geometry->fAddSphere(Math::tSpheref(closest, 0.2f), Math::tVec4f(1.f, 0.f, 0.f, 0.75f));
    const u32 count = mQuery.fCount();
    for (u32 i = 0; i < count; ++i)
    {
        const tGjkVertex& from = mQuery.fVertex(i);
        const tGjkVertex& to = mQuery.fVertex((i + 1) % count);
        geometry->fAddLine(from.mPointA.mPoint, to.mPointA.mPoint, Math::tVec4f(1.f, 0.f, 0.f, 1.f));
        geometry->fAddLine(from.mPointB.mPoint, to.mPointB.mPoint, Math::tVec4f(0.f, 0.f, 1.f, 1.f));
    }
}
} // namespace Ekr
