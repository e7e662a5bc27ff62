#pragma once

// What a unit tells the spawner that made it: that it was destroyed (with the player credited
// for it, -1 for none) or removed without being destroyed. A spawner implements it and hands
// it to the units it spawns; a unit holds it until it is deleted.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"

namespace Gav
{
class tUnitLogic;

class tUnitSpawnerLink : public Ekr::tRefCounter
{
public:
    ~tUnitSpawnerLink() override = default;
    virtual void fUnitDestroyed(tUnitLogic& unit, Ekr::s32 attackerPlayer) = 0;
    virtual void fUnitRemoved(tUnitLogic& unit) = 0;
};
} // namespace Gav
