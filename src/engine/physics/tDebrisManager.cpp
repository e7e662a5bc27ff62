#include "engine/physics/tDebrisManager.hpp"

namespace Ekr
{
tDebrisManager& tDebrisManager::fInstance()
{
    // Never destroyed: pieces may be let go of at exit.
    static auto* manager = new tDebrisManager;
    return *manager;
}
} // namespace Ekr
