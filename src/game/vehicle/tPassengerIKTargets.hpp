#pragma once

// Where a vehicle passenger's hands and eyes go: what the animation's IK tracks ask of a rider.
// Channels 0 and 1 are the left and right hand, on their grips while the passenger holds one;
// channel 2 is the look target, kept when the point the track asks about lies ahead of the
// vehicle, in the vehicle's orientation. Frames are in the passenger's model space; a channel
// without a target leaves the request alone.

#include "engine/anim/ik/tIKCallback.hpp"

namespace Ekr
{
class tEntity;
}

namespace Gav
{
class tVehiclePassengerLogic;

class tPassengerIKTargets : public Ekr::IK::tIKCallback
{
public:
    explicit tPassengerIKTargets(tVehiclePassengerLogic& passenger) noexcept : mPassenger(&passenger) {}
    void fComputeTarget(Ekr::IK::tIKCallbackArgs& args) override;
    void fDebugText(std::ostream& out, Ekr::u32 indent, Ekr::s32 channel) const override;
    // The passenger goes first.
    void fDetach() noexcept { mPassenger = nullptr; }

private:
    tVehiclePassengerLogic* mPassenger;
};
} // namespace Gav
