#include "engine/sync/tSync.hpp"

namespace Ekr
{
tSync& tSync::fInstance() noexcept
{
    // Gameplay threads may reach it during shutdown: never destroyed.
    static tSync* const instance = new tSync;
    return *instance;
}
} // namespace Ekr
