// The vehicle base a controllable soldier carries (in "OneManArmy" its jetpack): a vehicle
// spawned from its "VehicleBasePath", hanging at its child "targetOffset", which it can ride.

#include "game/character/tUserControllableCharacterLogic.hpp"

#include "game/character/tCharacterServices.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/player/tPlayer.hpp"
#include "game/weapon/bank/tWeaponBank.hpp"
#include "game/weapon/bank/tWeaponStation.hpp"
#include "game/weapon/tWeapon.hpp"

#include "engine/scene/world/tEntity.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using Ekr::f32;
using Ekr::Math::tMat3f;
using Ekr::Math::tVec3f;
using Standard = Ekr::Physics::tStandard;

namespace
{
// The name is built on the first call and shared afterwards, so looking up the mount does not
// construct a new string.
const Ekr::tStringPtr& fMountName()
{
    static const Ekr::tStringPtr name("targetOffset");
    return name;
}
} // namespace

// Points each weapon in the soldier's stations at one entity, as both owner and control unit.
// fStartRiding passes the base and fStopRiding the soldier, so the two calls form a pair. Null
// stations and banks are skipped by the loop conditions.
void tUserControllableCharacterLogic::fSetWeaponsFiringEntity(Ekr::tEntity* entity)
{
    for (Ekr::u32 s = 0; s < fWeaponStationCount(); ++s)
    {
        const tWeaponStation* const station = fWeaponStationPtr(s);
        for (Ekr::u32 b = 0; station != nullptr && b < station->fBankCount(); ++b)
        {
            const tWeaponBank* const bank = station->fBankPtr(b);
            for (Ekr::u32 w = 0; bank != nullptr && w < bank->fWeaponCount(); ++w)
            {
                bank->fWeapon(w).fInstanceParams().mOwnerEntity.fReset(entity);
                bank->fWeapon(w).fInstanceParams().mControlUnit.fReset(entity);
            }
        }
    }
}

// Asking for a base while one is carried first lets the old one go through the call with false, so
// references to two bases are never mixed. Letting go again when none is carried does nothing.
void tUserControllableCharacterLogic::fSetVehicleBaseSpawned(bool spawned)
{
    if (!spawned)
    {
        if (mVehicleBase != nullptr)
        {
            mVehicleBase = nullptr;
            mVehicleBaseEntity.fRelease();
        }
        return;
    }
    if (mVehicleBase != nullptr)
    {
        fSetVehicleBaseSpawned(false);
    }
    Ekr::tEntity* const level = tLevelLogic::fCurrentEntity();
    fCarryVehicleBase(level != nullptr ? level->fSpawnChild(mVehicleBasePath) : nullptr);
}

// The mount is looked up before the null check, so it is refreshed even when no base could be
// spawned.
void tUserControllableCharacterLogic::fCarryVehicleBase(Ekr::tEntity* base)
{
    mVehicleBaseEntity = base;
    const Ekr::tEntity* const owner = fOwnerEntity();
    mVehicleBaseMount = owner != nullptr ? owner->fFirstChildWithName(fMountName(), false) : nullptr;
    if (base == nullptr)
    {
        return;
    }
    mVehicleBase = tUnitLogic::fFromEntity(base);
    if (mVehicleBaseMount)
    {
        base->fMoveToXForm(mVehicleBaseMount->fGetMatrix());
    }
    tCharacterServices::fGet().fMarkVehicleBase(*base);
}

// A jump request toggles the ride, and the same call then carries on in the new state. After a
// start it goes on to take velocity, pitch and acceleration from the base; after a stop it puts
// the base back on the soldier's mount.
void tUserControllableCharacterLogic::fUpdateVehicleBase(f32 dt)
{
    if (mVehicleBase == nullptr || !mVehicleBaseEntity)
    {
        return;
    }
    tCharacterServices& host = tCharacterServices::fGet();
    host.fClearVehicleBaseRequest(*mVehicleBaseEntity);
    if (mJumpRequest != 0)
    {
        // Zeroing the request uses it up, so one jump toggles the ride once and not again on the
        // next update.
        mJumpRequest = 0;
        if (mVehicleBaseStarted)
        {
            fStopRiding();
        }
        else
        {
            fStartRiding();
        }
    }
    if (!mVehicleBaseStarted)
    {
        if (mVehicleBaseMount)
        {
            mVehicleBaseEntity->fMoveToXForm(mVehicleBaseMount->fGetMatrix());
        }
        return;
    }
    // The mount point sits on the base.
    if (mVehicleBaseMount)
    {
        // The inverse puts the soldier where its mount meets the base's origin. With an unrotated
        // mount 1.5 above the soldier, the soldier sits 1.5 below the base. It is taken again on
        // each riding update, so a mount that shifts relative to its parent is followed.
        mParentRelativeXform = mVehicleBaseMount->fParentRelativeXForm().fInverse();
    }
    // The base's logic is asked anew: a base taken apart meanwhile gives no velocity.
    const tUnitLogic* const logic = tUnitLogic::fFromEntity(mVehicleBaseEntity.fGetRawPtr());
    mPhysics.mVelocity = logic != nullptr ? logic->fVelocity() * 0.5f : tVec3f(0.0f, 0.0f, 0.0f);
    // The aim pitch follows the base's camera, measured from the base's own level.
    const tUnitCameraState* const camera = host.fVehicleBaseCamera(*mVehicleBaseEntity);
    const tVec3f forward = camera != nullptr ? camera->fForward() : tVec3f(0.0f, 0.0f, 0.0f);
    const f32 length = forward.fLength();
    const tVec3f up = mVehicleBaseEntity->fGetMatrix().fYAxis();
    const f32 upLength = up.fLength();
    const f32 limit = fPitchMax();
    // With no camera, a degenerate vector or no pitch range, the last aim pitch stays and nothing
    // is divided by zero.
    if (length > 1e-6f && upLength > 1e-6f && limit > 0.0f)
    {
        // Dividing by both lengths leaves the sine of the camera's angle above the base's level.
        // Rounding can push it just past 1, where asin would give NaN, hence the clamp.
        const f32 rise = std::clamp(forward.fDot(up) / (upLength * length), -1.0f, 1.0f);
        // Looking up gives a negative value, and the result is a share of the limit from -1 to 1.
        // With a limit of 0.785 and a rise of 0.5, the angle is 0.524 and the pitch about -0.667.
        mAimPitch = std::clamp(-std::asin(rise), -limit, limit) / limit;
    }
    tVec3f acceleration(0.0f, 0.0f, 0.0f);
    if (Ekr::tEntity* const owner = fOwnerEntity();
        owner != nullptr && host.fVehicleBaseAcceleration(*mVehicleBaseEntity, dt, acceleration))
    {
        const tVec3f local = owner->fGetMatrix().fInverseXformVector(acceleration);
        // Each update closes a fifth of the gap, which smooths jolts: from 0 towards a steady 10
        // the value goes 2, 3.6, 4.88.
        mParentSprungMass += (local - mParentSprungMass) * 0.2f;
    }
}

void tUserControllableCharacterLogic::fStartRiding()
{
    Ekr::tEntity* const owner = fOwnerEntity();
    Ekr::tEntity* const base = mVehicleBaseEntity.fGetRawPtr();
    if (owner == nullptr || base == nullptr)
    {
        return;
    }
    mParentRelative = 1;
    mVehicleBaseStarted = true;
    // The placement is read before the soldier is reparented, because afterwards the mount moves
    // with the base and no longer gives an independent position.
    const tMat3f placement = mVehicleBaseMount ? mVehicleBaseMount->fGetMatrix() : base->fGetMatrix();
    base->fMoveToXForm(placement);
    tCharacterServices::fGet().fStartVehicleBaseRide(*base, fOwningPlayerPtr(), placement,
                                                     owner->fGetMatrix());
    base->fHandleLogicEvent(Ekr::tLogicEvent(GAME_EVENT_CONTROL_OVERRIDE_BEGIN));
    owner->fHandleLogicEvent(Ekr::tLogicEvent(GAME_EVENT_CONTROL_OVERRIDE_BEGIN));
    owner->fReparent(base);
    mParentRelativeXform =
        mVehicleBaseMount ? mVehicleBaseMount->fParentRelativeXForm().fInverse() : tMat3f::cIdentity;
    // This has to follow the reparenting, since the transform is relative to the new parent.
    owner->fSetParentRelativeXForm(mParentRelativeXform);
    fDisablePhysics(true);
    mPhysics.fSetFlag(Standard::STANDARD_PHYSICS_STARTED_FALLING | Standard::STANDARD_PHYSICS_FALLING);
    // The soldier's weapons fire from the base while it rides.
    fSetWeaponsFiringEntity(base);
}

void tUserControllableCharacterLogic::fStopRiding()
{
    Ekr::tEntity* const owner = fOwnerEntity();
    Ekr::tEntity* const base = mVehicleBaseEntity.fGetRawPtr();
    // The ride's state is cleared before the null check, so it ends even when one of the entities
    // is gone.
    mParentRelative = 0;
    mVehicleBaseStarted = false;
    if (owner == nullptr || base == nullptr)
    {
        return;
    }
    tCharacterServices& host = tCharacterServices::fGet();
    if (const tUnitCameraState* const camera = host.fVehicleBaseCamera(*base))
    {
        // The base's view is copied before the ride is ended, so the soldier's camera takes over
        // from where the base was looking.
        mCamera = *camera;
    }
    host.fEndVehicleBaseRide(*base, fOwningPlayerPtr());
    base->fHandleLogicEvent(Ekr::tLogicEvent(GAME_EVENT_CONTROL_OVERRIDE_END));
    owner->fHandleLogicEvent(Ekr::tLogicEvent(GAME_EVENT_CONTROL_OVERRIDE_END));
    if (Ekr::tEntity* const level = tLevelLogic::fCurrentEntity())
    {
        owner->fReparent(level);
    }
    // The soldier faces the way the base flew, on the level.
    tVec3f forward = base->fGetMatrix().fZAxis();
    forward.y = 0.0f;
    const f32 length = forward.fLength();
    // A direction of (0.6, 0.8, 0) flattens to (0.6, 0, 0) and becomes (1, 0, 0). A base pointing
    // straight up or down leaves no direction to normalise, so +Z is used.
    mFacing = length > 1e-6f ? forward / length : tVec3f(0.0f, 0.0f, 1.0f);
    fDisablePhysics(false);
    fSetWeaponsFiringEntity(owner);
}
} // namespace Gav
