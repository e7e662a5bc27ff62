/*
 * Recomputes a followed character's view from scratch on each ordinary tick and keeps a number
 * stored on that character, its camera value, moving along with it. fOnTick hands the time to the
 * base's fTickPlacement, which comes back to fUpdateTripod for the placement. That method has two
 * exits: climbing into a vehicle blends the given tripod towards the vehicle, and otherwise the
 * view is built from the entity's position and the aim. The camera value lives on the character,
 * so fSetActive must bracket the ticks to save it and give it back.
 */
#include "game/camera/tCharacterUseCamera.hpp"

#include "game/camera/tCameraUnitServices.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <cmath>

namespace Gav
{
using Ekr::f32;
using Ekr::Gfx::tTripod;
using Ekr::Math::tMat3f;
using Ekr::Math::tVec3f;

namespace
{
Ekr::tDevVarFloat gCamShakeScale("Gameplay_Character_CamShakeScale", 0.25f);
Ekr::tDevVarFloat gEnterVehicleBlend("Gameplay_Character_EnterVehicleBlend", 0.02f);
Ekr::tDevVarFloat gUseCamScopeBlend("Gameplay_Character_UseCam_ScopeBlend", 0.25f);
Ekr::tDevVarBool gDebugBlendDo("Gameplay_Character_DebugCamBlend_Do", false);
Ekr::tDevVarFloat gDebugBlendValue("Gameplay_Character_DebugCamBlend_Value", 1.0f, 0.0f, 1.0f);

const tVec3f cUseCameraUp(0.0f, 1.0f, 0.0f);

// The point turned about the axis through the pivot by the angle (right-handed).
tVec3f fTurnAbout(const tVec3f& point, const tVec3f& pivot, const tVec3f& axis, f32 angle) noexcept
{
    // Rodrigues' rotation formula, which holds only for an axis of unit length; the caller
    // normalises it first.
    const tVec3f v = point - pivot;
    const f32 c = std::cos(angle);
    const f32 s = std::sin(angle);
    return pivot + v * c + axis.fCross(v) * s + axis * (axis.fDot(v) * (1.0f - c));
}
} // namespace

Ekr::u32 tCharacterUseCamera::fClassId() noexcept
{
    static const Ekr::u32 id = fNewClassId();
    return id;
}

tCharacterUseCamera::tCharacterUseCamera(Ekr::Gfx::tViewport* viewport, tPlayer* player, Ekr::tLogic* character)
    : tUseUnitCamera(viewport, player, character)
{
    // Read once per camera, whereas the blend variables below are read again at each placement.
    fSetShakeScale(gCamShakeScale.mValue);
}

Ekr::tCameraController* tCharacterUseCamera::fQueryDerived(Ekr::u32 classId) noexcept
{
    return classId == fClassId() ? this : tUseUnitCamera::fQueryDerived(classId);
}

void tCharacterUseCamera::fSetActive(bool active)
{
    tCameraUnitServices& units = tCameraUnitServices::fGet();
    Ekr::tLogic* const character = fTargetUnit();
    if (active)
    {
        fReset();
        // Taken before any tick can change the value. Without a character 0 is kept, and the
        // branch below then writes nothing back.
        mSavedValue = character != nullptr ? units.fCameraValue(*character) : 0.0f;
    }
    else if (character != nullptr)
    {
        units.fSetCameraValue(*character, mSavedValue);
    }
    tUseUnitCamera::fSetActive(active);
}

void tCharacterUseCamera::fOnTick(f32 dt)
{
    if (fMayTick() && dt > 0.0f)
    {
        fTickPlacement(dt);
    }
}

tTripod tCharacterUseCamera::fUpdateTripod(f32 dt, const tTripod& tripod)
{
    tCameraUnitServices& units = tCameraUnitServices::fGet();
    Ekr::tLogic* const character = fTargetUnit();
    if (character == nullptr)
    {
        return tripod;
    }
    f32 value = units.fCameraValue(*character);
    Ekr::tEntity* vehicle = nullptr;
    if (units.fEnteringVehicle(*character, vehicle))
    {
        // Covers a fixed share of the remaining way per call, whatever dt is: with 0.02, a value
        // of 0.44 becomes 0.44 + 0.56 * 0.02 = 0.4512. The same number then weighs the blend to
        // the vehicle.
        value += (1.0f - value) * gEnterVehicleBlend.mValue;
        units.fSetCameraValue(*character, value);
        tTripod target{tVec3f(0.0f, 0.0f, 0.0f), tVec3f(0.0f, 0.0f, 1.0f), cUseCameraUp};
        if (vehicle != nullptr)
        {
            const tMat3f& at = vehicle->fGetMatrix();
            target.mEye = at.fTranslation();
            target.mLookAt = target.mEye + at.fZAxis();
        }
        return tTripod::fBlendAroundEye(tripod, target, value);
    }
    const bool debug = gDebugBlendDo.mValue;
    const f32 scope = debug ? gDebugBlendValue.mValue : units.fWeaponScopeValue(*character);
    // A scope value of 1 takes 0.3 to 0.3 + 0.7 * 0.2 = 0.44; writing it back is what lets the
    // next tick go on from there.
    value += (scope - value) * 0.2f;
    units.fSetCameraValue(*character, value);

    const Ekr::tEntity* const entity = fUnitEntity();
    tMat3f frame = entity != nullptr ? entity->fGetMatrix() : tMat3f::cIdentity;
    if (tMat3f aim; units.fAimFrame(*character, aim))
    {
        // The aim gives only the rotation; the position stays the entity's.
        aim.fSetTranslation(frame.fTranslation());
        frame = aim;
    }
    tTripod placed = fDefaultTripod(frame);
    tVec3f side = frame.fXAxis();
    // An axis of almost no length can't be normalised, so the eye then stays unturned.
    if (side.fLength() > 1e-6f)
    {
        side = side / side.fLength();
        // The minus sign lowers the eye as the aim rises: look-at (5, 0, 0), eye (5, 0, -4), side
        // +x and a pitch of 90 degrees give an eye at (5, -4, 0).
        placed.mEye = fTurnAbout(placed.mEye, placed.mLookAt, side, -units.fAimPitch(*character));
    }
    // Set before fApplyScope at each placement, so an edited variable takes effect on the next
    // tick.
    mScopeRateStart = gUseCamScopeBlend.mValue;
    mScopeRateEnd = gUseCamScopeBlend.mValue;
    if (!debug)
    {
        fApplyScope(frame, placed, dt, units.fAiming(*character));
    }
    return placed;
}
} // namespace Gav
