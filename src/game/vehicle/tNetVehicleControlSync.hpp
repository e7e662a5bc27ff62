#pragma once

// The driver's steering input of a networked vehicle: a value and three bytes, as the vehicle's
// input controller keeps them. The machine that drives the vehicle sends it (the authority
// while no player of another machine drives it), and only when a byte changed or the value
// moved by more than 0.01; the others hand what they receive to their controller.
//
// Record: the value (f32), then the three bytes. A value read from a peer that is not finite
// is refused.

#include "game/level/net/tNetSyncComponent.hpp"

#include "engine/math/tVector.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"

namespace Gav
{
class tVehicleLogic;

struct tNetVehicleInput
{
    static constexpr Ekr::f32 cValueTolerance = 0.01f;
    Ekr::f32 mValue = 0.0f;
    Ekr::u8 mBytes[3] = {};
    // Set on an input that came from the network.
    Ekr::u8 mFromNetwork = 0;
    Ekr::Math::tVec2f mExtra{0.0f, 0.0f};

    bool fSameAs(const tNetVehicleInput& other) const noexcept
    {
        return mBytes[0] == other.mBytes[0] && mValue <= other.mValue + cValueTolerance &&
               mValue >= other.mValue - cValueTolerance && mBytes[1] == other.mBytes[1] &&
               mBytes[2] == other.mBytes[2];
    }
};

// The vehicle's input controller as the component sees it.
class tNetVehicleInputController
{
public:
    virtual ~tNetVehicleInputController() = default;
    virtual tNetVehicleInput fCurrentNetInput() const = 0;
    virtual void fApplyNetInput(const tNetVehicleInput& input) = 0;
};

class tNetVehicleControlSync : public tNetSyncComponent
{
public:
    using tNetSyncComponent::tNetSyncComponent;

    // Links the vehicle and the controller that keeps its driver's input (it outlives its use
    // here or is detached with null).
    void fAttach(tVehicleLogic& vehicle, tNetVehicleInputController* controller);
    const tNetVehicleInput& fLastInput() const noexcept { return mLast; }

    bool fSerialize(Ekr::tBinaryStream& stream) override;
    void fDeserialize(Ekr::tBinaryStream& stream) override;

private:
    Ekr::tEntityWeakPtr mVehicle;
    tNetVehicleInputController* mController = nullptr;
    tNetVehicleInput mLast;
};
} // namespace Gav
