// The weapon's aim: where its first muzzle stands, the point it aims at on its target, the
// direction, distance and pitch that reach it, and the ring it may take targets in.

#include "game/weapon/tWeapon.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/math/Ballistics.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tLogic.hpp"
#include "game/player/tPlayer.hpp"
#include "game/weapon/tWeaponShotServices.hpp"
#include "game/weapon/tWeaponTargetServices.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using namespace Ekr;
using Math::tVec3f;

namespace
{
constexpr f32 cRadToDeg = 57.295776f;
using Ekr::Math::cDegToRad;

// When on, fUpdateScreenAim casts on each update that reaches its throttle and never calls
// fPlayerCastDue, so the cast counter stands still.
tDevVarBool gAlwaysPlayerCast("Perf_Weapons_AlwaysPlayerCast", false);
tDevVarS32 gPlayerCastCount("Perf_Weapons_PlayerCastCount", 3);

// The turret entity turns the weapon when there is one, else the owner does. Both may be missing,
// so callers must handle null.
const tEntity* fPivot(const tWeaponCreateParams& params) noexcept
{
    const tEntity* turret = params.mTurretEntity.fGetEntity();
    return turret != nullptr ? turret : params.mOwnerEntity.fGetEntity();
}

void fTargetPointAndVelocity(tLogic& target, tVec3f& point, tVec3f& velocity)
{
    tWeaponTargetServices::fGet().fTargetPoint(target, point, velocity);
}
} // namespace

// A null target yields the world origin, which a caller can't tell from a real point there.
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

// Leads in a single pass: the flight time is taken to where the target is now, not to the led
// point.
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
        // A negative time, the mark of no solution, counts as zero, so a moving target is still
        // led by 1/15 s. At a velocity of 10 along x and a time of 0.4, the point moves about 4.67
        // along x.
        point = point + velocity * (std::max(time, 0.0f) + 1.0f / 15.0f);
    }
    return point;
}

// Falls back from the muzzle entity to the pivot, then to the origin, so it gives a position even
// when no entity is left.
tVec3f tWeapon::fFirstMuzzlePosition() const noexcept
{
    if (const tEntity* muzzle = fMuzzleEntity(0))
    {
        return muzzle->fGetPosition();
    }
    const tEntity* pivot = fPivot(mInstance->mParams);
    return pivot != nullptr ? pivot->fGetPosition() : tVec3f(0.0f, 0.0f, 0.0f);
}

// Gives where the first muzzle would stand once the turret had yawed toward the point. Reach and
// pitch tests use it so that their answer doesn't hang on where the turret happens to face now.
// The muzzle's height is kept, as only yaw is applied.
tVec3f tWeapon::fMuzzleFacing(const tVec3f& point) const noexcept
{
    const tVec3f muzzle = fFirstMuzzlePosition();
    const tEntity* pivot = fPivot(mInstance->mParams);
    if (pivot == nullptr || fMuzzleEntity(0) == nullptr)
    {
        return muzzle;
    }
    const tVec3f axis = pivot->fGetPosition();
    const f32 ax = muzzle.x - axis.x;
    const f32 az = muzzle.z - axis.z;
    const f32 tx = point.x - axis.x;
    const f32 tz = point.z - axis.z;
    const f32 toward = std::sqrt(tx * tx + tz * tz);
    // A muzzle on the axis doesn't move when the turret turns, and a point on the axis gives no
    // direction and would divide by zero below.
    if (ax * ax + az * az < 1e-8f || toward < 1e-4f)
    {
        return muzzle;
    }
    // The turn from the heading now to the heading toward the point, applied to the muzzle's
    // offset from the axis.
    const tVec3f heading = fTurretHeading();
    // Cosine and sine of the yaw between two horizontal directions. With the heading along +z and
    // the point along +x they are 0 and 1, so a muzzle 2 ahead of the axis on z lands 2 along x
    // from it.
    const f32 cosine = (heading.x * tx + heading.z * tz) / toward;
    const f32 sine = (heading.z * tx - heading.x * tz) / toward;
    return tVec3f(axis.x + ax * cosine + az * sine, muzzle.y, axis.z - ax * sine + az * cosine);
}

tEntity* tWeapon::fMuzzleEntity(u32 muzzle) const noexcept
{
    const std::vector<tWeaponCreateParams::tMuzzle>& muzzles = mInstance->mParams.mMuzzles;
    return muzzle < muzzles.size() ? muzzles[muzzle].mEntity.fGetEntity() : nullptr;
}

// Always a horizontal unit vector: a missing pivot or one facing straight up or down gives +z.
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
    const tVec3f from = fMuzzleFacing(point);
    const f32 dx = point.x - from.x;
    const f32 dz = point.z - from.z;
    const f32 d2 = dx * dx + dz * dz;
    const f32 inner = mDesc->fMinRange(&mOverrides);
    const f32 outer = mDesc->fMaxRange(&mOverrides);
    // Compared squared and on the ground plane only, so height never counts. Both edges are
    // inside: with an inner range of 5, an offset of (3, 4) gives 25 and passes.
    if (d2 < inner * inner || d2 > outer * outer)
    {
        return false;
    }
    if (mAimConeSet == 0)
    {
        return true;
    }
    const f32 horizontal = std::sqrt(d2);
    // With a cone set, a point almost straight above or below the muzzle has no direction to test
    // and is refused.
    if (horizontal < 0.01f)
    {
        return false;
    }
    // Rounding can push the cosine just past 1, where acos would return NaN. The half angle is in
    // radians.
    const f32 cosine = std::clamp((mAimConeAxis.x * dx + mAimConeAxis.z * dz) / horizontal, -1.0f, 1.0f);
    return std::acos(cosine) < mAimConeHalfAngle;
}

void tWeapon::fSetAimCone(const tVec3f& axis, f32 halfAngle) noexcept
{
    fSetAimConeAxis(axis);
    mAimConeHalfAngle = halfAngle;
    mAimConeSet = 1;
}

// Turns the axis without switching the cone on; fInReachRing ignores it until fSetAimCone has been
// called.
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

bool tWeapon::fIsRemoteCopy() const noexcept
{
    return tWeaponTargetServices::fGet().fIsRemoteCopy(*this);
}

// The service is asked only when the description wants the test; otherwise nothing blocks. The
// line starts at the muzzle's present position, not the turned one.
bool tWeapon::fLineOfFireBlocked(const tVec3f& point) const
{
    return mDesc->mLineOfFire != 0 &&
           tWeaponShotServices::fGet().fLineOfFireBlocked(*this, fFirstMuzzlePosition(), point);
}

f32 tWeapon::fTakeTargetCooldown(tLogic& target)
{
    return tWeaponTargetServices::fGet().fTakeTargetCooldown(target);
}

// Zero stands for unset and becomes -9.8, so a description can't ask for no gravity. Negative is
// down.
f32 tWeapon::fGravity() const noexcept
{
    const f32 gravity = mDesc->fGravity(&mOverrides);
    return gravity != 0.0f ? gravity : -9.8f;
}

// Pitch is in degrees and is written even when it lies outside the limits and the result is false.
// A point 5 away and 3 higher gives a sine of 0.6, about 36.9 degrees.
bool tWeapon::fStraightPitchTo(const tVec3f& point, f32& pitch) const noexcept
{
    const tVec3f d = point - fMuzzleFacing(point);
    const f32 length = d.fLength();
    // A point at the muzzle is taken along the default axis (0, 0, 1), which is level.
    const f32 sine = length > 1e-6f ? d.y / length : 0.0f;
    pitch = std::asin(std::clamp(sine, -1.0f, 1.0f)) * cRadToDeg;
    return pitch >= std::min(fMinPitch(), fMaxPitch()) && pitch <= fMaxPitch();
}

// With no launch angle that reaches the point, pitch is left untouched; with one outside the
// limits it is written and the result is still false.
bool tWeapon::fBallisticPitchTo(const tVec3f& point, f32& pitch) const noexcept
{
    f32 angle = 0.0f;
    if (!fBallisticLaunchAngleTo(angle, fProjectileSpeed(), fMuzzleFacing(point), point, fGravity(),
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
    // Near-zero acceleration would blow up the division below, so it is treated as constant speed:
    // 100 away at speed 50 takes 2 s. Without speed the result is -1.
    if (std::fabs(a) <= 1e-5f)
    {
        return s > 0.0f ? d / s : -1.0f;
    }
    return (std::sqrt(2.0f * std::fabs(a) * d + s * s) + s) / a;
}

// Uses the pitch the weapon has now, not the one needed to hit, and only the height difference to
// the point. The drop is positive when the point lies below the muzzle; -1 means no solution.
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

// Steps first, then returns the new index: with 3 muzzles, 0 is followed by 1, 2 and 0 again. The
// zero check avoids a modulo by zero.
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
    // Dereferenced below only when the owner is player controlled, so fPlayer() must not be null
    // in that case.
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
        if (target != nullptr && tWeaponTargetServices::fGet().fUnitTeamType(*target, team, unitType))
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
    // The first source that applies wins: a non-player's led target, the active screen aim, the
    // forced point, then a remote player's screen point. If none does, mAimPoint keeps its last
    // value.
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
    tWeaponTargetServices& targets = tWeaponTargetServices::fGet();
    if (targets.fIsTurretCopy(*this))
    {
        return;
    }
    // This comes after the aim point was chosen, so a target that doesn't count may still have set
    // mAimPoint.
    if (target != nullptr && !targets.fTargetsCount())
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
            // So large a distance fails the range test in fIsAimingNearTarget for ordinary fire
            // ranges. Target pitch and yaw keep their last values.
            mAimDistance = 1e10f;
            return;
        }
        // The override is aimed at, yet mHasTarget stays 0.
        mAimPoint = fLeadPoint(override);
    }
    const tVec3f muzzle = fFirstMuzzlePosition();
    const tVec3f d = mAimPoint - muzzle;
    mAimDistance = d.fLength();
    mAimDirection = mAimDistance > 1e-6f ? d / mAimDistance : tVec3f(0.0f, 0.0f, 1.0f);
    // Seeded with the last pitch so that a solver that finds no angle and leaves it alone doesn't
    // disturb mTargetPitch.
    f32 pitch = mTargetPitch;
    mWithinReach = fComputePitchTo(mAimPoint, pitch) ? 1 : 0;
    mTargetPitch = pitch;
    // Radians, unlike the pitch in degrees: 0 along +z, growing toward +x.
    mYaw = std::atan2(mAimPoint.x - muzzle.x, mAimPoint.z - muzzle.z);
}

// A player-controlled weapon without remote fire is due on every call; the counter throttles the
// others. With every at 3, the fourth call brings the counter to 4, resets it and is due.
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
    // A remote player's screen aim is left as it is, since fUpdateAim reads mScreenAimPoint for
    // that player.
    if (player != nullptr && player->fUser() != nullptr && !player->fIsLocalUser())
    {
        return;
    }
    // A skipped cast keeps the last point, target and active flag, so the aim doesn't drop out
    // between casts.
    if (!gAlwaysPlayerCast && !fPlayerCastDue(gPlayerCastCount.fValue()))
    {
        return;
    }
    tVec3f point = mScreenAimPoint;
    tEntity* hit = nullptr;
    if (cast && cast(fFirstMuzzlePosition(), point, hit))
    {
        mScreenAimPoint = point;
        // A successful cast may hit no entity; the target is then cleared while the screen aim
        // stays on.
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
    // The flag waives the pitch and heading tests, but not the range test.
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
    // A negative fire range means no limit. Otherwise the target must be strictly nearer, so a
    // range of 0 never passes.
    const bool inRange = mDesc->mFireRange < 0.0f || mDesc->mFireRange > mAimDistance;
    return near && inRange;
}
} // namespace Gav
