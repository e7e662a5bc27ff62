#include "game/world/net/tNetUnitPathSync.hpp"

#include "game/level/net/tNetSyncArray.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/unit/trees/tNetSpawnedUnitSync.hpp"
#include "game/world/path/tUnitPath.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/files/tBinaryStream.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using namespace Ekr;
using Math::tVec3f;

namespace
{
tDevVarFloat gSyncDistance("Network_SyncPositionIfDeltaBiggerThan", 1.0f);

tVec3f fForwardOf(const tEntity* entity, const tVec3f& fallback)
{
    return entity != nullptr ? entity->fGetMatrix().fZAxis() : fallback;
}
} // namespace

tNetWaypointRecord tNetWaypointRecord::fOf(const tVec3f& position, const tVec3f& facing, const tEntity* waypoint)
{
    tNetWaypointRecord record;
    record.mPosition = position;
    record.mFacing = facing;
    if (waypoint != nullptr)
    {
        const s32 kind = waypoint->fQueryEnumValue(cEnumWaypointKind, static_cast<s32>(cNoKind));
        record.mKind = kind >= 0 ? static_cast<u32>(kind) : cNoKind;
        record.mBlend = waypoint->fHasAnyGameTag(cBlendTag) ? 1 : 0;
    }
    return record;
}

f32 tNetUnitPathSync::fSyncDistance() noexcept
{
    return gSyncDistance.mValue;
}

void tNetUnitPathSync::fSetSyncDistance(f32 distance) noexcept
{
    gSyncDistance.mValue = distance;
}

void tNetUnitPathSync::fInstallAsPathMaker() noexcept
{
    tNetSpawnedUnitSync::fSetPathMaker(
        [](bool authority, u16 syncId) -> tNetSyncComponent* { return new tNetUnitPathSync(authority, syncId); },
        [](tNetSyncComponent& path, tUnitLogic& unit, u32 pathArgument)
        {
            if (auto* sync = dynamic_cast<tNetUnitPathSync*>(&path))
            {
                sync->fAttach(unit, pathArgument);
            }
        });
}

void tNetUnitPathSync::fAttach(tUnitLogic& unit, u32 pathArgument)
{
    fLink(unit);
    tUnitPath* path = unit.fUnitPath();
    const tEntity* waypoint = path != nullptr ? path->fWaypoint() : nullptr;
    if (waypoint == nullptr)
    {
        return;
    }
    path->fResetNetTarget(pathArgument, !fIsAuthority());
    // A copy's unit walks on between records: steered twice the drift ahead of the distance
    // last heard (the owner's unit may be one drift ahead without a record, and the copy's
    // throttle eases off only within the last metre of its steer point).
    path->fSetNetLead(fIsAuthority() ? 0.0f : 2.0f * fSyncDistance());
    path->fSetNetDrift(fSyncDistance());
    const tVec3f facing = fForwardOf(waypoint, tVec3f(0.0f, 0.0f, 1.0f));
    mCurrent = tNetWaypointRecord::fOf(waypoint->fGetPosition(), facing, nullptr);
    mPrevious = mCurrent;
    mLastSent = 0.0f;
    fHandSegment(*path);
    path->fSetNetFacing(facing);
}

void tNetUnitPathSync::fPushWaypoint(const tVec3f& position, const tVec3f& facing, const tEntity* waypoint)
{
    mPrevious = mCurrent;
    mCurrent = tNetWaypointRecord::fOf(position, facing, waypoint);
    if (fIsAuthority())
    {
        mQueue.push_back(mCurrent);
    }
}

tUnitPath* tNetUnitPathSync::fLivePath() const
{
    tUnitLogic* unit = fUnit();
    tUnitPath* path = unit != nullptr ? unit->fUnitPath() : nullptr;
    const tEntity* owner = path != nullptr ? path->fOwnerEntity() : nullptr;
    return owner != nullptr && unit->fSceneGraph() != nullptr ? path : nullptr;
}

void tNetUnitPathSync::fHandSegment(tUnitPath& path) const
{
    path.fSetNetSegment(mCurrent.mPosition, mPrevious.mPosition);
}

bool tNetUnitPathSync::fSerialize(tBinaryStream& stream)
{
    tUnitPath* path = fIsAuthority() ? fLivePath() : nullptr;
    if (path == nullptr)
    {
        return false;
    }
    const tVec3f position = fUnit()->fOwnerEntity()->fGetPosition();
    const tVec3f target = path->fTargetPosition();
    const tEntity* previous = path->fPreviousWaypoint();
    f32 distance = 0.0f;
    bool movedOn = false;
    // The path moved on: its new segment goes at once, from where it starts as the unit walks
    // it (the previous waypoint with the unit's lane), whether the unit has passed that start or
    // not: a unit whose path looks ahead (a driven vehicle) moves its target on before it
    // reaches the point, and holding the record back until it passed it would leave the copy
    // the bend's waypoints only once the unit is round it. The distance is then counted from the
    // segment's start, below 0 while the unit is short of it.
    if (!target.fEqual(mCurrent.mPosition, cSamePoint))
    {
        const tVec3f from = path->fSegmentStart();
        tVec3f direction = target - from;
        const f32 length = direction.fLength();
        if (length > 1e-6f)
        {
            direction = direction / length;
        }
        if (!from.fEqual(mCurrent.mPosition, cSamePoint))
        {
            fPushWaypoint(from, fForwardOf(previous, direction), previous);
        }
        fPushWaypoint(target, fForwardOf(path->fWaypoint(), direction), path->fWaypoint());
        fHandSegment(*path);
        distance = (position - from).fDot(direction);
        movedOn = true;
    }
    if (!movedOn)
    {
        distance = path->fNetDirection().fDot(position - mPrevious.mPosition);
        if (!(std::fabs(distance - mLastSent) > fSyncDistance()))
        {
            return false;
        }
    }
    mLastSent = distance;
    tArchiveWriter archive(stream);
    archive.fF32(mLastSent);
    // Past 255 new waypoints the rest go with the next send.
    const std::size_t sent = std::min<std::size_t>(mQueue.size(), NetSyncArray::cMaxCount);
    std::vector<tNetWaypointRecord> batch(mQueue.begin(), mQueue.begin() + static_cast<std::ptrdiff_t>(sent));
    fWriteCountedArray(archive, batch);
    mQueue.erase(mQueue.begin(), mQueue.begin() + static_cast<std::ptrdiff_t>(sent));
    return true;
}

void tNetUnitPathSync::fDeserialize(tBinaryStream& stream)
{
    tUnitPath* path = fIsAuthority() ? nullptr : fLivePath();
    if (path == nullptr)
    {
        return;
    }
    tArchiveReader archive(stream);
    f32 distance = 0.0f;
    archive.fF32(distance);
    std::vector<tNetWaypointRecord> waypoints;
    fReadCountedArray(archive, waypoints);
    if (!archive.fOk() || !std::isfinite(distance))
    {
        return;
    }
    // Each waypoint in turn, so that the path's trail takes every one its owner moved on to.
    for (const tNetWaypointRecord& waypoint : waypoints)
    {
        mPrevious = mCurrent;
        mCurrent = waypoint;
        fHandSegment(*path);
    }
    path->fSetNetProgress(distance);
    tVec3f facing = path->fNetDirection();
    if (mCurrent.mBlend != 0)
    {
        const f32 length = path->fNetSegmentLength();
        const f32 d = length > 0.0f ? distance / length : 0.0f;
        facing = mPrevious.mFacing + (mCurrent.mFacing - mPrevious.mFacing) * d;
        const f32 size = facing.fLength();
        facing = size < 1e-6f ? tVec3f(0.0f, 0.0f, 1.0f) : facing / size;
    }
    path->fSetNetFacing(facing);
}
} // namespace Gav
