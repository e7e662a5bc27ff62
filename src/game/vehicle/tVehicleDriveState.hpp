#pragma once

// How an AI-driven wheeled vehicle follows its unit path: once a frame fDriveAlongPath turns the
// path into the drive input a player would give (steering, throttle, brake) by pure pursuit: a
// look-ahead point on the path, the turning circle through it, the wanted speed slowed before
// sharp corners and backed off when the point cannot be reached by turning. The state kept
// between frames is the smoothed wanted speed and its blend.

#include "engine/base/core/Types.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/vehicles/tVehicle.hpp"

namespace Gav
{
class tUnitLogic;
class tUnitPath;

namespace VehiclePathingDevVars
{
extern Ekr::tDevVarFloat gNetSpeedUpDistSqu;
extern Ekr::tDevVarFloat gNetSpeedDownDistSqu;
extern Ekr::tDevVarFloat gLookAheadMin;
extern Ekr::tDevVarFloat gLookAheadMax;
extern Ekr::tDevVarBool gSlowdownEnable;
extern Ekr::tDevVarFloat gSlowdownSpeed;
extern Ekr::tDevVarFloat gSlowdownDistMult;
extern Ekr::tDevVarFloat gIntendedSpeedBlend;
extern Ekr::tDevVarFloat gAdditionalTargetSeparation;
extern Ekr::tDevVarBool gDrawDebug;
extern Ekr::tDevVarBool gDrawDebugMore;
} // namespace VehiclePathingDevVars

struct tVehicleDriveState
{
    // The smoothed wanted speed handed to the throttle computation.
    Ekr::f32 mAppliedSpeed = 0.0f;
    Ekr::f32 mBlendStart = 0.0f;
    Ekr::f32 mBlendEnd = 0.0f;
    Ekr::f32 mBlendDuration = 0.0f;
    Ekr::f32 mBlendElapsed = 0.0f;
    // A copy's vehicle has been steered a frame (it is seen driving).
    Ekr::u8 mNetSteered = 0;

    // Fills the input (reset first) for the frame; always true. A look-ahead point already on
    // the next segment of a path of two or more points marks its current target as passed.
    bool fDriveAlongPath(Ekr::Physics::tVehicleDriveInput& controls, const Ekr::Physics::tVehicle& vehicle,
                         const tUnitLogic& unit, tUnitPath& path, Ekr::f32 dt);

    // A copy driven from the network that is more than 2 m off the trail of its owner's
    // waypoints, or behind where its owner's last record put the owner's vehicle along it, is
    // put on the trail there (or at its own place along it, when off the trail and not
    // behind), facing along the trail and going at the owner's pace; so is one that its first
    // frame finds more than a drift behind its owner's place (born late, tUnitPath::fNetBornBehind).
    // True when it was.
    bool fSnapToOwner(Ekr::Physics::tVehicle& vehicle, const tUnitPath& path);

    // With Debug_Vehicle_Pathing_DrawDebug, into the engine's debug drawing: a line from the
    // vehicle to its path's next point and a sphere at the aim point; with ..._DrawDebugMore
    // also spheres at the steering pivot and at the next point (spheres at alpha 0.125).
    static void fDrawDebug(const Ekr::Physics::tVehicle& vehicle, const tUnitPath& path,
                           const Ekr::Math::tVec3f& aim);
    // The look-ahead distance at a forward speed: the speed within the two dev limits.
    static Ekr::f32 fLookAhead(Ekr::f32 speed) noexcept;
    // The speed kept through a corner of the angle (radians, 0 straight on) at the top speed.
    static Ekr::f32 fCornerSpeed(Ekr::f32 topSpeed, Ekr::f32 angle) noexcept;
};
} // namespace Gav
