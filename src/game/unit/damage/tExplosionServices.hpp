#pragma once

// What an explosion asks of the logics it reaches that sit above the units: a land mine in the
// blast detonates. The projectiles provide it with their first mine; without them nothing in the
// blast is a mine.

#include "game/services/tService.hpp"

namespace Ekr
{
class tLogic;
}

namespace Gav
{
class tExplosionServices : public tService<tExplosionServices>
{
public:
    virtual ~tExplosionServices() = default;

    // Sets the detonate bit of a land mine's logic; true when the logic is a mine.
    virtual bool fDetonateMine(Ekr::tLogic& /*logic*/) { return false; }
};
} // namespace Gav
