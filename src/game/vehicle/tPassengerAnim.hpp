#pragma once

// A vehicle passenger's animation: the animatable its scene's skeleton is made for, owned by
// the passenger, so that the rider's motion states play and their key frames (its effects and
// single shots) reach it. The passenger starts and stops it with its own spawn and deletion and
// advances and moves it in its own run-list steps, with its owner's time scale.

#include "engine/scene/world/tAnimatable.hpp"

namespace Gav
{
class tVehiclePassengerLogic;

class tPassengerAnim : public Ekr::tAnimatable
{
public:
    explicit tPassengerAnim(tVehiclePassengerLogic& passenger) noexcept;

    // Script "PostGoalSet" of the passenger: a rider keeps no goal stack of its own, so a goal
    // set on it changes nothing here.
    void fPostGoalSet() noexcept {}
};
} // namespace Gav
