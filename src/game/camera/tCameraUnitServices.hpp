#pragma once

// What a camera asks of the unit it follows, given the unit's logic: the unit's camera values in
// its own space, the point its eye collision measures from, its field of view, being told which
// camera follows it, whether it may be left now and leaving it. The unit library provides them;
// these answers are the camera's without it: no camera values (the frame's own point looking
// along its z), the unit's origin, no field of view of its own, a unit that may always be left
// and that nobody can end the use of.

#include "engine/base/core/Types.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tVector.hpp"
#include "game/services/tService.hpp"

namespace Ekr
{
class tEntity;
class tLogic;
} // namespace Ekr

namespace Gav
{
class tPlayer;
class tUseUnitCamera;

// What the scope step reads of a unit while its player aims down the sight.
struct tCameraScopeView
{
    // The scope's field of view in radians.
    Ekr::f32 mFov = 1.5707964f;
    // A character's scope: the eye frame is built from the character entity's orientation at its
    // scope attach point, the current weapon's scope offset (when it has one) and its aim pitch
    // in [-1, 1]. Any other unit's scope gives its eye frame as it is.
    bool mCharacter = false;
    Ekr::Math::tMat3f mFrame = Ekr::Math::tMat3f::cIdentity;
    bool mHasWeaponOffset = false;
    Ekr::Math::tVec3f mWeaponOffset{0.0f, 0.0f, 0.0f};
    Ekr::f32 mAimPitch = 0.0f;
};

class tCameraUnitServices : public tService<tCameraUnitServices>
{
public:
    virtual ~tCameraUnitServices() = default;

    // The look direction and the eye offset, both in unit space; false without them.
    virtual bool fCameraView(const Ekr::tLogic& /*unit*/, Ekr::Math::tVec3f& /*direction*/,
                             Ekr::Math::tVec3f& /*eye*/)
    {
        return false;
    }
    // The point in unit space that the eye collision casts from as far ahead of the eye as it is.
    virtual Ekr::Math::tVec3f fReferencePoint(const Ekr::tLogic& /*unit*/) { return Ekr::Math::tVec3f(0.0f); }
    // The unit's field of view in radians; false when its data gives none.
    virtual bool fFieldOfView(const Ekr::tLogic& /*unit*/, Ekr::f32& /*fov*/) { return false; }
    // The camera now follows the unit.
    virtual void fFollowedBy(Ekr::tLogic& /*unit*/, tUseUnitCamera* /*camera*/) {}
    // The unit cannot be left at this moment (only a forced leave goes through), and the unit
    // is one its user may not leave (unless the player is in debug mode).
    virtual bool fCannotLeaveNow(const Ekr::tLogic& /*unit*/) { return false; }
    virtual bool fNoLeave(const Ekr::tLogic& /*unit*/) { return false; }
    // The unit's scope, false without one (its scope weapon data).
    virtual bool fScope(const Ekr::tLogic& /*unit*/, tCameraScopeView& /*scope*/) { return false; }
    // A character's current weapon's scope offset; false when it is no character with a weapon.
    virtual bool fWeaponScopeOffset(const Ekr::tLogic& /*unit*/, Ekr::Math::tVec3f& /*offset*/) { return false; }
    // The unit is a character that sprints now.
    virtual bool fSprinting(const Ekr::tLogic& /*unit*/) { return false; }
    // The unit's weapon hears how far the view has blended into its scope.
    virtual void fSetScopeBlend(Ekr::tLogic& /*unit*/, Ekr::f32 /*blend*/) {}
    // The player stops using the unit; whether the use ended.
    virtual bool fEndUse(Ekr::tLogic& /*unit*/, tPlayer* /*player*/) { return false; }

    // The camera value the unit keeps for its camera: a character's scope blend, a turret's
    // automatic-aim value, an airborne vehicle's zoom flag, a vehicle's lag distance factor.
    virtual Ekr::f32 fCameraValue(const Ekr::tLogic& /*unit*/) { return 0.0f; }
    virtual void fSetCameraValue(Ekr::tLogic& /*unit*/, Ekr::f32 /*value*/) {}
    // A character entering a vehicle, with the vehicle's entity (null when it has none); false
    // while it enters none.
    virtual bool fEnteringVehicle(const Ekr::tLogic& /*unit*/, Ekr::tEntity*& /*vehicle*/) { return false; }
    // A character's aim: the orientation of its aim frame (false without one), its aim pitch,
    // whether it aims down its sight, and the scope value of its current weapon (0 without one).
    virtual bool fAimFrame(const Ekr::tLogic& /*unit*/, Ekr::Math::tMat3f& /*frame*/) { return false; }
    virtual Ekr::f32 fAimPitch(const Ekr::tLogic& /*unit*/) { return 0.0f; }
    virtual bool fAiming(const Ekr::tLogic& /*unit*/) { return false; }
    virtual Ekr::f32 fWeaponScopeValue(const Ekr::tLogic& /*unit*/) { return 0.0f; }
    // The hero's third-person camera: the character turns its aim by the aim stick's second
    // component over dt; its facing direction; the eye and look points of its camera in the frame
    // of its facing (false without them).
    virtual void fUpdateCharacterAim(Ekr::tLogic& /*unit*/, Ekr::f32 /*dt*/, Ekr::f32 /*stick*/) {}
    virtual Ekr::Math::tVec3f fFacing(const Ekr::tLogic& /*unit*/) { return Ekr::Math::tVec3f(0.0f, 0.0f, 1.0f); }
    virtual bool fCharacterCameraPoints(const Ekr::tLogic& /*unit*/, Ekr::Math::tVec3f& /*eye*/,
                                        Ekr::Math::tVec3f& /*look*/)
    {
        return false;
    }
    // A turret's camera: its automatic-aim value (0 while it aims by hand) and how far the
    // automatic aim has come; the stick's pitch handed to its aim over dt; its aim direction in
    // the world (false without one); its aim turned towards a world heading; whether it may be
    // turned by the camera's blend; whether it switches its camera in at once (its quick-switch
    // flag).
    virtual Ekr::f32 fAutoAimValue(const Ekr::tLogic& /*unit*/) { return 0.0f; }
    virtual Ekr::f32 fAimAmount(const Ekr::tLogic& /*unit*/) { return 0.0f; }
    virtual void fPitchInput(Ekr::tLogic& /*unit*/, Ekr::f32 /*pitch*/, Ekr::f32 /*dt*/) {}
    virtual bool fAimDirection(const Ekr::tLogic& /*unit*/, Ekr::Math::tVec3f& /*direction*/) { return false; }
    virtual void fAimTowards(Ekr::tLogic& /*unit*/, const Ekr::Math::tVec3f& /*heading*/) {}
    // A turret refuses while it aims by itself.
    virtual bool fRefusesAlign(const Ekr::tLogic& unit) { return fAutoAimValue(unit) != 0.0f; }
    virtual bool fQuickSwitchCamera(const Ekr::tLogic& /*unit*/) { return false; }
};
} // namespace Gav
