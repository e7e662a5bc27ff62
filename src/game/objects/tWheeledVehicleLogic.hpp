#pragma once

// The wheeled vehicle logic (script class "WheeledVehicleLogic"): a tank's or car's logic with
// its drive physics. This form holds only what the animation tracks read.

#include "engine/scene/vehicles/tVehicle.hpp"
#include "engine/scene/world/tLogic.hpp"

namespace Gav
{
class tWheeledVehicleLogic : public Ekr::tLogic
{
public:
    Ekr::Physics::tVehicle& fDrivePhysics() noexcept { return mPhysics; }
    const Ekr::Physics::tVehicle& fDrivePhysics() const noexcept { return mPhysics; }

private:
    Ekr::Physics::tVehicle mPhysics;
};
} // namespace Gav
