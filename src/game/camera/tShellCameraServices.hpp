#pragma once

// What a shell camera asks of the shells it follows and of the world: the steering a player
// gives a shell, handing a shell the camera, detonating it, its attach point for the camera,
// the ground the camera must stop short of, the film exposure of the player's viewport, the
// player's time in the camera and the player's camera stack. The projectile library provides
// them; these answers are the camera's without it: shells are neither steered nor detonated,
// nothing is struck and the player keeps no such records.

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
class tCameraControllerStack;
class tPlayer;
class tShellCamera;

class tShellCameraServices : public tService<tShellCameraServices>
{
public:
    virtual ~tShellCameraServices() = default;

    // The shell's steering for the player over dt; the value is the lean input.
    virtual Ekr::f32 fSteer(Ekr::tLogic& /*shell*/, tPlayer* /*player*/, Ekr::f32 /*dt*/) { return 0.0f; }
    // The shell is given the camera (null: let go, its time scale back to 1).
    virtual void fFollow(Ekr::tLogic& /*shell*/, tShellCamera* /*camera*/) {}
    virtual void fDetonate(Ekr::tLogic& /*shell*/) {}
    // The shell's attach point for the camera, relative to the shell; false without one.
    virtual bool fAttachPoint(Ekr::tEntity& /*shell*/, Ekr::Math::tMat3f& /*point*/) { return false; }
    // The first hit of the segment from..from+delta in the followed shell's world, the tree of
    // the unit that fired it aside, as a fraction.
    virtual bool fGroundRay(const Ekr::Math::tVec3f& /*from*/, const Ekr::Math::tVec3f& /*delta*/,
                            Ekr::tLogic& /*followed*/, Ekr::f32& /*t*/)
    {
        return false;
    }
    // The film exposure scale of the player's viewport row.
    virtual void fFilmExposure(tPlayer* /*player*/, Ekr::f32 /*scale*/) {}
    // The player's time in the camera grows by dt.
    virtual void fTimeInCamera(tPlayer* /*player*/, Ekr::f32 /*dt*/) {}
    // The player's camera stack, whose top RTS camera keeps its placement while the shells fly.
    virtual tCameraControllerStack* fCameraStack(tPlayer* /*player*/) { return nullptr; }
};
} // namespace Gav
