#pragma once

// What a bursting shell asks of the world: one burst child spawned at the scene graph's root.
// The interface's own answer spawns the path through the scene files; tests put in their own.

#include "engine/base/files/tFilePathPtr.hpp"
#include "game/services/tService.hpp"

namespace Ekr
{
class tEntity;
}

namespace Gav
{
class tShellLogic;

class tShellServices : public tService<tShellServices>
{
public:
    virtual ~tShellServices() = default;

    // Spawns the child from the path (the shell's own resource when empty); null when nothing
    // was spawned. Here an empty path spawns nothing.
    virtual Ekr::tEntity* fSpawnBurstChild(tShellLogic& shell, const Ekr::tFilePathPtr& path);
};
} // namespace Gav
