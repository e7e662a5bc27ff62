#pragma once

// What a wheeled vehicle drives with, held by its logic as one counted object: the body the
// engine's vehicle physics steps, the AI driver's smoothed wanted speed, the camera states of
// its two seats (0 the driver, 1 the gunner) and the transmission that shifts for the engine's
// sound.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/scene/vehicles/tVehicle.hpp"
#include "game/camera/tUnitCameraState.hpp"
#include "game/vehicle/tVehicleDriveState.hpp"
#include "game/vehicle/tVehicleTransmission.hpp"

namespace Gav
{
class tWheeledVehiclePhysics : public Ekr::tRefCounter
{
public:
    Ekr::Physics::tVehicle mBody;
    tVehicleDriveState mDrive;
    tUnitCameraState mCameraStates[2];
    tVehicleTransmission mTransmission;
};

using tWheeledVehiclePhysicsPtr = Ekr::tRefCounterPtr<tWheeledVehiclePhysics>;
} // namespace Gav
