/*
 * Keeps an oriented box around a body and the set of entities last found in it. Both checks end in
 * `fCheckVolume`, which carries the check points into the body's heading frame and hands over to
 * `fRequery` at the first one outside the box. `fRequery` moves the box and refreshes the
 * proximity with the same transform, so that box and set belong together. `fCachedRayCast` then
 * reads that set without searching the scene.
 */
#include "engine/scene/proximity/tCachedProximity.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/text/tEnumNames.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tEntityQueryFilter.hpp"
#include "engine/scene/world/tLogic.hpp"

namespace Ekr
{
namespace
{
// `fReportMovedDuringCritical` goes by the number: 0 prints nothing, 1 the plain line, 2 and above
// add the prefix. The order of the names has to keep to that.
const char* const cReportLevelNames[] = {"None", "Log", "Warning", "Assert"};
tDevVarEnum gMovedDuringCritical("Debug_Proximity_Errors_MovedDuringCritical", 0,
                                 tEnumNames("", cReportLevelNames, 4));

// Raised when a body left its volume while its proximity could not defer the refresh.
void fReportMovedDuringCritical(u16 requeried)
{
    const tDevVarEnum& report = gMovedDuringCritical;
    if (static_cast<u32>(report) == 0)
    {
        return;
    }
    fLogRaw(0, "%sCached proximity re-queried during a critical check (requeried %u)\n",
            static_cast<u32>(report) >= 2 ? "Warning: " : "", static_cast<u32>(requeried));
}
} // namespace

Math::tMat3f tCachedProximity::fHeadingFrame(const Math::tMat3f& world, const Math::tVec3f& heading) noexcept
{
    Math::tVec3f forward(heading.x, 0.0f, heading.z);
    if (forward.fLength() <= 1e-5f)
    {
        // Taken as it is, not flattened, so the frame of a tilted body may point up or down here.
        forward = world.fZAxis();
        if (forward.fLength() <= 1e-6f)
        {
            forward = Math::tVec3f(0.0f, 0.0f, 1.0f);
        }
    }
    // Each branch above leaves a length over its threshold, so this never divides by zero.
    forward = forward / forward.fLength();
    Math::tMat3f frame = Math::tMat3f::cIdentity;
    frame.fSetOrientation(forward, Math::tVec3f(0.0f, 1.0f, 0.0f));
    frame.fSetTranslation(world.fTranslation());
    return frame;
}

bool tCachedProximity::fIsInside(const Math::tObbf& obb, const Math::tVec3f& point) noexcept
{
    const Math::tVec3f d = point - obb.mCenter;
    for (int i = 0; i < 3; ++i)
    {
        // Compared directly with the half extents, which needs unit axes. With centre (1, 1, 1)
        // and extents (1, 2, 3), the point (0, -1, 4) gives -1, -2 and 3: on three faces, so
        // inside.
        const f32 along = d.fDot(obb.mAxes[i]);
        if (along < -obb.mExtents[i] || along > obb.mExtents[i])
        {
            return false;
        }
    }
    return true;
}

void tCachedProximity::fCheck(tLogic& owner, const Math::tVec3f& heading, const Math::tVec3f& offset)
{
    fCheckVolume(owner, heading, offset, false);
}

void tCachedProximity::fCheckCritical(tLogic& owner, const Math::tVec3f& heading)
{
    if (mProximity.mAllowDeferral == 0)
    {
        fCheckVolume(owner, heading, Math::tVec3f(0.0f, 0.0f, 0.0f), true);
    }
}

void tCachedProximity::fCheckVolume(tLogic& owner, const Math::tVec3f& heading, const Math::tVec3f& offset,
                                    bool report)
{
    tEntity* entity = owner.fOwnerEntity();
    if (entity == nullptr)
    {
        return;
    }
    const Math::tMat3f frame = fHeadingFrame(entity->fGetMatrix(), heading);
    // Without check points nothing is ever outside, and this never re-queries.
    for (const Math::tVec3f& point : mCheckPoints)
    {
        // The offset is added after the transform, so it is in world space. It moves only the
        // tested point; the new volume is placed by the frame alone.
        if (!fIsInside(mQueryObb, frame.fXformPoint(point) + offset))
        {
            fRequery(owner, frame);
            if (report)
            {
                fReportMovedDuringCritical(mRequeried);
            }
            return;
        }
    }
}

void tCachedProximity::fRequery(tLogic& owner, const Math::tMat3f& transform)
{
    // A local box from (-1, 0, -1) to (1, 2, 4) gives centre (0, 1, 1.5) and half extents (1, 1,
    // 2.5).
    const Math::tVec3f center = mLocalBox.fComputeCenter();
    const Math::tVec3f half = mLocalBox.fComputeDiagonal() * 0.5f;
    const Math::tObbf local(center, Math::tVec3f::cXAxis, Math::tVec3f::cYAxis, Math::tVec3f::cZAxis, half);
    mQueryObb = tProximityShape::fTransformObb(local, transform);
    // The old box has to go first, or each re-query would add one more shape to search.
    mProximity.fClearShapes();
    mProximity.fAddObb(local);
    // The shape was added in local space because the transform is applied here. A step of 0
    // refreshes at once only while the countdown is at 0, as it is with the default period.
    mProximity.fUpdate(0.0f, owner.fOwnerEntity(), &transform);
    mRequeried = 1;
}
void tCachedProximity::fCachedRayCast(const Math::tRayf& segment, tEntityQueryFilter& filter) const
{
    mProximity.fTestEachEntity(
        [&](tEntity* entity)
        {
            // Entities that are not spatial have no box to test and are passed over.
            if (tSpatialEntity* spatial = fLogicCast<tSpatialEntity>(entity))
            {
                filter.fVisit(segment, spatial->fSpatialObject());
            }
            return true;
        });
}
} // namespace Ekr
