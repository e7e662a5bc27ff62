// The turret's base and rest pose, its facing within the aim constraint, the slave link, and
// the move step with the spin and the flip.

#include "game/turret/TurretDevVars.hpp"
#include "game/world/tBuildSiteLogic.hpp"
#include "game/character/tCharacterLogic.hpp"
#include "game/turret/tTurretLogic.hpp"
#include "game/vehicle/tVehicleLogic.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/unit/tUnitServices.hpp"
#include "game/weapon/ThirtiethRate.hpp"

#include "engine/math/tAxisAngle.hpp"
#include "engine/math/tQuaternion.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using namespace Ekr;
using Math::tMat3f;
using Math::tVec3f;

namespace
{
using Ekr::Math::cDegToRad;
using Ekr::Math::cPi;
using Ekr::Math::cRadToDeg;

// The rotation carries no translation, so multiplying a pose by it on the right turns the pose
// about its own origin and leaves its position alone. The angle is in radians.
tMat3f fRotation(const tVec3f& axis, f32 angle)
{
    return tMat3f(Math::tQuatf(Math::tAxisAnglef(axis, angle)), tVec3f(0.0f, 0.0f, 0.0f));
}

// The matrix comes in by value, so the caller's pose keeps its translation. fAttachToBase and
// fSpin use this to change an orientation and then put the old position back.
tMat3f fWithoutTranslation(tMat3f m)
{
    m.fSetTranslation(tVec3f(0.0f, 0.0f, 0.0f));
    return m;
}
} // namespace

// The rate itself ramps from mBegin to mEnd over mRampTime seconds and then stays at mEnd. With
// mBegin 0, mEnd 0.2 and mRampTime 2, the rate one second in is 0.1, so the flip starts gently and
// then closes in on its target by shares of the remaining way.
void tTurretLogic::tFlipLerp::fStep(f32 target, f32 s) noexcept
{
    // A ramp time of 0 or less skips the ramp, which also avoids a division by zero: the rate is
    // mEnd at once.
    const f32 k = mRampTime > 0.0f ? std::min(1.0f, mElapsed / mRampTime) : 1.0f;
    const f32 rate = mBegin + (mEnd - mBegin) * k;
    // The rate is the share of the way a thirtieth of a second takes.
    mValue += (target - mValue) * ThirtiethRate::fShareOfStep(rate, s);
    mElapsed += s;
}

// The velocity is in radians per second, since fSpin turns by velocity times s, and the result
// comes back as v at the next frame. With an acceleration of 2, a maximum of 5, v at 4.5 and s at
// 0.5, the sum 5.5 is cut to 5.
f32 tTurretLogic::fStepSpinVelocity(f32 v, bool requested, f32 s) noexcept
{
    const bool forced = TurretDevVars::gSpinning.mValue != 0;
    if (!requested && !forced)
    {
        // Slowing down stops at exactly 0, so a spin that runs out does not turn into one the
        // other way.
        return v > 0.0f ? std::max(0.0f, v - TurretDevVars::gSpinDeceleration.mValue * s) : v;
    }
    // The test velocity counts only while spinning is forced, and it applies at once, without
    // acceleration.
    if (forced && TurretDevVars::gUseSpinTest.mValue != 0)
    {
        return TurretDevVars::gSpinTest.mValue;
    }
    return std::min(TurretDevVars::gSpinMaxVelocity.mValue, v + TurretDevVars::gSpinAcceleration.mValue * s);
}

// Turns dir back toward axis by just the angle it lies outside the cone, so the result ends on the
// cone's edge. Both vectors must have unit length, because their dot product is read as a cosine.
// With a half-angle of 30 degrees, a direction 50 degrees off is turned by 20, and one 25 degrees
// off comes back unchanged.
tVec3f tTurretLogic::fClampToCone(const tVec3f& axis, f32 halfAngle, const tVec3f& dir) noexcept
{
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos would give
    // NaN.
    const f32 c = std::clamp(axis.fDot(dir), -1.0f, 1.0f);
    const f32 excess = std::acos(c) - halfAngle;
    if (excess <= 0.0f)
    {
        return dir;
    }
    // The order of the factors matters: a positive turn about dir x axis goes from dir toward
    // axis, while the reverse order would move it further out.
    tVec3f about = dir.fCross(axis);
    if (about.fLength() < 1e-6f)
    {
        // Opposite vectors have no cross product to turn about, so the vertical axis stands in.
        about = tVec3f(0.0f, 1.0f, 0.0f);
    }
    else
    {
        about.fNormalizeSafe();
    }
    return Math::tQuatf(Math::tAxisAnglef(about, excess)).fRotate(dir);
}

// Base ----------------------------------------------------------------------------------------

void tTurretLogic::fAttachToBase()
{
    tEntity* owner = fOwnerEntity();
    // The base is worked out once. fMoveST clears mAttached when mReattach asks for a new pass,
    // and fTakeOverFrom sets it so that a replacement keeps the copied base. Without an owner the
    // flag stays false and the next call tries again.
    if (mAttached || owner == nullptr)
    {
        return;
    }
    mAttached = true;
    tUnitLogic* mount = nullptr;
    tBuildSiteLogic* site = nullptr;
    // The nearest vehicle, build site, character or turret above the owner ends the walk, so a
    // turret on a turret on a vehicle has the turret as its mount.
    for (tEntity* e = owner->fParent(); e != nullptr; e = e->fParent())
    {
        if (tVehicleLogic* vehicle = tVehicleLogic::fFromEntity(e))
        {
            mOnVehicle = true;
            mVehicleLogic = vehicle;
            mount = vehicle;
            break;
        }
        if ((site = tBuildSiteLogic::fFromEntity(e)) != nullptr)
        {
            break;
        }
        if (dynamic_cast<tCharacterLogic*>(e->fLogic()) != nullptr)
        {
            mOnCharacter = true;
            mount = tUnitLogic::fFromEntity(e);
            // A character without unit logic can still carry the turret, but it has no team or
            // country to pass on, so only the base entity is set.
            if (mount == nullptr)
            {
                mBaseEntity = e;
            }
            break;
        }
        if (tTurretLogic* turret = fFromEntity(e))
        {
            mOnTurret = true;
            mount = turret;
            break;
        }
    }
    const tLevelLogic* level = tLevelLogic::fCurrent();
    if (mount != nullptr)
    {
        // The mount's team has to be in place before the team orientation is looked up below.
        mBaseEntity = mount->fOwnerEntity();
        fSetCreationType(mount->fCreationType());
        fSetCountry(mount->fCountry());
        fSetTeam(mount->fTeam());
    }
    else if (!mOnCharacter)
    {
        // Without a mount the level's entity is the base. A build site gives its team but is not
        // the base itself. With no level either, the identity stands in for the base's matrix.
        mBaseEntity = level != nullptr ? level->fOwnerEntity() : nullptr;
        if (site != nullptr)
        {
            // The site's own team: while this turret stands on it the site answers the turret's.
            fSetTeam(site->tUnitLogic::fTeam());
        }
    }
    const tMat3f baseWorld = mBaseEntity ? mBaseEntity->fGetMatrix() : tMat3f::cIdentity;
    // The owner's pose relative to the base. fWorldRestXForm multiplies the base's current matrix
    // back in, so the rest pose follows a base that moves.
    mBaseXForm = baseWorld.fInverse() * owner->fGetMatrix();
    // During a flip the owner is already rolled. The same share of a half turn is taken out here,
    // 90 degrees at a flip value of 0.5, because fMoveST adds the roll on top of the rest pose.
    if (mFlipping)
    {
        mBaseXForm = mBaseXForm * fRotation(tVec3f(0.0f, 0.0f, 1.0f), -mFlipLerp.mValue * cPi);
    }
    const bool mounted = mOnVehicle || mOnCharacter || mOnTurret;
    const tMat3f* team = level != nullptr ? level->fTeamOrientation(static_cast<u32>(fTeam())) : nullptr;
    // The team's orientation replaces the rotation and keeps the position. With the dev variable
    // set, a turret on a vehicle, character or other turret keeps the rotation relative to its
    // mount.
    if (team != nullptr && (!TurretDevVars::gIgnoreTeamOrientationForOnVehicle.mValue || !mounted))
    {
        const tVec3f position = mBaseXForm.fTranslation();
        mBaseXForm = fWithoutTranslation(*team);
        mBaseXForm.fSetTranslation(position);
    }
    // An index of -1 means the facing is not constrained. For a constrained turret the facing
    // angle comes out of the rest pose, because fFacingDir is itself a direction within that pose.
    if (fFacingIndex() != -1 && !fIsSpinning())
    {
        mBaseXForm = mBaseXForm * fRotation(tVec3f(0.0f, 1.0f, 0.0f), -fFacingAngle());
    }
}

tMat3f tTurretLogic::fWorldRestXForm() const
{
    const tMat3f baseWorld = mBaseEntity ? mBaseEntity->fGetMatrix() : tMat3f::cIdentity;
    return baseWorld * mBaseXForm;
}

tVec3f tTurretLogic::fLocalToWorldDir(const tVec3f& dir) const
{
    return fWorldRestXForm().fXformVector(dir);
}

tVec3f tTurretLogic::fWorldToLocalDir(const tVec3f& dir) const
{
    return fWorldRestXForm().fInverseXformVector(dir);
}

// Yaw is measured from z toward x, and the constraint starts one step angle before its axis. An
// axis of (1, 0, 0) has a yaw of 90 degrees, so with a step angle of 30 degrees the start is at
// 60.
f32 tTurretLogic::fConstraintStartYaw() const noexcept
{
    const tVec3f& axis = fFacingDir();
    return std::atan2(axis.x, axis.z) - fFacingStepAngle();
}

// Facing --------------------------------------------------------------------------------------

bool tTurretLogic::fOwned() const
{
    // A turret without a linked hit point component counts as owned. With one, its authority
    // decides.
    const tHitPointSyncComponent* component = fLinkedHitPointComponent();
    return component == nullptr || component->fIsAuthority();
}

tVec3f tTurretLogic::fComputeFacing()
{
    const tVec3f z(0.0f, 0.0f, 1.0f);
    tVec3f result;
    tWeapon* weapon = fWeapon0();
    const tEntity* owner = fOwnerEntity();
    // The branches run in order of priority. A steering user, the flip after a switch, or missing
    // authority keeps the stored facing, so nothing here overrides what was set elsewhere.
    if ((fUnderUserControl() && !fBotDrives()) || mFlipReversed || !fOwned())
    {
        result = mFacing;
    }
    else if (weapon != nullptr && weapon->fWantsToFire() && weapon->fHasTarget() &&
             weapon->fCurrentTarget() != nullptr && weapon->fCurrentTarget()->fOwnerEntity() != nullptr &&
             owner != nullptr)
    {
        // The weapon aims at its target's position.
        result = fWorldToLocalDir(weapon->fCurrentTarget()->fOwnerEntity()->fGetPosition() -
                                  owner->fGetPosition());
    }
    else if (tTurretLogic* master = fMasterTurret())
    {
        result = master->fFacing();
    }
    else if (mIdleTarget && owner != nullptr)
    {
        result = fWorldToLocalDir(mIdleTarget->fGetPosition() - owner->fGetPosition());
        const f32 horizontal = std::sqrt(result.x * result.x + result.z * result.z);
        // A target straight above or below has no horizontal distance to divide by, so the pitch
        // stays as it is. At 3 across and 4 up the pitch asked for is about 53 degrees, before
        // clamping.
        if (weapon != nullptr && horizontal > 0.0f)
        {
            weapon->fSetPitchClamped(std::atan(result.y / horizontal) * cRadToDeg);
        }
        tVec3f flat(result.x, 0.0f, result.z);
        const f32 length = flat.fLength();
        mFacing = std::fabs(length) > 1e-6f ? flat * (1.0f / length) : z;
    }
    else if (fFacingIndex() == -1)
    {
        // Only a turret without a mount asks for its team's facing, which is a world direction. A
        // mounted one looks along the z axis of its rest pose.
        const std::optional<tVec3f> facing = !mOnVehicle && !mOnCharacter && !mOnTurret
                                                 ? tUnitServices::fGet().fTeamFacing(fTeam())
                                                 : std::nullopt;
        result = facing ? fWorldToLocalDir(*facing) : z;
    }
    else
    {
        result = fFacingDir();
    }
    // A target at the turret's own position gives a vector too short to normalize, so z takes its
    // place.
    if (result.fLengthSquared() > 1e-5f)
    {
        result.fNormalizeSafe();
    }
    else
    {
        result = z;
    }
    return fClampToConstraint(result);
}

tVec3f tTurretLogic::fClampToConstraint(const tVec3f& dir) const
{
    // The step angle is the half-angle, so the allowed cone is twice that wide.
    return fFacingIndex() == -1 ? dir : fClampToCone(fFacingDir(), fFacingStepAngle(), dir);
}

void tTurretLogic::fUpdateAimDirection()
{
    tVec3f flat(mFacing.x, 0.0f, mFacing.z);
    const f32 length = flat.fLength();
    if (length > 1e-6f)
    {
        flat = flat * (1.0f / length);
    }
    const tWeapon* weapon = fWeapon0();
    const f32 e = (weapon != nullptr ? weapon->fPitch() : 0.0f) * cDegToRad;
    // The height of mFacing is dropped and weapon 0's pitch takes its place. Scaling by cosine and
    // sine keeps unit length: facing (0, 0, 1) at 30 degrees gives (0, 0.5, 0.866).
    const tVec3f local(flat.x * std::cos(e), std::sin(e), flat.z * std::cos(e));
    mAimDirection = fLocalToWorldDir(local);
}

// Gives 0 at the lowest pitch and 1 at the highest: limits of -10 and 50 with a pitch of 20 give
// 0.5. Equal limits give 0 instead of a division by zero.
f32 tTurretLogic::fWeaponElevationFraction() const noexcept
{
    const tWeapon* weapon = fWeapon0();
    if (weapon == nullptr)
    {
        return 0.0f;
    }
    const f32 range = weapon->fMaxPitch() - weapon->fMinPitch();
    return range != 0.0f ? (weapon->fPitch() - weapon->fMinPitch()) / range : 0.0f;
}

// Slave link ----------------------------------------------------------------------------------

tTurretLogic* tTurretLogic::fMasterTurret() const noexcept
{
    return mMasterTurretEntity ? fFromEntity(mMasterTurretEntity.fGetRawPtr()) : nullptr;
}

void tTurretLogic::fSetMasterTurret(tTurretLogic* master)
{
    mMasterTurretEntity = master != nullptr ? master->fOwnerEntity() : nullptr;
}

void tTurretLogic::fSyncWithMaster()
{
    tTurretLogic* master = fMasterTurret();
    tWeapon* weapon = fWeapon0();
    if (master == nullptr || weapon == nullptr)
    {
        return;
    }
    const tWeaponBank* bank = fBank0();
    const bool held = bank != nullptr && bank->fTriggerHeld();
    // A slave that is firing at a target of its own keeps its own pitch. Otherwise it copies the
    // master's, clamped to its own limits.
    if (!(held && weapon->fHasTarget()))
    {
        if (const tWeapon* masterWeapon = master->fWeapon0())
        {
            weapon->fSetPitchClamped(masterWeapon->fPitch());
        }
    }
}

// Move step -----------------------------------------------------------------------------------

void tTurretLogic::fThinkST(f32)
{
    // On a vehicle every bank's shots take the vehicle's velocity at their muzzles.
    if (mOnVehicle && mVehicleLogic != nullptr)
    {
        const tVehicleLogic* const vehicle = mVehicleLogic;
        // The banks get a function, not one velocity, because on a turning vehicle the velocity
        // differs from point to point.
        const auto velocityAt = [vehicle](const tVec3f& point) { return vehicle->fVelocityAtPoint(point); };
        for (u32 s = 0; s < fWeaponStationCount(); ++s)
        {
            const tWeaponStation* const station = fWeaponStationPtr(s);
            for (u32 b = 0; station != nullptr && b < station->fBankCount(); ++b)
            {
                station->fBankPtr(b)->fSetCarrierVelocity(velocityAt);
            }
        }
    }
    // A mounted, constrained turret turns with its mount: its cone's axis follows.
    tWeapon* weapon = fWeapon0();
    if (weapon != nullptr && fFacingIndex() != -1 && (mOnVehicle || mOnCharacter))
    {
        weapon->fSetAimConeAxis(fLocalToWorldDir(fFacingDir()));
    }
}

void tTurretLogic::fMoveST(f32 frameTime)
{
    if (fCreationType() == cCreationDisplayPurposes)
    {
        return;
    }
    const f32 s = fScaledFrameTime(frameTime);
    mAnimatable.fMove(s);
    tEntity* owner = fOwnerEntity();
    if (owner == nullptr)
    {
        return;
    }
    if (mReattach)
    {
        mReattach = false;
        // With the flag cleared, the fAttachToBase call below finds the base again in this same
        // frame.
        mAttached = false;
    }
    fAttachToBase();
    // A spin turns the owner in world space and skips the rest pose, so nothing further down may
    // run in this frame.
    if (fIsSpinning())
    {
        fSpin(s);
        return;
    }
    if (!mFlipping && mStatusIndicator)
    {
        mStatusIndicator->fHideStatus();
    }
    mSpinVelocity = 0.0f;
    const tMat3f rest = fWorldRestXForm();
    const tMat3f inverse = rest.fInverse();
    // The current pose is taken into the rest frame and its axes are rebuilt around the vertical,
    // which keeps only the heading. Without this the roll added for the last frame of a flip would
    // be added again on top of itself.
    tMat3f c = inverse * owner->fGetMatrix();
    const tVec3f up(0.0f, 1.0f, 0.0f);
    tVec3f x = up.fCross(c.fZAxis());
    if (x.fLength() < 1e-6f)
    {
        x = tVec3f(1.0f, 0.0f, 0.0f);
    }
    else
    {
        x.fNormalizeSafe();
    }
    c.fSetXAxis(x);
    c.fSetYAxis(up);
    c.fSetZAxis(x.fCross(up));
    // A turret without a skeleton has no orient track to turn its barrel toward the facing it
    // asks for: the whole turret turns there at once, so that its weapons (whose heading is the
    // turret's) shoot where it aims.
    if (mAnimatable.fSkeleton() == nullptr && !mFlipping)
    {
        const tVec3f desired = fDesiredAimDirection();
        const tVec3f flat(desired.x, 0.0f, desired.z);
        if (flat.fLength() > 1e-6f)
        {
            const tVec3f z = flat * (1.0f / flat.fLength());
            c.fSetXAxis(up.fCross(z));
            c.fSetZAxis(z);
        }
    }
    // A skeleton's tracks (the orient track among them) turn the turret through the frame's
    // root motion, added to the pose it keeps relative to its rest. Not while a local player
    // steers it: his aim alone turns it then, and the orient track, which no longer steps, still
    // offers the last turn it made for the AI at every frame (the turret would spin at its rate).
    if (const tSceneSkeleton* skeleton = mAnimatable.fSkeleton(); skeleton != nullptr && fTurnedByItsTracks())
    {
        skeleton->fApplyRefFrameDelta(c);
    }
    if (mFlipping)
    {
        mFlipLerp.fStep(mFlipDown ? 1.0f : 0.0f, s);
        // The flip value nears 0 without quite reaching it, so below 0.01, or 1.8 degrees, the
        // rise counts as done. No roll is added in that frame, so the turret ends exactly upright.
        // A flip downward does not end here.
        if (!mFlipDown && mFlipLerp.mValue < 0.01f)
        {
            fEndFlip();
        }
        else
        {
            // A value of 1 is a half turn and 0.25 is 45 degrees. The sign makes the turret that
            // comes in by a switch roll the opposite way.
            const f32 angle = mFlipLerp.mValue * cPi * (mFlipReversed ? -1.0f : 1.0f);
            c = c * fRotation(tVec3f(0.0f, 0.0f, 1.0f), angle);
        }
    }
    owner->fMoveToXForm(rest * c);
}

// The owner must exist; fMoveST has checked it before calling.
void tTurretLogic::fSpin(f32 s)
{
    mSpinVelocity = fStepSpinVelocity(mSpinVelocity, mSpinRequested, s);
    tEntity* owner = fOwnerEntity();
    const tMat3f turn = fRotation(tVec3f(0.0f, 1.0f, 0.0f), mSpinVelocity * s);
    tMat3f world = owner->fGetMatrix();
    const tVec3f position = world.fTranslation();
    // The turn is on the left, so it is about the world's vertical. The translation is taken out
    // first, as otherwise the turret would circle the world's origin.
    world = turn * fWithoutTranslation(world);
    world.fSetTranslation(position);
    owner->fMoveToXForm(world);
}

void tTurretLogic::fEndFlip()
{
    mFlipping = false;
    mFlipReversed = false;
    if (mClockEntity)
    {
        mClockEntity->fDelete();
        mClockEntity.fRelease();
    }
    // Users noted by fReplaceBy move to this turret before the one it replaced is deleted.
    for (const tTurretUser& user : mControlState->mRelockUsers)
    {
        user.mPlayer->fLockInUnitDirect(fOwnerEntity());
    }
    mControlState->mRelockUsers.clear();
    if (tEntity* replaced = mReplacedTurretEntity.fGetEntity())
    {
        replaced->fDelete();
    }
    mReplacedTurretEntity.fUnlink();
    std::vector<tWeapon*> weapons;
    fAllWeapons(weapons);
    for (tWeapon* weapon : weapons)
    {
        // A negative clip size counts as 0, since converting -1 to unsigned would give over four
        // billion rounds.
        weapon->fSetAmmoCount(static_cast<u32>(std::max(0, weapon->fClipSize(false))));
    }
}
} // namespace Gav
