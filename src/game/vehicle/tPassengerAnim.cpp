/*
 * Makes the passenger the owner logic of its animatable on construction.
 */
#include "game/vehicle/tPassengerAnim.hpp"

#include "game/vehicle/tVehiclePassengerLogic.hpp"

namespace Gav
{
tPassengerAnim::tPassengerAnim(tVehiclePassengerLogic& passenger) noexcept
{
    fSetOwnerLogic(&passenger);
}
} // namespace Gav
