// A vehicle's turrets as they turn towards their weapons' aim, and its doors as they swing.
#include "game/vehicle/tVehicleLogic.hpp"

#include "game/unit/tUnitServices.hpp"

#include "game/vehicle/tMobileTurretLogic.hpp"
#include "game/weapon/tWeapon.hpp"

#include "engine/math/Math.hpp"
#include "engine/math/tAcceleratedValue.hpp"
#include "engine/scene/world/tAnimatable.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/script/ScriptStack.hpp"
#include "engine/script/tScriptVm.hpp"

#include <cmath>
#include <vector>

namespace Gav
{
using namespace Ekr;
using Math::tMat3f;
using Math::tVec3f;

namespace
{
// A value of zero or less stops the easing in fStepYaw: mYaw then holds its angle apart from whole
// turns.
tDevVarFloat gTurretAcc("Gameplay_Vehicle_TurretAcc", 2.0f);
// When off, a player's turret follows its weapon's aim direction instead of the camera.
tDevVarBool gTurretSrc("Gameplay_Vehicle_TurretSrc", true);
constexpr s32 cColumnTurretArc = 30;
constexpr f32 cPi = 3.14159265f;
// The gravity a vehicle's doors swing under (not the body's own).
const tVec3f cDoorGravity(0.0f, -10.0f, 0.0f);

// The direction in the entity's space, unit length; (0, 0, 1) for one too short to point.
tVec3f fIntoSpace(const tEntity& space, const tVec3f& world) noexcept
{
    return tVec3f(space.fGetMatrix().fInverseXformVector(world)).fNormalizeSafe(tVec3f(0.0f, 0.0f, 1.0f));
}

// Calls the function with every weapon of every bank of every station of the unit.
template <typename F>
void fEachWeapon(const tUnitLogic& unit, F&& function)
{
    std::vector<tWeapon*> weapons;
    unit.fAllWeapons(weapons);
    for (tWeapon* weapon : weapons)
    {
        if (weapon != nullptr)
        {
            function(*weapon);
        }
    }
}

// Drops the height so that only heading counts; a vertical input has no heading left and becomes
// (0, 0, 1).
tVec3f fFlat(const tVec3f& v) noexcept
{
    return tVec3f(v.x, 0.0f, v.z).fNormalizeSafe(tVec3f(0.0f, 0.0f, 1.0f));
}
} // namespace

// Eases mYaw towards mTargetYaw under limited acceleration, then mixes the two by mAimBlend into
// mAppliedYaw, the angle fAimTurrets poses the turret with.
void tVehicleTurret::fStepYaw(bool aiming, f32 frameTime) noexcept
{
    const f32 turn = 2.0f * cPi;
    // Shifts mYaw by whole turns so the turret takes the short way round. With mYaw 3.0 and a
    // target of -3.0 the gap is 6.0, so mYaw becomes about -3.28 and has 0.28 left to travel.
    while (mYaw - mTargetYaw > cPi)
    {
        mYaw -= turn;
    }
    while (mTargetYaw - mYaw > cPi)
    {
        mYaw += turn;
    }
    mYawAcceleration = gTurretAcc.mValue;
    Math::tAcceleratedValue approach;
    approach.mValue = mYaw;
    approach.mVelocity = mYawSpeed;
    approach.mAcceleration = mYawAcceleration;
    if (mYawAcceleration > 0.0f)
    {
        approach.fStep(mTargetYaw, frameTime);
    }
    mYaw = approach.mValue;
    mYawSpeed = approach.mVelocity;
    // Each call closes a fifth of the remaining gap whatever frameTime is: 0, 0.2, 0.36, 0.488
    // while aiming. At 0 the eased yaw shows alone; near 1 the turret sticks to its target.
    mAimBlend += ((aiming ? 1.0f : 0.0f) - mAimBlend) * 0.2f;
    mAppliedYaw = mYaw + (mTargetYaw - mYaw) * mAimBlend;
}

f32 tVehicleLogic::fTurretArc() const
{
    // The row's cell is in degrees and callers get radians, so 90 becomes about 1.571.
    return fRowCell(cColumnTurretArc) * (cPi / 180.0f);
}

// The arc is the full width in radians, centred on forward. Zero means no limit and returns the
// view untouched, height included; any other arc gives a level unit vector.
tVec3f tVehicleLogic::fClampToArc(const tVec3f& view, const tVec3f& forward, f32 arc) noexcept
{
    if (arc == 0.0f)
    {
        return view;
    }
    const tVec3f flatView = fFlat(view);
    const tVec3f flatForward = fFlat(forward);
    const f32 half = arc * 0.5f;
    // Rounding can push the dot product of two unit vectors just past 1, where acos would give
    // NaN.
    const f32 cosine = std::fmax(-1.0f, std::fmin(1.0f, flatForward.fDot(flatView)));
    if (std::acos(cosine) <= half)
    {
        return flatView;
    }
    // Turned about (0, 1, 0), the side of the view.
    const f32 side = flatForward.z * flatView.x - flatForward.x * flatView.z >= 0.0f ? 1.0f : -1.0f;
    // Turns forward by half the arc towards the view. With forward (0, 0, 1), view (1, 0, 0) and
    // an arc of pi/2, the side is 1 and the result is about (0.707, 0, 0.707).
    const f32 s = std::sin(half * side);
    const f32 c = std::cos(half * side);
    return tVec3f(flatForward.x * c + flatForward.z * s, 0.0f, -flatForward.x * s + flatForward.z * c);
}

// Groups weapons by turret entity, so weapons on one mount share a single yaw. The rest pose is
// read here, so this must run while the turrets are unturned, or a turned pose would become the
// new zero.
void tVehicleLogic::fBuildTurrets()
{
    mTurrets.clear();
    fEachWeapon(*this,
                [this](tWeapon& weapon)
                {
                    tEntity* entity = weapon.fTurretEntity();
                    if (entity == nullptr)
                    {
                        return;
                    }
                    tVehicleTurret* turret = nullptr;
                    for (tVehicleTurret& t : mTurrets)
                    {
                        if (t.fIsFor(entity))
                        {
                            turret = &t;
                            break;
                        }
                    }
                    if (turret == nullptr)
                    {
                        turret = &mTurrets.emplace_back();
                        turret->mTurretEntity = tSeatEntityRef(entity);
                        turret->mRestXForm = entity->fParentRelativeXForm();
                    }
                    turret->mWeapons.push_back(tWeaponPtr(&weapon));
                });
}

// With useImpactPoint set, each weapon gets both the axis and the width of its cone; otherwise
// only the axis is renewed.
void tVehicleLogic::fAimWeaponsForward(bool useImpactPoint)
{
    const tEntity* owner = fOwnerEntity();
    if (owner == nullptr)
    {
        return;
    }
    const tVec3f forward = owner->fGetMatrix().fZAxis();
    const f32 arc = useImpactPoint ? fTurretArc() : 0.0f;
    fEachWeapon(*this,
                [&](tWeapon& weapon)
                {
                    if (useImpactPoint)
                    {
                        weapon.fSetAimCone(forward, arc);
                    }
                    else
                    {
                        weapon.fSetAimConeAxis(forward);
                    }
                });
}

void tVehicleLogic::fCoRenderMT(f32 frameTime)
{
    tUnitLogic::fCoRenderMT(frameTime);
    if (fFacingIndex() != -1)
    {
        fAimWeaponsForward(false);
    }
}

void tVehicleLogic::fApplyMotionStateToTurrets(const tStringPtr& state)
{
    HSQUIRRELVM vm = fCurrentScriptVm();
    for (const tVehicleTurret& turret : mTurrets)
    {
        tLogic* logic = turret.mTurretEntity ? turret.mTurretEntity->fLogic() : nullptr;
        tAnimatable* animatable = logic != nullptr ? logic->fAnimatable() : nullptr;
        if (animatable == nullptr || vm == nullptr)
        {
            continue;
        }
        sq_newtable(vm);
        sq_pushstring(vm, "Weapon", -1);
        // The turret's first weapon stands for the whole group; a turret without weapons passes
        // null.
        fPushCountedScriptInstance(vm, turret.mWeapons.empty() ? nullptr : turret.mWeapons[0].fGetRawPtr());
        sq_newslot(vm, -3, SQFalse);
        // The table must be captured while it is still on top of the stack; the pop after it
        // leaves the stack as it was found.
        const tScriptObject parameters(vm, static_cast<SQInteger>(-1));
        sq_pop(vm, 1);
        animatable->fExecuteMotionState(state, parameters);
    }
}

void tVehicleLogic::fResetTurretYaws() noexcept
{
    for (tVehicleTurret& turret : mTurrets)
    {
        // Starting again from the displayed angle, at no speed, keeps the next easing from setting
        // out at a yaw that was never shown.
        turret.mYaw = turret.mAppliedYaw;
        turret.mYawSpeed = 0.0f;
    }
}

void tVehicleLogic::fAimTurrets(f32 frameTime)
{
    tEntity* owner = fOwnerEntity();
    const bool inScene = owner != nullptr && owner->fSceneGraph() != nullptr;
    const s32 player = fControllingPlayer();
    const bool userControl = player >= 0;
    // A vehicle another machine drives points its turrets where the replicated weapons aim.
    const bool remote = !fHasNetAuthority();
    for (tVehicleTurret& turret : mTurrets)
    {
        bool aiming = false;
        tEntity* entity = turret.mTurretEntity.fGetRawPtr();
        tEntity* parent = entity != nullptr ? entity->fParent() : nullptr;
        // Runs from the last weapon to the first, and the first one that settles the aim ends the
        // search. If none wants to aim, the target stays 0 and the turret eases back to rest.
        for (u32 i = static_cast<u32>(turret.mWeapons.size()); i-- > 0;)
        {
            const tWeapon& weapon = *turret.mWeapons[i];
            const bool wants =
                userControl || weapon.fFiring() || (weapon.fHasTarget() && weapon.fWantsToFire());
            if (remote && wants && parent != nullptr)
            {
                const tVec3f aim = fIntoSpace(*parent, weapon.fAimDirection());
                // Yaw is measured from +z towards +x in the parent's space: (0, 0, 1) gives 0 and
                // (1, 0, 0) gives pi/2.
                turret.mTargetYaw = turret.mAppliedYaw = std::atan2(aim.x, aim.z);
                aiming = true;
                break;
            }
            if (!wants || !inScene)
            {
                // Clearing the blend as well leaves the return to rest to the eased yaw alone.
                turret.mTargetYaw = 0.0f;
                turret.mAimBlend = 0.0f;
                continue;
            }
            if (parent == nullptr)
            {
                continue;
            }
            tVec3f aim = fIntoSpace(*parent, weapon.fAimDirection());
            turret.mTargetYaw = std::atan2(aim.x, aim.z);
            tMat3f camera = tMat3f::cIdentity;
            if (userControl && static_cast<bool>(gTurretSrc) &&
                tMobileTurretLogic::fPlayerCamera(player, camera))
            {
                // The clamp works in world space against the vehicle's own forward, so it comes
                // before the change to the parent's space. The owner can't be null here, as
                // inScene has already been tested.
                const tVec3f view = fClampToArc(camera.fZAxis(), owner->fGetMatrix().fZAxis(), fTurretArc());
                aim = fIntoSpace(*parent, view);
                turret.mTargetYaw = std::atan2(aim.x, aim.z);
                aiming = true;
            }
            else
            {
                turret.mAimBlend = 0.0f;
            }
            break;
        }
        turret.fStepYaw(aiming, frameTime);
        if (entity != nullptr && parent != nullptr)
        {
            const f32 s = std::sin(turret.mAppliedYaw);
            const f32 c = std::cos(turret.mAppliedYaw);
            const tMat3f& rest = turret.mRestXForm;
            // The yawed axes are carried through the rest pose and its translation is kept, so yaw
            // 0 gives back the rest pose exactly. Starting from rest each time also stops turns
            // from adding up.
            entity->fSetParentRelativeXForm(
                tMat3f(rest.fXformVector(tVec3f(c, 0.0f, -s)), rest.fXformVector(tVec3f(0.0f, 1.0f, 0.0f)),
                       rest.fXformVector(tVec3f(s, 0.0f, c)), rest.fTranslation()));
        }
    }
}

Physics::tOneWayHinge* tVehicleLogic::fDoorHinge(s32 i) const noexcept
{
    // The sign is tested before the cast, since -1 would turn into a huge unsigned index.
    return i >= 0 && static_cast<u32>(i) < mSeats.size() ? mSeats[static_cast<u32>(i)].mDoorJoint.fGetRawPtr()
                                                         : nullptr;
}

void tVehicleLogic::fStepDoors(f32 frameTime)
{
    const tEntity* owner = fOwnerEntity();
    if (owner == nullptr)
    {
        return;
    }
    for (tVehicleSeat& seat : mSeats)
    {
        // A seat with a door joint must also have its hinge and door set, as both are used below
        // without a test.
        if (!seat.mDoorJoint)
        {
            continue;
        }
        fUpdateSeatDoor(seat, frameTime);
        const tVec3f hinge = seat.mDoorHinge->fGetPosition();
        // The joint is given the velocity at the hinge, not the body's, and must step before its
        // pose is copied to the door.
        seat.mDoorJoint->fStep(hinge, fVelocityAtPoint(hinge), cDoorGravity, owner->fGetMatrix(), frameTime);
        seat.mDoor->fSetParentRelativeXForm(seat.mDoorJoint->fPose());
    }
}

void tVehicleLogic::fMoveST(f32 frameTime)
{
    // Vehicles created for display skip all of this, so their turrets and doors keep their pose.
    if (fCreationType() != cCreationDisplayPurposes)
    {
        fAimTurrets(frameTime);
        fStepDoors(frameTime);
        // The owner's statistics count the way he drives.
        if (fControllingSeatPlayer() != nullptr)
        {
            tUnitServices::fGet().fCountSeatDistance(fOwningPlayer(), fOwningSeat(),
                                                     static_cast<s32>(fUnitType()), fVelocity(), frameTime);
        }
        // Renewed on each move from the current speed; a speed exactly at the minimum counts as
        // crushing.
        fSetShouldUpdateCrusherVolumes(fVelocity().fLength() >= VehicleDevVars::gMinCrushVelocity.mValue);
    }
}
} // namespace Gav
