#pragma once

// What a mobile turret asks of the game: the camera of the player who controls its platform.
// Nothing in the game provides it yet, so mobile turrets keep their pitch and a vehicle's
// turrets do not follow the driver's camera; tests put in their own.

#include "engine/base/core/Types.hpp"
#include "engine/math/tMatrix3.hpp"
#include "game/services/tService.hpp"

namespace Gav
{
class tMobileTurretServices : public tService<tMobileTurretServices>
{
public:
    virtual ~tMobileTurretServices() = default;

    // The camera transform of the player's viewport; false when the player has no user or the
    // user no viewport.
    virtual bool fPlayerCamera(Ekr::s32 /*player*/, Ekr::Math::tMat3f& /*camera*/) { return false; }
};
} // namespace Gav
