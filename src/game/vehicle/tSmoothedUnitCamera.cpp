#include "game/vehicle/tSmoothedUnitCamera.hpp"

#include "game/unit/tUnitLogic.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/math/tRay.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tRayHitQuery.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tSpatialQueries.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using Ekr::f32;
using Ekr::Gfx::tTripod;
using Ekr::Math::tMat3f;
using Ekr::Math::tVec3f;

namespace
{
constexpr f32 cTick = 1.0f / 30.0f;
Ekr::tDevVarFloat gDistFromTerrain("Gameplay_Vehicle_Camera_DistFromTerrain", 1.25f);
} // namespace

Ekr::u32 tSmoothedUnitCamera::fClassId() noexcept
{
    static const Ekr::u32 id = fNewClassId();
    return id;
}

tSmoothedUnitCamera::tSmoothedUnitCamera(Ekr::Gfx::tViewport* viewport, tPlayer* player)
    : tUseUnitCamera(viewport, player)
{
}

Ekr::tCameraController* tSmoothedUnitCamera::fQueryDerived(Ekr::u32 classId) noexcept
{
    return classId == fClassId() ? this : tUseUnitCamera::fQueryDerived(classId);
}

void tSmoothedUnitCamera::fSetActive(bool active)
{
    if (active && !fIsActive())
    {
        mFirstFrame = true;
    }
    tUseUnitCamera::fSetActive(active);
}

tTripod tSmoothedUnitCamera::fDefaultTripod(const tUnitLogic* unit, const tMat3f& frame, f32 distanceOffset)
{
    tVec3f look(0.0f, 0.0f, 1.0f);
    tVec3f eye(0.0f, 0.0f, 0.0f);
    f32 distance = 1.0f;
    if (unit != nullptr)
    {
        unit->fCameraViewLocal(look, eye);
        distance = std::max(std::fabs(look.fDot(eye)), 0.1f);
    }
    const tVec3f dir = tVec3f(frame.fXformVector(look)).fNormalizeSafe(tVec3f(0.0f, 0.0f, 1.0f));
    const tVec3f pivot = frame.fXformPoint(eye);
    return tTripod{pivot + dir * distanceOffset, pivot + dir * distance, tVec3f(0.0f, 1.0f, 0.0f)};
}

void tSmoothedUnitCamera::fSmooth(tTripod& smoothed, bool& first, const tTripod& target, f32 dt, f32 rate) noexcept
{
    if (first || !(rate > 0.0f))
    {
        smoothed = target;
        first = false;
        return;
    }
    smoothed = tTripod::fBlendAroundEye(smoothed, target, std::min(dt / cTick * rate, 1.0f));
}

tTripod tSmoothedUnitCamera::fCollide(const tTripod& tripod, const tUnitLogic& unit)
{
    Ekr::tEntity* owner = unit.fOwnerEntity();
    const Ekr::tSceneGraph* scene = owner != nullptr ? owner->fSceneGraph() : nullptr;
    const tVec3f toLook = tripod.mLookAt - tripod.mEye;
    const f32 length = toLook.fLength();
    if (scene == nullptr || !(length > 1e-6f))
    {
        return tripod;
    }
    const tVec3f reference = owner->fGetMatrix().fXformPoint(unit.fTargetOffset());
    const tVec3f start = tripod.mEye + toLook * ((reference - tripod.mEye).fLength() / length);
    Ekr::Math::tRayf ray;
    ray.mOrigin = start;
    ray.mExtent = tripod.mEye - start;
    Ekr::tRayHitQuery query;
    query.mIgnore.fPushBack(owner);
    for (Ekr::u32 i = 0; i < scene->fSpatialSetCount(); ++i)
    {
        Ekr::fRaySearchSet(*scene, ray, query, i);
    }
    if (query.mHitEntity == nullptr || query.mHitFraction < 0.0f || query.mHitFraction > 1.0f)
    {
        return tripod;
    }
    const tVec3f hit = start + ray.mExtent * query.mHitFraction;
    const tVec3f back = tripod.mLookAt - hit;
    const f32 room = back.fLength();
    tTripod moved = tripod;
    moved.mEye = room > 1e-6f ? hit + back * (gDistFromTerrain.mValue / room) : hit;
    moved.mLookAt = moved.mEye + toLook;
    return moved;
}

void tSmoothedUnitCamera::fOnTick(f32 dt)
{
    if (fIsActive() && dt > 0.0f)
    {
        fTickPlacement(dt);
    }
}

tTripod tSmoothedUnitCamera::fUpdateTripod(f32 dt, const tTripod&)
{
    const tTripod target = fSteady(dt);
    const tVec3f before = mSmoothed.mEye;
    const bool first = mFirstFrame;
    fSmooth(mSmoothed, mFirstFrame, target, dt, fFollowRate());
    fOnFollowed(before, first, dt);
    return mSmoothed;
}

tTripod tSmoothedUnitCamera::fCollideEye(const tTripod& tripod) const
{
    const tUnitLogic* unit = fFollowedUnit();
    return unit != nullptr ? fCollide(tripod, *unit) : tripod;
}

Ekr::tEntity* tSmoothedUnitCamera::fUnitEntity() const
{
    const tUnitLogic* unit = fFollowedUnit();
    return unit != nullptr ? unit->fOwnerEntity() : nullptr;
}
} // namespace Gav
