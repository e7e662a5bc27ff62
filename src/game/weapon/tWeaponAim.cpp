// The weapon's aim: where its first muzzle stands, the point it aims at on its target, the
// direction, distance and pitch that reach it, and the ring it may take targets in.

#include "game/weapon/tWeapon.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/math/Ballistics.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tLogic.hpp"
#include "game/player/tPlayer.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace Gav
{
using namespace Ekr;
using Math::tVec3f;

namespace
{
constexpr f32 cRadToDeg = 57.295776f;
constexpr f32 cDegToRad = 0.017453292f;

std::atomic<tWeapon::tTargetPointFunction> gTargetPoint{nullptr};
std::atomic<tWeapon::tTargetCooldownFunction> gTargetCooldown{nullptr};
std::atomic<tWeapon::tUnitTeamTypeFunction> gUnitTeamType{nullptr};
std::atomic<tWeapon::tLiveTargetFunction> gLiveTarget{nullptr};
std::atomic<tWeapon::tRemoteCopyFunction> gRemoteCopy{nullptr};
std::atomic<tWeapon::tRemoteCopyFunction> gTurretCopy{nullptr};
std::atomic<tWeapon::tTargetGateFunction> gTargetGate{nullptr};
tDevVarBool gAlwaysPlayerCast("Perf_Weapons_AlwaysPlayerCast", false);
tDevVarS32 gPlayerCastCount("Perf_Weapons_PlayerCastCount", 3);
std::atomic<tWeapon::tLineOfFireFunction> gLineOfFire{nullptr};

const tEntity* fPivot(const tWeaponCreateParams& params) noexcept
{
    const tEntity* turret = params.mTurretEntity.fGetEntity();
    return turret != nullptr ? turret : params.mOwnerEntity.fGetEntity();
}

void fTargetPointAndVelocity(tLogic& target, tVec3f& point, tVec3f& velocity)
{
    point = tVec3f(0.0f, 0.0f, 0.0f);
    velocity = tVec3f(0.0f, 0.0f, 0.0f);
    if (const tWeapon::tTargetPointFunction function = gTargetPoint.load(std::memory_order_acquire))
    {
        function(target, point, velocity);
    }
    else if (const tEntity* entity = fLogicCast<tEntity>(&target))
    {
        point = entity->fGetPosition();
    }
    else if (const tEntity* owner = target.fOwnerEntity())
    {
        point = owner->fGetPosition();
    }
}
} // namespace

void tWeapon::fSetTargetPointFunction(tTargetPointFunction function) noexcept
{
    gTargetPoint.store(function, std::memory_order_release);
}

tVec3f tWeapon::fTargetPoint(tLogic* target)
{
    tVec3f point(0.0f, 0.0f, 0.0f);
    tVec3f velocity;
    if (target != nullptr)
    {
        fTargetPointAndVelocity(*target, point, velocity);
    }
    return point;
}

tVec3f tWeapon::fLeadPoint(tLogic* target) const
{
    tVec3f point(0.0f, 0.0f, 0.0f);
    tVec3f velocity(0.0f, 0.0f, 0.0f);
    if (target == nullptr)
    {
        return point;
    }
    fTargetPointAndVelocity(*target, point, velocity);
    if (mDesc->mLeadTarget != 0 && velocity.fLengthSquared() > 0.0f)
    {
        const f32 time = fTimeToTarget(point);
        point = point + velocity * (std::max(time, 0.0f) + 1.0f / 15.0f);
    }
    return point;
}

tVec3f tWeapon::fFirstMuzzlePosition() const noexcept
{
    if (const tEntity* muzzle = fMuzzleEntity(0))
    {
        return muzzle->fGetPosition();
    }
    const tEntity* pivot = fPivot(mInstance->mParams);
    return pivot != nullptr ? pivot->fGetPosition() : tVec3f(0.0f, 0.0f, 0.0f);
}

tEntity* tWeapon::fMuzzleEntity(u32 muzzle) const noexcept
{
    const std::vector<tWeaponCreateParams::tMuzzle>& muzzles = mInstance->mParams.mMuzzles;
    return muzzle < muzzles.size() ? muzzles[muzzle].mEntity.fGetEntity() : nullptr;
}

tVec3f tWeapon::fTurretHeading() const noexcept
{
    const tEntity* pivot = fPivot(mInstance->mParams);
    tVec3f heading = pivot != nullptr ? pivot->fGetMatrix().fZAxis() : tVec3f(0.0f, 0.0f, 1.0f);
    heading.y = 0.0f;
    const f32 length = heading.fLength();
    return length > 1e-6f ? heading / length : tVec3f(0.0f, 0.0f, 1.0f);
}

bool tWeapon::fInReachRing(const tVec3f& point) const noexcept
{
    const tVec3f from = fFirstMuzzlePosition();
    const f32 dx = point.x - from.x;
    const f32 dz = point.z - from.z;
    const f32 d2 = dx * dx + dz * dz;
    const f32 inner = mDesc->fMinRange(&mOverrides);
    const f32 outer = mDesc->fMaxRange(&mOverrides);
    if (d2 < inner * inner || d2 > outer * outer)
    {
        return false;
    }
    if (mAimConeSet == 0)
    {
        return true;
    }
    const f32 horizontal = std::sqrt(d2);
    if (horizontal < 0.01f)
    {
        return false;
    }
    const f32 cosine = std::clamp((mAimConeAxis.x * dx + mAimConeAxis.z * dz) / horizontal, -1.0f, 1.0f);
    return std::acos(cosine) < mAimConeHalfAngle;
}

void tWeapon::fSetAimCone(const tVec3f& axis, f32 halfAngle) noexcept
{
    fSetAimConeAxis(axis);
    mAimConeHalfAngle = halfAngle;
    mAimConeSet = 1;
}

void tWeapon::fSetAimConeAxis(const tVec3f& axis) noexcept
{
    // The cone is horizontal: a degenerate axis keeps the one before.
    const tVec3f flat(axis.x, 0.0f, axis.z);
    const f32 length = flat.fLength();
    if (length > 1e-6f)
    {
        mAimConeAxis = flat / length;
    }
}

tVec3f tWeapon::fAimConeAxis() const noexcept
{
    return mAimConeSet != 0 ? mAimConeAxis : fTurretHeading();
}

void tWeapon::fSetTargetCooldownFunction(tTargetCooldownFunction function) noexcept
{
    gTargetCooldown.store(function, std::memory_order_release);
}

void tWeapon::fSetUnitTeamTypeFunction(tUnitTeamTypeFunction function) noexcept
{
    gUnitTeamType.store(function, std::memory_order_release);
}

void tWeapon::fSetLiveTargetFunction(tLiveTargetFunction function) noexcept
{
    gLiveTarget.store(function, std::memory_order_release);
}

tLogic* tWeapon::fLiveTarget(tEntity* entity, s32 team)
{
    const tLiveTargetFunction function = gLiveTarget.load(std::memory_order_acquire);
    return function != nullptr ? function(entity, team) : nullptr;
}

void tWeapon::fSetRemoteCopyFunction(tRemoteCopyFunction function) noexcept
{
    gRemoteCopy.store(function, std::memory_order_release);
}

void tWeapon::fSetTurretCopyFunction(tRemoteCopyFunction function) noexcept
{
    gTurretCopy.store(function, std::memory_order_release);
}

void tWeapon::fSetTargetGateFunction(tTargetGateFunction function) noexcept
{
    gTargetGate.store(function, std::memory_order_release);
}

bool tWeapon::fIsRemoteCopy() const noexcept
{
    const tRemoteCopyFunction remote = gRemoteCopy.load(std::memory_order_acquire);
    return remote != nullptr && remote(*this);
}

void tWeapon::fSetLineOfFireFunction(tLineOfFireFunction function) noexcept
{
    gLineOfFire.store(function, std::memory_order_release);
}

bool tWeapon::fLineOfFireBlocked(const tVec3f& point) const
{
    if (mDesc->mLineOfFire == 0)
    {
        return false;
    }
    const tLineOfFireFunction function = gLineOfFire.load(std::memory_order_acquire);
    return function != nullptr && function(*this, fFirstMuzzlePosition(), point);
}

f32 tWeapon::fTakeTargetCooldown(tLogic& target)
{
    const tTargetCooldownFunction function = gTargetCooldown.load(std::memory_order_acquire);
    return function != nullptr ? function(target) : 0.0f;
}

f32 tWeapon::fGravity() const noexcept
{
    const f32 gravity = mDesc->fGravity(&mOverrides);
    return gravity != 0.0f ? gravity : -9.8f;
}

bool tWeapon::fStraightPitchTo(const tVec3f& point, f32& pitch) const noexcept
{
    const tVec3f d = point - fFirstMuzzlePosition();
    const f32 length = d.fLength();
    // A point at the muzzle is taken along the default axis (0, 0, 1), which is level.
    const f32 sine = length > 1e-6f ? d.y / length : 0.0f;
    pitch = std::asin(std::clamp(sine, -1.0f, 1.0f)) * cRadToDeg;
    return pitch >= std::min(fMinPitch(), fMaxPitch()) && pitch <= fMaxPitch();
}

bool tWeapon::fBallisticPitchTo(const tVec3f& point, f32& pitch) const noexcept
{
    f32 angle = 0.0f;
    if (!fBallisticLaunchAngleTo(angle, fProjectileSpeed(), fFirstMuzzlePosition(), point, fGravity(),
                                 mHighArc != 0))
    {
        return false;
    }
    pitch = angle * cRadToDeg;
    return pitch >= std::min(fMinPitch(), fMaxPitch()) && pitch <= fMaxPitch();
}

f32 tWeapon::fStraightTimeToTarget(const tVec3f& point) const noexcept
{
    const f32 s = fProjectileSpeed();
    const f32 d = (point - fFirstMuzzlePosition()).fLength();
    const f32 a = mDesc->fProjectileAcceleration(&mOverrides);
    if (std::fabs(a) <= 1e-5f)
    {
        return s > 0.0f ? d / s : -1.0f;
    }
    return (std::sqrt(2.0f * std::fabs(a) * d + s * s) + s) / a;
}

f32 tWeapon::fBallisticTimeToTarget(const tVec3f& point) const noexcept
{
    f32 time = -1.0f;
    const f32 drop = fFirstMuzzlePosition().y - point.y;
    if (!fBallisticFlightTime(time, mPitch * cDegToRad, fProjectileSpeed(), drop, fGravity()))
    {
        return -1.0f;
    }
    return time;
}

u32 tWeapon::fAdvanceMuzzle() noexcept
{
    const u32 count = mInstance->mParams.mMuzzleCount;
    mNextMuzzle = count != 0 ? (mNextMuzzle + 1) % count : 0;
    return mNextMuzzle;
}

void tWeapon::fUpdateAim()
{
    mWithinReach = 0;
    mReticleOnTargetType = 0;
    mReticleOnFriend = 0;
    const tPlayer* player = fPlayer();
    const bool user = fOwnerIsPlayerControlled();
    // A player aims at what is under the reticle while the screen aim is on, else at nothing.
    tLogic* target = nullptr;
    if (!user)
    {
        target = mCurrentTarget.fGet();
    }
    else if (mScreenAimActive != 0)
    {
        target = mScreenTarget.fGet();
        s32 team = 0;
        s32 unitType = 0;
        const tUnitTeamTypeFunction teamType = gUnitTeamType.load(std::memory_order_acquire);
        if (target != nullptr && teamType != nullptr && teamType(*target, team, unitType))
        {
            if (team == player->fTeam())
            {
                mReticleOnFriend = 1;
            }
            else if (mDesc->fTargetUnitTypeIndex(static_cast<u32>(unitType)) >= 0)
            {
                mReticleOnTargetType = 1;
            }
        }
    }
    const bool remoteUser = user && !player->fIsLocalUser();
    if (!user || mScreenAimActive != 0)
    {
        if (target != nullptr && !user)
        {
            mAimPoint = fLeadPoint(target);
        }
        else if (mScreenAimActive != 0)
        {
            mAimPoint = mScreenAimPoint;
        }
        else if (mForcedAimPointSet != 0)
        {
            mAimPoint = mForcedAimPoint;
        }
        else if (remoteUser)
        {
            mAimPoint = mScreenAimPoint;
        }
    }
    else if (mForcedAimPointSet != 0)
    {
        mAimPoint = mForcedAimPoint;
    }
    else if (remoteUser)
    {
        mAimPoint = mScreenAimPoint;
    }
    // A copied vehicle turret keeps the aim the network gives it.
    const tRemoteCopyFunction turretCopy = gTurretCopy.load(std::memory_order_acquire);
    if (turretCopy != nullptr && turretCopy(*this))
    {
        return;
    }
    const tTargetGateFunction gate = gTargetGate.load(std::memory_order_acquire);
    if (target != nullptr && gate != nullptr && !gate())
    {
        target = nullptr;
    }
    if (target != nullptr)
    {
        mHasTarget = 1;
    }
    else
    {
        mHasTarget = 0;
        tLogic* override = mAITargetOverride.fGet();
        if (override == nullptr || user)
        {
            mAimDirection = tVec3f(0.0f, 0.0f, 1.0f);
            mAimDistance = 1e10f;
            return;
        }
        mAimPoint = fLeadPoint(override);
    }
    const tVec3f muzzle = fFirstMuzzlePosition();
    const tVec3f d = mAimPoint - muzzle;
    mAimDistance = d.fLength();
    mAimDirection = mAimDistance > 1e-6f ? d / mAimDistance : tVec3f(0.0f, 0.0f, 1.0f);
    f32 pitch = mTargetPitch;
    mWithinReach = fComputePitchTo(mAimPoint, pitch) ? 1 : 0;
    mTargetPitch = pitch;
    mYaw = std::atan2(mAimPoint.x - muzzle.x, mAimPoint.z - muzzle.z);
}

bool tWeapon::fPlayerCastDue(s32 every) noexcept
{
    ++mPlayerCastCounter;
    if (static_cast<s32>(mPlayerCastCounter) > every)
    {
        mPlayerCastCounter = 0;
        return true;
    }
    return mRemoteFire == 0 && fOwnerIsPlayerControlled();
}

void tWeapon::fUpdateScreenAim(const tScreenCast& cast)
{
    if (mShellCamActive != 0)
    {
        mScreenAimActive = 0;
        return;
    }
    const tPlayer* player = fPlayer();
    if (player != nullptr && player->fUser() != nullptr && !player->fIsLocalUser())
    {
        return;
    }
    if (!gAlwaysPlayerCast && !fPlayerCastDue(gPlayerCastCount.fValue()))
    {
        return;
    }
    tVec3f point = mScreenAimPoint;
    tEntity* hit = nullptr;
    if (cast && cast(fFirstMuzzlePosition(), point, hit))
    {
        mScreenAimPoint = point;
        if (hit != mScreenTarget.fGetEntity())
        {
            mScreenTarget.fReset(hit);
        }
        mScreenAimActive = 1;
    }
    else
    {
        mScreenAimActive = 0;
    }
}

bool tWeapon::fIsAimingNearTarget() const noexcept
{
    bool near = mDesc->mAlwaysNearTarget != 0;
    if (!near && std::fabs(mTargetPitch - mPitch) <= 1.0f)
    {
        // The heading must lie within 5 degrees of the horizontal aim direction; a target
        // straight above or below has no horizontal direction and passes.
        tVec3f flat(mAimDirection.x, 0.0f, mAimDirection.z);
        const f32 length = flat.fLength();
        near = length <= 1e-6f ||
               std::clamp(fTurretHeading().fDot(flat / length), -1.0f, 1.0f) >= std::cos(5.0f * cDegToRad);
    }
    const bool inRange = mDesc->mFireRange < 0.0f || mDesc->mFireRange > mAimDistance;
    return near && inRange;
}
} // namespace Gav
