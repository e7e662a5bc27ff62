#include "game/vehicle/tVehicleDriveState.hpp"

#include "game/world/path/tUnitPath.hpp"
#include "game/unit/tUnitLogic.hpp"

#include "engine/scene/render/tDebugDraw.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Gav
{
using Ekr::f32;
using Ekr::Math::tVec3f;
using Ekr::Physics::tVehicle;
using Ekr::Physics::tVehicleDriveInput;

namespace VehiclePathingDevVars
{
Ekr::tDevVarFloat gNetSpeedUpDistSqu("Gameplay_Vehicle_Pathing_NetSpeedUpDistSqu", 9.0f);
Ekr::tDevVarFloat gNetSpeedDownDistSqu("Gameplay_Vehicle_Pathing_NetSpeedDownDistSqu", 0.5f);
Ekr::tDevVarFloat gLookAheadMin("Gameplay_Vehicle_Pathing_LookAheadMin", 4.0f);
Ekr::tDevVarFloat gLookAheadMax("Gameplay_Vehicle_Pathing_LookAheadMax", 10.0f);
Ekr::tDevVarBool gSlowdownEnable("Gameplay_Vehicle_Pathing_SlowdownEnable", false);
Ekr::tDevVarFloat gSlowdownSpeed("Gameplay_Vehicle_Pathing_SlowdownSpeed", 0.5f);
Ekr::tDevVarFloat gSlowdownDistMult("Gameplay_Vehicle_Pathing_SlowdownDistMult", 4.0f);
Ekr::tDevVarFloat gIntendedSpeedBlend("Gameplay_Vehicle_Pathing_IntendedSpeedBlend", 0.2f);
Ekr::tDevVarFloat gAdditionalTargetSeparation("Gameplay_Vehicle_Pathing_AdditionalTargetSeparation", 0.0f);
Ekr::tDevVarBool gDrawDebug("Debug_Vehicle_Pathing_DrawDebug", false);
Ekr::tDevVarBool gDrawDebugMore("Debug_Vehicle_Pathing_DrawDebugMore", false);
} // namespace VehiclePathingDevVars

namespace
{
constexpr f32 cHalfPi = 1.57079633f;
constexpr f32 cBlendFrame = 1.0f / 30.0f;
// A full boost's top speed (tWheeledVehicleLogic::fDriveByPlayer).
constexpr f32 cNetCatchUpScale = 1.5f;
// How far a copy may be off its owner's trail, or behind where its owner's last record put the
// owner's vehicle, before it is put there: past a bend a copy that overshot it backs off and
// may never find its way again.
constexpr f32 cNetSnapDistance = 2.0f;
// How soon a copy within a drift of its owner is brought to the owner's place: its speed is the
// owner's and what closes the gap in that time.
constexpr f32 cNetCloseTime = 0.5f;
// What the copy's speed lags the wanted one by: a gap is reckoned from where the copy will be then.
constexpr f32 cNetSpeedLag = 0.5f;
} // namespace

bool tVehicleDriveState::fSnapToOwner(tVehicle& vehicle, const tUnitPath& path)
{
    if (!path.fNetDriven())
    {
        return false;
    }
    const bool first = mNetSteered == 0;
    mNetSteered = 1;
    if (path.fNetTrail().size() < 2)
    {
        return false;
    }
    // Off the trail, or behind where the last record put the owner (which is there or beyond):
    // put at that place. (The reckoned place beyond it may be ahead of the owner's: the pace
    // is the one the records told, and the owner may have slowed since.) A copy born after its
    // owner drove on starts at the owner's place, reckoned, as a soldier's copy does.
    const tVec3f p = vehicle.mTransform.fTranslation();
    const f32 place = path.fNetTrailPlace(p);
    const tVec3f foot = path.fNetTrailPoint(place);
    const f32 off = tVec3f(foot.x - p.x, 0.0f, foot.z - p.z).fLength();
    const f32 along = path.fNetRecordedAlong();
    f32 at = std::max(along, place);
    if ((!first || !path.fNetBornBehind(p, at)) && !(off > cNetSnapDistance) &&
        !(along - place > cNetSnapDistance))
    {
        return false;
    }
    const tVec3f owner = path.fNetTrailPoint(at);
    // Along the trail there, upright, at the owner's pace.
    const tVec3f ahead = path.fNetTrailPoint(at + 1.0f) - owner;
    tVec3f z(ahead.x, 0.0f, ahead.z);
    const f32 length = z.fLength();
    if (!(length > 1e-4f))
    {
        return false;
    }
    z = z / length;
    const tVec3f y(0.0f, 1.0f, 0.0f);
    Ekr::Math::tMat3f placed = vehicle.mTransform;
    placed.fSetXAxis(y.fCross(z));
    placed.fSetYAxis(y);
    placed.fSetZAxis(z);
    placed.fSetTranslation(tVec3f(owner.x, p.y, owner.z));
    vehicle.fTeleport(placed);
    vehicle.fSetVelocity(z * path.fNetPace());
    mAppliedSpeed = path.fNetPace();
    return true;
}

f32 tVehicleDriveState::fLookAhead(f32 speed) noexcept
{
    return std::clamp(speed, VehiclePathingDevVars::gLookAheadMin.mValue,
                      VehiclePathingDevVars::gLookAheadMax.mValue);
}

f32 tVehicleDriveState::fCornerSpeed(f32 topSpeed, f32 angle) noexcept
{
    const f32 f = 1.0f - std::clamp(angle, 0.0f, cHalfPi) / cHalfPi;
    const f32 slowest = topSpeed * VehiclePathingDevVars::gSlowdownSpeed.mValue;
    return slowest + (topSpeed - slowest) * f;
}

void tVehicleDriveState::fDrawDebug(const tVehicle& vehicle, const tUnitPath& path, const tVec3f& aim)
{
    Ekr::tDebugDraw* draw = Ekr::tDebugDraw::fInstance();
    if (draw == nullptr || !VehiclePathingDevVars::gDrawDebug.mValue)
    {
        return;
    }
    const tVec3f p = vehicle.mTransform.fTranslation();
    const tVec3f next = path.fTargetPosition();
    draw->fAddLine(p, next, Ekr::Math::tVec4f(1.0f, 1.0f, 0.0f, 1.0f));
    draw->fAddSphere(Ekr::Math::tSpheref(aim, 0.5f), Ekr::Math::tVec4f(0.0f, 1.0f, 0.0f, 0.125f));
    if (VehiclePathingDevVars::gDrawDebugMore.mValue)
    {
        const tVec3f pivot = vehicle.mTransform.fXformPoint(vehicle.fSteerPivot());
        draw->fAddSphere(Ekr::Math::tSpheref(pivot, 0.25f), Ekr::Math::tVec4f(1.0f, 0.0f, 0.0f, 0.125f));
        draw->fAddSphere(Ekr::Math::tSpheref(next, 0.5f), Ekr::Math::tVec4f(0.0f, 0.0f, 1.0f, 0.125f));
    }
}

bool tVehicleDriveState::fDriveAlongPath(tVehicleDriveInput& controls, const tVehicle& vehicle,
                                         const tUnitLogic& unit, tUnitPath& path, f32 dt)
{
    const tVec3f p = vehicle.mTransform.fTranslation();
    const f32 s = vehicle.fForwardSpeed();
    // The top speed without the last input's scale (a copy's catch-up below).
    const f32 lastScale = vehicle.fDriveInput().mMaxSpeedScale;
    const f32 top = vehicle.fMaxSpeed() / (lastScale > 0.0f ? lastScale : 1.0f);
    f32 wanted = unit.fThrottleScale() * unit.fThrottle() * top * vehicle.fAiSpeedFraction();
    controls = tVehicleDriveInput{};

    // A path driven from the network follows the trail of its owner's waypoints to the
    // replicated target: at full speed while the target is far ahead along the trail, not at all
    // once it is reached or behind. Its aim point lies the look-ahead along the trail, as the
    // owner's lies along its path: an aim at the target itself, a few metres off, would be
    // inside the truck's turning circle, and backing off from it would leave the copy behind.
    const bool follow = path.fNetDriven();
    tVec3f aim(0.0f, 0.0f, 0.0f);
    f32 owed = std::numeric_limits<f32>::max();
    if (follow)
    {
        // Its owner's unit drives the road as it would: at the speed it asks for there (its pace
        // until its records tell one), and no faster than its top speed.
        path.fSetNetKnownPace(std::max(0.0f, wanted));
        path.fSetNetPaceLimit(top);
        const f32 place = path.fNetTrailPlace(p);
        const f32 gap = path.fNetTargetAlong() - place;
        const f32 d2 = gap < 0.0f ? 0.0f : gap * gap;
        if (path.fNetDrift() > 0.0f && path.fNetBehind(p) > path.fNetDrift())
        {
            // Its owner's unit may drive at its top speed too: a copy left behind it (records
            // held back by a lost datagram) gains on it only past that speed, as a boost lets a
            // driven vehicle run, until it is within a drift of it again.
            wanted = top * cNetCatchUpScale;
        }
        else if (d2 > VehiclePathingDevVars::gNetSpeedUpDistSqu.mValue)
        {
            wanted = top;
        }
        else if (d2 < VehiclePathingDevVars::gNetSpeedDownDistSqu.mValue)
        {
            wanted = 0.0f;
        }
        // Not past where the owner may have driven since its last record: at the owner's speed
        // there, gaining on that place (a catch-up too, so that it does not run past it) or
        // falling back to it within cNetCloseTime.
        const f32 owner = path.fNetOwnerSpeed();
        const f32 room = path.fNetReachAlong() - place;
        owed = std::max(0.0f, owner + (room - (s - owner) * cNetSpeedLag) / cNetCloseTime);
        wanted = std::min(wanted, owed);
        if (wanted > top)
        {
            controls.mMaxSpeedScale = cNetCatchUpScale;
        }
        aim = path.fNetTrailPoint(place + fLookAhead(s));
    }
    if (path.fRingCount() == 0 || path.fPathMode() == tUnitPath::PATH_MODE_STOP)
    {
        controls.mBrake = 1.0f;
        return true;
    }

    const f32 minRadius = vehicle.fTurnRadius(s);
    const bool chase = path.fChaseMode() && !follow;
    if (chase)
    {
        aim = path.fChasePoint();
    }
    else if (!follow)
    {
        f32 distance = 0.0f;
        f32 fraction = 0.0f;
        tVec3f closest;
        if (path.fProjectOntoPath(p, fLookAhead(s), distance, closest, aim, fraction) == 2 &&
            path.fRingCount() >= 2)
        {
            path.fSetPassedTarget();
        }
    }

    if (VehiclePathingDevVars::gSlowdownEnable.mValue)
    {
        const f32 angle =
            std::acos(std::clamp(path.fSegmentDirection().fDot(path.fNextSegmentDirection()), -1.0f, 1.0f));
        const f32 corner = fCornerSpeed(top, angle);
        const f32 slowDistance =
            vehicle.fTurnRadius(top - corner) * VehiclePathingDevVars::gSlowdownDistMult.mValue;
        if (slowDistance > (path.fTargetPosition() - p).fLength() && s > corner && !(corner > wanted))
        {
            wanted = corner;
        }
    }

    // The turning circle through the steering pivot, tangent to the heading, through the aim
    // point taken flat into the vehicle's frame.
    const tVec3f local =
        vehicle.mTransform.fInverse().fXformPoint(tVec3f(aim.x, p.y, aim.z)) - vehicle.fSteerPivot();
    const f32 dx = local.x;
    const f32 dz = local.z;
    const f32 h = 0.5f * std::sqrt(dx * dx + dz * dz);
    bool backOff = false;
    f32 steering = 0.0f;
    if (std::fabs(h) <= 0.00001f)
    {
        backOff = true;
    }
    else
    {
        const f32 radius = h / std::cos(std::atan2(dz, dx));
        steering = std::clamp(vehicle.fSteerForRadius(radius, s), -1.0f, 1.0f);
        // A copy whose aim lies ahead goes on at full lock: its aim runs round the trail's
        // bend, which its owner took at speed on a rounder line, and backing off would leave it
        // standing behind until it is put on the trail again.
        backOff = dz <= 0.0f || (std::fabs(radius) <= minRadius && !follow);
    }
    if (backOff)
    {
        wanted *= -0.5f;
    }
    else if (chase)
    {
        wanted *= path.fChaseSpeedFactor(p, aim);
    }
    controls.mSteer = s < 0.0f ? -steering : steering;
    fDrawDebug(vehicle, path, aim);

    mBlendStart = mBlendEnd = VehiclePathingDevVars::gIntendedSpeedBlend.mValue;
    const f32 t = mBlendDuration > 0.0f ? std::min(1.0f, mBlendElapsed / mBlendDuration) : 1.0f;
    const f32 factor = mBlendStart + (mBlendEnd - mBlendStart) * t;
    mAppliedSpeed += factor * (dt / cBlendFrame) * (wanted - mAppliedSpeed);
    // A copy brakes at once for its owner's place: the blend would hold it on past it.
    mAppliedSpeed = std::min(mAppliedSpeed, owed);
    mBlendElapsed += dt;
    if (dt > 0.0f)
    {
        vehicle.fComputeThrottleBrake(mAppliedSpeed, s, dt, controls, mAppliedSpeed);
    }
    return true;
}
} // namespace Gav
