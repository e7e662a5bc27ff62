#pragma once

// The airborne vehicle logic (script class "AirborneLogic"): the aircraft's logic with its flight
// physics. This form holds only what the animation tracks read.

#include "engine/scene/vehicles/tAirbornePhysics.hpp"
#include "engine/scene/world/tLogic.hpp"

namespace Gav
{
class tAirborneLogic : public Ekr::tLogic
{
public:
    Ekr::Physics::tAirbornePhysics& fPhysics() noexcept { return mPhysics; }
    const Ekr::Physics::tAirbornePhysics& fPhysics() const noexcept { return mPhysics; }

private:
    Ekr::Physics::tAirbornePhysics mPhysics;
};
} // namespace Gav
